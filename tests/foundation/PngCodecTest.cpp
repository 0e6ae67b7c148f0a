/*
 * Checks loadApng and savePng. Decoding is compared with libpng on generated pictures, then with
 * small files built chunk by chunk whose pixels the tests spell out. Saved files are decoded again
 * by both sides and inflated to inspect the filter byte of each row. The decoded pixels form RGBA
 * slots, each as large as the canvas: slot 0 is the default image and the animation frames follow
 * from slot 1. Refused files give -1 and empty buffers, while damaged image data or an early stop
 * still gives 0.
 */
#include "foundation/PngCodec.h"

#include "foundation/stdext/exception.h"
#include "support/CaseNames.h"
#include "support/CountingAllocator.h"
#include "support/PngBytes.h"
#include "support/PngFile.h"
#include "support/PngOracle.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <functional>
#include <random>
#include <set>
#include <sstream>

namespace
{

// The expected size is the room given to zlib: larger output makes the call fail, shorter output
// shrinks the string, so a caller can check the size afterwards. EXPECT is used because ASSERT
// cannot leave a function that returns a value.
std::string zlibInflate(const std::string& compressed, size_t expected)
{
    std::string out(expected, '\0');
    uLongf size = uLongf(expected);
    EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(compressed.data()),
                         uLong(compressed.size())),
              Z_OK);
    out.resize(size);
    return out;
}

int decode(const std::string& bytes, ApngData& result)
{
    return loadApng(std::span<const uint8>(reinterpret_cast<const uint8*>(bytes.data()), bytes.size()), result);
}

