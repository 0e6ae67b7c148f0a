#pragma once

#include "foundation/Image.h"
#include "foundation/Point.h"

#include <vector>

// Where a creature's eyes are in one frame of its outfit: the warm, bright patch of the face
// and the dark pixels inside it. The creature effects draw at these points.
namespace EyePoints
{

// The look types whose face sits in a fixed part of the frame.
constexpr bool hasFixedFace(int lookType)
{
    return lookType == 1065 || lookType == 1066;
}

// None, one or two points in pixels of the frame (RGBA); direction is the x pattern, 0 north
// to 3 west. Facing south (2) both eyes may show.
std::vector<Point> find(const Image& frame, int direction, int lookType);

} // namespace EyePoints
