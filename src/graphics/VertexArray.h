#pragma once

#include "foundation/GrowableBuffer.h"
#include "foundation/Rect.h"

#include <limits>

// 2D float pairs for the painters. A rect's vertices are its integer corners, the right and
// bottom ones one past its last pixel.
class VertexArray
{
public:
    void addVertex(float x, float y)
    {
        m_buffer.add(x);
        m_buffer.add(y);
    }
    // Two triangles: top-left, top-right, bottom-left, then bottom-left, top-right, bottom-right.
    void addRect(const Rect& rect)
    {
        addCorners<TopLeft, TopRight, BottomLeft, BottomLeft, TopRight, BottomRight>(rect);
    }
    // One triangle strip: top-left, top-right, bottom-left, bottom-right.
    void addQuad(const Rect& rect) { addCorners<TopLeft, TopRight, BottomLeft, BottomRight>(rect); }
    // The strip with its rows swapped: bottom-left, bottom-right, top-left, top-right.
    void addUpsideDownQuad(const Rect& rect) { addCorners<BottomLeft, BottomRight, TopLeft, TopRight>(rect); }

    // Empty again; the memory stays for the next fill.
    void clear() { m_buffer.reset(); }
    int vertexCount() const { return int(m_buffer.size() / 2); }
    int floatCount() const { return int(m_buffer.size()); }
    uint32 capacity() const { return m_buffer.capacity(); }
    const float* data() const { return m_buffer.data(); }

private:
    enum Corner { TopLeft = 0, TopRight = 1, BottomLeft = 2, BottomRight = 3 };

    // One growth for all the corners, written straight: text layout adds two rects per glyph.
    template <Corner... corners> void addCorners(const Rect& rect)
    {
        const float x[2] = {float(rect.left()), float(rect.right() + 1)};
        const float y[2] = {float(rect.top()), float(rect.bottom() + 1)};
        constexpr uint32 floats = 2 * sizeof...(corners);
        const uint32 start = m_buffer.size();
        if (start > std::numeric_limits<uint32>::max() - floats) stdext::throw_exception("growable buffer is full");
        m_buffer.grow(start + floats);
        float* out = m_buffer.data() + start;
        ((*out++ = x[corners & 1], *out++ = y[corners >> 1]), ...);
    }

    GrowableBuffer<float> m_buffer;
};
