/*
 * The part of the window that turns raw notifications into input events and callbacks. The process
 * methods translate and clamp what they are given, update the held keys, buttons and size, and
 * send events through sendInputEvent. All of them fill the one m_inputEvent, resetting it before
 * setting the fields of the new event, while the mouse position carries over from one event to the
 * next. Key repetition needs repeatHeldKeys to be called regularly, and a change of focus releases
 * whatever is held.
 */
#include "platform/PlatformWindow.h"

#include "foundation/Clock.h"
#include "foundation/Logger.h"
#include "foundation/stdext/format.h"
#include "platform/VirtualKeys.h"

#include <algorithm>
#include <array>

namespace
{

// Auto-repeat: the held keys are looked at every 10 ms at most, each repeats after 30 ms.
constexpr int64 RepeatCheckInterval = 10;
constexpr int64 RepeatDelay = 30;

// One row of the translation table; several virtual keys may share a key, as the left, right and
// plain Ctrl do.
struct KeyPair {
    int virtualKey;
    Fw::Key key;
};

// Every key the window knows; the keypad digits with Num Lock off come from their own rule.
constexpr KeyPair KeyPairs[] = {
    {VirtualKey::Escape, Fw::KeyEscape},
    {VirtualKey::Tab, Fw::KeyTab},
    {VirtualKey::Backspace, Fw::KeyBackspace},
    {VirtualKey::Enter, Fw::KeyEnter},
    {VirtualKey::Insert, Fw::KeyInsert},
    {VirtualKey::Delete, Fw::KeyDelete},
    {VirtualKey::Pause, Fw::KeyPause},
    {VirtualKey::PrintScreen, Fw::KeyPrintScreen},
    {VirtualKey::Home, Fw::KeyHome},
    {VirtualKey::End, Fw::KeyEnd},
    {VirtualKey::PageUp, Fw::KeyPageUp},
    {VirtualKey::PageDown, Fw::KeyPageDown},
    {VirtualKey::Up, Fw::KeyUp},
    {VirtualKey::Down, Fw::KeyDown},
    {VirtualKey::Left, Fw::KeyLeft},
    {VirtualKey::Right, Fw::KeyRight},
    {VirtualKey::NumLock, Fw::KeyNumLock},
    {VirtualKey::ScrollLock, Fw::KeyScrollLock},
    {VirtualKey::CapsLock, Fw::KeyCapsLock},
    {VirtualKey::Ctrl, Fw::KeyCtrl},
    {VirtualKey::LeftCtrl, Fw::KeyCtrl},
    {VirtualKey::RightCtrl, Fw::KeyCtrl},
    {VirtualKey::Shift, Fw::KeyShift},
    {VirtualKey::LeftShift, Fw::KeyShift},
    {VirtualKey::RightShift, Fw::KeyShift},
    {VirtualKey::Alt, Fw::KeyAlt},
    {VirtualKey::LeftAlt, Fw::KeyAlt},
    {VirtualKey::RightAlt, Fw::KeyAlt},
    {VirtualKey::LeftMeta, Fw::KeyMeta},
    {VirtualKey::RightMeta, Fw::KeyMeta},
    {VirtualKey::Menu, Fw::KeyMenu},
    {VirtualKey::Space, Fw::KeySpace},
    {VirtualKey::Apostrophe, Fw::KeyApostrophe},
    {VirtualKey::Comma, Fw::KeyComma},
    {VirtualKey::Minus, Fw::KeyMinus},
    {VirtualKey::Period, Fw::KeyPeriod},
    {VirtualKey::Slash, Fw::KeySlash},
    {VirtualKey::Semicolon, Fw::KeySemicolon},
    {VirtualKey::Equal, Fw::KeyEqual},
    {VirtualKey::LeftBracket, Fw::KeyLeftBracket},
    {VirtualKey::Backslash, Fw::KeyBackslash},
    {VirtualKey::RightBracket, Fw::KeyRightBracket},
    {VirtualKey::Grave, Fw::KeyGrave},
    {VirtualKey::F1, Fw::KeyF1},
    {VirtualKey::F1 + 1, Fw::KeyF2},
    {VirtualKey::F1 + 2, Fw::KeyF3},
    {VirtualKey::F1 + 3, Fw::KeyF4},
    {VirtualKey::F1 + 4, Fw::KeyF5},
    {VirtualKey::F1 + 5, Fw::KeyF6},
    {VirtualKey::F1 + 6, Fw::KeyF7},
    {VirtualKey::F1 + 7, Fw::KeyF8},
    {VirtualKey::F1 + 8, Fw::KeyF9},
    {VirtualKey::F1 + 9, Fw::KeyF10},
    {VirtualKey::F1 + 10, Fw::KeyF11},
    {VirtualKey::F12, Fw::KeyF12},
};

// Builds the table indexed by virtual key, 0 to 255. Codes without a pair keep the zero value from
// the empty braces. As this runs at compile time, a pair whose code lies outside the table fails
// to compile instead of writing past its end.
constexpr std::array<Fw::Key, 256> makeKeyMap()
{
    std::array<Fw::Key, 256> map{};
    for (const KeyPair& pair : KeyPairs)
        map[size_t(pair.virtualKey)] = pair.key;
    // digits and letters keep their values
    for (int i = 0; i < 10; ++i)
        map[size_t(VirtualKey::Digit0 + i)] = Fw::Key(Fw::Key0 + i);
    for (int i = 0; i < 26; ++i)
        map[size_t(VirtualKey::LetterA + i)] = Fw::Key(Fw::KeyA + i);
    return map;
}

constexpr std::array<Fw::Key, 256> KeyMap = makeKeyMap();

} // namespace

