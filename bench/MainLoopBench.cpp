// The main loop with nothing to do, on the window under the X server, as the program runs it:
// the processor time it takes per second of wall time at a background limit of 60 frames, beside
// the loop without a limit (which never sleeps, the most it can take). Then an idle UI of 1,000
// widgets at background 60, its foreground cached at 20 frames beside drawn on every frame (0):
// the cache should at least halve the processor time. Run under Xvfb.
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

// Three seconds of the loop at these limits: the processor time of every thread (the GL driver
// draws on threads of its own) per second of wall time.
double cpuPerWall(benchmark::State& state, int backgroundMaxFps, int foregroundMaxFps)
{
    double cpu = 0, wall = 0;
    for (auto _ : state) {
        g_app.setBackgroundPaneMaxFps(backgroundMaxFps);
        g_app.setForegroundPaneMaxFps(foregroundMaxFps);
        g_dispatcher.scheduleEvent([] { g_app.exit(); }, 3000);
        const double cpuStart = bench::clockSeconds(CLOCK_PROCESS_CPUTIME_ID);
        const double wallStart = bench::clockSeconds(CLOCK_MONOTONIC);
        g_app.run();
        cpu += bench::clockSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpuStart;
        wall += bench::clockSeconds(CLOCK_MONOTONIC) - wallStart;
    }
    state.counters["cpu_per_wall"] = cpu / wall;
    state.counters["fps"] = g_app.getBackgroundPaneFps();
    state.counters["foreground_fps"] = g_app.getForegroundPaneFps();
    return cpu / wall;
}

void BM_IdleLoop(benchmark::State& state)
{
    cpuPerWall(state, int(state.range(0)), 0);
}
BENCHMARK(BM_IdleLoop)->Arg(60)->Arg(0)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// by foreground limit, for the ratio printed at the end
std::map<int, double> idleUICpuPerWall;

void BM_IdleUI(benchmark::State& state)
{
    const int foregroundMaxFps = int(state.range(0));
    const std::vector<Rect> rects = bench::buildWidgetTree(g_ui.getRootWidget(), 1000);
    idleUICpuPerWall[foregroundMaxFps] = cpuPerWall(state, 60, foregroundMaxFps);
    state.counters["widgets"] = double(rects.size());
    g_ui.getRootWidget()->destroyChildren();
    g_dispatcher.poll();
}
BENCHMARK(BM_IdleUI)->Arg(20)->Arg(0)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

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
        std::printf("ratio BM_IdleUI/20 / BM_IdleUI/0 = %.2f (processor time per wall second)\n",
                    idleUICpuPerWall[20] / idleUICpuPerWall[0]);
    g_app.deinit();
    g_app.terminate();
    benchmark::Shutdown();
    return 0;
}
