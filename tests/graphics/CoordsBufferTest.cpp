/*
 * Fills a CoordsBuffer and compares its raw float arrays with expected ones, so the order of the
 * vertices is pinned as well as their place. The expected arrays are written out as numbers or put
 * together by rectVertices, and floats turns a VertexArray into something comparable. Where a test
 * goes on to another shape in the same buffer it calls clear() first, since the add calls append.
 */
#include "graphics/CoordsBuffer.h"

#include <gtest/gtest.h>

#include <vector>

// The geometry every draw goes through.
namespace
{

// the six vertices addRect gives, as (x, y) floats
std::vector<float> rectVertices(int x1, int y1, int x2, int y2)
{
    // Rect corners are inclusive pixels, so right and bottom move one on: (2, 3) to (4, 8) gives l
    // 2, t 3, r 5, b 9. The two triangles share the diagonal from bottom left to top right.
    const float l = float(x1), t = float(y1), r = float(x2 + 1), b = float(y2 + 1);
    return {l, t, r, t, l, b, l, b, r, t, r, b};
}

std::vector<float> floats(const VertexArray& array)
{
    return std::vector<float>(array.data(), array.data() + array.floatCount());
}

TEST(CoordsBuffer, RectsAndQuadsCoverOnePastTheirLastPixel)
{
    CoordsBuffer coords;
    coords.addRect(Rect(Point(2, 3), Point(4, 8)), Rect(Point(0, 0), Point(9, 9)));
    EXPECT_EQ(floats(coords.vertices()), rectVertices(2, 3, 4, 8));
    EXPECT_EQ(floats(coords.textureCoords()), rectVertices(0, 0, 9, 9));

    coords.clear();
    coords.addQuad(Rect(Point(2, 3), Point(4, 8)), Rect(Point(0, 0), Point(1, 1)));
    // Four vertices in strip order: top left, top right, bottom left, bottom right.
    EXPECT_EQ(floats(coords.vertices()), (std::vector<float>{2, 3, 5, 3, 2, 9, 5, 9}));
    EXPECT_EQ(floats(coords.textureCoords()), (std::vector<float>{0, 0, 2, 0, 0, 2, 2, 2}));

    coords.clear();
    coords.addUpsideDownQuad(Rect(Point(2, 3), Point(4, 8)), Rect(Point(0, 0), Point(1, 1)));
    // Only the vertices trade top and bottom (9 before 3). The texture coordinates stay as in
    // addQuad, which is what turns the picture over.
    EXPECT_EQ(floats(coords.vertices()), (std::vector<float>{2, 9, 5, 9, 2, 3, 5, 3}));
    EXPECT_EQ(floats(coords.textureCoords()), (std::vector<float>{0, 0, 2, 0, 0, 2, 2, 2}));

    coords.clear();
    coords.addTriangle(Point(1, 2), Point(3, 4), Point(5, 0));
    EXPECT_EQ(floats(coords.vertices()), (std::vector<float>{1, 2, 3, 4, 5, 0}));
    EXPECT_EQ(coords.getTextureCoordCount(), 0);
}

TEST(CoordsBuffer, RepeatedRectsCutTheLastColumnAndRow)
{
    CoordsBuffer coords;
    const Rect src(Point(4, 8), Point(7, 11));
    // A 4 x 4 source over 10 x 10 pixels starts at 0, 4 and 8 each way: nine rects of six
    // vertices.
    coords.addRepeatedRects(Rect(Point(0, 0), Point(9, 9)), src);
    ASSERT_EQ(coords.getVertexCount(), 9 * 6);
    ASSERT_EQ(coords.getTextureCoordCount(), 9 * 6);

    std::vector<float> vertices, texels;
    const int starts[] = {0, 4, 8};
    for (int y : starts)
        for (int x : starts) {
            // the last column and row are 2 pixels and show the top-left part of the source
            const int cutX = x == 8 ? 2 : 0, cutY = y == 8 ? 2 : 0;
            // Destination and source shrink by the same 2 pixels, so the last column is cut and
            // not squeezed: x runs 8 to 9 and shows source columns 4 to 5.
            const std::vector<float> v = rectVertices(x, y, x + 3 - cutX, y + 3 - cutY);
            const std::vector<float> t = rectVertices(4, 8, 7 - cutX, 11 - cutY);
            vertices.insert(vertices.end(), v.begin(), v.end());
            texels.insert(texels.end(), t.begin(), t.end());
        }
    EXPECT_EQ(floats(coords.vertices()), vertices);
    EXPECT_EQ(floats(coords.textureCoords()), texels);

    coords.clear();
    coords.addRepeatedRects(Rect(Point(0, 0), Point(7, 7)), Rect(Point(0, 0), Point(3, 3)));
    // An exact fit: 2 x 2 rects of six vertices, with no empty column or row after them.
    EXPECT_EQ(coords.getVertexCount(), 24);

    coords.clear();
    coords.addRepeatedRects(Rect(), src);
    coords.addRepeatedRects(Rect(Point(0, 0), Point(7, 7)), Rect());
    EXPECT_EQ(coords.getVertexCount(), 0);
}

TEST(CoordsBuffer, BoundingRectIsFourStripsInsideTheRect)
{
    struct Case {
        Rect rect;
        int width;
        std::vector<Rect> strips;
    };
    // Strips go top, right, bottom, left, and each leaves one corner to its neighbour, so no pixel
    // is covered twice. For 10 x 10 at width 1 that is four strips of 9 pixels.
    const Case cases[] = {
        {Rect(Point(0, 0), Point(9, 9)),
         1,
         {Rect(Point(0, 0), Point(8, 0)), Rect(Point(9, 0), Point(9, 8)), Rect(Point(1, 9), Point(9, 9)),
          Rect(Point(0, 1), Point(0, 9))}},
        {Rect(Point(10, 20), Point(29, 29)),
         3,
         {Rect(Point(10, 20), Point(26, 22)), Rect(Point(27, 20), Point(29, 26)), Rect(Point(13, 27), Point(29, 29)),
          Rect(Point(10, 23), Point(12, 29))}},
        // no inside left: the whole rect, nothing outside it
        {Rect(Point(0, 0), Point(3, 5)), 2, {Rect(Point(0, 0), Point(3, 5))}},
        {Rect(Point(0, 0), Point(3, 5)), 9, {Rect(Point(0, 0), Point(3, 5))}},
    };
    for (const Case& c : cases) {
        CoordsBuffer coords;
        coords.addBoundingRect(c.rect, c.width);
        std::vector<float> expected;
        for (const Rect& strip : c.strips) {
            const std::vector<float> v = rectVertices(strip.left(), strip.top(), strip.right(), strip.bottom());
            expected.insert(expected.end(), v.begin(), v.end());
        }
        EXPECT_EQ(floats(coords.vertices()), expected) << "width " << c.width;
        EXPECT_EQ(coords.getTextureCoordCount(), 0);
    }
}

TEST(CoordsBuffer, ClearedBufferKeepsWhatItGrewTo)
{
    CoordsBuffer coords;
    EXPECT_EQ(coords.vertices().capacity(), 64u);
    for (int i = 0; i < 500; ++i)
        coords.addTriangle(Point(i, 0), Point(i, 1), Point(i + 1, 0));
    const uint32 grown = coords.vertices().capacity();
    // 500 triangles of three (x, y) points are 3000 floats.
    EXPECT_GE(grown, 3000u);

    coords.clear();
    EXPECT_EQ(coords.getVertexCount(), 0);
    coords.addRect(Rect(Point(0, 0), Point(1, 1)));
    EXPECT_EQ(coords.vertices().floatCount(), 12);
    EXPECT_EQ(coords.vertices().capacity(), grown);
}

} // namespace