// Empty until the program installs a window, so code that can run earlier tests it first, as the
// crash handler does.
std::unique_ptr<PlatformWindow> g_window;

PlatformWindow::PlatformWindow()
{
    m_inputEvent.reset();
    m_repeatTimer.restart();
}

// The order of the checks matters: the keypad rules come before the table, because the table knows
// the navigation codes only as the dedicated keys and would give Home where a keypad digit is
// meant.
Fw::Key PlatformWindow::translateVirtualKey(int virtualKey, int flags, bool numLockActive)
{
    // With Num Lock on the keypad digits arrive as key text only.
    if ((virtualKey >= VirtualKey::Numpad0 && virtualKey <= VirtualKey::Numpad0 + 9) ||
        virtualKey == VirtualKey::Separator)
        return Fw::KeyUnknown;

    // Without the extended flag a navigation code counts as a keypad key, and its index in
    // KeypadNavigation is the digit: index 7 gives KeyNumpad0 + 7 with Num Lock off, and
    // KeyUnknown with it on.
    if (!(flags & VirtualKey::ExtendedFlag)) {
        const auto& keypad = VirtualKey::KeypadNavigation;
        const int* digit = std::find(std::begin(keypad), std::end(keypad), virtualKey);
        if (digit != std::end(keypad))
            return numLockActive ? Fw::KeyUnknown : Fw::Key(Fw::KeyNumpad0 + (digit - keypad));
    }

    // Checked before the cast, which would turn a negative code into a huge index.
    if (virtualKey < 0 || virtualKey >= int(KeyMap.size())) return Fw::KeyUnknown;
    const Fw::Key key = KeyMap[size_t(virtualKey)];
    // their state reaches consumers only as modifiers
    if (key == Fw::KeyCtrl || key == Fw::KeyShift || key == Fw::KeyAlt) return Fw::KeyUnknown;
    return key;
}

// Returns the cursor's id, or -1 after logging; Mouse::addCursor takes any negative value as
// failure.
int PlatformWindow::loadMouseCursor(const std::string& file, const Point& hotSpot)
{
    ImagePtr image = Image::load(file);
    if (!image) {
        g_logger.logWithTraceback(Fw::LogError, stdext::format("unable to load cursor image file %s", file),
                                  __PRETTY_FUNCTION__);
        return -1;
    }
    return loadMouseCursor(image, hotSpot);
}

int PlatformWindow::loadMouseCursor(const ImagePtr& image, const Point& hotSpot)
{
    if (image->getBpp() != 4) {
        g_logger.logWithTraceback(Fw::LogError, "the cursor image must have 4 channels", __PRETTY_FUNCTION__);
        return -1;
    }
    if (image->getWidth() != 32 || image->getHeight() != 32) {
        g_logger.logWithTraceback(Fw::LogError, "the cursor image must have 32x32 dimension", __PRETTY_FUNCTION__);
        return -1;
    }

    // Cursors have three colours only.
    ImagePtr cursor(new Image(image->getSize(), 4, image->getPixelData()));
    for (int i = 0; i < cursor->getPixelCount(); ++i) {
        uint8* pixel = cursor->getPixelData() + size_t(i) * 4;
        const bool white = pixel[0] == 255 && pixel[1] == 255 && pixel[2] == 255 && pixel[3] == 255;
        const bool transparent = !pixel[0] && !pixel[1] && !pixel[2] && !pixel[3];
        // Only exact matches are kept; everything else turns opaque black, so a half-transparent
        // white edge pixel (255, 255, 255, 128) becomes (0, 0, 0, 255).
        if (white || transparent) continue;
        pixel[0] = pixel[1] = pixel[2] = 0;
        pixel[3] = 255;
    }
    return internalLoadMouseCursor(cursor, hotSpot);
}

