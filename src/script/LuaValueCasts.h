#pragma once

// The conversions of native values to and from script values. Part of script/LuaInterface.h,
// which includes it after the engine's class: include that header, not this one.
//
// luavalue_cast(index, value) reads the script value at index and says whether it had the right
// kind; an index past the top (an argument the script left out) reads as nil. push_luavalue(value)
// pushes one script value and returns 1. Conversions of further types
// (the game's) are overloads in the global namespace, found by argument-dependent lookup when the
// container templates below are instantiated.

#include "foundation/Color.h"
#include "foundation/Point.h"
#include "foundation/Rect.h"
#include "foundation/Size.h"
#include "foundation/qvml/QVMLNode.h"

#include <concepts>
#include <cstddef>
#include <deque>
#include <functional>
#include <list>
#include <map>
#include <string>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <vector>

// the kinds of most arguments, inline
inline int push_luavalue(bool b)
{
    g_lua.pushBoolean(b);
    return 1;
}

inline bool luavalue_cast(int index, bool& b)
{
    b = g_lua.toBoolean(index);
    return true;
}

inline int push_luavalue(int i)
{
    g_lua.pushInteger(i);
    return 1;
}

inline bool luavalue_cast(int index, int& i)
{
    // a zero is only a number when the value really is one (or nil)
    const long v = g_lua.toInteger(index);
    i = static_cast<int>(v);
    return v != 0 || g_lua.isNumber(index) || g_lua.isNoneOrNil(index);
}

inline int push_luavalue(double d)
{
    g_lua.pushNumber(d);
    return 1;
}

inline bool luavalue_cast(int index, double& d)
{
    d = g_lua.toNumber(index);
    return d != 0 || g_lua.isNumber(index) || g_lua.isNoneOrNil(index);
}

int push_luavalue(float f);
bool luavalue_cast(int index, float& f);

int push_luavalue(unsigned char v);
bool luavalue_cast(int index, unsigned char& v);

int push_luavalue(unsigned short v);
bool luavalue_cast(int index, unsigned short& v);

int push_luavalue(unsigned int v);
bool luavalue_cast(int index, unsigned int& v);

int push_luavalue(unsigned long long v);
bool luavalue_cast(int index, unsigned long long& v);

// 64-bit values go to scripts only, as numbers
int push_luavalue(long v);
int push_luavalue(long long v);

int push_luavalue(const char* cstr);
int push_luavalue(const std::string& str);
bool luavalue_cast(int index, std::string& str);

int push_luavalue(const LuaCppFunction& func);

int push_luavalue(const Point& point);
bool luavalue_cast(int index, Point& point);

int push_luavalue(const Size& size);
bool luavalue_cast(int index, Size& size);

int push_luavalue(const Rect& rect);
bool luavalue_cast(int index, Rect& rect);

int push_luavalue(const Color& color);
bool luavalue_cast(int index, Color& color);

// A node goes to scripts as a table of its children: unique ones under their tags, the others
// in order, values as booleans, numbers or text. A table becomes a node tree.
int push_luavalue(const QVMLNodePtr& node);
bool luavalue_cast(int index, QVMLNodePtr& node);

// enumerations travel as their integer value
template <typename T>
requires std::is_enum_v<T>
int push_luavalue(T e);
template <typename T>
requires std::is_enum_v<T>
bool luavalue_cast(int index, T& e);

// Objects, LuaObjectPtr included. nil gives a null pointer, and so does an object of another
// class: the cast still succeeds. A value that is no handle of this engine fails.
template <class T>
requires std::derived_from<T, LuaObject>
int push_luavalue(const stdext::shared_object_ptr<T>& obj);
template <class T>
requires std::derived_from<T, LuaObject>
bool luavalue_cast(int index, stdext::shared_object_ptr<T>& ptr);

// A script function as a native callback. It holds the function weakly: the script keeps its
// own reference, and a callback whose function was collected logs the failure.
template <typename... Args> bool luavalue_cast(int index, std::function<void(Args...)>& func);

template <typename T> int push_luavalue(const std::vector<T>& vec);
template <typename T> bool luavalue_cast(int index, std::vector<T>& vec);
template <typename T> int push_luavalue(const std::deque<T>& deque);
template <typename T> int push_luavalue(const std::list<T>& list);
template <typename K, typename V> int push_luavalue(const std::map<K, V>& map);
template <typename... Args> int push_luavalue(const std::tuple<Args...>& tuple);

