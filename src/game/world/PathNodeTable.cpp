/*
 * Makes chunks on first touch and remembers the last one, so that at() reaches the hash map only
 * when the key changes.
 */
#include "game/world/PathNodeTable.h"

#include <algorithm>

void PathNodeTable::enter(uint32 key)
{
    Chunk& chunk = m_chunks[key];
    if (!chunk) {
        chunk = std::make_unique<int32[]>(ChunkSide * ChunkSide);
        std::fill_n(chunk.get(), ChunkSide * ChunkSide, None);
    }
    m_last = chunk.get();
    m_lastKey = key;
}

void PathNodeTable::clear()
{
    m_chunks = std::unordered_map<uint32, Chunk>();
    // at() tests this pointer first, which keeps a stale m_lastKey from matching a freed chunk.
    m_last = nullptr;
}

size_t PathNodeTable::getReservedBytes() const
{
    return m_chunks.size() * (ChunkSide * ChunkSide * sizeof(int32) + sizeof(Chunk) + sizeof(uint32)) +
           m_chunks.bucket_count() * sizeof(void*);
}
