/*
 * Checks frame pacing and the count of frames per second at exact microseconds, by moving the
 * global frame clock by hand. A limit gives a delay between frames; countFrame both adds to the
 * running second and sets the next due time, which canRender and getMaxSleepMicros compare with
 * the clock. update closes the second and publishes its count. Pacing and counting share
 * countFrame but must not disturb each other.
 */
#include "ui/FrameCounter.h"
#include "foundation/Clock.h"
#include "support/CaseNames.h"

#include <gtest/gtest.h>

namespace
{

// The counter reads only the frame clock, which the test sets.
class FrameCounterTest : public testing::Test
{
protected:
    // The clock is global, so it is set back before and after each test; a counter built at the
    // start of a test begins at 0.
    void SetUp() override { at(0); }
    void TearDown() override { at(0); }
    static void at(int64 micros) { g_clock.update(micros); }
};

struct Limit {
    int asked;
    int stored;
    // In microseconds, with 0 for no limit.
    int64 delay;
};

class FrameCounterLimit : public FrameCounterTest, public testing::WithParamInterface<Limit>
{
};

TEST_P(FrameCounterLimit, ClampsTheLimitAndDerivesTheFrameDelay)
{
    FrameCounter counter;
    counter.setMaxFps(GetParam().asked);
    EXPECT_EQ(counter.getMaxFps(), GetParam().stored);
    EXPECT_EQ(counter.getFrameDelay(), GetParam().delay);
}

// The delay is a million divided by the stored limit, rounded down: 1000000 / 60 gives 16666. 5000
// is held to 1000, and zero or less is stored as 0, which means no limit.
INSTANTIATE_TEST_SUITE_P(FrameCounter, FrameCounterLimit,
                         testing::Values(Limit{60, 60, 16666}, Limit{1000, 1000, 1000}, Limit{5000, 1000, 1000},
                                         Limit{1, 1, 1000000}, Limit{0, 0, 0}, Limit{-3, 0, 0}),
                         caseNamesBy([](const Limit& l) { return std::to_string(l.asked) + " fps"; }));

TEST_F(FrameCounterTest, WithoutALimitEveryFrameIsDueAndNothingIsSlept)
{
    FrameCounter counter;
    counter.setMaxFps(-3);
    for (int frame = 0; frame < 5; ++frame) {
        at(frame * 10);
        EXPECT_TRUE(counter.canRender());
        counter.countFrame();
        EXPECT_EQ(counter.getMaxSleepMicros(), 0);
    }
}

TEST_F(FrameCounterTest, ANewLimitMakesTheNextFrameDueAtOnce)
{
    FrameCounter counter;
    counter.setMaxFps(60);
    at(5000);
    counter.countFrame();
    // The first frame under a limit has no due time to keep to, so the delay counts from the
    // clock: 21666.
    EXPECT_EQ(counter.getNextRender(), 5000 + 16666);
    EXPECT_FALSE(counter.canRender());
    EXPECT_EQ(counter.getMaxSleepMicros(), 16666);
    counter.setMaxFps(30);
    // The clock still stands at 5000. The new limit discards the due time of 21666 instead of
    // waiting for it.
    EXPECT_TRUE(counter.canRender());
    EXPECT_EQ(counter.getMaxSleepMicros(), 0);
}

TEST_F(FrameCounterTest, OnTimeFramesKeepTheCadenceOfTheirDueTimes)
{
    FrameCounter counter;
    counter.setMaxFps(60);
    at(1000);
    counter.countFrame();
    for (int64 due = 1000 + 16666; due < 1000 + 10 * 16666; due += 16666) {
        // One microsecond early the frame is refused and the sleep is exactly that microsecond; at
        // the due time itself it is allowed.
        at(due - 1);
        EXPECT_FALSE(counter.canRender());
        EXPECT_EQ(counter.getMaxSleepMicros(), 1);
        at(due);
        ASSERT_TRUE(counter.canRender());
        counter.countFrame();
        EXPECT_EQ(counter.getNextRender(), due + 16666);
    }
}

TEST_F(FrameCounterTest, AFrameSlightlyLateStillKeepsTheCadence)
{
    FrameCounter counter;
    counter.setMaxFps(60);
    counter.countFrame();
    at(16666 + 5000);
    counter.countFrame();
    // The frame was due at 16666 and came at 21666. The next one counts from the due time, giving
    // 33332, so the delay does not add up over frames.
    EXPECT_EQ(counter.getNextRender(), 2 * 16666);
}

TEST_F(FrameCounterTest, AFrameLateByMoreThanAFrameStartsAfreshWithoutABurst)
{
    FrameCounter counter;
    counter.setMaxFps(60);
    counter.countFrame();
    at(100000);
    counter.countFrame();
    // The frame due at 16666 came 83334 late. Counting from its due time would give 33332, already
    // past, and several frames would be due at once to catch up.
    EXPECT_EQ(counter.getNextRender(), 100000 + 16666);
    EXPECT_FALSE(counter.canRender());
}

TEST_F(FrameCounterTest, AFrameDrawnBeforeItWasDueIsScheduledFromNow)
{
    FrameCounter counter;
    counter.setMaxFps(100);
    counter.countFrame();
    at(4000);
    counter.countFrame();
    // At 100 fps the second frame was due at 10000 but drawn at 4000. The next is due at 14000,
    // not at 20000.
    EXPECT_EQ(counter.getNextRender(), 4000 + 10000);
}

TEST_F(FrameCounterTest, ClosesTheSecondAtExactlyOneMillionMicroseconds)
{
    // Set before the counter is built, because its first second starts at the time of
    // construction.
    at(200);
    FrameCounter counter;
    for (int frame = 0; frame < 42; ++frame)
        counter.countFrame();
    at(200 + 999999);
    EXPECT_FALSE(counter.update());
    EXPECT_EQ(counter.getLastFps(), 0);
    at(200 + 1000000);
    EXPECT_TRUE(counter.update());
    EXPECT_EQ(counter.getLastFps(), 42);
    // a second without frames
    at(200 + 2000000);
    // Closing a second also clears its count, so an empty second reports 0 and not the earlier 42.
    EXPECT_TRUE(counter.update());
    EXPECT_EQ(counter.getLastFps(), 0);
}

TEST_F(FrameCounterTest, ALimitChangeLeavesTheSecondAndItsFramesAlone)
{
    FrameCounter counter;
    counter.countFrame();
    counter.countFrame();
    at(500000);
    // Had the change restarted the second, it would still be open at 1000000; had it cleared the
    // count, only the last frame would remain of the three.
    counter.setMaxFps(10);
    counter.countFrame();
    at(1000000);
    EXPECT_TRUE(counter.update());
    EXPECT_EQ(counter.getLastFps(), 3);
}

} // namespace
