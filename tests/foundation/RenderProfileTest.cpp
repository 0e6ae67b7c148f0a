/*
 * Exercises a profiler whose data lives in one global record and whose switch is an environment
 * variable read by begin(). The fixture clears both around the tests, because either would
 * otherwise carry over within the process. Counters and scoped timers act only while profiling is
 * on, whereas the tests for slowest entries and effect statistics fill the record without calling
 * begin().
 */
#include "foundation/RenderProfile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

namespace
{

using namespace RenderProfile;

class RenderProfileTest : public testing::Test
{
protected:
    void SetUp() override { g_renderProfile = Record{}; }
    void TearDown() override
    {
        unsetenv("VORLAN_RENDER_PROFILE");
        g_renderProfile = Record{};
    }
    // The variable has to be set before begin(), which reads it only at that moment.
    static void switchOn()
    {
        setenv("VORLAN_RENDER_PROFILE", "1", 1);
        begin();
    }
};

TEST_F(RenderProfileTest, PresenceOfTheVariableSwitchesProfilingOnWhateverItsValue)
{
    setenv("VORLAN_RENDER_PROFILE", "0", 1);
    begin();
    EXPECT_TRUE(isEnabled());
    end();
    EXPECT_FALSE(isEnabled());
    // Removing the variable takes effect because begin() reads it again.
    unsetenv("VORLAN_RENDER_PROFILE");
    begin();
    EXPECT_FALSE(isEnabled());
}

TEST_F(RenderProfileTest, SwitchIsReadOnlyAtBegin)
{
    switchOn();
    unsetenv("VORLAN_RENDER_PROFILE");
    EXPECT_TRUE(isEnabled());
    uint32 counter = 0;
    count(counter);
    EXPECT_EQ(counter, 1u);
}

TEST_F(RenderProfileTest, CountersMoveOnlyWhileProfiling)
{
    uint32 counter = 0;
    count(counter);
    EXPECT_EQ(counter, 0u);
    switchOn();
    count(counter);
    count(counter);
    EXPECT_EQ(counter, 2u);
}

// Spins until the steady clock has visibly moved, so an active scope must add something.
void spinUntilTheClockMoves()
{
    const auto start = std::chrono::steady_clock::now();
    // The iteration limit keeps a clock that never advances from hanging the test.
    for (int i = 0; i < 100000000 && std::chrono::steady_clock::now() == start; ++i) {
    }
}

TEST_F(RenderProfileTest, ScopeAddsItsTimeWhenProfilingAndEnabled)
{
    switchOn();
    int64 total = 5;
    {
        // The inner braces destroy the timer, and so complete its measurement, before total is
        // read.
        ScopedTimer timer(total);
        spinUntilTheClockMoves();
    }
    EXPECT_GT(total, 5);
}

TEST_F(RenderProfileTest, ScopeAddsNothingWhenDisabledOrOff)
{
    int64 total = 0;
    {
        // Profiling has not begun yet here; the second scope runs with profiling on but is turned
        // off by its own argument.
        ScopedTimer off(total);
        spinUntilTheClockMoves();
    }
    switchOn();
    {
        ScopedTimer disabled(total, false);
        spinUntilTheClockMoves();
    }
    EXPECT_EQ(total, 0);
}

TEST_F(RenderProfileTest, SlowestEntryKeepsTheOlderOnTiesAndTakesALongerOne)
{
    SlowestEntry entry;
    entry.update(5000000, "opcode 170 (0xAA)");
    // An entry is replaced only by a strictly longer duration, so an equal one leaves the first
    // name in place.
    entry.update(5000000, "opcode 100 (0x64)");
    EXPECT_STREQ(entry.name, "opcode 170 (0xAA)");
    entry.update(6000000, "init.lua:12");
    EXPECT_STREQ(entry.name, "init.lua:12");
    EXPECT_EQ(entry.duration, 6000000);
    entry.update(-1, "shorter");
    EXPECT_STREQ(entry.name, "init.lua:12");
}

TEST_F(RenderProfileTest, SlowestEntryCutsLongNamesAndStoresNullAsQuestionMark)
{
    SlowestEntry entry;
    const std::string longName(200, 'n');
    entry.update(1, longName.c_str());
    EXPECT_EQ(std::string(entry.name), longName.substr(0, 119));
    // The duration has to exceed the stored 1, or the null name would not be taken up.
    entry.update(2, nullptr);
    EXPECT_STREQ(entry.name, "?");
}

TEST_F(RenderProfileTest, NoteSlowestOffersToTheFrameAndIntervalSets)
{
    noteSlowest(SlowestScriptCall, 300, "a.lua:1");
    // Clearing only the frame set lets the shorter 200 call win there, while the interval set
    // still holds the 300 one. The worst-frame set is not filled by noteSlowest.
    resetSlowest(g_renderProfile.frameSlowest);
    noteSlowest(SlowestScriptCall, 200, "b.lua:2");
    EXPECT_STREQ(g_renderProfile.frameSlowest[SlowestScriptCall].name, "b.lua:2");
    EXPECT_STREQ(g_renderProfile.intervalSlowest[SlowestScriptCall].name, "a.lua:1");
    EXPECT_EQ(g_renderProfile.intervalSlowest[SlowestOpcode].duration, 0);
    EXPECT_EQ(g_renderProfile.worstFrameSlowest[SlowestScriptCall].duration, 0);
}

TEST_F(RenderProfileTest, ResetsClearSetsAndStatistics)
{
    noteSlowest(SlowestTextureBuild, 10, "texture");
    g_renderProfile.stats.drawNs = 9;
    g_renderProfile.stats.notInAtlasDraws = 3;
    resetSlowest(g_renderProfile.intervalSlowest);
    resetFrameStats(g_renderProfile.stats);
    EXPECT_EQ(g_renderProfile.intervalSlowest[SlowestTextureBuild].duration, 0);
    EXPECT_STREQ(g_renderProfile.intervalSlowest[SlowestTextureBuild].name, "");
    EXPECT_EQ(g_renderProfile.stats.drawNs, 0);
    EXPECT_EQ(g_renderProfile.stats.notInAtlasDraws, 0u);
}

TEST_F(RenderProfileTest, EffectIdsBeyondTheTableCountUnderZero)
{
    // 4095 is the last id with its own slot. 5000 and 4096 both fall back to slot 0, which
    // therefore counts two draws.
    effectStats(5000).draws += 1;
    effectStats(4096).draws += 1;
    effectStats(4095).draws += 1;
    EXPECT_EQ(g_renderProfile.effects[0].draws, 2u);
    EXPECT_EQ(g_renderProfile.effects[4095].draws, 1u);
}

TEST_F(RenderProfileTest, TopEffectsRankByTimeWithLowerIdsFirstOnTies)
{
    const struct {
        uint32 id;
        int64 timeNs;
        uint32 draws;
    } effects[] = {{3, 50, 1},  {7, 90, 2}, {9, 50, 1},  {11, 500, 0}, {12, 10, 1},
                   {20, 70, 1}, {21, 5, 1}, {30, 50, 4}, {4000, 80, 1}};
    for (const auto& effect : effects) {
        // effectStats returns a reference into the table, so both assignments reach the same slot.
        effectStats(effect.id).timeNs = effect.timeNs;
        effectStats(effect.id).draws = effect.draws;
    }
    // Id 11 has the longest time but no draws, so it is left out. The list stops at six: ids 3, 9
    // and 30 tie at 50 and come in id order whatever their draw counts, which leaves no room for
    // 12 and 21.
    EXPECT_EQ(topEffects(), (std::vector<uint32>{7, 4000, 20, 3, 9, 30}));
    resetEffectStats();
    EXPECT_TRUE(topEffects().empty());
}

} // namespace
