#pragma once

#include "tools/fixturegen/Pictures.h"

#include <vector>

namespace fixturegen
{

// A whole frame of a thing type, width × height sprites large, painted as one picture and cut
// into the sprites the thing type lists. All transparent at first.
class FramePicture
{
public:
    FramePicture(int widthCells, int heightCells);

    // the rectangle from (x0, y0) to (x1, y1), both included; nothing outside the frame
    FramePicture& fill(int x0, int y0, int x1, int y1, Rgba colour);
    FramePicture& set(int x, int y, Rgba colour) { return fill(x, y, x, y, colour); }

    // In the thing type's order: its bottom right sprite first, then leftwards along the row,
    // then the row above.
    std::vector<Picture> sprites() const;

private:
    int m_width;
    int m_height;
    std::vector<Rgba> m_pixels;
};

} // namespace fixturegen
