#include "game/session/ServerMessagesFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

// The two checks of the families' message tables, which each family's test file instantiates.
namespace
{

TEST_P(MessageEvent, IsReadToItsEndAndRaised)
{
    atVersion(GetParam().version, GetParam().features);
    EXPECT_EQ(parsedEvents(GetParam().message), GetParam().events);
}

// a count the rest cannot hold fails before anything is made of it, as any read past the end
TEST_P(MessageListCount, PastTheMessageEndsItsParse)
{
    atVersion(GetParam().version, GetParam().features);
    parse(GetParam().message);
    EXPECT_TRUE(events().empty());
    EXPECT_THAT(logText(), ::testing::HasSubstr("InputMessage eof reached"));
}

} // namespace
