/*
 * Checks a size's default of -1 by -1, its scaling, its setters and its text form, which is read
 * back strictly.
 */
#include "foundation/Size.h"

#include <gtest/gtest.h>

#include "foundation/stdext/cast.h"

TEST(Size, DefaultIsMinusOneByMinusOne)
{
    Size size;
    EXPECT_EQ(size.width(), -1);
    EXPECT_EQ(size.height(), -1);
}

TEST(Size, ScalingTruncatesTowardZero)
{
    struct Case {
        Size size;
        float factor;
        Size expected;
    };
    // Halving -3 gives -1.5 and is expected as -1, where rounding down would give -2. SizeF keeps
    // the fraction.
    const Case cases[] = {
        {{-1, -1}, 2.0f, {-2, -2}},
        {{3, 5}, 0.5f, {1, 2}},
        {{-3, 5}, 0.5f, {-1, 2}},
        {{100, 60}, 1.5f, {150, 90}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(stdext::to_string(c.size) + " by " + std::to_string(c.factor));
        EXPECT_EQ(c.size * c.factor, c.expected);
    }
    EXPECT_EQ(SizeF(3, 5) * 0.5f, SizeF(1.5f, 2.5f));
}

TEST(Size, SettersChangeOneOrBothDimensions)
{
    Size size;
    size.setWidth(4);
    EXPECT_EQ(size, Size(4, -1));
    size.setHeight(7);
    EXPECT_EQ(size, Size(4, 7));
    size.resize(1, 2);
    EXPECT_EQ(size, Size(1, 2));
}

TEST(Size, TextFormIsWidthAndHeight)
{
    EXPECT_EQ(stdext::cast<std::string>(Size(100, 20)), "100 20");
    EXPECT_EQ(stdext::cast<Size>("10 20"), Size(10, 20));
    // A trailing space, a missing height, another separator and plain letters each make the whole
    // cast fail.
    for (const char* text : {"10 20 ", "10", "10x20", "abc"}) {
        SCOPED_TRACE(text);
        Size size;
        EXPECT_FALSE(stdext::try_cast(std::string(text), size));
    }
}
