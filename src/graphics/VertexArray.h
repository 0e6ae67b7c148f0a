#pragma once

#include "foundation/GrowableBuffer.h"
#include "foundation/Rect.h"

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
        const float left = float(rect.left()), top = float(rect.top());
        const float right = float(rect.right() + 1), bottom = float(rect.bottom() + 1);
        addVertex(left, top);
        addVertex(right, top);
        addVertex(left, bottom);
        addVertex(left, bottom);
        addVertex(right, top);
        addVertex(right, bottom);
    }
    // One triangle strip: top-left, top-right, bottom-left, bottom-right.
    void addQuad(const Rect& rect)
    {
        const float left = float(rect.left()), top = float(rect.top());
        const float right = float(rect.right() + 1), bottom = float(rect.bottom() + 1);
        addVertex(left, top);
        addVertex(right, top);
        addVertex(left, bottom);
        addVertex(right, bottom);
    }

    // Empty again; the memory stays for the next fill.
    void clear() { m_buffer.reset(); }
    int vertexCount() const { return int(m_buffer.size() / 2); }
    int floatCount() const { return int(m_buffer.size()); }
    uint32 capacity() const { return m_buffer.capacity(); }
    const float* data() const { return m_buffer.data(); }

private:
    GrowableBuffer<float> m_buffer;
};
