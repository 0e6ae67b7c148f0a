#include "foundation/stdext/format.h"

#include <gtest/gtest.h>

namespace
{

TEST(Format, BehavesAsSnprintf)
{
    EXPECT_EQ(stdext::format("%d-%s-%.2f-%c-%x", 42, std::string("text"), 1.5, 'z', 255u), "42-text-1.50-z-ff");
    EXPECT_EQ(stdext::format("no arguments, 100%%"), "no arguments, 100%");
    EXPECT_EQ(stdext::format("%s and %s", "literal", std::string()), "literal and ");
}

TEST(Format, KeepsLongOutputWhole)
{
    struct Case {
        std::size_t length;
    };
    // around the first buffer of 1024 bytes (its last byte is the terminator), and far beyond it
    const Case cases[] = {{1022}, {1023}, {1024}, {1025}, {2047}, {2048}, {10000}};
    for (const Case& c : cases) {
        std::string body(c.length - 1, 'a');
        body += 'z';
        const std::string out = stdext::format("%s", body);
        EXPECT_EQ(out.size(), c.length);
        EXPECT_EQ(out, body) << c.length;
    }
}

TEST(Format, LongOutputOfManyArgumentsIsExact)
{
    const std::string part(600, 'b');
    EXPECT_EQ(stdext::format("[%s|%d|%s]", part, -7, part), "[" + part + "|-7|" + part + "]");
}

TEST(Format, SnprintfReportsTheFullLengthAndCuts)
{
    char buffer[6];
    // cutting the output is what this test is about
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-truncation"
    EXPECT_EQ(stdext::snprintf(buffer, sizeof(buffer), "%s=%d", std::string("width"), 100), 9);
#pragma GCC diagnostic pop
    EXPECT_STREQ(buffer, "width");
}

} // namespace
