/*
 * Turns base64 text into an Image, or into null with a reason in refusal. read() passes the text
 * through the base64 decoder, has headerRefusal() judge the raw bytes, and only then calls the PNG
 * reader, whose reported sizes are tested once more. Both decoders come in through Decoders.
 */
#include "ui/InlineImage.h"

#include "foundation/stdext/base64.h"
#include "foundation/stdext/format.h"

#include <array>

namespace
{
constexpr std::array<uint8, 8> PngSignature = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};

// The caller makes sure that at + 3 lies inside data. Each char goes through uint8 first, since a
// signed 0xFF would otherwise spread ones over the higher bytes. The bytes 00 00 04 00 give 1024.
uint32 bigEndian32(const std::string& data, size_t at)
{
    return uint32(uint8(data[at])) << 24 | uint32(uint8(data[at + 1])) << 16 | uint32(uint8(data[at + 2])) << 8 |
           uint32(uint8(data[at + 3]));
}

bool sideAllowed(uint32 side)
{
    return side >= 1 && side <= InlineImage::MaxSide;
}

// Why the decoded bytes may not go to the PNG reader; empty when they may.
std::string headerRefusal(const std::string& data)
{
    if (data.size() < InlineImage::MinDataSize || data.size() > InlineImage::MaxDataSize)
        return stdext::format("%d bytes of data, not %d to %d", data.size(), InlineImage::MinDataSize,
                              InlineImage::MaxDataSize);
    if (data.compare(0, PngSignature.size(), reinterpret_cast<const char*>(PngSignature.data()), PngSignature.size()) !=
        0)
        return "no PNG signature";
    // After the 8 signature bytes and a 4-byte chunk length, the type stands at 12, the width at
    // 16 and the height at 20. They end at byte 24, which the MinDataSize test above has assured.
    if (data.compare(12, 4, "IHDR") != 0) return "no IHDR chunk first";
    if (data.find("acTL") != std::string::npos) return "animated PNG";
    const uint32 width = bigEndian32(data, 16);
    const uint32 height = bigEndian32(data, 20);
    if (!sideAllowed(width) || !sideAllowed(height))
        return stdext::format("%dx%d pixels, sides of 1 to %d allowed", width, height, InlineImage::MaxSide);
    return {};
}
} // namespace

const InlineImage::Decoders& InlineImage::defaultDecoders()
{
    static const Decoders decoders = {
        [](const std::string& text) { return stdext::base64_decode(text); },
        [](std::span<const uint8> data, ApngData& result) { return loadApng(data, result); },
    };
    return decoders;
}

ImagePtr InlineImage::read(const std::string& text, std::string& refusal, const Decoders& decoders)
{
    if (text.size() > MaxTextLength) {
        refusal = stdext::format("%d characters, at most %d allowed", text.size(), MaxTextLength);
        return nullptr;
    }
    const std::string data = decoders.base64(text);
    refusal = headerRefusal(data);
    if (!refusal.empty()) return nullptr;

    ApngData png;
    const auto bytes = std::span(reinterpret_cast<const uint8*>(data.data()), data.size());
    if (decoders.png(bytes, png) != 0) {
        refusal = "not a readable PNG";
        return nullptr;
    }
    // the reader's own sizes, checked as the header's were
    const size_t needed = size_t(png.width) * png.height * png.bytesPerPixel;
    // Stays null on a refusal; both branches below run on to freeApng(), so the decoded data is
    // released either way.
    ImagePtr image;
    if (!sideAllowed(png.width) || !sideAllowed(png.height) || png.bytesPerPixel == 0 || png.pixels.size() < needed)
        refusal = "not a readable PNG";
    else
        image = ImagePtr(new Image(Size(int(png.width), int(png.height)), png.bytesPerPixel, png.pixels.data()));
    freeApng(png);
    return image;
}
