#pragma once

#include "foundation/stdext/types.h"
#include "game/world/WorldDeclarations.h"

#include <vector>

// The creatures the server introduced, by id: a creature record looks its id up, and forgets
// and adds one, so the table is a flat array probed from the id's hash, with no node to make or
// free per creature. Any id is a key, 0 too.
class KnownCreatureTable
{
public:
    // in place of the one of its id
    void insert(uint32 id, const CreaturePtr& creature);
    // null when not known
    const CreaturePtr& find(uint32 id) const;
    // whether it was known
    bool erase(uint32 id);
    void clear();
    size_t size() const { return m_count; }
    // all of them, in no particular order
    CreatureVector getCreatures() const;

private:
    struct Slot {
        uint32 id = 0;
        // null: the slot is free
        CreaturePtr creature;
    };

    size_t slotOf(uint32 id) const;
    // the slot holding the id, or the free slot where the probe for it ends
    size_t probe(uint32 id) const;
    void grow();

    // a power of two, or none
    std::vector<Slot> m_slots;
    size_t m_count = 0;
    // what the hash is shifted by to give a slot of m_slots
    int m_shift = 64;
};
