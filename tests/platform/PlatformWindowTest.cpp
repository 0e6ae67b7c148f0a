/*
 * Scripts input into a NullWindow and checks what comes out: translated key codes, key repeats,
 * releases on focus loss, clamped sizes, hidden and minimized states, mouse positions, cursors and
 * icons. The fixture tests send input first and then call frame, which sets the clock and polls
 * the window; the log lines, callbacks and window state are compared after that. The fixture owns
 * its window and leaves g_window alone, because the last test expects that pointer to be null
 * before it installs one.
 */
#include "platform/PlatformWindow.h"

#include "foundation/Clock.h"
#include "foundation/ResourceManager.h"
#include "foundation/stdext/format.h"
#include "platform/VirtualKeys.h"
#include "platform/null/NullWindow.h"
#include "support/Backends.h"
#include "support/CaseNames.h"
#include "support/InputLog.h"
#include "support/LogCapture.h"
#include "support/PngBytes.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace
{

using Lines = std::vector<std::string>;
// Tells apart two physical keys that share a virtual key: Home translates to 148 from the keypad,
// without the flag, and to Fw::KeyHome from the navigation block, with it.
constexpr int Ext = VirtualKey::ExtendedFlag;

// The clock at 0 before the window's repeat timer starts, then driven by the test.
struct DrivenClock {
    DrivenClock() { at(0); }
    // Takes a point in time and not a step, so tests that poll repeatedly with frame(1) stand
    // still at 1 ms.
    void at(int64 millis) { g_clock.update(millis * 1000); }
};

class WindowFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        window.init();
        window.show();
        window.poll();
        log.take();
    }

    // each frame: the clock moves on, the window polls
    void frame(int64 millis)
    {
        clock.at(millis);
        window.poll();
    }

    // Members are built in this order and destroyed in reverse, so the clock is set before the
    // window exists and the log goes away before the window it was given.
    DrivenClock clock;
    NullWindow window;
    InputLog log{window};
};

struct KeyCase {
    const char* name;
    int virtualKey;
    int flags;
    bool numLock;
    int expected;
};

// F1 to F5 are 128 to 132 and F6 to F12 are 134 to 140, so F1 + 5 must not come out as 133. With
// Num Lock off a keypad digit key gives 141 plus its digit: Insert 141, Clear 146, PageUp 150. An
// expected 0 means the key has no code.
const KeyCase KeyCases[] = {
    {"F6 skips 133", VirtualKey::F1 + 5, 0, false, Fw::KeyF6},
    {"F12", VirtualKey::F12, 0, false, 140},
    {"F13 is unknown", VirtualKey::F12 + 1, 0, false, 0},
    {"keypad 7, Num Lock off", VirtualKey::Home, 0, false, 148},
    {"keypad 7, Num Lock on", VirtualKey::Home, 0, true, 0},
    {"Home of the navigation block", VirtualKey::Home, Ext, false, Fw::KeyHome},
    {"Home of the navigation block, Num Lock on", VirtualKey::Home, Ext, true, Fw::KeyHome},
    {"keypad 0 is Insert", VirtualKey::Insert, 0, false, 141},
    {"keypad 5 is Clear", VirtualKey::Clear, 0, false, 146},
    {"an extended Clear is unknown", VirtualKey::Clear, Ext, false, 0},
    {"keypad 9 is Page Up", VirtualKey::PageUp, 0, false, 150},
    {"keypad Delete", VirtualKey::Delete, 0, false, Fw::KeyDelete},
    {"keypad Delete, Num Lock on", VirtualKey::Delete, 0, true, Fw::KeyDelete},
    {"keypad digit key", VirtualKey::Numpad0 + 7, 0, true, 0},
    {"keypad separator", VirtualKey::Separator, 0, false, 0},
    {"keypad decimal", VirtualKey::Decimal, 0, true, 0},
    {"keypad Enter", VirtualKey::Enter, Ext, false, Fw::KeyEnter},
    {"Ctrl", VirtualKey::Ctrl, 0, false, 0},
    {"right Alt", VirtualKey::RightAlt, Ext, false, 0},
    {"left Shift", VirtualKey::LeftShift, 0, false, 0},
    {"letter", 'Q', 0, false, Fw::KeyQ},
    {"digit", '0', 0, false, Fw::Key0},
    {"grave accent", VirtualKey::Grave, 0, false, 96},
    {"Windows key", VirtualKey::RightMeta, Ext, false, Fw::KeyMeta},
    {"Num Lock", VirtualKey::NumLock, Ext, true, Fw::KeyNumLock},
    {"out of range", 0x1234, 0, false, 0},
};

