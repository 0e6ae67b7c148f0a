/*
 * Holds the checked type lookup, phase count and pixel rounding that the creature drawing code
 * shares.
 */
#include "game/world/CreatureDrawParts.h"

#include "foundation/stdext/math.h"

#include <algorithm>

namespace creaturedraw
{

ThingType* typeOf(int id, ThingCategory category)
{
    // The range test must precede the casts: 65537 would otherwise wrap to id 1.
    if (id <= 0 || id > 0xFFFF || !g_things.isValidDatId(uint16(id), category)) return nullptr;
    return g_things.rawGetThingType(uint16(id), category).get();
}

int phasesOf(const ThingType* type)
{
    return std::max(1, type->getAnimationPhases());
}

Point rounded(const PointF& offset, float scaleFactor)
{
    return Point(int(stdext::round(offset.x * scaleFactor)), int(stdext::round(offset.y * scaleFactor)));
}

} // namespace creaturedraw
