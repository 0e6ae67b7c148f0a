#pragma once

#include "platform/PlatformWindow.h"

#include <string>
#include <vector>

struct SDL_Window;
struct SDL_Cursor;
struct SDL_KeyboardEvent;
struct SDL_WindowEvent;
union SDL_Event;

// The window on SDL2 with an OpenGL compatibility context. SDL's key events become the window
// system's key numbers first, so that the one key translation of PlatformWindow applies.
class SDLWindow : public PlatformWindow
{
public:
    SDLWindow();

    // Fatal when SDL, the window or its context cannot be had.
    void init() override;
    void terminate() override;
    void move(const Point& position) override;
    void resize(const Size& size) override;
    void show() override;
    void hide() override;
    void maximize() override;
    void poll() override;
    void swapBuffers() override;
    void showMouse() override { changeCursorDisplayCount(1); }
    void hideMouse() override { changeCursorDisplayCount(-1); }
    void displayFatalError(const std::string& message) override;
    void displayCrashMessage(const std::string& message) override;
    void setMouseCursor(int cursorId) override;
    void restoreMouseCursor() override;
    void setTitle(const std::string& title) override;
    void setMinimumSize(const Size& minimumSize) override;
    void setFullscreen(bool fullscreen) override;
    void setVerticalSync(bool enable) override;
    void setIcon(const std::string& iconFile) override;
    void setClipboardText(const std::string& text) override;
    Size getDisplaySize() override;
    std::string getClipboardText() override;
    std::string getPlatformType() override { return "LINUX-SDL2"; }

protected:
    int internalLoadMouseCursor(const ImagePtr& image, const Point& hotSpot) override;

private:
    // The fatal message of the step that failed, or null once window and context exist.
    const char* createWindow(int alphaBits);
    void handleEvent(const SDL_Event& event);
    void handleKeyEvent(const SDL_KeyboardEvent& event);
    void handleWindowEvent(const SDL_WindowEvent& event);
    Size currentSize();
    // The system's cursor display count: the cursor shows while it is 0 or more.
    void changeCursorDisplayCount(int step);

    SDL_Window* m_window = nullptr;
    void* m_glContext = nullptr;
    std::vector<SDL_Cursor*> m_cursors;
    SDL_Cursor* m_currentCursor = nullptr;
    SDL_Cursor* m_defaultCursor = nullptr;
    int m_cursorDisplayCount = 0;
    // SDL's modifier bits as they are at the event being handled, and the Num Lock key held
    int m_modState = 0;
    bool m_numLockHeld = false;
};