TEST(PlatformWindow, TranslatesVirtualKeys)
{
    for (const KeyCase& c : KeyCases)
        EXPECT_EQ(PlatformWindow::translateVirtualKey(c.virtualKey, c.flags, c.numLock), c.expected) << c.name;
}

TEST(PlatformWindow, ProducesExactlyTheKnownCodes)
{
    std::set<int> produced;
    for (int virtualKey = 0; virtualKey < 256; ++virtualKey)
        for (int flags : {0, Ext})
            for (bool numLock : {false, true})
                produced.insert(PlatformWindow::translateVirtualKey(virtualKey, flags, numLock));
    produced.erase(0);

    // every code of the key table: no 4, 24 or 133, and Ctrl, Shift and Alt (21 to 23) never
    std::set<int> known = {1, 2, 3, 25, 26, 32, 39, 59, 61, 96};
    for (auto [first, last] : {std::pair{5, 20}, {44, 57}, {65, 93}, {128, 132}, {134, 150}})
        for (int code = first; code <= last; ++code)
            known.insert(code);
    // Equality works both ways: it catches a listed code that no input produces any more, and a
    // produced one that is not listed. The list holds 91 codes, 10 single ones and 81 from the
    // five ranges.
    EXPECT_EQ(produced, known);
}

struct RepeatCase {
    int frameMillis;
    // Milliseconds since the key went down, not since the previous press.
    std::vector<int> pressTicks;
};

void PrintTo(const RepeatCase& c, std::ostream* os)
{
    *os << "frames of " << c.frameMillis << " ms";
}

class HeldKey : public WindowFixture, public testing::WithParamInterface<RepeatCase>
{
};

// Checked at most every 10 ms, each press at least 30 ms after the one before.
const RepeatCase RepeatCases[] = {
    {3, {36, 72}},
    {5, {30, 60, 90}},
    {7, {42, 84}},
    {16, {32, 64, 96}},
};

// With 7 ms frames the checks fall at 14, 28 and 42 ms; 28 is too early, so the first repeat comes
// at 42 and the next at 84. With 16 ms frames every frame is a check, and 32, 64 and 96 are the
// first far enough apart.
TEST_P(HeldKey, RepeatsOnTheClockUntilReleased)
{
    window.sendKeyDown('A');
    frame(0);
    EXPECT_EQ(log.take(), (Lines{"down 65", "press 65 +0"}));
    EXPECT_TRUE(window.isKeyPressed(Fw::KeyA));

    const int step = GetParam().frameMillis;
    int64 now = 0;
    Lines expected;
    for (int ticks : GetParam().pressTicks)
        expected.push_back("press 65 +" + std::to_string(ticks));
    while (now + step <= 100)
        frame(now += step);
    EXPECT_EQ(log.take(), expected);

    window.sendKeyUp('A');
    frame(now += step);
    EXPECT_EQ(log.take(), (Lines{"up 65"}));
    // Ten more frames cover at least 30 ms, and the last repeat lies further back still, so a key
    // that went on repeating after its release would show up here.
    for (int i = 0; i < 10; ++i)
        frame(now += step);
    EXPECT_EQ(log.take(), Lines{});
    EXPECT_FALSE(window.isKeyPressed(Fw::KeyA));
}

INSTANTIATE_TEST_SUITE_P(FrameLengths, HeldKey, testing::ValuesIn(RepeatCases),
                         caseNamesBy([](const RepeatCase& c) { return std::to_string(c.frameMillis) + " ms frames"; }));

