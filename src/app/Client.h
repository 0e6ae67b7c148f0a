#pragma once

#include <string>
#include <vector>

// The game layer's own start and stop: its script names, then its singletons, each in a fixed
// order. It runs after the framework is up and stops before the framework does.
class Client
{
public:
    // After g_app.init; the arguments are those the program was given.
    void init(const std::vector<std::string>& args);
    // After g_app.deinit has unloaded the modules, before g_app.terminate.
    void terminate();
    // every name of the game scripts reach, once
    void registerLuaFunctions();
};

extern Client g_client;
