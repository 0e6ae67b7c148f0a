#include "script/LuaInterface.h"

#include "foundation/Logger.h"
#include "foundation/Module.h"
#include "foundation/ResourceManager.h"

#include <lua.hpp>
extern "C" {
#include <lua-bit32.h>
}

#include <string>
#include <thread>

LuaInterface g_lua;

namespace
{
bool s_collecting = false;
int s_weakRefId = 0;

// What the modules do with scripts, on this engine.
class ModuleEngineHook final : public ModuleHook
{
public:
    int newSandboxEnv() override { return g_lua.newSandboxEnv(); }
    void clearTable(int tableRef) override
    {
        g_lua.getRef(tableRef);
        g_lua.clearTable();
        g_lua.pop();
    }
    void pushRef(int ref) override { g_lua.getRef(ref); }
    void runScript(const std::string& fileName) override { g_lua.runScript(fileName); }
    void runBuffer(const std::string& code, const std::string& chunkName, int envRef) override
    {
        g_lua.loadBuffer(code, chunkName);
        if (envRef >= 0) {
            g_lua.getRef(envRef);
            g_lua.setEnv();
        }
        g_lua.safeCall(0, 0);
    }
    void setPackageLoaded(const std::string& name, int tableRef) override
    {
        // indexing anything but a table would raise a script error outside any protected call
        g_lua.getGlobal("package");
        if (g_lua.isTable()) {
            g_lua.getField("loaded");
            g_lua.remove(-2);
        }
        if (g_lua.isTable()) {
            g_lua.getRef(tableRef);
            g_lua.setField(name);
        }
        g_lua.pop();
    }
    void setGlobalEnvironment(int envRef) override { g_lua.setGlobalEnvironment(envRef); }
    void resetGlobalEnvironment() override { g_lua.resetGlobalEnvironment(); }
};
ModuleEngineHook s_moduleHook;
} // namespace

void LuaInterface::init()
{
    L = luaL_newstate();
    if (!L) g_logger.fatal("Unable to create lua state");
    // without a protected call a script error would end the process
    lua_atpanic(L, &LuaInterface::luaPanic);

    luaL_openlibs(L);
    pushCFunction(luaopen_bit32);
    pushCString("bit32");
    call(1, 1);
    setGlobal("bit32");

    newTable();
    newTable();
    pushCString("v");
    setField("__mode");
    setMetatable();
    m_weakTableRef = ref();

    // script files of the resource system, behind the four standard searchers of require
    getGlobal("package");
    getField("loaders");
    pushCFunction(&LuaInterface::luaScriptLoader);
    rawSeti(5);
    pop(2);
    pushCFunction(&LuaInterface::luaDofile);
    setGlobal("dofile");
    pushCFunction(&LuaInterface::luaLoadfile);
    setGlobal("loadfile");
    pushCFunction(&LuaInterface::luaDofiles);
    setGlobal("dofiles");

    pushThread();
    getEnv();
    m_globalEnv = ref();
    pop();

    Module::installHook(&s_moduleHook);
    g_logger.setScriptTraceback([] { return g_lua.getCallbackDepth() > 0 ? g_lua.traceback("", 1) : std::string(); });
    // The state belongs to this thread: a path resolved on another one (the sound worker's) is
    // resolved from the root, without walking the stack of a script running here meanwhile.
    g_resources.setSourcePathHook([owner = std::this_thread::get_id()] {
        return std::this_thread::get_id() == owner ? g_lua.getCurrentSourcePath(0) : std::string();
    });

    initObjects();
}

void LuaInterface::terminate()
{
    if (!L) return;
    // handles collected while the state closes still release their objects' field tables
    lua_close(L);
    L = nullptr;
    g_logger.setScriptTraceback(nullptr);
    g_resources.setSourcePathHook(nullptr);
    LuaObject::installHook(nullptr);
    Module::installHook(nullptr);
    m_classFieldNames.clear();
    m_weakTableRef = 0;
    m_globalEnv = 0;
}

void LuaInterface::collectGarbage()
{
    if (s_collecting) return;
    struct Running {
        Running() { s_collecting = true; }
        ~Running() { s_collecting = false; }
    } running;
    // A script finalizer that fails raises its error out of the collector: run protected, with
    // the traceback of any script error, and handed to the caller as one.
    pushCFunction(&LuaInterface::luaErrorHandler);
    pushCFunction([](lua_State* state) {
        for (int i = 0; i < 2; ++i)
            lua_gc(state, LUA_GCCOLLECT, 0);
        return 0;
    });
    const int status = pcall(0, 0, -2);
    if (status != 0) throw LuaException(popString());
    pop();
}

int LuaInterface::nextWeakRefId(int id)
{
    return id + 1 == 2147483647 ? 0 : id + 1;
}

int LuaInterface::weakRef()
{
    s_weakRefId = nextWeakRefId(s_weakRefId);
    getRef(m_weakTableRef);
    insert(-2);
    rawSeti(s_weakRefId);
    pop();
    return s_weakRefId;
}

void LuaInterface::getWeakRef(int weakRef)
{
    getRef(m_weakTableRef);
    rawGeti(weakRef);
    remove(-2);
}

void LuaInterface::clearTable(int index)
{
    const int table = index < 0 ? getTop() + index + 1 : index;
    pushNil();
    if (!next(table)) return;
    pop();
    // fetch the following key before clearing the current one, so the walk stays valid
    for (;;) {
        pushValue();
        if (!next(table)) {
            pushNil();
            rawSet(table);
            return;
        }
        pop();
        insert(-2);
        pushNil();
        rawSet(table);
    }
}

void LuaInterface::getGlobalField(const std::string& globalKey, const std::string& fieldKey)
{
    getGlobal(globalKey);
    if (!isNil()) {
        getField(fieldKey);
        remove(-2);
    }
}

std::string LuaInterface::typeName(int index)
{
    return lua_typename(L, lua_type(L, index));
}

std::string LuaInterface::toString(int index)
{
    if (lua_type(L, index) == LUA_TSTRING) {
        std::size_t length = 0;
        const char* text = lua_tolstring(L, index, &length);
        return std::string(text, length);
    }
    if (lua_type(L, index) != LUA_TNUMBER) return {};
    // converting a number turns the stack slot into a string: convert a copy
    lua_pushvalue(L, index);
    std::size_t length = 0;
    const char* text = lua_tolstring(L, -1, &length);
    std::string result(text, length);
    lua_pop(L, 1);
    return result;
}
