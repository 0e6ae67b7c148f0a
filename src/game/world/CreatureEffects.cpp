/*
 * Turns the clock, the creature's timers and its visual state into sprite frames. Most methods run
 * twice for one creature, before and after its outfit, and each decides by itself what belongs to
 * that pass: auras by phase number, stars and rocks by their place on the ring, sheets by a
 * separate block of frames. selectAuraVisual() picks the id that drawAuraVisual() then draws, and
 * the two share m_auraEffect and m_auraTimer. Pictures that are not there yet come back null and
 * are left out for that frame.
 */
#include "game/world/Creature.h"

#include "foundation/Clock.h"
#include "foundation/stdext/math.h"
#include "game/world/CreatureDrawParts.h"
#include "game/world/CreatureEffectImages.h"
#include "game/world/OrbitPath.h"
#include "graphics/Painter.h"
#include "graphics/PainterStateScope.h"
#include "graphics/Texture.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// The visuals the server switches on for a creature: its auras and their openings, the elemental
// sheets, the forge stars, the earth rocks, the frost set and the water suspension. Each draws the
// frames of the pass it is asked for, behind the outfit or in front of it, and leaves the painter
// as it found it.

using creaturedraw::phasesOf;
using creaturedraw::rounded;
using creaturedraw::typeOf;

namespace
{

// draw() compares with 1043, 1046 and 1047 as plain numbers to decide on the front pass, so a
// change here must be made there too.
constexpr uint16 FirstAura = 1042, SecondAura = 1043, FirstOpening = 1044, SecondOpening = 1045;
constexpr uint16 DoubleAuraOpening = 1046, DoubleAura = 1047;
constexpr uint16 FrostEffect = 1054, WaterSuspensionEffect = 1020;
constexpr int AuraPhaseMillis = 140;
// the second part of a double aura runs half a turn of 16 phases after the first
constexpr int SecondPartPhases = 8;
// the phases above it lie behind the creature
constexpr int LastFrontPhase = 9;
// The double opening keeps its id until 1199 ms, but its fading sprites end at 420 ms like the
// single ones; in between, only the two auras show.
constexpr int64 OpeningMillis = 420, DoubleAuraOpeningMillis = 1199;
constexpr float OpeningFadeOut = 220.0f, OpeningFadeIn = 100.0f;
// an opening of 16 phases sways sideways by these pixels
constexpr int SwayPhases = 16;
constexpr int Sway[SwayPhases] = {-1, -1, -1, 0, 1, 2, 2, 4, 4, 4, 4, 3, 1, 0, -1, -1};

constexpr int SheetFrames = 16, SheetFrameMillis = 65, SheetFrameWidth = 64, SheetFrameHeight = 48;
// A layer takes two rows of eight frames, 96 pixels, and the second layer starts at 192.
constexpr int SheetColumns = 8, SheetLayerTop = 192;

// A common period of the ring: 20 turns of 3050 ms for the stars and 61 sparkle lives of 1000 ms.
// Another value would make the stars jump when the time wraps.
constexpr int64 ForgeCycleMillis = 61000;
constexpr int StarSide = 13;

constexpr int RockSide = CreatureEffectImages::RockSide;
constexpr int64 LaunchMillis = 280;
constexpr float TrailDelay = 0.14f, TrailOpacity = 0.13f;

constexpr int FrostCycleMillis = 2400, FrostPhaseMillis = 90, MaxFrostParticles = 8;
constexpr int FrostColumns[MaxFrostParticles] = {4, 26, 12, 20, 0, 30, 8, 23};

constexpr float TwoPi = 2.0f * std::numbers::pi_v<float>;

int nearest(float value)
{
    return int(stdext::round(value));
}

bool inPass(int phase, bool behind)
{
    // Phases 0 to 9 belong to the front pass, 10 and up to the one behind, so each phase is drawn
    // in exactly one of them.
    return (phase > LastFrontPhase) == behind;
}

// The opening that fades in over the first 100 ms and out over the last 220 of its 420.
void drawOpening(ThingType* opening, const Point& point, float scaleFactor, int64 tick, bool sways, bool behind,
                 int64 elapsed, float opacity)
{
    const int phase = int(tick % phasesOf(opening));
    if (!inPass(phase, behind)) return;
    Point dest = point;
    // The table has one entry for each of 16 phases; the test on the count also keeps the index
    // inside it.
    if (sways && opening->getAnimationPhases() == SwayPhases) dest += Point(Sway[phase], 0) * scaleFactor;
    const float e = float(elapsed);
    // The smallest of the two ramps and 1, smoothed below: 50 ms and 310 ms both give a = 0.5 and
    // half the opacity. Callers stop at 420 ms, as the first ramp would turn negative after it.
    const float a = std::min({(float(OpeningMillis) - e) / OpeningFadeOut, e / OpeningFadeIn, 1.0f});
    g_painter->setOpacity(opacity * (3.0f - 2.0f * a) * a * a);
    opening->draw(dest, scaleFactor, 0, 0, 0, 0, phase);
    g_painter->setOpacity(opacity);
}

void drawAuraFrame(ThingType* aura, const Point& point, float scaleFactor, int64 tick, bool behind,
                   LightView* lightView)
{
    const int phase = int(tick % phasesOf(aura));
    if (inPass(phase, behind)) aura->draw(point, scaleFactor, 0, 0, 0, 0, phase, lightView);
}

// One rock of the strip at its offset from the orbit's centre.
void drawRock(const TexturePtr& rocks, int frame, const Point& center, const Point& offset, float scaleFactor)
{
    const int side = int(float(RockSide) * scaleFactor);
    // Half a side is taken off so that the offset marks the middle of the rock, not its corner.
    g_painter->drawTexturedRect(
        Rect(center + Point(offset.x - RockSide / 2, offset.y - RockSide / 2) * scaleFactor, Size(side, side)), rocks,
        Rect(RockSide * frame, 0, Size(RockSide, RockSide)));
}

// The phase of the water suspension of n phases, elapsed ms into a suspension of duration ms:
// rising through its first phases, then the middle ones over and over, the last before the fall;
// leaving the water, the phases after the middle ones.
int waterSuspensionPhase(int n, int64 elapsed, int64 duration, bool suspended)
{
    // With 16 phases, m is 15, rise 6, held 11 and leave 12: phases 0 to 5 in the first 450 ms, 6
    // to 10 in a loop of 100 ms each, 11 for the last 500 ms, then 12 to 15 on leaving. The hold
    // is tested before the rise, so a suspension of 500 ms or less shows phase 11 from its start.
    const int64 m = n - 1;
    const int64 rise = std::min<int64>(m, 6), leave = m <= 10 ? m : std::min<int64>(m, 12),
                held = std::min<int64>(m, 11);
    int64 phase;
    if (!suspended)
        phase = leave + std::max<int64>(0, elapsed - duration) * (n - leave) / 450;
    else if (elapsed >= duration - 500)
        phase = held;
    else if (elapsed <= 449)
        phase = elapsed * rise / 450;
    else
        phase = rise + (elapsed - 450) / 100 % std::max<int64>(1, held - rise);
    // Stops the leaving phases at the last one once their 450 ms are over, and keeps types of few
    // phases in range.
    return int(std::clamp<int64>(phase, 0, m));
}

} // namespace

