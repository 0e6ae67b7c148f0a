/*
 * Fills a module from its descriptor node, then loads, unloads and reloads it by driving the one
 * script hook that all modules share. Call discover before load, since load works from the lists
 * and code gathered there. Dependencies and load-later modules are found by name through g_modules
 * and loaded recursively. An stdext exception while loading ends up as a logged error and a false
 * result; failing unload code is logged and the unload still finishes.
 */
#include "foundation/Module.h"

#include "foundation/Logger.h"
#include "foundation/ModuleManager.h"
#include "foundation/stdext/exception.h"
#include "foundation/stdext/format.h"
#include "foundation/stdext/string.h"

#include <algorithm>

namespace
{
ModuleHook* s_hook = nullptr;

ModuleHook& hook()
{
    if (!s_hook) throw stdext::exception("the script engine is not running");
    return *s_hook;
}

void appendTexts(const QVMLNodePtr& moduleNode, const std::string& key, std::vector<std::string>& texts)
{
    if (const QVMLNodePtr list = moduleNode->get(key)) {
        for (const QVMLNodePtr& item : list->children())
            texts.push_back(item->valueAs<std::string>());
    }
}

// The chunk name makes error messages point at the descriptor line, as for a script file.
void readCode(const QVMLNodePtr& moduleNode, const std::string& key, std::pair<std::string, std::string>& code)
{
    // An absent key leaves the pair as it was, and load or unload skips code that is empty. A node
    // with source S under "@onLoad" gets the chunk name "@S:[@onLoad]".
    if (const QVMLNodePtr node = moduleNode->get(key))
        code = {stdext::format("@%s:[%s]", node->source(), key), node->valueAs<std::string>()};
}

bool contains(const std::vector<std::string>& texts, const std::string& text)
{
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}
} // namespace

Module::Module(const std::string& name) : m_sandboxEnv(hook().newSandboxEnv()), m_name(name) {}

void Module::installHook(ModuleHook* newHook)
{
    s_hook = newHook;
}

void Module::discover(const QVMLNodePtr& moduleNode)
{
    const std::string none = "none";
    m_description = moduleNode->childValueAs<std::string>("description", none);
    m_author = moduleNode->childValueAs<std::string>("author", none);
    m_website = moduleNode->childValueAs<std::string>("website", none);
    m_version = moduleNode->childValueAs<std::string>("version", none);
    m_autoLoad = moduleNode->childValueAs<bool>("autoload", false);
    m_reloadable = moduleNode->childValueAs<bool>("reloadable", true);
    m_sandboxed = moduleNode->childValueAs<bool>("sandboxed", false);
    // a null node ("~") counts as absent
    m_autoLoadPriority = moduleNode->childValueAs<int>("autoload-priority", 9999);

    appendTexts(moduleNode, "dependencies", m_dependencies);
    if (const QVMLNodePtr scripts = moduleNode->get("scripts")) {
        for (const QVMLNodePtr& script : scripts->children())
            m_scripts.push_back(stdext::resolve_path(script->valueAs<std::string>(), scripts->source()));
    }
    appendTexts(moduleNode, "load-later", m_loadLaterModules);

    readCode(moduleNode, "@onLoad", m_onLoad);
    readCode(moduleNode, "@onUnload", m_onUnload);
}

bool Module::load()
{
    if (m_loaded) return true;
    try {
        // a script's require of the module's name finds its sandbox
        hook().setPackageLoaded(m_name, m_sandboxEnv);
        loadDependencies();
        // Entered only after the dependencies: a sandboxed dependency resets the global
        // environment in its own load, which would leave this module's scripts running outside
        // their sandbox.
        if (m_sandboxed) hook().setGlobalEnvironment(m_sandboxEnv);
        runScripts();
        if (!m_onLoad.second.empty()) runCode(m_onLoad);
        if (m_sandboxed) hook().resetGlobalEnvironment();
        m_loaded = true;
        g_logger.debug(stdext::format("Loaded module '%s'", m_name));
    } catch (const stdext::exception& e) {
        // what the scripts already did stays; the module can be loaded again later
        if (s_hook) {
            // s_hook is tested directly because the exception may be hook() reporting a missing
            // engine; calling hook() here would throw again, out of the handler.
            s_hook->setPackageLoaded(m_name, -1);
            if (m_sandboxed) s_hook->resetGlobalEnvironment();
        }
        g_logger.error(stdext::format("Unable to load module '%s': %s", m_name, e.what()));
        return false;
    }

    g_modules.updateModuleLoadOrder(self_static_cast<Module>());

    // m_loaded is already true here, so two modules that name each other as load-later do not load
    // in circles. One that is missing or fails leaves the result true.
    for (const std::string& moduleName : m_loadLaterModules) {
        const ModulePtr module = g_modules.getModule(moduleName);
        if (!module)
            g_logger.error(stdext::format("Unable to find module '%s' required by '%s'", moduleName, m_name));
        else if (!module->isLoaded())
            module->load();
    }
    return true;
}

