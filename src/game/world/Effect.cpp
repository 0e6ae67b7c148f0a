/*
 * Gives an effect its lifetime, its current phase and its drawing. onAppear starts the timer,
 * settles the phase duration and schedules the removal; drawEffect later reads that same timer to
 * choose the picture. An effect flagged as spear impact or air maelstrom goes through drawSheet,
 * any other through the thing type of its id. Id and flags have to be set before onAppear, since
 * the removal delay is worked out from them there. The removal hangs on the dispatcher's event and
 * not on drawing, so an effect out of view ends on time too.
 */
#include "game/world/Effect.h"

#include "foundation/EventDispatcher.h"
#include "foundation/Rect.h"
#include "foundation/RenderProfile.h"
#include "game/assets/ThingTypeManager.h"
#include "game/world/Map.h"
#include "graphics/Painter.h"
#include "graphics/TextureManager.h"

#include <chrono>

namespace
{

// A sheet of square frames drawn in place of a thing type.
struct Sheet {
    const char* file;
    int frameSize;
    int columns;
    int frameMs;
    // The last elapsed time still drawn. The sheet must hold lastMs / frameMs + 1 frames, or the
    // source rectangle leaves the picture.
    int lastMs;
    int stillFrame;
    // the sheet's point that lies on the tile's centre
    int anchorX;
    int anchorY;
};

// 719 / 90 makes 7 the last frame: eight frames, in two rows of four.
constexpr Sheet spearImpact{"/images/eclipse_spear_impact", 80, 4, 90, Effect::SpearImpactMs - 1, 0, 40, 64};
// 3999 / 100 makes 39 the last frame: forty frames, in five rows of eight.
constexpr Sheet airMaelstrom{"/images/air_maelstrom", 224, 8, 100, Effect::AirMaelstromMs - 1, 5, 128, 136};

// kept for the program's life once looked up
const TexturePtr& sheetTexture(const Sheet& sheet)
{
    static TexturePtr spear = g_textures.getTexture(spearImpact.file);
    // Sheets are told apart by address, so callers pass the constants themselves; a copy of
    // spearImpact would get the other texture.
    if (&sheet == &spearImpact) return spear;
    static TexturePtr air = g_textures.getTexture(airMaelstrom.file);
    return air;
}

// What one effect's drawing cost, added to its entry of the render profile on the way out.
class EffectProfileScope
{
public:
    // The switch is read once, so turning profiling on halfway through a draw can't make the
    // destructor use a start that was never taken.
    explicit EffectProfileScope(uint32 id) : m_active(RenderProfile::isEnabled())
    {
        if (!m_active) return;
        m_id = id;
        const RenderProfile::Stats& stats = RenderProfile::g_renderProfile.stats;
        m_batches = stats.batches;
        m_textureChanges = stats.textureChanges;
        m_notInAtlas = stats.notInAtlasDraws;
        m_start = std::chrono::steady_clock::now();
    }
    ~EffectProfileScope()
    {
        if (!m_active) return;
        const RenderProfile::Stats& stats = RenderProfile::g_renderProfile.stats;
        RenderProfile::EffectStats& entry = RenderProfile::effectStats(m_id);
        entry.timeNs +=
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - m_start).count();
        ++entry.draws;
        // The counters run on across draws, so this effect's share is the difference from the
        // value noted at the start.
        entry.batches += stats.batches - m_batches;
        entry.textureChanges += stats.textureChanges - m_textureChanges;
        entry.notInAtlasDraws += stats.notInAtlasDraws - m_notInAtlas;
    }
    EffectProfileScope(const EffectProfileScope&) = delete;
    EffectProfileScope& operator=(const EffectProfileScope&) = delete;

private:
    bool m_active;
    uint32 m_id = 0;
    uint32 m_batches = 0;
    uint32 m_textureChanges = 0;
    uint32 m_notInAtlas = 0;
    std::chrono::steady_clock::time_point m_start;
};

// Wraps negative offsets into 0 to count - 1, where % alone keeps the sign: -1 with count 4 gives
// 3. The count must be above 0.
int positiveModulo(int value, int count)
{
    const int rest = value % count;
    return rest < 0 ? rest + count : rest;
}

} // namespace

EffectPtr Effect::create()
{
    return EffectPtr(new Effect);
}

