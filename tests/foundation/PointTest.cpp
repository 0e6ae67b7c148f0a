/*
 * Pins the arithmetic and the text conversion of integer and float points. Scaled float points are
 * compared with plain equality because values such as 3.5 and 4.5 are exact in binary, while
 * lengths go through a tolerant comparison. Each test builds its own points, so the tests do not
 * depend on their order.
 */
#include "foundation/Point.h"

#include <gtest/gtest.h>

#include "foundation/stdext/cast.h"

TEST(Point, DefaultIsTheOrigin)
{
    EXPECT_EQ(Point(), Point(0, 0));
}

TEST(Point, ScalingAnIntegerPointTruncatesTowardZero)
{
    struct Case {
        Point point;
        float factor;
        Point product;
        Point quotient;
    };
    // Results drop the fraction instead of rounding down: -7 * 0.5 is -3.5 and gives -3, not -4,
    // and 10 / 0.3 gives 33.
    const Case cases[] = {
        {{7, 9}, 0.5f, {3, 4}, {14, 18}},
        {{-7, -9}, 0.5f, {-3, -4}, {-14, -18}},
        {{7, -9}, 2.0f, {14, -18}, {3, -4}},
        {{10, 10}, 0.3f, {3, 3}, {33, 33}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(stdext::to_string(c.point) + " by " + std::to_string(c.factor));
        EXPECT_EQ(c.point * c.factor, c.product);
        EXPECT_EQ(c.point / c.factor, c.quotient);
    }
}

TEST(Point, FloatPointKeepsFractions)
{
    EXPECT_EQ(PointF(7, 9) * 0.5f, PointF(3.5f, 4.5f));
    EXPECT_EQ(PointF(7, 9) / 2.0f, PointF(3.5f, 4.5f));
    EXPECT_FLOAT_EQ(PointF(3, 4).length(), 5.0f);
    EXPECT_FLOAT_EQ(PointF(-3, -4).length(), 5.0f);
}

TEST(Point, AddsAndSubtractsBothCoordinates)
{
    Point point(1, 2);
    point += Point(10, -20);
    EXPECT_EQ(point, Point(11, -18));
    point -= Point(1, 2);
    EXPECT_EQ(point, Point(10, -20));
    EXPECT_EQ(Point(1, 2) + Point(3, 4), Point(4, 6));
    EXPECT_EQ(Point(1, 2) - Point(3, 4), Point(-2, -2));
    EXPECT_EQ(-Point(1, -2), Point(-1, 2));
    EXPECT_NE(Point(1, 2), Point(2, 1));
}

TEST(Point, TextFormIsTwoNumbersSeparatedByABlank)
{
    EXPECT_EQ(stdext::cast<std::string>(Point(10, -20)), "10 -20");
    EXPECT_EQ(stdext::cast<Point>("10 20"), Point(10, 20));
    EXPECT_EQ(stdext::cast<PointF>("1.5 -2"), PointF(1.5f, -2.0f));
    // The whole text must match, so a trailing blank, another separator, a lone number, empty text
    // or letters make the cast return false.
    for (const char* text : {"10 20 ", "10,20", "10", "", "a b"}) {
        SCOPED_TRACE(text);
        Point point;
        EXPECT_FALSE(stdext::try_cast(std::string(text), point));
    }
}
