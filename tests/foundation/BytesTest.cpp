#include "foundation/stdext/bytes.h"

#include <gtest/gtest.h>

#include <cstring>

#include "foundation/stdext/default_bool.h"

namespace
{

TEST(Bytes, ReadsLittleEndianWords)
{
    struct Case {
        uint8 bytes[4];
        uint32 unsignedValue;
        int32 signedValue;
    };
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
    bool& ref = off;
    ref = true;
    EXPECT_TRUE(off);
    const stdext::default_bool<false> fixed(true);
    EXPECT_TRUE(static_cast<bool>(fixed));
}

} // namespace