void Module::loadDependencies()
{
    for (const std::string& dependencyName : m_dependencies) {
        if (dependencyName == m_name) throw stdext::exception("cannot depend on itself");
        const ModulePtr dependency = g_modules.getModule(dependencyName);
        if (!dependency) throw stdext::exception(stdext::format("dependency '%s' was not found", dependencyName));
        // Checked before the dependency loads, as a cycle would otherwise recurse without end.
        // With A needing B, B needing C and C needing A, loading A asks B, whose search finds A
        // under C, and A fails.
        if (dependency->hasDependency(m_name, true))
            throw stdext::exception(
                stdext::format("dependency '%s' is recursively depending on itself", dependencyName));
        if (!dependency->isLoaded() && !dependency->load())
            throw stdext::exception(stdext::format("dependency '%s' has failed to load", dependencyName));
    }
}

void Module::runScripts()
{
    for (const std::string& script : m_scripts)
        hook().runScript(script);
}

void Module::runCode(const std::pair<std::string, std::string>& chunkNameAndCode)
{
    hook().runBuffer(chunkNameAndCode.second, chunkNameAndCode.first, m_sandboxed ? m_sandboxEnv : -1);
}

void Module::unload()
{
    if (!m_loaded) return;
    // Fetched before anything changes: without an engine this throws and the module stays loaded.
    ModuleHook& engine = hook();
    if (m_sandboxed) engine.setGlobalEnvironment(m_sandboxEnv);
    bool restored = false;
    if (!m_onUnload.second.empty()) {
        try {
            runCode(m_onUnload);
        } catch (const stdext::exception& e) {
            if (m_sandboxed) engine.resetGlobalEnvironment();
            // The failure path has already put the environment back, so the flag keeps the normal
            // path below from resetting it a second time.
            restored = true;
            g_logger.error(stdext::format("Unable to unload module '%s': %s", m_name, e.what()));
        }
    }
    if (m_sandboxed && !restored) engine.resetGlobalEnvironment();

    // everything the module's scripts defined in the sandbox goes
    engine.clearTable(m_sandboxEnv);
    engine.setPackageLoaded(m_name, -1);
    m_loaded = false;
    g_modules.updateModuleLoadOrder(self_static_cast<Module>());
}

bool Module::reload()
{
    // Does nothing for a module that is not loaded, so reload then amounts to a plain load.
    unload();
    return load();
}

bool Module::hasDependency(const std::string& name, bool recursive)
{
    if (!recursive) return contains(m_dependencies, name);
    std::vector<const Module*> asked;
    return dependsOn(name, asked);
}

bool Module::dependsOn(const std::string& name, std::vector<const Module*>& asked)
{
    // The whole search shares one list that never shrinks, because a module without a match need
    // not be asked twice. With A and B needing each other, asking A for D visits A, B, then A
    // again, which answers false.
    if (std::find(asked.begin(), asked.end(), this) != asked.end()) return false;
    asked.push_back(this);
    if (contains(m_dependencies, name)) return true;
    for (const std::string& dependencyName : m_dependencies) {
        const ModulePtr dependency = g_modules.getModule(dependencyName);
        if (dependency && dependency->dependsOn(name, asked)) return true;
    }
    return false;
}

bool Module::isDependent()
{
    for (const ModulePtr& module : g_modules.getModules()) {
        if (module->isLoaded() && module->hasDependency(m_name, false)) return true;
    }
    return false;
}

int Module::getSandbox(LuaInterface*)
{
    hook().pushRef(m_sandboxEnv);
    // The result is the number of values left on the script stack.
    return 1;
}
