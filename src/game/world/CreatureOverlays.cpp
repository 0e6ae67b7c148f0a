#include "game/world/Creature.h"

#include "foundation/Clock.h"
#include "game/assets/ThingType.h"
#include "game/world/CreatureDrawParts.h"
#include "game/world/IlvraTargetAura.h"
#include "graphics/Painter.h"
#include "graphics/PainterStateScope.h"
#include "graphics/TextureManager.h"

#include <algorithm>

// What of a creature lies above everything else of its floor: the map view draws these after the
// floor's tiles, creatures and effects, so neighbours and magic effects never cover them.

namespace
{

constexpr uint16 TargetAuraEffect = 1049, FireDischargeEffect = 1024, MarkEffect = 135, SplashEffect = 1020;
constexpr uint8 FirstElementBit = 0x02, MarkBit = 0x08, PetOutfitBit = 0x10, SplashBit = 0x40;
// the aura bits that draw here, unless a pet's outfit bit says otherwise
constexpr uint8 OverlayBits = 0x4A;
constexpr float GhostOpacity = 0.21f;
constexpr int EffectPhaseMillis = 140;
constexpr int SpearFrameMillis = 90, SpearFrameSide = 80, SpearColumns = 4;

using creaturedraw::phasesOf;

ThingType* effectType(uint16 id)
{
    return creaturedraw::typeOf(id, ThingCategoryEffect);
}

// null when the sheet is not there
const TexturePtr& spearImpactSheet()
{
    static const TexturePtr sheet = [] {
        TexturePtr texture = g_textures.getTexture("/images/eclipse_spear_impact");
        return texture == g_textures.getEmptyTexture() ? TexturePtr() : texture;
    }();
    return sheet;
}

} // namespace

bool Creature::hasOverlays()
{
    if (hasRecentSpearHit() || g_targetAura.getAge(this) >= 0) return true;
    // a pet's outfit bit gives the other bits a meaning of their own
    if ((isPlayer() || !(m_auraFlags & PetOutfitBit)) && (m_auraFlags & OverlayBits)) return true;
    const CreatureEffectState& state = effectState();
    return state.fireDischargeDuration > 0 && g_clock.millis() - state.fireDischargeStart < state.fireDischargeDuration;
}

void Creature::drawOverlays(const Point& dest, float scaleFactor, bool animate)
{
    if (!hasOverlays() || !canBeSeen()) return;
    const float s = scaleFactor;
    Point shift = animate ? getGlideOffset() : Point();
    if (motion().gliding) shift += glideOrbitOffset();
    const Point lifted = dest - creaturedraw::rounded(motion().jumpOffset, s);

    drawTargetAura(lifted, shift, s);
    if (m_auraFlags & FirstElementBit) {
        // the front frames of the first element's aura, which the creature's own pass leaves out
        PainterStateScope state;
        if (isLocalPlayer() && m_ghostTransparent) g_painter->setOpacity(state.opacity() * GhostOpacity);
        const int visual = selectAuraVisual(m_auraFlags, m_auraEffect, m_auraTimer.ticksElapsed());
        drawAuraVisual(visual, lifted + (shift - getDisplacement()) * s, s, animate, false, nullptr, 0);
    }
    drawFireDischarge(lifted, shift, s);
    drawAuraFlagEffects(lifted, shift, s, animate);
    drawSpearImpact(lifted, shift, s, animate);
}

void Creature::drawTargetAura(const Point& dest, const Point& shift, float scaleFactor)
{
    const int age = g_targetAura.getAge(this);
    ThingType* effect = age >= 0 ? effectType(TargetAuraEffect) : nullptr;
    if (!effect) return;
    // the whole animation over the aura's life, its last phase held to the end
    const int phases = phasesOf(effect);
    const int phase = std::min(age * phases / IlvraTargetAura::DurationMs, phases - 1);
    const Size cells = effect->getSize();
    const Point offset((cells.width() - 1) * 16, (cells.height() - 2) * 16);
    effect->draw(dest + (offset + shift) * scaleFactor, scaleFactor, 0, 0, 0, 0, phase);
}

void Creature::drawFireDischarge(const Point& dest, const Point& shift, float scaleFactor)
{
    const CreatureEffectState& state = effectState();
    const int duration = state.fireDischargeDuration;
    const int64 elapsed = g_clock.millis() - state.fireDischargeStart;
    ThingType* effect = duration > 0 && elapsed >= 0 && elapsed < duration ? effectType(FireDischargeEffect) : nullptr;
    if (!effect) return;
    const int phase = int(elapsed * phasesOf(effect) / duration);
    effect->draw(dest + (shift + Point(32, 32)) * scaleFactor, scaleFactor, 0, 0, 0, 0, phase);
}

void Creature::drawAuraFlagEffects(const Point& dest, const Point& shift, float scaleFactor, bool animate)
{
    const int64 tick = animate ? g_clock.millis() / EffectPhaseMillis : 0;
    if (ThingType* mark = (m_auraFlags & MarkBit) ? effectType(MarkEffect) : nullptr) {
        const int phase = int(tick % phasesOf(mark));
        mark->draw(dest + (shift + Point(32, 32)) * scaleFactor, scaleFactor, 0, 0, 0, 0, phase);
    }
    if (ThingType* splash = (m_auraFlags & SplashBit) ? effectType(SplashEffect) : nullptr) {
        // the splash's middle phases, 6 to 10, where it has them
        const int last = phasesOf(splash) - 1;
        const int low = last > 5 ? 6 : last, high = last > 5 ? std::min(last, 10) : last;
        const int phase = low + int(tick % (high - low + 1));
        const Size cells = splash->getSize();
        const Point offset((cells.width() - 1) * 16, (cells.height() - 1) * 16);
        splash->draw(dest + (offset + shift) * scaleFactor, scaleFactor, 0, 0, 0, 0, phase);
    }
}

void Creature::drawSpearImpact(const Point& dest, const Point& shift, float scaleFactor, bool animate)
{
    if (!hasRecentSpearHit()) return;
    // a still map shows the first frame for as long as the hit is recent
    const int frame = animate ? int((g_clock.millis() - effectState().spearHitTime) / SpearFrameMillis) : 0;
    const TexturePtr& sheet = spearImpactSheet();
    if (!sheet) return;
    const float s = scaleFactor;
    const Rect source((frame % SpearColumns) * SpearFrameSide, (frame / SpearColumns) * SpearFrameSide,
                      Size(SpearFrameSide, SpearFrameSide));
    const Point at = dest + (shift + Point(16, 16)) * s - Point(int(40 * s), int(64 * s));
    g_painter->drawTexturedRect(Rect(at, Size(SpearFrameSide, SpearFrameSide) * s), sheet, source);
}
