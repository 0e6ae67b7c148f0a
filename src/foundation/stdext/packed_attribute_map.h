#pragma once

#include <utility>

#include "foundation/stdext/compact_vector.h"
#include "foundation/stdext/exception.h"
#include "foundation/stdext/packed_any.h"
#include "foundation/stdext/types.h"

namespace stdext
{

#pragma pack(push, 1)

// Attributes of numerous objects (items, houses) that mostly have none: one byte and one pointer
// per object, and an array of exactly as many entries as keys set. Entries keep the order in
// which their keys were first set; a key occurs at most once.
template <typename Key> class packed_attribute_map
{
public:
    struct entry {
        uint8 key = 0;
        packed_any value;
    };

    // An existing key keeps its place; a new one goes last.
    template <typename T> void set(Key key, const T& value)
    {
        packed_any packed(value);
        int index = find(key);
        if (index >= 0) {
            m_entries[uint8(index)].value.swap(packed);
            return;
        }
        if (m_entries.size() == m_entries.max_size) throw_exception("packed attribute map is full");
        m_entries.push_back(entry{static_cast<uint8>(key), std::move(packed)});
    }

    bool remove(Key key)
    {
        int index = find(key);
        if (index < 0) return false;
        m_entries.erase(m_entries.begin() + index);
        return true;
    }

    // The stored value, or the default of T (the unset position, the empty text, 0).
    template <typename T> T get(Key key) const
    {
        int index = find(key);
        if (index < 0) return T{};
        return m_entries[uint8(index)].value.template cast<T>();
    }

    bool has(Key key) const { return find(key) >= 0; }
    uint8 size() const { return m_entries.size(); }

private:
    int find(Key key) const
    {
        uint8 wanted = static_cast<uint8>(key);
        for (uint8 i = 0; i < m_entries.size(); ++i) {
            if (m_entries[i].key == wanted) return i;
        }
        return -1;
    }

    compact_vector<entry> m_entries;
};

#pragma pack(pop)

static_assert(sizeof(packed_attribute_map<uint8>::entry) == 1 + sizeof(packed_any));
static_assert(sizeof(packed_attribute_map<uint8>) == sizeof(void*) + 1);

} // namespace stdext
