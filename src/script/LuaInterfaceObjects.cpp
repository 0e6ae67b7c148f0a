#include "script/LuaInterface.h"

#include "foundation/Logger.h"
#include "foundation/stdext/format.h"

#include <lua.hpp>

#include <new>
#include <string>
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
} // namespace

// Scripts reach every native object through a handle whose class sits on LuaObject's.
void LuaInterface::initObjects()
{
    LuaObject::installHook(&s_objectHook);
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
