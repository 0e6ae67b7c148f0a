// One layout pass that moves every child, with the dispatcher poll it causes (the children's
// geometry events and the parent's confirming pass): an anchor layout over 100, 1,000 and 10,000
// siblings, each hooked to the previous one and to the parent, and a column and a grid over 1,000
// and 10,000 children. The parent is scrolled by one pixel to move them all. Each tenfold step
// should cost about ten times as much: a step that grows with the children already placed would
// show as a ratio far above 10. The reference is a plain loop computing the same rects.
// Then 100,000 geometry events that no script handles, raised on 1,000 widgets through the
// widget's slot, beside the same events on widgets whose slot skips the script event: with nobody
// to answer, the script side should add little and allocate nothing (counted by the allocator of
// the process and by the script state's own memory, its collector stopped).
#include "WidgetScripts.h"
#include "foundation/EventDispatcher.h"
#include "script/LuaInterface.h"
#include "support/CountingAllocator.h"
#include "ui/GraphicalApplication.h"
#include "ui/UIGridLayout.h"
#include "ui/UIVerticalLayout.h"
#include "ui/UIWidget.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace
{

using Clock = std::chrono::steady_clock;

double microsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

enum class Kind { Anchors, Column, Grid };

UIWidgetPtr buildParent(Kind kind, int children)
{
    const UIWidgetPtr parent(new UIWidget);
    parent->setRect(Rect(0, 0, Size(1000, 1000)));
    if (kind == Kind::Column) parent->setLayout(UILayoutPtr(new UIVerticalLayout(parent)));
    if (kind == Kind::Grid) {
        const UIGridLayoutPtr grid(new UIGridLayout(parent));
        grid->setNumColumns(60);
        parent->setLayout(grid);
    }
    parent->addChild(UIWidgetPtr(new UIWidget));
    const UILayoutPtr layout = parent->getLayout();
    layout->disableUpdates();
    for (int i = 1; i < children; ++i)
        parent->addChild(UIWidgetPtr(new UIWidget));
    for (const UIWidgetPtr& child : parent->getChildren()) {
        child->resize(10, 2);
        if (kind != Kind::Anchors) continue;
        const bool first = child == parent->getFirstChild();
        child->addAnchor(Fw::AnchorTop, first ? "parent" : "prev", first ? Fw::AnchorTop : Fw::AnchorBottom);
        child->addAnchor(Fw::AnchorLeft, "parent", Fw::AnchorLeft);
    }
    layout->enableUpdates();
    layout->update();
    g_dispatcher.poll();
    return parent;
}

// The fastest pass of each size. The sizes take turns in short runs, so a busy moment of the
// machine does not fall on one size alone, and each run warms its own tree first.
std::vector<double> passMicros(Kind kind, const std::vector<int>& counts, int rounds)
{
    std::vector<UIWidgetPtr> parents;
    for (const int count : counts)
        parents.push_back(buildParent(kind, count));
    std::vector<double> best(counts.size(), 0);
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t i = 0; i < parents.size(); ++i) {
            for (int pass = 0; pass < 5; ++pass) {
                const Clock::time_point start = Clock::now();
                // every pass moves every child
                parents[i]->setVirtualOffset(Point(0, 1 - parents[i]->getVirtualOffset().y));
                g_dispatcher.poll();
                const double micros = microsSince(start);
                if ((round == 0 && pass == 0) || micros < best[i]) best[i] = micros;
            }
        }
    }
    for (const UIWidgetPtr& parent : parents)
        parent->destroy();
    g_dispatcher.poll();
    return best;
}

// the same rects, each under the previous one or in its cell, into a list
double plainMicros(Kind kind, int children, int rounds)
{
    std::vector<Rect> rects(static_cast<std::size_t>(children));
    double best = 0;
    for (int round = 0; round < rounds; ++round) {
        const Clock::time_point start = Clock::now();
        const int offset = (round + 1) % 2;
        for (int c = 0; c < children; ++c) {
            if (kind == Kind::Grid)
                rects[c] = Rect(c % 60 * 16, c / 60 * 16 - offset, Size(16, 16));
            else
                rects[c] = Rect(0, c == 0 ? -offset : rects[c - 1].bottom() + (kind == Kind::Column), Size(10, 2));
        }
        benchmark::DoNotOptimize(rects.data());
        const double micros = microsSince(start);
        if (round == 0 || micros < best) best = micros;
    }
    return best;
}