int Creature::selectAuraVisual(uint8 flags, uint16 auraEffect, int64 auraMillis)
{
    // Without either element bit the result is 0, for which typeOf() finds no type, so
    // drawAuraVisual() draws nothing.
    switch (flags & (AuraElementFirst | AuraElementSecond)) {
    case AuraElementFirst:
        return FirstAura;
    case AuraElementSecond:
        return SecondAura;
    case AuraElementFirst | AuraElementSecond:
        // the double aura's opening, then its lasting look
        return auraEffect == DoubleAuraOpening && auraMillis <= DoubleAuraOpeningMillis ? DoubleAuraOpening
                                                                                        : DoubleAura;
    default:
        return 0;
    }
}

// A part of 0 or 1 picks one half of a double aura and -1 takes both; single auras ignore it. A
// still picture uses tick 0.
void Creature::drawAuraVisual(int visual, const Point& point, float scaleFactor, bool animate, bool behind,
                              LightView* lightView, int part)
{
    ThingType* aura = typeOf(visual, ThingCategoryEffect);
    if (!aura) return;
    const PainterStateScope state;
    const float s = scaleFactor;
    const int64 tick = animate ? g_clock.millis() / AuraPhaseMillis : 0;
    const Point q = point + Point(int(s * 15.0f), int(s * 14.0f));
    const int64 elapsed = m_auraTimer.ticksElapsed();
    if (visual == DoubleAuraOpening || visual == DoubleAura) {
        // Both halves share the clock, the second 8 phases ahead: with 16 phases, when the first
        // is at 3 in front, the second is at 11 behind.
        for (int i = 0; i < 2; ++i) {
            if (part != -1 && part != i) continue;
            const int64 partTick = tick + (i == 1 ? SecondPartPhases : 0);
            if (ThingType* element = typeOf(i == 0 ? FirstAura : SecondAura, ThingCategoryEffect))
                drawAuraFrame(element, q, s, partTick, behind, lightView);
            // The opening uses the tick of its own half, so with equal phase counts it falls into
            // the same pass as its aura.
            if (visual != DoubleAuraOpening || elapsed >= OpeningMillis) continue;
            if (ThingType* opening = typeOf(i == 0 ? FirstOpening : SecondOpening, ThingCategoryEffect))
                drawOpening(opening, q, s, partTick, i == 0, behind, elapsed, state.opacity());
        }
        return;
    }
    drawAuraFrame(aura, q, s, tick, behind, lightView);
    if (m_auraEffect == 0) return;
    // Drawing is what ends a single aura's opening: the first pass after 420 ms clears the effect,
    // and later passes stop at the test above.
    if (elapsed >= OpeningMillis) {
        m_auraEffect = 0;
        return;
    }
    // The id is looked up like any other, so an unknown one shows the aura without an opening.
    if (ThingType* opening = typeOf(m_auraEffect, ThingCategoryEffect))
        drawOpening(opening, q, s, tick, visual == FirstAura, behind, elapsed, state.opacity());
}