// The second key down comes with no key up in between. Taken for a new press it would log another
// down 65 and press 65 +0; repeats have to come from the window's clock instead.
TEST_F(WindowFixture, SystemRepeatsOfAHeldKeyAreIgnored)
{
    window.sendKeyDown('A');
    window.sendKeyDown('A');
    frame(1);
    EXPECT_EQ(log.take(), (Lines{"down 65", "press 65 +0"}));
}

// Keypad Up goes down as 149 while Num Lock is off. After the toggle the same physical key comes
// up as Numpad0 + 8, which translates to 0 and cannot clear 149, so the release of Num Lock has to
// give up 149 before its own 18.
TEST_F(WindowFixture, ReleasingNumLockReleasesTheHeldKeypadKeysFirst)
{
    window.sendKeyDown(VirtualKey::Up);
    window.setKeyboardState(0, true);
    window.sendKeyDown(VirtualKey::NumLock, Ext);
    window.sendKeyUp(VirtualKey::NumLock, Ext);
    // with Num Lock on the keypad key's own release has no code
    window.sendKeyUp(VirtualKey::Numpad0 + 8);
    frame(1);
    EXPECT_EQ(log.take(), (Lines{"down 149", "press 149 +0", "down 18", "press 18 +0", "up 149", "up 18"}));
    EXPECT_FALSE(window.isKeyPressed(Fw::KeyNumpad8));
}

// Keys go down in the order Z, F1, A, B but are released by rising code: 65, 66, 90, 128. The
// mouse buttons and modifiers are cleared too, yet without a line in the log.
TEST_F(WindowFixture, LosingFocusReleasesEverything)
{
    window.sendFocus(true);
    frame(1);
    EXPECT_TRUE(window.hasFocus());

    window.setKeyboardState(Fw::KeyboardCtrlModifier | Fw::KeyboardShiftModifier);
    for (int virtualKey : {int('Z'), VirtualKey::F1, int('A'), int('B')})
        window.sendKeyDown(virtualKey);
    window.sendMouseButton(Fw::MouseLeftButton, true);
    window.sendMouseButton(Fw::MouseXButton2, true);
    frame(2);
    EXPECT_TRUE(window.isKeyPressed(Fw::KeyF1));
    EXPECT_TRUE(window.isMouseButtonPressed(Fw::MouseXButton2));
    EXPECT_EQ(window.getKeyboardModifiers(), Fw::KeyboardCtrlModifier | Fw::KeyboardShiftModifier);
    log.take();

    window.sendFocus(false);
    frame(3);
    EXPECT_EQ(log.take(), (Lines{"up 65", "up 66", "up 90", "up 128"}));
    EXPECT_FALSE(window.hasFocus());
    EXPECT_EQ(window.getKeyboardModifiers(), 0);
    for (Fw::Key key : {Fw::KeyA, Fw::KeyB, Fw::KeyZ, Fw::KeyF1})
        EXPECT_FALSE(window.isKeyPressed(key)) << int(key);
    for (int button = 0; button < Fw::MouseButtonCount; ++button)
        EXPECT_FALSE(window.isMouseButtonPressed(Fw::MouseButton(button))) << button;
}

// All input is sent before the single poll, with the modifiers changed halfway. The down and press
// of A must still carry Ctrl, so modifiers are taken when the input is sent, not when it is
// handled.
TEST_F(WindowFixture, EventsCarryTheModifiersOfTheirMoment)
{
    window.setKeyboardState(Fw::KeyboardCtrlModifier);
    // Ctrl has no code of its own, so this adds no line to the log; it shows only as a modifier.
    window.sendKeyDown(VirtualKey::Ctrl);
    window.sendKeyDown('A');
    window.setKeyboardState(Fw::KeyboardAltModifier | Fw::KeyboardShiftModifier);
    window.sendMouseButton(Fw::MouseRightButton, true);
    frame(1);
    const std::vector<InputEvent> events = log.events();
    ASSERT_EQ(log.take(), (Lines{"down 65", "press 65 +0", "button 2 down"}));
    EXPECT_EQ(events[0].keyboardModifiers, Fw::KeyboardCtrlModifier);
    EXPECT_EQ(events[1].keyboardModifiers, Fw::KeyboardCtrlModifier);
    EXPECT_EQ(events[2].keyboardModifiers, Fw::KeyboardAltModifier | Fw::KeyboardShiftModifier);
}

