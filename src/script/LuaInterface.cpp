#include "script/LuaInterface.h"

#include "foundation/Logger.h"
#include "foundation/Module.h"
#include "foundation/RenderProfile.h"
#include "foundation/ResourceManager.h"
#include "foundation/stdext/format.h"
#include "foundation/stdext/string.h"

#include <lua.hpp>
extern "C" {
#include <lua-bit32.h>
}

#include <cxxabi.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <new>
#include <thread>
#include <typeinfo>
#include <utility>
#include <vector>

LuaInterface g_lua;

// The script library, built as C++, raises its errors as a pointer to this type of its own.
struct lua_longjmp;

const char LuaObjectHandle::Tag = 0;

namespace
{
bool s_collecting = false;
int s_weakRefId = 0;
int s_profiledCallDepth = 0;

// Field tables and metatables of script-visible objects live in this engine's registry.
class ObjectHook final : public LuaObjectHook
{
public:
    int newTableRef() override
    {
        g_lua.newTable();
        return g_lua.ref();
    }
    void setRefField(int tableRef, const std::string& key) override
    {
        g_lua.getRef(tableRef);
        g_lua.insert(-2);
        g_lua.setField(key);
        g_lua.pop();
    }
    void pushRefField(int tableRef, const std::string& key) override
    {
        g_lua.getRef(tableRef);
        g_lua.getField(key);
        g_lua.remove(-2);
    }
    bool hasRefField(int tableRef, const std::string& key) override
    {
        pushRefField(tableRef, key);
        const bool has = !g_lua.isNil();
        g_lua.pop();
        return has;
    }
    void pushRef(int ref) override { g_lua.getRef(ref); }
    void unref(int ref) override { g_lua.unref(ref); }
    int refGlobal(const std::string& name) override
    {
        g_lua.getGlobal(name);
        return g_lua.ref();
    }
};
ObjectHook s_objectHook;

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

// True inside a handler while the exception in flight is a script error.
bool isScriptError()
{
    const std::type_info* type = abi::__cxa_current_exception_type();
    return type && *type == typeid(lua_longjmp*);
}

// The render profile's measurement of one safeCall; finishes on every way out.
class LuaCallProfile
{
public:
    LuaCallProfile(lua_State* L, int numArgs)
    {
        if (!RenderProfile::isEnabled()) return;
        m_active = true;
        m_nested = s_profiledCallDepth > 0;
        ++s_profiledCallDepth;
        lua_Debug ar;
        bool described = false;
        // the debug interface reads any value it is given as a function
        if (lua_isfunction(L, -(numArgs + 1))) {
            lua_pushvalue(L, -(numArgs + 1));
            described = lua_getinfo(L, ">S", &ar) != 0;
        }
        if (described)
            std::snprintf(m_source, sizeof(m_source), "%s:%d", ar.short_src, ar.linedefined);
        else
            std::snprintf(m_source, sizeof(m_source), "?");
        m_start = std::chrono::steady_clock::now();
    }
    ~LuaCallProfile()
    {
        if (!m_active) return;
        --s_profiledCallDepth;
        const int64 duration =
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - m_start).count();
        if (m_nested) {
            RenderProfile::noteSlowest(RenderProfile::SlowestNestedScriptCall, duration, m_source);
        } else {
            RenderProfile::noteSlowest(RenderProfile::SlowestScriptCall, duration, m_source);
            RenderProfile::g_renderProfile.stats.scriptTimeNs += duration;
            ++RenderProfile::g_renderProfile.stats.scriptCalls;
        }
    }
    LuaCallProfile(const LuaCallProfile&) = delete;
    LuaCallProfile& operator=(const LuaCallProfile&) = delete;

private:
    bool m_active = false;
    bool m_nested = false;
    char m_source[120] = {};
    std::chrono::steady_clock::time_point m_start;
};
// The C functions of the native function slots: each runs the invoker of its slot with its block.
constexpr int NativeSlotCount = 4096;

