#pragma once

#include "foundation/stdext/types.h"

#include <array>
#include <chrono>
#include <vector>

// A process-wide record of where frame time goes, filled by measuring points on the main thread
// while the main loop runs with VORLAN_RENDER_PROFILE in the environment. Switched off, a measuring
// point costs one flag test.
namespace RenderProfile
{

enum SlowestKind { SlowestOpcode, SlowestScriptCall, SlowestNestedScriptCall, SlowestTextureBuild, SlowestKindCount };

struct SlowestEntry {
    enum { NameSize = 120 };

    // Keeps the older entry on ties; a null name is stored as "?", a long one cut to fit.
    void update(int64 durationNs, const char* name);

    int64 duration = 0;
    char name[NameSize] = {};
};
using SlowestSet = std::array<SlowestEntry, SlowestKindCount>;

struct EffectStats {
    int64 timeNs = 0;
    uint32 draws = 0;
    uint32 batches = 0;
    uint32 textureChanges = 0;
    uint32 notInAtlasDraws = 0;
};

// One reporting interval. The comments are the report's labels.
struct Stats {
    int64 mapTimeNs = 0;              // map
    int64 effectsTimeNs = 0;          // effects
    int64 lightingTimeNs = 0;         // lighting
    int64 mapCacheTimeNs = 0;         // cache
    int64 mapRedrawTimeNs = 0;        // redraw
    int64 tilesTimeNs = 0;            // tiles
    int64 composeTimeNs = 0;          // compose
    int64 creatureInfoTimeNs = 0;     // creature-info
    uint32 mapDraws = 0;              // map-draws
    uint32 mapRedraws = 0;            // redraws
    uint32 cacheUpdates = 0;          // cache-updates
    uint32 tilesDrawn = 0;            // tiles-per-redraw
    uint32 litDraws = 0;              // lit-draws
    uint32 batchRects = 0;            // rects
    uint32 spriteDraws = 0;           // draws
    uint32 batches = 0;               // batches
    uint32 textureChanges = 0;        // texture-changes
    uint32 effectCacheSkips = 0;      // effect-cache-skips
    int64 pollInputNs = 0;            // poll-input
    int64 pollNetLuaNs = 0;           // poll-net-lua
    int64 pollOtherNs = 0;            // poll-other
    int64 uiDrawNs = 0;               // ui
    int64 drawNs = 0;                 // draw
    int64 swapNs = 0;                 // swap
    int64 gpuWaitNs = 0;              // gpu-wait
    int64 sleepNs = 0;                // sleep
    int64 textureBuildNs = 0;         // create-time, texture-create
    uint32 texturesBuilt = 0;         // created
    uint32 creatureTexturesBuilt = 0; // creature
    int64 atlasAddNs = 0;             // atlas-add
    uint32 atlasAdds = 0;             // atlas-adds
    uint32 rejectedSize = 0;          // reject-size
    uint32 rejectedFull = 0;          // reject-full
    uint32 rejectedOther = 0;         // reject-other
    uint32 skippedCreature = 0;       // skip-creature
    uint32 skippedCustom = 0;         // skip-custom
    uint32 evictions = 0;             // evictions
    uint32 readds = 0;                // readds
    uint32 deferredDraws = 0;         // deferred-draws, deferred-sprites
    int64 opcodeTimeNs = 0;           // opcodes
    int64 scriptTimeNs = 0;           // lua
    uint32 opcodes = 0;               // n
    uint32 scriptCalls = 0;           // calls
    uint32 atlasHits = 0;             // atlas-hit
    uint32 scaledDraws = 0;           // scaled
    uint32 shaderDraws = 0;           // shader
    uint32 notInAtlasDraws = 0;       // not-in-atlas
};

enum { EffectCount = 4096, TopEffectCount = 6 };

struct Record {
    bool enabled = false;
    Stats stats;
    SlowestSet frameSlowest;
    // The frame set as it was at the end of the interval's slowest frame.
    SlowestSet worstFrameSlowest;
    SlowestSet intervalSlowest;
    std::array<EffectStats, EffectCount> effects;
    // Kept by the sprite atlas; never reset.
    uint32 atlasPages = 0;
};

extern Record g_renderProfile;

inline bool isEnabled()
{
    return g_renderProfile.enabled;
}

// The main loop's start: on when the variable is present, whatever its value.
void begin();
// The main loop's end.
void end();

inline void count(uint32& counter)
{
    if (isEnabled()) ++counter;
}

// Adds the nanoseconds of its scope to a total.
class ScopedTimer
{
public:
    ScopedTimer(int64& accumulator, bool enabled = true) : m_accumulator(accumulator), m_active(enabled && isEnabled())
    {
        if (m_active) m_start = std::chrono::steady_clock::now();
    }
    ~ScopedTimer()
    {
        if (m_active)
            m_accumulator +=
                std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - m_start)
                    .count();
    }
    ScopedTimer(const ScopedTimer&) = delete;
    ScopedTimer& operator=(const ScopedTimer&) = delete;

private:
    int64& m_accumulator;
    bool m_active;
    std::chrono::steady_clock::time_point m_start;
};

// Offers one measured item to the frame set and the interval set.
void noteSlowest(SlowestKind kind, int64 durationNs, const char* name);

void resetSlowest(SlowestSet& set);
void resetFrameStats(Stats& stats);
void resetEffectStats();

// Ids above the table are counted under 0.
EffectStats& effectStats(uint32 effectId);
// The effects with at least one draw, by time, largest first; of equal times the lower id first.
std::vector<uint32> topEffects();

} // namespace RenderProfile
