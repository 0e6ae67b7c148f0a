#pragma once

#include "foundation/LuaObject.h"
#include "foundation/stdext/demangle.h"
#include "script/LuaClassFieldNames.h"
#include "script/LuaException.h"

#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>

#include <lua.hpp>

using LuaCFunction = lua_CFunction;

class LuaInterface;
// A native function as scripts see it: reads its arguments from the call frame, pushes its
// results and returns how many.
using LuaCppFunction = std::function<int(LuaInterface*)>;

// The userdata block of a script handle of a native object. Scripts can give any userdata any
// metatable (the debug library is theirs) but never write a userdata's bytes: a block of this
// size whose tag is the address of Tag is a handle, and only then is its object read.
struct LuaObjectHandle {
    LuaObjectPtr object;
    const void* tag;

    static const char Tag;
};

// The script engine: one Lua state and a typed layer over its C API. Everything runs on the
// main thread, on the stack of the current frame.
class LuaInterface
{
public:
    // runs the native function whose userdata block it is given
    using NativeInvoker = int (*)(lua_State* L, void* block);

    LuaInterface() = default;
    LuaInterface(const LuaInterface&) = delete;
    LuaInterface& operator=(const LuaInterface&) = delete;

    void init();
    void terminate();
    // Two full collections; a call made while one runs returns at once. A script finalizer that
    // fails throws LuaException, which the application's shutdown logs before it goes on.
    void collectGarbage();
    bool isRunning() const { return L != nullptr; }

    // classes, singletons and functions seen by scripts
    void registerSingletonClass(const std::string& className);
    void registerClass(const std::string& className, const std::string& baseClass = "LuaObject");
    void registerClassStaticFunction(const std::string& className, const std::string& functionName,
                                     const LuaCppFunction& function);
    void registerClassMemberFunction(const std::string& className, const std::string& functionName,
                                     const LuaCppFunction& function);
    void registerClassMemberField(const std::string& className, const std::string& field,
                                  const LuaCppFunction& getFunction, const LuaCppFunction& setFunction);
    void registerGlobalFunction(const std::string& functionName, const LuaCppFunction& function);

    // typed forms over the above, by the templates of script/LuaBinder.h
    template <class C, class B = LuaObject> void registerClass();
    template <class C>
    void registerClassStaticFunction(const std::string& functionName, const LuaCppFunction& function);
    template <class C>
    void registerClassMemberFunction(const std::string& functionName, const LuaCppFunction& function);
    template <class C, typename F> void bindClassStaticFunction(const std::string& functionName, const F& function);
    template <class C, typename F> void bindClassMemberFunction(const std::string& functionName, F function);
    template <typename F, class C>
    void bindSingletonFunction(const std::string& globalName, const std::string& functionName, F function, C* instance);
    template <typename F> void bindGlobalFunction(const std::string& functionName, const F& function);

    // compiles the text and leaves the chunk on the stack
    void loadBuffer(const std::string& buffer, const std::string& source);
    void runBuffer(const std::string& buffer, const std::string& source);

    // Script files of the resource system. A name without a leading "/" is relative to the
    // directory of the calling script; ".lua" is added when missing. The chunk is named "@" +
    // the full path, so the functions it defines know where they came from.
    void loadScript(const std::string& fileName);
    void runScript(const std::string& fileName);
    // logs the failure instead of throwing it
    bool safeRunScript(const std::string& fileName);
    // A function of one parameter, self, from a statement list, or the function a text starting
    // with "function" defines; nil for an empty text.
    void loadFunction(const std::string& buffer, const std::string& source);
    // the value of the expression, nil for an empty text
    void evaluateExpression(const std::string& expression, const std::string& source);

    // Environments: a sandbox is a table whose reads fall through to the global environment and
    // whose writes stay in it. Chunks compiled while one is in force keep it.
    int newSandboxEnv();
    void setGlobalEnvironment(int env);
    void resetGlobalEnvironment() { setGlobalEnvironment(m_globalEnv); }

    // calls into scripts
    // protected call of the value below the arguments; leaves numRets results (all for -1)
    int safeCall(int numArgs = 0, int numRets = -1);
    // calls a function, every function of a table, or nothing for nil; logs failures
    int signalCall(int numArgs = 0, int numRets = -1);

