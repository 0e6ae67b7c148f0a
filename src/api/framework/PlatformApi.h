#pragma once

// The platform services, the window and the mouse cursors as scripts see them, one function per
// step of the framework's registration.
void registerPlatformSingleton();
void registerWindowSingleton();
void registerMouseSingleton();
