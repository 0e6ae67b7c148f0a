/*
 * Stores particles in chunks whose rooms are filled in order and tracked by a state per room. add
 * appends to the last chunk, drop gives up the pool's reference, and tidy frees dead chunks in
 * front and calls compact when holes dominate. Throughout, m_size plus m_holes equals the rooms
 * used so far. Pool and chunk share the cleanup: a room turns Empty only when its particle is
 * destroyed, which may be after the pool itself is gone.
 */
#include "particles/ParticlePool.h"

#include <algorithm>
#include <new>

namespace
{

// A small system takes a small chunk; the chunks of a large one grow to this.
constexpr uint32 FirstCapacity = 16;
// Each new chunk doubles the last one up to here: 16, 32, 64, 128, 256, 256.
constexpr uint32 LargestCapacity = 256;
// holes that are not worth moving particles for
constexpr std::size_t FewHoles = 32;

} // namespace

ParticleChunk* ParticleChunk::create(uint32 capacity)
{
    // One block holds the header, then the particles, then one Room per particle. The class's
    // alignment makes its size a multiple of the strictest fundamental one, so the particles right
    // after it are aligned.
    void* memory = ::operator new(sizeof(ParticleChunk) + capacity * (sizeof(Particle) + sizeof(Room)));
    ParticleChunk* chunk = ::new (memory) ParticleChunk(capacity);
    std::fill_n(&chunk->room(0), capacity, Room::Empty);
    return chunk;
}

void ParticleChunk::destroy(ParticleChunk* chunk)
{
    chunk->~ParticleChunk();
    ::operator delete(chunk);
}

void ParticleChunk::take(uint32 index)
{
    room(index) = Room::Live;
    ++m_taken;
}

// May destroy the chunk at once, so callers must not touch it afterwards.
void ParticleChunk::abandon()
{
    if (m_taken == 0)
        destroy(this);
    else
        m_abandoned = true;
}

void ParticleChunk::release(const Particle* released)
{
    room(static_cast<uint32>(released - particle(0))) = Room::Empty;
    if (--m_taken == 0 && m_abandoned) destroy(this);
}

void ParticlePool::Iterator::settle()
{
    // Stepping to the next chunk resets the index, so a walk that finds no live room stops at
    // (chunk count, 0), which is what end() compares equal to.
    for (; m_chunk < m_pool->m_chunks.size(); ++m_chunk, m_index = 0) {
        ParticleChunk& chunk = *m_pool->m_chunks[m_chunk];
        for (const uint32 used = m_pool->usedIn(m_chunk); m_index < used; ++m_index) {
            if (chunk.room(m_index) == ParticleChunk::Room::Live) return;
        }
    }
    m_index = 0;
}

ParticlePool::~ParticlePool()
{
    for (std::size_t at = 0; at < m_chunks.size(); ++at) {
        ParticleChunk& chunk = *m_chunks[at];
        for (uint32 index = 0, used = usedIn(at); index < used; ++index) {
            if (chunk.room(index) == ParticleChunk::Room::Live) drop(chunk, index);
        }
        chunk.abandon();
    }
}

void ParticlePool::add(Particle&& particle)
{
    if (m_chunks.empty() || m_lastUsed == m_chunks.back()->capacity()) {
        const uint32 capacity =
            m_chunks.empty() ? FirstCapacity : std::min(2 * m_chunks.back()->capacity(), LargestCapacity);
        // Reserved first, so that push_back cannot throw and leak the new chunk.
        m_chunks.reserve(m_chunks.size() + 1);
        m_chunks.push_back(ParticleChunk::create(capacity));
        m_lastUsed = 0;
    }
    ParticleChunk* chunk = m_chunks.back();
    Particle* room = ::new (chunk->particle(m_lastUsed)) Particle(std::move(particle));
    // The chunk pointer ties the particle to its room, and the added reference is the pool's own.
    // take comes last: a constructor that throws leaves the room Empty.
    room->m_chunk = chunk;
    room->add_ref();
    chunk->take(m_lastUsed++);
    ++m_size;
}

