#include "platform/sdl/SDLWindow.h"

#include "foundation/ApplicationIdentity.h"
#include "foundation/Logger.h"
#include "foundation/stdext/format.h"
#include "foundation/stdext/string.h"
#include "platform/VirtualKeys.h"

#include <SDL.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <string_view>

namespace
{

struct ScancodeKey {
    SDL_Scancode scancode;
    int virtualKey;
    bool extended;
};

// Keys other than letters, digits, function keys and the keypad digits, by their position.
constexpr ScancodeKey ScancodeKeys[] = {
    {SDL_SCANCODE_ESCAPE, VirtualKey::Escape, false},
    {SDL_SCANCODE_TAB, VirtualKey::Tab, false},
    {SDL_SCANCODE_BACKSPACE, VirtualKey::Backspace, false},
    {SDL_SCANCODE_RETURN, VirtualKey::Enter, false},
    {SDL_SCANCODE_KP_ENTER, VirtualKey::Enter, true},
    {SDL_SCANCODE_INSERT, VirtualKey::Insert, true},
    {SDL_SCANCODE_DELETE, VirtualKey::Delete, true},
    {SDL_SCANCODE_HOME, VirtualKey::Home, true},
    {SDL_SCANCODE_END, VirtualKey::End, true},
    {SDL_SCANCODE_PAGEUP, VirtualKey::PageUp, true},
    {SDL_SCANCODE_PAGEDOWN, VirtualKey::PageDown, true},
    {SDL_SCANCODE_UP, VirtualKey::Up, true},
    {SDL_SCANCODE_DOWN, VirtualKey::Down, true},
    {SDL_SCANCODE_LEFT, VirtualKey::Left, true},
    {SDL_SCANCODE_RIGHT, VirtualKey::Right, true},
    {SDL_SCANCODE_PAUSE, VirtualKey::Pause, false},
    {SDL_SCANCODE_PRINTSCREEN, VirtualKey::PrintScreen, true},
    {SDL_SCANCODE_NUMLOCKCLEAR, VirtualKey::NumLock, true},
    {SDL_SCANCODE_SCROLLLOCK, VirtualKey::ScrollLock, false},
    {SDL_SCANCODE_CAPSLOCK, VirtualKey::CapsLock, false},
    {SDL_SCANCODE_LCTRL, VirtualKey::Ctrl, false},
    {SDL_SCANCODE_RCTRL, VirtualKey::Ctrl, true},
    {SDL_SCANCODE_LSHIFT, VirtualKey::Shift, false},
    {SDL_SCANCODE_RSHIFT, VirtualKey::Shift, false},
    {SDL_SCANCODE_LALT, VirtualKey::Alt, false},
    {SDL_SCANCODE_RALT, VirtualKey::Alt, true},
    {SDL_SCANCODE_LGUI, VirtualKey::LeftMeta, true},
    {SDL_SCANCODE_RGUI, VirtualKey::RightMeta, true},
    {SDL_SCANCODE_APPLICATION, VirtualKey::Menu, true},
    {SDL_SCANCODE_SPACE, VirtualKey::Space, false},
    {SDL_SCANCODE_APOSTROPHE, VirtualKey::Apostrophe, false},
    {SDL_SCANCODE_COMMA, VirtualKey::Comma, false},
    {SDL_SCANCODE_MINUS, VirtualKey::Minus, false},
    {SDL_SCANCODE_PERIOD, VirtualKey::Period, false},
    {SDL_SCANCODE_SLASH, VirtualKey::Slash, false},
    {SDL_SCANCODE_SEMICOLON, VirtualKey::Semicolon, false},
    {SDL_SCANCODE_EQUALS, VirtualKey::Equal, false},
    {SDL_SCANCODE_LEFTBRACKET, VirtualKey::LeftBracket, false},
    {SDL_SCANCODE_BACKSLASH, VirtualKey::Backslash, false},
    {SDL_SCANCODE_RIGHTBRACKET, VirtualKey::RightBracket, false},
    {SDL_SCANCODE_GRAVE, VirtualKey::Grave, false},
    {SDL_SCANCODE_KP_DIVIDE, VirtualKey::Divide, true},
    {SDL_SCANCODE_KP_MULTIPLY, VirtualKey::Multiply, false},
    {SDL_SCANCODE_KP_MINUS, VirtualKey::Subtract, false},
    {SDL_SCANCODE_KP_PLUS, VirtualKey::Add, false},
};

struct KeyEvent {
    int virtualKey;
    int flags;
};

// Letters follow the layout, like the system's key numbers; every other key its position. The
// keypad digits are navigation keys while Num Lock is off.
KeyEvent virtualKeyOf(const SDL_Keysym& key, bool numLock)
{
    if (key.sym >= SDLK_a && key.sym <= SDLK_z) return {VirtualKey::LetterA + int(key.sym - SDLK_a), 0};
    const SDL_Scancode scancode = key.scancode;
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
        return {VirtualKey::LetterA + int(scancode - SDL_SCANCODE_A), 0};
    // SDL orders the digit row 1 to 9, then 0
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_0)
        return {VirtualKey::Digit0 + int(scancode - SDL_SCANCODE_1 + 1) % 10, 0};
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12)
        return {VirtualKey::F1 + int(scancode - SDL_SCANCODE_F1), 0};
    if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_0) {
        const int digit = int(scancode - SDL_SCANCODE_KP_1 + 1) % 10;
        return {numLock ? VirtualKey::Numpad0 + digit : VirtualKey::KeypadNavigation[digit], 0};
    }
    if (scancode == SDL_SCANCODE_KP_PERIOD) return {numLock ? VirtualKey::Decimal : VirtualKey::Delete, 0};
    for (const ScancodeKey& entry : ScancodeKeys)
        if (entry.scancode == scancode) return {entry.virtualKey, entry.extended ? VirtualKey::ExtendedFlag : 0};
    return {0, 0};
}

