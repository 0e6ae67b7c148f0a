/*
 * Ties three script globals to the system the program runs on: processes and files, the window,
 * and the mouse cursors. g_platform and g_mouse are bound to the address of a global object, but
 * the window's names are bound to the object that g_window points at when the registration runs,
 * so that object has to exist by then. The platform service is part of the core area and the other
 * two of the graphical one, so a program without a window can register the first alone.
 */
#include "api/framework/PlatformApi.h"

#include "platform/Mouse.h"
#include "platform/Platform.h"
#include "platform/PlatformWindow.h"
#include "script/LuaInterface.h"

// This layer only forwards: the arguments reach Platform as the binder converted them, and what a
// failed call gives back is decided there. The binder takes the types from the member pointer, so
// changing a signature in Platform changes what scripts must pass without any edit here.
void registerPlatformSingleton()
{
    g_lua.registerSingletonClass("g_platform");
    g_lua.bindSingletonFunction("g_platform", "spawnProcess", &Platform::spawnProcess, &g_platform);
    g_lua.bindSingletonFunction("g_platform", "getProcessId", &Platform::getProcessId, &g_platform);
    g_lua.bindSingletonFunction("g_platform", "isProcessRunning", &Platform::isProcessRunning, &g_platform);
    g_lua.bindSingletonFunction("g_platform", "copyFile", &Platform::copyFile, &g_platform);
    g_lua.bindSingletonFunction("g_platform", "fileExists", &Platform::fileExists, &g_platform);
    g_lua.bindSingletonFunction("g_platform", "removeFile", &Platform::removeFile, &g_platform);
    g_lua.bindSingletonFunction("g_platform", "killProcess", &Platform::killProcess, &g_platform);
    g_lua.bindSingletonFunction("g_platform", "getTempPath", &Platform::getTempPath, &g_platform);
    g_lua.bindSingletonFunction("g_platform", "openUrl", &Platform::openUrl, &g_platform);
    g_lua.bindSingletonFunction("g_platform", "getCPUName", &Platform::getCPUName, &g_platform);
    g_lua.bindSingletonFunction("g_platform", "getTotalSystemMemory", &Platform::getTotalSystemMemory, &g_platform);
    g_lua.bindSingletonFunction("g_platform", "getOSName", &Platform::getOSName, &g_platform);
    g_lua.bindSingletonFunction("g_platform", "getFileModificationTime", &Platform::getFileModificationTime,
                                &g_platform);
}