    // global[field](args...), when it exists
    template <typename... T>
    int luaCallGlobalField(const std::string& global, const std::string& field, const T&... args);
    template <typename... T>
    void callGlobalField(const std::string& global, const std::string& field, const T&... args);
    template <typename R, typename... T>
    R callGlobalField(const std::string& global, const std::string& field, const T&... args);
    // the last of numRets results as an R (R's default when there is none), all of them popped
    template <class R> R popCallResult(int numRets);

    // values in both directions, by the conversions of script/LuaValueCasts.h
    template <typename... T> int pushValues(const T&... values);
    template <class T> T castValue(int index = -1);
    template <class T> T popValue();

    void pushCppFunction(const LuaCppFunction& function);
    void pushObject(const LuaObjectPtr& object);
    // False when a read of the field through a handle of the object can only give nil: nothing is
    // stored under the name in the object's field table, in any class table or as a getter. Kept
    // true as scripts store into objects and class tables, also through rawset.
    bool mayFindField(const LuaObject& object, const LuaFieldName& field) const
    {
        return object.mayHaveLuaField(field) || m_classFieldNames.mayHold(field, LuaClassFieldNames::Readable);
    }
    // the object of a handle; null for any other value
    LuaObjectPtr toObject(int index = -1);
    // the slot of a handle of this engine; null for any other value, also other userdata
    LuaObjectPtr* toObjectHandle(int index = -1);
    LuaObjectPtr popObject();

    // debugging
    std::string traceback(const std::string& message = "", int level = 0);
    // raised as a script error inside a native callback, thrown as stdext::exception outside
    [[noreturn]] void throwError(const std::string& message);
    std::string functionSourcePath();
    std::string getCurrentSourcePath(int level = 0);
    void getStackFunction(int level = 0);
    void* getUpvalueUserdata();
    int getCallbackDepth() const { return m_cppCallbackDepth; }

    // protected and unprotected calls, raw
    int pcall(int numArgs = 0, int numRets = 0, int errorFuncIndex = 0);
    void call(int numArgs = 0, int numRets = 0);
    [[noreturn]] void error();

    // references
    int ref();
    // stores the value on top in the weak table under a new id, which it returns
    int weakRef();
    // ids run 1 .. 2147483646, then 0, 1 ... again
    static int nextWeakRefId(int id);
    void unref(int ref);
    void getRef(int ref);
    void getWeakRef(int weakRef);

    // tables
    void getField(const char* key, int index = -1);
    void getField(const std::string& key, int index = -1) { getField(key.c_str(), index); }
    // pops the value on top into the table at index
    void setField(const char* key, int index = -2);
    void setField(const std::string& key, int index = -2) { setField(key.c_str(), index); }
    void getTable(int index = -1);
    void setTable(int index = -1);
    void clearTable(int index = -1);
    void getEnv(int index = -1);
    bool setEnv(int index = -2);
    void getGlobal(const std::string& key);
    void getGlobalField(const std::string& globalKey, const std::string& fieldKey);
    void setGlobal(const std::string& key);
    void rawGet(int index = -1);
    void rawGeti(int n, int index = -1);
    void rawSet(int index = -3);
    void rawSeti(int n, int index = -2);
    void newTable();
    void createTable(int narr, int nrec);
    void* newUserdata(int size);
    // pushes nothing and returns false when the value has no metatable
    bool getMetatable(int index = -1);
    void setMetatable(int index = -2);

    // stack
    // room for n more values; false when the stack cannot grow that far
    bool checkStack(int n);
    void pop(int n = 1);
    bool next(int index = -2);
    void insert(int index);
    void remove(int index);
    void pushValue(int index = -1);
    int getTop();
    int stackSize() { return getTop(); }
    void setTop(int index);

    void pushNil();
    void pushInteger(long v);
    void pushNumber(double v);
    void pushBoolean(bool v);
    void pushCString(const char* v);
    void pushString(std::string_view v);
    void pushLightUserdata(void* p);
    void pushThread();
    void pushCFunction(LuaCFunction func, int n = 0);

    bool popBoolean();
    long popInteger();
    double popNumber();
    std::string popString();
    void* popUserdata();

    bool isNil(int index = -1);
    // also true past the top of the frame, where a missing argument would be
    bool isNoneOrNil(int index = -1);
    bool isBoolean(int index = -1);
    bool isNumber(int index = -1);
    bool isString(int index = -1);
    bool isTable(int index = -1);
    bool isFunction(int index = -1);
    bool isCFunction(int index = -1);
    bool isUserdata(int index = -1);
    std::string typeName(int index = -1);

