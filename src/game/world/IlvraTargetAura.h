#pragma once

#include "foundation/stdext/types.h"
#include "game/world/WorldDeclarations.h"

#include <map>

// The creatures the server marked as the player's target, each for 1200 ms from its last mark;
// the map view draws the aura of those it finds here. Main thread only.
class IlvraTargetAura
{
public:
    enum { DurationMs = 1200 };

    // Starts the aura again from now; the end of an earlier start leaves this one running.
    void start(const CreaturePtr& creature);
    // milliseconds since the aura started, -1 when none runs
    int getAge(const CreaturePtr& creature) const { return getAge(creature.get()); }
    int getAge(const Creature* creature) const;
    // every aura dropped, with the creatures they hold
    void terminate() { m_starts.clear(); }

private:
    struct Entry {
        CreaturePtr creature;
        int64 startMs;
    };
    std::map<const Creature*, Entry> m_starts;
};

extern IlvraTargetAura g_targetAura;
