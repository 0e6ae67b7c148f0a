// Decoding one large PNG with our codec and with libpng, and the ratio of the two.

#include "foundation/PngCodec.h"
#include "support/PngOracle.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <random>
#include <stdexcept>

namespace
{

// 2048 x 2048 RGBA as game art looks to a compressor: smooth shading, flat areas, edges and some
// noise, encoded by libpng with its default filters and compression.
const std::string& largePng()
{
    static const std::string file = [] {
        oracle::Picture picture;
        picture.width = picture.height = 2048;
        picture.rows.resize(size_t(2048) * 2048 * 4);
        std::mt19937 random(1);
        for (uint32_t y = 0; y < 2048; ++y)
            for (uint32_t x = 0; x < 2048; ++x) {
                uint8_t* p = &picture.rows[(size_t(y) * 2048 + x) * 4];
                bool flat = ((x / 256) + (y / 256)) % 3 == 0;
                uint8_t noise = uint8_t(random() % 16);
                p[0] = flat ? 40 : uint8_t(x / 8 + noise);
                p[1] = flat ? 90 : uint8_t(y / 8 + noise);
                p[2] = flat ? 160 : uint8_t((x + y) / 16);
                p[3] = (x / 64 + y / 64) % 5 == 0 ? 0 : 255;
            }
        std::string bytes;
        if (!oracle::encode(picture, bytes)) throw std::runtime_error("libpng could not encode the benchmark image");
        return bytes;
    }();
    return file;
}

void decodeOurs(const std::string& file)
{
    ApngData data;
    if (loadApng(std::span<const uint8>(reinterpret_cast<const uint8*>(file.data()), file.size()), data) != 0)
        throw std::runtime_error("our decoder refused the benchmark image");
    benchmark::DoNotOptimize(data.pixels.data());
}

void decodeLibpng(const std::string& file)
{
    std::vector<uint8_t> rgba;
    uint32_t width, height;
    if (!oracle::decode(file, rgba, width, height)) throw std::runtime_error("libpng refused the benchmark image");
    benchmark::DoNotOptimize(rgba.data());
}

template <void (*Decode)(const std::string&)> void BM_Decode(benchmark::State& state)
{
    const std::string& file = largePng();
    for (auto _ : state)
        Decode(file);
    state.SetBytesProcessed(int64_t(state.iterations()) * 2048 * 2048 * 4);
}
BENCHMARK_TEMPLATE(BM_Decode, decodeOurs)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Decode, decodeLibpng)->Unit(benchmark::kMillisecond);

// Both decoders in turn within each iteration, so that both see the same machine state.
void BM_DecodeRatio(benchmark::State& state)
{
    const std::string& file = largePng();
    using Clock = std::chrono::steady_clock;
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        decodeOurs(file);
        Clock::time_point middle = Clock::now();
        decodeLibpng(file);
        Clock::time_point end = Clock::now();
        ours += std::chrono::duration<double, std::milli>(middle - start).count();
        theirs += std::chrono::duration<double, std::milli>(end - middle).count();
    }
    state.counters["ours_ms"] = ours / double(state.iterations());
    state.counters["libpng_ms"] = theirs / double(state.iterations());
    state.counters["ours_per_libpng"] = ours / theirs;
}
BENCHMARK(BM_DecodeRatio)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