    bool toBoolean(int index = -1);
    long toInteger(int index = -1);
    double toNumber(int index = -1);
    const char* toCString(int index = -1);
    std::string toString(int index = -1);
    void* toUserdata(int index = -1);

private:
    // the object hook and the base class of every bound class
    void initObjects();
    // native object handles
    static int luaObjectGetEvent(LuaInterface* lua);
    static int luaObjectSetEvent(LuaInterface* lua);
    static int luaObjectEqualEvent(LuaInterface* lua);
    // The key at index 2 of a handler of handles, as the text that replaces it there: a number becomes its
    // text, any other key the empty text, and a text ends at its first zero byte.
    LuaFieldName handlerKey();
    // The field method of that kind, prefix and the key at index 2, from the metatable on top,
    // when the class tables may hold one; false, with nothing pushed, when there is none.
    bool pushFieldMethod(const LuaFieldName& key, LuaClassFieldNames::Kind kind, const char* prefix);

    // The class tables and field-method tables tell their new keys to m_classFieldNames through
    // their metatables; rawset tells it too, and a script that replaces the metatable of one of
    // them (or takes the registry, where the objects' field tables live) ends the tracking.
    void watchClassTable(int table, const std::string& baseTable, lua_CFunction newIndex);
    void replaceTableWriters();
    // what the metatable of the value at index says it is: a class table, a field-method table,
    // or neither (0)
    static lua_CFunction classTableKind(lua_State* L, int index);
    static void noteClassTableKey(lua_State* L, lua_CFunction kind, int keyIndex);
    // of a class table, or of a field-method table
    template <bool FieldMethods> static int luaClassTableNewIndex(lua_State* L);
    static int luaRawset(lua_State* L);
    static int luaSetmetatable(lua_State* L);
    static int luaDebugSetmetatable(lua_State* L);
    static int luaDebugGetregistry(lua_State* L);

    [[noreturn, gnu::cold, gnu::noinline]] void throwBadValueCast(int index, const std::type_info& type);

    // A native function lives in the userdata block of its handle, which the closure that runs it
    // keeps as its one upvalue. Each kind of callable has an invoker of its own, so that a bound
    // call runs the binder's adapter inline. Each closure's C function is one of a table that
    // differ only in the slot they read the invoker and block from: a call finds its block without
    // going through the upvalue. When the slots run out, the closure reads its upvalue instead.
    template <class F> struct NativeFunction {
        F function;
        int slot = -1;
        bool released = false;
    };
    template <class F> void pushNativeFunction(F function);
    template <class F> static int invokeNativeFunction(lua_State* L, void* block);
    template <class F> static int luaNativeFunctionCallback(lua_State* L);
    template <class F> static int luaCollectNativeFunction(lua_State* L);
    template <class F> void storeNativeFunction(const std::string& globalName, const std::string& key, F function);
    // the C function of a free slot, which then runs the invoker with the block; null when none
    // is left
    static lua_CFunction takeNativeSlot(NativeInvoker invoker, void* block, int& slot);
    // a released slot raises the released-function error until it is taken again
    static void releaseNativeSlot(int slot);
    // the global table that key is bound into; throws when there is no such table
    void pushGlobalTable(const std::string& globalName, const std::string& key);
    [[noreturn, gnu::cold, gnu::noinline]] void raiseReleasedFunction();
    [[noreturn, gnu::cold, gnu::noinline]] void raiseCppCallFailure(const std::string& what);
    // inside a handler of an exception of no standard type
    [[noreturn, gnu::cold, gnu::noinline]] void raiseForeignException();
    static int luaCollectObject(lua_State* L);
    static int luaErrorHandler(lua_State* L);
    // the script globals that load script files, and the searcher that require asks last
    static int luaScriptLoader(lua_State* L);
    static int luaDofile(lua_State* L);
    static int luaLoadfile(lua_State* L);
    static int luaDofiles(lua_State* L);
    void loadFiles(const std::string& directory, bool recursive, const std::string& contains);
    // the last argument as text; a missing one reads as nil does: empty
    std::string popArgumentString();
    // loadScript; a system exception is returned as its message, with nothing pushed
    std::optional<std::string> tryLoadScript(const std::string& fileName);
    static int luaPanic(lua_State* L);
    // calls each function of the table below the arguments until one returns true
    bool signalCallFunctionsOf(int numArgs);

