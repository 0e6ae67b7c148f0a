#pragma once

#include <concepts>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "foundation/stdext/any.h"
#include "foundation/stdext/types.h"

namespace stdext
{

// Integers of up to 32 bits are kept in the word itself, everything else in a heap holder.
template <typename T>
concept packed_scalar = sizeof(T) <= sizeof(uint32) && (std::is_integral_v<T> || std::is_enum_v<T>);

#pragma pack(push, 1)

// A type-erased value in five bytes: a 32-bit word and a flag saying whether the word is the
// value itself or a handle to a heap holder. A handle rather than a pointer, because a pointer
// does not fit in 32 bits here: handles index one process-wide table of holders (0 is none).
// The fields are unaligned; they are only ever read and written by value.
class packed_any
{
public:
    using placeholder = any::placeholder;
    template <typename T> using holder = any::holder<T>;

    packed_any() = default;
    template <packed_scalar T> packed_any(T value) : m_word(static_cast<uint32>(value)), m_scalar(1) {}
    template <typename T>
    requires(!packed_scalar<T> && !std::is_same_v<T, packed_any>) packed_any(const T& value)
        : m_word(adopt(new holder<T>(value))), m_scalar(0)
    {
    }
    packed_any(const packed_any& other) : m_word(other.m_word), m_scalar(other.m_scalar)
    {
        if (!m_scalar && m_word) m_word = adopt(holder_at(m_word)->clone());
    }
    packed_any(packed_any&& other) noexcept : m_word(other.m_word), m_scalar(other.m_scalar)
    {
        other.m_word = 0;
        other.m_scalar = 0;
    }
    packed_any& operator=(packed_any other) noexcept
    {
        swap(other);
        return *this;
    }
    ~packed_any()
    {
        if (!m_scalar && m_word) discard(m_word);
    }

    void swap(packed_any& other) noexcept
    {
        uint32 word = m_word;
        uint8 scalar = m_scalar;
        m_word = other.m_word;
        m_scalar = other.m_scalar;
        other.m_word = word;
        other.m_scalar = scalar;
    }

    bool empty() const { return !m_scalar && !m_word; }

    // The value as T: integers convert from the word; other types must be the held type.
    template <typename T> T cast() const
    {
        if constexpr (packed_scalar<T>) {
            if (!m_scalar && m_word) throw_bad_value_cast(holder_at(m_word)->type(), typeid(T));
            return static_cast<T>(m_word);
        } else {
            if (m_scalar) throw_bad_value_cast("an integer value", typeid(T));
            if (!m_word) throw_bad_value_cast("an empty value", typeid(T));
            const placeholder* content = holder_at(m_word);
            if (content->type() != typeid(T)) throw_bad_value_cast(content->type(), typeid(T));
            return static_cast<const holder<T>*>(content)->held;
        }
    }

private:
    // Takes ownership of content, also when it throws.
    static uint32 adopt(placeholder* content);
    static const placeholder* holder_at(uint32 handle);
    static void discard(uint32 handle);

    uint32 m_word = 0;
    uint8 m_scalar = 0;
};

#pragma pack(pop)

static_assert(sizeof(packed_any) == 5);

template <typename T> T packed_any_cast(const packed_any& value)
{
    return value.template cast<T>();
}

} // namespace stdext
