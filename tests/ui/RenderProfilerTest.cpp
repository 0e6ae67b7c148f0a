/*
 * Drives RenderProfiler's hooks through simulated time and compares the text it logs. The fixture
 * plays a main loop: a frame calls the hooks in loop order and moves the clock between them, while
 * a callback may grow the global g_renderProfile record as real drawing code would. Once a period
 * of five seconds has passed, the end of a frame logs a block of "Render" lines and the record
 * starts over. Hook times are in microseconds and the record's times in nanoseconds, so 1000 of
 * the one equals 1000000 of the other. The last test stands outside the fixture and shows the
 * hooks idle when the variable is unset.
 */
#include "ui/RenderProfiler.h"
#include "foundation/RenderProfile.h"
#include "support/LogCapture.h"
#include "support/ScopedEnv.h"
#include "support/SimulatedTime.h"

#include <gmock/gmock.h>

#include <functional>
#include <string>
#include <vector>

using RenderProfile::g_renderProfile;
using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace
{

// microseconds of one loop iteration
struct Frame {
    int64 poll = 1000;
    int64 draw = 3000;
    int64 swap = 2000;
    int64 rest = 4000;
};

// The loop's hooks in driven time: each frame polls, draws and swaps for set times, then rests.
class RenderProfilerTest : public testing::Test
{
protected:
    enum : int64 { Start = 1000000 };

    void SetUp() override
    {
        // The record is global and outlives the fixture. It is cleared here and again in TearDown,
        // or the counts of one test would add to those of the next.
        g_renderProfile = RenderProfile::Record{};
        profiler.start();
    }
    void TearDown() override
    {
        RenderProfile::end();
        g_renderProfile = RenderProfile::Record{};
    }

    // what happens inside the frame (the record's fields growing) runs while it draws
    void frame(const Frame& f = {}, const std::function<void()>& during = {})
    {
        profiler.beginIteration();
        time.advance(f.poll);
        profiler.endPoll();
        profiler.beginFrame();
        // The callback itself takes no simulated time: whatever durations it writes into the
        // record, the draw still measures f.draw.
        if (during) during();
        time.advance(f.draw);
        profiler.beginSwap();
        time.advance(f.swap);
        // The context is handed over as a callable, so it is read at the end of the frame and a
        // test may change it between frames.
        profiler.endFrame([this] { return context; });
        time.advance(f.rest);
    }
    // the "Render" lines logged since the last call
    std::vector<std::string> report()
    {
        std::vector<std::string> lines;
        for (const std::string& line : log.take())
            if (line.find("Render ") != std::string::npos) lines.push_back(line);
        return lines;
    }
    // the one line of the report that starts so, empty when there is not exactly one
    static std::string lineOf(const std::vector<std::string>& lines, const std::string& start)
    {
        // The colon in the start matters: "Render worst-frame:" does not match the "Render
        // worst-frame net/lua:" line. A line logged twice yields an empty string, so the caller's
        // check fails instead of passing on the first copy.
        std::vector<std::string> found;
        for (const std::string& line : lines)
            if (line.starts_with(start)) found.push_back(line);
        return found.size() == 1 ? found[0] : std::string();
    }
    // plain frames until a report comes
    std::vector<std::string> untilReport()
    {
        // A thousand plain frames last 10 s, twice the period, so a report that has not come by
        // then is not coming.
        for (int i = 0; i < 1000; ++i) {
            frame();
            std::vector<std::string> lines = report();
            if (!lines.empty()) return lines;
        }
        ADD_FAILURE() << "no report";
        return {};
    }
    // a period of one frame: the first frame is drawn after five seconds
    std::vector<std::string> oneFramePeriod(const std::function<void()>& during = {})
    {
        // The whole period passes before the frame begins, so this frame's end is already due to
        // report and the block holds nothing but what the callback wrote and this one frame's
        // times.
        time.advance(RenderProfiler::ReportPeriodMicros);
        frame({}, during);
        return report();
    }

    // Being set is what turns the profiler on, even with the value "0". Members are built in this
    // order and destroyed in reverse, so the variable, the clock and the log capture are in place
    // before the profiler exists and until it is gone.
    ScopedEnv profiling{"VORLAN_RENDER_PROFILE", "0"};
    SimulatedTime time{Start};
    LogCapture log;
    // These show up in the report as game-limit=60, ui-limit=20 and, on the sprites line, batch=1.
    RenderProfiler::Context context{60, 20, true};
    RenderProfiler profiler;
};

TEST_F(RenderProfilerTest, TheBlockIsWrittenAtTheFirstFrameFiveSecondsOnAndThePeriodStartsOver)
{
    // frames end 6 ms into every 10 ms: the 501st ends 5.006 s after the start
    for (int i = 1; i <= 500; ++i) {
        frame();
        ASSERT_TRUE(report().empty()) << "frame " << i << " at " << time.now() - Start;
    }
    frame();
    const std::vector<std::string> lines = report();
    // 501 frames in 5.006 s give fps=100.1, and the peak of 6 ms is poll, draw and swap together.
    // The worst gap of 10 ms less 3 of draw and 2 of swap leaves 5 unaccounted: the 1 ms poll is
    // in there too, because the record's own poll fields never grew.
    const std::vector<std::string> expected = {
        "Render profile: fps=100.1 poll=1.000ms draw-submit=3.000ms swap=2.000ms peak=6.000ms game-limit=60 "
        "ui-limit=20",
        "Render stages: map=0.000ms effects=0.000ms lighting=0.000ms interface-other=3.000ms map-draws=0 frames=501",
        "Render worst-frame: gap=10.00ms poll-input=0.00ms poll-net-lua=0.00ms poll-other=0.00ms draw=3.00ms "
        "(map=0.00ms ui=0.00ms) swap=2.00ms (gpu-wait=0.00ms) sleep=0.00ms unaccounted=5.00ms | inside draw: "
        "texture-create=0.00ms n=0 creature=0 atlas-add=0.00ms n=0",
        "Render worst-frame net/lua: opcodes=0.00ms n=0 slowest=[ 0.00ms] | lua=0.00ms calls=0 slowest=[ 0.00ms] "
        "slowest-inner=[ 0.00ms] | deferred-sprites=0 slowest-texture=[ 0.00ms]",
        "Render interval net/lua: opcodes=0.00ms n=0 slowest=[ 0.00ms] | lua=0.00ms calls=0 slowest=[ 0.00ms] "
        "slowest-inner=[ 0.00ms] slowest-texture=[ 0.00ms]",
        "Render textures: created=0 creature=0 create-time=0.00ms deferred-draws=0 atlas-adds=0 readds=0 evictions=0 "
        "reject-size=0 reject-full=0 reject-other=0 skip-creature=0 skip-custom=0 pages=0 | per redraw: "
        "atlas-hit=0.0 not-in-atlas=0.0 scaled=0.0 shader=0.0",
    };
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(g_renderProfile.stats.drawNs, 0) << "the record starts over";

    // the next period runs from the reporting frame's end: its 500th frame ends 5 s later
    for (int i = 1; i < 500; ++i)
        frame();
    // The 499 frames so far end 4.99 s into the new period. The next one ends at exactly 5 s,
    // which is enough to report.
    EXPECT_TRUE(report().empty());
    frame();
    EXPECT_THAT(lineOf(report(), "Render stages:"), HasSubstr(" frames=500"));
}

TEST_F(RenderProfilerTest, TheWorstFrameIsTheLargestGapWithWhatGrewDuringIt)
{
    auto& stats = g_renderProfile.stats;
    frame();
    frame({}, [&] { stats.scriptCalls += 1; });
    // the slow one: 50 ms of rest before it, script work and a slow opcode inside it
    time.advance(50000);
    // The gap is 10 ms plus the extra 50. Taking off draw 3, swap 2 and sleep 1 leaves 54
    // unaccounted; the 7.5 ms of script time are shown but not subtracted.
    frame({}, [&] {
        stats.scriptCalls += 3;
        stats.scriptTimeNs += 7500000;
        stats.sleepNs += 1000000;
        RenderProfile::noteSlowest(RenderProfile::SlowestOpcode, 2500000, "parseTalk");
    });
    // A slower opcode in a later, shorter frame: it must win the interval line yet leave parseTalk
    // on the worst-frame line. The calls split likewise, 3 in the worst frame and 1 + 3 = 4 in the
    // interval.
    frame({}, [&] { RenderProfile::noteSlowest(RenderProfile::SlowestOpcode, 4000000, "parseMap"); });
    const std::vector<std::string> lines = untilReport();
    EXPECT_THAT(lineOf(lines, "Render worst-frame:"),
                AllOf(StartsWith("Render worst-frame: gap=60.00ms "), HasSubstr(" draw=3.00ms "),
                      HasSubstr(" sleep=1.00ms unaccounted=54.00ms |")));
    EXPECT_THAT(lineOf(lines, "Render worst-frame net/lua:"),
                StartsWith("Render worst-frame net/lua: opcodes=0.00ms n=0 slowest=[parseTalk 2.50ms] | lua=7.50ms "
                           "calls=3 slowest=[ 0.00ms]"));
    EXPECT_THAT(lineOf(lines, "Render interval net/lua:"),
                StartsWith("Render interval net/lua: opcodes=0.00ms n=0 slowest=[parseMap 4.00ms] | lua=7.50ms "
                           "calls=4 "));
}

TEST_F(RenderProfilerTest, APeriodOfOneFrameHasNoWorstFrame)
{
    // With a single frame in the period there is no gap to compare, so the worst-frame lines stay
    // at zero while the interval line still shows the 5 calls.
    const std::vector<std::string> lines = oneFramePeriod([] {
        g_renderProfile.stats.scriptCalls = 5;
        RenderProfile::noteSlowest(RenderProfile::SlowestScriptCall, 3000000, "init.lua");
    });
    EXPECT_EQ(lineOf(lines, "Render worst-frame:"),
              "Render worst-frame: gap=0.00ms poll-input=0.00ms poll-net-lua=0.00ms poll-other=0.00ms draw=0.00ms "
              "(map=0.00ms ui=0.00ms) swap=0.00ms (gpu-wait=0.00ms) sleep=0.00ms unaccounted=0.00ms | inside draw: "
              "texture-create=0.00ms n=0 creature=0 atlas-add=0.00ms n=0");
    EXPECT_THAT(lineOf(lines, "Render worst-frame net/lua:"), HasSubstr(" calls=0 slowest=[ 0.00ms] "));
    EXPECT_THAT(lineOf(lines, "Render interval net/lua:"), HasSubstr(" calls=5 slowest=[init.lua 3.00ms] "));
}

TEST_F(RenderProfilerTest, TheMapSpritesAndEffectsLinesComeOnlyWithWhatTheyTell)
{
    struct Case {
        std::string what;
        bool painterBatches;
        std::function<void()> fill;
        std::vector<std::string> optionalLines;
    };
    auto& stats = g_renderProfile.stats;
    // Per-redraw figures divide by the map redraws, and with none counted the totals stand as they
    // are: 6 rects give 6.0. Effects are listed by time, not by draws or id: 3 with 1.5 ms comes
    // before 7, which drew more often but took no time.
    const Case cases[] = {
        {"nothing drawn", true, [] {}, {}},
        {"a map drawn",
         true,
         [&] {
             stats.mapDraws = 2;
             stats.mapRedraws = 4;
             // 10 tiles over 4 redraws give 2.5; dividing by the 2 map draws would give 5.0.
             stats.tilesDrawn = 10;
         },
         {"Render map: cache=0.000ms redraw=0.000ms tiles=0.000ms compose=0.000ms creature-info=0.000ms redraws=4 "
          "cache-updates=0 tiles-per-redraw=2.5 lit-draws=0"}},
        {"sprites batched",
         true,
         [&] { stats.batchRects = 6; },
         {"Render sprites: batch=1 rects/redraw=6.0 draws/redraw=0.0 texture-changes/redraw=0.0 batches/redraw=0.0 "
          "effect-cache-skips=0"}},
        {"sprites not batched",
         false,
         [&] { stats.batchRects = 6; },
         {"Render sprites: batch=0 rects/redraw=6.0 draws/redraw=0.0 texture-changes/redraw=0.0 batches/redraw=0.0 "
          "effect-cache-skips=0"}},
        // a draw that took no time counts all the same
        {"an effect drawn",
         true,
         [] {
             RenderProfile::effectStats(7).draws = 2;
             RenderProfile::effectStats(3).draws = 1;
             RenderProfile::effectStats(3).timeNs = 1500000;
         },
         {"Render effects-top: total=1.50ms/redraw draws/redraw=3.0 | [id=3 1.500ms/redraw draws=1.0 batches=0.0 "
          "tex-changes=0.0 not-in-atlas=0.0] [id=7 0.000ms/redraw draws=2.0 batches=0.0 tex-changes=0.0 "
          "not-in-atlas=0.0]"}},
    };
    const std::vector<std::string> always = {
        "Render profile:",          "Render stages:",  "Render worst-frame:", "Render worst-frame net/lua:",
        "Render interval net/lua:", "Render textures:"};
    for (const Case& c : cases) {
        context.painterBatches = c.painterBatches;
        std::vector<std::string> optional;
        for (const std::string& line : oneFramePeriod(c.fill)) {
            bool known = false;
            for (const std::string& start : always)
                known = known || line.starts_with(start);
            // Whatever is not on the list of constant lines counts as optional, so an unexpected
            // new line fails the case as well.
            if (!known) optional.push_back(line);
        }
        EXPECT_EQ(optional, c.optionalLines) << c.what;
    }
    EXPECT_EQ(RenderProfile::effectStats(3).draws, 0u) << "the effects table starts over after a report";
}

TEST_F(RenderProfilerTest, NegativeDifferencesShowAsZero)
{
    struct Case {
        int64 mapNs;
        std::string stages;
    };
    // one frame that drew for 3 ms, with 2 ms of effects and 1 ms of lighting
    const Case cases[] = {
        {2000000, "Render stages: map=0.000ms effects=2.000ms lighting=1.000ms interface-other=1.000ms"},
        {4000000, "Render stages: map=1.000ms effects=2.000ms lighting=1.000ms interface-other=0.000ms"},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> lines = oneFramePeriod([&] {
            g_renderProfile.stats.mapTimeNs = c.mapNs;
            g_renderProfile.stats.effectsTimeNs = 2000000;
            g_renderProfile.stats.lightingTimeNs = 1000000;
        });
        EXPECT_THAT(lineOf(lines, "Render stages:"), StartsWith(c.stages + " ")) << c.mapNs;
    }
}

TEST_F(RenderProfilerTest, SlowestNamesAreCutTo119Characters)
{
    const std::string name(200, 'n');
    const std::vector<std::string> lines =
        oneFramePeriod([&] { RenderProfile::noteSlowest(RenderProfile::SlowestTextureBuild, 1000000, name.c_str()); });
    // The bracket before the name and the space after it pin the length from both ends, so 118 or
    // 120 letters would not match.
    EXPECT_THAT(lineOf(lines, "Render interval net/lua:"),
                HasSubstr("slowest-texture=[" + std::string(119, 'n') + " 1.00ms]"));
}

TEST(RenderProfilerOff, TheHooksDoNothingWithoutTheVariable)
{
    ScopedEnv unset("VORLAN_RENDER_PROFILE", nullptr);
    g_renderProfile = RenderProfile::Record{};
    // every reading of the time would move it on
    SimulatedTime time(1000, 1);
    LogCapture log;
    RenderProfiler profiler;
    profiler.start();
    bool asked = false;
    // These iterations cover 10 s, so a profiler that was running would have reported by now.
    for (int i = 0; i < 1000; ++i) {
        profiler.beginIteration();
        profiler.endPoll();
        profiler.beginFrame();
        profiler.beginSwap();
        profiler.endFrame([&] {
            asked = true;
            return RenderProfiler::Context{};
        });
        time.advance(10000);
    }
    // Only the explicit advances may show: 1000 iterations of 10000 on top of the starting 1000.
    // One reading of the clock by a hook would push the sum higher.
    EXPECT_EQ(time.now(), 1000 + 1000 * 10000) << "the time was read";
    EXPECT_FALSE(asked);
    EXPECT_TRUE(log.texts().empty());
    EXPECT_EQ(g_renderProfile.stats.drawNs, 0);
}

} // namespace
