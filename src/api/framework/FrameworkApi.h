#pragma once

// Registers every name under which scripts reach the framework, once, right after the script
// engine's init: the global helpers, the singletons and the classes, in one fixed order. It only
// registers: nothing it binds needs to be initialised yet.
void registerFrameworkApi();

// The areas of that order, one after the other; tests, benchmarks and fuzz targets register the
// areas they need the same way.
// The global helpers, the platform, the application's base, cryptography, and the foundation's
// services and classes (configs, modules, events).
void registerCoreApi();
// What the graphical application adds: its functions of g_app, the window, the mouse, graphics,
// textures, the widget manager, fonts and particles.
void registerGraphicalApi();
// The widget classes: the widget, the layouts and the text edit.
void registerWidgetApi();
// The shader programs, the particle effect types and the widget that shows particles.
void registerEffectsApi();
// The server, connection, protocol and message classes.
void registerNetApi();
// The sound manager, the sound sources and the channels.
void registerSoundApi();
