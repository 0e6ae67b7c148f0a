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

std::string_view upToZero(std::string_view key)
{
    return key.substr(0, key.find('\0'));
}
} // namespace

void LuaObject::installHook(LuaObjectHook* newHook)
{
    s_hook = newHook;
    s_metatables.clear();
}

void LuaObject::luaSetField(std::string_view key)
{
    LuaObjectHook& engine = hook();
    if (m_fieldsTableRef == -1) m_fieldsTableRef = engine.newTableRef();
    key = upToZero(key);
    // a value stored and cleared again keeps its bit: clearing is rare, and a bit too many only
    // costs a lookup
    m_storedFieldBits |= LuaFieldName(key).bit();
    engine.setRefField(m_fieldsTableRef, key);
}

void LuaObject::luaGetField(std::string_view key)
{
    LuaObjectHook& engine = hook();
    if (m_fieldsTableRef == -1)
        engine.pushRef(-1);
    else
        engine.pushRefField(m_fieldsTableRef, upToZero(key));
}

bool LuaObject::hasLuaField(std::string_view key)
{
    return m_fieldsTableRef != -1 && hook().hasRefField(m_fieldsTableRef, upToZero(key));
}

void LuaObject::luaGetFieldsTable()
{
    hook().pushRef(m_fieldsTableRef);
    if (m_fieldsTableRef != -1) m_storedFieldBits = ~uint64(0);
}

void LuaObject::releaseLuaFieldsTable()
{
    // objects may outlive the engine; their table went with the state
    if (m_fieldsTableRef != -1 && s_hook) s_hook->unref(m_fieldsTableRef);
    m_fieldsTableRef = -1;
    m_storedFieldBits = 0;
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
