#pragma once

#include "foundation/Point.h"
#include "foundation/stdext/types.h"

#include <string>

// Input codes. Scripts compare against these numbers, so every value is fixed, gaps included.
namespace Fw
{

enum InputEventType {
    NoInputEvent = 0,
    KeyTextInputEvent = 1,
    KeyDownInputEvent = 2,
    KeyPressInputEvent = 3,
    KeyUpInputEvent = 4,
    MousePressInputEvent = 5,
    MouseReleaseInputEvent = 6,
    MouseMoveInputEvent = 7,
    MouseWheelInputEvent = 8
};

// scripts pass any number: every int is a value of it, checked where it picks a button
enum MouseButton : int {
    MouseNoButton = 0,
    MouseLeftButton = 1,
    MouseRightButton = 2,
    MouseMidButton = 3,
    MouseXButton1 = 4,
    MouseXButton2 = 5
};
constexpr int MouseButtonCount = 6;

enum MouseWheelDirection { MouseNoWheel = 0, MouseWheelUp = 1, MouseWheelDown = 2 };

enum KeyboardModifier {
    KeyboardNoModifier = 0,
    KeyboardCtrlModifier = 1,
    KeyboardAltModifier = 2,
    KeyboardShiftModifier = 4
};

// 4, 24 and 133 are never produced; Ctrl, Shift and Alt only reach consumers as modifiers.
enum Key : uint8 {
    KeyUnknown = 0,
    KeyEscape = 1,
    KeyTab = 2,
    KeyBackspace = 3,
    KeyEnter = 5,
    KeyInsert = 6,
    KeyDelete = 7,
    KeyPause = 8,
    KeyPrintScreen = 9,
    KeyHome = 10,
    KeyEnd = 11,
    KeyPageUp = 12,
    KeyPageDown = 13,
    KeyUp = 14,
    KeyDown = 15,
    KeyLeft = 16,
    KeyRight = 17,
    KeyNumLock = 18,
    KeyScrollLock = 19,
    KeyCapsLock = 20,
    KeyCtrl = 21,
    KeyShift = 22,
    KeyAlt = 23,
    KeyMeta = 25,
    KeyMenu = 26,
    KeySpace = 32,
    KeyApostrophe = 39,
    KeyComma = 44,
    KeyMinus = 45,
    KeyPeriod = 46,
    KeySlash = 47,
    Key0 = 48,
    Key1 = 49,
    Key2 = 50,
    Key3 = 51,
    Key4 = 52,
    Key5 = 53,
    Key6 = 54,
    Key7 = 55,
    Key8 = 56,
    Key9 = 57,
    KeySemicolon = 59,
    KeyEqual = 61,
    KeyA = 65,
    KeyB = 66,
    KeyC = 67,
    KeyD = 68,
    KeyE = 69,
    KeyF = 70,
    KeyG = 71,
    KeyH = 72,
    KeyI = 73,
    KeyJ = 74,
    KeyK = 75,
    KeyL = 76,
    KeyM = 77,
    KeyN = 78,
    KeyO = 79,
    KeyP = 80,
    KeyQ = 81,
    KeyR = 82,
    KeyS = 83,
    KeyT = 84,
    KeyU = 85,
    KeyV = 86,
    KeyW = 87,
    KeyX = 88,
    KeyY = 89,
    KeyZ = 90,
    KeyLeftBracket = 91,
    KeyBackslash = 92,
    KeyRightBracket = 93,
    KeyGrave = 96,
    KeyF1 = 128,
    KeyF2 = 129,
    KeyF3 = 130,
    KeyF4 = 131,
    KeyF5 = 132,
    KeyF6 = 134,
    KeyF7 = 135,
    KeyF8 = 136,
    KeyF9 = 137,
    KeyF10 = 138,
    KeyF11 = 139,
    KeyF12 = 140,
    // the keypad with Num Lock off
    KeyNumpad0 = 141,
    KeyNumpad1 = 142,
    KeyNumpad2 = 143,
    KeyNumpad3 = 144,
    KeyNumpad4 = 145,
    KeyNumpad5 = 146,
    KeyNumpad6 = 147,
    KeyNumpad7 = 148,
    KeyNumpad8 = 149,
    KeyNumpad9 = 150
};

} // namespace Fw

// One keyboard or mouse action. The window reuses one record for every event: consumers copy what
// they keep.
struct InputEvent {
    // Keeps the modifiers and the mouse position, so a key or button event still says where the
    // mouse is, and only mouse moves carry a movement.
    void reset(Fw::InputEventType eventType = Fw::NoInputEvent)
    {
        type = eventType;
        wheelDirection = Fw::MouseNoWheel;
        mouseButton = Fw::MouseNoButton;
        keyCode = Fw::KeyUnknown;
        keyText.clear();
        mouseMoved = Point();
        autoRepeatTicks = 0;
    }

    Fw::InputEventType type = Fw::NoInputEvent;
    Fw::MouseWheelDirection wheelDirection = Fw::MouseNoWheel;
    Fw::MouseButton mouseButton = Fw::MouseNoButton;
    Fw::Key keyCode = Fw::KeyUnknown;
    // one byte 32..255, Latin-1
    std::string keyText;
    // Fw::KeyboardModifier bits
    int keyboardModifiers = Fw::KeyboardNoModifier;
    Point mousePosition;
    Point mouseMoved;
    // of a key press: milliseconds since the key went down, 0 for the first press
    int autoRepeatTicks = 0;
};