// Skips whole slots first, then rows and pixels of 4 bytes: on a 4x4 canvas, slot 2 at (1,1)
// starts at (2*16 + 4 + 1) * 4 = 148. Nothing checks the range, so slot, x and y must lie within
// the decoded data.
Rgba pixelAt(const ApngData& data, uint32 slot, uint32 x, uint32 y)
{
    const uint8* p = data.pixels.data() + (size_t(slot) * data.width * data.height + y * data.width + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

// Stops at the first wrong pixel, so a wrong slot gives one message with its position, not one for
// every pixel.
bool slotIs(const ApngData& data, uint32 slot, const std::function<Rgba(uint32, uint32)>& expected)
{
    for (uint32 y = 0; y < data.height; ++y)
        for (uint32 x = 0; x < data.width; ++x)
            if (!(pixelAt(data, slot, x, y) == expected(x, y))) {
                ADD_FAILURE() << "slot " << slot << " differs at " << x << "," << y;
                return false;
            }
    return true;
}

const Rgba Red{255, 0, 0, 255}, Green{0, 255, 0, 255}, Blue{0, 0, 255, 255}, Clear{0, 0, 0, 0};

// --- decoding against libpng ---

struct Format {
    int colorType;
    int depth;
    bool transparency;
    bool interlaced;
};

std::string formatName(const testing::TestParamInfo<Format>& info)
{
    // Indexed by the PNG colour type; 1 and 5 do not exist in PNG, and their empty names only hold
    // the places. Palette with depth 4, transparency and interlacing gives Palette4TrnsAdam7. The
    // names have to be unique within the suite, so every field of the format goes in.
    const char* names[] = {"Grey", "", "Rgb", "Palette", "GreyAlpha", "", "Rgba"};
    return std::string(names[info.param.colorType]) + std::to_string(info.param.depth) +
           (info.param.transparency ? "Trns" : "") + (info.param.interlaced ? "Adam7" : "");
}

// Lists the 15 pairs of colour type and depth that PNG allows. Types 4 and 6 carry their own alpha
// and may not have a tRNS chunk, so their 4 pairs come in 2 variants each and the other 11 pairs
// in 4, which makes 11*4 + 4*2 = 52 formats.
std::vector<Format> allFormats()
{
    const std::pair<int, int> pairs[] = {{0, 1}, {0, 2}, {0, 4},  {0, 8}, {0, 16}, {3, 1}, {3, 2}, {3, 4},
                                         {3, 8}, {2, 8}, {2, 16}, {4, 8}, {4, 16}, {6, 8}, {6, 16}};
    std::vector<Format> formats;
    for (auto [colorType, depth] : pairs)
        for (bool transparency : {false, true})
            for (bool interlaced : {false, true})
                if (!transparency || colorType == 0 || colorType == 2 || colorType == 3)
                    formats.push_back({colorType, depth, transparency, interlaced});
    return formats;
}

oracle::Picture randomPicture(const Format& format, uint32 width, uint32 height)
{
    // The seed comes from the format alone, so each format gets the same picture on every run:
    // plain 8-bit RGBA starts from 600 + 32 = 632.
    std::mt19937 random(
        uint32(format.colorType * 100 + format.depth * 4 + format.transparency * 2 + format.interlaced));
    oracle::Picture picture;
    picture.width = width;
    picture.height = height;
    picture.depth = format.depth;
    picture.colorType = format.colorType;
    picture.interlaced = format.interlaced;
    size_t stride = oracle::rowBytes(picture);
    picture.rows.resize(stride * height);
    for (uint8& b : picture.rows)
        b = uint8(random());
    if (format.colorType == 3) {
        // Random indices can take any value, so the palette needs all 2^depth entries. Only the
        // first half gets an alpha, rounded up (1 of 2, 2 of 4, 128 of 256); PNG treats entries
        // without one as opaque.
        int entries = 1 << format.depth;
        for (int i = 0; i < entries; ++i)
            picture.palette.push_back({uint8(random()), uint8(random()), uint8(random())});
        if (format.transparency)
            for (int i = 0; i < (entries + 1) / 2; ++i)
                picture.paletteAlpha.push_back(uint8(random()));
    }
    if (format.transparency && format.colorType != 3) {
        // a quarter of the pixels take the transparent value; with 16 bits a few more differ from it
        // only in the low byte, which must keep them opaque
        int samples = format.colorType == 2 ? 3 : 1;
        // 0 for grey below 8 bits, where a pixel is smaller than a byte; the copying below is then
        // skipped, as random samples of so few values hit the transparent one by themselves.
        size_t pixelBytes = size_t(samples * format.depth / 8);
        // Reads channel c of the top left pixel, which serves as the transparent colour. 16-bit
        // samples are big-endian; below 8 bits the leftmost pixel sits in the high bits, so with
        // depth 2 a byte 0xB4 gives 0xB4 >> 6 = 2.
        auto sample = [&](int c) {
            const uint8* p = picture.rows.data() + c * std::max<size_t>(pixelBytes / samples, 1);
            if (format.depth == 16) return uint16(p[0] << 8 | p[1]);
            if (format.depth == 8) return uint16(p[0]);
            return uint16(p[0] >> (8 - format.depth));
        };
        picture.transparentColor = true;
        picture.transparent.gray = sample(0);
        picture.transparent.red = sample(0);
        picture.transparent.green = format.colorType == 2 ? sample(1) : 0;
        picture.transparent.blue = format.colorType == 2 ? sample(2) : 0;
        if (pixelBytes > 0)
            for (uint32 y = 0; y < height; ++y)
                for (uint32 x = y % 4; x < width; x += 4) {
                    uint8* p = picture.rows.data() + y * stride + x * pixelBytes;
                    std::copy_n(picture.rows.data(), pixelBytes, p);
                    if (format.depth == 16 && x + 1 < width) {
                        std::copy_n(picture.rows.data(), pixelBytes, p + pixelBytes);
                        // Flips the lowest bit of the neighbour's first sample. The neighbour is x
                        // + 1 and the loop steps by 4, so no later copy overwrites it.
                        p[pixelBytes + 1] ^= 1;
                    }
                }
    }
    return picture;
}

// The oracle writes the file and also supplies the expected RGBA bytes. The sizes are asserted
// before the loop because it indexes both buffers. A failed ASSERT leaves only this function, so a
// caller with several pictures goes on to the next.
void expectSameAsLibpng(const oracle::Picture& picture)
{
    std::string file;
    ASSERT_TRUE(oracle::encode(picture, file));
    std::vector<uint8> expected;
    uint32 width, height;
    ASSERT_TRUE(oracle::decode(file, expected, width, height));

    ApngData data;
    ASSERT_EQ(decode(file, data), 0);
    EXPECT_EQ(data.width, picture.width);
    EXPECT_EQ(data.height, picture.height);
    ASSERT_EQ(data.pixels.size(), expected.size());
    for (size_t i = 0; i < expected.size(); i += 4)
        ASSERT_EQ(Rgba(data.pixels[i], data.pixels[i + 1], data.pixels[i + 2], data.pixels[i + 3]),
                  Rgba(expected[i], expected[i + 1], expected[i + 2], expected[i + 3]))
            << "pixel " << i / 4 % picture.width << "," << i / 4 / picture.width;
}

class PngCodecFormats : public testing::TestWithParam<Format>
{
};

TEST_P(PngCodecFormats, DecodesToTheSameRgbaAsLibpng)
{
    // 13 and 11 are not multiples of 8, so rows of 1, 2 and 4 bits end inside a byte and the Adam7
    // passes have uneven sizes.
    expectSameAsLibpng(randomPicture(GetParam(), 13, 11));
}

INSTANTIATE_TEST_SUITE_P(AllColorTypesAndDepths, PngCodecFormats, testing::ValuesIn(allFormats()), formatName);

TEST(PngCodec, ImagesOfManyRowsDecodeAcrossRowStrips)
{
    // smooth pictures, so that the encoder's filters lean on the rows above across strip borders
    for (Format format : {Format{6, 8, false, false}, Format{6, 8, false, true}, Format{0, 16, false, true}}) {
        SCOPED_TRACE(formatName({format, 0}));
        oracle::Picture picture = randomPicture(format, 301, 257);
        std::mt19937 random(5);
        size_t stride = oracle::rowBytes(picture);
        // Replaces the random rows with a gradient: a byte is i / 3 + 2y plus noise of 0 to 2, so
        // it stays close to the byte above it.
        for (size_t y = 0; y < picture.height; ++y)
            for (size_t i = 0; i < stride; ++i)
                picture.rows[y * stride + i] = uint8(i / 3 + y * 2 + random() % 3);
        expectSameAsLibpng(picture);
    }
}

// --- plain images ---

TEST(PngCodec, PlainRgbaGivesOneSlotEqualToItsPixels)
{
    oracle::Picture picture = randomPicture({6, 8, false, false}, 5, 3);
    std::string file;
    ASSERT_TRUE(oracle::encode(picture, file));
    ApngData data;
    ASSERT_EQ(decode(file, data), 0);
    EXPECT_EQ(data.pixels, picture.rows);
    EXPECT_EQ(data.firstFrame, 0u);
    EXPECT_EQ(data.lastFrame, 0u);
    EXPECT_EQ(data.frameCount, 1u);
    EXPECT_EQ(data.playCount, 0u);
    EXPECT_EQ(data.bytesPerPixel, 4);
    EXPECT_EQ(data.colorType, 6);
    EXPECT_TRUE(data.delays.empty());
}

// One picture of a single row; its width is the number of expected pixels, so row has to hold at
// least that many packed samples.
struct SmallCase {
    const char* name;
    uint8 depth;
    uint8 colorType;
    std::string palette;
    std::string transparency;
    std::string row; // packed samples of one row
    std::vector<Rgba> expected;
};

TEST(PngCodec, ExpandsSamplesAndTransparency)
{
    // The 2-bit row 0x1b 0x40 splits into 00 01 10 11 and 01, so indices 0 1 2 3 1, and index 1
    // has alpha 100. Widening repeats the bits: 4-bit 1 becomes 17 and 15 becomes 255. In the
    // 16-bit case 0x9abc and 0x9abd both give 0x9a, but only the first matches the transparent
    // colour. The explicit string lengths keep zero bytes in the data.
    const SmallCase cases[] = {
        {"grey with transparent 128",
         8,
         0,
         "",
         be16(128),
         std::string("\x80\x7f\x80\x00", 4),
         {{128, 128, 128, 0}, {127, 127, 127, 255}, {128, 128, 128, 0}, {0, 0, 0, 255}}},
        {"2-bit indices, index 1 at 100",
         2,
         3,
         std::string("\x0a\x0b\x0c\x14\x15\x16\x1e\x1f\x20\x28\x29\x2a", 12),
         std::string("\xff\x64", 2),
         std::string("\x1b\x40", 2),
         {{10, 11, 12, 255}, {20, 21, 22, 100}, {30, 31, 32, 255}, {40, 41, 42, 255}, {20, 21, 22, 100}}},
        {"grey with alpha", 8, 4, "", "", std::string("\x32\x07\xc8\xff", 4), {{50, 50, 50, 7}, {200, 200, 200, 255}}},
        {"1-bit grey widened",
         1,
         0,
         "",
         "",
         std::string("\xa0", 1),
         {{255, 255, 255, 255}, {0, 0, 0, 255}, {255, 255, 255, 255}}},
        {"4-bit grey widened", 4, 0, "", "", std::string("\x1f", 1), {{17, 17, 17, 255}, {255, 255, 255, 255}}},
        {"16-bit rgb keeps the high bytes, compares all",
         16,
         2,
         "",
         be16(0x1234) + be16(0x5678) + be16(0x9abc),
         be16(0x1234) + be16(0x5678) + be16(0x9abc) + be16(0x1234) + be16(0x5678) + be16(0x9abd),
         {{0x12, 0x56, 0x9a, 0}, {0x12, 0x56, 0x9a, 255}}},
    };
    for (const SmallCase& c : cases) {
        SCOPED_TRACE(c.name);
        PngFile file;
        file.ihdr(uint32(c.expected.size()), 1, c.depth, c.colorType);
        if (!c.palette.empty()) file.chunk("PLTE", c.palette);
        if (!c.transparency.empty()) file.chunk("tRNS", c.transparency);
        // The zero byte in front is the row's filter type, None.
        file.idat(zlibCompress('\0' + c.row)).iend();
        ApngData data;
        ASSERT_EQ(decode(file.bytes, data), 0);
        for (uint32 x = 0; x < c.expected.size(); ++x)
            EXPECT_EQ(pixelAt(data, 0, x, 0), c.expected[x]) << "pixel " << x;
    }
}

TEST(PngCodec, ReadsFromAStream)
{
    PngFile file;
    file.ihdr(2, 2).idat(solid(2, 2, Green)).iend();
    std::istringstream stream(file.bytes);
    ApngData data;
    ASSERT_EQ(loadApng(stream, data), 0);
    EXPECT_TRUE(slotIs(data, 0, [](uint32, uint32) { return Green; }));

    std::istringstream empty;
    EXPECT_EQ(loadApng(empty, data), -1);
}

TEST(PngCodec, FreeReleasesTheBuffers)
{
    PngFile file;
    file.ihdr(2, 2).actl(1).fctl(2, 2, 0, 0).idat(solid(2, 2, Green)).iend();
    ApngData data;
    ASSERT_EQ(decode(file.bytes, data), 0);
    ASSERT_FALSE(data.pixels.empty());
    ASSERT_FALSE(data.delays.empty());
    freeApng(data);
    // Capacity and not size is checked, because clear() alone would keep the memory.
    EXPECT_EQ(data.pixels.capacity(), 0u);
    EXPECT_EQ(data.delays.capacity(), 0u);
}

// --- animation ---

TEST(PngCodec, AnimationWhoseDefaultImageIsTheFirstFrame)
{
    PngFile file;
    // The frame control ahead of the image data makes the default image frame 1, so slot 0 stays
    // blank and frame 2 is drawn over a copy of slot 1. Its delay of 1/0 counts as 1/100 s, which
    // is 10 ms.
    file.ihdr(4, 4).actl(2).fctl(4, 4, 0, 0).idat(solid(4, 4, Red));
    file.fctl(2, 2, 1, 1, 0, 0, 1, 0).fdat(solid(2, 2, Green)).iend();
    ApngData data;
    ASSERT_EQ(decode(file.bytes, data), 0);
    EXPECT_EQ(data.firstFrame, 1u);
    EXPECT_EQ(data.lastFrame, 2u);
    EXPECT_EQ(data.frameCount, 2u);
    EXPECT_EQ(data.delays, (std::vector<uint16>{100, 10}));
    ASSERT_EQ(data.pixels.size(), 3u * 4 * 4 * 4);
    EXPECT_TRUE(slotIs(data, 0, [](uint32, uint32) { return Clear; }));
    EXPECT_TRUE(slotIs(data, 1, [](uint32, uint32) { return Red; }));
    EXPECT_TRUE(slotIs(data, 2, [](uint32 x, uint32 y) { return x >= 1 && x <= 2 && y >= 1 && y <= 2 ? Green : Red; }));
}

TEST(PngCodec, DefaultImageOutsideTheAnimationStaysInSlotZero)
{
    PngFile file;
    // Here the image data comes before the frame control, so it fills slot 0 and the one animation
    // frame goes to slot 1.
    file.ihdr(3, 2).actl(1, 3).idat(solid(3, 2, Blue)).fctl(3, 2, 0, 0).fdat(solid(3, 2, Red)).iend();
    ApngData data;
    ASSERT_EQ(decode(file.bytes, data), 0);
    EXPECT_EQ(data.firstFrame, 0u);
    EXPECT_EQ(data.lastFrame, 1u);
    EXPECT_EQ(data.playCount, 3u);
    EXPECT_EQ(data.delays.size(), 1u);
    EXPECT_TRUE(slotIs(data, 0, [](uint32, uint32) { return Blue; }));
    EXPECT_TRUE(slotIs(data, 1, [](uint32, uint32) { return Red; }));
}

// Only a frame control ahead of all image data makes the default image the first frame; a later
// one with nothing pending (a malformed file) leaves the default image where it is.
TEST(PngCodec, AFrameControlAfterTheImageDataKeepsTheDefaultImage)
{
    PngFile file;
    // The first frame control asks for disposal to background; it must not clear slot 0, which is
    // outside the animation.
    file.ihdr(3, 2).actl(2).idat(solid(3, 2, Blue)).fctl(3, 2, 0, 0, 1).fctl(3, 2, 0, 0).fdat(solid(3, 2, Red)).iend();
    ApngData data;
    ASSERT_EQ(decode(file.bytes, data), 0);
    EXPECT_EQ(data.firstFrame, 0u);
    EXPECT_EQ(data.lastFrame, 2u);
    EXPECT_TRUE(slotIs(data, 0, [](uint32, uint32) { return Blue; }));
}

TEST(PngCodec, DelaysAreMillisecondsKeptInSixteenBits)
{
    struct Case {
        uint16 numerator, denominator, expected;
    };
    // A denominator of 0 means 100, so 1/0 gives 1 * 1000 / 100 = 10. 100/1 is 100000 ms, which
    // does not fit in 16 bits and wraps to 100000 - 65536 = 34464.
    const Case cases[] = {{1, 0, 10}, {1, 10, 100}, {100, 1, 34464}, {3, 1000, 3}, {0, 7, 0}};
    for (const Case& c : cases) {
        PngFile file;
        file.ihdr(1, 1).actl(1).fctl(1, 1, 0, 0, 0, 0, c.numerator, c.denominator).idat(solid(1, 1, Red)).iend();
        ApngData data;
        ASSERT_EQ(decode(file.bytes, data), 0);
        ASSERT_EQ(data.delays.size(), 1u);
        EXPECT_EQ(data.delays[0], c.expected) << c.numerator << "/" << c.denominator;
    }
}

// Frame 1 fills the canvas red, frame 2 draws green at (1,1) 2x2 with the dispose op under test,
// frame 3 draws one blue pixel at (0,0).
TEST(PngCodec, DisposalPreparesTheNextSlot)
{
    struct Case {
        const char* name;
        uint8 dispose;
        Rgba afterFrame2;
    };
    // Slot 2 shows frame 2 the same in all cases, since disposal takes effect only in the slot
    // after it. There the 2x2 area keeps green, is cleared, or goes back to the red of frame 1;
    // the unknown op 9 acts like none.
    const Case cases[] = {{"none", 0, Green}, {"background", 1, Clear}, {"previous", 2, Red}, {"unknown", 9, Green}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PngFile file;
        file.ihdr(4, 4).actl(3).fctl(4, 4, 0, 0).idat(solid(4, 4, Red));
        file.fctl(2, 2, 1, 1, c.dispose).fdat(solid(2, 2, Green));
        file.fctl(1, 1, 0, 0).fdat(solid(1, 1, Blue)).iend();
        ApngData data;
        ASSERT_EQ(decode(file.bytes, data), 0);
        ASSERT_EQ(data.lastFrame, 3u);
        EXPECT_TRUE(
            slotIs(data, 2, [](uint32 x, uint32 y) { return x >= 1 && x <= 2 && y >= 1 && y <= 2 ? Green : Red; }));
        EXPECT_TRUE(slotIs(data, 3, [&](uint32 x, uint32 y) {
            if (x == 0 && y == 0) return Blue;
            return x >= 1 && x <= 2 && y >= 1 && y <= 2 ? c.afterFrame2 : Red;
        }));
    }
}

TEST(PngCodec, FirstFrameDisposingToPreviousClearsToBackground)
{
    // the default image (red) is not part of the animation; frame 1 draws green at (0,0)
    PngFile file;
    file.ihdr(2, 1).actl(2).idat(solid(2, 1, Red)).fctl(1, 1, 0, 0, 2).fdat(solid(1, 1, Green));
    file.fctl(1, 1, 1, 0).fdat(solid(1, 1, Blue)).iend();
    ApngData data;
    ASSERT_EQ(decode(file.bytes, data), 0);
    EXPECT_EQ(pixelAt(data, 1, 0, 0), Green);
    // There is no earlier frame to go back to, so frame 1 is cleared; red here would mean that the
    // default image had leaked into the animation.
    EXPECT_EQ(pixelAt(data, 2, 0, 0), Clear);
    EXPECT_EQ(pixelAt(data, 2, 1, 0), Blue);
}

TEST(PngCodec, OverBlendMixesByBothAlphas)
{
    // The first pixel puts 200 at alpha 128 over opaque 100: (200*128 + 100*127) / 255 = 150.2,
    // cut to 150, and green gives 49.8, cut to 49. Over a base alpha of 128 the new alpha is 128 +
    // 127*128/255 = 191.7, cut to 191, and the colours are weighted by both alphas. Top alpha 0
    // keeps the base; top alpha 255 or base alpha 0 takes the top. The alpha 1 pixels must not
    // fade to 0 by rounding.
    std::vector<Rgba> base = {{100, 100, 100, 255}, {100, 100, 100, 255}, {100, 100, 100, 255}, {7, 7, 7, 0},
                              {100, 100, 100, 128}, {1, 1, 1, 1},         {1, 1, 1, 1},         {1, 1, 1, 1}};
    std::vector<Rgba> top = {{200, 0, 50, 128}, {9, 9, 9, 0}, {1, 2, 3, 255}, {200, 0, 50, 128},
                             {200, 0, 50, 128}, {1, 1, 1, 1}, {1, 1, 1, 1},   {1, 1, 1, 1}};
    std::vector<Rgba> expected = {{150, 49, 74, 255}, {100, 100, 100, 255}, {1, 2, 3, 255}, {200, 0, 50, 128},
                                  {166, 33, 66, 191}, {1, 1, 1, 1},         {1, 1, 1, 1},   {1, 1, 1, 1}};
    auto rows = [](const std::vector<Rgba>& pixels) {
        return zlibCompress(rgbaRows(4, 2, [&](uint32 x, uint32 y) { return pixels[y * 4 + x]; }));
    };
    PngFile file;
    file.ihdr(4, 2).actl(2).fctl(4, 2, 0, 0).idat(rows(base)).fctl(4, 2, 0, 0, 0, 1).fdat(rows(top)).iend();
    ApngData data;
    ASSERT_EQ(decode(file.bytes, data), 0);
    for (uint32 i = 0; i < 8; ++i)
        EXPECT_EQ(pixelAt(data, 2, i % 4, i / 4), expected[i]) << "pixel " << i;
}

TEST(PngCodec, FirstFrameReplacesEvenWhenItAsksToBlend)
{
    PngFile file;
    // Blending over the red default image would give an opaque mix; the frame is stored with its
    // own alpha of 128 instead.
    file.ihdr(2, 2).actl(1).idat(solid(2, 2, Red)).fctl(2, 2, 0, 0, 0, 1).fdat(solid(2, 2, {0, 0, 255, 128})).iend();
    ApngData data;
    ASSERT_EQ(decode(file.bytes, data), 0);
    EXPECT_TRUE(slotIs(data, 1, [](uint32, uint32) { return Rgba{0, 0, 255, 128}; }));
}

// Pictures without an alpha channel blend only when a tRNS chunk makes some of their pixels
// transparent: over keeps the canvas there, source takes the transparent pixel.
TEST(PngCodec, TransparentColourBlendsOverTheCanvas)
{
    struct Case {
        const char* name;
        uint8 colorType;
        std::string transparency;
        std::string base;  // one row of 3 samples
        std::string frame; // the same, the first and last pixel the transparent value
        uint8 blend;
        std::vector<Rgba> expected;
    };
    // 0x0a 0x14 0x1e is 10, 20, 30, the colour named in tRNS. That chunk stores 16 bits per sample
    // even for 8-bit pictures, hence be16.
    const std::string rgbBase("\x01\x02\x03\x04\x05\x06\x07\x08\x09", 9);
    const std::string rgbFrame("\x0a\x14\x1e\x64\x64\x64\x0a\x14\x1e", 9);
    const Case cases[] = {
        {"rgb over",
         2,
         be16(10) + be16(20) + be16(30),
         rgbBase,
         rgbFrame,
         1,
         {{1, 2, 3, 255}, {100, 100, 100, 255}, {7, 8, 9, 255}}},
        {"rgb source",
         2,
         be16(10) + be16(20) + be16(30),
         rgbBase,
         rgbFrame,
         0,
         {{10, 20, 30, 0}, {100, 100, 100, 255}, {10, 20, 30, 0}}},
        {"grey over",
         0,
         be16(9),
         std::string("\x01\x02\x03", 3),
         std::string("\x09\x50\x09", 3),
         1,
         {{1, 1, 1, 255}, {80, 80, 80, 255}, {3, 3, 3, 255}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PngFile file;
        file.ihdr(3, 1, 8, c.colorType).chunk("tRNS", c.transparency).actl(2);
        file.fctl(3, 1, 0, 0).idat(zlibCompress('\0' + c.base));
        file.fctl(3, 1, 0, 0, 0, c.blend).fdat(zlibCompress('\0' + c.frame)).iend();
        ApngData data;
        ASSERT_EQ(decode(file.bytes, data), 0);
        for (uint32 x = 0; x < 3; ++x)
            EXPECT_EQ(pixelAt(data, 2, x, 0), c.expected[x]) << "pixel " << x;
    }
}

TEST(PngCodec, DecodingThatStopsEarlyKeepsTheFramesComposedSoFar)
{
    struct Case {
        const char* name;
        std::function<void(PngFile&)> tail;
    };
    const Case cases[] = {
        {"a chunk type with a digit", [](PngFile& f) { f.chunk("ab1c", "xyz").fdat(solid(2, 2, Green)).iend(); }},
        {"the data ends without IEND", [](PngFile& f) { f.fdat(solid(2, 2, Green)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PngFile file;
        file.ihdr(2, 2).actl(2).fctl(2, 2, 0, 0).idat(solid(2, 2, Red)).fctl(2, 2, 0, 0);
        c.tail(file);
        ApngData data;
        ASSERT_EQ(decode(file.bytes, data), 0);
        EXPECT_EQ(data.lastFrame, 2u);
        EXPECT_TRUE(slotIs(data, 1, [](uint32, uint32) { return Red; }));
        // the second frame is never composed: its slot still holds the copy of the first
        EXPECT_TRUE(slotIs(data, 2, [](uint32, uint32) { return Red; }));
    }
}

TEST(PngCodec, UnknownLetterChunksAreSkipped)
{
    PngFile file;
    file.ihdr(2, 1).chunk("teXt", "Comment\0hello").idat(solid(2, 1, Blue)).chunk("zzZZ", "").iend();
    ApngData data;
    ASSERT_EQ(decode(file.bytes, data), 0);
    EXPECT_TRUE(slotIs(data, 0, [](uint32, uint32) { return Blue; }));
}

TEST(PngCodec, RowsTheDataDoesNotReachAreBlank)
{
    // the second frame's data ends after its first row; the row buffer still holds the first frame
    PngFile file;
    file.ihdr(3, 3).actl(2).fctl(3, 3, 0, 0).idat(solid(3, 3, {170, 170, 170, 255}));
    file.fctl(3, 3, 0, 0).fdat(solid(3, 1, Green)).iend();
    ApngData data;
    ASSERT_EQ(decode(file.bytes, data), 0);
    EXPECT_TRUE(slotIs(data, 2, [](uint32, uint32 y) { return y == 0 ? Green : Clear; }));
}

TEST(PngCodec, DamagedCompressedDataStillSucceeds)
{
    PngFile file;
    file.ihdr(2, 2).idat("this is not zlib data").iend();
    ApngData data;
    ASSERT_EQ(decode(file.bytes, data), 0);
    EXPECT_TRUE(slotIs(data, 0, [](uint32, uint32) { return Clear; }));
}

// A still RGBA image is first inflated in one go into its own pixels; where that fails part way,
// what was written there must not show: the image is what zlib makes of the data, row by row.
TEST(PngCodec, StillImagesWhoseStreamFailsLateGiveWhatZlibReads)
{
    constexpr uint32 Side = 16;
    const std::string raw = rgbaRows(Side, Side, [](uint32 x, uint32 y) {
        return Rgba{uint8(x * 16), uint8(y * 16), 90, 255};
    });
    const std::string whole = zlibCompress(raw);
    std::string badChecksum = whole;
    // The last byte belongs to the Adler-32 checksum that ends a zlib stream, so all pixels
    // inflate before the error shows.
    badChecksum.back() = char(badChecksum.back() ^ 0x5A);
    struct Case {
        const char* what;
        std::string compressed;
    };
    for (const Case& c :
         {Case{"cut in the middle", whole.substr(0, whole.size() / 2)}, Case{"with a wrong checksum", badChecksum}}) {
        // what zlib gives from the start of the data, in place of a decoder that gives up
        std::string inflated(raw.size(), '\0');
        z_stream stream{};
        ASSERT_EQ(inflateInit(&stream), Z_OK);
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(c.compressed.data()));
        stream.avail_in = uInt(c.compressed.size());
        stream.next_out = reinterpret_cast<Bytef*>(inflated.data());
        stream.avail_out = uInt(inflated.size());
        // The result is not checked, as neither stream can end cleanly; what was not reached keeps
        // the zero bytes set above.
        inflate(&stream, Z_SYNC_FLUSH);
        inflateEnd(&stream);
        PngFile file;
        file.ihdr(Side, Side).idat(c.compressed).iend();
        ApngData data;
        ASSERT_EQ(decode(file.bytes, data), 0) << c.what;
        EXPECT_TRUE(slotIs(data, 0, [&](uint32 x, uint32 y) {
            // Skips y rows of 65 bytes, the row's filter byte and x pixels: (2,1) starts at 65 + 1
            // + 8 = 74. The filter is taken to be None, so the bytes are the pixels.
            const auto* p = reinterpret_cast<const uint8*>(inflated.data()) + y * (Side * 4 + 1) + 1 + x * 4;
            return Rgba{p[0], p[1], p[2], p[3]};
        })) << c.what;
    }
}

TEST(PngCodec, ImageDataSplitOverSeveralChunksIsJoined)
{
    std::string compressed = solid(5, 5, Blue);
    PngFile file;
    file.ihdr(5, 5);
    // Pieces of 3 bytes cut the stream without regard to its structure, and its 4-byte checksum
    // spans at least two of them, so the decoder has to carry its state from chunk to chunk.
    for (size_t i = 0; i < compressed.size(); i += 3)
        file.idat(compressed.substr(i, 3));
    file.iend();
    ApngData data;
    ASSERT_EQ(decode(file.bytes, data), 0);
    EXPECT_TRUE(slotIs(data, 0, [](uint32, uint32) { return Blue; }));
}

// --- what the decoder refuses ---

struct Refusal {
    const char* name;
    std::function<std::string()> file;
};

// The limit cases sit just past a bound: 16385 for a side, 4097 for the frame count. 16384 x 16384
// keeps to the side limit but would need 1 GiB of RGBA, and 4096 x 4096 with 4 frames needs 5
// slots of 64 MiB. The wrapped offset 0xffffffff + 2 is 1 in 32 bits, so a check of x + width
// alone would let it through. The truncated header keeps the 8 signature bytes, 8 bytes of length
// and type and 10 of the 13 data bytes.
const Refusal refusals[] = {
    {"NoData", [] { return std::string(); }},
    {"NotPng", [] { return std::string("GIF89a and more bytes than a signature"); }},
    {"SignatureOnly", [] { return PngFile().bytes; }},
    {"FirstChunkNotHeader", [] { return PngFile().idat(solid(1, 1, Red)).iend().bytes; }},
    {"HeaderOfWrongLength", [] { return PngFile().chunk("IHDR", be32(1) + be32(1) + "\x08\x06").bytes; }},
    {"TruncatedHeader", [] { return PngFile().ihdr(1, 1).bytes.substr(0, 8 + 8 + 10); }},
    {"ZeroWidth", [] { return PngFile().ihdr(0, 1).iend().bytes; }},
    {"ZeroHeight", [] { return PngFile().ihdr(1, 0).iend().bytes; }},
    {"WidthAboveLimit", [] { return PngFile().ihdr(16385, 1).iend().bytes; }},
    {"HeightAboveLimit", [] { return PngFile().ihdr(1, 16385).iend().bytes; }},
    {"BothSidesAtTheLimit", [] { return PngFile().ihdr(16384, 16384).iend().bytes; }},
    {"UnknownColorType", [] { return PngFile().ihdr(1, 1, 8, 5).iend().bytes; }},
    {"RgbOfDepth4", [] { return PngFile().ihdr(1, 1, 4, 2).iend().bytes; }},
    {"PaletteOfDepth16", [] { return PngFile().ihdr(1, 1, 16, 3).iend().bytes; }},
    {"GreyOfDepth3", [] { return PngFile().ihdr(1, 1, 3, 0).iend().bytes; }},
    {"NoFrames", [] { return PngFile().ihdr(1, 1).actl(0).iend().bytes; }},
    {"FramesAboveTheCap", [] { return PngFile().ihdr(1, 1).actl(4097).iend().bytes; }},
    {"FramesAboveTheMemoryLimit", [] { return PngFile().ihdr(4096, 4096).actl(4).iend().bytes; }},
    {"ShortAnimationControl", [] { return PngFile().ihdr(1, 1).chunk("acTL", be32(1)).iend().bytes; }},
    {"AnimationControlAfterAFrame",
     [] { return PngFile().ihdr(1, 1).actl(2).fctl(1, 1, 0, 0).idat(solid(1, 1, Red)).actl(2).iend().bytes; }},
    {"FrameControlWithoutAnimation", [] { return PngFile().ihdr(1, 1).fctl(1, 1, 0, 0).iend().bytes; }},
    {"MoreFrameControlsThanFrames",
     [] {
         PngFile f;
         f.ihdr(1, 1).actl(1).fctl(1, 1, 0, 0).idat(solid(1, 1, Red));
         return f.fctl(1, 1, 0, 0).fdat(solid(1, 1, Red)).iend().bytes;
     }},
    {"FramePastTheRightEdge", [] { return PngFile().ihdr(4, 4).actl(1).fctl(2, 2, 3, 0).iend().bytes; }},
    {"FramePastTheBottomEdge", [] { return PngFile().ihdr(4, 4).actl(1).fctl(2, 2, 0, 3).iend().bytes; }},
    {"FrameWiderThanTheCanvas", [] { return PngFile().ihdr(4, 4).actl(1).fctl(5, 1, 0, 0).iend().bytes; }},
    {"FrameOffsetThatWrapsAround", [] { return PngFile().ihdr(4, 4).actl(1).fctl(2, 2, 0xffffffff, 0).iend().bytes; }},
    {"ShortFrameControl",
     [] { return PngFile().ihdr(4, 4).actl(1).chunk("fcTL", std::string(20, '\0')).iend().bytes; }},
    {"ShortFrameData", [] { return PngFile().ihdr(1, 1).actl(1).fctl(1, 1, 0, 0).chunk("fdAT", "ab").iend().bytes; }},
    {"ChunkLongerThanTheData",
     [] {
         std::string bytes = PngFile().ihdr(1, 1).bytes;
         return bytes + be32(1000) + "IDAT" + "0123456789";
     }},
};

class PngCodecRefusals : public testing::TestWithParam<Refusal>
{
};

TEST_P(PngCodecRefusals, GiveTheFailureResultAndNoPixels)
{
    ApngData data;
    EXPECT_EQ(decode(GetParam().file(), data), -1);
    // Some of these files fail after a frame has been read, so anything already stored has to be
    // dropped too.
    EXPECT_TRUE(data.pixels.empty());
    EXPECT_TRUE(data.delays.empty());
}

INSTANTIATE_TEST_SUITE_P(Damaged, PngCodecRefusals, testing::ValuesIn(refusals), CaseByName());

TEST(PngCodec, SizesAtTheLimitsAreAccepted)
{
    struct Case {
        uint32 width, height, frames;
    };
    const Case cases[] = {{16384, 1, 0}, {1, 16384, 0}, {1, 1, ApngMaxFrames}};
    for (const Case& c : cases) {
        PngFile file;
        file.ihdr(c.width, c.height);
        // Zero frames means no acTL chunk at all, a still image; announcing 0 frames is refused.
        if (c.frames) file.actl(c.frames);
        file.iend();
        ApngData data;
        EXPECT_EQ(decode(file.bytes, data), 0) << c.width << "x" << c.height << ", " << c.frames << " frames";
        EXPECT_EQ(data.width, c.width);
    }
}

TEST(PngCodec, HugeHeaderIsRefusedWithoutALargeAllocation)
{
    PngFile file;
    file.ihdr(65535, 65535).idat(solid(1, 1, Red)).iend();
    // Reset after the file is built, so that only the decoder's work counts. The header asks for
    // 65535 * 65535 * 4 bytes, close to 16 GiB, and must be refused before any buffer is sized
    // from it.
    g_largestAllocation = 0;
    ApngData data;
    EXPECT_EQ(decode(file.bytes, data), -1);
    EXPECT_LT(g_largestAllocation.load(), size_t(1) << 16);
}

// --- writing ---

std::vector<uint8> patternPixels(uint32 width, uint32 height, int channels, uint32 seed)
{
    // Every fourth row (3, 7, 11 and so on) is sparse: about one byte in 8 is 1 and the rest are
    // 0. Such rows cost the same under several filters, which the tie test below needs. The fixed
    // seed gives the same pixels on each run.
    std::mt19937 random(seed);
    std::vector<uint8> pixels(size_t(width) * height * channels);
    for (uint32 y = 0; y < height; ++y)
        for (uint32 x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c)
                // smooth areas, noisy areas, edges and sparse rows, so that every filter gets its turn
                pixels[(size_t(y) * width + x) * channels + c] = y % 4 == 3          ? uint8(random() % 8 == 0)
                                                                 : x < width / 3     ? uint8(x * 4 + c)
                                                                 : x < 2 * width / 3 ? uint8((x + y) * (c + 1))
                                                                                     : uint8(random() % 64 + y);
    return pixels;
}

struct Chunk {
    std::string type;
    std::string data;
};

std::vector<Chunk> chunksOf(const std::string& png)
{
    std::vector<Chunk> chunks;
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n"));
    size_t pos = 8;
    // A chunk takes 12 bytes besides its data: 4 of length, 4 of type and 4 of CRC, which is
    // skipped and not verified. The final check on pos catches stray bytes and a length that runs
    // past the end.
    while (pos + 12 <= png.size()) {
        const uint8* p = reinterpret_cast<const uint8*>(png.data() + pos);
        uint32 length = uint32(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
        chunks.push_back({png.substr(pos + 4, 4), png.substr(pos + 8, length)});
        pos += 12 + length;
    }
    EXPECT_EQ(pos, png.size());
    return chunks;
}

std::string joinedImageData(const std::vector<Chunk>& chunks)
{
    // The IDAT chunks carry one zlib stream cut at arbitrary places, so they can be inflated only
    // after joining.
    std::string data;
    for (const Chunk& chunk : chunks)
        if (chunk.type == "IDAT") data += chunk.data;
    return data;
}

TEST(PngCodec, SavedImagesDecodeIdenticallyWithLibpngAndOurselves)
{
    for (int channels = 1; channels <= 4; ++channels) {
        SCOPED_TRACE(channels);
        const uint32 width = 61, height = 29;
        std::vector<uint8> pixels = patternPixels(width, height, channels, uint32(channels));
        // The two decoders complement each other: an error shared by our writer and reader would
        // cancel out in our own round trip, but not with libpng.
        std::string png = pngOf(width, height, pixels, channels);

        std::vector<uint8> expected;
        for (size_t i = 0; i < pixels.size(); i += channels) {
            const uint8* p = &pixels[i];
            Rgba c = channels == 1   ? Rgba{p[0], p[0], p[0], 255}
                     : channels == 2 ? Rgba{p[0], p[0], p[0], p[1]}
                     : channels == 3 ? Rgba{p[0], p[1], p[2], 255}
                                     : Rgba{p[0], p[1], p[2], p[3]};
            expected.insert(expected.end(), {c.r, c.g, c.b, c.a});
        }
        std::vector<uint8> theirs;
        uint32 w, h;
        ASSERT_TRUE(oracle::decode(png, theirs, w, h));
        EXPECT_EQ(w, width);
        EXPECT_EQ(h, height);
        EXPECT_EQ(theirs, expected);

        ApngData ours;
        ASSERT_EQ(decode(png, ours), 0);
        EXPECT_EQ(ours.pixels, expected);
    }
}

TEST(PngCodec, SavingUsesEveryFilterWhereItIsCheapest)
{
    const uint32 width = 61, height = 29;
    std::string png = pngOf(width, height, patternPixels(width, height, 4, 4));
    // A row is one filter byte and 61 * 4 pixel bytes, so 245 in all, and the filter types are the
    // bytes at 0, 245, 490 and so on.
    std::string raw = zlibInflate(joinedImageData(chunksOf(png)), (width * 4 + 1) * height);
    ASSERT_EQ(raw.size(), (width * 4 + 1) * height);
    std::set<int> filters;
    for (uint32 y = 0; y < height; ++y)
        filters.insert(raw[y * (width * 4 + 1)]);
    EXPECT_EQ(filters, (std::set<int>{0, 1, 2, 3, 4}));
}

// The filter of each row is the first of None, Sub, Up, Average and Paeth (None and Sub only on
// the first row) whose sum of byte magnitudes is the smallest.
TEST(PngCodec, SavingPicksTheFirstCheapestFilterOfEachRow)
{
    const uint32 width = 61, height = 29;
    const size_t rowBytes = width * 4;
    const std::vector<uint8> pixels = patternPixels(width, height, 4, 4);
    std::string raw = zlibInflate(joinedImageData(chunksOf(pngOf(width, height, pixels))), (rowBytes + 1) * height);
    ASSERT_EQ(raw.size(), (rowBytes + 1) * height);

    // Gives the value that a filter type subtracts from byte i of row y. The distance of 4 is one
    // RGBA pixel, and neighbours outside the picture count as 0. Type 4 is Paeth: with left 10, up
    // 20 and upLeft 15, p is 15 and upLeft is nearest, so it is taken; on equal distance left goes
    // before up and up before upLeft.
    auto predictor = [&](int type, uint32 y, size_t i) {
        const uint8* row = &pixels[y * rowBytes];
        int left = i >= 4 ? row[i - 4] : 0;
        int up = y > 0 ? row[i - rowBytes] : 0;
        int upLeft = y > 0 && i >= 4 ? row[i - rowBytes - 4] : 0;
        if (type == 0) return 0;
        if (type == 1) return left;
        if (type == 2) return up;
        if (type == 3) return (left + up) / 2;
        int p = left + up - upLeft;
        int pa = std::abs(p - left), pb = std::abs(p - up), pc = std::abs(p - upLeft);
        return pa <= pb && pa <= pc ? left : pb <= pc ? up : upLeft;
    };
    int ties = 0;
    for (uint32 y = 0; y < height; ++y) {
        std::vector<int> costs;
        for (int type = 0; type <= (y > 0 ? 4 : 1); ++type) {
            int cost = 0;
            for (size_t i = 0; i < rowBytes; ++i) {
                int v = uint8(pixels[y * rowBytes + i] - predictor(type, y, i));
                // Residuals count by their distance from 0 modulo 256, so 250 is -6 and costs 6.
                cost += v < 128 ? v : 256 - v;
            }
            costs.push_back(cost);
        }
        // min_element returns the first of equal minima, which is the tie rule itself; its index
        // is the filter type.
        auto cheapest = std::min_element(costs.begin(), costs.end());
        ties += std::count(costs.begin(), costs.end(), *cheapest) > 1;
        EXPECT_EQ(raw[y * (rowBytes + 1)], cheapest - costs.begin()) << "row " << y;
    }
    // the sparse rows cost the same under several filters: the earlier one must win there
    EXPECT_GT(ties, 0);
}

TEST(PngCodec, SavingChoosesSubForARampAndKeepsNoneOnTies)
{
    struct Case {
        const char* name;
        uint32 height;
        std::function<uint8(uint32 x)> value;
        int filter;
    };
    // For the ramp Sub leaves 3 in 63 pixels of 4 channels, a cost of 756, against 18984 for None.
    // The blank rows cost 0 under each filter, so the first one, None, is kept.
    const Case cases[] = {
        {"one ramp row: only None and Sub are tried", 1, [](uint32 x) { return uint8(x * 3); }, 1},
        {"blank rows: every filter costs 0", 16, [](uint32) { return uint8(0); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const uint32 width = 64;
        std::vector<uint8> pixels(width * c.height * 4);
        // i % 256 / 4 is the pixel's column, so its four channels share one value: i = 260 gives
        // column 1.
        for (uint32 i = 0; i < pixels.size(); ++i)
            pixels[i] = c.value(i % (width * 4) / 4);
        std::string raw =
            zlibInflate(joinedImageData(chunksOf(pngOf(width, c.height, pixels))), (width * 4 + 1) * c.height);
        for (uint32 y = 0; y < c.height; ++y)
            EXPECT_EQ(raw[y * (width * 4 + 1)], c.filter) << "row " << y;
    }
}

TEST(PngCodec, SavingOnePixelAnnouncesTheSmallestWindow)
{
    std::vector<Chunk> chunks = chunksOf(pngOf(1, 1, {1, 2, 3, 4}));
    ASSERT_EQ(chunks.size(), 3u);
    EXPECT_EQ(chunks[0].type, "IHDR");
    EXPECT_EQ(chunks[0].data, be32(1) + be32(1) + std::string("\x08\x06\x00\x00\x00", 5));
    EXPECT_EQ(chunks[1].type, "IDAT");
    EXPECT_EQ(chunks[2].type, "IEND");
    EXPECT_TRUE(chunks[2].data.empty());
    const std::string& z = chunks[1].data;
    ASSERT_GE(z.size(), 2u);
    EXPECT_EQ(uint8(z[0]), 0x08); // deflate, 256-byte window
    // zlib demands that the two header bytes, read as one big-endian number, divide by 31.
    // Changing the window size therefore means a new second byte: 0x08 0x1D is 2077 = 67 * 31.
    EXPECT_EQ((uint8(z[0]) * 256 + uint8(z[1])) % 31, 0);
    EXPECT_EQ(zlibInflate(z, 5), std::string("\0\x01\x02\x03\x04", 5));
}

TEST(PngCodec, SavingLargeImagesSplitsTheDataIntoChunksOf32768Bytes)
{
    const uint32 width = 256, height = 256;
    // Random bytes hardly compress, so the 256 * 1025 = 262400 raw bytes fill several chunks.
    std::mt19937 random(7);
    std::vector<uint8> pixels(width * height * 4);
    for (uint8& b : pixels)
        b = uint8(random());
    std::vector<Chunk> chunks = chunksOf(pngOf(width, height, pixels));
    std::vector<size_t> sizes;
    for (const Chunk& chunk : chunks)
        if (chunk.type == "IDAT") sizes.push_back(chunk.data.size());
    ASSERT_GE(sizes.size(), 2u);
    for (size_t i = 0; i + 1 < sizes.size(); ++i)
        EXPECT_EQ(sizes[i], 32768u);
    EXPECT_LE(sizes.back(), 32768u);
    EXPECT_EQ(uint8(joinedImageData(chunks)[0]), 0x78); // data above 32 KiB keeps the full window
}

TEST(PngCodec, SavingOtherChannelCountsThrowsAndWritesNothing)
{
    // Room for 2 * 2 pixels of 5 channels, so that the buffer itself is valid for the larger
    // count.
    std::vector<uint8> pixels(5 * 4, 0);
    for (int channels : {0, 5}) {
        std::ostringstream out;
        EXPECT_THROW(savePng(out, 2, 2, channels, pixels.data()), stdext::exception);
        // The channel count must be checked before the signature goes out.
        EXPECT_TRUE(out.str().empty());
    }
}

} // namespace
