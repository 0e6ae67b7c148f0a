#pragma once

// The global helpers and the foundation services as scripts see them, one function per step of
// the framework's registration.
void registerGlobalHelpers();
void registerClockSingleton();
void registerConfigsSingleton();
void registerLoggerSingleton();
void registerModulesSingleton();
void registerDispatcherSingleton();
void registerResourcesSingleton();
void registerConfigClass();
void registerModuleClass();
void registerEventClass();
void registerScheduledEventClass();
