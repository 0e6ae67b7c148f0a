// Loading a generated map file of a 512 × 512 floor (a ground and one item a tile) into the map
// against a plain walk of the same binary tree that reads every node and attribute and builds
// nothing: the cost of the tiles, items and notifications the load makes. Goal: at most 8 times
// the walk.
#include "BenchRatio.h"
#include "SmallGame.h"
#include "foundation/BinaryTree.h"
#include "foundation/ResourceManager.h"
#include "game/world/Item.h"
#include "game/world/Map.h"
#include "game/world/Minimap.h"
#include "game/world/Tile.h"
#include "tools/fixturegen/QvbFixture.h"
#include "tools/fixturegen/QvbmFixture.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace
{

constexpr unsigned Side = 512;
constexpr int Tiles = int(Side * Side);
const char* const MapFile = "/floor.qvbm";

bool setUp()
{
    bench::setUpSmallGame();
    g_map.init();
    g_minimap.init();
    // the item list the generated map names
    fixturegen::QvbRoot root;
    root.major = fixturegen::QvbmFile().major;
    const std::string items =
        fixturegen::qvbFile(root, {fixturegen::qvbItem(0, bench::GroundId, bench::GroundId, "ground"),
                                   fixturegen::qvbItem(5, bench::WallId, bench::WallId, "wall"),
                                   fixturegen::qvbItem(6, bench::CoinsId, bench::CoinsId, "coins")});
    if (!g_resources.writeFileContents("/items.qvb", items)) std::abort();
    g_things.loadQvb("/items.qvb");
    const std::string floor = fixturegen::qvbmFile(fixturegen::floorMap(Side, Side, bench::GroundId, bench::CoinsId));
    if (!g_things.isQvbLoaded() || !g_resources.writeFileContents(MapFile, floor)) std::abort();
    // every tile with its two items, or the benchmark measures a failure
    g_map.loadQvbm(MapFile);
    if (g_map.getTiles(7).size() != size_t(Tiles) || g_map.getTile(Position(511, 511, 7))->getItems().size() != 2)
        std::abort();
    return true;
}

void ensureSetUp()
{
    static const bool ready = setUp();
    (void)ready;
}

void BM_LoadQvbm(benchmark::State& state)
{
    ensureSetUp();
    for (auto _ : state) {
        state.PauseTiming();
        g_map.clean();
        g_minimap.clean();
        state.ResumeTiming();
        g_map.loadQvbm(MapFile);
    }
    state.SetItemsProcessed(int64(state.iterations()) * Tiles);
}
BENCHMARK(BM_LoadQvbm)->Unit(benchmark::kMillisecond);

// an item node's server id and its attributes: the two counts
uint32 walkItem(const BinaryTreePtr& node)
{
    uint32 sum = node->getU8() + node->getU16();
    while (node->canRead())
        sum += node->getU8() == 15 ? node->getU8() : node->getU16();
    return sum;
}

// a tile node's place and attributes (a ground by its server id), then its item nodes
uint32 walkTile(const BinaryTreePtr& node)
{
    uint32 sum = node->getU8() + node->getU8() + node->getU8();
    while (node->canRead())
        sum += node->getU8() == 3 ? node->getU32() : node->getU16();
    for (const BinaryTreePtr& item : node->getChildren())
        sum += walkItem(item);
    return sum;
}

void BM_ReferenceWalk(benchmark::State& state)
{
    ensureSetUp();
    for (auto _ : state) {
        const FileStreamPtr file = g_resources.openFile(MapFile);
        file->cache();
        uint32 sum = file->getU32();
        const BinaryTreePtr root = file->getBinaryTree();
        sum += root->getU8() + root->getU32() + root->getU16() + root->getU16() + root->getU32() + root->getU32();
        const BinaryTreePtr data = root->getChildren().front();
        sum += data->getU8();
        while (data->canRead())
            sum += data->getU8() + uint32(data->getString().size());
        for (const BinaryTreePtr& area : data->getChildren()) {
            sum += area->getU8() + area->getU16() + area->getU16() + area->getU8();
            for (const BinaryTreePtr& tile : area->getChildren())
                sum += walkTile(tile);
        }
        file->close();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64(state.iterations()) * Tiles);
}
BENCHMARK(BM_ReferenceWalk)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return bench::runWithRatios(argc, argv, {{"BM_LoadQvbm", "BM_ReferenceWalk"}});
}
