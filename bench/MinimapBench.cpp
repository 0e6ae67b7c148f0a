// Saving and loading a minimap of 2,000 explored blocks in the QVMM file against zlib alone
// deflating and inflating the same records one block at a time, as the file keeps them: the cost
// of the file's heads, the stream and the blocks around the compression. Goal: at most 1.3 times
// zlib.
#include "BenchRatio.h"
#include "foundation/ResourceManager.h"
#include "game/world/Minimap.h"
#include "tools/fixturegen/QvmmFixture.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

// Twenty rows of 50 blocks make 1,000 a floor, so 2,000 fill exactly two floors.
constexpr int Blocks = 2000;

// Both lists are in block order: entry i of one is entry i of the other, raw and deflated.
// BM_ReferenceDeflate reads the first, BM_ReferenceInflate the second.
struct Fixture {
    std::vector<std::string> squares;
    std::vector<std::string> deflated;
};

// the file in a scratch directory, in memory where the system offers it, and its blocks
const Fixture& fixture()
{
    // Built once, by whichever benchmark calls first; the others get the same files and blocks.
    static const Fixture made = [] {
        const std::filesystem::path base = std::filesystem::is_directory("/dev/shm")
                                               ? std::filesystem::path("/dev/shm")
                                               : std::filesystem::temp_directory_path();
        // mkdtemp writes the final name over the X's in this string. It is static so that the exit
        // handler can use it without a capture, and made before the handler is registered, so it
        // is destroyed only after the handler has run.
        static std::string dir = (base / "qrv-bench-XXXXXX").string();
        if (!::mkdtemp(dir.data())) std::abort();
        std::atexit([] { std::filesystem::remove_all(dir); });
        g_resources.init(nullptr);
        if (!g_resources.setWriteDir(dir) || !g_resources.addSearchPath(dir)) std::abort();

        Fixture fixture;
        fixturegen::QvmmFile file;
        // 50 blocks a row on two floors, as a long exploration leaves them
        for (int i = 0; i < Blocks; ++i) {
            // Block 0 lies at 512, 512 on floor 7; block 1999 at 3648, 1728 (column 49, row 39 %
            // 20 = 19) on floor 8. No two blocks share a place.
            const unsigned x = 512 + unsigned(i % 50) * 64, y = 512 + unsigned(i / 50 % 20) * 64;
            const unsigned floor = 7 + unsigned(i / 1000);
            fixture.squares.push_back(fixturegen::terrainSquares(unsigned(i)));
            file.records.push_back(fixturegen::blockRecord(x, y, floor, fixture.squares.back()));
            // Taken from the record itself, so the reference inflates the very bytes put in the
            // file.
            fixture.deflated.push_back(file.records.back().data);
        }
        if (!g_resources.writeFileContents("/bench.qvmm", fixturegen::qvmmFile(file))) std::abort();
        // This load also gives BM_SaveQvmm its blocks when it runs without BM_LoadQvmm.
        if (!g_minimap.loadQvmm("/bench.qvmm")) std::abort();
        return fixture;
    }();
    return made;
}

void BM_LoadQvmm(benchmark::State& state)
{
    // Called before the loop, to keep the building of the file out of the timing.
    fixture();
    for (auto _ : state) {
        state.PauseTiming();
        g_minimap.clean();
        state.ResumeTiming();
        if (!g_minimap.loadQvmm("/bench.qvmm")) state.SkipWithError("the file did not load");
    }
    state.SetItemsProcessed(int64(state.iterations()) * Blocks);
}
BENCHMARK(BM_LoadQvmm)->Unit(benchmark::kMillisecond);

void BM_ReferenceInflate(benchmark::State& state)
{
    const Fixture& blocks = fixture();
    std::string squares(MinimapBlock::TileBytes, '\0');
    for (auto _ : state) {
        for (const std::string& deflated : blocks.deflated) {
            // uncompress takes the room in size and leaves the length written there, so it is set
            // anew for each block.
            uLongf size = uLongf(squares.size());
            if (uncompress(reinterpret_cast<Bytef*>(squares.data()), &size,
                           reinterpret_cast<const Bytef*>(deflated.data()), uLong(deflated.size())) != Z_OK)
                state.SkipWithError("zlib failed");
            benchmark::DoNotOptimize(squares.data());
        }
    }
    state.SetItemsProcessed(int64(state.iterations()) * Blocks);
}
BENCHMARK(BM_ReferenceInflate)->Unit(benchmark::kMillisecond);

void BM_SaveQvmm(benchmark::State& state)
{
    fixture();
    for (auto _ : state)
        g_minimap.saveQvmm("/saved.qvmm");
    state.SetItemsProcessed(int64(state.iterations()) * Blocks);
}
BENCHMARK(BM_SaveQvmm)->Unit(benchmark::kMillisecond);

void BM_ReferenceDeflate(benchmark::State& state)
{
    const Fixture& blocks = fixture();
    // compressBound gives the worst case for one block, so incompressible squares still fit and
    // nothing is allocated while timing.
    std::string deflated(compressBound(MinimapBlock::TileBytes), '\0');
    for (auto _ : state) {
        for (const std::string& squares : blocks.squares) {
            uLongf size = uLongf(deflated.size());
            if (compress2(reinterpret_cast<Bytef*>(deflated.data()), &size,
                          reinterpret_cast<const Bytef*>(squares.data()), uLong(squares.size()), 3) != Z_OK)
                state.SkipWithError("zlib failed");
            benchmark::DoNotOptimize(deflated.data());
        }
    }
    state.SetItemsProcessed(int64(state.iterations()) * Blocks);
}
BENCHMARK(BM_ReferenceDeflate)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The strings repeat the registered function names, so a rename must be made here too.
    return bench::runWithRatios(argc, argv,
                                {{"BM_LoadQvmm", "BM_ReferenceInflate"}, {"BM_SaveQvmm", "BM_ReferenceDeflate"}});
}
