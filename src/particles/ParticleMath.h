#pragma once

#include <cmath>

namespace particles
{

// Particle files give angles in degrees.
constexpr float DegreesToRadians = 0.017453292519943295f;

// Float to whole pixels toward zero, as the simulation converts, kept within 2^24 pixels either
// way (not a number gives 0): no particle file makes a position or size overflow what is drawn.
// A float is compared as it is: widening it changes none of the results.
template <typename Real> int toPixels(Real value)
{
    constexpr Real limit = 16777216;
    if (!(value > -limit)) return value < 0 ? -int(limit) : 0;
    if (value > limit) return int(limit);
    return int(value);
}

} // namespace particles
