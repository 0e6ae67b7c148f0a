#pragma once

#include "foundation/Point.h"
#include "foundation/Rect.h"
#include "graphics/VertexArray.h"

// The geometry of one draw: vertices and, for textured draws, texel coordinates of the same
// count. Whoever draws a thing often keeps its buffer and refills it only when the thing moves;
// once the arrays have grown, refilling allocates nothing.
class CoordsBuffer
{
public:
    // the graphics library's "dynamic draw" buffer usage
    static constexpr unsigned DynamicDraw = 0x88E8;

    void clear()
    {
        m_vertexArray.clear();
        m_textureCoordArray.clear();
    }

    void addRect(const Rect& dest) { m_vertexArray.addRect(dest); }
    void addRect(const Rect& dest, const Rect& src)
    {
        m_vertexArray.addRect(dest);
        m_textureCoordArray.addRect(src);
    }
    void addQuad(const Rect& dest, const Rect& src)
    {
        m_vertexArray.addQuad(dest);
        m_textureCoordArray.addQuad(src);
    }
    // dest's rows swapped, src as it is: the image turned upside down
    void addUpsideDownQuad(const Rect& dest, const Rect& src)
    {
        m_vertexArray.addUpsideDownQuad(dest);
        m_textureCoordArray.addQuad(src);
    }
    void addTriangle(const Point& a, const Point& b, const Point& c);
    // Four strips inside dest, innerLineWidth wide, top, right, bottom, left, not overlapping; a
    // width of half dest's smaller side or more fills it.
    void addBoundingRect(const Rect& dest, int innerLineWidth);
    // src tiled over dest row by row from the top left; the last column and row show the
    // top-left part of src. Nothing when either is empty.
    void addRepeatedRects(const Rect& dest, const Rect& src);

    // Buffer objects are never used, so the arrays always go from client memory.
    void enableHardwareCaching(unsigned usage = DynamicDraw) { (void)usage; }

    int getVertexCount() const { return m_vertexArray.vertexCount(); }
    int getTextureCoordCount() const { return m_textureCoordArray.vertexCount(); }
    const float* getVertexArray() const { return m_vertexArray.data(); }
    const float* getTextureCoordArray() const { return m_textureCoordArray.data(); }
    const VertexArray& vertices() const { return m_vertexArray; }
    const VertexArray& textureCoords() const { return m_textureCoordArray; }

private:
    VertexArray m_vertexArray;
    VertexArray m_textureCoordArray;
};
