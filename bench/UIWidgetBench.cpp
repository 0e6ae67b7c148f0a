// Building a widget of 1,000 and of 10,000 children with addChild and destroying it again. The
// tenfold tree should take about ten times as long: a step that grows with the number of children
// already there would show as a ratio far above 10. The reference is the same tree of plain counted
// nodes, each with its two lists, linked and unlinked by hand: what the widgets cost beyond it is
// their states, events and layout.
#include "api/framework/UiApi.h"
#include "script/LuaInterface.h"
#include "ui/UIWidget.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <deque>

namespace
{

using Clock = std::chrono::steady_clock;

double millisSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double buildAndDestroy(int children)
{
    const Clock::time_point start = Clock::now();
    const UIWidgetPtr parent(new UIWidget);
    for (int i = 0; i < children; ++i)
        parent->addChild(UIWidgetPtr(new UIWidget));
    parent->destroy();
    return millisSince(start);
}

struct PlainNode : LuaObject {
    std::deque<stdext::shared_object_ptr<PlainNode>> children;
    std::deque<stdext::shared_object_ptr<PlainNode>> lockedChildren;
    stdext::shared_object_ptr<PlainNode> parent;
};
using PlainNodePtr = stdext::shared_object_ptr<PlainNode>;

double plainTree(int children)
{
    const Clock::time_point start = Clock::now();
    const PlainNodePtr parent(new PlainNode);
    for (int i = 0; i < children; ++i) {
        const PlainNodePtr child(new PlainNode);
        parent->children.push_back(child);
        child->parent = parent;
    }
    benchmark::DoNotOptimize(parent->children.back().get());
    for (const PlainNodePtr& child : parent->children)
        child->parent = nullptr;
    parent->children.clear();
    return millisSince(start);
}

void BM_BuildAndDestroyWidgetTree(benchmark::State& state)
{
    g_lua.init();
    registerUIWidgetClass();
    registerUILayoutClass();
    registerUIAnchorLayoutClass();
    double small = 0, large = 0, plainSmall = 0, plainLarge = 0;
    for (auto _ : state) {
        small += buildAndDestroy(1000);
        large += buildAndDestroy(10000);
        plainSmall += plainTree(1000);
        plainLarge += plainTree(10000);
    }
    g_lua.terminate();
    const double runs = static_cast<double>(state.iterations());
    state.counters["ms_1000"] = small / runs;
    state.counters["ms_10000"] = large / runs;
    state.counters["tenfold_ratio"] = large / small;
    state.counters["plain_tenfold_ratio"] = plainLarge / plainSmall;
    state.counters["plain_ms_1000"] = plainSmall / runs;
    state.counters["plain_ms_10000"] = plainLarge / runs;
    state.counters["ours_per_plain"] = (small + large) / (plainSmall + plainLarge);
}
BENCHMARK(BM_BuildAndDestroyWidgetTree)->Unit(benchmark::kMillisecond);

} // namespace
