#pragma once

#include "foundation/Point.h"
#include "foundation/stdext/types.h"

// The path of what circles a creature: an ellipse 24 pixels wide each side of its centre and 10
// high, once in 1500 ms, the rocks of an orbit a third of the way apart.
namespace orbitpath
{

// the offset from the centre of rock index, elapsed ms after the orbit began
Point getOrbitOffset(int64 elapsedMs, int index);

} // namespace orbitpath
