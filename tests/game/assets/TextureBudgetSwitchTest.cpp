#include "game/assets/TextureBudget.h"

#include <gtest/gtest.h>

// VORLAN_TEXTURE_BUDGET_MS, read once per process: each value the build tries is a run of its
// own, which picks the case that holds for it.
namespace
{

TEST(TextureBudgetSwitch, UnsetIsFourMilliseconds)
{
    EXPECT_EQ(TextureBudget::budgetMicros(), 4000);
}

TEST(TextureBudgetSwitch, OffAtZeroAndBelow)
{
    EXPECT_EQ(TextureBudget::budgetMicros(), 0);
}

TEST(TextureBudgetSwitch, FractionOfAMillisecond)
{
    EXPECT_EQ(TextureBudget::budgetMicros(), 2500);
}

} // namespace
