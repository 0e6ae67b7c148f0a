#pragma once

#include "foundation/stdext/demangle.h"
#include "foundation/stdext/exception.h"
#include "foundation/stdext/format.h"
#include "script/LuaInterface.h"

#include <string>
#include <type_traits>

// What the binding templates do not do for a few members: an object argument that the member
// dereferences is refused while it is nil (or a handle of another class), before the member
// runs; 64-bit unsigned values cross as unsigned long long, the type the value conversions know.
namespace api
{

template <typename T>
using ScriptType = std::conditional_t<std::is_same_v<std::remove_cvref_t<T>, unsigned long>, unsigned long long,
                                      std::remove_cvref_t<T>>;

template <typename T> void requireObject(const T&, const std::string&, int) {}

template <typename T>
void requireObject(const stdext::shared_object_ptr<T>& object, const std::string& name, int position)
{
    if (!object)
        throw stdext::exception(
            stdext::format("'%s' needs an object of class %s as argument %d", name, stdext::class_name<T>(), position));
}

template <class C, typename Ret, typename FC, typename... Args>
void bindAdaptedMember(const std::string& name, Ret (FC::*member)(Args...))
{
    using Result = std::conditional_t<std::is_void_v<Ret>, void, ScriptType<Ret>>;
    const auto checked = [member, name](const stdext::shared_object_ptr<C>& object,
                                        const ScriptType<Args>&... args) -> Result {
        if (!object) throw stdext::exception("failed to call a member function because the passed object is nil");
        int position = 0;
        (requireObject(args, name, ++position), ...);
        return static_cast<Result>((object.get()->*member)(static_cast<Args>(args)...));
    };
    g_lua.registerClassMemberFunction<C>(name, luabinder::bind_fun(checked));
}

} // namespace api
