#pragma once

// The keyboard's key numbers as the window system reports them: each backend turns its own key
// events into these first, so that one translation (PlatformWindow::translateVirtualKey) gives
// every backend the same key codes. Letters and digits are their upper-case ASCII values.
namespace VirtualKey
{

// Set in a key event's flags for the dedicated navigation block, keypad Enter and keypad Divide.
constexpr int ExtendedFlag = 1 << 24;

constexpr int Backspace = 0x08;
constexpr int Tab = 0x09;
constexpr int Clear = 0x0C;
constexpr int Enter = 0x0D;
constexpr int Shift = 0x10;
constexpr int Ctrl = 0x11;
constexpr int Alt = 0x12;
constexpr int Pause = 0x13;
constexpr int CapsLock = 0x14;
constexpr int Escape = 0x1B;
constexpr int Space = 0x20;
constexpr int PageUp = 0x21;
constexpr int PageDown = 0x22;
constexpr int End = 0x23;
constexpr int Home = 0x24;
constexpr int Left = 0x25;
constexpr int Up = 0x26;
constexpr int Right = 0x27;
constexpr int Down = 0x28;
constexpr int PrintScreen = 0x2C;
constexpr int Insert = 0x2D;
constexpr int Delete = 0x2E;
constexpr int Digit0 = 0x30;
constexpr int LetterA = 0x41;
constexpr int LeftMeta = 0x5B;
constexpr int RightMeta = 0x5C;
constexpr int Menu = 0x5D;
constexpr int Numpad0 = 0x60;
constexpr int Multiply = 0x6A;
constexpr int Add = 0x6B;
constexpr int Separator = 0x6C;
constexpr int Subtract = 0x6D;
constexpr int Decimal = 0x6E;
constexpr int Divide = 0x6F;
constexpr int F1 = 0x70;
constexpr int F12 = 0x7B;
constexpr int NumLock = 0x90;
constexpr int ScrollLock = 0x91;
constexpr int LeftShift = 0xA0;
constexpr int RightShift = 0xA1;
constexpr int LeftCtrl = 0xA2;
constexpr int RightCtrl = 0xA3;
constexpr int LeftAlt = 0xA4;
constexpr int RightAlt = 0xA5;
constexpr int Semicolon = 0xBA;
constexpr int Equal = 0xBB;
constexpr int Comma = 0xBC;
constexpr int Minus = 0xBD;
constexpr int Period = 0xBE;
constexpr int Slash = 0xBF;
constexpr int Grave = 0xC0;
constexpr int LeftBracket = 0xDB;
constexpr int Backslash = 0xDC;
constexpr int RightBracket = 0xDD;
constexpr int Apostrophe = 0xDE;

// What the keypad's digit keys 0 to 9 report with Num Lock off, without the extended flag.
constexpr int KeypadNavigation[10] = {Insert, End, Down, PageDown, Left, Clear, Right, Home, Up, PageUp};

} // namespace VirtualKey
