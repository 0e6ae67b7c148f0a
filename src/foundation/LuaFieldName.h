#pragma once

#include "foundation/stdext/types.h"

#include <string>
#include <string_view>

// The name of a script field that native code reads or raises an event through, with a hash of
// it. A literal name is hashed while compiling, so that the script engine can tell from the hash
// alone, without touching the script state, that nobody stored anything under the name.
class LuaFieldName
{
public:
    template <std::size_t N> consteval LuaFieldName(const char (&name)[N]) : m_name(name, N - 1), m_hash(hashOf(m_name))
    {
    }
    LuaFieldName(const std::string& name) : m_name(name), m_hash(hashOf(m_name)) {}
    explicit constexpr LuaFieldName(std::string_view name) : m_name(name), m_hash(hashOf(name)) {}

    std::string_view view() const { return m_name; }
    uint64 hash() const { return m_hash; }
    // the name's bit in a 64-bit set of names
    uint64 bit() const { return uint64(1) << (m_hash >> 58); }

    // Eight bytes at a step, little-endian, each step mixed by a multiply: a dozen cycles for the
    // names of events, and the same value at compile time and at run time.
    static constexpr uint64 hashOf(std::string_view text)
    {
        uint64 hash = 0x9e3779b97f4a7c15ull ^ text.size();
        std::size_t at = 0;
        while (at < text.size()) {
            uint64 word = 0;
            for (std::size_t i = 0; i < 8 && at < text.size(); ++i, ++at)
                word |= uint64(uint8(text[at])) << (8 * i);
            hash = mix(hash ^ word);
        }
        return mix(hash);
    }

private:
    static constexpr uint64 mix(uint64 value)
    {
        value *= 0xbf58476d1ce4e5b9ull;
        return value ^ (value >> 31);
    }

    std::string_view m_name;
    uint64 m_hash;
};
