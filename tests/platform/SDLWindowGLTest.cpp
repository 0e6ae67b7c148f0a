/*
 * Runs SDLWindow against a real X server and checks it from outside, through SDL's own queries and
 * the xprop program. For each test the fixture makes sure the window is installed in g_window,
 * initializes it, drains the start-up events and terminates it afterwards. Tests act through
 * g_window or push events into SDL's queue, and poll makes pushed events reach the window. They
 * find the SDL window through the current GL context, so that lookup works only between init and
 * terminate.
 */
#include "platform/sdl/SDLWindow.h"

#include "foundation/ApplicationIdentity.h"
#include "foundation/Logger.h"
#include "foundation/ResourceManager.h"
#include "support/Backends.h"
#include "support/InputLog.h"
#include "support/LogCapture.h"
#include "support/PinnedGLDriver.h"
#include "support/PngBytes.h"
#include "support/RunProgram.h"
#include "support/ScratchDir.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// last, and its X macros dropped, since they clash with the test framework's names
#include <SDL_syswm.h>
#undef None
#undef Bool
#undef Status

// The SDL window on the X server the tests run under.
namespace
{

using Lines = std::vector<std::string>;

// the window's X properties, as xprop prints them; asked by id, since a search by name walks
// every window on the display and fails when another test's window closes meanwhile
std::string windowProperty(const std::vector<std::string>& query)
{
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    SDL_SysWMinfo info;
    // SDL compares this version with its own before it fills the structure, so it has to be set
    // before the query.
    SDL_VERSION(&info.version);
    // The subsystem is checked before info.x11 is read, because the window data is a union whose
    // valid member depends on it.
    if (!window || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
        ADD_FAILURE() << "no X window: " << SDL_GetError();
        return {};
    }
    std::vector<std::string> args = {"xprop", "-id", std::to_string(info.info.x11.window)};
    args.insert(args.end(), query.begin(), query.end());
    int exitCode = -1;
    const std::string output = runProgram(args, exitCode);
    EXPECT_EQ(exitCode, 0) << "xprop (x11-utils) must be installed: " << output;
    return output;
}

// Takes a copy, so callers can go on changing one event and push it again. A failed assertion here
// returns from this helper only, and the test goes on.
void push(SDL_Event event)
{
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

class SDLWindowOnX : public testing::Test
{
protected:
    void SetUp() override
    {
        installWindow<SDLWindow>();
        ASSERT_NE(dynamic_cast<SDLWindow*>(g_window.get()), nullptr);
        // Set before init, so that the window comes up with this name as the WM_CLASS that a later
        // test reads back.
        g_appIdentity.setCompactName("Vorlan Client");
        g_window->init();
        // whatever the X server said while the window came up
        g_window->poll();
    }
    void TearDown() override
    {
        // The modifier state belongs to SDL and not to the window, so the Shift set by one test is
        // cleared before the next.
        SDL_SetModState(KMOD_NONE);
        g_window->terminate();
    }
};

TEST_F(SDLWindowOnX, InitLeavesTheWindowHiddenWithItsContextCurrent)
{
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_NE(SDL_GL_GetCurrentContext(), nullptr);
    EXPECT_TRUE(SDL_GetWindowFlags(window) & SDL_WINDOW_HIDDEN);
    EXPECT_FALSE(g_window->isVisible());
    EXPECT_EQ(g_window->getSize(), Size(600, 480));

    int x = 0, y = 0;
    SDL_GetWindowPosition(window, &x, &y);
    EXPECT_EQ(Point(x, y), g_window->getPosition());
    const Size display = g_window->getDisplaySize();
    // The window starts centred: on a 1280 x 1024 display it would sit at 340,272.
    EXPECT_EQ(g_window->getPosition(), Point((display.width() - 600) / 2, (display.height() - 480) / 2));

    struct Attribute {
        SDL_GLattr attribute;
        int value;
    };
    const Attribute attributes[] = {
        {SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY},
        {SDL_GL_RED_SIZE, 8},
        {SDL_GL_GREEN_SIZE, 8},
        {SDL_GL_BLUE_SIZE, 8},
        {SDL_GL_ALPHA_SIZE, 8},
        {SDL_GL_DOUBLEBUFFER, 1},
        {SDL_GL_DEPTH_SIZE, 0},
        {SDL_GL_STENCIL_SIZE, 0},
    };
    for (const Attribute& a : attributes) {
        // SDL reports an absent depth or stencil buffer as 0 with a GL error of the query
        int value = -1;
        // The result of the call is not checked, because asking for an absent buffer may fail and
        // still give 0. Starting from -1 exposes a query that writes nothing.
        SDL_GL_GetAttribute(a.attribute, &value);
        EXPECT_EQ(value, a.value) << "attribute " << a.attribute;
    }

    // the X server refuses a swap interval; that is no error of ours
    LogCapture log;
    g_window->setVerticalSync(true);
    g_window->setVerticalSync(false);
    EXPECT_EQ(log.take(), Lines{});
    EXPECT_EQ(g_window->getPlatformType(), "LINUX-SDL2");
}

TEST_F(SDLWindowOnX, PushedEventsGiveTheInputFields)
{
    InputLog log(*g_window);
    // Pushed events do not pass through SDL's keyboard handling, so its modifier state is set by
    // hand. All seven resulting events are expected to carry Shift, those of the mouse included.
    SDL_SetModState(KMOD_LSHIFT);
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.scancode = SDL_SCANCODE_E;
    event.key.keysym.sym = SDLK_e;
    event.key.keysym.mod = KMOD_LSHIFT;
    push(event);
    event.type = SDL_TEXTINPUT;
    // The UTF-8 bytes C3 A9 must arrive as the single Latin-1 byte E9.
    std::strcpy(event.text.text, "\xC3\xA9");
    push(event);
    event = {};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = 5;
    event.motion.y = 6;
    push(event);
    event.motion.x = 8;
    event.motion.y = 10;
    push(event);
    event = {};
    event.type = SDL_MOUSEBUTTONDOWN;
    event.button.button = SDL_BUTTON_RIGHT;
    push(event);
    event = {};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.y = -1;
    push(event);
    g_window->poll();

    const std::vector<InputEvent> events = log.events();
    EXPECT_EQ(log.take(), (Lines{"down 69", "press 69 +0", "text 0xE9", "move 5,6 by 5,6", "move 8,10 by 3,4",
                                 "button 2 down", "wheel down"}));
    ASSERT_EQ(events.size(), 7u);
    EXPECT_EQ(events[2].keyText, "\xE9");
    for (size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].keyboardModifiers, Fw::KeyboardShiftModifier) << i;
        if (events[i].type != Fw::MouseMoveInputEvent) {
            EXPECT_EQ(events[i].mouseMoved, Point()) << i;
        }
    }
    // The pushed button event has zero coordinates of its own, so 8,10 comes from the last motion.
    EXPECT_EQ(events[5].mousePosition, Point(8, 10));
    EXPECT_TRUE(g_window->isMouseButtonPressed(Fw::MouseRightButton));
    EXPECT_TRUE(g_window->isKeyPressed(Fw::KeyE));
}

