#pragma once

#include <vector>

#include "foundation/stdext/any.h"
#include "foundation/stdext/types.h"

namespace stdext
{

// Attributes of types that are read often: one slot per key, so a lookup is one index. The
// vector is never longer than one past the highest key set.
class indexed_storage
{
public:
    template <typename T> void set(uint8 key, const T& value)
    {
        if (key >= m_slots.size()) m_slots.resize(key + 1);
        m_slots[key] = any(value);
    }

    // Empties the slot; the vector keeps its length.
    void remove(uint8 key)
    {
        if (key < m_slots.size()) m_slots[key] = any();
    }

    bool has(uint8 key) const { return key < m_slots.size() && !m_slots[key].empty(); }

    // The stored value, or the default of T (the unset position, the empty text, 0, false).
    template <typename T> T get(uint8 key) const
    {
        if (!has(key)) return T{};
        return m_slots[key].cast<T>();
    }

    std::size_t size() const { return m_slots.size(); }

private:
    std::vector<any> m_slots;
};

} // namespace stdext
