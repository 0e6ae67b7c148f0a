#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "foundation/stdext/demangle.h"
#include "foundation/stdext/exception.h"
#include "foundation/stdext/format.h"

namespace stdext
{

// Reading a stored value as another type than it was stored with is a programming error; it is
// reported instead of reinterpreting the holder's memory. what: "an empty value", "a value of
// type 'std::string'"...
[[noreturn]] inline void throw_bad_value_cast(const std::string& what, const std::type_info& wanted)
{
    std::string wantedName = demangle_name(wanted.name());
    throw_exception(format("failed to read %s as type '%s'", what, wantedName));
}
[[noreturn]] inline void throw_bad_value_cast(const std::type_info& held, const std::type_info& wanted)
{
    throw_bad_value_cast(format("a value of type '%s'", std::string(demangle_name(held.name()))), wanted);
}

// A type-erased value owning a typed heap holder; empty when there is none.
class any
{
public:
    class placeholder
    {
    public:
        virtual ~placeholder() = default;
        virtual const std::type_info& type() const = 0;
        virtual placeholder* clone() const = 0;
    };

    template <typename T> class holder final : public placeholder
    {
    public:
        explicit holder(const T& value) : held(value) {}
        const std::type_info& type() const override { return typeid(T); }
        placeholder* clone() const override { return new holder(held); }

        const T held;
    };

    any() = default;
    template <typename T>
    requires(!std::is_same_v<std::decay_t<T>, any>) any(const T& value) : m_content(new holder<std::decay_t<T>>(value))
    {
    }
    any(const any& other) : m_content(other.m_content ? other.m_content->clone() : nullptr) {}
    any(any&& other) noexcept = default;
    any& operator=(any other) noexcept
    {
        swap(other);
        return *this;
    }
    ~any() = default;

    void swap(any& other) noexcept { m_content.swap(other.m_content); }
    bool empty() const { return !m_content; }
    const std::type_info& type() const { return m_content ? m_content->type() : typeid(void); }

    // The held value as T; throws when the value is empty or of another type.
    template <typename T> const T& cast() const
    {
        if (!m_content) throw_bad_value_cast("an empty value", typeid(T));
        if (m_content->type() != typeid(T)) throw_bad_value_cast(m_content->type(), typeid(T));
        return static_cast<const holder<T>*>(m_content.get())->held;
    }

private:
    std::unique_ptr<placeholder> m_content;
};

template <typename T> const T& any_cast(const any& value)
{
    return value.template cast<T>();
}

} // namespace stdext