struct NativeSlot {
    LuaInterface::NativeInvoker invoker;
    void* block;
};
NativeSlot s_nativeSlots[NativeSlotCount];
// never taken yet: the slots from here on; given back: the list
int s_untakenNativeSlot = 0;
std::vector<int> s_freeNativeSlots;

template <int Slot> int luaNativeSlot(lua_State* L)
{
    const NativeSlot& slot = s_nativeSlots[Slot];
    return slot.invoker(L, slot.block);
}

template <int... Slots> constexpr auto nativeSlotFunctions(std::integer_sequence<int, Slots...>)
{
    return std::array<lua_CFunction, sizeof...(Slots)>{&luaNativeSlot<Slots>...};
}
constexpr std::array<lua_CFunction, NativeSlotCount> s_nativeSlotFunctions =
    nativeSlotFunctions(std::make_integer_sequence<int, NativeSlotCount>());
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

    LuaObject::installHook(&s_objectHook);
    Module::installHook(&s_moduleHook);
    g_logger.setScriptTraceback([] { return g_lua.getCallbackDepth() > 0 ? g_lua.traceback("", 1) : std::string(); });
    // The state belongs to this thread: a path resolved on another one (the sound worker's) is
    // resolved from the root, without walking the stack of a script running here meanwhile.
    g_resources.setSourcePathHook([owner = std::this_thread::get_id()] {
        return std::this_thread::get_id() == owner ? g_lua.getCurrentSourcePath(0) : std::string();
    });

    registerClass("LuaObject", "LuaObject");
    bindClassMemberFunction<LuaObject>("getUseCount", &LuaObject::getUseCount);
    bindClassMemberFunction<LuaObject>("getClassName", &LuaObject::getClassName);
    registerClassMemberFunction<LuaObject>("getFieldsTable", [](LuaInterface* lua) {
        const LuaObjectPtr object = lua->toObject(1);
        lua->pop(lua->stackSize());
        if (!object) luabinder::throw_nil_object();
        object->luaGetFieldsTable();
        return 1;
    });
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

void LuaInterface::registerSingletonClass(const std::string& className)
{
    newTable();
    setGlobal(className);
}

void LuaInterface::registerClass(const std::string& className, const std::string& baseClass)
{
    newTable();
    pushValue();
    setGlobal(className);
    const int klass = getTop();

    newTable();
    pushValue();
    setGlobal(className + "_fieldmethods");
    const int klassFieldMethods = getTop();

    newTable();
    pushValue();
    setGlobal(className + "_mt");
    const int klassMt = getTop();

    pushNativeFunction(&LuaInterface::luaObjectGetEvent);
    setField("__index", klassMt);
    pushNativeFunction(&LuaInterface::luaObjectSetEvent);
    setField("__newindex", klassMt);
    pushNativeFunction(&LuaInterface::luaObjectEqualEvent);
    setField("__eq", klassMt);
    // a plain C function: it must still work while the state closes, when native function
    // handles may already be finalized
    pushCFunction(&LuaInterface::luaCollectObject);
    setField("__gc", klassMt);
    pushValue(klass);
    setField("methods", klassMt);
    pushValue(klassFieldMethods);
    setField("fieldmethods", klassMt);

    if (!className.empty() && className != "LuaObject") {
        newTable();
        getGlobal(baseClass);
        setField("__index");
        setMetatable(klass);

        newTable();
        getGlobal(baseClass + "_fieldmethods");
        setField("__index");
        setMetatable(klassFieldMethods);
    }
    pop(3);
}

void LuaInterface::pushGlobalTable(const std::string& globalName, const std::string& key)
{
    getGlobal(globalName);
    if (!isTable()) {
        pop();
        throw stdext::exception(stdext::format("cannot bind '%s': '%s' is not a registered class", key, globalName));
    }
}

void LuaInterface::registerClassStaticFunction(const std::string& className, const std::string& functionName,
                                               const LuaCppFunction& function)
{
    storeNativeFunction(className, functionName, function);
}

