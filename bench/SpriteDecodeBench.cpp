// Decoding every sprite of a generated file of 20,000 (pictures of every kind the generator draws,
// RGB) through g_sprites against a plain decoder of the same bytes into one reused buffer: the
// cost of the checked reads and of the image each sprite gets. Goal: at most 1.5 times the plain
// decoder.
#include "BenchRatio.h"
#include "foundation/ResourceManager.h"
#include "foundation/stdext/bytes.h"
#include "game/assets/GameVersions.h"
#include "game/assets/SpriteManager.h"
#include "script/LuaInterface.h"
#include "tools/fixturegen/SprFixture.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace
{

constexpr int Sprites = 20000;

// the file, and the same file loaded by g_sprites with the features off
const std::string& spriteFile()
{
    static const std::string file = [] {
        std::string dir = (std::filesystem::temp_directory_path() / "qrv-bench-XXXXXX").string();
        if (!::mkdtemp(dir.data())) std::abort();
        g_resources.init(nullptr);
        if (!g_resources.setWriteDir(dir) || !g_resources.addSearchPath(dir)) std::abort();
        g_lua.init();
        const std::string bytes =
            fixturegen::sprFile(0x5350, fixturegen::assorted(Sprites, 5), fixturegen::SprLayout{});
        if (!g_resources.writeFileContents("/bench.spr", bytes) || !g_sprites.loadSpr("/bench.spr")) std::abort();
        return bytes;
    }();
    return file;
}

void BM_SpriteManagerDecode(benchmark::State& state)
{
    spriteFile();
    for (auto _ : state)
        for (int id = 1; id <= Sprites; ++id) {
            const ImagePtr image = g_sprites.getSpriteImage(id);
            benchmark::DoNotOptimize(image ? image->getPixelData()[0] : 0);
        }
    state.SetItemsProcessed(int64(state.iterations()) * Sprites);
}
BENCHMARK(BM_SpriteManagerDecode)->Unit(benchmark::kMillisecond);

// The runs of each sprite straight from the bytes into one buffer, trusting the file.
void BM_PlainDecode(benchmark::State& state)
{
    const std::string& file = spriteFile();
    const uint8* bytes = reinterpret_cast<const uint8*>(file.data());
    uint8 pixels[32 * 32 * 4];
    for (auto _ : state)
        for (int id = 1; id <= Sprites; ++id) {
            const uint32 offset = stdext::read_le<uint32>(bytes + 6 + (id - 1) * 4);
            if (offset == 0) continue;
            std::memset(pixels, 0, sizeof(pixels));
            const uint8* at = bytes + offset + 3;
            const uint32 size = stdext::read_le<uint16>(at);
            at += 2;
            const uint8* end = at + size;
            uint32 written = 0;
            while (at < end && written < 1024) {
                written += stdext::read_le<uint16>(at);
                const uint32 coloured = stdext::read_le<uint16>(at + 2);
                at += 4;
                for (uint32 i = 0; i < coloured && written < 1024; ++i, ++written, at += 3) {
                    std::memcpy(&pixels[written * 4], at, 3);
                    pixels[written * 4 + 3] = 0xFF;
                }
            }
            benchmark::DoNotOptimize(pixels);
        }
    state.SetItemsProcessed(int64(state.iterations()) * Sprites);
}
BENCHMARK(BM_PlainDecode)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return bench::runWithRatios(argc, argv, {{"BM_SpriteManagerDecode", "BM_PlainDecode"}});
}
