#pragma once

#include "foundation/Image.h"
#include "foundation/Point.h"
#include "foundation/Size.h"
#include "foundation/Timer.h"
#include "platform/InputEvent.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

// The program's one window, its GL context and its input. This class keeps everything that does
// not depend on the window system (geometry, held keys and their auto-repeat, mouse buttons, the
// current input event, the callbacks); a backend turns its system's events into the process*
// calls below during poll. Main thread only.
class PlatformWindow
{
public:
    enum { MinimumWidth = 32, MinimumHeight = 32, MaximumWidth = 7680, MaximumHeight = 4320 };

    using CloseCallback = std::function<void()>;
    using ResizeCallback = std::function<void(const Size&)>;
    using InputCallback = std::function<void(const InputEvent&)>;

    PlatformWindow();
    virtual ~PlatformWindow() = default;
    PlatformWindow(const PlatformWindow&) = delete;
    PlatformWindow& operator=(const PlatformWindow&) = delete;

    // Creates the window hidden, with its context current.
    virtual void init() = 0;
    virtual void terminate() = 0;

    virtual void move(const Point& position) = 0;
    // Ignored below the minimum size.
    virtual void resize(const Size& size) = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    // While hidden, only remembered for the next show.
    virtual void maximize() = 0;
    // Repeats held keys, then delivers every pending event of the window system.
    virtual void poll() = 0;
    virtual void swapBuffers() = 0;
    // The cursor is shown while its display count is 0 or more; each call moves it by one.
    virtual void showMouse() = 0;
    virtual void hideMouse() = 0;
    // The fatal message, to the user; returns at once when nobody can see it.
    virtual void displayFatalError(const std::string&) {}
    // What the crash report tells the user; called from the crash handler, so it allocates
    // nothing it does not need and returns at once when nobody can see it.
    virtual void displayCrashMessage(const std::string&) {}
    // An id of loadMouseCursor; anything else is ignored.
    virtual void setMouseCursor(int cursorId) = 0;
    virtual void restoreMouseCursor() = 0;
    // Title, clipboard and icon texts are Latin-1.
    virtual void setTitle(const std::string& title) = 0;
    virtual void setMinimumSize(const Size& minimumSize) = 0;
    virtual void setFullscreen(bool fullscreen) = 0;
    virtual void setVerticalSync(bool enable) = 0;
    virtual void setIcon(const std::string& iconFile) = 0;
    virtual void setClipboardText(const std::string& text) = 0;
    virtual Size getDisplaySize() = 0;
    virtual std::string getClipboardText() = 0;
    virtual std::string getPlatformType() = 0;

    // Brought into MinimumWidth..MaximumWidth x MinimumHeight..MaximumHeight.
    static Size clampedSize(const Size& size);

    // A key number of the window system and its event flags to a key code; numLockActive is the
    // keyboard's Num Lock, toggled on or held, when the event happened.
    static Fw::Key translateVirtualKey(int virtualKey, int flags, bool numLockActive);

    // A 32 x 32 RGBA image becomes a cursor: opaque white stays white, fully zero pixels are
    // transparent, every other pixel is black. Returns its id, or -1 after logging why not.
    int loadMouseCursor(const std::string& file, const Point& hotSpot);
    // The same for an image in memory, which stays as it is.
    int loadMouseCursor(const ImagePtr& image, const Point& hotSpot);

    Size getSize() const { return m_size; }
    int getWidth() const { return m_size.width(); }
    int getHeight() const { return m_size.height(); }
    Point getPosition() const { return m_position; }
    int getX() const { return m_position.x; }
    int getY() const { return m_position.y; }
    Size getUnmaximizedSize() const { return m_unmaximizedSize; }
    Point getUnmaximizedPos() const { return m_unmaximizedPosition; }
    int getDisplayWidth() { return getDisplaySize().width(); }
    int getDisplayHeight() { return getDisplaySize().height(); }
    Point getMousePosition() const { return m_inputEvent.mousePosition; }
    int getKeyboardModifiers() const { return m_inputEvent.keyboardModifiers; }

    bool isKeyPressed(Fw::Key key) const;
    bool isMouseButtonPressed(Fw::MouseButton button) const;
    bool isVisible() const { return m_visible; }
    bool isFullscreen() const { return m_fullscreen; }
    bool isMaximized() const { return m_maximized; }
    bool hasFocus() const { return m_focused; }

    void setCloseCallback(const CloseCallback& callback) { m_closeCallback = callback; }
    void setResizeCallback(const ResizeCallback& callback) { m_resizeCallback = callback; }
    void setInputCallback(const InputCallback& callback) { m_inputCallback = callback; }

protected:
    virtual int internalLoadMouseCursor(const ImagePtr& image, const Point& hotSpot) = 0;

    // The live keyboard state, set by the backend before it handles each event of its system.
    void updateKeyboardState(int modifiers, bool numLockActive);
    void processKey(int virtualKey, int flags, bool down);
    // One key text event per byte 32..255.
    void processKeyText(const std::string& latin1);
    // Coordinates outside the client area (a captured mouse) are brought to its edges.
    void processMouseMove(const Point& position);
    void processMouseButton(Fw::MouseButton button, bool pressed);
    // A positive delta turns up, anything else down.
    void processMouseWheel(int delta);
    // The size is clamped; the callback hears of it while visible and when it changed or forced.
    void processResize(const Size& size, bool forced);
    // Shown, restored or maximized: the resize callback is called even at an unchanged size.
    void processShown(const Size& size);
    // Minimized or hidden.
    void processHidden() { m_visible = false; }
    void processMove(const Point& position) { m_position = position; }
    // Held keys are released both ways: the other window gets their key ups.
    void processFocus(bool focused);
    void processClose();
    // Called by poll before the system's events: the key presses of held keys, paced by the clock.
    void repeatHeldKeys();
    // Called by poll after the system's events.
    void saveUnmaximizedGeometry();
    // An RGBA image for setIcon, or null after logging why not; operation names the caller.
    ImagePtr loadIcon(const std::string& iconFile, const std::string& operation);

    Size m_size;
    Size m_minimumSize;
    Point m_position;
    Size m_unmaximizedSize;
    Point m_unmaximizedPosition;
    bool m_visible = false;
    bool m_focused = false;
    bool m_fullscreen = false;
    bool m_maximized = false;
    // follows show and hide only; m_visible follows the window system
    bool m_hidden = true;

private:
    void handleKeyDown(Fw::Key key);
    void handleKeyUp(Fw::Key key);
    void releaseKey(Fw::Key key);
    void releaseHeldKeys();
    void sendInputEvent();

    std::map<Fw::Key, bool> m_heldKeys;
    std::map<Fw::Key, int64> m_keyDownTime;
    std::map<Fw::Key, int64> m_lastPressTime;
    Timer m_repeatTimer;
    InputEvent m_inputEvent;
    bool m_buttonStates[Fw::MouseButtonCount] = {};
    bool m_numLockActive = false;
    CloseCallback m_closeCallback;
    ResizeCallback m_resizeCallback;
    InputCallback m_inputCallback;
};

// The window the program installs at start-up (a test installs its own), before anything uses it.
extern std::unique_ptr<PlatformWindow> g_window;
