// The minimap widget drawn at its farthest zoom (-5) over 2,000 seen blocks on one floor, against
// the same widget over an empty minimap, frames on the shader painter with the driver finished
// after each: standing (the kept picture) and with the camera moving every frame (the whole
// minimap drawn again). Goal: at least 60 frames a second with the blocks. It prints the frames a
// second of each and the ratios.
// Run under X: LP_NUM_THREADS=4 xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/bench_minimap_widget
#include "BenchRatio.h"
#include "GraphicsOnX.h"
#include "ScratchResources.h"
#include "foundation/ResourceManager.h"
#include "game/widgets/UIMinimap.h"
#include "game/world/Minimap.h"
#include "graphics/Painter.h"
#include "script/LuaInterface.h"
#include "tools/fixturegen/QvmmFixture.h"

#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace
{

constexpr int Blocks = 2000;
// the widget's area at zoom -5 covers 256 × 32 squares a side: 128 blocks, so all 2,000 show
const Rect Area(0, 0, Size(256, 256));
const Position Centre(512 + 22 * 64, 512 + 22 * 64, 7);

std::string qvmmOfBlocks()
{
    fixturegen::QvmmFile file;
    for (int i = 0; i < Blocks; ++i) {
        const unsigned x = 512 + unsigned(i % 45) * 64, y = 512 + unsigned(i / 45) * 64;
        file.records.push_back(fixturegen::blockRecord(x, y, 7, fixturegen::terrainSquares(unsigned(i))));
    }
    return fixturegen::qvmmFile(file);
}

UIMinimapPtr& widget()
{
    static UIMinimapPtr made = [] {
        bench::mountScratchDirectory();
        bench::startGraphicsOnX();
        g_lua.init();
        if (!g_resources.writeFileContents("/bench.qvmm", qvmmOfBlocks())) std::abort();
        UIMinimapPtr minimap(new UIMinimap);
        minimap->setRect(Area);
        minimap->setCameraPosition(Centre);
        if (!minimap->setZoom(-5)) std::abort();
        return minimap;
    }();
    return made;
}

void drawFrames(benchmark::State& state, bool seen, bool moving)
{
    const UIMinimapPtr& minimap = widget();
    g_minimap.clean();
    if (seen && !g_minimap.loadQvmm("/bench.qvmm")) std::abort();
    int step = 0;
    for (auto _ : state) {
        // a camera one square further every frame draws the whole minimap again
        if (moving) minimap->setCameraPosition(Centre.translated(++step % 2, 0));
        g_painter->clear(Color::black);
        minimap->draw(Area, Fw::ForegroundPane);
        g_painter->flushBatch();
        glFinish();
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_MinimapWidgetSeen(benchmark::State& state)
{
    drawFrames(state, true, false);
}
BENCHMARK(BM_MinimapWidgetSeen)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MinimapWidgetSeenMoving(benchmark::State& state)
{
    drawFrames(state, true, true);
}
BENCHMARK(BM_MinimapWidgetSeenMoving)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MinimapWidgetEmpty(benchmark::State& state)
{
    drawFrames(state, false, false);
}
BENCHMARK(BM_MinimapWidgetEmpty)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return bench::runWithRatios(argc, argv,
                                {{"BM_MinimapWidgetSeen/real_time", "BM_MinimapWidgetEmpty/real_time"},
                                 {"BM_MinimapWidgetSeenMoving/real_time", "BM_MinimapWidgetEmpty/real_time"}});
}