void LuaInterface::registerClassMemberFunction(const std::string& className, const std::string& functionName,
                                               const LuaCppFunction& function)
{
    storeNativeFunction(className, functionName, function);
}

void LuaInterface::registerClassMemberField(const std::string& className, const std::string& field,
                                            const LuaCppFunction& getFunction, const LuaCppFunction& setFunction)
{
    if (getFunction) storeNativeFunction(className + "_fieldmethods", "get_" + field, getFunction);
    if (setFunction) storeNativeFunction(className + "_fieldmethods", "set_" + field, setFunction);
}

void LuaInterface::registerGlobalFunction(const std::string& functionName, const LuaCppFunction& function)
{
    pushCppFunction(function);
    setGlobal(functionName);
}

std::string LuaInterface::keyAsText(int index)
{
    // a number key names the field of its text; any other key the empty one
    return isString(index) ? toString(index) : std::string();
}

bool LuaInterface::pushFieldMethod(const std::string& name)
{
    if (!getMetatable(1)) return false;
    // a normal lookup: the field methods of the base classes answer too
    getField("fieldmethods");
    remove(-2);
    getField(name);
    remove(-2);
    return true;
}

int LuaInterface::luaObjectGetEvent(LuaInterface* lua)
{
    // handle, key: scripts may call the handler themselves, with any number of values
    lua_settop(lua->L, 2);
    const std::string key = lua->keyAsText(2);
    if (!lua->pushFieldMethod("get_" + key)) return 0;
    if (!lua->isNil()) {
        lua->remove(2);
        lua->insert(-2);
        return lua->signalCall(1, 1);
    }
    lua->pop();

    if (const LuaObjectPtr object = lua->toObject(1)) {
        object->luaGetField(key);
        if (!lua->isNil()) return 1;
        lua->pop();
    }

    lua->getMetatable(1);
    lua->getField("methods");
    lua->getField(key);
    return 1;
}

int LuaInterface::luaObjectSetEvent(LuaInterface* lua)
{
    // handle, key, value
    lua_settop(lua->L, 3);
    const std::string key = lua->keyAsText(2);
    if (!lua->pushFieldMethod("set_" + key)) return 0;
    if (!lua->isNil()) {
        lua->remove(2);
        lua->insert(1);
        lua->signalCall(2, 0);
        return 0;
    }
    lua->pop();

    const LuaObjectPtr object = lua->toObject(1);
    if (!object) throw LuaException("attempt to set a field of a handle that holds no object", 0);
    object->luaSetField(key);
    return 0;
}

int LuaInterface::luaObjectEqualEvent(LuaInterface* lua)
{
    lua_settop(lua->L, 2);
    bool equal = false;
    if (lua->isUserdata(1) && lua->isUserdata(2)) equal = lua->toObject(1) == lua->toObject(2);
    lua->pop(2);
    lua->pushBoolean(equal);
    return 1;
}

int LuaInterface::luaCollectObject(lua_State* L)
{
    // scripts can call the collector themselves, with any value: only a handle holds an object
    LuaObjectPtr* slot = objectHandleAt(L, 1);
    lua_settop(L, 0);
    if (!slot || !*slot) return 0;
    // the slot stays as a null pointer; dropping the reference may delete the object
    const LuaObjectPtr object = std::move(*slot);
    --g_lua.m_totalObjRefs;
    return 0;
}

void LuaInterface::raiseReleasedFunction()
{
    pushCString("attempt to call a released native function");
    error();
}

lua_CFunction LuaInterface::takeNativeSlot(NativeInvoker invoker, void* block, int& slot)
{
    if (!s_freeNativeSlots.empty()) {
        slot = s_freeNativeSlots.back();
        s_freeNativeSlots.pop_back();
    } else if (s_untakenNativeSlot < NativeSlotCount) {
        slot = s_untakenNativeSlot++;
    } else {
        return nullptr;
    }
    s_nativeSlots[slot] = {invoker, block};
    return s_nativeSlotFunctions[slot];
}

