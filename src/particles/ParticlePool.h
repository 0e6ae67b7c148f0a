#pragma once

#include "particles/Particle.h"

#include <cstddef>
#include <iterator>
#include <vector>

// Rooms for particles side by side. A chunk never moves, so a particle in it stays where it is.
// A particle that someone else still holds when its pool lets it go keeps its room until its last
// reference goes, and a chunk that its pool gave up goes with the last of those.
class alignas(alignof(std::max_align_t)) ParticleChunk
{
public:
    // Live: the pool's, which holds one reference to it; Kept: let go by the pool but held elsewhere.
    enum class Room : uint8 { Empty, Live, Kept };

    static ParticleChunk* create(uint32 capacity);

    uint32 capacity() const { return m_capacity; }
    Particle* particle(uint32 index) { return reinterpret_cast<Particle*>(this + 1) + index; }
    Room& room(uint32 index) { return reinterpret_cast<Room*>(particle(m_capacity))[index]; }

    // A particle has been constructed in the room: it is the pool's.
    void take(uint32 index);
    // The pool gives the chunk up: it goes with its last particle, or now if it has none.
    void abandon();
    // What the delete of a particle in the chunk does once it is destroyed: its room is empty again.
    void release(const Particle* particle);

private:
    explicit ParticleChunk(uint32 capacity) : m_capacity(capacity) {}
    static void destroy(ParticleChunk* chunk);

    uint32 m_capacity;
    // the rooms that are not empty
    uint32 m_taken = 0;
    bool m_abandoned = false;
};

// The live particles of a system by value in chunks, in the order they came: a step goes through
// them one after the other. A dropped particle leaves a hole; once holes are many, the particles
// after them move forward, except those held elsewhere, which stay where they are.
class ParticlePool
{
public:
    // Every live particle, in order.
    class Iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Particle;
        using difference_type = std::ptrdiff_t;
        using pointer = Particle*;
        using reference = Particle&;

        Iterator() = default;
        Iterator(const ParticlePool* pool, std::size_t chunk) : m_pool(pool), m_chunk(chunk) { settle(); }

        Particle& operator*() const { return *m_pool->m_chunks[m_chunk]->particle(m_index); }
        Particle* operator->() const { return &**this; }
        Iterator& operator++()
        {
            ++m_index;
            settle();
            return *this;
        }
        Iterator operator++(int)
        {
            Iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const Iterator& other) const { return m_chunk == other.m_chunk && m_index == other.m_index; }

    private:
        // on to the next live room from here
        void settle();

        const ParticlePool* m_pool = nullptr;
        std::size_t m_chunk = 0;
        uint32 m_index = 0;
    };

    ParticlePool() = default;
    ParticlePool(const ParticlePool&) = delete;
    ParticlePool& operator=(const ParticlePool&) = delete;
    ~ParticlePool();

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    Iterator begin() const { return Iterator(this, 0); }
    Iterator end() const { return Iterator(this, m_chunks.size()); }
    // the first live particle of a pool that has one
    Particle& front() const { return *begin(); }

    // At the end.
    void add(Particle&& particle);
    // Drops every particle that has finished and gives each other one, in order, to update,
    // which adds none.
    template <typename Update> void updateUnfinished(Update&& update)
    {
        for (std::size_t at = 0; at < m_chunks.size(); ++at) {
            ParticleChunk& chunk = *m_chunks[at];
            const uint32 used = usedIn(at);
            for (uint32 index = 0; index < used; ++index) {
                if (chunk.room(index) != ParticleChunk::Room::Live) continue;
                Particle& particle = *chunk.particle(index);
                if (particle.hasFinished())
                    drop(chunk, index);
                else
                    update(particle);
            }
        }
        tidy();
    }

private:
    // the rooms in order so far: all of each chunk but the last
    uint32 usedIn(std::size_t chunk) const
    {
        return chunk + 1 == m_chunks.size() ? m_lastUsed : m_chunks[chunk]->capacity();
    }
    void drop(ParticleChunk& chunk, uint32 index);
    // Gives up the chunks in front that hold no live particle, and compacts once the holes
    // outnumber the particles.
    void tidy();
    void compact();

    std::vector<ParticleChunk*> m_chunks;
    uint32 m_lastUsed = 0;
    std::size_t m_size = 0;
    // rooms in order that hold no live particle
    std::size_t m_holes = 0;
};