// templates

template <typename T>
requires std::is_enum_v<T>
int push_luavalue(T e)
{
    g_lua.pushInteger(static_cast<long>(e));
    return 1;
}

// An enumeration with a fixed underlying type holds every value of that type; any other one
// holds only its enumerators' range, and a script number outside it would be no valid value.
template <typename T>
concept FixedEnum = std::is_enum_v<T> && requires
{
    T{std::underlying_type_t<T>{}};
};

template <typename T>
requires std::is_enum_v<T>
bool luavalue_cast(int index, T& e)
{
    static_assert(FixedEnum<T>, "an enumeration read from scripts needs a fixed underlying type");
    int i = 0;
    if (!luavalue_cast(index, i)) return false;
    // keeps as many low bits as the enumeration is wide
    e = static_cast<T>(static_cast<std::underlying_type_t<T>>(i));
    return true;
}

template <class T>
requires std::derived_from<T, LuaObject>
int push_luavalue(const stdext::shared_object_ptr<T>& obj)
{
    if (obj)
        g_lua.pushObject(obj);
    else
        g_lua.pushNil();
    return 1;
}

template <class T>
requires std::derived_from<T, LuaObject>
[[gnu::always_inline]] inline bool luavalue_cast(int index, stdext::shared_object_ptr<T>& ptr)
{
    if (LuaObjectPtr* handle = g_lua.toObjectHandle(index)) {
        LuaObject* object = handle->get();
        // most objects are of exactly the expected class: no need for the full cast
        if constexpr (std::is_same_v<T, LuaObject>)
            ptr = object;
        else if (object && typeid(*object) == typeid(T))
            ptr = static_cast<T*>(object);
        else
            ptr = dynamic_cast<T*>(object);
        return true;
    }
    if (g_lua.isNoneOrNil(index)) {
        ptr = nullptr;
        return true;
    }
    return false;
}

template <typename... Args> bool luavalue_cast(int index, std::function<void(Args...)>& func)
{
    if (g_lua.isFunction(index)) {
        g_lua.pushValue(index);
        const int funcWeakRef = g_lua.weakRef();
        func = [funcWeakRef](Args... args) {
            // the function went with the script state
            if (!g_lua.isRunning()) return;
            try {
                g_lua.getWeakRef(funcWeakRef);
                if (!g_lua.isFunction())
                    throw LuaException("attempt to call an expired lua function from C++,"
                                       "did you forget to hold a reference for that function?",
                                       0);
                const int numArgs = g_lua.pushValues(args...);
                g_lua.pop(g_lua.safeCall(numArgs));
            } catch (const LuaException& e) {
                g_logger.error(stdext::format("lua function callback failed: %s", e.what()));
            }
        };
        return true;
    }
    if (g_lua.isNoneOrNil(index)) {
        func = std::function<void(Args...)>();
        return true;
    }
    return false;
}

template <typename C> int push_luasequence(const C& sequence)
{
    g_lua.createTable(static_cast<int>(sequence.size()), 0);
    int i = 1;
    for (const auto& v : sequence) {
        push_luavalue(v);
        g_lua.rawSeti(i++);
    }
    return 1;
}

template <typename T> int push_luavalue(const std::vector<T>& vec)
{
    return push_luasequence(vec);
}

template <typename T> int push_luavalue(const std::deque<T>& deque)
{
    return push_luasequence(deque);
}

template <typename T> int push_luavalue(const std::list<T>& list)
{
    return push_luasequence(list);
}

template <typename T> bool luavalue_cast(int index, std::vector<T>& vec)
{
    if (!g_lua.isTable(index)) return false;
    g_lua.pushNil();
    if (index < 0) --index;
    // keys are ignored; values that do not convert are left out
    while (g_lua.next(index)) {
        T value{};
        if (luavalue_cast(-1, value)) vec.push_back(std::move(value));
        g_lua.pop();
    }
    return true;
}

template <typename K, typename V> int push_luavalue(const std::map<K, V>& map)
{
    g_lua.newTable();
    for (const auto& [key, value] : map) {
        push_luavalue(key);
        push_luavalue(value);
        g_lua.rawSet();
    }
    return 1;
}

template <typename... Args> int push_luavalue(const std::tuple<Args...>& tuple)
{
    g_lua.newTable();
    int i = 1;
    std::apply([&i](const auto&... member) { ((push_luavalue(member), g_lua.rawSeti(i++)), ...); }, tuple);
    return 1;
}
