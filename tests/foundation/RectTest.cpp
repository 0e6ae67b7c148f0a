/*
 * Checks rectangle geometry on inclusive integer edges, where right is left + width - 1, so a
 * one-pixel rectangle has equal edges and a zero size puts right one below left. Two helpers build
 * rectangles from raw corners and compare edges directly, which keeps the expectations apart from
 * the size arithmetic. Tests with many inputs loop over a const table and label the current row
 * with SCOPED_TRACE, so a failure names its case. The last tests take rectangles through their
 * text form, up to the ends of the 32-bit range.
 */
#include "foundation/Rect.h"

#include <gtest/gtest.h>
#include <sstream>

#include "foundation/stdext/cast.h"

namespace
{

// Corners are stored as given, even when reversed, so the tables can build null, empty and
// inverted rectangles. Both points belong to the rectangle: corners(0, 0, 9, 9) is 10 x 10.
Rect corners(int x1, int y1, int x2, int y2)
{
    return Rect(Point(x1, y1), Point(x2, y2));
}

// EXPECT rather than ASSERT lets the remaining edges be reported after one of them is wrong.
void expectCorners(const Rect& rect, int x1, int y1, int x2, int y2)
{
    EXPECT_EQ(rect.left(), x1);
    EXPECT_EQ(rect.top(), y1);
    EXPECT_EQ(rect.right(), x2);
    EXPECT_EQ(rect.bottom(), y2);
}

} // namespace

TEST(Rect, DefaultIsTheNullRectangle)
{
    Rect rect;
    expectCorners(rect, 0, 0, -1, -1);
    EXPECT_TRUE(rect.isNull());
    EXPECT_TRUE(rect.isEmpty());
    EXPECT_FALSE(rect.isValid());
    // The size follows from the edges: -1 - 0 + 1 = 0 on both axes.
    EXPECT_EQ(rect.size(), Size(0, 0));
}

TEST(Rect, CornersAreInclusive)
{
    Rect rect(0, 0, Size(1, 1));
    expectCorners(rect, 0, 0, 0, 0);
    EXPECT_TRUE(rect.isValid());
    EXPECT_EQ(rect.width(), 1);
    EXPECT_EQ(rect.height(), 1);

    Rect other(Point(10, 20), Size(100, 50));
    // The far edges are 10 + 100 - 1 = 109 and 20 + 50 - 1 = 69.
    expectCorners(other, 10, 20, 109, 69);
    EXPECT_EQ(other.topLeft(), Point(10, 20));
    EXPECT_EQ(other.bottomRight(), Point(109, 69));
    EXPECT_EQ(other.size(), Size(100, 50));
}

