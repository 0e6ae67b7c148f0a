/*
 * Checks the window, mouse and platform script names without a display, by running script text
 * over NullWindow and reading the effect through the window pointer or back through script
 * getters. SetUp installs the window before the names are bound and brings it to a known state.
 * Input is fed in with the send methods and reaches scripts with the next poll. The platform tests
 * work on files in the scratch directory instead, with a recorder taking the place of the URL
 * opener.
 */
#include "foundation/ResourceManager.h"
#include "platform/Mouse.h"
#include "platform/null/NullWindow.h"
#include "support/ArgsRecorder.h"
#include "support/Backends.h"
#include "support/FrameworkApiFixture.h"
#include "support/PngBytes.h"
#include "support/ScopedEnv.h"
#include "support/ScratchResources.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using testing::ElementsAre;

// Scripts driving the scripted window, installed by the test, shown at 640 x 480
// with no minimum size, and g_mouse with the cursor "pointer" loaded.
class PlatformApiTest : public FrameworkApiFixtureOn<ScratchResources>
{
protected:
    void SetUp() override
    {
        // before the script names, which bind the window
        installWindow<NullWindow>();
        FrameworkApiFixtureOn<ScratchResources>::SetUp();
        window = dynamic_cast<NullWindow*>(g_window.get());
        ASSERT_NE(window, nullptr) << "the test installs the scripted window";
        g_window->init();
        // The minimum is set to zero before the resize, since a size below the minimum would be
        // refused and the tests would not start from 640 x 480.
        run("g_window.setMinimumSize({width = 0, height = 0}) g_window.resize({width = 640, height = 480}) "
            "g_window.show() g_window.poll()");
        dir.write("pointer.png", pngOf(32, 32, std::vector<uint8>(32 * 32 * 4, 255)));
        run("g_mouse.addCursor('pointer', '/pointer.png', {x = 1, y = 2})");
        // Stops the setup if the cursor did not load. As the first one loaded it has index 0,
        // which the cursor test compares with.
        ASSERT_EQ(window->getCursors().size(), 1u);
    }

    void TearDown() override
    {
        // TearDown also runs after a failed assertion in SetUp. If the cast gave null, init was
        // not reached, so there is nothing to terminate.
        if (window) {
            while (g_mouse.isCursorChanged())
                g_mouse.popCursor("");
            g_mouse.terminate();
            g_window->terminate();
        }
        FrameworkApiFixtureOn<ScratchResources>::TearDown();
    }

    NullWindow* window = nullptr;
};

TEST_F(PlatformApiTest, TheWindowReportsTheProgramsPlatform)
{
    EXPECT_EQ(evalString("g_window.getPlatformType()"), "LINUX-SDL2");
}

TEST_F(PlatformApiTest, ResizeBelowTheMinimumSizeChangesNothing)
{
    // The sizes are kept in globals right after each poll. 100 x 300 fails on width alone and
    // leaves 640x480, while 300 x 200 clears both minimums and is taken whole.
    run("g_window.setMinimumSize({width = 200, height = 150}) "
        "g_window.resize({width = 100, height = 300}) g_window.poll() small = g_window.getSize() "
        "g_window.resize({width = 300, height = 200}) g_window.poll() large = g_window.getSize()");
    EXPECT_EQ(evalString("small.width .. 'x' .. small.height .. ' ' .. large.width .. 'x' .. large.height .. ' ' .. "
                         "g_window.getWidth() .. ' ' .. g_window.getHeight()"),
              "640x480 300x200 300 200");
}

TEST_F(PlatformApiTest, MaximizeWhileHiddenWaitsForTheNextShow)
{
    // hidden is read after the poll that follows maximize, so it shows that neither call made the
    // window visible. The maximized size, 1280x1024, is checked after show.
    run("g_window.hide() g_window.poll() g_window.maximize() g_window.poll() hidden = g_window.isVisible() "
        "g_window.show() g_window.poll()");
    EXPECT_EQ(
        evalString("tostring(hidden) .. ' ' .. tostring(g_window.isVisible()) .. ' ' .. "
                   "tostring(g_window.isMaximized()) .. ' ' .. g_window.getWidth() .. 'x' .. g_window.getHeight()"),
        "false true true 1280x1024");
}