    // the slot of a handle on the stack of L (a finalizer may run on any thread's stack)
    static LuaObjectPtr* objectHandleAt(lua_State* L, int index);

    lua_State* L = nullptr;
    int m_weakTableRef = 0;
    int m_cppCallbackDepth = 0;
    int m_totalObjRefs = 0;
    int m_totalFuncRefs = 0;
    int m_globalEnv = 0;
    LuaClassFieldNames m_classFieldNames;
};

extern LuaInterface g_lua;

// The thin calls of the C API, inline: every bound call runs through several of them.
inline int LuaInterface::pcall(int numArgs, int numRets, int errorFuncIndex)
{
    return lua_pcall(L, numArgs, numRets, errorFuncIndex);
}

inline void LuaInterface::call(int numArgs, int numRets)
{
    lua_call(L, numArgs, numRets);
}

inline int LuaInterface::ref()
{
    return luaL_ref(L, LUA_REGISTRYINDEX);
}

inline void LuaInterface::unref(int ref)
{
    if (ref >= 0 && L) luaL_unref(L, LUA_REGISTRYINDEX, ref);
}

inline void LuaInterface::getRef(int ref)
{
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
}

inline void LuaInterface::getField(const char* key, int index)
{
    lua_getfield(L, index, key);
}

inline void LuaInterface::setField(const char* key, int index)
{
    lua_setfield(L, index, key);
}

inline void LuaInterface::getTable(int index)
{
    lua_gettable(L, index);
}

inline void LuaInterface::setTable(int index)
{
    lua_settable(L, index);
}

inline void LuaInterface::getEnv(int index)
{
    lua_getfenv(L, index);
}

inline bool LuaInterface::setEnv(int index)
{
    return lua_setfenv(L, index) != 0;
}

inline void LuaInterface::getGlobal(const std::string& key)
{
    lua_getfield(L, LUA_GLOBALSINDEX, key.c_str());
}

inline void LuaInterface::setGlobal(const std::string& key)
{
    lua_setfield(L, LUA_GLOBALSINDEX, key.c_str());
}

inline void LuaInterface::rawGet(int index)
{
    lua_rawget(L, index);
}

inline void LuaInterface::rawGeti(int n, int index)
{
    lua_rawgeti(L, index, n);
}

inline void LuaInterface::rawSet(int index)
{
    lua_rawset(L, index);
}

inline void LuaInterface::rawSeti(int n, int index)
{
    lua_rawseti(L, index, n);
}

inline void LuaInterface::newTable()
{
    lua_createtable(L, 0, 0);
}

inline void LuaInterface::createTable(int narr, int nrec)
{
    lua_createtable(L, narr, nrec);
}

inline void* LuaInterface::newUserdata(int size)
{
    return lua_newuserdata(L, size);
}

inline bool LuaInterface::getMetatable(int index)
{
    return lua_getmetatable(L, index) != 0;
}

inline void LuaInterface::setMetatable(int index)
{
    lua_setmetatable(L, index);
}

inline bool LuaInterface::checkStack(int n)
{
    return lua_checkstack(L, n) != 0;
}

inline void LuaInterface::pop(int n)
{
    if (n > 0) lua_settop(L, -n - 1);
}

inline bool LuaInterface::next(int index)
{
    return lua_next(L, index) != 0;
}

inline void LuaInterface::insert(int index)
{
    lua_insert(L, index);
}

inline void LuaInterface::remove(int index)
{
    lua_remove(L, index);
}

inline void LuaInterface::pushValue(int index)
{
    lua_pushvalue(L, index);
}

inline int LuaInterface::getTop()
{
    return lua_gettop(L);
}

inline void LuaInterface::setTop(int index)
{
    lua_settop(L, index);
}

inline void LuaInterface::pushNil()
{
    lua_pushnil(L);
}

inline void LuaInterface::pushInteger(long v)
{
    lua_pushinteger(L, v);
}

inline void LuaInterface::pushNumber(double v)
{
    lua_pushnumber(L, v);
}

inline void LuaInterface::pushBoolean(bool v)
{
    lua_pushboolean(L, v);
}

inline void LuaInterface::pushCString(const char* v)
{
    lua_pushstring(L, v);
}