void reportSteps(benchmark::State& state, Kind kind, const std::vector<int>& counts)
{
    const std::vector<double> ours = passMicros(kind, counts, 10);
    for (std::size_t i = 0; i < counts.size(); ++i) {
        const std::string n = std::to_string(counts[i]);
        state.counters["us_" + n] = ours[i];
        state.counters["ours_per_plain_" + n] = ours[i] / plainMicros(kind, counts[i], 40);
        if (i > 0) state.counters["tenfold_ratio_" + n] = ours[i] / ours[i - 1];
    }
}

void BM_LayoutPass(benchmark::State& state)
{
    bench::startWidgetScripts();
    const Kind kind = static_cast<Kind>(state.range(0));
    for (auto _ : state)
        reportSteps(state, kind, kind == Kind::Anchors ? std::vector{100, 1000, 10000} : std::vector{1000, 10000});
    g_lua.terminate();
}
// A widget whose geometry slot does what the widget's does, but raises no script event.
class ScriptlessWidget : public UIWidget
{
public:
    void onGeometryChange(const Rect& oldRect, const Rect& newRect) override
    {
        followGeometry(oldRect, newRect);
        g_app.repaint();
    }
};

struct EventCost {
    double micros;
    size_t allocations;
    double luaBytes;
};

// What the script state holds, its collector stopped; the reading itself takes a few bytes, the
// same each time.
double luaBytesInUse()
{
    g_lua.getGlobal("collectgarbage");
    g_lua.pushString("count");
    g_lua.safeCall(1, 1);
    return g_lua.popNumber() * 1024;
}

EventCost raiseGeometryEvents(const std::vector<UIWidgetPtr>& widgets, int events)
{
    const Rect before(0, 0, Size(10, 2));
    const Rect after(0, 1, Size(10, 2));
    const size_t allocations = g_allocationCount.load();
    const double luaBytes = luaBytesInUse();
    const Clock::time_point start = Clock::now();
    for (int event = 0; event < events; ++event) {
        UIWidget& widget = *widgets[static_cast<size_t>(event) % widgets.size()];
        widget.onGeometryChange(event % 2 ? after : before, event % 2 ? before : after);
    }
    const double micros = microsSince(start);
    return {micros, g_allocationCount.load() - allocations, luaBytesInUse() - luaBytes};
}

void BM_UnhandledGeometryEvents(benchmark::State& state)
{
    bench::startWidgetScripts();
    constexpr int Widgets = 1000;
    constexpr int Events = 100000;
    std::vector<UIWidgetPtr> ours, scriptless;
    for (int i = 0; i < Widgets; ++i) {
        ours.push_back(UIWidgetPtr(new UIWidget));
        scriptless.push_back(UIWidgetPtr(new ScriptlessWidget));
    }
    g_lua.runBuffer("collectgarbage('stop')", "=bench");
    // the cost of the readings alone
    const EventCost readings = raiseGeometryEvents(ours, 0);
    EventCost best{0, 0, 0}, bestScriptless{0, 0, 0};
    for (auto _ : state) {
        for (int round = 0; round < 10; ++round) {
            // each side goes first every other round: the one that comes second runs faster
            const bool oursFirst = round % 2 == 0;
            const EventCost first = raiseGeometryEvents(oursFirst ? ours : scriptless, Events);
            const EventCost second = raiseGeometryEvents(oursFirst ? scriptless : ours, Events);
            const EventCost& cost = oursFirst ? first : second;
            const EventCost& reference = oursFirst ? second : first;
            if (round == 0 || cost.micros < best.micros) best = cost;
            if (round == 0 || reference.micros < bestScriptless.micros) bestScriptless = reference;
            best.allocations = std::max(best.allocations, cost.allocations);
            best.luaBytes = std::max(best.luaBytes, cost.luaBytes);
        }
    }
    g_lua.runBuffer("collectgarbage('restart')", "=bench");
    state.counters["ns_per_event"] = best.micros * 1000 / Events;
    state.counters["scriptless_ns_per_event"] = bestScriptless.micros * 1000 / Events;
    state.counters["ours_per_scriptless"] = best.micros / bestScriptless.micros;
    state.counters["allocations_per_event"] = double(best.allocations - readings.allocations) / Events;
    state.counters["lua_bytes_per_event"] = (best.luaBytes - readings.luaBytes) / Events;
    ours.clear();
    scriptless.clear();
    g_lua.terminate();
}
BENCHMARK(BM_UnhandledGeometryEvents)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_LayoutPass)
    ->ArgName("anchors0_column1_grid2")
    ->Arg(static_cast<int>(Kind::Anchors))
    ->Arg(static_cast<int>(Kind::Column))
    ->Arg(static_cast<int>(Kind::Grid))
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace
