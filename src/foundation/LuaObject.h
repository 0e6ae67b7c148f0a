#pragma once

#include "foundation/LuaFieldName.h"
#include "foundation/stdext/shared_object.h"

#include <string>
#include <string_view>

class LuaObject;

// The script engine's half of LuaObject's field calls, defined in script/LuaInterface.h: a call
// compiled where the engine is not in sight fails to compile instead of to link.
template <typename... T> struct LuaFieldCall;

// What a script-visible object needs of the script engine. Foundation cannot see the engine, so
// the engine installs an implementation at init and removes it at terminate.
class LuaObjectHook
{
public:
    virtual ~LuaObjectHook() = default;

    // a new empty table, kept in the registry; returns its reference
    virtual int newTableRef() = 0;
    // pops the value on top of the stack into the referenced table under key
    virtual void setRefField(int tableRef, std::string_view key) = 0;
    // pushes the referenced table's value under key
    virtual void pushRefField(int tableRef, std::string_view key) = 0;
    virtual bool hasRefField(int tableRef, std::string_view key) = 0;
    // pushes the registry entry (nil for -1)
    virtual void pushRef(int ref) = 0;
    virtual void unref(int ref) = 0;
    // stores the global of that name in the registry; nil gives -1
    virtual int refGlobal(const std::string& name) = 0;
};

// Base of every object that scripts can see: scripts hold handles to it and keep their own
// table of fields on it, made on first write and released when the object dies.
class LuaObject : public stdext::shared_object
{
public:
    LuaObject() = default;
    // A copy is a new object: it starts without script fields and keeps its own on assignment.
    LuaObject(const LuaObject& other) : stdext::shared_object(other) {}
    LuaObject& operator=(const LuaObject&) { return *this; }
    // most objects never had a table: their release costs nothing
    ~LuaObject() override
    {
        if (m_fieldsTableRef != -1) releaseLuaFieldsTable();
    }

    static void installHook(LuaObjectHook* hook);

    // The object calls its own field self[field](self, args...): the results are dropped, converted
    // to R, or left on the script stack (their count returned). Only code above the script engine
    // calls them.
    template <typename... T> void callLuaField(const LuaFieldName& field, const T&... args)
    {
        LuaFieldCall<T...>::call(*this, field, args...);
    }
    template <typename R, typename... T> R callLuaField(const LuaFieldName& field, const T&... args)
    {
        return LuaFieldCall<T...>::template callFor<R>(*this, field, args...);
    }
    template <typename... T> int luaCallLuaField(const LuaFieldName& field, const T&... args)
    {
        return LuaFieldCall<T...>::luaCall(*this, field, args...);
    }

    // A key is the text up to its first zero byte, as the lookups of the script state read it.
    // pops the value on top of the stack into the field
    void luaSetField(std::string_view key);
    void luaGetField(std::string_view key);
    bool hasLuaField(std::string_view key);
    // Hands the table itself out: whatever is stored in it from then on is out of sight, so the
    // object may hold any field until the table is released.
    void luaGetFieldsTable();
    void releaseLuaFieldsTable();
    void luaGetMetatable();
    // False when the field table cannot hold the name: no table, or nothing stored under a name
    // of the same bit. True may still find nothing.
    bool mayHaveLuaField(const LuaFieldName& field) const { return (m_storedFieldBits & field.bit()) != 0; }

    int getUseCount() const;
    std::string getClassName() const;

private:
    int m_fieldsTableRef = -1;
    // one bit of each name stored in the field table, all of them once the table was handed out;
    // none without a table
    uint64 m_storedFieldBits = 0;
};

using LuaObjectPtr = stdext::shared_object_ptr<LuaObject>;
