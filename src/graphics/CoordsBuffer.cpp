/*
 * Appends shapes given in whole pixels to the vertex array and, for tiled images, matching texel
 * rects to the texture array, so calls add up until clear. Rect corners are inclusive, hence the
 * minus ones.
 */
#include "graphics/CoordsBuffer.h"

#include <algorithm>

void CoordsBuffer::addTriangle(const Point& a, const Point& b, const Point& c)
{
    m_vertexArray.addVertex(float(a.x), float(a.y));
    m_vertexArray.addVertex(float(b.x), float(b.y));
    m_vertexArray.addVertex(float(c.x), float(c.y));
}

void CoordsBuffer::addBoundingRect(const Rect& dest, int innerLineWidth)
{
    const int w = innerLineWidth;
    // no inside left: the strips would reach outside the rect
    if (2 * int64(w) >= std::min(dest.width(), dest.height())) {
        m_vertexArray.addRect(dest);
        return;
    }
    const int left = dest.left(), top = dest.top(), right = dest.right(), bottom = dest.bottom();
    // Each strip stops short of the next one's corner. For a 10 x 10 rect at 0,0 and w = 2: top
    // (0,0)-(7,1), right (8,0)-(9,7), bottom (2,8)-(9,9), left (0,2)-(1,9).
    m_vertexArray.addRect(Rect(Point(left, top), Point(right - w, top + w - 1)));
    m_vertexArray.addRect(Rect(Point(right - w + 1, top), Point(right, bottom - w)));
    m_vertexArray.addRect(Rect(Point(left + w, bottom - w + 1), Point(right, bottom)));
    m_vertexArray.addRect(Rect(Point(left, top + w), Point(left + w - 1, bottom)));
}

void CoordsBuffer::addRepeatedRects(const Rect& dest, const Rect& src)
{
    // A src without width or height would never advance the loops below.
    if (dest.isEmpty() || src.isEmpty()) return;
    const int destWidth = dest.width(), destHeight = dest.height();
    const int srcWidth = src.width(), srcHeight = src.height();
    for (int y = 0; y < destHeight; y += srcHeight) {
        for (int x = 0; x < destWidth; x += srcWidth) {
            const Rect tile(Point(dest.left() + x, dest.top() + y),
                            Point(dest.left() + std::min(x + srcWidth - 1, destWidth - 1),
                                  dest.top() + std::min(y + srcHeight - 1, destHeight - 1)));
            Rect texels = src;
            // Cut by as much as the tile, so the scale stays 1:1: dest 10 and src 4 wide give a
            // last tile at x = 8 that loses 8 + 4 - 10 = 2 texels.
            texels.setRight(src.right() - std::max(x + srcWidth - destWidth, 0));
            texels.setBottom(src.bottom() - std::max(y + srcHeight - destHeight, 0));
            m_vertexArray.addRect(tile);
            m_textureCoordArray.addRect(texels);
        }
    }
}
