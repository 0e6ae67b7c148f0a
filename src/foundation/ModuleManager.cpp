/*
 * Finds module descriptors, keeps one object per module name and drives loading and unloading
 * through those objects. Discovery fills two containers: m_modules, the list searched by name, and
 * a map sorted by priority that autoLoadModules() walks. updateModuleLoadOrder() rearranges the
 * list, so the walks that unload modules run over copies. Discovery has to come before
 * autoloading, because the map is empty until then.
 */
#include "foundation/ModuleManager.h"

#include "foundation/Logger.h"
#include "foundation/ResourceManager.h"
#include "foundation/qvml/QVMLDocument.h"
#include "foundation/stdext/format.h"

#include <algorithm>

ModuleManager g_modules;

void ModuleManager::discoverModules()
{
    // Starting empty keeps entries of an earlier discovery from being queued again.
    m_autoLoadModules.clear();
    for (const std::string& directory : g_resources.listDirectoryFiles("/")) {
        for (const std::string& file : g_resources.listDirectoryFiles("/" + directory)) {
            if (!g_resources.isFileType(file, "qvmod")) continue;
            const ModulePtr module = discoverModule("/" + directory + "/" + file);
            // a module whose descriptor failed half-way is not registered: it must not load either
            if (module && module->isAutoLoad() && getModule(module->getName()) == module)
                m_autoLoadModules.emplace(module->getAutoLoadPriority(), module);
        }
    }
}

ModulePtr ModuleManager::discoverModule(const std::string& moduleFile)
{
    ModulePtr module;
    try {
        const QVMLDocumentPtr document = QVMLDocument::parse(moduleFile);
        const QVMLNodePtr moduleNode = document->at("Module");
        const std::string name = moduleNode->childValueAs<std::string>("name");

        module = getModule(name);
        const bool isNew = !module;
        if (isNew) module = ModulePtr(new Module(name));
        module->discover(moduleNode);
        // Reached only if discover() did not throw. After a throw the new object is still returned
        // though it is not in the list, which is why the caller compares it with getModule().
        if (isNew) m_modules.push_back(module);
    } catch (const stdext::exception& e) {
        g_logger.error(stdext::format("Unable to discover module from file '%s': %s", moduleFile, e.what()));
    }
    return module;
}

void ModuleManager::autoLoadModules(int maxPriority)
{
    // a module's scripts may discover again, which refills the map under the walk
    const std::multimap<int, ModulePtr> autoLoadModules = m_autoLoadModules;
    for (const auto& [priority, module] : autoLoadModules) {
        // Keys ascend, so the first one above the limit ends the walk: with a limit of 99,
        // priority 99 loads and 100 stops it.
        if (priority > maxPriority) break;
        module->load();
    }
}

void ModuleManager::ensureModuleLoaded(const std::string& moduleName)
{
    const ModulePtr module = getModule(moduleName);
    if (!module || !module->load()) g_logger.fatal(stdext::format("Unable to load '%s' module", moduleName));
}

void ModuleManager::unloadModules()
{
    const std::deque<ModulePtr> modules = m_modules;
    for (const ModulePtr& module : modules)
        module->unload();
}

void ModuleManager::reloadModules()
{
    std::deque<ModulePtr> toLoad;
    // each pass frees the modules that nothing loaded needs any more: a tree goes leaves first
    for (int pass = 0; pass < 10; ++pass) {
        const std::deque<ModulePtr> modules = m_modules;
        for (const ModulePtr& module : modules) {
            if (!module->canUnload()) continue;
            module->unload();
            // Pushing to the front reverses the order: unloading A and then B leaves B, A to load.
            toLoad.push_front(module);
        }
    }
    for (const ModulePtr& module : toLoad)
        module->load();
}

ModulePtr ModuleManager::getModule(const std::string& moduleName)
{
    const auto it = std::find_if(m_modules.begin(), m_modules.end(),
                                 [&](const ModulePtr& module) { return module->getName() == moduleName; });
    return it != m_modules.end() ? *it : nullptr;
}

void ModuleManager::clear()
{
    m_modules.clear();
    m_autoLoadModules.clear();
}

void ModuleManager::updateModuleLoadOrder(const ModulePtr& module)
{
    const auto it = std::find(m_modules.begin(), m_modules.end(), module);
    // Erasing before inserting keeps a single entry per module; one that was not listed is simply
    // added.
    if (it != m_modules.end()) m_modules.erase(it);
    if (module->isLoaded())
        m_modules.push_front(module);
    else
        m_modules.push_back(module);
}
