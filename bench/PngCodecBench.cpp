// Decoding PNG images with our codec and with libpng, side by side: a large image libpng wrote,
// two that our own encoder writes (photo-like noise over gradients, a flat-colour sprite sheet),
// and an animation against libpng decoding each of its frames as a PNG of its own.

#include "BenchRatio.h"
#include "foundation/PngCodec.h"
#include "foundation/stdext/bytes.h"
#include "support/PngFile.h"
#include "support/PngOracle.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <random>
#include <sstream>
#include <stdexcept>

namespace
{

// Generates its test images in memory, encodes each one once and then times only the decoding.
// Every image comes from a function that keeps its file in a static, so both decoders read the
// same bytes. Pixels come from formulas and fixed random seeds, which makes the pictures the same
// on every run. The main function registers an ours and a libpng benchmark for each image and
// collects their names as pairs for the ratios.
constexpr uint32 Side = 2048;
constexpr uint32 FrameSide = 512;
constexpr uint32 Frames = 8;

using PixelFunction = std::function<void(uint32 x, uint32 y, uint8* rgba)>;

// Calls pixel row by row from the left. The order matters to callers that draw a random number per
// pixel, as another order would give another picture. Widening to size_t first keeps the products
// out of 32-bit arithmetic.
std::vector<uint8> pixels(uint32 width, uint32 height, const PixelFunction& pixel)
{
    std::vector<uint8> rgba(size_t(width) * height * 4);
    for (uint32 y = 0; y < height; ++y)
        for (uint32 x = 0; x < width; ++x)
            pixel(x, y, &rgba[(size_t(y) * width + x) * 4]);
    return rgba;
}

std::string encodedByUs(uint32 width, uint32 height, const std::vector<uint8>& rgba)
{
    std::ostringstream out;
    savePng(out, width, height, 4, rgba.data());
    return out.str();
}

// Game art as a compressor sees it: smooth shading, flat areas, edges and some noise, written by
// libpng with its default filters and compression.
const std::string& libpngImage()
{
    // Made on the first call and kept, so later benchmarks of this image reuse the encoded file.
    static const std::string file = [] {
        std::mt19937 random(1);
        oracle::Picture picture;
        picture.width = picture.height = Side;
        picture.rows = pixels(Side, Side, [&](uint32 x, uint32 y, uint8* p) {
            const bool flat = ((x / 256) + (y / 256)) % 3 == 0;
            // Drawn for flat pixels as well, so the flat areas do not shift the random sequence of
            // the others.
            const auto noise = uint8(random() % 16);
            // The sum wraps at 256: at x = 2047 with noise 15 it is 255 + 15 = 270, stored as 14,
            // which adds some hard edges to the gradient.
            p[0] = flat ? 40 : uint8(x / 8 + noise);
            p[1] = flat ? 90 : uint8(y / 8 + noise);
            p[2] = flat ? 160 : uint8((x + y) / 16);
            p[3] = (x / 64 + y / 64) % 5 == 0 ? 0 : 255;
        });
        std::string bytes;
        if (!oracle::encode(picture, bytes)) throw std::runtime_error("libpng could not encode the benchmark image");
        return bytes;
    }();
    return file;
}

// Gradients under noise in every channel, as a photograph gives them.
const std::string& photoImage()
{
    static const std::string file = [] {
        std::mt19937 random(2);
        return encodedByUs(Side, Side, pixels(Side, Side, [&](uint32 x, uint32 y, uint8* p) {
                               // One draw serves three channels, each taking its own three bits,
                               // so their noise runs from 0 to 7 independently.
                               const uint32 noise = random();
                               p[0] = uint8(x / 9 + y / 23 + (noise & 7));
                               p[1] = uint8(y / 8 + ((noise >> 3) & 7));
                               p[2] = uint8((x + 2 * y) / 24 + ((noise >> 6) & 7));
                               p[3] = 255;
                           }));
    }();
    return file;
}

// Cells of a sprite sheet: flat-coloured figures with outlines on a transparent ground.
void spritePixel(uint32 x, uint32 y, uint32 frame, uint8* p)
{
    // The frame number is part of cell, so colours and radius change from frame to frame, while
    // the sideways shift below repeats every four frames.
    const uint32 cellX = x % 64, cellY = y % 64, cell = (x / 64) * 31 + (y / 64) * 17 + frame;
    // The centre lies at x = 32 to 35 and the radius is 18 to 26, so a figure spans at most 6 to
    // 61 and never crosses the edge of its 64-pixel cell.
    const int dx = int(cellX) - 32 - int(frame % 4), dy = int(cellY) - 32;
    const int distance = dx * dx + dy * dy, radius = 18 + int(cell % 9);
    // Squared distances avoid a root. For radius 18, anything above 324 is transparent, 257 to 324
    // is the two-pixel outline, and 256 or less is filled.
    if (distance > radius * radius) {
        std::fill(p, p + 4, uint8(0));
    } else if (distance > (radius - 2) * (radius - 2)) {
        p[0] = p[1] = p[2] = 20;
        p[3] = 255;
    } else {
        p[0] = uint8(cell * 53);
        p[1] = uint8(cell * 97 + (cellY > 40 ? 60 : 0));
        p[2] = uint8(cell * 151);
        p[3] = 255;
    }
}

const std::string& spriteImage()
{
    static const std::string file =
        encodedByUs(Side, Side, pixels(Side, Side, [](uint32 x, uint32 y, uint8* p) { spritePixel(x, y, 0, p); }));
    return file;
}

// The image data of one PNG of ours: its IDAT chunks joined.
std::string imageData(const std::string& png)
{
    std::string data;
    // Starts behind the 8-byte signature. A chunk is 12 bytes of length, type and checksum plus
    // its data, so IHDR with 13 data bytes takes 25 and the next chunk begins at 33. Joining
    // matters because one compressed stream may be split over several IDAT chunks.
    for (size_t pos = 8; pos + 12 <= png.size();) {
        const uint32 length = stdext::read_be<uint32>(reinterpret_cast<const uint8*>(png.data()) + pos);
        if (png.compare(pos + 4, 4, "IDAT") == 0) data.append(png, pos + 8, length);
        pos += 12 + size_t(length);
    }
    return data;
}

// Frames of an animated sprite sheet, each a PNG of its own and all of them as one animation
// with the same compressed data.
struct Animation {
    std::vector<std::string> frames;
    std::string apng;
};

const Animation& animation()
{
    static const Animation made = [] {
        Animation result;
        PngFile apng;
        // The animation control chunk has to come before the first image data, and each frame's
        // control chunk before that frame's data.
        apng.ihdr(FrameSide, FrameSide).actl(Frames);
        for (uint32 frame = 0; frame < Frames; ++frame) {
            result.frames.push_back(encodedByUs(
                FrameSide, FrameSide,
                pixels(FrameSide, FrameSide, [&](uint32 x, uint32 y, uint8* p) { spritePixel(x, y, frame, p); })));
            apng.fctl(FrameSide, FrameSide, 0, 0);
            // Taking the compressed bytes from the single PNG gives both decoders the same streams
            // to inflate.
            const std::string data = imageData(result.frames.back());
            // Only the first frame goes into IDAT, where it also serves as the still image; the
            // others go into frame data chunks.
            if (frame == 0)
                apng.idat(data);
            else
                apng.fdat(data);
        }
        result.apng = apng.iend().bytes;
        return result;
    }();
    return made;
}

// Decodes into a new ApngData each time, so allocating the result is part of the measured time. A
// refusal throws, so that a failed decode cannot pass for a fast one.
void decodeOurs(const std::string& file)
{
    ApngData data;
    if (loadApng(std::span<const uint8>(reinterpret_cast<const uint8*>(file.data()), file.size()), data) != 0)
        throw std::runtime_error("our decoder refused a benchmark image");
    benchmark::DoNotOptimize(data.pixels.data());
}

void decodeLibpng(const std::string& file)
{
    std::vector<uint8_t> rgba;
    uint32_t width, height;
    if (!oracle::decode(file, rgba, width, height)) throw std::runtime_error("libpng refused a benchmark image");
    benchmark::DoNotOptimize(rgba.data());
}

void decodeAnimationOurs(const Animation& frames)
{
    decodeOurs(frames.apng);
}

void decodeFramesLibpng(const Animation& frames)
{
    for (const std::string& frame : frames.frames)
        decodeLibpng(frame);
}

void decodeImage(benchmark::State& state, const std::string& (*image)(), void (*decode)(const std::string&))
{
    // Fetched before the loop, so generating and encoding the image are not timed.
    const std::string& file = image();
    for (auto _ : state)
        decode(file);
    // Counts decoded RGBA bytes, 16,777,216 per iteration, not the file size. This fits only
    // images of Side by Side pixels.
    state.SetBytesProcessed(int64_t(state.iterations()) * Side * Side * 4);
}

void decodeAnimation(benchmark::State& state, void (*decode)(const Animation&))
{
    const Animation& frames = animation();
    for (auto _ : state)
        decode(frames);
    // Eight frames of 512 by 512 pixels make 8,388,608 bytes per iteration for either decoder.
    state.SetBytesProcessed(int64_t(state.iterations()) * Frames * FrameSide * FrameSide * 4);
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<bench::RatioPair> pairs;
    // Holds functions rather than files, so an image is made only once a benchmark that uses it
    // runs.
    const std::pair<std::string, const std::string& (*)()> images[] = {
        {"BM_DecodeLibpngImage", libpngImage}, {"BM_DecodePhoto", photoImage}, {"BM_DecodeSpriteSheet", spriteImage}};
    for (const auto& [name, image] : images) {
        benchmark::RegisterBenchmark((name + "/ours").c_str(), decodeImage, image, decodeOurs)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((name + "/libpng").c_str(), decodeImage, image, decodeLibpng)
            ->Unit(benchmark::kMillisecond);
        // Built from the same name as the two registrations above, which keeps the pair in step
        // with them.
        pairs.push_back({name + "/ours", name + "/libpng"});
    }
    benchmark::RegisterBenchmark("BM_DecodeAnimation/ours", decodeAnimation, decodeAnimationOurs)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_DecodeAnimation/libpng", decodeAnimation, decodeFramesLibpng)
        ->Unit(benchmark::kMillisecond);
    pairs.push_back({"BM_DecodeAnimation/ours", "BM_DecodeAnimation/libpng"});
    return bench::runWithRatios(argc, argv, std::move(pairs));
}
