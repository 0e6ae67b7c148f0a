/*
 * Checks a clock that holds one time reading, a timer that measures against the global g_clock,
 * and the time and sleep functions beneath them. The clock moves only when update is called, so
 * time stands still between updates, and the timer tests set g_clock by hand instead of waiting.
 * The sleep tests use real time and assert lower bounds, since a sleep may last longer than asked.
 */
#include "foundation/Clock.h"
#include "foundation/Timer.h"
#include "foundation/stdext/time.h"
#include "support/CaseNames.h"

#include <gtest/gtest.h>

namespace
{

struct Reading {
    int64 micros;
    int64 millis;
    float seconds;
};

// From 8192 s on the float seconds move in steps of 1/1024 s, from 16384 s in steps of 1/512 s.
const Reading readings[] = {
    {0, 0, 0.0f},
    {999, 0, 0.000999f},
    {1234567, 1234, 1.234567f},
    {8192000000, 8192000, 8192.0f},
    {8192000400, 8192000, 8192.0f},
    {8192000977, 8192000, 8192.0009765625f},
    {16384000900, 16384000, 16384.0f},
    {16384001000, 16384001, 16384.001953125f},
};

class ClockReading : public testing::TestWithParam<Reading>
{
};

TEST_P(ClockReading, KeepsMillisExactAndSecondsAsFloat)
{
    const Reading& reading = GetParam();
    Clock clock;
    clock.update(reading.micros);
    EXPECT_EQ(clock.micros(), reading.micros);
    EXPECT_EQ(clock.millis(), reading.millis);
    // Exact comparison works because the table holds the rounded floats. At 8192 s, 0.4 ms is
    // under half a step of 1/1024 s and rounds away. At 16384 s, 0.9 ms rounds down and 1 ms
    // rounds up to a full step of 1/512 s, while millis stays exact.
    EXPECT_EQ(clock.seconds(), reading.seconds);
}

INSTANTIATE_TEST_SUITE_P(Clock, ClockReading, testing::ValuesIn(readings),
                         caseNamesBy([](const Reading& r) { return std::to_string(r.micros) + " us"; }));

TEST(Clock, ReadsZeroBeforeTheFirstUpdate)
{
    Clock clock;
    EXPECT_EQ(clock.micros(), 0);
    EXPECT_EQ(clock.millis(), 0);
    EXPECT_EQ(clock.seconds(), 0.0f);
}

TEST(Clock, UpdateTakesTheMonotonicTime)
{
    Clock clock;
    const int64 before = stdext::micros();
    clock.update();
    const int64 after = stdext::micros();
    // The reading is taken between two direct ones, so it must lie within them however slowly the
    // test runs.
    EXPECT_GE(clock.micros(), before);
    EXPECT_LE(clock.micros(), after);
    EXPECT_EQ(clock.millis(), clock.micros() / 1000);
}

class TimerTest : public testing::Test
{
protected:
    // Starting at 1000 ms instead of 0 exposes a timer that forgets to subtract its start.
    void SetUp() override { g_clock.update(1000000); }
    // g_clock is shared by the whole process, so it is set back for later tests.
    void TearDown() override { g_clock.update(0); }
    static void advanceMillis(int64 ms) { g_clock.update(g_clock.micros() + ms * 1000); }
};

TEST_F(TimerTest, ShowsNoTimeWithinOneFrame)
{
    Timer timer;
    // Real time passes, but g_clock is not updated, so the timer must still show 0.
    stdext::millisleep(2);
    EXPECT_EQ(timer.ticksElapsed(), 0);
}

TEST_F(TimerTest, CountsFrameMillisSinceRestart)
{
    Timer timer;
    advanceMillis(250);
    EXPECT_EQ(timer.ticksElapsed(), 250);
    timer.restart();
    advanceMillis(40);
    EXPECT_EQ(timer.ticksElapsed(), 40);
}

TEST_F(TimerTest, KeepsCountingAfterStop)
{
    Timer timer;
    EXPECT_TRUE(timer.running());
    timer.stop();
    // stop only changes what running reports; the elapsed time keeps growing until restart sets it
    // to 0.
    advanceMillis(30);
    EXPECT_FALSE(timer.running());
    EXPECT_EQ(timer.ticksElapsed(), 30);
    timer.restart();
    EXPECT_TRUE(timer.running());
    EXPECT_EQ(timer.ticksElapsed(), 0);
}

TEST(StdextTime, CountsMillisAndMicrosFromOneStartPoint)
{
    const int64 millisBefore = stdext::millis();
    const int64 micros = stdext::micros();
    const int64 millisAfter = stdext::millis();
    // Reading micros between two millis calls gives an ordered result only if both count from the
    // same start.
    EXPECT_GE(micros / 1000, millisBefore);
    EXPECT_LE(micros / 1000, millisAfter);
    EXPECT_GE(millisBefore, 0);
}

TEST(StdextTime, MicrosleepRoundsUpToWholeMillis)
{
    const int64 before = stdext::micros();
    stdext::microsleep(1);
    // One microsecond is asked for, yet at least a full millisecond must pass.
    EXPECT_GE(stdext::micros() - before, 1000);
}

class PreciseSleep : public testing::TestWithParam<unsigned>
{
};

TEST_P(PreciseSleep, NeverWakesBeforeTheTargetAndReturnsTheWakeUpTime)
{
    const unsigned us = GetParam();
    const int64 before = stdext::micros();
    const int64 woke = stdext::precise_sleep(us);
    const int64 after = stdext::micros();
    // before is taken ahead of the call, so before + us is the earliest allowed wake-up; the
    // returned time may not lie after the call's end either.
    EXPECT_GE(woke, before + us);
    EXPECT_LE(woke, after);
}

INSTANTIATE_TEST_SUITE_P(StdextTime, PreciseSleep, testing::Values(0u, 1u, 1500u, 1501u, 4000u),
                         caseNamesBy([](unsigned micros) { return std::to_string(micros) + " us"; }));

} // namespace
