#include "foundation/Position.h"

#include <gtest/gtest.h>
#include <sstream>

TEST(Position, DefaultIsTheUnsetPosition)
{
    Position pos;
    EXPECT_EQ(pos, Position(65535, 65535, 255));
    EXPECT_NE(pos, Position(65535, 65535, 7));
}

TEST(Position, TextFormIsThreeDecimalsSeparatedByBlanks)
{
    std::ostringstream out;
    out << Position(1000, -2, 7);
    EXPECT_EQ(out.str(), "1000 -2 7");
}
