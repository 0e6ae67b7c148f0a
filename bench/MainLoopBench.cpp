// The main loop with nothing to do, on the window under the X server, as the program runs it:
// the processor time it takes per second of wall time at a background limit of 60 frames, beside
// the loop without a limit (which never sleeps, the most it can take). Run under Xvfb.
#include "api/framework/FrameworkApi.h"
#include "foundation/EventDispatcher.h"
#include "ui/GraphicalApplication.h"

#include <benchmark/benchmark.h>

#include <ctime>
#include <string>
#include <vector>

namespace
{

double seconds(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

void BM_IdleLoop(benchmark::State& state)
{
    const int backgroundMaxFps = int(state.range(0));
    double cpu = 0, wall = 0;
    for (auto _ : state) {
        g_app.setBackgroundPaneMaxFps(backgroundMaxFps);
        g_dispatcher.scheduleEvent([] { g_app.exit(); }, 3000);
        const double cpuStart = seconds(CLOCK_PROCESS_CPUTIME_ID);
        const double wallStart = seconds(CLOCK_MONOTONIC);
        g_app.run();
        cpu += seconds(CLOCK_PROCESS_CPUTIME_ID) - cpuStart;
        wall += seconds(CLOCK_MONOTONIC) - wallStart;
    }
    state.counters["cpu_per_wall"] = cpu / wall;
    state.counters["fps"] = g_app.getBackgroundPaneFps();
}
BENCHMARK(BM_IdleLoop)->Arg(60)->Arg(0)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    g_app.setLuaFunctionsHook(&registerFrameworkApi);
    std::vector<std::string> args(argv, argv + argc);
    g_app.init(args);
    benchmark::RunSpecifiedBenchmarks();
    g_app.deinit();
    g_app.terminate();
    benchmark::Shutdown();
    return 0;
}
