#include "game/world/Creature.h"

// The visuals the server switches on for a creature: auras, elemental sheets, forge stars, earth
// rocks, frost and the suspension effects. Their pictures are not drawn yet; each is called at its
// place in the creature's drawing, so they fit in without a change there.

int Creature::selectAuraVisual(uint8 flags, uint16 auraEffect, int64 auraMillis)
{
    switch (flags & (AuraElementFirst | AuraElementSecond)) {
    case AuraElementFirst:
        return 1042;
    case AuraElementSecond:
        return 1043;
    case AuraElementFirst | AuraElementSecond:
        // the double aura's opening, then its lasting look
        return auraEffect == 1046 && auraMillis <= 1199 ? 1046 : 1047;
    default:
        return 0;
    }
}

void Creature::drawAuraVisual(int, const Point&, float, bool, bool, LightView*, int) {}

void Creature::drawRockOrbit(const Point&, float, int) {}

void Creature::drawForgeStars(const Point&, float, int) {}

TexturePtr Creature::getElementalSheet()
{
    return nullptr;
}

void Creature::drawElementalSheet(const TexturePtr&, const Point&, float, bool, int) {}

void Creature::drawFrostSet(const Point&, float, bool, int) {}

void Creature::drawWaterSuspension(const Point&, const Point&, float, LightView*) {}
