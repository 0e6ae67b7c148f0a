#pragma once

// The templates that turn typed native callables into LuaCppFunctions. Part of
// script/LuaInterface.h, which includes it after the value conversions: include that header.
//
// Every bound function takes exactly its argument count (surplus dropped, missing ones nil),
// converts the arguments from the last to the first, empties the frame, calls, and pushes the
// result: nothing for void, each element for a std::tuple, else one value.

#include <cstddef>
#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>

namespace luabinder
{

template <typename T> using value_type = std::remove_cvref_t<T>;

template <typename T> struct is_tuple : std::false_type {
};
template <typename... Args> struct is_tuple<std::tuple<Args...>> : std::true_type {
};

// The arguments are read in place from the last to the first, so the last bad one is reported.
template <std::size_t N, typename Tuple> [[gnu::always_inline]] inline void cast_tuple(LuaInterface* lua, Tuple& tuple)
{
    if constexpr (N > 0) {
        std::get<N - 1>(tuple) = lua->castValue<std::tuple_element_t<N - 1, Tuple>>(static_cast<int>(N));
        cast_tuple<N - 1>(lua, tuple);
    }
}

template <typename Ret, typename F, typename Tuple> int call_fun_and_push_result(const F& f, Tuple& tuple)
{
    if constexpr (std::is_void_v<Ret>) {
        std::apply(f, tuple);
        return 0;
    } else if constexpr (is_tuple<Ret>::value) {
        const Ret results = std::apply(f, tuple);
        return std::apply(
            [](const auto&... result) {
                int pushed = 0;
                ((pushed += push_luavalue(result)), ...);
                return pushed;
            },
            results);
    } else {
        return push_luavalue(std::apply(f, tuple));
    }
}

// The adapters are returned as their own types, which convert to LuaCppFunction: the typed entry
// points below push each with a closure of its own, so the adapter runs inline.
template <typename Ret, typename F, typename Tuple> auto bind_fun_specializer(const F& f)
{
    return [f](LuaInterface * lua) __attribute__((always_inline))->int
    {
        // Exactly N arguments are read: a missing one reads as nil, a surplus one is never read.
        // Then the frame is emptied in one step: the callable may count the stack or use
        // absolute indices, and must find only what it pushes itself.
        Tuple tuple;
        cast_tuple<std::tuple_size_v<Tuple>>(lua, tuple);
        lua->setTop(0);
        return call_fun_and_push_result<Ret>(f, tuple);
    };
}

template <typename Ret, typename... Args> auto bind_fun(Ret (*f)(Args...))
{
    return bind_fun_specializer<value_type<Ret>, decltype(f), std::tuple<value_type<Args>...>>(f);
}

template <typename Ret, typename... Args> auto bind_fun(const std::function<Ret(Args...)>& f)
{
    return bind_fun_specializer<value_type<Ret>, std::function<Ret(Args...)>, std::tuple<value_type<Args>...>>(f);
}

template <typename Lambda, typename Ret, typename... Args>
auto bind_lambda_fun(const Lambda& f, Ret (Lambda::*)(Args...) const)
{
    return bind_fun_specializer<value_type<Ret>, Lambda, std::tuple<value_type<Args>...>>(f);
}

template <typename Lambda>
requires requires
{
    &Lambda::operator();
}
auto bind_fun(const Lambda& f)
{
    return bind_lambda_fun(f, &Lambda::operator());
}

// the failure of a member function called without its object
[[noreturn, gnu::cold, gnu::noinline]] inline void throw_nil_object()
{
    throw LuaException("failed to call a member function because the passed object is nil");
}

// The object is the first argument; a null one (nil, missing, another class) is an error.
// Callables are returned as they are, not as std::function: one indirection less per call.
template <typename Ret, typename C, typename... Args> auto make_mem_func(Ret (C::*f)(Args...))
{
    return [f](const stdext::shared_object_ptr<C>& obj, const Args&... args) -> Ret {
        if (!obj) throw_nil_object();
        return (obj.get()->*f)(args...);
    };
}

template <typename Ret, typename C, typename... Args> auto make_mem_func(Ret (C::*f)(Args...) const)
{
    return [f](const stdext::shared_object_ptr<C>& obj, const Args&... args) -> Ret {
        if (!obj) throw_nil_object();
        return (obj.get()->*f)(args...);
    };
}

template <typename Ret, typename C, typename... Args> auto make_mem_func_singleton(Ret (C::*f)(Args...), C* instance)
{
    return [f, instance](const Args&... args) -> Ret { return (instance->*f)(args...); };
}

template <typename Ret, typename C, typename... Args>
auto make_mem_func_singleton(Ret (C::*f)(Args...) const, C* instance)
{
    return [f, instance](const Args&... args) -> Ret { return (instance->*f)(args...); };
}

template <typename Ret, typename C, typename... Args> auto bind_mem_fun(Ret (C::*f)(Args...))
{
    auto mf = make_mem_func(f);
    return bind_fun_specializer<value_type<Ret>, decltype(mf),
                                std::tuple<stdext::shared_object_ptr<C>, value_type<Args>...>>(mf);
}

template <typename Ret, typename C, typename... Args> auto bind_mem_fun(Ret (C::*f)(Args...) const)
{
    auto mf = make_mem_func(f);
    return bind_fun_specializer<value_type<Ret>, decltype(mf),
                                std::tuple<stdext::shared_object_ptr<C>, value_type<Args>...>>(mf);
}

// A member that reads its own arguments: only the object is converted and taken off the stack.
// A missing object reads as nil does.
template <typename C> auto bind_mem_fun(int (C::*f)(LuaInterface*))
{
    return [f](LuaInterface* lua) -> int {
        const auto obj = lua->castValue<stdext::shared_object_ptr<C>>(1);
        if (!obj) throw_nil_object();
        lua->remove(1);
        return (obj.get()->*f)(lua);
    };
}

// the member may be one of a base class of the instance's class
template <typename Ret, typename FC, typename C, typename... Args>
auto bind_mem_fun_singleton(Ret (FC::*f)(Args...), C* instance)
{
    auto mf = make_mem_func_singleton<Ret, FC, Args...>(f, instance);
    return bind_fun_specializer<value_type<Ret>, decltype(mf), std::tuple<value_type<Args>...>>(mf);
}

template <typename Ret, typename FC, typename C, typename... Args>
auto bind_mem_fun_singleton(Ret (FC::*f)(Args...) const, C* instance)
{
    auto mf = make_mem_func_singleton<Ret, FC, Args...>(f, instance);
    return bind_fun_specializer<value_type<Ret>, decltype(mf), std::tuple<value_type<Args>...>>(mf);
}

} // namespace luabinder