TEST_F(SDLWindowOnX, AMoveIsRememberedAsTheWindowSystemWouldReportIt)
{
    g_window->show();
    g_window->poll();
    const Point before = g_window->getPosition();
    const Point target = before + Point(-100, 50);
    g_window->move(target);
    // Read before any poll: the new position has to be known at once, and the reports handled by
    // the poll below must not change it.
    EXPECT_EQ(g_window->getPosition(), target);
    g_window->poll();
    EXPECT_EQ(g_window->getPosition(), target);
    EXPECT_EQ(g_window->getUnmaximizedPos(), target);
    int x = 0, y = 0;
    SDL_GetWindowPosition(SDL_GL_GetCurrentWindow(), &x, &y);
    EXPECT_EQ(Point(x, y), target);
}

// Sizes past what X can hold (16 bits: 65536 wraps to 0 and ends the client) and past what the
// window reports are brought into the range before they reach SDL.
struct SizeCase {
    const char* name;
    Size minimum;
    Size asked;
    Size expected;
    Lines logged;
};

// A request below the minimum is dropped whole: 500 x 700 leaves 600 x 480, without taking the
// height and without a warning. A minimum is clamped like a size, and raising it grows the window:
// 65536 x 600 becomes 7680 x 600, and the later request for 600 x 600 is then below it, so only
// the minimum is warned about.
const SizeCase SizeCases[] = {
    {"65536 wide",
     Size(600, 480),
     Size(65536, 600),
     Size(7680, 600),
     {"WARNING: window size 65536x600 is out of range, using 7680x600"}},
    {"70000 wide",
     Size(600, 480),
     Size(70000, 600),
     Size(7680, 600),
     {"WARNING: window size 70000x600 is out of range, using 7680x600"}},
    {"the largest int",
     Size(600, 480),
     Size(2147483647, 2147483647),
     Size(7680, 4320),
     {"WARNING: window size 2147483647x2147483647 is out of range, using 7680x4320"}},
    {"below the range without a minimum",
     Size(0, 0),
     Size(10, 700),
     Size(32, 700),
     {"WARNING: window size 10x700 is out of range, using 32x700"}},
    {"below the minimum is ignored", Size(600, 480), Size(500, 700), Size(600, 480), {}},
    {"a minimum of 65536",
     Size(65536, 600),
     Size(600, 600),
     Size(7680, 600),
     {"WARNING: minimum window size 65536x600 is out of range, using 7680x600"}},
    {"a minimum of the largest int",
     Size(2147483647, 2147483647),
     Size(600, 600),
     Size(7680, 4320),
     {"WARNING: minimum window size 2147483647x2147483647 is out of range, using 7680x4320"}},
};

