/*
 * Checks that InlineImage::read turns base64 text into a picture, or gives back an empty pointer
 * and a refusal text. PNG bytes are built in memory, encoded and passed in, in two of the tests
 * with decoders that count their calls, so those see how far the input got as well as the outcome.
 * Bad input has to stop before the next costly step: over-long text before base64, a bad header
 * before the PNG decoder.
 */
#include "ui/InlineImage.h"
#include "net/Crypt.h"
#include "support/PngFile.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
std::string pngBytes(uint32 width, uint32 height)
{
    return PngFile().ihdr(width, height).idat(solid(width, height, Rgba{10, 20, 30, 255})).iend().bytes;
}

// The real decoders, counting what reaches them.
struct CountingDecoders {
    int base64Calls = 0;
    int pngCalls = 0;
    // The lambdas hold the address of this struct, so a copy would go on counting into the
    // original. Declare one where it is used and keep it alive during the read.
    InlineImage::Decoders decoders{
        [this](const std::string& text) {
            ++base64Calls;
            return InlineImage::defaultDecoders().base64(text);
        },
        [this](std::span<const uint8> data, ApngData& result) {
            ++pngCalls;
            return InlineImage::defaultDecoders().png(data, result);
        },
    };
};

struct RefusedCase {
    const char* name;
    std::string text;
    bool reachesBase64;
    const char* refusal;
};

std::string base64(const std::string& data)
{
    return g_crypt.base64Encode(data);
}

std::string withSides(uint32 width, uint32 height)
{
    return base64(pngBytes(width, height));
}
} // namespace

TEST(InlineImage, RefusesEachLimitBeforeTheNextStepsWork)
{
    std::string overLong = base64(pngBytes(4, 4));
    overLong.resize(InlineImage::MaxTextLength + 1, 'A');
    std::string noIhdr = pngBytes(4, 4);
    // Offset 12 is the type of the first chunk: 8 bytes of signature and 4 of chunk length come
    // before it.
    noIhdr.replace(12, 4, "IHDX");
    std::string noSignature = pngBytes(4, 4);
    noSignature[1] = 'Q';
    // Numeric limits are missed by one: 23 bytes against 24 (signature 8, length 4, type 4, width
    // 4, height 4), 262145 against 262144, 1025 against 1024. The bare letters acTL after the last
    // chunk are refused too, so the match does not depend on a well-formed chunk.
    const RefusedCase cases[] = {
        {"over-long text", overLong, false, "350001 characters, at most 350000 allowed"},
        {"23 bytes", base64(pngBytes(4, 4).substr(0, 23)), true, "23 bytes of data, not 24 to 262144"},
        {"262145 bytes", base64(pngBytes(4, 4) + std::string(262145 - pngBytes(4, 4).size(), '\0')), true,
         "262145 bytes of data, not 24 to 262144"},
        {"no signature", base64(noSignature), true, "no PNG signature"},
        {"no IHDR", base64(noIhdr), true, "no IHDR chunk first"},
        {"animated", base64(PngFile().ihdr(4, 4).actl(1).idat(solid(4, 4, Rgba{})).iend().bytes), true, "animated PNG"},
        {"acTL anywhere", base64(pngBytes(4, 4) + "acTL"), true, "animated PNG"},
        {"1025 wide", withSides(1025, 10), true, "1025x10 pixels, sides of 1 to 1024 allowed"},
        {"1025 high", withSides(10, 1025), true, "10x1025 pixels, sides of 1 to 1024 allowed"},
        {"0 wide", base64(PngFile().ihdr(0, 4).iend().bytes), true, "0x4 pixels, sides of 1 to 1024 allowed"},
    };
    for (const RefusedCase& c : cases) {
        CountingDecoders counting;
        std::string refusal;
        EXPECT_FALSE(InlineImage::read(c.text, refusal, counting.decoders)) << c.name;
        EXPECT_EQ(refusal, c.refusal) << c.name;
        EXPECT_EQ(counting.base64Calls, c.reachesBase64 ? 1 : 0) << c.name;
        EXPECT_EQ(counting.pngCalls, 0) << c.name;
    }
}

TEST(InlineImage, ReadsTheLargestAllowedPictureThroughTheReader)
{
    const std::string text = withSides(1024, 1024);
    // At four bytes a pixel the picture is 4 MiB raw, so it fits the text limit only because it is
    // compressed.
    ASSERT_LE(text.size(), InlineImage::MaxTextLength);
    CountingDecoders counting;
    std::string refusal;
    const ImagePtr image = InlineImage::read(text, refusal, counting.decoders);
    ASSERT_TRUE(image) << refusal;
    EXPECT_EQ(image->getSize(), Size(1024, 1024));
    EXPECT_EQ(counting.pngCalls, 1);
    const uint8* corner = image->getPixel(1023, 1023);
    EXPECT_EQ((Rgba{corner[0], corner[1], corner[2], corner[3]}), (Rgba{10, 20, 30, 255}));
}

TEST(InlineImage, DataThatPassesTheHeaderButDoesNotDecodeIsRefused)
{
    // a bit depth no PNG has
    std::string refusal;
    // Signature, sides and length all pass here, so the refusal has to come from the decoding
    // itself.
    EXPECT_FALSE(InlineImage::read(base64(PngFile().ihdr(4, 4, 3).idat(solid(4, 4, Rgba{})).iend().bytes), refusal));
    EXPECT_EQ(refusal, "not a readable PNG");
}
