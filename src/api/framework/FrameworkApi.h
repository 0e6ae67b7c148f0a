#pragma once

// Registers every name under which scripts reach the framework, once, right after the script
// engine's init: the global helpers, the singletons and the classes, in one fixed order. It only
// registers: nothing it binds needs to be initialised yet.
void registerFrameworkApi();