TexturePtr Creature::getElementalSheet()
{
    if (!isPlayer() || m_gifAuraMode == 0 || m_vocationEmblem == 0) return nullptr;
    // Relies on the order of the Picture enum, four sheets and then their redrawn versions: emblem
    // 2 gives slot 1, WaterSheet, and in mode 2 slot 5, RedrawnWaterSheet. Emblems above 4 wrap
    // around.
    const int slot = (m_vocationEmblem - 1) % 4 + (m_gifAuraMode == 2 ? 4 : 0);
    return g_creatureEffectImages.get(CreatureEffectImages::Picture(CreatureEffectImages::FireSheet + slot));
}

void Creature::drawElementalSheet(const TexturePtr& sheet, const Point& point, float scaleFactor, bool animate,
                                  int layer)
{
    const PainterStateScope state;
    const float s = scaleFactor;
    // The id shifts the start by up to 15 frames, so that creatures standing together do not move
    // in step. Id 3 at 1000 ms gives tick 1195, which is frame 2 with a fraction of 25 / 65.
    const int64 tick = animate ? g_clock.millis() + int64(m_id % 16) * SheetFrameMillis : 0;
    const int frame = int(tick / SheetFrameMillis % SheetFrames);
    const float fraction = float(tick % SheetFrameMillis) / float(SheetFrameMillis);
    const Rect dest(point.x - int(16.0f * s), point.y - int(10.0f * s),
                    Size(int(float(SheetFrameWidth) * s), int(float(SheetFrameHeight) * s)));
    const auto source = [layer](int f) {
        // Layer 1, frame 9 is read at x = 64 and y = 192 + 48 = 240.
        return Rect((f % SheetColumns) * SheetFrameWidth, layer * SheetLayerTop + f / SheetColumns * SheetFrameHeight,
                    Size(SheetFrameWidth, SheetFrameHeight));
    };
    g_painter->setColor(Color::white);
    // Covers still pictures too, whose tick is 0; the second draw would have no opacity.
    if (fraction == 0.0f) {
        g_painter->drawTexturedRect(dest, sheet, source(frame));
        return;
    }
    // the next frame blends in over the 65 ms of this one
    g_painter->setOpacity(state.opacity() * (1.0f - fraction));
    g_painter->drawTexturedRect(dest, sheet, source(frame));
    g_painter->setOpacity(state.opacity() * fraction);
    // The modulo blends frame 15 into frame 0, which closes the loop without a jump.
    g_painter->drawTexturedRect(dest, sheet, source((frame + 1) % SheetFrames));
}

