#include "game/world/Creature.h"

// The visuals of a creature drawn through shaders, and its overlays. Their pictures are not drawn
// yet; each is called at its place in the creature's drawing, so they fit in without a change
// there.

bool Creature::drawSuspensionShader(const std::string&, const Point&, float)
{
    return false;
}

void Creature::drawPetGlow(const Point&, float) {}

Point Creature::getOutfitSizeOffset(const Size&, float)
{
    return Point();
}

bool Creature::beginArmor(const Point&, float)
{
    return false;
}

void Creature::drawArmorLayer(const Point&, float, int) {}

bool Creature::bindPetOutfitShader(int)
{
    return false;
}

void Creature::releasePetOutfitShader() {}

void Creature::drawArrowOverlay(const Point&, float) {}

void Creature::drawEyesOverlay(const Point&, float) {}
