#include "foundation/LuaObject.h"

#include "foundation/stdext/demangle.h"
#include "foundation/stdext/exception.h"

#include <typeindex>
#include <unordered_map>

namespace
{
LuaObjectHook* s_hook = nullptr;

// Registry reference of each dynamic type's metatable; the references belong to one script
// state, so the cache starts over whenever the engine comes or goes.
std::unordered_map<std::type_index, int> s_metatables;

LuaObjectHook& hook()
{
    if (!s_hook) throw stdext::exception("the script engine is not running");
    return *s_hook;
}
} // namespace

void LuaObject::installHook(LuaObjectHook* newHook)
{
    s_hook = newHook;
    s_metatables.clear();
}

LuaObject::~LuaObject()
{
    releaseLuaFieldsTable();
}

void LuaObject::luaSetField(const std::string& key)
{
    LuaObjectHook& engine = hook();
    if (m_fieldsTableRef == -1) m_fieldsTableRef = engine.newTableRef();
    engine.setRefField(m_fieldsTableRef, key);
}

void LuaObject::luaGetField(const std::string& key)
{
    LuaObjectHook& engine = hook();
    if (m_fieldsTableRef == -1)
        engine.pushRef(-1);
    else
        engine.pushRefField(m_fieldsTableRef, key);
}

bool LuaObject::hasLuaField(const std::string& key)
{
    return m_fieldsTableRef != -1 && hook().hasRefField(m_fieldsTableRef, key);
}

void LuaObject::luaGetFieldsTable()
{
    hook().pushRef(m_fieldsTableRef);
}

void LuaObject::releaseLuaFieldsTable()
{
    // objects may outlive the engine; their table went with the state
    if (m_fieldsTableRef != -1 && s_hook) s_hook->unref(m_fieldsTableRef);
    m_fieldsTableRef = -1;
}

void LuaObject::luaGetMetatable()
{
    LuaObjectHook& engine = hook();
    const std::type_index type(typeid(*this));
    auto it = s_metatables.find(type);
    if (it == s_metatables.end()) it = s_metatables.emplace(type, engine.refGlobal(getClassName() + "_mt")).first;
    engine.pushRef(it->second);
}

int LuaObject::getUseCount() const
{
    return ref_count();
}

std::string LuaObject::getClassName() const
{
    const char* name = typeid(*this).name();
    // internal-linkage types carry a leading '*'
    if (*name == '*') ++name;
    return stdext::demangle_name(name);
}