bool PlatformWindow::isKeyPressed(Fw::Key key) const
{
    // A key never pressed has no entry and a released one has a false entry; both count as not
    // pressed.
    auto it = m_heldKeys.find(key);
    return it != m_heldKeys.end() && it->second;
}

bool PlatformWindow::isMouseButtonPressed(Fw::MouseButton button) const
{
    // scripts pass any number
    if (button < 0 || button >= Fw::MouseButtonCount) return false;
    return m_buttonStates[button];
}

// Has to run before processKey for the same keystroke, since the key is translated with the Num
// Lock state stored here.
void PlatformWindow::updateKeyboardState(int modifiers, bool numLockActive)
{
    m_inputEvent.keyboardModifiers = modifiers;
    m_numLockActive = numLockActive;
}

void PlatformWindow::processKey(int virtualKey, int flags, bool down)
{
    const Fw::Key key = translateVirtualKey(virtualKey, flags, m_numLockActive);
    if (down)
        handleKeyDown(key);
    else
        handleKeyUp(key);
}

void PlatformWindow::processKeyText(const std::string& latin1)
{
    for (char c : latin1) {
        // Control characters are no text. The cast matters where char is signed: byte 0xE9 would
        // be negative there and be dropped as well.
        if (uint8(c) < 32) continue;
        m_inputEvent.reset(Fw::KeyTextInputEvent);
        m_inputEvent.keyText = std::string(1, c);
        sendInputEvent();
    }
}

void PlatformWindow::processMouseMove(const Point& position)
{
    // Both edges are included: with a width of 800, x = -5 gives 0 and x = 900 gives 800. The
    // inner max keeps the upper bound from falling below 0, which std::clamp does not allow.
    const Point inside(std::clamp(position.x, 0, std::max(m_size.width(), 0)),
                       std::clamp(position.y, 0, std::max(m_size.height(), 0)));
    m_inputEvent.reset(Fw::MouseMoveInputEvent);
    // Needs the previous position, so it comes before the assignment below: a move from (100, 50)
    // to (130, 45) gives (30, -5).
    m_inputEvent.mouseMoved = inside - m_inputEvent.mousePosition;
    m_inputEvent.mousePosition = inside;
    sendInputEvent();
}

void PlatformWindow::processMouseButton(Fw::MouseButton button, bool pressed)
{
    // The button indexes m_buttonStates below, so values outside the real buttons are dropped
    // here.
    if (button <= Fw::MouseNoButton || button >= Fw::MouseButtonCount) return;
    m_inputEvent.reset(pressed ? Fw::MousePressInputEvent : Fw::MouseReleaseInputEvent);
    m_inputEvent.mouseButton = button;
    sendInputEvent();
    // Stored after the event is sent: during a press callback isMouseButtonPressed still answers
    // false for this button, and during a release callback still true.
    m_buttonStates[button] = pressed;
}

void PlatformWindow::processMouseWheel(int delta)
{
    m_inputEvent.reset(Fw::MouseWheelInputEvent);
    m_inputEvent.mouseButton = Fw::MouseMidButton;
    // Only the sign of delta counts: each call sends one event however large the delta, and 0 is
    // taken as down.
    m_inputEvent.wheelDirection = delta > 0 ? Fw::MouseWheelUp : Fw::MouseWheelDown;
    sendInputEvent();
}

Size PlatformWindow::clampedSize(const Size& size)
{
    return Size(std::clamp(size.width(), int(MinimumWidth), int(MaximumWidth)),
                std::clamp(size.height(), int(MinimumHeight), int(MaximumHeight)));
}

void PlatformWindow::processResize(const Size& size, bool forced)
{
    const Size clamped = clampedSize(size);
    // A hidden window ignores sizes altogether, even forced ones; a visible one reports an
    // unchanged size only when forced.
    if (!m_visible || (!forced && clamped == m_size)) return;
    m_size = clamped;
    if (m_resizeCallback) {
        // The copy keeps the running function alive should the callback replace m_resizeCallback.
        const ResizeCallback callback = m_resizeCallback;
        callback(m_size);
    }
}

void PlatformWindow::processShown(const Size& size)
{
    // Set first, as processResize does nothing for a hidden window; forcing it then reports the
    // size even if it equals the last one.
    m_visible = true;
    processResize(size, true);
}

void PlatformWindow::processFocus(bool focused)
{
    m_focused = focused;
    // Done on gaining focus as well as on losing it: a key let go while another window has the
    // focus may send no key up here, and would otherwise repeat without end.
    releaseHeldKeys();
}

