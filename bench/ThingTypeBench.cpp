// Loading a thing-type file of 40,000 generated items at client version 1051 against a bare walk
// of the same records that reads every value the same way and keeps none: the cost of making and
// filling the thing types. Goal: at most 3 times the walk.
#include "AssetFile.h"
#include "BenchRatio.h"
#include "game/assets/GameVersions.h"
#include "game/assets/ThingTypeManager.h"
#include "tools/fixturegen/DatFixture.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{

constexpr int Items = 40000;
constexpr int Version = 1051;

// the file and the version of its layout
bool setUp()
{
    bench::setUpAssetFile("/bench.dat",
                          fixturegen::datFile(fixturegen::manyItems(Items, 1), fixturegen::Layout::of(Version)));
    g_versions.setClientVersion(Version);
    return true;
}

void ensureSetUp()
{
    static const bool ready = setUp();
    (void)ready;
}

// One record of the 1010 layout read value by value: the codes, their payloads, the body, the
// animation block and the sprite ids; a sum of them keeps the reads from being dropped.
uint32 walkRecord(const FileStreamPtr& fin)
{
    uint32 sum = 0;
    for (uint8 code = fin->getU8(); code != 255; code = fin->getU8()) {
        const int attr = code == 16 ? 253 : code > 16 ? code - 1 : code;
        switch (fixturegen::payloadOf(attr)) {
        case fixturegen::Payload::U16:
            sum += fin->getU16();
            break;
        case fixturegen::Payload::Light:
            sum += fin->getU16() + fin->getU16();
            break;
        case fixturegen::Payload::Displacement:
            sum += uint32(fin->get16() + fin->get16());
            break;
        case fixturegen::Payload::Market:
            sum += fin->getU16() + fin->getU16() + fin->getU16();
            sum += uint32(fin->getString().size());
            sum += fin->getU16() + fin->getU16();
            break;
        case fixturegen::Payload::Flag:
            ++sum;
            break;
        }
    }
    const int width = fin->getU8(), height = fin->getU8();
    if (width > 1 || height > 1) sum += fin->getU8();
    const int layers = fin->getU8(), x = fin->getU8(), y = fin->getU8(), z = fin->getU8(), phases = fin->getU8();
    if (phases > 1) {
        sum += fin->getU8() + uint32(fin->get32()) + fin->getU8();
        for (int phase = 0; phase < phases; ++phase)
            sum += fin->getU32() + fin->getU32();
    }
    for (int i = width * height * layers * x * y * z * phases; i > 0; --i)
        sum += fin->getU32();
    return sum;
}

void BM_LoadDat(benchmark::State& state)
{
    ensureSetUp();
    for (auto _ : state)
        if (!g_things.loadDat("/bench.dat")) state.SkipWithError("the file did not load");
    state.SetItemsProcessed(int64(state.iterations()) * Items);
}
BENCHMARK(BM_LoadDat)->Unit(benchmark::kMillisecond);

void BM_ReferenceWalk(benchmark::State& state)
{
    ensureSetUp();
    for (auto _ : state) {
        const FileStreamPtr fin = g_resources.openFile("/bench.dat");
        fin->cache();
        uint32 sum = fin->getU32();
        int counts[4];
        for (int& count : counts)
            count = fin->getU16();
        for (int id = 100; id <= counts[0]; ++id)
            sum += walkRecord(fin);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64(state.iterations()) * Items);
}
BENCHMARK(BM_ReferenceWalk)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return bench::runWithRatios(argc, argv, {{"BM_LoadDat", "BM_ReferenceWalk"}});
}