struct SizeCase {
    Size dragged;
    Size reported;
};

void PrintTo(const SizeCase& c, std::ostream* os)
{
    *os << "dragged to " << c.dragged.width() << " x " << c.dragged.height();
}

class DraggedSize : public WindowFixture, public testing::WithParamInterface<SizeCase>
{
};

// Width is held within 32 to 7680 and height within 32 to 4320, each on its own: 31 x 4321 gives
// 32 x 4320. No result here is 600 x 480, the size the window starts with, because an unchanged
// size is not reported.
const SizeCase SizeCases[] = {
    {{10, 10}, {32, 32}}, {{31, 4321}, {32, 4320}}, {{7681, 32}, {7680, 32}},
    {{0, -5}, {32, 32}},  {{800, 600}, {800, 600}}, {{7680, 4320}, {7680, 4320}},
};

TEST_P(DraggedSize, IsClampedToWhatTheSystemCanShow)
{
    std::vector<Size> reported;
    window.setResizeCallback([&](const Size& size) { reported.push_back(size); });
    window.sendResize(GetParam().dragged);
    frame(1);
    EXPECT_EQ(reported, std::vector<Size>{GetParam().reported});
    EXPECT_EQ(window.getSize(), GetParam().reported);
}

INSTANTIATE_TEST_SUITE_P(Drags, DraggedSize, testing::ValuesIn(SizeCases), caseNamesBy([](const SizeCase& c) {
                             return stdext::format("%d by %d", c.dragged.width(), c.dragged.height());
                         }));

TEST_F(WindowFixture, MinimizingHidesAndRestoringReportsTheSizeAgain)
{
    std::vector<Size> reported;
    window.setResizeCallback([&](const Size& size) { reported.push_back(size); });

    window.sendResize(Size(600, 480));
    frame(1);
    EXPECT_TRUE(reported.empty()) << "an unchanged size is not news";

    // Both are handled in one poll: the new size is held back while the window is minimized, and
    // the restore reports it.
    window.sendMinimize();
    window.sendResize(Size(700, 500));
    frame(2);
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(reported.empty());

    window.sendRestore();
    frame(3);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(reported, (std::vector<Size>{Size(700, 500)})) << "the size it got while minimized";

    // If the first report stayed in the vector, it would pass for the second one, which has the
    // same size.
    reported.clear();
    window.sendMinimize();
    frame(4);
    window.sendRestore();
    frame(5);
    EXPECT_EQ(reported, (std::vector<Size>{Size(700, 500)})) << "restoring reports the unchanged size";
}

// A hidden window takes the request but goes on giving 600 x 480 as its size; 800 x 640 is applied
// and reported once when the window is shown.
TEST_F(WindowFixture, AResizeWhileHiddenShowsAtTheNewSize)
{
    std::vector<Size> reported;
    window.setResizeCallback([&](const Size& size) { reported.push_back(size); });
    window.hide();
    window.resize(Size(300, 200));
    window.resize(Size(800, 640));
    frame(1);
    EXPECT_TRUE(reported.empty());
    EXPECT_EQ(window.getSize(), Size(600, 480));

    window.show();
    frame(2);
    EXPECT_EQ(reported, (std::vector<Size>{Size(800, 640)})) << "below the minimum size was ignored";
}

TEST_F(WindowFixture, MaximizeWhileHiddenWaitsForShowAndKeepsTheNormalGeometry)
{
    window.hide();
    frame(1);
    window.maximize();
    frame(2);
    EXPECT_TRUE(window.isMaximized());
    EXPECT_EQ(window.getSize(), Size(600, 480));

    // The display size changes between maximize and show, so 1000 x 700 can only come from
    // applying the maximized state at show time.
    window.setDisplaySize(Size(1000, 700));
    window.show();
    frame(3);
    EXPECT_EQ(window.getSize(), Size(1000, 700));
    EXPECT_EQ(window.getUnmaximizedSize(), Size(600, 480));

    window.sendRestore();
    frame(4);
    EXPECT_FALSE(window.isMaximized());
    EXPECT_EQ(window.getSize(), Size(600, 480));
}