template <class C, class B> void LuaInterface::registerClass()
{
    registerClass(stdext::class_name<C>(), stdext::class_name<B>());
}

template <class C>
void LuaInterface::registerClassStaticFunction(const std::string& functionName, const LuaCppFunction& function)
{
    registerClassStaticFunction(stdext::class_name<C>(), functionName, function);
}

template <class C>
void LuaInterface::registerClassMemberFunction(const std::string& functionName, const LuaCppFunction& function)
{
    registerClassMemberFunction(stdext::class_name<C>(), functionName, function);
}

template <class C, typename F>
void LuaInterface::bindClassStaticFunction(const std::string& functionName, const F& function)
{
    storeNativeFunction(stdext::class_name<C>(), functionName, luabinder::bind_fun(function));
}

template <class C, typename F> void LuaInterface::bindClassMemberFunction(const std::string& functionName, F function)
{
    storeNativeFunction(stdext::class_name<C>(), functionName, luabinder::bind_mem_fun(function));
}

template <typename F, class C>
void LuaInterface::bindSingletonFunction(const std::string& globalName, const std::string& functionName, F function,
                                         C* instance)
{
    storeNativeFunction(globalName, functionName, luabinder::bind_mem_fun_singleton(function, instance));
}

template <typename F> void LuaInterface::bindGlobalFunction(const std::string& functionName, const F& function)
{
    pushNativeFunction(luabinder::bind_fun(function));
    setGlobal(functionName);
}
