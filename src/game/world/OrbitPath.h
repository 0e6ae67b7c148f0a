#pragma once

#include "foundation/Point.h"
#include "foundation/stdext/types.h"

// The paths of what circles a creature, and of a gliding creature itself: an ellipse 24 pixels wide each side of its
// centre and 10 high, once in 1500 ms, the rocks of an orbit a third of the way apart.
namespace orbitpath
{

// the offset from the centre of rock index, elapsed ms after the orbit began
Point getOrbitOffset(int64 elapsedMs, int index);
// The circle of a gliding creature, once in 1050 ms, easing in over its first 300 ms and out over
// its last 360 of totalMs.
Point getEasedOrbitOffset(int totalMs, int64 elapsedMs);
// A thrown rock's offset at t (0 to 1) of its flight from one offset to the other: a straight line
// lifted by an arc up to 3 pixels high.
Point getLaunchPoint(const Point& from, const Point& to, float t);

} // namespace orbitpath
