#pragma once

#include "platform/PlatformWindow.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

// A window without a window system, for headless runs. A test scripts what the user does with
// the send* calls; like a real window's events these come out of the next poll, in order, each
// with the keyboard state set when it was sent. What the program asks of the window is recorded
// for the test to read.
class NullWindow : public PlatformWindow
{
public:
    struct Cursor {
        ImagePtr image;
        Point hotSpot;
    };

    NullWindow();

    void init() override;
    void terminate() override;
    void move(const Point& position) override;
    void resize(const Size& size) override;
    void show() override;
    void hide() override;
    void maximize() override;
    void poll() override;
    void swapBuffers() override { ++m_swapCount; }
    void showMouse() override { ++m_cursorDisplayCount; }
    void hideMouse() override { --m_cursorDisplayCount; }
    void setMouseCursor(int cursorId) override;
    void restoreMouseCursor() override;
    void setTitle(const std::string& title) override { m_title = title; }
    void setMinimumSize(const Size& minimumSize) override { m_minimumSize = minimumSize; }
    void setFullscreen(bool fullscreen) override;
    void setVerticalSync(bool enable) override { m_verticalSync = enable; }
    void setIcon(const std::string& iconFile) override;
    void setClipboardText(const std::string& text) override { m_clipboard = text; }
    Size getDisplaySize() override { return m_displaySize; }
    std::string getClipboardText() override { return m_clipboard; }
    // scripts see the program's platform
    std::string getPlatformType() override { return "LINUX-SDL2"; }

    // The user's side. Keys are the window system's key numbers (platform/VirtualKeys.h) with
    // VirtualKey::ExtendedFlag in flags for the navigation block.
    void setKeyboardState(int modifiers, bool numLockActive = false);
    void sendKeyDown(int virtualKey, int flags = 0);
    void sendKeyUp(int virtualKey, int flags = 0);
    void sendText(const std::string& latin1);
    void sendMouseMove(const Point& position);
    void sendMouseButton(Fw::MouseButton button, bool pressed);
    void sendMouseWheel(int delta);
    void sendResize(const Size& size);
    void sendMinimize();
    void sendRestore();
    void sendMaximize();
    void sendFocus(bool focused);
    void sendClose();
    void setDisplaySize(const Size& size) { m_displaySize = size; }

    // What the program did.
    bool isInitialized() const { return m_initialized; }
    bool isHidden() const { return m_hidden; }
    const std::vector<Cursor>& getCursors() const { return m_cursors; }
    int getCurrentCursor() const { return m_currentCursor; }
    int getCursorDisplayCount() const { return m_cursorDisplayCount; }
    const std::string& getTitle() const { return m_title; }
    const ImagePtr& getIcon() const { return m_icon; }
    bool isVerticalSync() const { return m_verticalSync; }
    int getSwapCount() const { return m_swapCount; }

protected:
    int internalLoadMouseCursor(const ImagePtr& image, const Point& hotSpot) override;

private:
    // what the window system would report, delivered by the next poll
    void post(std::function<void()> event);

    std::deque<std::function<void()>> m_events;
    std::vector<Cursor> m_cursors;
    std::string m_title;
    std::string m_clipboard;
    ImagePtr m_icon;
    Size m_displaySize{1280, 1024};
    // the size the window has in the system, which reaches m_size only while it is visible
    Size m_systemSize;
    int m_currentCursor = -1;
    int m_cursorDisplayCount = 0;
    int m_swapCount = 0;
    int m_modifiers = Fw::KeyboardNoModifier;
    bool m_numLock = false;
    bool m_verticalSync = false;
    bool m_initialized = false;
};
