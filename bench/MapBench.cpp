// The map as the client fills it when a game starts: init, then the full aware area (32 × 18
// tiles on floors 0 to 7) with three things a tile, put through addThing, against the same things
// in plain vectors of tiles. Printed: the resident bytes each grows the process by; timed: filling
// and cleaning. Goal: at most twice the resident growth of the vectors.
#include "BenchRatio.h"
#include "SmallGame.h"
#include "game/world/Item.h"
#include "game/world/Map.h"
#include "game/world/Minimap.h"
#include "game/world/Tile.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{

constexpr int Width = 32, Height = 18, Floors = 8;
using bench::CoinsId;
using bench::GroundId;
using bench::WallId;

bool setUp()
{
    bench::setUpSmallGame();
    g_minimap.init();
    return true;
}

void ensureSetUp()
{
    static const bool ready = setUp();
    (void)ready;
}

size_t residentBytes()
{
    std::ifstream statm("/proc/self/statm");
    size_t total = 0, resident = 0;
    statm >> total >> resident;
    return resident * size_t(sysconf(_SC_PAGESIZE));
}

template <class Place> void eachPosition(Place&& place)
{
    for (int z = 0; z < Floors; ++z)
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x)
                place(Position(1000 + x, 1000 + y, int16(z)));
}

void fillOurs()
{
    g_map.init();
    eachPosition([](const Position& pos) {
        for (const int id : {GroundId, WallId, CoinsId})
            g_map.addThing(Item::create(id), pos, -1);
    });
}

// the same things, each tile a plain vector
using VectorArea = std::vector<std::vector<ThingPtr>>;

void fillReference(VectorArea& area)
{
    eachPosition([&](const Position&) {
        std::vector<ThingPtr>& tile = area.emplace_back();
        for (const int id : {GroundId, WallId, CoinsId})
            tile.push_back(Item::create(id));
    });
}

void reportResident()
{
    ensureSetUp();
    const size_t start = residentBytes();
    fillOurs();
    const size_t ours = residentBytes() - start;
    VectorArea area;
    const size_t between = residentBytes();
    fillReference(area);
    const size_t reference = residentBytes() - between;
    std::printf("resident growth: map %zu bytes, vectors %zu bytes, ratio %.2f\n", ours, reference,
                double(ours) / double(std::max<size_t>(reference, 1)));
    std::fflush(stdout);
    g_map.clean();
    g_minimap.clean();
}

void BM_MapAwareArea(benchmark::State& state)
{
    ensureSetUp();
    for (auto _ : state) {
        fillOurs();
        g_map.clean();
    }
    state.SetItemsProcessed(int64(state.iterations()) * Width * Height * Floors);
}
BENCHMARK(BM_MapAwareArea)->Unit(benchmark::kMillisecond);

void BM_VectorAwareArea(benchmark::State& state)
{
    ensureSetUp();
    for (auto _ : state) {
        VectorArea area;
        fillReference(area);
        benchmark::DoNotOptimize(area.data());
    }
    state.SetItemsProcessed(int64(state.iterations()) * Width * Height * Floors);
}
BENCHMARK(BM_VectorAwareArea)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    reportResident();
    return bench::runWithRatios(argc, argv, {{"BM_MapAwareArea", "BM_VectorAwareArea"}});
}