// Positions are clamped to 0 to 600 and 0 to 480, both ends included, and the movement is the
// difference of clamped positions: after 10,20 a raw -5,30 becomes 0,30 and moves by -10,10, not
// -15,10. Each row starts where the one before ended, so their order matters. A move that leaves
// the clamped position unchanged still gives an event, by 0,0.
TEST_F(WindowFixture, MouseMovesStayInsideTheClientArea)
{
    struct Move {
        Point raw;
        const char* expected;
    };
    // the window is 600 x 480; a captured mouse reports positions outside it
    const Move moves[] = {
        {{10, 20}, "move 10,20 by 10,20"},    {{-5, 30}, "move 0,30 by -10,10"},
        {{700, -1}, "move 600,0 by 600,-30"}, {{600, 480}, "move 600,480 by 0,480"},
        {{601, 481}, "move 600,480 by 0,0"},  {{300, 200}, "move 300,200 by -300,-280"},
    };
    for (const Move& move : moves) {
        window.sendMouseMove(move.raw);
        frame(1);
        EXPECT_EQ(log.take(), Lines{move.expected});
    }

    window.sendKeyDown('A');
    window.sendMouseButton(Fw::MouseXButton1, true);
    window.sendMouseWheel(120);
    window.sendMouseWheel(-120);
    // A delta of 0 is not dropped but counts as a turn down, like -120.
    window.sendMouseWheel(0);
    frame(2);
    EXPECT_EQ(log.take(), (Lines{"down 65", "press 65 +0", "button 4 down", "wheel up", "wheel down", "wheel down"}));
    EXPECT_TRUE(window.isMouseButtonPressed(Fw::MouseXButton1));
    // only mouse moves carry a movement; every event says where the mouse is
    for (const InputEvent& event : log.events()) {
        EXPECT_EQ(event.mouseMoved, Point());
        EXPECT_EQ(event.mousePosition, Point(300, 200));
    }
    EXPECT_EQ(window.getMousePosition(), Point(300, 200));
}

TEST_F(WindowFixture, CloseRequestsReachTheCloseCallback)
{
    int closes = 0;
    window.setCloseCallback([&] { ++closes; });
    window.sendClose();
    frame(1);
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(window.isHidden()) << "the application decides what a close means";
}

struct Rgba {
    uint8 r, g, b, a;
    bool operator==(const Rgba&) const = default;
};

class WindowFiles : public WindowFixture
{
protected:
    // This override replaces the base SetUp, so it has to call it to get a shown window before it
    // opens the resource directory.
    void SetUp() override
    {
        WindowFixture::SetUp();
        g_resources.init(nullptr);
        ASSERT_TRUE(g_resources.setWriteDir(dir.path()));
    }
    void TearDown() override { g_resources.terminate(); }

    ScratchDir dir;
};

// Opaque white and a pixel of four zero bytes pass unchanged; the other rows all come out opaque
// black. Alpha alone does not decide: white with alpha 0 turns black instead of staying
// transparent.
TEST_F(WindowFiles, CursorsHaveThreeColours)
{
    struct PixelCase {
        Rgba in, out;
    };
    const PixelCase pixels[] = {
        {{255, 255, 255, 255}, {255, 255, 255, 255}},
        {{255, 255, 255, 128}, {0, 0, 0, 255}},
        {{0, 0, 0, 0}, {0, 0, 0, 0}},
        {{0, 0, 0, 255}, {0, 0, 0, 255}},
        {{255, 255, 255, 0}, {0, 0, 0, 255}},
        {{0, 0, 0, 1}, {0, 0, 0, 255}},
        {{200, 10, 90, 255}, {0, 0, 0, 255}},
    };
    std::vector<uint8> bytes(32 * 32 * 4, 0);
    for (size_t i = 0; i < std::size(pixels); ++i) {
        const Rgba& in = pixels[i].in;
        bytes[i * 4] = in.r;
        bytes[i * 4 + 1] = in.g;
        bytes[i * 4 + 2] = in.b;
        bytes[i * 4 + 3] = in.a;
    }
    dir.write("arrow.png", pngOf(32, 32, bytes));

    EXPECT_EQ(window.loadMouseCursor("arrow", Point(3, 4)), 0);
    ASSERT_EQ(window.getCursors().size(), 1u);
    const NullWindow::Cursor& cursor = window.getCursors()[0];
    EXPECT_EQ(cursor.hotSpot, Point(3, 4));
    for (size_t i = 0; i < std::size(pixels); ++i) {
        const uint8* p = cursor.image->getPixelData() + i * 4;
        EXPECT_EQ((Rgba{p[0], p[1], p[2], p[3]}), pixels[i].out) << "pixel " << i;
    }
}

TEST_F(WindowFiles, UnusableCursorAndIconImagesAreLoggedAndRefused)
{
    dir.write("small.png", pngOf(16, 16, std::vector<uint8>(16 * 16 * 4, 255)));

    struct ImageCase {
        const char* name;
        std::function<void()> load;
        const char* error;
        const char* where;
    };
    // The 3-channel 16 x 16 row is wrong on two counts and expects the channel message, so
    // channels are checked before the size.
    const ImageCase cases[] = {
        {"missing cursor file", [&] { EXPECT_EQ(window.loadMouseCursor("missing.png", Point()), -1); },
         "ERROR: unable to load cursor image file missing.png", "PlatformWindow::loadMouseCursor"},
        {"16 x 16 cursor", [&] { EXPECT_EQ(window.loadMouseCursor("small", Point()), -1); },
         "ERROR: the cursor image must have 32x32 dimension", "PlatformWindow::loadMouseCursor"},
        {"3-channel cursor",
         [&] { EXPECT_EQ(window.loadMouseCursor(ImagePtr(new Image(Size(32, 32), 3)), Point()), -1); },
         "ERROR: the cursor image must have 4 channels", "PlatformWindow::loadMouseCursor"},
        {"3-channel 16 x 16 cursor",
         [&] { EXPECT_EQ(window.loadMouseCursor(ImagePtr(new Image(Size(16, 16), 3)), Point()), -1); },
         "ERROR: the cursor image must have 4 channels", "PlatformWindow::loadMouseCursor"},
        {"missing icon file", [&] { window.setIcon("missing.png"); }, "ERROR: unable to load icon file missing.png",
         "NullWindow::setIcon"},
    };
    for (const ImageCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Hides the fixture's InputLog of the same name, and is made anew for each case so that it
        // holds only what one load wrote.
        LogCapture log;
        c.load();
        const Lines lines = log.take();
        ASSERT_FALSE(lines.empty());
        const std::string& line = lines.back();
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test; the check after it compares the end of the line with the reporting
        // function.
        EXPECT_EQ(line.rfind(c.error, 0), 0u) << line;
        const std::string where = c.where;
        EXPECT_EQ(line.substr(line.size() - where.size()), where) << line;
    }
    EXPECT_TRUE(window.getCursors().empty());
    EXPECT_FALSE(window.getIcon());

    // The 16 x 16 size that was refused for a cursor is accepted for an icon.
    dir.write("icon.png", pngOf(16, 16, std::vector<uint8>(16 * 16 * 4, 7)));
    window.setIcon("icon.png");
    ASSERT_TRUE(window.getIcon());
    EXPECT_EQ(window.getIcon()->getSize(), Size(16, 16));
}

// A repeated installWindow returns the window already in g_window, so callers in one process share
// that object and its state.
TEST(PlatformWindow, ATestInstallsTheScriptedWindow)
{
    // the library picks no window of its own (no other test of this file installs one)
    EXPECT_EQ(g_window, nullptr);
    NullWindow& window = installWindow<NullWindow>();
    EXPECT_EQ(g_window.get(), &window);
    EXPECT_NE(dynamic_cast<NullWindow*>(g_window.get()), nullptr);
    EXPECT_EQ(g_window->getPlatformType(), "LINUX-SDL2");
    // a second install keeps it
    EXPECT_EQ(&installWindow<NullWindow>(), &window);
}

} // namespace
