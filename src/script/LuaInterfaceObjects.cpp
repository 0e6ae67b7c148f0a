/*
 * Makes native objects usable from scripts. registerClass builds the global tables and the
 * metatable of a class; pushObject wraps an object in a userdata handle with that metatable, whose
 * events then answer reads, writes, comparison and collection. A read tries a getter, then the
 * object's own fields, then the class methods. The names stored in class tables are also noted in
 * m_classFieldNames, which lets the events skip lookups that cannot succeed. Every way of changing
 * a class table must therefore note the name or make the filter hold everything.
 */
#include "script/LuaInterface.h"

#include "foundation/Logger.h"
#include "foundation/stdext/format.h"

#include <lua.hpp>

#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <utility>

const char LuaObjectHandle::Tag = 0;

namespace
{
// Field tables and metatables of script-visible objects live in this engine's registry.
class ObjectHook final : public LuaObjectHook
{
public:
    int newTableRef() override
    {
        g_lua.newTable();
        return g_lua.ref();
    }
    // Takes the value from the top of the stack, so the caller ends up one value lower.
    void setRefField(int tableRef, std::string_view key) override
    {
        // table, value, key
        g_lua.getRef(tableRef);
        g_lua.insert(-2);
        g_lua.pushString(key);
        g_lua.insert(-2);
        g_lua.setTable(-3);
        g_lua.pop();
    }
    void pushRefField(int tableRef, std::string_view key) override
    {
        g_lua.getRef(tableRef);
        g_lua.pushString(key);
        g_lua.getTable(-2);
        g_lua.remove(-2);
    }
    bool hasRefField(int tableRef, std::string_view key) override
    {
        pushRefField(tableRef, key);
        // Only nil counts as absent; a field holding false is present.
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
} // namespace

// Scripts reach every native object through a handle whose class sits on LuaObject's.
void LuaInterface::initObjects()
{
    LuaObject::installHook(&s_objectHook);
    // Cleared before the first class table exists: clearing later would drop names already noted,
    // and lookups of bound methods would be skipped.
    m_classFieldNames.clear();
    replaceTableWriters();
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

void LuaInterface::registerSingletonClass(const std::string& className)
{
    newTable();
    setGlobal(className);
}

// For a class Foo this creates the globals Foo, Foo_fieldmethods and Foo_mt. The base class has to
// be registered earlier, because its tables are fetched here and a missing one leaves the class
// without inheritance.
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

    // LuaObject is the root; giving it a base would link its table to itself.
    const bool inherits = !className.empty() && className != "LuaObject";
    watchClassTable(klass, inherits ? baseClass : std::string(), &LuaInterface::luaClassTableNewIndex<false>);
    watchClassTable(klassFieldMethods, inherits ? baseClass + "_fieldmethods" : std::string(),
                    &LuaInterface::luaClassTableNewIndex<true>);
    pop(3);
}

// Gives a class table its own metatable: __index leads to the base's table, __newindex notes new
// names.
void LuaInterface::watchClassTable(int table, const std::string& baseTable, lua_CFunction newIndex)
{
    newTable();
    if (!baseTable.empty()) {
        getGlobal(baseTable);
        // a base that is no class table of this engine may answer anything
        if (isTable() && classTableKind(L, -1) != newIndex) m_classFieldNames.holdEverything();
        setField("__index");
    }
    // Pushed as a plain C function because classTableKind recognises a class table by this very
    // pointer.
    pushCFunction(newIndex);
    setField("__newindex");
    setMetatable(table);
}

// Leaves the table on the stack on success; on failure the stack is back as it was before the
// exception.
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

// A field named size is stored as get_size and set_size, the names the object events build from
// the key. An empty function is skipped, so a field can have just one of the two.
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

// Brings the key in stack slot 2 into the same form as the returned name, since later lookups use
// both. Numbers become text, and other types are replaced by the literal pushed below.
LuaFieldName LuaInterface::handlerKey()
{
    std::size_t length = 0;
    // a number turns into its text in its place
    const int type = lua_type(L, 2);
    const char* text = type == LUA_TSTRING || type == LUA_TNUMBER ? lua_tolstring(L, 2, &length) : nullptr;
    if (!text) {
        lua_pushliteral(L, "");
        lua_replace(L, 2);
        return LuaFieldName(std::string_view());
    }
    // The name ends at its first zero byte: a key of four bytes with a zero in third place becomes
    // its first two, in the slot as well.
    const std::size_t upToZero = std::strlen(text);
    if (upToZero != length) {
        lua_pushlstring(L, text, upToZero);
        lua_replace(L, 2);
        text = lua_tostring(L, 2);
    }
    return LuaFieldName(std::string_view(text, upToZero));
}

// Expects the metatable on top and the key in slot 2. It leaves the method on top when found,
// otherwise the stack is unchanged.
bool LuaInterface::pushFieldMethod(const LuaFieldName& key, LuaClassFieldNames::Kind kind, const char* prefix)
{
    // A no from the filter is final, while a yes only means that the lookup is worth doing.
    if (!m_classFieldNames.mayHold(key, kind)) return false;
    // a normal lookup: the field methods of the base classes answer too
    getField("fieldmethods");
    pushCString(prefix);
    pushValue(2);
    lua_concat(L, 2);
    getTable(-2);
    remove(-2);
    if (!isNil()) return true;
    pop();
    return false;
}

int LuaInterface::luaObjectGetEvent(LuaInterface* lua)
{
    // handle, key: scripts may call the handler themselves, with any number of values
    lua_settop(lua->L, 2);
    const LuaFieldName key = lua->handlerKey();
    // Without a metatable there is nothing to look in, and returning no values gives the script
    // nil.
    if (!lua->getMetatable(1)) return 0;
    // The stack is now handle, key, metatable, getter. Inserting the getter at 1 and popping two
    // leaves getter and handle, as signalCall expects.
    if (lua->pushFieldMethod(key, LuaClassFieldNames::Getter, "get_")) {
        // the getter with the handle alone
        lua->insert(1);
        lua->pop(2);
        return lua->signalCall(1, 1);
    }

    const LuaObjectPtr object = lua->toObject(1);
    // Once the class filter holds everything, the object's own quick check is no longer relied on
    // and the field is looked up.
    if (object && (object->mayHaveLuaField(key) || lua->m_classFieldNames.holdsEverything())) {
        object->luaGetField(key.view());
        // A field set on the object hides a class method of the same name; nil falls through to
        // the methods.
        if (!lua->isNil()) return 1;
        lua->pop();
    }

    if (!lua->m_classFieldNames.mayHold(key, LuaClassFieldNames::Readable)) {
        lua->pushNil();
        return 1;
    }
    lua->getField("methods");
    // The metatable's methods table is searched with a normal lookup, so methods of the base
    // classes are found too.
    lua->pushValue(2);
    lua->getTable(-2);
    return 1;
}

int LuaInterface::luaObjectSetEvent(LuaInterface* lua)
{
    // handle, key, value
    lua_settop(lua->L, 3);
    const LuaFieldName key = lua->handlerKey();
    if (!lua->getMetatable(1)) return 0;
    // The stack is handle, key, value, metatable, setter. Position 4 must go before 2, or the
    // numbers would shift; the result is setter, handle, value.
    if (lua->pushFieldMethod(key, LuaClassFieldNames::Setter, "set_")) {
        // the setter with the handle and the value
        lua->remove(4);
        lua->remove(2);
        lua->insert(1);
        lua->signalCall(2, 0);
        return 0;
    }
    // Removes the metatable, so that the value is on top for luaSetField.
    lua->pop();

    const LuaObjectPtr object = lua->toObject(1);
    if (!object) throw LuaException("attempt to set a field of a handle that holds no object", 0);
    object->luaSetField(key.view());
    return 0;
}

// Returns the __newindex function that marks the table as a method or field method table, or null
// for anything else. The stack ends as it began.
lua_CFunction LuaInterface::classTableKind(lua_State* L, int index)
{
    if (!lua_istable(L, index) || !lua_getmetatable(L, index)) return nullptr;
    lua_pushliteral(L, "__newindex");
    // A raw read, so no metamethod of the metatable can answer or run.
    lua_rawget(L, -2);
    const lua_CFunction newIndex = lua_tocfunction(L, -1);
    lua_pop(L, 2);
    return newIndex == &LuaInterface::luaClassTableNewIndex<false> || newIndex == &LuaInterface::luaClassTableNewIndex<true>
               ? newIndex
               : nullptr;
}

void LuaInterface::noteClassTableKey(lua_State* L, lua_CFunction kind, int keyIndex)
{
    // a key of another type never answers the text of a handle's lookup
    if (!kind || lua_type(L, keyIndex) != LUA_TSTRING) return;
    std::size_t length = 0;
    const char* key = lua_tolstring(L, keyIndex, &length);
    if (kind == &LuaInterface::luaClassTableNewIndex<false>)
        g_lua.m_classFieldNames.addMethod(std::string_view(key, length));
    else
        g_lua.m_classFieldNames.addFieldMethod(std::string_view(key, length));
}

// Runs only for absent keys. Overwriting an existing one needs no note, since its name was noted
// when it was added.
template <bool FieldMethods> int LuaInterface::luaClassTableNewIndex(lua_State* L)
{
    // table, key, value: a key the table does not hold yet
    noteClassTableKey(L, &LuaInterface::luaClassTableNewIndex<FieldMethods>, 2);
    lua_settop(L, 3);
    // A plain assignment would call this handler again without end.
    lua_rawset(L, 1);
    return 0;
}

// The base library's rawset, setmetatable and the debug library's setmetatable and getregistry,
// each as the library has it, after telling the class field names what it changes.
int LuaInterface::luaRawset(lua_State* L)
{
    luaL_checktype(L, 1, LUA_TTABLE);
    luaL_checkany(L, 2);
    luaL_checkany(L, 3);
    lua_settop(L, 3);
    // rawset bypasses __newindex, so a name written this way has to be noted here.
    noteClassTableKey(L, classTableKind(L, 1), 2);
    lua_rawset(L, 1);
    return 1;
}

int LuaInterface::luaSetmetatable(lua_State* L)
{
    // Read before lua_settop, which would turn a missing second argument into nil and let it pass
    // the check.
    const int type = lua_type(L, 2);
    luaL_checktype(L, 1, LUA_TTABLE);
    luaL_argcheck(L, type == LUA_TNIL || type == LUA_TTABLE, 2, "nil or table expected");
    if (luaL_getmetafield(L, 1, "__metatable")) luaL_error(L, "cannot change a protected metatable");
    lua_settop(L, 2);
    // With another metatable the class table may inherit from elsewhere or stop noting new keys,
    // so the filter can no longer rule out any name.
    if (classTableKind(L, 1)) g_lua.m_classFieldNames.holdEverything();
    lua_setmetatable(L, 1);
    return 1;
}

// Unlike the base library's version, it takes any value as first argument, does not respect
// __metatable and returns a boolean.
int LuaInterface::luaDebugSetmetatable(lua_State* L)
{
    const int type = lua_type(L, 2);
    luaL_argcheck(L, type == LUA_TNIL || type == LUA_TTABLE, 2, "nil or table expected");
    lua_settop(L, 2);
    if (classTableKind(L, 1)) g_lua.m_classFieldNames.holdEverything();
    lua_pushboolean(L, lua_setmetatable(L, 1));
    return 1;
}

int LuaInterface::luaDebugGetregistry(lua_State* L)
{
    // The registry gives a script direct access to the tables kept there, so the filter stops
    // ruling names out before it is handed over.
    g_lua.m_classFieldNames.holdEverything();
    lua_pushvalue(L, LUA_REGISTRYINDEX);
    return 1;
}

// The debug library must be open already, since two of the functions are written into its table.
void LuaInterface::replaceTableWriters()
{
    pushCFunction(&LuaInterface::luaRawset);
    setGlobal("rawset");
    pushCFunction(&LuaInterface::luaSetmetatable);
    setGlobal("setmetatable");
    getGlobal("debug");
    pushCFunction(&LuaInterface::luaDebugSetmetatable);
    setField("setmetatable");
    pushCFunction(&LuaInterface::luaDebugGetregistry);
    setField("getregistry");
    pop();
}

// Each pushObject makes a new userdata, so two handles of one object are different values to the
// engine; this compares the objects they hold.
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
    // A slot emptied by an earlier call ends here, so the count is not lowered twice for one
    // handle.
    if (!slot || !*slot) return 0;
    // the slot stays as a null pointer; dropping the reference may delete the object
    const LuaObjectPtr object = std::move(*slot);
    --g_lua.m_totalObjRefs;
    return 0;
}

// The object must not be null. The handle holds a reference of its own, which keeps the object
// alive until luaCollectObject drops it.
void LuaInterface::pushObject(const LuaObjectPtr& object)
{
    // The engine owns the memory and runs no C++ destructor on it, so the release depends on __gc
    // in the metatable set below. The address of Tag, not its value, is what the handle stores.
    new (newUserdata(sizeof(LuaObjectHandle))) LuaObjectHandle{object, &LuaObjectHandle::Tag};
    ++m_totalObjRefs;

    object->luaGetMetatable();
    if (isNil())
        g_logger.fatal(
            stdext::format("metatable for class '%s' not found, did you bind the C++ class?", object->getClassName()));
    setMetatable();
}

// Gives null when the value is no handle or its object was already released. The returned pointer
// is a reference of its own.
LuaObjectPtr LuaInterface::toObject(int index)
{
    LuaObjectPtr* handle = toObjectHandle(index);
    return handle ? *handle : nullptr;
}

LuaObjectPtr LuaInterface::popObject()
{
    // The reference is taken before the pop, because afterwards the handle may be collected and
    // its object deleted.
    LuaObjectPtr object = toObject(-1);
    pop();
    return object;
}
