#pragma once

// A benchmark that does the same work for 1,000 and for 10,000 items, ours and a plain reference
// side by side: the tenfold work should take about ten times as long, so a step that grows with
// the items already there shows as a tenfold ratio far above 10.
#include <benchmark/benchmark.h>

#include <chrono>

namespace bench
{

using Clock = std::chrono::steady_clock;

inline double millisSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

template <typename Work> double millisOf(Work work)
{
    const Clock::time_point start = Clock::now();
    work();
    return millisSince(start);
}

struct TenfoldTimes {
    double small = 0;
    double large = 0;
    double plainSmall = 0;
    double plainLarge = 0;
};

// Each function is given the item count and returns the milliseconds its measured part took. The
// counters are per iteration; the sums are returned for counters of the caller's.
template <typename Ours, typename Plain> TenfoldTimes runTenfold(benchmark::State& state, Ours ours, Plain plain)
{
    TenfoldTimes times;
    for (auto _ : state) {
        times.small += ours(1000);
        times.large += ours(10000);
        times.plainSmall += plain(1000);
        times.plainLarge += plain(10000);
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["ms_1000"] = times.small / runs;
    state.counters["ms_10000"] = times.large / runs;
    state.counters["tenfold_ratio"] = times.large / times.small;
    state.counters["plain_ms_1000"] = times.plainSmall / runs;
    state.counters["plain_ms_10000"] = times.plainLarge / runs;
    state.counters["plain_tenfold_ratio"] = times.plainLarge / times.plainSmall;
    state.counters["ours_per_plain"] = (times.small + times.large) / (times.plainSmall + times.plainLarge);
    return times;
}

} // namespace bench
