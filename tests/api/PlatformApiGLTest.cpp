/*
 * Runs script calls against a real SDL window and checks the outcome through SDL's own functions,
 * so what a script asked for is compared with what SDL reports. SetUp creates the window, binds
 * the script names to it and loads one cursor; a test then runs script text and reads size, flags,
 * cursor or title back from SDL. Size and visibility changes are followed by a poll inside the
 * script before they are checked.
 */
#include "foundation/ApplicationIdentity.h"
#include "platform/Mouse.h"
#include "platform/sdl/SDLWindow.h"
#include "support/Backends.h"
#include "support/FrameworkApiFixture.h"
#include "support/PinnedGLDriver.h"
#include "support/PngBytes.h"
#include "support/ScratchResources.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Scripts driving the SDL window on the X server the tests run under; the window is hidden, with
// the cursor "pointer" loaded.
class PlatformApiOnX : public FrameworkApiFixtureOn<ScratchResources>
{
protected:
    void SetUp() override
    {
        // before the script names, which bind the window
        installWindow<SDLWindow>();
        FrameworkApiFixtureOn<ScratchResources>::SetUp();
        ASSERT_NE(dynamic_cast<SDLWindow*>(g_window.get()), nullptr);
        g_appIdentity.setCompactName("Vorlan Client");
        g_window->init();
        g_window->poll();
        // SDL knows a current window only once init has made a GL context current, so this has to
        // come after init.
        window = SDL_GL_GetCurrentWindow();
        ASSERT_NE(window, nullptr);
        dir.write("pointer.png", pngOf(32, 32, std::vector<uint8>(32 * 32 * 4, 255)));
        run("g_mouse.addCursor('pointer', '/pointer.png', {x = 0, y = 0})");
    }

    void TearDown() override
    {
        while (g_mouse.isCursorChanged())
            g_mouse.popCursor("");
        g_mouse.terminate();
        g_window->terminate();
        FrameworkApiFixtureOn<ScratchResources>::TearDown();
    }

    Size systemSize() const
    {
        int width = 0, height = 0;
        SDL_GetWindowSize(window, &width, &height);
        return Size(width, height);
    }
    bool systemHidden() const { return SDL_GetWindowFlags(window) & SDL_WINDOW_HIDDEN; }

    SDL_Window* window = nullptr;
};

TEST_F(PlatformApiOnX, TheWindowReportsTheProgramsPlatform)
{
    EXPECT_EQ(evalString("g_window.getPlatformType()"), "LINUX-SDL2");
}

TEST_F(PlatformApiOnX, ResizeBelowTheMinimumSizeLeavesTheWindowAsItWas)
{
    const Size before = systemSize();
    // The width of 300 is under 320 while the height of 400 is well over 240: one short side is
    // enough to refuse the whole request, and it is not clamped to 320 x 400.
    run("g_window.setMinimumSize({width = 320, height = 240}) g_window.resize({width = 300, height = 400}) "
        "g_window.poll()");
    EXPECT_EQ(systemSize(), before);
    run("g_window.resize({width = 400, height = 300}) g_window.poll()");
    EXPECT_EQ(systemSize(), Size(400, 300));
}

TEST_F(PlatformApiOnX, MaximizeWhileHiddenDoesNotShow)
{
    run("g_window.maximize() g_window.poll()");
    EXPECT_TRUE(systemHidden());
    EXPECT_EQ(evalString("tostring(g_window.isVisible()) .. ' ' .. tostring(g_window.isMaximized())"), "false true");
    run("g_window.show() g_window.poll()");
    EXPECT_FALSE(systemHidden());
}

TEST_F(PlatformApiOnX, UnknownCursorsChangeNothing)
{
    SDL_Cursor* arrow = SDL_GetCursor();
    EXPECT_EQ(evalString("tostring(g_mouse.pushCursor('busy'))"), "false");
    // Only one cursor is loaded, so 5 names none.
    run("g_window.setMouseCursor(5)");
    EXPECT_EQ(SDL_GetCursor(), arrow);
    EXPECT_EQ(evalString("tostring(g_mouse.pushCursor('pointer'))"), "true");
    SDL_Cursor* pointer = SDL_GetCursor();
    EXPECT_NE(pointer, arrow);
    // The same bad requests again with a cursor active: they must not fall back to the arrow.
    run("g_window.setMouseCursor(5) g_mouse.pushCursor('busy')");
    EXPECT_EQ(SDL_GetCursor(), pointer);
}

TEST_F(PlatformApiOnX, TheTitleIsLatin1ForScripts)
{
    // In Lua \233 is a decimal escape for byte 0xE9, which is e acute in Latin-1. SDL takes UTF-8,
    // where that letter is the two bytes C3 A9.
    run("g_window.setTitle('Vorlan \\233')");
    EXPECT_STREQ(SDL_GetWindowTitle(window), "Vorlan \xC3\xA9");
}

} // namespace
