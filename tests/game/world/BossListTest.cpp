/*
 * Writes bosses.qvml into the fixture's work directory, loads it through the global g_bosses and
 * asks which names it knows and in which part. Each test supplies its own file or leaves it out,
 * then reads the log to tell a quiet outcome from a reported one. A failed load has to clear the
 * names of the load before it.
 */
#include "game/world/BossList.h"
#include "support/MapFixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// The monsters named in their own colour: a configuration file of the work directory.
namespace
{

using Lines = std::vector<std::string>;

class BossListTest : public MapFixture
{
};

TEST_F(BossListTest, NamesComeInThreeParts)
{
    dir.write("bosses.qvml", "P:\n  - Grim Warden\n  - Old Moss\nA:\n  - Ash Tyrant\nB:\n  - Pale Widow\n");
    g_bosses.init();
    EXPECT_TRUE(g_bosses.isBoss("Grim Warden"));
    EXPECT_TRUE(g_bosses.isBoss("Pale Widow"));
    // Names are matched with their case.
    EXPECT_FALSE(g_bosses.isBoss("grim warden"));
    EXPECT_FALSE(g_bosses.isBoss("Rat"));
    EXPECT_TRUE(g_bosses.isInPart("Ash Tyrant", BossList::PartA));
    EXPECT_FALSE(g_bosses.isInPart("Old Moss", BossList::PartA));
    EXPECT_TRUE(g_bosses.isInPart("Old Moss", BossList::PartP));
    EXPECT_TRUE(logLines().empty());
    // g_bosses outlives the test, so terminate has to empty it.
    g_bosses.terminate();
    EXPECT_FALSE(g_bosses.isBoss("Grim Warden"));
}

TEST_F(BossListTest, WithoutTheFileThereAreNoBosses)
{
    g_bosses.init();
    EXPECT_FALSE(g_bosses.isBoss("Grim Warden"));
    // A file that is not there is no error: init leaves the list empty and logs nothing.
    EXPECT_TRUE(logLines().empty());
}

struct BadList {
    std::string name;
    std::string text;
    std::string error;
};

TEST_F(BossListTest, AListThatDoesNotReadLeavesNone)
{
    const BadList cases[] = {
        {"unknown part", "P:\n  - Grim Warden\nC:\n  - Rat\n", "not a part of the boss list"},
        {"nested name", "A:\n  - Ash Tyrant\n  name: Rat\n", "not a name"},
        {"broken markup", "A:\n\t- x\n  - \"\n", ""},
    };
    for (const BadList& c : cases) {
        // A good list goes in first, so the check for Pale Widow shows that a failed load drops
        // the old names.
        dir.write("bosses.qvml", "B:\n  - Pale Widow\n");
        g_bosses.init();
        dir.write("bosses.qvml", c.text);
        EXPECT_FALSE(g_bosses.load(BossList::File)) << c.name;
        EXPECT_FALSE(g_bosses.isBoss("Pale Widow")) << c.name;
        // In the first case Grim Warden stands before the bad part, so names read ahead of an
        // error must not stay either.
        EXPECT_FALSE(g_bosses.isBoss("Grim Warden")) << c.name;
        const Lines lines = logLines();
        ASSERT_FALSE(lines.empty()) << c.name;
        // rfind from position 0 can match only at the start, which makes this a test of the
        // prefix.
        EXPECT_EQ(lines.back().rfind("ERROR: Failed to read boss list '/bosses.qvml': ", 0), 0u) << lines.back();
        EXPECT_NE(lines.back().find(c.error), std::string::npos) << lines.back();
    }
}

TEST_F(BossListTest, TheSampleNamesInventedBossesInEachPart)
{
    std::ifstream sample(QRV_SOURCE_DIR "/data/bosses.qvml");
    ASSERT_TRUE(sample) << "no sample list";
    std::stringstream text;
    text << sample.rdbuf();
    // The list is read from the work directory, so the sample is copied there under the name that
    // load expects.
    dir.write("bosses.qvml", text.str());
    ASSERT_TRUE(g_bosses.load(BossList::File));
    EXPECT_TRUE(logLines().empty());
    EXPECT_TRUE(g_bosses.isInPart("Grumbleroot the Elder", BossList::PartP));
    EXPECT_TRUE(g_bosses.isInPart("Queen Vesperine", BossList::PartA));
    EXPECT_TRUE(g_bosses.isInPart("The Hollow Bellwarden", BossList::PartB));
}

} // namespace
