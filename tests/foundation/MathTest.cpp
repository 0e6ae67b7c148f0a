/*
 * Checks the checksum, rounding, clamping, random and power of two helpers, mainly through tables
 * of inputs and results. The weight is on edges: empty and very long buffers, reversed bounds,
 * negative zero and results that no longer fit 32 bits. The random tests check bounds on many
 * draws and do not depend on a seed.
 */
#include "foundation/stdext/math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{

// Byte-by-byte reduction, the plain definition of the checksum.
uint32 slow_adler32(const std::vector<uint8>& data)
{
    // Starting at 1 makes the checksum of no data 1 and lets leading zero bytes change the result
    // through b.
    uint32 a = 1;
    uint32 b = 0;
    for (uint8 byte : data) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    return (b << 16) | a;
}

TEST(Math, Adler32OfKnownTexts)
{
    const std::string wikipedia = "Wikipedia";
    EXPECT_EQ(stdext::adler32(reinterpret_cast<const uint8*>(wikipedia.data()), wikipedia.size()), 0x11E60398u);
    // A null pointer is allowed as long as the length is 0.
    EXPECT_EQ(stdext::adler32(nullptr, 0), 1u);
}

TEST(Math, Adler32OfLongBuffersMatchesTheDefinition)
{
    // all 0xFF is the worst case for the sums between reductions; sizes around the block length
    const std::size_t sizes[] = {5551, 5552, 5553, 11104, 100000};
    for (std::size_t size : sizes) {
        const std::vector<uint8> data(size, 0xFF);
        EXPECT_EQ(stdext::adler32(data.data(), static_cast<uint32>(size)), slow_adler32(data)) << size;
    }
}

TEST(Math, RoundsHalfAwayFromZero)
{
    struct Case {
        double x;
        double expected;
    };
    const Case cases[] = {{2.5, 3}, {-2.5, -3}, {2.4, 2}, {-2.6, -3}, {0.5, 1}, {7, 7}, {-7, -7}};
    for (const Case& c : cases)
        EXPECT_EQ(stdext::round(c.x), c.expected) << c.x;
    EXPECT_EQ(stdext::round(-0.4), 0.0);
    // Negative zero equals 0.0 in the comparison above, so the sign has to be checked by itself.
    EXPECT_TRUE(std::signbit(stdext::round(-0.4)));
}

TEST(Math, ClampFavoursTheLowerBound)
{
    struct Case {
        float value, lower, upper, expected;
    };
    // The last two cases have the lower bound above the upper one. Both 0.5 and 3 then give 2, the
    // lower bound.
    const Case cases[] = {{5, 0, 1, 1}, {-5, 0, 1, 0}, {0.25f, 0, 1, 0.25f}, {0.5f, 2, 1, 2}, {3, 2, 1, 2}};
    for (const Case& c : cases)
        EXPECT_EQ(stdext::clamp(c.value, c.lower, c.upper), c.expected) << c.value << " " << c.lower << " " << c.upper;
}

TEST(Math, IntegerRandomRangeStaysInsideAndReachesBothEnds)
{
    bool seen[3] = {};
    for (int i = 0; i < 1000; ++i) {
        const int value = stdext::random_range(-1, 1);
        ASSERT_GE(value, -1);
        ASSERT_LE(value, 1);
        // Shifts -1, 0 and 1 to the indexes 0, 1 and 2. The asserts before it keep the index
        // inside the array.
        seen[value + 1] = true;
    }
    EXPECT_TRUE(seen[0] && seen[1] && seen[2]);
    EXPECT_EQ(stdext::random_range(9, 9), 9);
}

TEST(Math, IntegerRandomRangeCoversAWideSpan)
{
    // 2^31 values, the most one draw reaches: both halves come up (the chance that 200 fair
    // draws all fall on one side is 2^-199)
    bool negative = false;
    bool nonNegative = false;
    for (int i = 0; i < 200; ++i) {
        const int value = stdext::random_range(-1073741824, 1073741823);
        ASSERT_GE(value, -1073741824);
        ASSERT_LE(value, 1073741823);
        (value < 0 ? negative : nonNegative) = true;
    }
    EXPECT_TRUE(negative);
    EXPECT_TRUE(nonNegative);
}

TEST(Math, IntegerRandomRangeReversedGivesItsMinimum)
{
    // The smallest int is written as a subtraction because 2147483648 does not fit an int. In that
    // pair max - min overflows, so the order must be checked before any such sum.
    const std::pair<int, int> ranges[] = {{5, 4}, {5, -3}, {0, -1}, {2147483647, -2147483647 - 1}};
    for (const auto& [min, max] : ranges)
        EXPECT_EQ(stdext::random_range(min, max), min) << min << ".." << max;
}

TEST(Math, FloatRandomRangeIsHalfOpen)
{
    for (int i = 0; i < 1000; ++i) {
        const float value = stdext::random_range(2.0f, 3.0f);
        ASSERT_GE(value, 2.0f);
        ASSERT_LE(value, 3.0f);
    }
    EXPECT_EQ(stdext::random_range(4.0f, 4.0f), 4.0f);
}

TEST(Math, NextPowerOfTwo)
{
    struct Case {
        uint32 value, expected;
    };
    // Powers of two map to themselves and 0 stays 0. Above 2147483648 the next power would be
    // 2^32, which does not fit and comes out as 0.
    const Case cases[] = {{0, 0},
                          {1, 1},
                          {2, 2},
                          {3, 4},
                          {4, 4},
                          {5, 8},
                          {1025, 2048},
                          {2147483648u, 2147483648u},
                          {2147483647, 2147483648u},
                          {2147483649u, 0},
                          {0xFFFFFFFFu, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(stdext::next_power_of_two(c.value), c.expected) << c.value;
}

} // namespace
