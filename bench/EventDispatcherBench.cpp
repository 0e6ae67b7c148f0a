// The dispatcher's polls, plain events measured against a bare queue of callbacks.
#include "BenchRatio.h"
#include "foundation/Clock.h"
#include "foundation/EventDispatcher.h"

#include <benchmark/benchmark.h>

#include <deque>
#include <functional>

namespace
{

// A frame's worth of plain events: queued, then run by one poll.
void BM_PollPlainEvents(benchmark::State& state)
{
    EventDispatcher dispatcher;
    const auto count = static_cast<int>(state.range(0));
    int runs = 0;
    for (auto _ : state) {
        for (int i = 0; i < count; ++i)
            dispatcher.addEvent([&runs] { ++runs; });
        dispatcher.poll();
    }
    benchmark::DoNotOptimize(runs);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_PollPlainEvents)->Arg(100)->Arg(10000);

// The least a queue of deferred work can do: the same callbacks queued, then taken and run.
void BM_PlainQueue(benchmark::State& state)
{
    std::deque<std::function<void()>> queue;
    const auto count = static_cast<int>(state.range(0));
    int runs = 0;
    for (auto _ : state) {
        for (int i = 0; i < count; ++i)
            queue.emplace_back([&runs] { ++runs; });
        while (!queue.empty()) {
            std::function<void()> callback = std::move(queue.front());
            queue.pop_front();
            callback();
        }
    }
    benchmark::DoNotOptimize(runs);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_PlainQueue)->Arg(100)->Arg(10000);

// Cycles that all fall due at once, each pushed back on the heap after its run.
void BM_PollDueCycles(benchmark::State& state)
{
    EventDispatcher dispatcher;
    const auto count = static_cast<int>(state.range(0));
    int runs = 0;
    int64 now = 0;
    g_clock.update(0);
    for (int i = 0; i < count; ++i)
        dispatcher.cycleEvent([&runs] { ++runs; }, 10);
    for (auto _ : state) {
        now += 10;
        g_clock.update(now * 1000);
        dispatcher.poll();
    }
    benchmark::DoNotOptimize(runs);
    state.SetItemsProcessed(state.iterations() * count);
    dispatcher.shutdown();
}
BENCHMARK(BM_PollDueCycles)->Arg(100)->Arg(10000);

// The cost of a poll with many scheduled events of which none is due: one look at the top.
void BM_PollNothingDue(benchmark::State& state)
{
    EventDispatcher dispatcher;
    g_clock.update(0);
    for (int i = 0; i < 10000; ++i)
        dispatcher.scheduleEvent([] {}, 1000000 + i);
    for (auto _ : state)
        dispatcher.poll();
    dispatcher.shutdown();
}
BENCHMARK(BM_PollNothingDue);

} // namespace

int main(int argc, char** argv)
{
    return bench::runWithRatios(
        argc, argv,
        {{"BM_PollPlainEvents/100", "BM_PlainQueue/100"}, {"BM_PollPlainEvents/10000", "BM_PlainQueue/10000"}});
}
