#include "game/world/PathNodeTable.h"

#include <algorithm>

int32& PathNodeTable::at(uint16 x, uint16 y)
{
    const uint32 key = uint32(x / ChunkSide) << 16 | uint32(y / ChunkSide);
    if (!m_last || key != m_lastKey) {
        Chunk& chunk = m_chunks[key];
        if (!chunk) {
            chunk = std::make_unique<int32[]>(ChunkSide * ChunkSide);
            std::fill_n(chunk.get(), ChunkSide * ChunkSide, None);
        }
        m_last = chunk.get();
        m_lastKey = key;
    }
    return m_last[y % ChunkSide * ChunkSide + x % ChunkSide];
}

void PathNodeTable::clear()
{
    m_chunks = std::unordered_map<uint32, Chunk>();
    m_last = nullptr;
}

size_t PathNodeTable::getReservedBytes() const
{
    return m_chunks.size() * (ChunkSide * ChunkSide * sizeof(int32) + sizeof(Chunk) + sizeof(uint32)) +
           m_chunks.bucket_count() * sizeof(void*);
}