void Creature::drawForgeStars(const Point& point, float scaleFactor, int layer)
{
    const int v = m_forgeOrbit;
    if (v < 1 || v > MaxForgeOrbit) return;
    const PainterStateScope state;
    const float s = scaleFactor;
    // The value counts half stars: 5 gives three stars, the last at i = 2 being the half one since
    // 2 * 2 + 1 = 5, while 4 gives two full ones.
    const int stars = (v + 1) / 2;
    // Reduced before the cast, as a float would soon be too coarse to hold the whole clock in
    // milliseconds.
    const float t = float(g_clock.millis() % ForgeCycleMillis);
    const Point center = point + Point(int(s * 14.0f), int(s * 9.0f));
    const bool front = layer != 0;

    // sparkles rise and fade as they drift outwards; the lower half of the ring is in front
    const TexturePtr& sparkles = g_creatureEffectImages.getSparkles();
    const int sparkleSide = int(2.0f * s);
    g_painter->setColor(Color::white);
    for (int j = 0; j <= stars / 2 + 5; ++j) {
        // Steps of about 137.5 degrees, the golden angle, spread any number of sparkles without
        // bunching them.
        const float angle = float(j) * 2.39996f + t * 0.002f;
        if ((std::sin(angle) >= 0.0f) != front) continue;
        const float life = std::fmod(float(j * 173) + t, 1000.0f) / 1000.0f;
        // Rises over the first fifth of a life and then fades to nothing: a life of 0.2 gives
        // alpha 0.6 and level 38. Starting and ending at zero hides the jump back to the inner
        // ring.
        const float alpha = 0.75f * std::min(5.0f * life, 1.0f) * (1.0f - life);
        const int level = nearest(alpha * float(CreatureEffectImages::SparkleLevels - 1));
        if (level <= 0) continue;
        const Point offset(nearest((12.0f + 12.0f * life) * std::cos(angle)),
                           nearest(8.0f * std::sin(angle) - 9.0f * life));
        g_painter->drawTexturedRect(Rect(center + offset * s, Size(sparkleSide, sparkleSide)), sparkles,
                                    CreatureEffectImages::sparkleSource(level));
    }

    const TexturePtr& on = g_creatureEffectImages.get(CreatureEffectImages::StarOn);
    const TexturePtr& half = g_creatureEffectImages.get(CreatureEffectImages::StarHalf);
    const int starSide = int(float(StarSide) * s);
    for (int i = 0; i < stars; ++i) {
        const float angle = float(i) * TwoPi / float(stars) + t * 0.002060062f;
        if ((std::sin(angle) >= 0.0f) != front) continue;
        // an odd count ends in a half star
        const TexturePtr& star = 2 * i + 1 == v ? half : on;
        if (!star) continue;
        // With more than 10 stars, every other one moves to a wider ring to make room.
        const float radius = stars > 10 && i % 2 == 0 ? 25.0f : 19.0f;
        // 6 is half of the 13-pixel star, rounded down, which centres it on the ring.
        const Point offset(nearest(radius * std::cos(angle)) - 6, nearest(9.0f * std::sin(angle)) - 6);
        g_painter->drawTexturedRect(Rect(center + offset * s, Size(starSide, starSide)), star);
    }
}