int modifiersOf(int modState)
{
    int modifiers = Fw::KeyboardNoModifier;
    if (modState & KMOD_CTRL) modifiers |= Fw::KeyboardCtrlModifier;
    if (modState & KMOD_ALT) modifiers |= Fw::KeyboardAltModifier;
    if (modState & KMOD_SHIFT) modifiers |= Fw::KeyboardShiftModifier;
    return modifiers;
}

Fw::MouseButton buttonOf(Uint8 button)
{
    switch (button) {
    case SDL_BUTTON_LEFT:
        return Fw::MouseLeftButton;
    case SDL_BUTTON_RIGHT:
        return Fw::MouseRightButton;
    case SDL_BUTTON_MIDDLE:
        return Fw::MouseMidButton;
    case SDL_BUTTON_X1:
        return Fw::MouseXButton1;
    case SDL_BUTTON_X2:
        return Fw::MouseXButton2;
    default:
        return Fw::MouseNoButton;
    }
}

// Borrows the pixels: the image outlives the surface.
SDL_Surface* surfaceOf(Image& image)
{
    // RGBA32 is the bytes in memory order, as the image keeps them
    return SDL_CreateRGBSurfaceWithFormatFrom(image.getPixelData(), image.getWidth(), image.getHeight(), 32,
                                              image.getWidth() * 4, SDL_PIXELFORMAT_RGBA32);
}

// Never in tests, and never where nobody could click them away.
bool messageBoxesShown()
{
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return !std::getenv("QRV_HEADLESS") && ((x11 && *x11) || (wayland && *wayland));
}

// SDL shows a box from a child process it forks, which would stay on the screen for good once
// the program ended without it (stopped by a signal, say): while a box is shown, that child dies
// with the program.
std::atomic<pid_t> s_boxOwner{0};

void dieWithTheBoxOwner()
{
    const pid_t owner = s_boxOwner.load();
    if (owner == 0) return;
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // the owner may have ended before the line above
    if (::getppid() != owner) ::_exit(1);
}

void showBox(const char* title, const std::string& utf8, SDL_Window* owner)
{
    static std::once_flag registered;
    std::call_once(registered, [] { ::pthread_atfork(nullptr, nullptr, &dieWithTheBoxOwner); });
    s_boxOwner = ::getpid();
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title, utf8.c_str(), owner);
    s_boxOwner = 0;
}

// A driver that draws nowhere (SDL falls back to one without a display), or none at all.
bool drawsOnADisplay(bool videoStarted)
{
    const char* driver = videoStarted ? SDL_GetCurrentVideoDriver() : nullptr;
    return driver && (std::string_view(driver) == "x11" || std::string_view(driver) == "wayland");
}

