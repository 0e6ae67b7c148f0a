/*
 * Records when each creature was last marked and drops the entry through a delayed event.
 */
#include "game/world/IlvraTargetAura.h"

#include "foundation/Clock.h"
#include "foundation/EventDispatcher.h"
#include "game/world/Creature.h"

IlvraTargetAura g_targetAura;

void IlvraTargetAura::start(const CreaturePtr& creature)
{
    if (!creature) return;
    const int64 now = g_clock.millis();
    m_starts[creature.get()] = Entry{creature, now};
    g_dispatcher.scheduleEvent(
        [creature, now] {
            // a later start owns the entry now
            const auto it = g_targetAura.m_starts.find(creature.get());
            // Marked at 0 and again at 1000, the event at 1200 finds 1000 and leaves the entry;
            // the second event ends it at 2200.
            if (it != g_targetAura.m_starts.end() && it->second.startMs == now) g_targetAura.m_starts.erase(it);
        },
        DurationMs);
}

int IlvraTargetAura::getAge(const Creature* creature) const
{
    const auto it = m_starts.find(creature);
    if (it == m_starts.end()) return -1;
    const uint32 elapsed = uint32(g_clock.millis() - it->second.startMs);
    // Checked here too, as the event may run late.
    return elapsed < DurationMs ? int(elapsed) : -1;
}
