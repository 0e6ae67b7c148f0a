#pragma once

#include "foundation/stdext/types.h"

#include <memory>
#include <unordered_map>

// Where the path search keeps the node of each square of its floor: dense 64 × 64 chunks made as
// the search reaches them, so that the eight neighbours of a square are mostly found in the chunk
// looked up last.
class PathNodeTable
{
public:
    static constexpr int32 None = -1;
    static constexpr int ChunkSide = 64;

    // the node index of x and y, None until set
    int32& at(uint16 x, uint16 y)
    {
        const uint32 key = uint32(x / ChunkSide) << 16 | uint32(y / ChunkSide);
        if (!m_last || key != m_lastKey) enter(key);
        return m_last[y % ChunkSide * ChunkSide + x % ChunkSide];
    }
    void clear();
    size_t getReservedBytes() const;

private:
    using Chunk = std::unique_ptr<int32[]>;

    // the chunk of the key becomes the last one, made when missing
    void enter(uint32 key);

    std::unordered_map<uint32, Chunk> m_chunks;
    uint32 m_lastKey = 0;
    int32* m_last = nullptr;
};