void LuaInterface::releaseNativeSlot(int slot)
{
    if (slot < 0) return;
    s_nativeSlots[slot] = {[](lua_State*, void*) -> int { g_lua.raiseReleasedFunction(); }, nullptr};
    s_freeNativeSlots.push_back(slot);
}

void LuaInterface::raiseForeignException()
{
    // the script library's own error passes untouched; anything else would lose its message
    if (isScriptError()) throw;
    raiseCppCallFailure("unknown exception");
}

void LuaInterface::throwBadValueCast(int index, const std::type_info& type)
{
    // an argument the script left out is a nil
    const std::string luaType = lua_isnone(L, index) ? "nil" : typeName(index);
    throw LuaBadValueCastException(luaType, stdext::demangle_name(type.name()));
}

void LuaInterface::raiseCppCallFailure(const std::string& what)
{
    pop(stackSize());
    // a script exception (a failed argument cast) already carries its traceback
    std::string message = what;
    if (message.find("stack traceback:") == std::string::npos) message = traceback(message, 0);
    pushString(stdext::format("C++ call failed: %s", message));
    // leaving through the script error lowers the callback depth on the way
    error();
}

int LuaInterface::luaErrorHandler(lua_State*)
{
    std::string error = g_lua.popString();
    if (error.find("stack traceback:") == std::string::npos) error = g_lua.traceback(error, 1);
    g_lua.pushString(error);
    return 1;
}

int LuaInterface::luaPanic(lua_State*)
{
    throw LuaException(g_lua.popString());
}

void LuaInterface::pushCppFunction(const LuaCppFunction& function)
{
    pushNativeFunction(function);
}

void LuaInterface::pushObject(const LuaObjectPtr& object)
{
    new (newUserdata(sizeof(LuaObjectHandle))) LuaObjectHandle{object, &LuaObjectHandle::Tag};
    ++m_totalObjRefs;

    object->luaGetMetatable();
    if (isNil())
        g_logger.fatal(
            stdext::format("metatable for class '%s' not found, did you bind the C++ class?", object->getClassName()));
    setMetatable();
}

LuaObjectPtr LuaInterface::toObject(int index)
{
    LuaObjectPtr* handle = toObjectHandle(index);
    return handle ? *handle : nullptr;
}

LuaObjectPtr LuaInterface::popObject()
{
    LuaObjectPtr object = toObject(-1);
    pop();
    return object;
}

void LuaInterface::loadBuffer(const std::string& buffer, const std::string& source)
{
    if (luaL_loadbuffer(L, buffer.data(), buffer.length(), source.c_str()) != 0) throw LuaException(popString(), 0);
}

void LuaInterface::runBuffer(const std::string& buffer, const std::string& source)
{
    loadBuffer(buffer, source);
    safeCall(0, 0);
}

void LuaInterface::loadScript(const std::string& fileName)
{
    std::string filePath = fileName;
    // with no script running the directory is empty and the name lands at the root
    if (!stdext::starts_with(fileName, "/")) filePath = getCurrentSourcePath(0) + "/" + fileName;
    filePath = g_resources.guessFilePath(filePath, "lua");
    const std::string buffer = g_resources.readFileContents(filePath);
    loadBuffer(buffer, "@" + filePath);
}

void LuaInterface::runScript(const std::string& fileName)
{
    loadScript(fileName);
    safeCall(0, 0);
}

bool LuaInterface::safeRunScript(const std::string& fileName)
{
    try {
        runScript(fileName);
        return true;
    } catch (const stdext::exception& e) {
        g_logger.error(stdext::format("Failed to load script '%s': %s", fileName, e.what()));
        return false;
    }
}

