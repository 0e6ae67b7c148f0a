/*
 * Keeps the global profiling record: switches it on and off, clears its parts, and ranks what was
 * measured. An item offered to noteSlowest competes separately in the frame and interval sets, so
 * either can be reset without losing the other.
 */
#include "foundation/RenderProfile.h"

#include <cstdlib>
#include <cstring>

namespace RenderProfile
{

Record g_renderProfile;

void begin()
{
    g_renderProfile.enabled = std::getenv("VORLAN_RENDER_PROFILE") != nullptr;
}

void end()
{
    g_renderProfile.enabled = false;
}

void SlowestEntry::update(int64 durationNs, const char* newName)
{
    if (durationNs <= duration) return;
    duration = durationNs;
    std::strncpy(name, newName ? newName : "?", NameSize - 1);
    // strncpy writes no terminator when the name fills the space.
    name[NameSize - 1] = '\0';
}

void noteSlowest(SlowestKind kind, int64 durationNs, const char* name)
{
    g_renderProfile.frameSlowest[kind].update(durationNs, name);
    g_renderProfile.intervalSlowest[kind].update(durationNs, name);
}

void resetSlowest(SlowestSet& set)
{
    set = SlowestSet{};
}

void resetFrameStats(Stats& stats)
{
    stats = Stats{};
}

void resetEffectStats()
{
    g_renderProfile.effects = {};
}

EffectStats& effectStats(uint32 effectId)
{
    return g_renderProfile.effects[effectId < EffectCount ? effectId : 0];
}

std::vector<uint32> topEffects()
{
    std::vector<uint32> top;
    for (uint32 id = 0; id < EffectCount; ++id) {
        const EffectStats& entry = g_renderProfile.effects[id];
        if (entry.draws == 0) continue;
        auto place = top.begin();
        // Passing equal times keeps the lower id first: times 5, 9, 5 for ids 1, 2, 3 give 2, 1,
        // 3.
        while (place != top.end() && g_renderProfile.effects[*place].timeNs >= entry.timeNs)
            ++place;
        // Six entries at least as slow are already listed.
        if (place - top.begin() >= TopEffectCount) continue;
        top.insert(place, id);
        if (top.size() > TopEffectCount) top.pop_back();
    }
    return top;
}

} // namespace RenderProfile
