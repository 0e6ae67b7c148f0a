#pragma once

#include "foundation/stdext/types.h"

#include <array>
#include <cstddef>
#include <memory>
#include <vector>

// The sprite ids of a thing type, in file order. Most things have a few, kept in the object
// itself: a file holds tens of thousands of thing types, and a block of the heap for each of
// them would cost more than reading them.
class SpriteIds
{
public:
    enum { InPlace = 4 };

    // count ids, all 0
    void reset(std::size_t count)
    {
        m_heap.reset(count > InPlace ? new uint32[count]() : nullptr);
        m_inPlace.fill(0);
        m_size = count;
    }

    std::size_t size() const { return m_size; }
    uint32* data() { return m_heap ? m_heap.get() : m_inPlace.data(); }
    const uint32* data() const { return m_heap ? m_heap.get() : m_inPlace.data(); }
    const uint32* begin() const { return data(); }
    const uint32* end() const { return data() + m_size; }

    std::vector<uint32> toVector() const { return std::vector<uint32>(begin(), end()); }

private:
    std::unique_ptr<uint32[]> m_heap;
    std::array<uint32, InPlace> m_inPlace{};
    std::size_t m_size = 0;
};
