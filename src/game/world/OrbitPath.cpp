/*
 * Computes pixel offsets from time alone, without any state, so a draw can ask for any moment.
 */
#include "game/world/OrbitPath.h"

#include "foundation/stdext/math.h"

#include <algorithm>
#include <cmath>

namespace orbitpath
{

Point getOrbitOffset(int64 elapsedMs, int index)
{
    // in single precision, as the drawing of the orbit computes it
    const float angle = float(elapsedMs) * 0.0041887905f + float(index) * 2.0943952f;
    return Point(int(stdext::round(24.0f * std::cos(angle))), int(stdext::round(10.0f * std::sin(angle))));
}

Point getEasedOrbitOffset(int totalMs, int64 elapsedMs)
{
    const float elapsed = float(elapsedMs);
    const float g = std::clamp(std::min((float(totalMs) - elapsed) / 360.0f, elapsed / 300.0f), 0.0f, 1.0f);
    // Smooths the ramp's ends: g 0.25 gives 0.16, while 0.5 stays 0.5.
    const float k = (3.0f - 2.0f * g) * g * g;
    const float angle = elapsed * 2.0f * float(M_PI) / 1050.0f;
    return Point(int(stdext::round(24.0f * std::cos(angle) * k)), int(stdext::round(15.0f * std::sin(angle) * k)));
}

Point getLaunchPoint(const Point& from, const Point& to, float t)
{
    Point point = from + (to - from) * t;
    // Screen y grows downwards, so subtracting lifts the rock, by 3 pixels at t 0.5.
    point.y -= int(stdext::round(3.0f * std::sin(3.1415925f * t)));
    return point;
}

} // namespace orbitpath
