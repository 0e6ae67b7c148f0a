/*
 * Checks which tiles of a render target a set of marked boxes covers. Each table case resets a
 * coverage to the size of a target, marks its boxes and turns the rects the coverage adds to a
 * CoordsBuffer into text, which is compared with the expected text; isEmpty() must agree with it.
 * The expected rects follow a grid of 32-pixel tiles, with the last column and row cut to the
 * target. A separate test covers resetting and marking everything.
 */
#include "graphics/TileCoverage.h"
#include "graphics/CoordsBuffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{

// Edges in pixels. The right and bottom edges are exclusive: a box ending at 64 does not reach the
// tile that starts there.
struct Box {
    float left, top, right, bottom;
};

// "x1,y1-x2,y2" for each rect of the marked tiles, row by row
std::string markedRects(const TileCoverage& coverage)
{
    CoordsBuffer coords;
    coverage.addMarkedRects(coords);
    EXPECT_EQ(coords.getVertexCount(), coords.getTextureCoordCount());
    const float* v = coords.getVertexArray();
    std::string text;
    // two triangles a rect: its top-left corner first, its bottom-right one last
    for (int rect = 0; rect < coords.getVertexCount() / 6; ++rect) {
        // Six vertices of two floats make twelve floats a rect, so the last vertex sits at indexes
        // 10 and 11. Its edge is exclusive too: a rect from 0 to 64 prints as 0-63.
        const float* corners = v + rect * 12;
        text += (text.empty() ? "" : " ") + std::to_string(int(corners[0])) + "," + std::to_string(int(corners[1])) +
                "-" + std::to_string(int(corners[10]) - 1) + "," + std::to_string(int(corners[11]) - 1);
    }
    return text;
}

struct MarkCase {
    const char* name;
    Size area;
    std::vector<Box> boxes;
    const char* rects;
};

const float NaN = std::numeric_limits<float>::quiet_NaN();
const float Infinity = std::numeric_limits<float>::infinity();

const MarkCase s_marks[] = {
    {"Nothing", Size(100, 70), {}, ""},
    // pixels 10 to 40 and 20 to 32: their centres may lie inside
    {"EveryTileThePixelsOfTheBoxTouch", Size(200, 100), {{10.5f, 20, 40.2f, 33}}, "0,0-63,31 0,32-63,63"},
    {"EdgesOnTileBordersReachNoNeighbour", Size(200, 100), {{32, 32, 64, 64}}, "32,32-63,63"},
    {"TheLastColumnAndRowAreCutToTheTarget", Size(100, 70), {{97, 65, 100, 70}}, "96,64-99,69"},
    {"NeighbourTilesOfARowAreOneRect", Size(200, 40), {{0, 0, 10, 10}, {40, 0, 70, 10}}, "0,0-95,31"},
    {"ApartTilesAreRectsOfTheirOwn", Size(200, 40), {{0, 0, 10, 10}, {100, 0, 110, 10}}, "0,0-31,31 96,0-127,31"},
    {"OutsideTheTargetMarksNothing", Size(100, 70), {{-50, -50, 0, 0}, {100, 0, 300, 70}, {0, 70, 100, 90}}, ""},
    {"AnEmptyBoxMarksNothing", Size(100, 70), {{10, 10, 10, 40}, {50, 20, 40, 30}}, ""},
    {"AnEndlessBoxIsCutToTheTarget", Size(100, 70), {{-Infinity, 40, Infinity, 41}}, "0,32-99,63"},
    {"ANaNEdgeMarksEverything", Size(100, 70), {{NaN, 0, 1, 1}}, "0,0-99,31 0,32-99,63 0,64-99,69"},
};

class TileCoverageMarks : public testing::TestWithParam<MarkCase>
{
};

TEST_P(TileCoverageMarks, GiveTheRectsOfTheMarkedTiles)
{
    TileCoverage coverage;
    coverage.reset(GetParam().area);
    for (const Box& box : GetParam().boxes)
        coverage.mark(box.left, box.top, box.right, box.bottom);
    EXPECT_EQ(markedRects(coverage), GetParam().rects);
    EXPECT_EQ(coverage.isEmpty(), std::string(GetParam().rects).empty());
}

INSTANTIATE_TEST_SUITE_P(Boxes, TileCoverageMarks, testing::ValuesIn(s_marks),
                         [](const testing::TestParamInfo<MarkCase>& info) { return info.param.name; });

} // namespace

TEST(TileCoverage, AResetForgetsTheMarksAndMarkingAllFillsIt)
{
    TileCoverage coverage;
    coverage.reset(Size(64, 40));
    // One pixel marks one tile out of the four of a 64x40 target, two columns by two rows, so the
    // coverage is not full yet.
    coverage.mark(0, 0, 1, 1);
    EXPECT_FALSE(coverage.isFull());
    coverage.markAll();
    EXPECT_TRUE(coverage.isFull());
    EXPECT_EQ(markedRects(coverage), "0,0-63,31 0,32-63,39");
    coverage.reset(Size(64, 40));
    EXPECT_TRUE(coverage.isEmpty());
    EXPECT_FALSE(coverage.isFull());
}
