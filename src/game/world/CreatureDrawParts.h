#pragma once

#include "foundation/Point.h"
#include "game/assets/ThingTypeManager.h"

// What the drawing of a creature and of its visuals share (CreatureDraw.cpp, CreatureEffects.cpp).
namespace creaturedraw
{

// A thing type by id, null where the list has none: server values, styles and a smaller file
// loaded while creatures stand on the map all come here, and none may read past the list.
ThingType* typeOf(int id, ThingCategory category);
// the phases to count with, 1 for a type that tells none
int phasesOf(const ThingType* type);
// an offset of fractions scaled and rounded to pixels
Point rounded(const PointF& offset, float scaleFactor);

} // namespace creaturedraw