void Effect::setId(uint32 id)
{
    m_id = id < g_things.getThingTypes(ThingCategoryEffect).size() ? uint16(id) : 0;
}

const ThingTypePtr& Effect::getThingType()
{
    return g_things.getThingType(m_id, ThingCategoryEffect);
}

ThingType* Effect::getThingTypeRaw()
{
    return g_things.rawGetThingType(m_id, ThingCategoryEffect).get();
}

// Without a fixed time, the phase duration times the phases: 8 phases of 75 ms stay 600 ms.
int Effect::getLifetime()
{
    if (m_airMaelstrom) return AirMaelstromMs;
    if (m_id == LongEffectId) return LongEffectMs;
    if (m_spearImpact) return SpearImpactMs;
    return m_phaseDuration * getAnimationPhases();
}

void Effect::onAppear()
{
    m_animationTimer.restart();
    // Must come before getLifetime below, which multiplies by this duration.
    m_phaseDuration = m_id == SlowEffectId ? SlowPhaseMs : DefaultPhaseMs;
    const EffectPtr self = self_static_cast<Effect>();
    // The event holds a reference, so the effect lives at least until its removal has run.
    g_dispatcher.scheduleEvent([self] { g_map.removeThing(self); }, getLifetime());
}

int Effect::phaseAt(int64 elapsed, bool animate)
{
    // Zero or negative elapsed time gives phase 0; cast to unsigned, a negative one would turn
    // huge and show the last phase.
    const uint64 elapsedPhases = animate && elapsed > 0 ? uint64(elapsed) / uint64(m_phaseDuration) : 0;
    int lastPhase = getAnimationPhases() - 1;
    // With 10 phases the last index 9 becomes 4, so phases 0 to 4 play and the last is held.
    if (m_id == LongEffectId) lastPhase /= 2;
    // Clamped while still 64 bits wide, so a long elapsed time can't overflow the int.
    return int(std::min<uint64>(elapsedPhases, uint64(std::max(lastPhase, 0))));
}

void Effect::drawEffect(const Point& dest, float scaleFactor, bool animate, int offsetX, int offsetY,
                        LightView* lightView)
{
    // Declared ahead of the early returns, so sheet draws and id 0 are counted as well.
    const EffectProfileScope profile(m_id);
    if (m_spearImpact || m_airMaelstrom) {
        drawSheet(dest, scaleFactor, animate);
        return;
    }
    if (m_id == 0) return;
    ThingType* type = getThingTypeRaw();
    const int xPattern = positiveModulo(offsetX, std::max(type->getNumPatternX(), 1));
    const int yPattern = positiveModulo(offsetY, std::max(type->getNumPatternY(), 1));
    type->draw(dest, scaleFactor, 0, xPattern, yPattern, 0, phaseAt(m_animationTimer.ticksElapsed(), animate),
               lightView);
}

void Effect::drawSheet(const Point& dest, float scaleFactor, bool animate)
{
    const Sheet& sheet = m_spearImpact ? spearImpact : airMaelstrom;
    const TexturePtr& texture = sheetTexture(sheet);
    const int64 elapsed = m_animationTimer.ticksElapsed();
    // a sheet that failed to load is the manager's empty texture
    if (!texture || texture == g_textures.getEmptyTexture() || elapsed > sheet.lastMs) return;
    // The check above keeps the frame inside the sheet even if the removal event runs late.
    const int frame = animate ? int(elapsed / sheet.frameMs) : sheet.stillFrame;
    const Rect source((frame % sheet.columns) * sheet.frameSize, (frame / sheet.columns) * sheet.frameSize,
                      Size(sheet.frameSize, sheet.frameSize));
    // Half a tile, from its corner to its centre. At scale 1 a spear impact at dest (100, 100)
    // starts at x 100 + 16 - 40 = 76 and y 100 + 16 - 64 = 52, and is 80 wide.
    const int half = int(16 * scaleFactor);
    const int side = int(sheet.frameSize * scaleFactor);
    const Rect target(dest.x + half - int(sheet.anchorX * scaleFactor),
                      dest.y + half - int(sheet.anchorY * scaleFactor), Size(side, side));
    g_painter->drawTexturedRect(target, texture, source);
}
