// Text layout of a long paragraph: glyph positions and the coords of every glyph into a kept
// buffer, and wrapping it to a width, for the paragraph and for ten times its length. Tenfold
// text should take about ten times as long (a step that grows with what came before shows as a
// ratio far above 10), and the positions and coords allocate nothing once their buffers have
// grown: every allocation of the process is counted. The reference is a plain loop adding up the
// glyph widths of the same bytes, the least any layout does. Needs an X display (xvfb-run): the
// glyph sheet is a texture.
#include "BenchFont.h"
#include "ClockSeconds.h"

#include "graphics/BitmapFont.h"
#include "graphics/CoordsBuffer.h"
#include "support/CountingAllocator.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{

// Both texts lay out into more than a core's second-level cache (about 100 bytes of coords a
// glyph), so the ratio shows the layout, not a text that fits a cache against one that does not.
constexpr size_t ParagraphBytes = 16 * 1024;
constexpr int Width = 300;

struct Timing {
    double seconds = 0;
    size_t allocations = 0;
};

template <typename Work> Timing timed(Work&& work)
{
    const size_t before = g_allocationCount.load();
    const double start = bench::threadCpuSeconds();
    work();
    return {bench::threadCpuSeconds() - start, g_allocationCount.load() - before};
}

void BM_TextLayout(benchmark::State& state)
{
    bench::FontScene scene("bench");
    const BitmapFont& font = *scene.font;
    const std::string small = bench::words(ParagraphBytes), large = bench::words(10 * ParagraphBytes);
    const Rect screen(0, 0, Size(1 << 20, 1 << 20));
    CoordsBuffer coords;
    const auto layout = [&](const std::string& text) {
        Size box;
        benchmark::DoNotOptimize(font.calculateGlyphsPositions(text, Fw::AlignTopLeft, &box).data());
        coords.clear();
        font.fillTextCoords(coords, text, screen, Fw::AlignTopLeft, 0, -1);
        benchmark::DoNotOptimize(coords.getVertexArray());
    };
    const Size* glyphs = font.getGlyphsSize();
    const auto plain = [&](const std::string& text) {
        int x = 0;
        for (char c : text)
            x += glyphs[uint8(c)].width() + 1;
        benchmark::DoNotOptimize(x);
    };
    // the buffers grow to the longest text once
    layout(large);

    Timing layoutSmall, layoutLarge, wrapSmall, wrapLarge, plainSmall, plainLarge;
    const auto add = [](Timing& total, const Timing& one) {
        total.seconds += one.seconds;
        total.allocations += one.allocations;
    };
    for (auto _ : state) {
        for (int i = 0; i < 10; ++i)
            add(layoutSmall, timed([&] { layout(small); }));
        add(layoutLarge, timed([&] { layout(large); }));
        add(wrapSmall, timed([&] { benchmark::DoNotOptimize(font.wrapText(small, Width).size()); }));
        add(wrapLarge, timed([&] { benchmark::DoNotOptimize(font.wrapText(large, Width).size()); }));
        for (int i = 0; i < 10; ++i)
            add(plainSmall, timed([&] { plain(small); }));
        add(plainLarge, timed([&] { plain(large); }));
    }
    const double runs = double(state.iterations());
    const double smallBytes = double(small.size()), largeBytes = double(large.size());
    state.counters["layout_MB_per_s"] = 10 * runs * smallBytes / layoutSmall.seconds / 1e6;
    state.counters["layout_10x_MB_per_s"] = runs * largeBytes / layoutLarge.seconds / 1e6;
    state.counters["layout_tenfold_ratio"] = layoutLarge.seconds / (layoutSmall.seconds / 10);
    state.counters["layout_allocs"] = double(layoutSmall.allocations + layoutLarge.allocations);
    state.counters["wrap_MB_per_s"] = runs * smallBytes / wrapSmall.seconds / 1e6;
    state.counters["wrap_tenfold_ratio"] = wrapLarge.seconds / wrapSmall.seconds;
    state.counters["plain_MB_per_s"] = 10 * runs * smallBytes / plainSmall.seconds / 1e6;
    state.counters["layout_per_plain"] =
        (layoutSmall.seconds + layoutLarge.seconds) / (plainSmall.seconds + plainLarge.seconds);
}
BENCHMARK(BM_TextLayout)->Unit(benchmark::kMillisecond);

} // namespace
