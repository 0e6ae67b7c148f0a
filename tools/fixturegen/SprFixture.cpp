#include "tools/fixturegen/SprFixture.h"

#include "tools/fixturegen/Bytes.h"

namespace fixturegen
{

namespace
{

// The runs of one sprite: a count of transparent pixels, a count of coloured ones and their
// colours, until the last coloured pixel; trailing transparent pixels need no run.
std::string spriteData(const Picture& picture, bool alpha)
{
    std::string data;
    const int pixels = PictureSide * PictureSide;
    int at = 0;
    while (at < pixels) {
        int transparent = 0;
        while (at + transparent < pixels && picture[(at + transparent) * 4 + 3] == 0)
            ++transparent;
        if (at + transparent == pixels) break;
        int coloured = 0;
        while (at + transparent + coloured < pixels && picture[(at + transparent + coloured) * 4 + 3] != 0)
            ++coloured;
        addU16(data, transparent);
        addU16(data, coloured);
        for (int i = 0; i < coloured; ++i) {
            const std::uint8_t* p = &picture[(at + transparent + i) * 4];
            data.append(reinterpret_cast<const char*>(p), alpha ? 4 : 3);
        }
        at += transparent + coloured;
    }
    return data;
}

} // namespace

SprLayout SprLayout::of(int version)
{
    // alpha is a feature no version switches on
    return SprLayout{version > 959, false};
}

std::string sprFile(std::uint32_t signature, const std::vector<Picture>& sprites, const SprLayout& layout)
{
    std::string header;
    addU32(header, signature);
    if (layout.countU32)
        addU32(header, static_cast<std::uint32_t>(sprites.size()));
    else
        addU16(header, static_cast<unsigned>(sprites.size()));

    std::string table, body;
    const std::size_t dataStart = header.size() + 4 * sprites.size();
    for (const Picture& picture : sprites) {
        if (picture.empty()) {
            addU32(table, 0);
            continue;
        }
        addU32(table, static_cast<std::uint32_t>(dataStart + body.size()));
        const std::string data = spriteData(picture, layout.alpha);
        // the colour key, which readers skip
        addU8(body, 0xFF);
        addU8(body, 0x00);
        addU8(body, 0xFF);
        addU16(body, static_cast<unsigned>(data.size()));
        body += data;
    }
    return header + table + body;
}

} // namespace fixturegen