TEST_F(PlatformApiTest, UnknownCursorsChangeNothing)
{
    EXPECT_EQ(evalString("tostring(g_mouse.pushCursor('busy')) .. ' ' .. tostring(g_mouse.isCursorChanged())"),
              "false false");
    // An index of -1 means that no loaded cursor is in use.
    EXPECT_EQ(window->getCurrentCursor(), -1);

    EXPECT_EQ(evalString("tostring(g_mouse.pushCursor('pointer'))"), "true");
    EXPECT_EQ(window->getCurrentCursor(), 0);
    // 7 lies past the end of the one-entry cursor list and -1 before its start; neither may
    // replace or clear the active cursor 0.
    run("g_window.setMouseCursor(7) g_window.setMouseCursor(-1)");
    EXPECT_EQ(window->getCurrentCursor(), 0);
    // The first pop undoes the one successful push and brings back -1. The second finds nothing
    // pushed and must leave that state alone.
    run("g_mouse.popCursor('') g_mouse.popCursor('')");
    EXPECT_EQ(window->getCurrentCursor(), -1);
    EXPECT_EQ(evalString("tostring(g_mouse.isCursorChanged())"), "false");
}

// poll is the window's own: the input it delivers from inside the script call is there at once
TEST_F(PlatformApiTest, PollDeliversTheInputTheGettersReport)
{
    window->sendMouseMove(Point(12, 34));
    window->sendMouseButton(Fw::MouseLeftButton, true);
    // Sent input is held back until a poll, so the button still reads as released here.
    EXPECT_EQ(evalString("tostring(g_window.isMouseButtonPressed(1))"), "false");
    run("g_window.poll()");
    EXPECT_EQ(
        evalString("g_window.getMousePosition().x .. ' ' .. g_window.getMousePosition().y .. ' ' .. "
                   "tostring(g_window.isMouseButtonPressed(1)) .. ' ' .. tostring(g_mouse.isPressed(1)) .. ' ' .. "
                   "tostring(g_window.isMouseButtonPressed(2))"),
        "12 34 true true false");
    // Balances the press, so the test ends with the button released.
    window->sendMouseButton(Fw::MouseLeftButton, false);
    run("g_window.poll()");
}

TEST_F(PlatformApiTest, TitleAndClipboardReachTheWindow)
{
    run("g_window.setTitle('Vorlan') g_window.setClipboardText('copied')");
    EXPECT_EQ(window->getTitle(), "Vorlan");
    EXPECT_EQ(evalString("g_window.getClipboardText()"), "copied");
}

TEST_F(PlatformApiTest, OpenUrlGivesTheOpenerOneArgumentWithTheScheme)
{
    writeArgsRecorder(dir, "xdg-open");
    // The scratch directory comes first in PATH, so a search for xdg-open finds the recorder
    // before an installed opener. The system directories stay reachable behind it.
    const ScopedEnv path("PATH", (dir.path() + ":/usr/bin:/bin").c_str());
    run("g_platform.openUrl('example.org')");
    // The opener runs as a child process, so its record may be read only after the child has
    // exited.
    ASSERT_EQ(waitChild(), 0);
    // ElementsAre demands exactly one argument, so an address split in two or followed by extra
    // options would fail as well.
    EXPECT_THAT(splitRecord(dir.read("record")), ElementsAre("http://example.org"));
}

TEST_F(PlatformApiTest, FileExistsIsFalseForADirectory)
{
    // Writing the nested file also creates the directory sub, which gives one existing path of
    // either kind to ask about.
    dir.write("sub/file.txt", "x");
    EXPECT_EQ(evalString("tostring(g_platform.fileExists('" + (dir / "sub") + "')) .. ' ' .. " +
                         "tostring(g_platform.fileExists('" + (dir / "sub/file.txt") + "'))"),
              "false true");
}

} // namespace
