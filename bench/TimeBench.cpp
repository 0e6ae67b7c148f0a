#include "foundation/Logger.h"
#include "foundation/RenderProfile.h"
#include "foundation/stdext/time.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <iostream>

namespace
{

// A measuring point with profiling off: one flag test at each end, no clock read.
void BM_ScopedTimerOff(benchmark::State& state)
{
    RenderProfile::end();
    int64 total = 0;
    for (auto _ : state) {
        RenderProfile::ScopedTimer timer(total);
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_ScopedTimerOff);

// With profiling on a scope reads the steady clock twice.
void BM_ScopedTimerOn(benchmark::State& state)
{
    RenderProfile::g_renderProfile.enabled = true;
    int64 total = 0;
    for (auto _ : state) {
        RenderProfile::ScopedTimer timer(total);
        benchmark::DoNotOptimize(total);
    }
    RenderProfile::end();
}
BENCHMARK(BM_ScopedTimerOn);

// How far past its target the frame-end sleep wakes, in microseconds.
void BM_PreciseSleepOvershoot(benchmark::State& state)
{
    const auto us = static_cast<unsigned>(state.range(0));
    int64 overshoot = 0;
    for (auto _ : state) {
        const int64 target = stdext::micros() + us;
        overshoot += stdext::precise_sleep(us) - target;
    }
    state.counters["overshoot_us"] =
        benchmark::Counter(static_cast<double>(overshoot) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_PreciseSleepOvershoot)->Arg(1000)->Arg(4000)->Arg(16000)->UseRealTime();

// One info line with the standard output sent to /dev/null: the lock, the write, the history.
void BM_LoggerInfo(benchmark::State& state)
{
    std::ofstream sink("/dev/null");
    std::streambuf* const console = std::cout.rdbuf(sink.rdbuf());
    Logger logger;
    for (auto _ : state)
        logger.info("a line of about the usual length for a log message");
    std::cout.rdbuf(console);
}
BENCHMARK(BM_LoggerInfo);

} // namespace