TEST_F(SDLWindowOnX, SizesAreBroughtIntoTheRangeTheWindowReports)
{
    g_window->show();
    g_window->poll();
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    for (const SizeCase& c : SizeCases) {
        SCOPED_TRACE(c.name);
        // The minimum is reset before the size, since the large minimum of an earlier case would
        // make the window ignore 600 x 480. The log capture starts after this reset, so it sees
        // only the case itself.
        g_window->setMinimumSize(Size(600, 480));
        g_window->resize(Size(600, 480));
        g_window->poll();
        ASSERT_EQ(g_window->getSize(), Size(600, 480));

        LogCapture log;
        g_window->setMinimumSize(c.minimum);
        g_window->resize(c.asked);
        g_window->poll();
        // Only the text before the first line break of each log entry is compared; an entry
        // without one is kept whole.
        std::vector<std::string> firstLines;
        for (const std::string& line : log.take())
            firstLines.push_back(line.substr(0, line.find('\n')));
        EXPECT_EQ(firstLines, c.logged);
        int width = 0, height = 0;
        SDL_GetWindowSize(window, &width, &height);
        EXPECT_EQ(Size(width, height), c.expected);
        EXPECT_EQ(g_window->getSize(), c.expected);
    }
    // still a window that draws
    g_window->swapBuffers();
    EXPECT_TRUE(g_window->isVisible());
}

TEST_F(SDLWindowOnX, TitleAndClipboardSpeakLatin1)
{
    g_window->setTitle("Vorlan caf\xE9");
    EXPECT_STREQ(SDL_GetWindowTitle(SDL_GL_GetCurrentWindow()), "Vorlan caf\xC3\xA9");

    g_window->setClipboardText("caf\xE9");
    // SDL hands over a buffer that the caller must free with SDL_free.
    char* raw = SDL_GetClipboardText();
    EXPECT_STREQ(raw, "caf\xC3\xA9");
    SDL_free(raw);
    EXPECT_EQ(g_window->getClipboardText(), "caf\xE9");

    // Latin-1 has no euro sign, so its three bytes vanish, while the space before them stays.
    ASSERT_EQ(SDL_SetClipboardText("na\xC3\xAFve \xE2\x82\xAC"), 0);
    EXPECT_EQ(g_window->getClipboardText(), "na\xEFve ");
}