// What a newcomer who started the client without a display reads before the failure it leads to.
std::string noDisplayMessage()
{
    const char* x11 = std::getenv("DISPLAY");
    const std::string found = x11 && *x11 ? stdext::format("DISPLAY '%s' cannot be opened", std::string(x11))
                                          : std::string("DISPLAY is not set");
    return stdext::format("No display found (%s): the client runs under X, or under xvfb-run without a screen", found);
}

// A script's size that the window cannot have; operation names the caller.
void warnOutOfRange(const char* what, const Size& asked, const Size& used, const std::string& operation)
{
    if (asked == used) return;
    g_logger.logWithTraceback(Fw::LogWarning,
                              stdext::format("%s %dx%d is out of range, using %dx%d", std::string(what), asked.width(),
                                             asked.height(), used.width(), used.height()),
                              operation);
}

// SDL's reason goes to the log, the program's own words to the user.
void fatalWithReason(const char* message)
{
    g_logger.error(stdext::format("SDL: %s", std::string(SDL_GetError())));
    g_logger.fatal(message);
}

} // namespace

SDLWindow::SDLWindow()
{
    m_size = m_minimumSize = Size(600, 480);
}

void SDLWindow::init()
{
    // SIGINT and SIGTERM stay the application's, which closes in order.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // a held button keeps the mouse, so drags that leave the window go on
    SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "1");
    // read once, when the video starts: the window manager groups the program by it
    const std::string& compactName = g_appIdentity.getCompactName();
    if (!compactName.empty()) ::setenv("SDL_VIDEO_X11_WMCLASS", compactName.c_str(), 1);
    const bool videoStarted = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    if (!drawsOnADisplay(videoStarted)) g_logger.error(noDisplayMessage());
    if (!videoStarted) fatalWithReason("Unable to create window");

    const Size display = getDisplaySize();
    m_position = Point((display.width() - m_size.width()) / 2, (display.height() - m_size.height()) / 2);
    m_unmaximizedSize = m_size;
    m_unmaximizedPosition = m_position;

    if (createWindow(8)) {
        g_logger.warning(stdext::format("Unable to get a pixel format with 8 alpha bits (%s), using one without",
                                        std::string(SDL_GetError())));
        if (const char* failure = createWindow(0)) fatalWithReason(failure);
    }
    if (SDL_GL_MakeCurrent(m_window, m_glContext) != 0) fatalWithReason("Unable to make current WGL context");

    const Size minimum = clampedSize(m_minimumSize);
    SDL_SetWindowMinimumSize(m_window, minimum.width(), minimum.height());
    m_defaultCursor = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
    if (m_defaultCursor) SDL_SetCursor(m_defaultCursor);
    SDL_StartTextInput();
    m_hidden = true;
    m_visible = false;
}

const char* SDLWindow::createWindow(int alphaBits)
{
    SDL_GL_ResetAttributes();
    // the fixed-function painter needs the compatibility profile
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, alphaBits);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);

    m_window = SDL_CreateWindow("", m_position.x, m_position.y, m_size.width(), m_size.height(),
                                SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
    if (!m_window) return "Unable to create window";
    m_glContext = SDL_GL_CreateContext(m_window);
    if (!m_glContext) {
        SDL_DestroyWindow(m_window);
        m_window = nullptr;
        return "Unable to create GL context";
    }
    return nullptr;
}

