#pragma once

#include "foundation/LuaObject.h"
#include "foundation/qvml/QVMLNode.h"

#include <string>
#include <utility>
#include <vector>

class LuaInterface;
class Module;
using ModulePtr = stdext::shared_object_ptr<Module>;

// What a module needs of the script engine. Foundation cannot see the engine, so the engine
// installs an implementation at init and removes it at terminate. Script failures arrive as
// system exceptions.
class ModuleHook
{
public:
    virtual ~ModuleHook() = default;

    // a new sandbox environment, kept in the registry; returns its reference
    virtual int newSandboxEnv() = 0;
    // empties the referenced table; its metatable stays
    virtual void clearTable(int tableRef) = 0;
    // pushes the registry entry
    virtual void pushRef(int ref) = 0;
    // loads the script file and runs it with no arguments and no results
    virtual void runScript(const std::string& fileName) = 0;
    // compiles code under the chunk name and runs it; an envRef of -1 keeps the environment the
    // chunk was compiled with
    virtual void runBuffer(const std::string& code, const std::string& chunkName, int envRef) = 0;
    // package.loaded[name] = the referenced table; -1 sets nil
    virtual void setPackageLoaded(const std::string& name, int tableRef) = 0;
    // the environment of the running thread: global reads and writes and newly compiled chunks
    virtual void setGlobalEnvironment(int envRef) = 0;
    virtual void resetGlobalEnvironment() = 0;
};

// A directory of scripts described by a ".qvmod" file: loads its dependencies first, runs its
// scripts, optionally inside a sandbox of its own, and its load code; unloading runs its unload
// code and empties the sandbox.
class Module : public LuaObject
{
public:
    // needs the script engine: the sandbox is made here
    explicit Module(const std::string& name);
    ~Module() override = default;

    static void installHook(ModuleHook* hook);

    // Texts, flags and the priority are replaced, the lists grow, the load and unload code is
    // replaced only when the descriptor has it.
    void discover(const QVMLNodePtr& moduleNode);
    bool load();
    void unload();
    bool reload();

    bool hasDependency(const std::string& name, bool recursive = false);
    // some loaded module depends on this one directly
    bool isDependent();
    bool canReload() { return m_reloadable && !isDependent(); }
    bool canUnload() { return m_loaded && m_reloadable && !isDependent(); }

    // pushes the sandbox table for the script that asked
    int getSandbox(LuaInterface* lua);

    bool isLoaded() const { return m_loaded; }
    bool isAutoLoad() const { return m_autoLoad; }
    bool isSandboxed() const { return m_sandboxed; }
    bool isReloadble() const { return m_reloadable; }
    int getAutoLoadPriority() const { return m_autoLoadPriority; }
    std::string getName() const { return m_name; }
    std::string getDescription() const { return m_description; }
    std::string getAuthor() const { return m_author; }
    std::string getWebsite() const { return m_website; }
    std::string getVersion() const { return m_version; }

private:
    void loadDependencies();
    // Each module is asked once, so a cycle among the dependencies ends the search instead of
    // recursing without end.
    bool dependsOn(const std::string& name, std::vector<const Module*>& asked);
    void runScripts();
    // runs the code inside the sandbox when the module is sandboxed
    void runCode(const std::pair<std::string, std::string>& chunkNameAndCode);

    bool m_loaded = false;
    bool m_autoLoad = false;
    bool m_reloadable = false;
    bool m_sandboxed = false;
    int m_autoLoadPriority = 0;
    // Never released: a module can outlive the script state its reference belongs to.
    int m_sandboxEnv;
    std::pair<std::string, std::string> m_onLoad;
    std::pair<std::string, std::string> m_onUnload;
    std::string m_name;
    std::string m_description;
    std::string m_author;
    std::string m_website;
    std::string m_version;
    std::vector<std::string> m_dependencies;
    std::vector<std::string> m_scripts;
    std::vector<std::string> m_loadLaterModules;
};
