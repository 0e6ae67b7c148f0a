#pragma once

#include "foundation/LuaFieldName.h"
#include "foundation/stdext/types.h"

#include <array>
#include <string_view>
#include <vector>

// What the class side of every handle can answer: the names stored in any class table (the
// methods, a read finds them) and in any field-method table (the getters and setters), kept as
// hashes. A name once stored stays: the set only grows, and a hash shared by two names only costs
// the other one a lookup. When a script rewires the class tables or takes the registry, where
// the objects' field tables live, the set gives up: every name may be anywhere, in the objects'
// field tables too, until the state closes.
class LuaClassFieldNames
{
public:
    enum Kind : uint64 { Readable = 0, Getter = 0x5bd1e9955bd1e995ull, Setter = 0xc2b2ae3d27d4eb4full };

    bool mayHold(const LuaFieldName& name, Kind kind) const
    {
        // An event's name is hashed while compiling: the one bit of it is a test of one word at a
        // fixed place, and most unhandled events end there.
        if (kind == Readable && (m_readable[(name.hash() >> 6) % FilterWords] & (uint64(1) << (name.hash() & 63))) == 0)
            return false;
        return m_holdsEverything || contains(keyOf(name, kind));
    }

    // A key of a class table; a key of a field-method table, "get_" or "set_" and the field's name.
    void addMethod(std::string_view key);
    void addFieldMethod(std::string_view key);
    void holdEverything();
    bool holdsEverything() const { return m_holdsEverything; }
    void clear();

private:
    // 16384 bits for the readable names: about a thousand are registered, most of them methods
    enum { FilterWords = 256 };

    static uint64 keyOf(const LuaFieldName& name, Kind kind)
    {
        // zero marks a free slot
        const uint64 key = name.hash() ^ kind;
        return key ? key : 1;
    }
    bool contains(uint64 key) const
    {
        for (std::size_t slot = key & m_mask;; slot = (slot + 1) & m_mask) {
            if (m_slots[slot] == key) return true;
            if (m_slots[slot] == 0) return false;
        }
    }
    void add(const LuaFieldName& name, Kind kind);
    void place(uint64 key);

    std::array<uint64, FilterWords> m_readable{};
    // open addressing, at most a quarter full, so that a missing name mostly ends at its own slot
    std::vector<uint64> m_slots = std::vector<uint64>(64, 0);
    std::size_t m_mask = 63;
    std::size_t m_count = 0;
    bool m_holdsEverything = false;
};