void Creature::drawRockOrbit(const Point& point, float scaleFactor, int layer)
{
    const RockOrbit& orbit = getRockOrbit();
    const int64 now = g_clock.millis();
    const bool orbiting = orbit.level != 0 && now < orbit.end;
    // The flight appears in the front layer only, and can go on after the orbit itself has ended.
    const bool launching =
        layer == 1 && orbit.launched && orbit.launchTime > 0 && now - orbit.launchTime < LaunchMillis;
    if (!orbiting && !launching) return;
    const TexturePtr& rocks = g_creatureEffectImages.get(CreatureEffectImages::EarthRocks);
    if (!rocks) return;
    const PainterStateScope state;
    const float s = scaleFactor;
    const Point center = point + Point(int(s * 16.0f), int(s * 15.0f));
    // a level past the strip's frames has no picture
    const int frames = rocks->getWidth() / RockSide;
    g_painter->setColor(Color::white);
    if (orbiting) {
        for (int i = 0; i < std::min(orbit.level, frames); ++i) {
            // The strip's frame and the place on the orbit share the index i, so each rock keeps
            // its own picture.
            const Point offset = orbitpath::getOrbitOffset(now - orbit.start, i);
            // the upper half of the ellipse is behind the creature
            if ((offset.y >= 0) == (layer == 1)) drawRock(rocks, i, center, offset, s);
        }
    }
    // A flight to another floor is not drawn, and the launch level is itself a frame index, so it
    // must lie inside the strip.
    if (!launching || orbit.target.z != m_position.z || orbit.launchLevel >= frames) return;
    // Both ends are taken relative to the creature's present tile, at 32 pixels a tile: a target
    // three tiles right and one up is (96, -32). Changing tile in mid-flight is thereby made up
    // for.
    const Point from = Point(orbit.origin.x - m_position.x, orbit.origin.y - m_position.y) * 32 + orbit.originOffset;
    const Point to = Point(orbit.target.x - m_position.x, orbit.target.y - m_position.y) * 32;
    const float t = float(now - orbit.launchTime) / float(LaunchMillis);
    if (t > TrailDelay) {
        g_painter->setOpacity(state.opacity() * TrailOpacity);
        // A faint copy on the same path, 0.14 of the flight or about 39 ms late. It is drawn first
        // so that the rock covers it.
        drawRock(rocks, orbit.launchLevel, center, orbitpath::getLaunchPoint(from, to, t - TrailDelay), s);
        g_painter->setOpacity(state.opacity());
    }
    drawRock(rocks, orbit.launchLevel, center, orbitpath::getLaunchPoint(from, to, t), s);
}

void Creature::drawFrostSet(const Point& point, float scaleFactor, bool animate, int layer)
{
    const int count = m_frostSetLevel;
    // The call for layer 0 ends here, as the frost lies wholly in front. The upper limit also
    // keeps the index inside FrostColumns.
    if (layer != 1 || count < 1 || count > MaxFrostParticles || !isPlayer()) return;
    ThingType* frost = typeOf(FrostEffect, ThingCategoryEffect);
    if (!frost) return;
    const PainterStateScope state;
    // The id shifts the cycle so that players wearing the set do not snow in step.
    const int64 tick = animate ? g_clock.millis() + int64(m_id % 997) * 37 : 0;
    const int phases = phasesOf(frost);
    const int64 base = tick / FrostPhaseMillis;
    for (int i = 0; i < count; ++i) {
        // spread evenly over the cycle, each falling 44 pixels in it as it sways
        const float f = float((tick + i * FrostCycleMillis / count) % FrostCycleMillis) / float(FrostCycleMillis);
        // x sways by 3 pixels around the particle's own column, y runs from -22 to 22. Four
        // particles start 600 ms apart.
        const Point offset(nearest(3.0f * std::sin(9.42f * f + float(i))) + FrostColumns[i] - 16,
                           nearest(44.0f * f) - 22);
        // Fades in over the first 15 percent of the fall and out over the last quarter, so the
        // return to the top is not seen: f of 0.075 and of 0.875 both give 0.5.
        const float alpha = std::clamp(std::min((1.0f - f) * 4.0f, f / 0.15f), 0.0f, 1.0f);
        g_painter->setOpacity(state.opacity() * alpha);
        frost->draw(point + offset * scaleFactor, scaleFactor, 0, 0, 0, 0, int((base + 3 * i) % phases));
    }
}

void Creature::drawWaterSuspension(const Point& dest, const Point& walk, float scaleFactor, LightView* lightView)
{
    ThingType* water = typeOf(WaterSuspensionEffect, ThingCategoryEffect);
    if (!water) return;
    const PainterStateScope state;
    // Without the air flag the creature is leaving the water, and the time past jumpDuration picks
    // the phase.
    const int phase = waterSuspensionPhase(phasesOf(water), motion().jumpTimer.ticksElapsed(),
                                           int64(motion().jumpDuration), motion().suspendedInAir);
    const Point displacement = getDisplacement();
    // Each tile of the sprite beyond the first moves it by half a tile: a width of 3 adds 32
    // pixels.
    const Point offset((water->getWidth() - 1) * 16 + walk.x - displacement.x,
                       (water->getHeight() - 1) * 16 + walk.y - displacement.y);
    g_painter->setOpacity(state.opacity() * 0.8f);
    water->draw(dest + offset * scaleFactor - rounded(motion().jumpOffset, scaleFactor), scaleFactor, 0, 0, 0, 0, phase,
                lightView);
}
