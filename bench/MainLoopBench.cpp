// The main loop with nothing to do, on the window under the X server, as the program runs it:
// the processor time it takes per second of wall time at a background limit of 60 frames, beside
// the loop without a limit (which never sleeps, the most it can take). Then an idle UI of 1,000
// widgets at background 60, its foreground cached at 20 frames beside drawn on every frame (0):
// the cache should cost no more than drawing every frame. Run under Xvfb.
#include "ClockSeconds.h"
#include "ProgramBackends.h"
#include "WidgetTree.h"
#include "api/framework/FrameworkApi.h"
#include "foundation/EventDispatcher.h"
#include "ui/GraphicalApplication.h"
#include "ui/UIManager.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace
{

struct LoopTime {
    double cpu = 0;
    double wall = 0;
    double perWall() const { return wall > 0 ? cpu / wall : 0; }
};

// The loop for that long at these limits: the processor time of every thread (the GL driver
// draws on threads of its own) and the wall time.
LoopTime runLoop(int backgroundMaxFps, int foregroundMaxFps, int millis)
{
    g_app.setBackgroundPaneMaxFps(backgroundMaxFps);
    g_app.setForegroundPaneMaxFps(foregroundMaxFps);
    g_dispatcher.scheduleEvent([] { g_app.exit(); }, millis);
    const double cpuStart = bench::clockSeconds(CLOCK_PROCESS_CPUTIME_ID);
    const double wallStart = bench::clockSeconds(CLOCK_MONOTONIC);
    g_app.run();
    return {bench::clockSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpuStart, bench::clockSeconds(CLOCK_MONOTONIC) - wallStart};
}

void reportLoop(benchmark::State& state, const LoopTime& time)
{
    state.counters["cpu_per_wall"] = time.perWall();
    state.counters["fps"] = g_app.getBackgroundPaneFps();
    state.counters["foreground_fps"] = g_app.getForegroundPaneFps();
}

// Three seconds of the loop at these limits.
void BM_IdleLoop(benchmark::State& state)
{
    LoopTime time;
    for (auto _ : state)
        time = runLoop(int(state.range(0)), 0, 3000);
    reportLoop(state, time);
}
BENCHMARK(BM_IdleLoop)->Arg(60)->Arg(0)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// by foreground limit, for the ratio printed at the end
std::map<int, double> idleUICpuPerWall;

// The cached and the drawn foreground take turns, a second at a time, three times each: a busy
// spell of the machine falls on both alike. Each reports its three seconds together.
void BM_IdleUI(benchmark::State& state)
{
    const std::vector<Rect> rects = bench::buildWidgetTree(g_ui.getRootWidget(), 1000);
    std::map<int, LoopTime> times;
    for (auto _ : state) {
        for (int round = 0; round < 3; ++round) {
            for (const int foregroundMaxFps : {20, 0}) {
                const LoopTime time = runLoop(60, foregroundMaxFps, 1000);
                times[foregroundMaxFps].cpu += time.cpu;
                times[foregroundMaxFps].wall += time.wall;
            }
        }
    }
    for (const auto& [foregroundMaxFps, time] : times) {
        idleUICpuPerWall[foregroundMaxFps] = time.perWall();
        state.counters["cpu_per_wall_foreground_" + std::to_string(foregroundMaxFps)] = time.perWall();
    }
    state.counters["widgets"] = double(rects.size());
    g_ui.getRootWidget()->destroyChildren();
    g_dispatcher.poll();
}
BENCHMARK(BM_IdleUI)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    bench::installProgramBackends();
    g_app.setLuaFunctionsHook(&registerFrameworkApi);
    std::vector<std::string> args(argv, argv + argc);
    g_app.init(args);
    benchmark::RunSpecifiedBenchmarks();
    if (idleUICpuPerWall.count(20) && idleUICpuPerWall.count(0) && idleUICpuPerWall[0] > 0)
        std::printf("ratio BM_IdleUI foreground 20 / foreground 0 = %.2f (processor time per wall second)\n",
                    idleUICpuPerWall[20] / idleUICpuPerWall[0]);
    g_app.deinit();
    g_app.terminate();
    benchmark::Shutdown();
    return 0;
}
