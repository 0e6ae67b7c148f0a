// One frame of the UI, the tree drawn in both panes and the hovered widget searched, for a tree
// of 1,000 and of 10,000 widgets (windows of ten panels of nine labels each, every widget with a
// background). The cost per widget should stay the same: a step that grows with the tree would
// show as a per-widget ratio above 1. The reference is the same rects drawn through the same
// painter by a plain loop: what the widgets add is their visibility, clip and opacity rules.
#include "WidgetScripts.h"
#include "WidgetTree.h"
#include "foundation/EventDispatcher.h"
#include "script/LuaInterface.h"
#include "support/RecordingPainter.h"
#include "ui/UIManager.h"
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

// The fastest of the frames: on a busy machine the others measure the machine.
template <typename Frame> double bestFrameMicros(int frames, Frame frame)
{
    double best = 0;
    for (int i = 0; i < frames; ++i) {
        const Clock::time_point start = Clock::now();
        frame();
        const double micros = microsSince(start);
        if (i == 0 || micros < best) best = micros;
    }
    return best;
}

double frameMicros(int frames)
{
    return bestFrameMicros(frames, [] {
        g_ui.render(Fw::BothPanes);
        g_ui.updateHoveredWidget(true);
    });
}

double plainMicros(const std::vector<Rect>& rects, int frames)
{
    const Rect screen(0, 0, Size(1280, 1024));
    return bestFrameMicros(frames, [&] {
        for (const Rect& rect : rects) {
            if (!screen.intersection(rect).isValid()) continue;
            g_painter->setColor(Color(uint8(40), 40, 40, 200));
            g_painter->drawFilledRect(rect);
            g_painter->setOpacity(1.0f);
        }
    });
}

struct FrameCost {
    double ours;
    double plain;
};

FrameCost measure(int widgets, int frames)
{
    g_ui.init();
    g_ui.getRootWidget()->setRect(Rect(0, 0, Size(1280, 1024)));
    const std::vector<Rect> rects = bench::buildWidgetTree(g_ui.getRootWidget(), widgets);
    const FrameCost cost{frameMicros(frames), plainMicros(rects, frames)};
    g_ui.terminate();
    g_dispatcher.poll();
    return cost;
}

void BM_UIFrame(benchmark::State& state)
{
    bench::startWidgetScripts();
    RecordingPainter painter(false);
    // the best of the rounds, the sizes taking turns: a busy spell of the machine then falls on
    // one round of each, not on one size
    double small = 0, large = 0, plainSmall = 0, plainLarge = 0;
    for (auto _ : state) {
        const FrameCost a = measure(1000, 100);
        const FrameCost b = measure(10000, 100);
        const bool first = small == 0;
        small = first ? a.ours : std::min(small, a.ours);
        large = first ? b.ours : std::min(large, b.ours);
        plainSmall = first ? a.plain : std::min(plainSmall, a.plain);
        plainLarge = first ? b.plain : std::min(plainLarge, b.plain);
    }
    benchmark::DoNotOptimize(painter.getCallCount());
    g_lua.terminate();
    state.counters["us_frame_1000"] = small;
    state.counters["us_frame_10000"] = large;
    state.counters["per_widget_ratio"] = (large / 10000) / (small / 1000);
    state.counters["plain_per_widget_ratio"] = (plainLarge / 10000) / (plainSmall / 1000);
    state.counters["ours_per_plain"] = (small + large) / (plainSmall + plainLarge);
}
BENCHMARK(BM_UIFrame)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace
