/*
 * Pushes hand-built SDL events onto SDL's queue, drains them with one poll of an SDLWindow and
 * compares the lines of input that come out with the expected ones. Modifiers reach the window two
 * ways: through SDL's keyboard state, which is global, and through the stamp in a key event. Table
 * tests take a fresh window per case, while the others keep the fixture's window, so what one
 * batch leaves behind is there for the next. A batch has to be polled before another is pushed,
 * since the queue is shared by the process.
 */
#include "platform/sdl/SDLWindow.h"

#include "foundation/Clock.h"
#include "support/InputLog.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

// SDL's events as the window turns them into input, without a display: only SDL's event queue
// runs, the window is never created.
namespace
{

using Lines = std::vector<std::string>;

// A non-zero repeat marks the system's own auto-repeat, which the window is expected to drop. The
// type of the second argument picks the overload: key(code, false) is a release through the one
// below, key(code, SDLK_a) a press with that keycode. The modifier stamp stays zero until withMods
// sets it.
SDL_Event key(SDL_Scancode scancode, SDL_Keycode keycode, bool down = true, Uint8 repeat = 0)
{
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = repeat;
    event.key.keysym.scancode = scancode;
    event.key.keysym.sym = keycode;
    return event;
}

// the key as the US layout names it
SDL_Event key(SDL_Scancode scancode, bool down = true)
{
    return key(scancode, SDL_GetKeyFromScancode(scancode), down);
}

SDL_Event text(const char* utf8)
{
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    // The event starts zeroed and the copy stops one byte short, so the text stays terminated even
    // when it is cut.
    std::strncpy(event.text.text, utf8, sizeof(event.text.text) - 1);
    return event;
}

// SDL numbers the middle button 2 and the right one 3. The window's numbers are the other way
// round, so the table expects "button 2" for SDL_BUTTON_RIGHT.
SDL_Event button(Uint8 which, bool down)
{
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.button = which;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    return event;
}

// Positions may lie outside the window, as they do while the mouse is captured. The window clamps
// them to its 600x480 and takes the distance between clamped points: from 10,20 to -4,500 gives
// 0,480, moved by -10,460.
SDL_Event motion(int x, int y)
{
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = x;
    event.motion.y = y;
    return event;
}

// A flipped wheel reports the opposite sign, so y = 1 flipped counts as down. The size of y does
// not matter (-3 is one "wheel down"), and a purely horizontal turn yields nothing.
SDL_Event wheel(int x, int y, bool flipped = false)
{
    SDL_Event event{};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.x = x;
    event.wheel.y = y;
    event.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
    return event;
}

// A key event as SDL makes it: stamped with the modifiers as they are once it happened.
SDL_Event withMods(SDL_Event event, int modState)
{
    // SDL_Event is a union: writing the key stamp into another kind of event would overwrite that
    // event's own fields.
    if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) event.key.keysym.mod = Uint16(modState);
    return event;
}

SDL_Event windowEvent(SDL_WindowEventID id, int data1 = 0, int data2 = 0)
{
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = id;
    event.window.data1 = data1;
    event.window.data2 = data2;
    return event;
}

class SDLEvents : public testing::Test
{
protected:
    void SetUp() override
    {
        g_clock.update(0);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
        // what the window's init does once the video runs
        SDL_StartTextInput();
        SDL_SetModState(KMOD_NONE);
    }
    void TearDown() override
    {
        // The modifier state is global to SDL and would otherwise leak into whatever runs next in
        // this process.
        SDL_SetModState(KMOD_NONE);
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
    }

    // The events with this keyboard state, through one poll.
    Lines deliver(int modState, const std::vector<SDL_Event>& events)
    {
        // The keyboard state and the key stamps get the same value, as if the modifiers were held
        // through the whole batch. Stamps that the caller had set on key events are replaced.
        SDL_SetModState(SDL_Keymod(modState));
        for (SDL_Event event : events) {
            event = withMods(event, modState);
            EXPECT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
        }
        window.poll();
        return log.take();
    }

    // As fixture members, the window and its log are constructed before SetUp and destroyed after
    // TearDown, both while this fixture's event subsystem is not running.
    SDLWindow window;
    InputLog log{window};
};

struct EventCase {
    const char* name;
    int modState;
    std::vector<SDL_Event> events;
    Lines expected;
};

const Lines PressOf65 = {"down 65", "press 65 +0"};

// Letters go by the keycode where it is a Latin one: the Q position with SDLK_a gives 65. With
// 0x0444, a Cyrillic letter, the position decides and A gives 65 too. Keypad digits are keys with
// Num Lock off (7 is 148) and arrive as text with it on. In the text case the literal is split
// before "b" because the hex escape would otherwise swallow that letter. The table is filled
// during static initialization, so PressOf65 has to be defined above it.
const EventCase EventCases[] = {
    {"F6", KMOD_NONE, {key(SDL_SCANCODE_F6)}, {"down 134", "press 134 +0"}},
    {"F12", KMOD_NONE, {key(SDL_SCANCODE_F12)}, {"down 140", "press 140 +0"}},
    {"F5", KMOD_NONE, {key(SDL_SCANCODE_F5)}, {"down 132", "press 132 +0"}},
    {"keypad 7, Num Lock off", KMOD_NONE, {key(SDL_SCANCODE_KP_7)}, {"down 148", "press 148 +0"}},
    {"keypad 7, Num Lock on", KMOD_NUM, {key(SDL_SCANCODE_KP_7), text("7")}, {"text 7"}},
    {"keypad 5, Num Lock off", KMOD_NONE, {key(SDL_SCANCODE_KP_5)}, {"down 146", "press 146 +0"}},
    {"keypad 0, Num Lock off", KMOD_NONE, {key(SDL_SCANCODE_KP_0)}, {"down 141", "press 141 +0"}},
    {"keypad Delete, Num Lock off", KMOD_NONE, {key(SDL_SCANCODE_KP_PERIOD)}, {"down 7", "press 7 +0"}},
    {"keypad period, Num Lock on", KMOD_NUM, {key(SDL_SCANCODE_KP_PERIOD), text(".")}, {"text ."}},
    {"keypad Enter", KMOD_NUM, {key(SDL_SCANCODE_KP_ENTER)}, {"down 5", "press 5 +0"}},
    {"keypad Divide", KMOD_NONE, {key(SDL_SCANCODE_KP_DIVIDE)}, {}},
    {"Home of the navigation block, Num Lock on", KMOD_NUM, {key(SDL_SCANCODE_HOME)}, {"down 10", "press 10 +0"}},
    {"Page Down of the navigation block", KMOD_NONE, {key(SDL_SCANCODE_PAGEDOWN)}, {"down 13", "press 13 +0"}},
    {"Ctrl alone", KMOD_LCTRL, {key(SDL_SCANCODE_LCTRL)}, {}},
    {"right Alt alone", KMOD_RALT, {key(SDL_SCANCODE_RALT), key(SDL_SCANCODE_RALT, false)}, {}},
    {"Ctrl, then A", KMOD_LCTRL, {key(SDL_SCANCODE_LCTRL), key(SDL_SCANCODE_A)}, PressOf65},
    {"a letter follows the layout", KMOD_NONE, {key(SDL_SCANCODE_Q, SDLK_a)}, PressOf65},
    {"a letter of another script keeps its position", KMOD_NONE, {key(SDL_SCANCODE_A, 0x0444)}, PressOf65},
    {"digit row",
     KMOD_NONE,
     {key(SDL_SCANCODE_1), key(SDL_SCANCODE_0)},
     {"down 49", "press 49 +0", "down 48", "press 48 +0"}},
    {"punctuation by position",
     KMOD_NONE,
     {key(SDL_SCANCODE_GRAVE), key(SDL_SCANCODE_APOSTROPHE)},
     {"down 96", "press 96 +0", "down 39", "press 39 +0"}},
    {"SDL's own repeats", KMOD_NONE, {key(SDL_SCANCODE_A), key(SDL_SCANCODE_A, SDLK_a, true, 1)}, PressOf65},
    {"down and up",
     KMOD_NONE,
     {key(SDL_SCANCODE_ESCAPE), key(SDL_SCANCODE_ESCAPE, false)},
     {"down 1", "press 1 +0", "up 1"}},
    {"Latin-1 text", KMOD_NONE, {text("\xC3\xA9")}, {"text 0xE9"}},
    {"text beyond Latin-1 is dropped",
     KMOD_SHIFT,
     {text("a\xE2\x82\xAC"
           "b")},
     {"text a", "text b"}},
    {"control characters are no text", KMOD_NONE, {text("\t")}, {}},
    {"text typed with Alt", KMOD_LALT, {text("x")}, {}},
    {"text typed with AltGr", KMOD_RALT | KMOD_MODE, {text("@")}, {"text @"}},
    {"buttons",
     KMOD_NONE,
     {button(SDL_BUTTON_LEFT, true), button(SDL_BUTTON_RIGHT, true), button(SDL_BUTTON_MIDDLE, true),
      button(SDL_BUTTON_X1, true), button(SDL_BUTTON_X2, false)},
     {"button 1 down", "button 2 down", "button 3 down", "button 4 down", "button 5 up"}},
    {"wheel",
     KMOD_NONE,
     {wheel(0, 1), wheel(0, -3), wheel(2, 0), wheel(0, 1, true)},
     {"wheel up", "wheel down", "wheel down"}},
    {"motion, captured outside the window",
     KMOD_NONE,
     {motion(10, 20), motion(-4, 500), motion(650, -1)},
     {"move 10,20 by 10,20", "move 0,480 by -10,460", "move 600,0 by 600,-480"}},
};

TEST_F(SDLEvents, BecomeTheInputEventsOfTheKeyTable)
{
    for (const EventCase& c : EventCases) {
        SCOPED_TRACE(c.name);
        // Many cases press a key without releasing it. A window shared between cases would still
        // hold that key when the next one starts.
        SDLWindow fresh;
        InputLog freshLog(fresh);
        SDL_SetModState(SDL_Keymod(c.modState));
        for (SDL_Event event : c.events) {
            event = withMods(event, c.modState);
            ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
        }
        fresh.poll();
        EXPECT_EQ(freshLog.take(), c.expected);
    }
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u) << "no display was needed";
}

TEST_F(SDLEvents, CarryTheModifiersOfTheKeyboard)
{
    deliver(KMOD_LCTRL, {key(SDL_SCANCODE_LCTRL)});
    SDL_SetModState(KMOD_LCTRL);
    SDL_Event a = withMods(key(SDL_SCANCODE_A), KMOD_LCTRL);
    ASSERT_EQ(SDL_PushEvent(&a), 1);
    window.poll();
    // Two events for two keys: Ctrl by itself yields none, and A yields its down and its press.
    ASSERT_EQ(log.events().size(), 2u);
    EXPECT_EQ(log.events()[0].keyCode, Fw::KeyA);
    EXPECT_EQ(log.events()[0].keyboardModifiers, Fw::KeyboardCtrlModifier);
    log.take();

    // A motion event has no modifier stamp, so the batch shows the keyboard state alone. Either
    // side's Shift or Alt counts, and Caps Lock adds nothing.
    deliver(KMOD_RSHIFT | KMOD_LALT | KMOD_CAPS, {motion(1, 1)});
    EXPECT_EQ(window.getKeyboardModifiers(), Fw::KeyboardShiftModifier | Fw::KeyboardAltModifier);
}

// Keys pressed and released within one frame: SDL's state at the poll is the one after the
// last of them, each event carries its own.
struct ChordCase {
    const char* name;
    std::vector<SDL_Event> events;
    // What SDL reports as the keyboard state while the poll runs, which may differ from the stamps
    // in the events.
    int modStateAtPoll;
    Lines expected;
};

// In the expected lines mods 1 is Ctrl, 2 is Alt and 4 is Shift; Num Lock does not show. Text and
// button events have no stamp, so they follow the key events queued before them: with Shift down,
// click, Shift up, release, the click carries 4 and the release 0, although the state at the poll
// is already KMOD_NONE.
const ChordCase ChordCases[] = {
    {"Ctrl+A",
     {withMods(key(SDL_SCANCODE_LCTRL), KMOD_LCTRL), withMods(key(SDL_SCANCODE_A), KMOD_LCTRL),
      withMods(key(SDL_SCANCODE_A, false), KMOD_LCTRL), key(SDL_SCANCODE_LCTRL, false)},
     KMOD_NONE,
     {"down 65 mods 1", "press 65 +0 mods 1", "up 65 mods 1"}},
    {"Alt+A types nothing",
     {withMods(key(SDL_SCANCODE_LALT), KMOD_LALT), withMods(key(SDL_SCANCODE_A), KMOD_LALT), text("a"),
      withMods(key(SDL_SCANCODE_A, false), KMOD_LALT), key(SDL_SCANCODE_LALT, false)},
     KMOD_NONE,
     {"down 65 mods 2", "press 65 +0 mods 2", "up 65 mods 2"}},
    {"Alt+F4 closes",
     {withMods(key(SDL_SCANCODE_LALT), KMOD_LALT), withMods(key(SDL_SCANCODE_F4), KMOD_LALT),
      withMods(key(SDL_SCANCODE_F4, false), KMOD_LALT), key(SDL_SCANCODE_LALT, false)},
     KMOD_NONE,
     {"close"}},
    {"text after Alt was let go",
     {withMods(key(SDL_SCANCODE_LALT), KMOD_LALT), key(SDL_SCANCODE_LALT, false), text("a")},
     KMOD_NONE,
     {"text a mods 0"}},
    {"Shift let go between the clicks",
     {withMods(key(SDL_SCANCODE_LSHIFT), KMOD_LSHIFT), button(SDL_BUTTON_LEFT, true), key(SDL_SCANCODE_LSHIFT, false),
      button(SDL_BUTTON_LEFT, false)},
     KMOD_NONE,
     {"button 1 down mods 4", "button 1 up mods 0"}},
    {"Ctrl pressed after the key",
     {key(SDL_SCANCODE_A), key(SDL_SCANCODE_A, false), withMods(key(SDL_SCANCODE_LCTRL), KMOD_LCTRL)},
     KMOD_LCTRL,
     {"down 65 mods 0", "press 65 +0 mods 0", "up 65 mods 0"}},
    {"Num Lock turned on within the frame",
     {withMods(key(SDL_SCANCODE_NUMLOCKCLEAR), KMOD_NUM), withMods(key(SDL_SCANCODE_NUMLOCKCLEAR, false), KMOD_NUM),
      withMods(key(SDL_SCANCODE_KP_7), KMOD_NUM), text("7")},
     KMOD_NONE,
     {"down 18 mods 0", "press 18 +0 mods 0", "up 18 mods 0", "text 7 mods 0"}},
};

