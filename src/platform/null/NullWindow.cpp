/*
 * Simulates a window by queueing closures instead of talking to a display. Requests that change
 * geometry or visibility and the scripted user input go through post, which wraps each one with
 * the current keyboard state; poll later runs them, and they call the process* methods of the base
 * class. Cursor, title, clipboard and icon requests take effect at once and bypass the queue.
 * m_systemSize is written as events run, so m_size lags behind a request until the next poll.
 */
#include "platform/null/NullWindow.h"

#include <utility>

NullWindow::NullWindow()
{
    m_size = m_minimumSize = m_systemSize = Size(600, 480);
}

void NullWindow::init()
{
    m_initialized = true;
    m_hidden = true;
    // Centred on the display: 600 x 480 on the default 1280 x 1024 gives (340, 272).
    m_position = Point((m_displaySize.width() - m_size.width()) / 2, (m_displaySize.height() - m_size.height()) / 2);
    m_unmaximizedSize = m_size;
    m_unmaximizedPosition = m_position;
}

void NullWindow::terminate()
{
    m_initialized = false;
    m_events.clear();
    m_cursors.clear();
    m_currentCursor = -1;
}

void NullWindow::move(const Point& position)
{
    post([this, position] { processMove(position); });
}

void NullWindow::resize(const Size& size)
{
    if (size.width() < m_minimumSize.width() || size.height() < m_minimumSize.height()) return;
    sendResize(size);
}

void NullWindow::show()
{
    m_hidden = false;
    post([this] {
        // Read when the event runs, so a maximize made while hidden takes effect here.
        if (m_maximized) m_systemSize = m_displaySize;
        processShown(m_systemSize);
    });
}

void NullWindow::hide()
{
    m_hidden = true;
    post([this] { processHidden(); });
}

void NullWindow::maximize()
{
    if (m_hidden)
        m_maximized = true;
    else
        sendMaximize();
}

void NullWindow::poll()
{
    // The count is taken up front, so events posted by a running event stay queued. The empty
    // check covers a callback that calls terminate, which clears the queue in mid-loop.
    repeatHeldKeys();
    // what the events themselves cause waits for the next poll, as with a real window system
    for (size_t count = m_events.size(); count > 0 && !m_events.empty(); --count) {
        // Moved out before the pop, so the closure stays alive while it runs even if the queue is
        // cleared.
        std::function<void()> event = std::move(m_events.front());
        m_events.pop_front();
        event();
    }
    saveUnmaximizedGeometry();
}

void NullWindow::setMouseCursor(int cursorId)
{
    if (cursorId < 0 || cursorId >= int(m_cursors.size())) return;
    m_currentCursor = cursorId;
    ++m_cursorDisplayCount;
}

void NullWindow::restoreMouseCursor()
{
    if (m_currentCursor < 0) return;
    m_currentCursor = -1;
    // Setting and restoring a cursor each raise the count by one, so a pair needs two hideMouse
    // calls to balance it.
    ++m_cursorDisplayCount;
}

void NullWindow::setFullscreen(bool fullscreen)
{
    if (fullscreen == m_fullscreen) return;
    // The flag changes at once, the size only in the next poll.
    m_fullscreen = fullscreen;
    post([this, fullscreen] {
        m_systemSize = fullscreen ? m_displaySize : m_unmaximizedSize;
        processResize(m_systemSize, false);
    });
}

void NullWindow::setIcon(const std::string& iconFile)
{
    // A failed load keeps the earlier icon.
    if (ImagePtr image = loadIcon(iconFile, __PRETTY_FUNCTION__)) m_icon = image;
}

void NullWindow::setKeyboardState(int modifiers, bool numLockActive)
{
    // Affects only events posted from now on; those already queued keep the state they captured.
    m_modifiers = modifiers;
    m_numLock = numLockActive;
}

void NullWindow::sendKeyDown(int virtualKey, int flags)
{
    post([this, virtualKey, flags] { processKey(virtualKey, flags, true); });
}

void NullWindow::sendKeyUp(int virtualKey, int flags)
{
    post([this, virtualKey, flags] { processKey(virtualKey, flags, false); });
}

void NullWindow::sendText(const std::string& latin1)
{
    post([this, latin1] { processKeyText(latin1); });
}

void NullWindow::sendMouseMove(const Point& position)
{
    post([this, position] { processMouseMove(position); });
}

void NullWindow::sendMouseButton(Fw::MouseButton button, bool pressed)
{
    post([this, button, pressed] { processMouseButton(button, pressed); });
}

void NullWindow::sendMouseWheel(int delta)
{
    post([this, delta] { processMouseWheel(delta); });
}

void NullWindow::sendResize(const Size& size)
{
    post([this, size] {
        m_systemSize = size;
        processResize(size, false);
    });
}

void NullWindow::sendMinimize()
{
    post([this] { processHidden(); });
}

void NullWindow::sendRestore()
{
    post([this] {
        // Must come before the flag is cleared: a window that was only minimized keeps its size.
        if (m_maximized) m_systemSize = m_unmaximizedSize;
        m_maximized = false;
        processShown(m_systemSize);
    });
}

void NullWindow::sendMaximize()
{
    post([this] {
        m_maximized = true;
        m_systemSize = m_displaySize;
        processShown(m_systemSize);
    });
}

void NullWindow::sendFocus(bool focused)
{
    post([this, focused] { processFocus(focused); });
}

void NullWindow::sendClose()
{
    post([this] { processClose(); });
}

int NullWindow::internalLoadMouseCursor(const ImagePtr& image, const Point& hotSpot)
{
    m_cursors.push_back({image, hotSpot});
    // The id is the index in m_cursors, so ids start at 0 again after terminate.
    return int(m_cursors.size()) - 1;
}

void NullWindow::post(std::function<void()> event)
{
    // the keyboard as it is now, like the state a real system keeps with each queued event
    m_events.push_back([this, modifiers = m_modifiers, numLock = m_numLock, event = std::move(event)] {
        updateKeyboardState(modifiers, numLock);
        event();
    });
}
