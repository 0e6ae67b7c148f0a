#pragma once

#include "foundation/Rect.h"
#include "foundation/Size.h"
#include "foundation/stdext/types.h"

#include <vector>

class CoordsBuffer;

// Which tiles of a render target some draw may have touched since the last reset: each draw
// marks the tiles under the box around what it drew. Whatever lies outside the marked tiles
// still holds what the target held at the reset.
class TileCoverage
{
public:
    enum { TileSize = 32 };

    // nothing marked, over a target of that size
    void reset(const Size& area);
    void markAll();
    // A box in pixels of the target, the right and bottom edges excluded, as vertices give it;
    // the pixels a primitive inside it can touch. A box with a NaN edge marks everything.
    void mark(float left, float top, float right, float bottom);
    bool isEmpty() const;
    bool isFull() const;
    // The marked tiles cut to the target, each row's runs of them as one rect, added to the
    // buffer as rects over themselves: its vertices and texel coordinates alike.
    void addMarkedRects(CoordsBuffer& coords) const;

private:
    Size m_area;
    int m_columns = 0;
    int m_rows = 0;
    std::vector<uint8> m_marked;
};
