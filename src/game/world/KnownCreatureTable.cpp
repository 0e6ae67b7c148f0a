#include "game/world/KnownCreatureTable.h"

#include "game/world/Creature.h"

#include <algorithm>
#include <bit>

namespace
{

// at most half of the slots in use keeps the probes short
constexpr size_t MinSlots = 16;
// Fibonacci hashing: the server's ids come in runs, which the multiplication scatters
constexpr uint64 HashFactor = 0x9E3779B97F4A7C15ull;

const CreaturePtr NoCreature;

} // namespace

size_t KnownCreatureTable::slotOf(uint32 id) const
{
    return size_t((uint64(id) * HashFactor) >> m_shift);
}

size_t KnownCreatureTable::probe(uint32 id) const
{
    const size_t mask = m_slots.size() - 1;
    size_t index = slotOf(id);
    while (m_slots[index].creature && m_slots[index].id != id)
        index = (index + 1) & mask;
    return index;
}

void KnownCreatureTable::grow()
{
    std::vector<Slot> old = std::move(m_slots);
    const size_t count = std::max(MinSlots, old.size() * 2);
    m_slots = std::vector<Slot>(count);
    m_shift = 64 - std::countr_zero(count);
    for (Slot& slot : old)
        if (slot.creature) m_slots[probe(slot.id)] = std::move(slot);
}

void KnownCreatureTable::insert(uint32 id, const CreaturePtr& creature)
{
    if (!creature) {
        erase(id);
        return;
    }
    if ((m_count + 1) * 2 > m_slots.size()) grow();
    Slot& slot = m_slots[probe(id)];
    if (!slot.creature) {
        slot.id = id;
        ++m_count;
    }
    slot.creature = creature;
}

const CreaturePtr& KnownCreatureTable::find(uint32 id) const
{
    if (m_count == 0) return NoCreature;
    return m_slots[probe(id)].creature;
}

bool KnownCreatureTable::erase(uint32 id)
{
    if (m_count == 0) return false;
    size_t hole = probe(id);
    if (!m_slots[hole].creature) return false;
    // released once the table is whole again: its destruction may look into the map
    const CreaturePtr gone = std::move(m_slots[hole].creature);
    --m_count;
    // the ones behind it that probed past the hole move back into it
    const size_t mask = m_slots.size() - 1;
    for (size_t next = (hole + 1) & mask; m_slots[next].creature; next = (next + 1) & mask) {
        const size_t home = slotOf(m_slots[next].id);
        if (((next - home) & mask) >= ((next - hole) & mask)) {
            m_slots[hole] = std::move(m_slots[next]);
            hole = next;
        }
    }
    return true;
}

void KnownCreatureTable::clear()
{
    // emptied before the creatures go: their destruction may look into the map
    const std::vector<Slot> old = std::move(m_slots);
    m_slots.clear();
    m_count = 0;
}

CreatureVector KnownCreatureTable::getCreatures() const
{
    CreatureVector creatures;
    creatures.reserve(m_count);
    for (const Slot& slot : m_slots)
        if (slot.creature) creatures.push_back(slot.creature);
    return creatures;
}
