/*
 * Stores names as hashes: readable ones set a bit in a fixed filter, and all kinds become keys in
 * a growing hash table, until holdEverything makes each lookup succeed.
 */
#include "script/LuaClassFieldNames.h"

#include <algorithm>

void LuaClassFieldNames::addMethod(std::string_view key)
{
    add(LuaFieldName(key), Readable);
}

void LuaClassFieldNames::addFieldMethod(std::string_view key)
{
    // the handlers look up "get_" and "set_" and the field's name, nothing else
    const std::string_view field = key.substr(std::min<std::size_t>(4, key.size()));
    if (key.starts_with("get_")) {
        // A getter counts as readable too, since mayFindField asks only about that kind.
        add(LuaFieldName(field), Getter);
        add(LuaFieldName(field), Readable);
    } else if (key.starts_with("set_")) {
        add(LuaFieldName(field), Setter);
    }
}

void LuaClassFieldNames::holdEverything()
{
    // mayHold tests the filter before this flag, so both must be set.
    m_holdsEverything = true;
    m_readable.fill(~uint64(0));
}

void LuaClassFieldNames::clear()
{
    *this = LuaClassFieldNames();
}

void LuaClassFieldNames::add(const LuaFieldName& name, Kind kind)
{
    if (kind == Readable) m_readable[(name.hash() >> 6) % FilterWords] |= uint64(1) << (name.hash() & 63);
    if (m_holdsEverything || contains(keyOf(name, kind))) return;
    // With 64 slots the 17th key gives 4 * 17 = 68 and doubles the table; every key is placed
    // again because the mask changed.
    if (4 * (m_count + 1) > m_slots.size()) {
        std::vector<uint64> old(m_slots.size() * 2, 0);
        old.swap(m_slots);
        m_mask = m_slots.size() - 1;
        for (const uint64 key : old)
            if (key != 0) place(key);
    }
    place(keyOf(name, kind));
    ++m_count;
}

void LuaClassFieldNames::place(uint64 key)
{
    std::size_t slot = key & m_mask;
    while (m_slots[slot] != 0)
        slot = (slot + 1) & m_mask;
    m_slots[slot] = key;
}