void LuaInterface::loadFunction(const std::string& buffer, const std::string& source)
{
    if (buffer.empty()) {
        pushNil();
        return;
    }
    const std::string chunk = stdext::starts_with(buffer, "function")
                                  ? stdext::format("__func = %s", buffer)
                                  : stdext::format("__func = function(self)\n%s\nend", buffer);
    loadBuffer(chunk, source);
    // what a chunk returns besides would stay on the caller's stack for good
    safeCall(0, 0);
    getGlobal("__func");
    pushNil();
    setGlobal("__func");
}

void LuaInterface::evaluateExpression(const std::string& expression, const std::string& source)
{
    if (expression.empty()) {
        pushNil();
        return;
    }
    loadBuffer(stdext::format("__exp = (%s)", expression), source);
    safeCall(0, 0);
    getGlobal("__exp");
    pushNil();
    setGlobal("__exp");
}

int LuaInterface::newSandboxEnv()
{
    newTable();
    newTable();
    getRef(m_globalEnv);
    setField("__index");
    setMetatable();
    return ref();
}

void LuaInterface::setGlobalEnvironment(int env)
{
    pushThread();
    getRef(env);
    setEnv();
    pop();
}

std::string LuaInterface::popArgumentString()
{
    // popping from an empty frame would take the called function's own slot
    return stackSize() > 0 ? popString() : std::string();
}

std::optional<std::string> LuaInterface::tryLoadScript(const std::string& fileName)
{
    try {
        loadScript(fileName);
        return std::nullopt;
    } catch (const stdext::exception& e) {
        return std::string(e.what());
    }
}

int LuaInterface::luaScriptLoader(lua_State*)
{
    const std::string fileName = g_lua.popArgumentString();
    // require gathers the reasons of every searcher, one per line
    if (const std::optional<std::string> failure = g_lua.tryLoadScript(fileName)) g_lua.pushString("\n\t" + *failure);
    return 1;
}

int LuaInterface::luaDofile(lua_State*)
{
    const std::string fileName = g_lua.popArgumentString();
    if (const std::optional<std::string> failure = g_lua.tryLoadScript(fileName)) {
        g_lua.pushString(*failure);
        g_lua.error();
    }
    // unprotected: an error of the script travels on to the caller of dofile
    g_lua.call(0, LUA_MULTRET);
    return g_lua.stackSize();
}

int LuaInterface::luaLoadfile(lua_State*)
{
    const std::string fileName = g_lua.popArgumentString();
    if (const std::optional<std::string> failure = g_lua.tryLoadScript(fileName)) {
        g_lua.pushNil();
        g_lua.pushString(*failure);
        g_lua.error();
    }
    return 1;
}

int LuaInterface::luaDofiles(lua_State*)
{
    // the arguments are taken from the top: the last ones given count
    std::string contains;
    if (g_lua.stackSize() > 2) contains = g_lua.popString();
    bool recursive = false;
    if (g_lua.stackSize() > 1) recursive = g_lua.popBoolean();
    const std::string directory = g_lua.popArgumentString();
    g_lua.loadFiles(directory, recursive, contains);
    return 0;
}

void LuaInterface::loadFiles(const std::string& directory, bool recursive, const std::string& contains)
{
    for (const std::string& fileName : g_resources.listDirectoryFiles(directory)) {
        const std::string path = directory + "/" + fileName;
        if (recursive && g_resources.directoryExists(path)) {
            loadFiles(path, true, contains);
            continue;
        }
        if (!g_resources.isFileType(fileName, "lua")) continue;
        if (!contains.empty() && fileName.find(contains) == std::string::npos) continue;
        if (const std::optional<std::string> failure = tryLoadScript(path)) {
            pushString(*failure);
            error();
        }
        call(0, 0);
    }
}