void PlatformWindow::processClose()
{
    if (!m_closeCallback) return;
    const CloseCallback callback = m_closeCallback;
    callback();
}

void PlatformWindow::repeatHeldKeys()
{
    if (m_repeatTimer.ticksElapsed() < RepeatCheckInterval) return;
    m_repeatTimer.restart();

    const int64 now = g_clock.millis();
    // entries are never erased, so a callback that presses a key leaves the iteration valid
    for (auto& [key, held] : m_heldKeys) {
        // With checks every 10 ms, a key pressed at 1000 is skipped at 1010 and 1020, repeats at
        // 1030 and, as the press time moves on below, again at 1060.
        if (!held || now - m_lastPressTime[key] < RepeatDelay) continue;
        if (m_inputCallback) {
            m_inputEvent.reset(Fw::KeyPressInputEvent);
            m_inputEvent.keyCode = key;
            // Counts from the key down, not from the last repeat, so in that example the two
            // repeats carry 30 and 60.
            m_inputEvent.autoRepeatTicks = int(now - m_keyDownTime[key]);
            sendInputEvent();
        }
        m_lastPressTime[key] = now;
    }
}

void PlatformWindow::saveUnmaximizedGeometry()
{
    // While the window is maximized or fullscreen the stored values stay, so they keep the last
    // normal size and position to go back to.
    if (m_maximized || m_fullscreen) return;
    m_unmaximizedSize = m_size;
    m_unmaximizedPosition = m_position;
}

// Null on failure, after logging; operation is the caller's name for the log entry. Unlike a
// cursor, an icon may have any size.
ImagePtr PlatformWindow::loadIcon(const std::string& iconFile, const std::string& operation)
{
    ImagePtr image = Image::load(iconFile);
    if (!image) {
        g_logger.logWithTraceback(Fw::LogError, stdext::format("unable to load icon file %s", iconFile), operation);
        return nullptr;
    }
    if (image->getBpp() != 4) {
        g_logger.logWithTraceback(Fw::LogError, "the app icon must have 4 channels", operation);
        return nullptr;
    }
    return image;
}

void PlatformWindow::handleKeyDown(Fw::Key key)
{
    // the system's own repeats are ignored: repetition comes from repeatHeldKeys
    if (key == Fw::KeyUnknown || isKeyPressed(key)) return;
    // Marked before the events go out, so isKeyPressed is true inside the callbacks and a second
    // key down arriving from one of them is ignored. Without a callback the key is still recorded
    // as held.
    m_heldKeys[key] = true;
    m_lastPressTime[key] = -1;
    if (!m_inputCallback) return;

    m_inputEvent.reset(Fw::KeyDownInputEvent);
    m_inputEvent.keyCode = key;
    sendInputEvent();

    // Taken after the key down callback has returned, so a slow handler does not use up the repeat
    // delay.
    m_lastPressTime[key] = m_keyDownTime[key] = g_clock.millis();
    // The key down event is sent once for each hold; the key press is the event that
    // repeatHeldKeys sends again.
    m_inputEvent.reset(Fw::KeyPressInputEvent);
    m_inputEvent.keyCode = key;
    sendInputEvent();
}

void PlatformWindow::handleKeyUp(Fw::Key key)
{
    if (key == Fw::KeyUnknown) return;
    // Num Lock turns the held keypad keys into digits whose own key ups give no code.
    if (key == Fw::KeyNumLock) {
        // releaseKey passes over keys that are not held, so only the held ones send a key up.
        for (int keypad = Fw::KeyNumpad0; keypad <= Fw::KeyNumpad9; ++keypad)
            releaseKey(Fw::Key(keypad));
    }
    releaseKey(key);
}

void PlatformWindow::releaseKey(Fw::Key key)
{
    if (!isKeyPressed(key)) return;
    // Set to false and not erased, because repeatHeldKeys and releaseHeldKeys may be walking the
    // map at this moment.
    m_heldKeys[key] = false;
    m_inputEvent.reset(Fw::KeyUpInputEvent);
    m_inputEvent.keyCode = key;
    sendInputEvent();
}

void PlatformWindow::releaseHeldKeys()
{
    for (const auto& entry : m_heldKeys)
        releaseKey(entry.first);
    m_inputEvent.keyboardModifiers = Fw::KeyboardNoModifier;
    // Buttons are only forgotten: unlike the keys, they send no release event.
    std::fill(std::begin(m_buttonStates), std::end(m_buttonStates), false);
}

// Without a callback the event is dropped, while the callers still keep their key, button and
// position state up to date.
void PlatformWindow::sendInputEvent()
{
    if (!m_inputCallback) return;
    // a callback may replace itself
    const InputCallback callback = m_inputCallback;
    callback(m_inputEvent);
}