void ParticlePool::drop(ParticleChunk& chunk, uint32 index)
{
    // kept unless the pool's reference was the last
    chunk.room(index) = ParticleChunk::Room::Kept;
    --m_size;
    ++m_holes;
    // Must come after the room is marked Kept: if this destroys the particle, the chunk marks the
    // room Empty, and a later write would undo that.
    chunk.particle(index)->release();
}

void ParticlePool::tidy()
{
    std::size_t gone = 0;
    while (gone < m_chunks.size()) {
        ParticleChunk& chunk = *m_chunks[gone];
        const uint32 used = usedIn(gone);
        bool live = false;
        for (uint32 index = 0; index < used && !live; ++index)
            live = chunk.room(index) == ParticleChunk::Room::Live;
        if (live) break;
        // No room here is live, so each used one was counted as a hole.
        m_holes -= used;
        chunk.abandon();
        ++gone;
    }
    m_chunks.erase(m_chunks.begin(), m_chunks.begin() + static_cast<std::ptrdiff_t>(gone));
    if (m_chunks.empty()) m_lastUsed = 0;
    // 40 holes among 30 particles compact, 40 among 50 do not. Moving changes addresses, so a
    // plain pointer or reference to a particle may not outlast this call.
    if (m_holes > FewHoles && m_holes > m_size) compact();
}

// In order, each particle that nobody else holds moves to the first empty room after the one
// before it; the others stay, and the rooms before them that were not filled stay empty.
void ParticlePool::compact()
{
    std::size_t toChunk = 0;
    uint32 to = 0;
    // Puts the write cursor just behind the given room, wrapping to the next chunk. The cursor
    // never passes the room being read, and the rooms between them are Empty.
    const auto advance = [&](std::size_t chunk, uint32 index) {
        toChunk = chunk;
        to = index + 1;
        if (to == m_chunks[chunk]->capacity()) {
            ++toChunk;
            to = 0;
        }
    };
    for (std::size_t at = 0; at < m_chunks.size(); ++at) {
        ParticleChunk& chunk = *m_chunks[at];
        for (uint32 index = 0, used = usedIn(at); index < used; ++index) {
            const ParticleChunk::Room room = chunk.room(index);
            if (room == ParticleChunk::Room::Empty) continue;
            Particle* particle = chunk.particle(index);
            // Someone may point at this particle, so it stays and the cursor jumps past it. With
            // A, hole, B (held), hole, C, the particle C moves to room 3 and room 1 remains a
            // hole.
            if (room == ParticleChunk::Room::Kept || particle->ref_count() != 1) {
                advance(at, index);
                continue;
            }
            if (toChunk != at || to != index) {
                ParticleChunk* target = m_chunks[toChunk];
                Particle* moved = ::new (target->particle(to)) Particle(std::move(*particle));
                moved->m_chunk = target;
                moved->add_ref();
                target->take(to);
                // Destroys the moved-from particle, whose only reference was the pool's, and so
                // empties its room. m_size does not change.
                particle->release();
            }
            advance(toChunk, to);
        }
    }
    // every room from the cursor on is empty
    for (std::size_t at = toChunk + (to == 0 ? 0 : 1); at < m_chunks.size(); ++at)
        m_chunks[at]->abandon();
    m_chunks.resize(std::min(m_chunks.size(), toChunk + (to == 0 ? 0 : 1)));
    // A cursor at room 0 means the chunk before it is exactly full. This is set only now because
    // usedIn needed the old value during the walk.
    m_lastUsed = m_chunks.empty() ? 0 : (to == 0 ? m_chunks.back()->capacity() : to);
    std::size_t rooms = 0;
    for (std::size_t at = 0; at < m_chunks.size(); ++at)
        rooms += usedIn(at);
    m_holes = rooms - m_size;
}