int LuaInterface::safeCall(int numArgs, int numRets)
{
    const LuaCallProfile profile(L, numArgs);

    const int previousStackSize = stackSize();
    const int errorHandlerIndex = previousStackSize - numArgs;
    pushCFunction(&LuaInterface::luaErrorHandler);
    insert(errorHandlerIndex);

    const int status = pcall(numArgs, LUA_MULTRET, errorHandlerIndex);
    remove(errorHandlerIndex);
    if (status != 0) throw LuaException(popString());

    int rets = stackSize() - (previousStackSize - numArgs - 1);
    if (numRets != -1) {
        for (; rets < numRets; ++rets)
            pushNil();
        for (; rets > numRets; --rets)
            pop();
    }
    return rets;
}

int LuaInterface::signalCall(int numArgs, int numRets)
{
    const int funcIndex = -numArgs - 1;
    try {
        if (isFunction(funcIndex)) {
            const int rets = safeCall(numArgs);
            if (numRets != -1 && rets != numRets)
                throw LuaException("function call didn't return the expected number of results", 0);
            return rets;
        }
        if (isTable(funcIndex)) {
            const bool done = signalCallFunctionsOf(numArgs);
            pop(numArgs + 1);
            if (numRets == -1 || numRets == 1) {
                pushBoolean(done);
                return 1;
            }
            for (int i = 0; i < numRets; ++i)
                pushNil();
            return numRets;
        }
        if (isNil(funcIndex)) {
            pop(numArgs + 1);
            for (int i = 0; i < numRets; ++i)
                pushNil();
            return numRets < 0 ? 0 : numRets;
        }
        throw LuaException("attempt to call a non function value", 0);
    } catch (const stdext::exception& e) {
        g_logger.error(stdext::format("protected lua call failed: %s", e.what()));
    }
    for (int i = 0; i < numRets; ++i)
        pushNil();
    return numRets < 0 ? 0 : numRets;
}

bool LuaInterface::signalCallFunctionsOf(int numArgs)
{
    // table, arguments..., then key and value while walking
    pushNil();
    while (next(-numArgs - 2)) {
        if (!isFunction()) throw LuaException("attempt to call a non function", 0);
        for (int i = 0; i < numArgs; ++i)
            pushValue(-numArgs - 2);
        const int rets = safeCall(numArgs);
        if (rets == 1) {
            if (popBoolean()) {
                pop();
                return true;
            }
        } else if (rets != 0) {
            throw LuaException("function call didn't return the expected number of results", 0);
        }
    }
    return false;
}

std::string LuaInterface::traceback(const std::string& message, int level)
{
    getGlobal("debug");
    getField("traceback");
    remove(-2);
    pushString(message);
    pushInteger(level);
    call(2, 1);
    return popString();
}

void LuaInterface::throwError(const std::string& message)
{
    if (m_cppCallbackDepth > 0) {
        pushString(message);
        error();
    }
    throw stdext::exception(message);
}

std::string LuaInterface::functionSourcePath()
{
    lua_Debug ar;
    lua_getinfo(L, ">Sn", &ar);
    if (!ar.source || ar.source[0] != '@') return {};
    std::string path = ar.source + 1;
    const std::size_t lastSlash = path.rfind('/');
    if (lastSlash != std::string::npos) path.resize(lastSlash);
    const std::size_t lastColon = path.rfind(':');
    if (lastColon != std::string::npos) path.resize(lastColon);
    return path;
}

std::string LuaInterface::getCurrentSourcePath(int level)
{
    if (!L) return {};
    // the call stack is finite: getStackFunction gives nil past its end
    for (;; ++level) {
        getStackFunction(level);
        if (isNil()) {
            pop();
            return {};
        }
        if (isFunction() && !isCFunction()) return functionSourcePath();
        pop();
    }
}

void LuaInterface::getStackFunction(int level)
{
    lua_Debug ar;
    if (lua_getstack(L, level, &ar) == 1)
        lua_getinfo(L, "f", &ar);
    else
        pushNil();
}

void* LuaInterface::getUpvalueUserdata()
{
    return lua_touserdata(L, lua_upvalueindex(1));
}

void LuaInterface::error()
{
    lua_error(L);
    __builtin_unreachable();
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