// the virtual members run the override of the window the program chose
void registerWindowSingleton()
{
    // The raw pointer is taken once and handed to each binding below. g_window must therefore be
    // filled before this function runs and keep the same window as long as scripts can use these
    // names; replacing it later would leave the bindings on the old object. The pointer takes no
    // share in owning the window.
    PlatformWindow* window = g_window.get();
    // The script's g_window and the C++ global of that name are linked only through the pointer
    // passed as the last argument. A script calls the window itself and never sees the owner
    // around it.
    g_lua.registerSingletonClass("g_window");
    g_lua.bindSingletonFunction("g_window", "move", &PlatformWindow::move, window);
    g_lua.bindSingletonFunction("g_window", "resize", &PlatformWindow::resize, window);
    g_lua.bindSingletonFunction("g_window", "show", &PlatformWindow::show, window);
    g_lua.bindSingletonFunction("g_window", "hide", &PlatformWindow::hide, window);
    g_lua.bindSingletonFunction("g_window", "poll", &PlatformWindow::poll, window);
    g_lua.bindSingletonFunction("g_window", "maximize", &PlatformWindow::maximize, window);
    // These cursor names, like setMouseCursor below, go straight to the window and not through the
    // Mouse object, which has its own pushCursor and popCursor under g_mouse.
    g_lua.bindSingletonFunction("g_window", "restoreMouseCursor", &PlatformWindow::restoreMouseCursor, window);
    g_lua.bindSingletonFunction("g_window", "showMouse", &PlatformWindow::showMouse, window);
    g_lua.bindSingletonFunction("g_window", "hideMouse", &PlatformWindow::hideMouse, window);
    g_lua.bindSingletonFunction("g_window", "setTitle", &PlatformWindow::setTitle, window);
    g_lua.bindSingletonFunction("g_window", "setMouseCursor", &PlatformWindow::setMouseCursor, window);
    g_lua.bindSingletonFunction("g_window", "setMinimumSize", &PlatformWindow::setMinimumSize, window);
    g_lua.bindSingletonFunction("g_window", "setFullscreen", &PlatformWindow::setFullscreen, window);
    g_lua.bindSingletonFunction("g_window", "setVerticalSync", &PlatformWindow::setVerticalSync, window);
    g_lua.bindSingletonFunction("g_window", "setIcon", &PlatformWindow::setIcon, window);
    g_lua.bindSingletonFunction("g_window", "setClipboardText", &PlatformWindow::setClipboardText, window);
    g_lua.bindSingletonFunction("g_window", "getDisplaySize", &PlatformWindow::getDisplaySize, window);
    g_lua.bindSingletonFunction("g_window", "getClipboardText", &PlatformWindow::getClipboardText, window);
    g_lua.bindSingletonFunction("g_window", "getPlatformType", &PlatformWindow::getPlatformType, window);
    g_lua.bindSingletonFunction("g_window", "getDisplayWidth", &PlatformWindow::getDisplayWidth, window);
    g_lua.bindSingletonFunction("g_window", "getDisplayHeight", &PlatformWindow::getDisplayHeight, window);
    // Bound apart from getSize, as getUnmaximizedPos is from getPosition: a script that stores the
    // geometry of a maximized window has to choose which pair it wants back.
    g_lua.bindSingletonFunction("g_window", "getUnmaximizedSize", &PlatformWindow::getUnmaximizedSize, window);
    g_lua.bindSingletonFunction("g_window", "getSize", &PlatformWindow::getSize, window);
    g_lua.bindSingletonFunction("g_window", "getWidth", &PlatformWindow::getWidth, window);
    g_lua.bindSingletonFunction("g_window", "getHeight", &PlatformWindow::getHeight, window);
    g_lua.bindSingletonFunction("g_window", "getUnmaximizedPos", &PlatformWindow::getUnmaximizedPos, window);
    g_lua.bindSingletonFunction("g_window", "getPosition", &PlatformWindow::getPosition, window);
    g_lua.bindSingletonFunction("g_window", "getX", &PlatformWindow::getX, window);
    g_lua.bindSingletonFunction("g_window", "getY", &PlatformWindow::getY, window);
    g_lua.bindSingletonFunction("g_window", "getMousePosition", &PlatformWindow::getMousePosition, window);
    g_lua.bindSingletonFunction("g_window", "getKeyboardModifiers", &PlatformWindow::getKeyboardModifiers, window);
    g_lua.bindSingletonFunction("g_window", "isKeyPressed", &PlatformWindow::isKeyPressed, window);
    g_lua.bindSingletonFunction("g_window", "isMouseButtonPressed", &PlatformWindow::isMouseButtonPressed, window);
    g_lua.bindSingletonFunction("g_window", "isVisible", &PlatformWindow::isVisible, window);
    g_lua.bindSingletonFunction("g_window", "isFullscreen", &PlatformWindow::isFullscreen, window);
    g_lua.bindSingletonFunction("g_window", "isMaximized", &PlatformWindow::isMaximized, window);
    g_lua.bindSingletonFunction("g_window", "hasFocus", &PlatformWindow::hasFocus, window);
}

// Unlike the window, the mouse is a global object with a fixed address, so this function needs
// nothing to be set up before it. isPressed here and isMouseButtonPressed of g_window are separate
// members of separate objects; a change to one does not reach the other.
void registerMouseSingleton()
{
    g_lua.registerSingletonClass("g_mouse");
    g_lua.bindSingletonFunction("g_mouse", "loadCursors", &Mouse::loadCursors, &g_mouse);
    g_lua.bindSingletonFunction("g_mouse", "addCursor", &Mouse::addCursor, &g_mouse);
    g_lua.bindSingletonFunction("g_mouse", "pushCursor", &Mouse::pushCursor, &g_mouse);
    g_lua.bindSingletonFunction("g_mouse", "popCursor", &Mouse::popCursor, &g_mouse);
    g_lua.bindSingletonFunction("g_mouse", "isCursorChanged", &Mouse::isCursorChanged, &g_mouse);
    g_lua.bindSingletonFunction("g_mouse", "isPressed", &Mouse::isPressed, &g_mouse);
}