TEST_F(SDLWindowOnX, TheWindowManagerSeesTheCompactNameAndTheIcon)
{
    ScratchDir dir;
    g_resources.init(nullptr);
    ASSERT_TRUE(g_resources.setWriteDir(dir.path()));
    // red, then half-transparent blue: the bytes in memory order, no swap
    dir.write("icon.png", pngOf(2, 1, {255, 0, 0, 255, 0, 0, 255, 128}));
    // The property read below holds the width 2, the height 1 and one ARGB number per pixel: the
    // bytes 255, 0, 0, 255 become 0xffff0000 and 0, 0, 255, 128 become 0x800000ff. The icon is
    // read within this call, so the resources can be closed right after it.
    g_window->setIcon("icon");
    g_resources.terminate();

    const std::string title = "qrv-window-" + std::to_string(::getpid());
    g_window->setTitle(title);
    g_window->poll();
    EXPECT_EQ(windowProperty({"WM_CLASS"}), "WM_CLASS(STRING) = \"Vorlan Client\", \"Vorlan Client\"\n");
    EXPECT_EQ(windowProperty({"-f", "_NET_WM_ICON", "32x", " $0+\\n", "_NET_WM_ICON"}),
              "_NET_WM_ICON(CARDINAL) 0x2, 0x1, 0xffff0000, 0x800000ff\n");
}

TEST_F(SDLWindowOnX, InvalidCursorIdsChangeNothing)
{
    SDL_Cursor* arrow = SDL_GetCursor();
    ASSERT_NE(arrow, nullptr);
    g_window->setMouseCursor(-1);
    g_window->setMouseCursor(0);
    g_window->restoreMouseCursor();
    EXPECT_EQ(SDL_GetCursor(), arrow);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);

    ScratchDir dir;
    g_resources.init(nullptr);
    ASSERT_TRUE(g_resources.setWriteDir(dir.path()));
    dir.write("cursor.png", pngOf(32, 32, std::vector<uint8>(32 * 32 * 4, 255)));
    EXPECT_EQ(g_window->loadMouseCursor("cursor", Point(31, 31)), 0);
    g_resources.terminate();

    g_window->hideMouse();
    // Only id 0 is loaded, so 1 is invalid and must neither change the cursor nor undo the hiding.
    // SDL_QUERY asks for the visibility without changing it.
    g_window->setMouseCursor(1);
    EXPECT_EQ(SDL_GetCursor(), arrow);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE) << "an invalid id counts for nothing";

    g_window->setMouseCursor(0);
    SDL_Cursor* loaded = SDL_GetCursor();
    EXPECT_NE(loaded, arrow);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE) << "setting a cursor counts as showing it";
    g_window->restoreMouseCursor();
    EXPECT_EQ(SDL_GetCursor(), arrow);
}

// Hiding lowers the count and showing raises it. From 0 it goes to -1, -2 and -1, still hidden,
// then to 0, which shows the cursor; one more show and hide pass through 1 back to 0, so it stays
// visible.
TEST_F(SDLWindowOnX, TheCursorShowsWhileItsDisplayCountIsNotNegative)
{
    g_window->hideMouse();
    g_window->hideMouse();
    g_window->showMouse();
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    g_window->showMouse();
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
    g_window->showMouse();
    g_window->hideMouse();
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
}

// A box nobody clicks away would hang the statement: after a while it ends, with what it forked
// (SDL shows the box from a child process, which would keep the death test waiting).
void endWithinSeconds(unsigned seconds)
{
    ::setpgid(0, 0);
    ::signal(SIGALRM, [](int) { ::kill(0, SIGKILL); });
    ::alarm(seconds);
}

using SDLWindowOnXDeathTest = SDLWindowOnX;

// Google Test runs suites whose names end in DeathTest before the others, which is why the fixture
// has this second name.
TEST_F(SDLWindowOnXDeathTest, FatalEndsTheProgramWithoutABox)
{
    // The threadsafe style starts the test program again for each death statement and runs this
    // test up to it, so the child goes through SetUp and has a window of its own.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Requiring an exit code also rules out the time limit: a process ended by SIGKILL has no exit
    // code, so a box that blocks fails the test. The limit is set inside the child, whose new
    // process group keeps the kill away from the test runner.
    EXPECT_EXIT(
        {
            endWithinSeconds(20);
            g_logger.fatal("the end");
        },
        testing::ExitedWithCode(255), "");
    // Exit code 7 can only come from the line after displayFatalError, so it shows that the call
    // returned without waiting for anyone.
    EXPECT_EXIT(
        {
            endWithinSeconds(20);
            g_window->displayFatalError("no box");
            std::exit(7);
        },
        testing::ExitedWithCode(7), "");
}

} // namespace
