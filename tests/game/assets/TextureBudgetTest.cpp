/*
 * Checks the budget's text parsing on its own, then runs a TextureBudget over frames set by hand.
 * Build times go in through addBuildTime, and the shared g_clock tells the budget which frame they
 * belong to. A new frame therefore needs frameAt before its builds are added.
 */
#include "game/assets/TextureBudget.h"
#include "foundation/Clock.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

// The texture budget of a frame: its value, the frame's builds and the hold-off.
namespace
{

struct BudgetText {
    std::optional<std::string> text;
    int64 micros;
};

TEST(TextureBudget, ReadsMillisecondsAsMicrosecondsAndSwitchesOffAtZeroAndBelow)
{
    const BudgetText cases[] = {
        {std::nullopt, 4000},
        {"4", 4000},
        {"2.5", 2500},
        {"0.25", 250},
        {"10", 10000},
        {"0", 0},
        {"-1", 0},
        {"-2.5", 0},
        {"", 0},
        {"fast", 0},
        {"nan", 0},
        {"0.0004", 0},
        // a budget beyond any frame is as good as none
        {"1e30", 1000000000000},
        {"inf", 1000000000000},
    };
    // An unset text goes in as a null pointer and gives the default of 4000.
    for (const BudgetText& c : cases)
        EXPECT_EQ(TextureBudget::parseBudget(c.text ? c.text->c_str() : nullptr), c.micros) << c.text.value_or("unset");
}

class TextureBudgetFrames : public testing::Test
{
protected:
    void SetUp() override
    {
        budget.restart();
        frameAt(10000);
    }
    static void frameAt(int64 micros) { g_clock.update(micros); }

    TextureBudget budget;
};

TEST_F(TextureBudgetFrames, AFrameIsSpentOnceItsBuildsReachTheBudget)
{
    ASSERT_EQ(TextureBudget::budgetMicros(), 4000);
    budget.addBuildTime(3999);
    EXPECT_FALSE(budget.isSpent());
    budget.addBuildTime(1);
    EXPECT_TRUE(budget.isSpent());
    EXPECT_EQ(budget.frameTotal(), 4000);
    // the next frame starts from nothing
    frameAt(26000);
    EXPECT_EQ(budget.frameTotal(), 0);
    EXPECT_FALSE(budget.isSpent());
    budget.addBuildTime(500);
    // The 500 of the frame at 26000 is dropped here, so the total becomes 4500 and not 5000.
    frameAt(42000);
    budget.addBuildTime(4500);
    EXPECT_EQ(budget.frameTotal(), 4500);
}

TEST_F(TextureBudgetFrames, AHoldOffLastsItsMillisecondsAndIsNeverShortened)
{
    budget.addBuildTime(9000);
    budget.suspend(1000);
    budget.suspend(200);
    EXPECT_FALSE(budget.isSpent());
    // The first hold-off runs from 10000 to 1010000. At 1009000 it still holds, though the later
    // one of 200 ms would have ended at 210000. At 1010000 it is over.
    frameAt(10000 + 999000);
    budget.addBuildTime(9000);
    EXPECT_FALSE(budget.isSpent());
    frameAt(10000 + 1000000);
    budget.addBuildTime(9000);
    EXPECT_TRUE(budget.isSpent());
}

} // namespace