void SDLWindow::terminate()
{
    for (SDL_Cursor* cursor : m_cursors)
        SDL_FreeCursor(cursor);
    m_cursors.clear();
    m_currentCursor = nullptr;
    if (m_defaultCursor) SDL_FreeCursor(m_defaultCursor);
    m_defaultCursor = nullptr;
    m_cursorDisplayCount = 0;

    if (m_glContext) {
        if (SDL_GL_MakeCurrent(m_window, nullptr) != 0) g_logger.error("Release of dc and rc failed.");
        SDL_GL_DeleteContext(m_glContext);
        m_glContext = nullptr;
    }
    if (m_window) {
        SDL_DestroyWindow(m_window);
        m_window = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

void SDLWindow::move(const Point& position)
{
    SDL_SetWindowPosition(m_window, position.x, position.y);
    // SDL reports no move that the program made itself
    processMove(position);
}

void SDLWindow::resize(const Size& size)
{
    if (size.width() < m_minimumSize.width() || size.height() < m_minimumSize.height()) return;
    // X sizes have 16 bits: one past them wraps, 65536 to 0, which ends the client
    const Size inRange = clampedSize(size);
    warnOutOfRange("window size", size, inRange, __PRETTY_FUNCTION__);
    SDL_SetWindowSize(m_window, inRange.width(), inRange.height());
}

void SDLWindow::show()
{
    m_hidden = false;
    SDL_ShowWindow(m_window);
    if (m_maximized) SDL_MaximizeWindow(m_window);
}

void SDLWindow::hide()
{
    m_hidden = true;
    SDL_HideWindow(m_window);
}

void SDLWindow::maximize()
{
    if (m_hidden)
        m_maximized = true;
    else
        SDL_MaximizeWindow(m_window);
}

void SDLWindow::poll()
{
    repeatHeldKeys();
    // SDL's own state is the one after every event it has read: right between polls, but not
    // for the events of this one, whose key events carry theirs
    m_modState = SDL_GetModState();
    m_numLockHeld = SDL_GetKeyboardState(nullptr)[SDL_SCANCODE_NUMLOCKCLEAR] != 0;
    SDL_Event event;
    while (SDL_PollEvent(&event))
        handleEvent(event);
    saveUnmaximizedGeometry();
}

void SDLWindow::handleEvent(const SDL_Event& event)
{
    if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) {
        m_modState = event.key.keysym.mod;
        if (event.key.keysym.scancode == SDL_SCANCODE_NUMLOCKCLEAR) m_numLockHeld = event.type == SDL_KEYDOWN;
    }
    updateKeyboardState(modifiersOf(m_modState), (m_modState & KMOD_NUM) || m_numLockHeld);

    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        handleKeyEvent(event.key);
        break;
    case SDL_TEXTINPUT:
        // Alt with a key is a shortcut, not text; AltGr types
        if ((m_modState & KMOD_ALT) && !(m_modState & KMOD_MODE)) break;
        processKeyText(stdext::utf8_to_latin1(event.text.text));
        break;
    case SDL_MOUSEMOTION:
        processMouseMove(Point(event.motion.x, event.motion.y));
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        processMouseButton(buttonOf(event.button.button), event.type == SDL_MOUSEBUTTONDOWN);
        break;
    case SDL_MOUSEWHEEL: {
        const int y = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
        // a sideways wheel has no event of its own
        if (y != 0) processMouseWheel(y);
        break;
    }
    case SDL_WINDOWEVENT:
        handleWindowEvent(event.window);
        break;
    default:
        // SDL_QUIT follows the window's close event, which has called the close callback already
        break;
    }
}

void SDLWindow::handleKeyEvent(const SDL_KeyboardEvent& event)
{
    // repetition comes from the held keys, paced by the clock
    if (event.repeat) return;
    const bool down = event.type == SDL_KEYDOWN;
    if (down && event.keysym.scancode == SDL_SCANCODE_F4 && (event.keysym.mod & KMOD_ALT)) {
        processClose();
        return;
    }
    const KeyEvent key = virtualKeyOf(event.keysym, event.keysym.mod & KMOD_NUM);
    processKey(key.virtualKey, key.flags, down);
}

void SDLWindow::handleWindowEvent(const SDL_WindowEvent& event)
{
    switch (event.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        processResize(Size(event.data1, event.data2), false);
        break;
    case SDL_WINDOWEVENT_MOVED:
        processMove(Point(event.data1, event.data2));
        break;
    case SDL_WINDOWEVENT_SHOWN:
        processShown(currentSize());
        break;
    case SDL_WINDOWEVENT_MAXIMIZED:
        m_maximized = true;
        processShown(currentSize());
        break;
    case SDL_WINDOWEVENT_RESTORED:
        m_maximized = false;
        processShown(currentSize());
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN:
        processHidden();
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
    case SDL_WINDOWEVENT_FOCUS_LOST:
        // the keys held meanwhile belong to the other window; the locks stay
        m_modState &= KMOD_NUM | KMOD_CAPS;
        m_numLockHeld = false;
        processFocus(event.event == SDL_WINDOWEVENT_FOCUS_GAINED);
        break;
    case SDL_WINDOWEVENT_CLOSE:
        processClose();
        break;
    default:
        break;
    }
}

Size SDLWindow::currentSize()
{
    if (!m_window) return m_size;
    int width = 0, height = 0;
    SDL_GetWindowSize(m_window, &width, &height);
    return Size(width, height);
}

void SDLWindow::swapBuffers()
{
    SDL_GL_SwapWindow(m_window);
}

