#include "foundation/stdext/copy.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <vector>

namespace
{

// Every size through the word copies and past them, to a separate place and onto itself moved
// either way by a little and by a lot, gives what memmove gives, and leaves the bytes around the
// copy alone.
TEST(MoveBytes, GivesWhatMemmoveGivesForEverySizeAndOverlap)
{
    constexpr std::size_t Room = 192;
    std::vector<unsigned char> source(Room);
    std::iota(source.begin(), source.end(), static_cast<unsigned char>(1));
    for (std::size_t size = 0; size <= 40; ++size) {
        for (const std::ptrdiff_t shift : {-60, -9, -8, -5, -1, 1, 3, 4, 8, 17, 60}) {
            SCOPED_TRACE(testing::Message() << size << " bytes moved by " << shift);
            std::vector<unsigned char> expected = source;
            std::vector<unsigned char> moved = source;
            const std::size_t from = 62;
            const auto to = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(from) + shift);
            std::memmove(expected.data() + to, expected.data() + from, size);
            stdext::move_bytes(moved.data() + to, moved.data() + from, size);
            EXPECT_EQ(moved, expected);
        }
        std::vector<unsigned char> apart(Room, 0xEE);
        std::vector<unsigned char> expected(Room, 0xEE);
        std::memcpy(expected.data() + 5, source.data(), size);
        stdext::move_bytes(apart.data() + 5, source.data(), size);
        EXPECT_EQ(apart, expected) << size << " bytes to a separate place";
    }
}

} // namespace