inline void LuaInterface::pushString(std::string_view v)
{
    lua_pushlstring(L, v.data(), v.length());
}

inline void LuaInterface::pushLightUserdata(void* p)
{
    lua_pushlightuserdata(L, p);
}

inline void LuaInterface::pushThread()
{
    lua_pushthread(L);
}

inline void LuaInterface::pushCFunction(LuaCFunction func, int n)
{
    lua_pushcclosure(L, func, n);
}

inline bool LuaInterface::popBoolean()
{
    const bool v = toBoolean(-1);
    pop();
    return v;
}

inline long LuaInterface::popInteger()
{
    const long v = toInteger(-1);
    pop();
    return v;
}

inline double LuaInterface::popNumber()
{
    const double v = toNumber(-1);
    pop();
    return v;
}

inline std::string LuaInterface::popString()
{
    std::string v = toString(-1);
    pop();
    return v;
}

inline void* LuaInterface::popUserdata()
{
    void* v = toUserdata(-1);
    pop();
    return v;
}

inline bool LuaInterface::isNil(int index)
{
    return lua_isnil(L, index);
}

inline bool LuaInterface::isNoneOrNil(int index)
{
    return lua_isnoneornil(L, index);
}

inline bool LuaInterface::isBoolean(int index)
{
    return lua_isboolean(L, index);
}

inline bool LuaInterface::isNumber(int index)
{
    return lua_isnumber(L, index);
}

inline bool LuaInterface::isString(int index)
{
    return lua_isstring(L, index);
}

inline bool LuaInterface::isTable(int index)
{
    return lua_istable(L, index);
}

inline bool LuaInterface::isFunction(int index)
{
    return lua_isfunction(L, index);
}

inline bool LuaInterface::isCFunction(int index)
{
    return lua_iscfunction(L, index);
}

inline bool LuaInterface::isUserdata(int index)
{
    return lua_isuserdata(L, index);
}

inline bool LuaInterface::toBoolean(int index)
{
    return lua_toboolean(L, index) != 0;
}

inline long LuaInterface::toInteger(int index)
{
    return lua_tointeger(L, index);
}

inline double LuaInterface::toNumber(int index)
{
    return lua_tonumber(L, index);
}

inline const char* LuaInterface::toCString(int index)
{
    return lua_tostring(L, index);
}

inline void* LuaInterface::toUserdata(int index)
{
    return lua_touserdata(L, index);
}

inline LuaObjectPtr* LuaInterface::objectHandleAt(lua_State* L, int index)
{
    // a light userdata has no length
    auto* handle = static_cast<LuaObjectHandle*>(lua_touserdata(L, index));
    if (!handle || lua_objlen(L, index) != sizeof(LuaObjectHandle)) return nullptr;
    return handle->tag == &LuaObjectHandle::Tag ? &handle->object : nullptr;
}

inline LuaObjectPtr* LuaInterface::toObjectHandle(int index)
{
    return objectHandleAt(L, index);
}

template <class F> void LuaInterface::pushNativeFunction(F function)
{
    static_assert(alignof(NativeFunction<F>) <= alignof(void*), "userdata blocks are aligned for pointers only");
    auto* block = new (newUserdata(sizeof(NativeFunction<F>))) NativeFunction<F>{std::move(function)};
    ++m_totalFuncRefs;

    newTable();
    pushCFunction(&LuaInterface::luaCollectNativeFunction<F>);
    setField("__gc");
    setMetatable();

    const lua_CFunction slotFunction = takeNativeSlot(&LuaInterface::invokeNativeFunction<F>, block, block->slot);
    pushCFunction(slotFunction ? slotFunction : &LuaInterface::luaNativeFunctionCallback<F>, 1);
}

template <class F> int LuaInterface::invokeNativeFunction(lua_State*, void* block)
{
    auto* handle = static_cast<NativeFunction<F>*>(block);
    // leaving through a script error lowers the depth on the way
    struct DepthScope {
        DepthScope() { ++g_lua.m_cppCallbackDepth; }
        ~DepthScope() { --g_lua.m_cppCallbackDepth; }
    } depth;
    try {
        return handle->function(&g_lua);
    } catch (const std::exception& e) {
        g_lua.raiseCppCallFailure(e.what());
    } catch (...) {
        g_lua.raiseForeignException();
    }
}

