#include "game/world/OrbitPath.h"

#include "foundation/stdext/math.h"

#include <cmath>

namespace orbitpath
{

Point getOrbitOffset(int64 elapsedMs, int index)
{
    // in single precision, as the drawing of the orbit computes it
    const float angle = float(elapsedMs) * 0.0041887905f + float(index) * 2.0943952f;
    return Point(int(stdext::round(24.0f * std::cos(angle))), int(stdext::round(10.0f * std::sin(angle))));
}

} // namespace orbitpath
