// Loading an item binary tree of 20,000 generated items against a bare walk of the same tree that
// reads every node and attribute the same way and keeps none: the cost of making and filling the
// item types and their two lists. Goal: at most 3 times the walk.
#include "AssetFile.h"
#include "BenchRatio.h"
#include "foundation/BinaryTree.h"
#include "foundation/ResourceManager.h"
#include "game/assets/GameVersions.h"
#include "game/assets/ThingTypeManager.h"
#include "tools/fixturegen/QvbFixture.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{

// ids 100 to 20099: none of them under the offset of the version
constexpr int Items = 20000;

bool setUp()
{
    std::vector<fixturegen::QvbItem> items;
    for (int i = 0; i < Items; ++i)
        items.push_back(fixturegen::qvbItem(i % 14, uint16(100 + i), uint16(1000 + i), "item " + std::to_string(i)));
    bench::setUpAssetFile("/bench.qvb", fixturegen::qvbFile(fixturegen::QvbRoot{}, items));
    g_versions.setClientVersion(1051);
    return true;
}

void ensureSetUp()
{
    static const bool ready = setUp();
    (void)ready;
}

void BM_LoadQvb(benchmark::State& state)
{
    ensureSetUp();
    for (auto _ : state) {
        g_things.loadQvb("/bench.qvb");
        if (g_things.getItemTypes().size() != Items + 100) state.SkipWithError("the file did not load");
    }
    state.SetItemsProcessed(int64(state.iterations()) * Items);
}
BENCHMARK(BM_LoadQvb)->Unit(benchmark::kMillisecond);

// the root's header and every item node's category, flags and attributes; a sum of them keeps
// the reads from being dropped
void BM_ReferenceWalk(benchmark::State& state)
{
    ensureSetUp();
    for (auto _ : state) {
        const FileStreamPtr fin = g_resources.openFile("/bench.qvb");
        fin->cache();
        uint32 sum = fin->getU32();
        const BinaryTreePtr root = fin->getBinaryTree();
        sum += root->getU8() + root->getU32() + root->getU8() + root->getU16() + root->getU32() + root->getU32();
        root->skip(4 + 128);
        for (const BinaryTreePtr& node : root->getChildren()) {
            sum += node->getU8() + node->getU32();
            while (node->canRead()) {
                const uint8 code = node->getU8();
                const uint16 length = node->getU16();
                if (code == 18)
                    sum += uint32(node->getString(length).size());
                else if (length == 2)
                    sum += node->getU16();
                else
                    node->skip(length);
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64(state.iterations()) * Items);
}
BENCHMARK(BM_ReferenceWalk)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return bench::runWithRatios(argc, argv, {{"BM_LoadQvb", "BM_ReferenceWalk"}});
}
