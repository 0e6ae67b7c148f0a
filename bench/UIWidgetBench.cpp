// Building a widget of 1,000 and of 10,000 children with addChild and destroying it again. The
// tenfold tree should take about ten times as long: a step that grows with the number of children
// already there would show as a ratio far above 10. The reference is the same tree of plain counted
// nodes, each with its two lists, linked and unlinked by hand: what the widgets cost beyond it is
// their states, events and layout.
#include "TenfoldBench.h"
#include "WidgetScripts.h"
#include "script/LuaInterface.h"
#include "ui/UIWidget.h"

#include <benchmark/benchmark.h>

#include <deque>

namespace
{

using bench::Clock;
using bench::millisSince;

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
    bench::startWidgetScripts();
    bench::runTenfold(state, buildAndDestroy, plainTree);
    g_lua.terminate();
}
BENCHMARK(BM_BuildAndDestroyWidgetTree)->Unit(benchmark::kMillisecond);

} // namespace