TEST_F(SDLEvents, EachEventCarriesTheModifiersOfItsMoment)
{
    for (const ChordCase& c : ChordCases) {
        SCOPED_TRACE(c.name);
        SDLWindow fresh;
        Lines seen;
        fresh.setInputCallback([&](const InputEvent& event) {
            seen.push_back(describeInput(event) + " mods " + std::to_string(event.keyboardModifiers));
        });
        // Closing is recorded in the same list as the input, so the Alt+F4 case also proves that
        // no key line accompanies it.
        fresh.setCloseCallback([&] { seen.push_back("close"); });
        SDL_SetModState(SDL_Keymod(c.modStateAtPoll));
        // The events go in as the table built them, without withMods, because their differing
        // stamps are the point here.
        for (SDL_Event event : c.events)
            ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
        fresh.poll();
        EXPECT_EQ(seen, c.expected);
    }
}

TEST_F(SDLEvents, CloseRequestsCallTheCloseCallbackOnce)
{
    int closes = 0;
    window.setCloseCallback([&] { ++closes; });

    // SDL can report one close both as a window event and as SDL_QUIT. Arriving in the same poll,
    // the two must make one call.
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    EXPECT_EQ(deliver(KMOD_NONE, {windowEvent(SDL_WINDOWEVENT_CLOSE), quit}), Lines{});
    EXPECT_EQ(closes, 1);

    // Alt+F4 is consumed whole: neither the press nor the release becomes input. The count reaches
    // 2, so the merging holds for one poll and not for the window's lifetime. F4 without Alt is an
    // ordinary key.
    EXPECT_EQ(deliver(KMOD_LALT, {key(SDL_SCANCODE_F4), key(SDL_SCANCODE_F4, false)}), Lines{});
    EXPECT_EQ(closes, 2);
    EXPECT_EQ(deliver(KMOD_NONE, {key(SDL_SCANCODE_F4)}), (Lines{"down 131", "press 131 +0"}));
    EXPECT_EQ(closes, 2);
}

TEST_F(SDLEvents, WindowEventsDriveVisibilitySizeAndFocus)
{
    std::vector<Size> sizes;
    window.setResizeCallback([&](const Size& size) { sizes.push_back(size); });

    // Showing reports the initial 600x480. The requested 10x5000 is clamped to 32x4320, while a
    // position may be negative.
    deliver(KMOD_NONE, {windowEvent(SDL_WINDOWEVENT_SHOWN), windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 10, 5000),
                        windowEvent(SDL_WINDOWEVENT_MOVED, -20, 30)});
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(sizes, (std::vector<Size>{Size(600, 480), Size(32, 4320)}));
    EXPECT_EQ(window.getPosition(), Point(-20, 30));

    sizes.clear();
    // A size that arrives while the window is minimized is ignored, so 700x500 is neither reported
    // now nor kept for the restore.
    deliver(KMOD_NONE, {windowEvent(SDL_WINDOWEVENT_MINIMIZED), windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 700, 500)});
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(sizes.empty());
    deliver(KMOD_NONE, {windowEvent(SDL_WINDOWEVENT_RESTORED)});
    EXPECT_EQ(sizes, std::vector<Size>{Size(32, 4320)}) << "restoring reports the unchanged size";

    deliver(KMOD_NONE, {windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED), key(SDL_SCANCODE_B), key(SDL_SCANCODE_A),
                        button(SDL_BUTTON_LEFT, true)});
    EXPECT_TRUE(window.hasFocus());
    // Losing focus lets go of the held keys in order of their codes, not of pressing: B went down
    // first, yet 65 comes before 66. The mouse button is cleared without a line, and the modifiers
    // read 0 although SDL still has Shift down.
    EXPECT_EQ(deliver(KMOD_LSHIFT, {windowEvent(SDL_WINDOWEVENT_FOCUS_LOST)}), (Lines{"up 65", "up 66"}));
    EXPECT_FALSE(window.hasFocus());
    EXPECT_EQ(window.getKeyboardModifiers(), 0);
    EXPECT_FALSE(window.isMouseButtonPressed(Fw::MouseLeftButton));
}

} // namespace