void SDLWindow::displayFatalError(const std::string& message)
{
    if (!messageBoxesShown()) return;
    // before the window exists (or once it is gone) the box stands alone
    // SDL's box draws a tab (as in a script's traceback) as a glyph of its own
    std::string text = message;
    std::replace(text.begin(), text.end(), '\t', ' ');
    showBox("FATAL ERROR", stdext::latin1_to_utf8(text), m_window);
}

void SDLWindow::displayCrashMessage(const std::string& message)
{
    if (!messageBoxesShown()) return;
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Application crashed", message.c_str(), nullptr);
}

void SDLWindow::setMouseCursor(int cursorId)
{
    if (cursorId < 0 || cursorId >= int(m_cursors.size())) return;
    m_currentCursor = m_cursors[size_t(cursorId)];
    SDL_SetCursor(m_currentCursor);
    changeCursorDisplayCount(1);
}

void SDLWindow::restoreMouseCursor()
{
    if (!m_currentCursor) return;
    m_currentCursor = nullptr;
    SDL_SetCursor(m_defaultCursor);
    changeCursorDisplayCount(1);
}

void SDLWindow::changeCursorDisplayCount(int step)
{
    m_cursorDisplayCount += step;
    SDL_ShowCursor(m_cursorDisplayCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
}

int SDLWindow::internalLoadMouseCursor(const ImagePtr& image, const Point& hotSpot)
{
    SDL_Surface* surface = surfaceOf(*image);
    SDL_Cursor* cursor = surface ? SDL_CreateColorCursor(surface, hotSpot.x, hotSpot.y) : nullptr;
    if (surface) SDL_FreeSurface(surface);
    if (!cursor) {
        g_logger.logWithTraceback(Fw::LogError,
                                  stdext::format("unable to create cursor: %s", std::string(SDL_GetError())),
                                  __PRETTY_FUNCTION__);
        return -1;
    }
    m_cursors.push_back(cursor);
    return int(m_cursors.size()) - 1;
}

void SDLWindow::setTitle(const std::string& title)
{
    SDL_SetWindowTitle(m_window, stdext::latin1_to_utf8(title).c_str());
}

void SDLWindow::setMinimumSize(const Size& minimumSize)
{
    // a minimum below the range only means none; one above it is what the window can be at most
    m_minimumSize =
        Size(std::min(minimumSize.width(), int(MaximumWidth)), std::min(minimumSize.height(), int(MaximumHeight)));
    warnOutOfRange("minimum window size", minimumSize, m_minimumSize, __PRETTY_FUNCTION__);
    if (!m_window) return;
    const Size minimum = clampedSize(m_minimumSize);
    SDL_SetWindowMinimumSize(m_window, minimum.width(), minimum.height());
}

void SDLWindow::setFullscreen(bool fullscreen)
{
    if (fullscreen == m_fullscreen) return;
    // the desktop's own mode: switching needs no mode change, and SDL puts the window back after
    if (SDL_SetWindowFullscreen(m_window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        g_logger.logWithTraceback(Fw::LogError,
                                  stdext::format("unable to change fullscreen mode: %s", std::string(SDL_GetError())),
                                  __PRETTY_FUNCTION__);
        return;
    }
    m_fullscreen = fullscreen;
}

void SDLWindow::setVerticalSync(bool enable)
{
    // a refused interval (no swap control, as under Xvfb) leaves things as they are
    if (m_glContext) SDL_GL_SetSwapInterval(enable ? 1 : 0);
}

void SDLWindow::setIcon(const std::string& iconFile)
{
    ImagePtr image = loadIcon(iconFile, __PRETTY_FUNCTION__);
    if (!image || !m_window) return;
    SDL_Surface* surface = surfaceOf(*image);
    if (!surface) {
        g_logger.logWithTraceback(Fw::LogError, stdext::format("unable to set icon: %s", std::string(SDL_GetError())),
                                  __PRETTY_FUNCTION__);
        return;
    }
    SDL_SetWindowIcon(m_window, surface);
    SDL_FreeSurface(surface);
}

void SDLWindow::setClipboardText(const std::string& text)
{
    SDL_SetClipboardText(stdext::latin1_to_utf8(text).c_str());
}

Size SDLWindow::getDisplaySize()
{
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return Size();
    return Size(mode.w, mode.h);
}

std::string SDLWindow::getClipboardText()
{
    char* text = SDL_GetClipboardText();
    std::string latin1 = text ? stdext::utf8_to_latin1(text) : std::string();
    SDL_free(text);
    return latin1;
}