TEST(Rect, PredicatesFollowTheEdges)
{
    struct Case {
        Rect rect;
        bool null, empty, valid;
    };
    // Null needs right == left - 1 and bottom == top - 1 together, while empty needs only one axis
    // whose end lies before its start. So (0, 0, -1, 5), zero wide but six high, is empty and not
    // null, and (0, 0, -5, -5) is not null either because its ends lie too far back.
    const Case cases[] = {
        {corners(0, 0, -1, -1), true, true, false},  {corners(5, 5, 4, 4), true, true, false},
        {corners(0, 0, 0, 0), false, false, true},   {corners(0, 0, 9, 9), false, false, true},
        {corners(0, 0, -1, 5), false, true, false},  {corners(0, 0, 5, -1), false, true, false},
        {corners(0, 0, -5, -5), false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(stdext::to_string(c.rect));
        EXPECT_EQ(c.rect.isNull(), c.null);
        EXPECT_EQ(c.rect.isEmpty(), c.empty);
        EXPECT_EQ(c.rect.isValid(), c.valid);
    }
}

TEST(Rect, CenterIsTheHalfOfTheCornerSumsTruncated)
{
    EXPECT_EQ(corners(0, 0, 9, 9).center(), Point(4, 4));
    // -9 / 2 truncates toward zero to -4, where rounding down would give -5.
    EXPECT_EQ(corners(-9, -9, 0, 0).center(), Point(-4, -4));
    EXPECT_EQ(corners(10, 20, 11, 23).center(), Point(10, 21));
    EXPECT_FLOAT_EQ(RectF(PointF(0, 0), PointF(9, 9)).center().x, 4.5f);
}

TEST(Rect, EdgeSettersKeepTheOppositeEdge)
{
    Rect rect = corners(10, 10, 19, 19);
    rect.setLeft(5);
    rect.setTop(15);
    expectCorners(rect, 5, 15, 19, 19);
    // Size setters anchor the top left corner and move the far edge: right becomes 5 + 3 - 1 = 7.
    rect.setWidth(3);
    rect.setHeight(1);
    expectCorners(rect, 5, 15, 7, 15);
    rect.resize(Size(10, 20));
    expectCorners(rect, 5, 15, 14, 34);
    // The last two arguments are a width and a height, not a corner, so right is -3 + 2 - 1 = -2.
    rect.setRect(-3, -4, 2, 2);
    expectCorners(rect, -3, -4, -2, -3);
}

TEST(Rect, MovesKeepTheSize)
{
    Rect rect = corners(0, 0, 9, 4);
    rect.translate(Point(3, -2));
    expectCorners(rect, 3, -2, 12, 2);
    rect.translate(-3, 2);
    expectCorners(rect, 0, 0, 9, 4);
    rect.moveTo(Point(100, 200));
    expectCorners(rect, 100, 200, 109, 204);
}

TEST(Rect, MoveCenterPutsTheExtraPixelRight)
{
    Rect rect = corners(0, 0, 9, 9);
    // The center of 0..9 is 4, so the left edge lands on 50 - 4 = 46, with four pixels before the
    // center and five after it. Reading the center back gives (46 + 55) / 2 = 50.
    rect.moveCenter(Point(50, 50));
    expectCorners(rect, 46, 46, 55, 55);

    Rect odd = corners(0, 0, 8, 2);
    odd.moveCenter(Point(0, 0));
    expectCorners(odd, -4, -1, 4, 1);
}

TEST(Rect, KeepInsidePullsRightAndBottomFirst)
{
    const Rect bounds = corners(0, 0, 99, 49);
    struct Case {
        const char* what;
        Rect rect;
        Rect bounds;
        Rect expected;
    };
    // The larger rectangle fixes the order of the steps. Pulling right from 149 to 99 first puts
    // left at -100, then pushing left to 0 ends at 0..199; the reverse order would end at -100..99
    // and lose the top left corner. A null rectangle or null bounds means no move at all.
    const Case cases[] = {
        {"inside", corners(10, 10, 19, 19), bounds, corners(10, 10, 19, 19)},
        {"past the right", corners(95, 10, 104, 19), bounds, corners(90, 10, 99, 19)},
        {"past the bottom", corners(10, 45, 19, 54), bounds, corners(10, 40, 19, 49)},
        {"past the left", corners(-5, 10, 4, 19), bounds, corners(0, 10, 9, 19)},
        {"past the top", corners(10, -5, 19, 4), bounds, corners(10, 0, 19, 9)},
        {"past two edges", corners(-5, 45, 4, 54), bounds, corners(0, 40, 9, 49)},
        {"larger than bounds", corners(-50, -50, 149, 99), bounds, corners(0, 0, 199, 149)},
        {"null rectangle", Rect(Point(200, 200), Size(0, 0)), bounds, Rect(Point(200, 200), Size(0, 0))},
        {"null bounds", corners(95, 10, 104, 19), Rect(), corners(95, 10, 104, 19)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // keepInside changes its object in place, so it works on a copy of the const row.
        Rect rect = c.rect;
        rect.keepInside(c.bounds);
        EXPECT_EQ(rect, c.expected);
    }
}

TEST(Rect, AlignInsideMovesByTheFlagCombination)
{
    // Centering lines up the truncated centers. The parent's center is (49, 24) and a 10-pixel
    // side has its center at offset 4, which gives left = 45 and top = 20.
    const Rect parent = corners(0, 0, 99, 49);
    struct Case {
        int align;
        Point topLeft;
    };
    // A 10 x 10 rectangle starting at (7, 3); other values leave it there.
    const Case cases[] = {
        {5, {0, 0}},    {6, {90, 0}},   {9, {0, 40}}, {10, {90, 40}}, {20, {45, 0}}, {24, {45, 40}}, {33, {0, 20}},
        {34, {90, 20}}, {48, {45, 20}}, {0, {7, 3}},  {1, {7, 3}},    {16, {7, 3}},  {3, {7, 3}},    {49, {7, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.align);
        // A fresh rectangle per row starts at a place that no alignment produces, so a value that
        // is ignored can be told from one that moves it.
        Rect rect(7, 3, Size(10, 10));
        rect.alignInside(parent, static_cast<Fw::AlignmentFlag>(c.align));
        EXPECT_EQ(rect, Rect(c.topLeft, Size(10, 10)));
    }
}

TEST(Rect, IntersectionTakesTheInnerEdges)
{
    struct Case {
        const char* what;
        Rect a, b, expected;
        bool valid;
    };
    // The result takes the larger of the near edges and the smaller of the far ones, so rectangles
    // that are apart give an inverted, invalid result such as 20..9. Fully reversed operands are
    // put in order first, but an axis of zero width, 3..2, must stay as it is: swapping it would
    // make it two pixels wide. A null operand yields the other one.
    const Case cases[] = {
        {"overlap", corners(0, 0, 9, 9), corners(5, 5, 14, 14), corners(5, 5, 9, 9), true},
        {"null other", corners(0, 0, 9, 9), Rect(), corners(0, 0, 9, 9), true},
        {"null this", Rect(), corners(0, 0, 9, 9), corners(0, 0, 9, 9), true},
        {"apart", corners(0, 0, 9, 9), corners(20, 20, 29, 29), corners(20, 20, 9, 9), false},
        {"shared corner", corners(0, 0, 9, 9), corners(9, 9, 19, 19), corners(9, 9, 9, 9), true},
        {"reversed operand", corners(9, 9, 0, 0), corners(5, 5, 14, 14), corners(5, 5, 9, 9), true},
        {"zero width kept", corners(3, 0, 2, 9), corners(0, 0, 9, 9), corners(3, 0, 2, 9), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Rect result = c.a.intersection(c.b);
        EXPECT_EQ(result, c.expected);
        EXPECT_EQ(result.isValid(), c.valid);
    }
}

TEST(Rect, IntersectsWhenAPointIsShared)
{
    struct Case {
        const char* what;
        Rect a, b;
        bool expected;
    };
    // Neighbours at 9 and 10 touch but have no pixel in common, so they do not intersect, while a
    // single common corner is enough.
    const Case cases[] = {
        {"overlap", corners(0, 0, 9, 9), corners(5, 5, 14, 14), true},
        {"shared corner", corners(0, 0, 9, 9), corners(9, 9, 19, 19), true},
        {"side by side", corners(0, 0, 9, 9), corners(10, 0, 19, 9), false},
        {"one above the other", corners(0, 0, 9, 9), corners(0, 10, 9, 19), false},
        {"inside", corners(0, 0, 9, 9), corners(2, 2, 3, 3), true},
        {"reversed", corners(9, 9, 0, 0), corners(5, 5, 6, 6), true},
        {"null", corners(0, 0, 9, 9), Rect(), false},
        {"null placed inside", corners(0, 0, 9, 9), Rect(Point(5, 5), Size(0, 0)), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.a.intersects(c.b), c.expected);
        // The answer must not depend on which operand is asked.
        EXPECT_EQ(c.b.intersects(c.a), c.expected);
    }
}

TEST(Rect, ContainsCountsTheEdgesUnlessInsideOnly)
{
    struct Case {
        Rect rect;
        Point point;
        bool contains, insideOnly;
    };
    const Case cases[] = {
        {corners(0, 0, 9, 9), {0, 0}, true, false},   {corners(0, 0, 9, 9), {9, 9}, true, false},
        {corners(0, 0, 9, 9), {5, 5}, true, true},    {corners(0, 0, 9, 9), {10, 5}, false, false},
        {corners(0, 0, 9, 9), {5, -1}, false, false}, {corners(9, 9, 0, 0), {5, 5}, true, true},
        {corners(9, 9, 0, 0), {0, 9}, true, false},   {Rect(), {0, 0}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(stdext::to_string(c.rect) + " / " + stdext::to_string(c.point));
        EXPECT_EQ(c.rect.contains(c.point), c.contains);
        // The second argument leaves out the border pixels, so on 0..9 only 1..8 counts on each
        // axis.
        EXPECT_EQ(c.rect.contains(c.point, true), c.insideOnly);
    }
}

TEST(Rect, TextFormIsPositionAndSize)
{
    const Rect rect = corners(10, 20, 109, 69);
    EXPECT_EQ(stdext::cast<std::string>(rect), "10 20 100 50");
    EXPECT_EQ(stdext::cast<Rect>("10 20 100 50"), rect);
    // A zero size is accepted and keeps its position, so right is -5 + 0 - 1 = -6.
    EXPECT_EQ(stdext::cast<Rect>("-5 -6 0 0"), Rect(Point(-5, -6), Size(0, 0)));
}

TEST(Rect, TextMustHoldExactlyFourIntegers)
{
    // Four numbers alone are not enough: a trailing space or comma separators also make the text
    // fail.
    for (const char* text : {"1 2 3", "1 2 3 4 ", "1 2 3 x", "", "1,2,3,4"}) {
        SCOPED_TRACE(text);
        Rect rect;
        EXPECT_FALSE(stdext::try_cast(std::string(text), rect));
    }
}

TEST(Rect, TextWhoseEdgesWouldOverflowIsRefused)
{
    struct Case {
        const char* text;
        bool ok;
    };
    // What must fit is the final edge, position + size - 1. 2147483647 with width 1 is accepted
    // although position + width alone would not fit, and width 2 is refused. At the low end,
    // -2147483648 with width 0 would need an edge of -2147483649.
    const Case cases[] = {
        {"2147483646 0 2 1", true},   {"2147483647 0 1 1", true},
        {"0 -2147483648 1 1", true},  {"-2147483647 -2147483647 0 0", true},
        {"2147483647 0 2 1", false},  {"0 2147483647 1 2", false},
        {"0 0 -2147483648 1", false}, {"-2147483648 0 0 1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Rect rect;
        EXPECT_EQ(stdext::try_cast(std::string(c.text), rect), c.ok);
    }
    EXPECT_EQ(stdext::cast<Rect>("2147483646 0 2 1").right(), 2147483647);
}