template <class F> int LuaInterface::luaNativeFunctionCallback(lua_State* L)
{
    auto* handle = static_cast<NativeFunction<F>*>(lua_touserdata(L, lua_upvalueindex(1)));
    // while the state closes, a script finalizer may call a function whose handle went first
    if (handle->released) g_lua.raiseReleasedFunction();
    return invokeNativeFunction<F>(L, handle);
}

template <class F> int LuaInterface::luaCollectNativeFunction(lua_State* L)
{
    auto* handle = static_cast<NativeFunction<F>*>(lua_touserdata(L, 1));
    lua_settop(L, 0);
    if (!handle || handle->released) return 0;
    releaseNativeSlot(handle->slot);
    std::destroy_at(&handle->function);
    handle->released = true;
    --g_lua.m_totalFuncRefs;
    return 0;
}

template <class F>
void LuaInterface::storeNativeFunction(const std::string& globalName, const std::string& key, F function)
{
    pushGlobalTable(globalName, key);
    pushNativeFunction(std::move(function));
    setField(key);
    pop();
}

// The value conversions and binding templates, and the calls built on them.
#include "foundation/Logger.h"
#include "foundation/stdext/format.h"
// the conversions first: the binding templates use them
#include "script/LuaValueCasts.h"

#include "script/LuaBinder.h"

template <typename... T> int LuaInterface::pushValues(const T&... values)
{
    int pushed = 0;
    ((pushed += push_luavalue(values)), ...);
    return pushed;
}

// Every argument of every bound call comes through here: kept inline, its failure out of line.
template <class T> [[gnu::always_inline]] inline T LuaInterface::castValue(int index)
{
    T o{};
    if (!luavalue_cast(index, o)) [[unlikely]]
        throwBadValueCast(index, typeid(T));
    return o;
}

template <class T> T LuaInterface::popValue()
{
    T o = castValue<T>(-1);
    pop();
    return o;
}

template <class R> R LuaInterface::popCallResult(int numRets)
{
    R result{};
    if (numRets <= 0) return result;
    // the caller of an event gets its default value for a result of the wrong kind
    try {
        result = castValue<R>(-1);
    } catch (const LuaBadValueCastException& e) {
        g_logger.error(stdext::format("protected lua call failed: %s", e.what()));
    }
    pop(numRets);
    return result;
}

template <typename... T>
int LuaInterface::luaCallGlobalField(const std::string& global, const std::string& field, const T&... args)
{
    getGlobalField(global, field);
    if (isNil()) {
        pop();
        return 0;
    }
    const int numArgs = pushValues(args...);
    return signalCall(numArgs);
}

template <typename... T>
void LuaInterface::callGlobalField(const std::string& global, const std::string& field, const T&... args)
{
    pop(luaCallGlobalField(global, field, args...));
}

template <typename R, typename... T>
R LuaInterface::callGlobalField(const std::string& global, const std::string& field, const T&... args)
{
    return popCallResult<R>(luaCallGlobalField(global, field, args...));
}

template <typename... T> struct LuaFieldCall {
    static int luaCall(LuaObject& object, const LuaFieldName& field, const T&... args)
    {
        // most events have no handler anywhere: no handle is made for them, and the caller's
        // code stays that of a test and a jump
        if (!g_lua.mayFindField(object, field)) [[likely]]
            return 0;
        return lookUpAndCall(object, field.view(), args...);
    }

    [[gnu::noinline]] static int lookUpAndCall(LuaObject& object, std::string_view field, const T&... args)
    {
        // an object may keep its fields' bits past the state that held them
        if (!g_lua.isRunning()) return 0;
        // through the handle's index handler: a field method, the object's own field, then its class's
        g_lua.pushObject(LuaObjectPtr(&object));
        g_lua.pushString(field);
        g_lua.getTable(-2);
        if (g_lua.isNil()) {
            g_lua.pop(2);
            return 0;
        }
        // the handle becomes the first argument: handlers get the object as self
        g_lua.insert(-2);
        const int numArgs = g_lua.pushValues(args...);
        return g_lua.signalCall(numArgs + 1);
    }

    static void call(LuaObject& object, const LuaFieldName& field, const T&... args)
    {
        g_lua.pop(luaCall(object, field, args...));
    }

    template <typename R> static R callFor(LuaObject& object, const LuaFieldName& field, const T&... args)
    {
        return g_lua.popCallResult<R>(luaCall(object, field, args...));
    }
};
