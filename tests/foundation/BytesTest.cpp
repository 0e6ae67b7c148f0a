/*
 * Checks that integers of 8 to 64 bits are read and written in the right byte order, and that a
 * bool wrapper starts at its template default. One template takes a value with its little-endian
 * bytes, mirrors them for the big-endian case and tests both directions. Separate tests cover the
 * named 32-bit functions.
 */
#include "foundation/stdext/bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "foundation/stdext/default_bool.h"

namespace
{

// The value read from and written as its little-endian bytes, and as their mirror in big-endian
// order, at an odd offset, leaving the bytes around it alone.
template <typename T> void expectInBothOrders(const std::vector<uint8>& little, T value)
{
    // The unary plus promotes 8-bit values to int, so the trace prints a number and not a
    // character.
    SCOPED_TRACE(testing::Message() << sizeof(T) << " bytes, value " << +value);
    ASSERT_EQ(little.size(), sizeof(T));
    const std::vector<uint8> big(little.rbegin(), little.rend());
    EXPECT_EQ(stdext::read_le<T>(little.data()), value);
    EXPECT_EQ(stdext::read_be<T>(big.data()), value);

    // Guard bytes of 0xEE stand on both sides. Writing 0x1234 must turn the buffer into EE 34 12
    // EE, and comparing it whole catches a write that is too wide or misplaced.
    std::vector<uint8> expected(sizeof(T) + 2, 0xEE);
    std::vector<uint8> written = expected;
    std::copy(little.begin(), little.end(), expected.begin() + 1);
    stdext::write_le(written.data() + 1, value);
    EXPECT_EQ(written, expected);

    std::copy(big.begin(), big.end(), expected.begin() + 1);
    stdext::write_be(written.data() + 1, value);
    EXPECT_EQ(written, expected);
}

TEST(Bytes, EveryWidthAndSignednessInBothOrders)
{
    expectInBothOrders<uint8>({0xAB}, 0xAB);
    expectInBothOrders<int8>({0xFF}, -1);
    expectInBothOrders<uint16>({0x34, 0x12}, 0x1234);
    expectInBothOrders<uint16>({0xFF, 0xFF}, 0xFFFF);
    expectInBothOrders<int16>({0x00, 0x80}, std::numeric_limits<int16>::min());
    expectInBothOrders<int16>({0xFE, 0xFF}, -2);
    expectInBothOrders<uint32>({0x78, 0x56, 0x34, 0x12}, 0x12345678u);
    expectInBothOrders<int32>({0xFF, 0xFF, 0xFF, 0x7F}, std::numeric_limits<int32>::max());
    expectInBothOrders<int32>({0x00, 0x00, 0x00, 0x80}, std::numeric_limits<int32>::min());
    // All eight bytes differ, so any swapped pair shows.
    expectInBothOrders<uint64>({0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x81}, 0x8102030405060708ull);
    expectInBothOrders<int64>({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, -1);
    expectInBothOrders<int64>({0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80}, std::numeric_limits<int64>::min());
}

TEST(Bytes, ReadsLittleEndianWords)
{
    struct Case {
        uint8 bytes[4];
        uint32 unsignedValue;
        int32 signedValue;
    };
    // In the first row the bytes give 0x8000 + 0x10000 = 98304; widening 0x80 with its sign would
    // spoil the bytes above it. The last row spells the lowest int32 as a subtraction because
    // 2147483648 does not fit an int.
    const Case cases[] = {
        {{0x00, 0x80, 0x01, 0x00}, 98304u, 98304},
        {{0xFF, 0xFF, 0xFF, 0xFF}, 0xFFFFFFFFu, -1},
        {{0x78, 0x56, 0x34, 0x12}, 0x12345678u, 0x12345678},
        {{0x00, 0x00, 0x00, 0x80}, 0x80000000u, -2147483647 - 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(stdext::read_u32_le(c.bytes), c.unsignedValue);
        EXPECT_EQ(stdext::read_i32_le(c.bytes), c.signedValue);
    }
}

TEST(Bytes, WritesLittleEndianWordsAtAnyAlignment)
{
    uint8 buffer[7] = {};
    stdext::write_u32_le(buffer + 1, 0x12345678u);
    // The byte before the word and the two after it must stay zero.
    const uint8 expected[7] = {0x00, 0x78, 0x56, 0x34, 0x12, 0x00, 0x00};
    EXPECT_EQ(std::memcmp(buffer, expected, sizeof(buffer)), 0);
    EXPECT_EQ(stdext::read_u32_le(buffer + 1), 0x12345678u);
}

TEST(DefaultBool, StartsAtItsDefaultAndTakesAssignments)
{
    stdext::default_bool<true> on;
    stdext::default_bool<false> off;
    EXPECT_TRUE(on);
    EXPECT_FALSE(off);
    on = false;
    EXPECT_FALSE(on);
    // The wrapper converts to a reference to its stored value, so a write through ref changes off
    // itself.
    bool& ref = off;
    ref = true;
    EXPECT_TRUE(off);
    // A constructor argument takes precedence over the template default.
    const stdext::default_bool<false> fixed(true);
    EXPECT_TRUE(static_cast<bool>(fixed));
}

} // namespace
