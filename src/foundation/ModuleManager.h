#pragma once

#include "foundation/Module.h"

#include <deque>
#include <map>
#include <string>

// Knows the modules found one directory below the root, loads the automatic ones in priority
// order and unloads and reloads them. Loaded modules sit at the front of the list, the most
// recently loaded first, so unloading front to back undoes the loads in reverse.
class ModuleManager
{
public:
    // descriptors exactly one directory below the root
    void discoverModules();
    // a module seen before (same name) keeps its object and its state; null when the file
    // gives no module name
    ModulePtr discoverModule(const std::string& moduleFile);
    // in ascending priority, up to maxPriority
    void autoLoadModules(int maxPriority);
    // a module that is missing or fails to load ends the program
    void ensureModuleLoaded(const std::string& moduleName);
    void unloadModules();
    // unloads what no loaded module depends on, leaves first, then loads it back dependencies first
    void reloadModules();

    ModulePtr getModule(const std::string& moduleName);
    std::deque<ModulePtr> getModules() { return m_modules; }
    void clear();

    // a loaded module moves to the front, an unloaded one to the back
    void updateModuleLoadOrder(const ModulePtr& module);

private:
    std::deque<ModulePtr> m_modules;
    // equal priorities keep discovery order
    std::multimap<int, ModulePtr> m_autoLoadModules;
};

extern ModuleManager g_modules;
