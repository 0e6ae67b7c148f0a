/*
 * Turns pictures into the bytes of a sprite file. storedSprite() splits a picture into runs,
 * runBytes() serialises them, and sprFile() lays out header, offset table and sprite data. The
 * alpha flag must be the same for the runs and for the reader, since nothing in the file records
 * it. A stated data size or sprite count can replace the real one, which is how files that
 * contradict themselves are made.
 */
#include "tools/fixturegen/SprFixture.h"

#include "tools/fixturegen/Bytes.h"

namespace fixturegen
{

SprLayout SprLayout::of(int version)
{
    // alpha is a feature no version switches on
    return SprLayout{version > 959, false};
}

// A run costs 4 bytes for its two counts plus 3 per coloured pixel, or 4 with alpha: 2 transparent
// and 3 coloured pixels take 13 or 16 bytes.
std::string runBytes(const std::vector<PixelRun>& runs, bool alpha)
{
    std::string data;
    for (const PixelRun& run : runs) {
        addU16(data, run.transparent);
        addU16(data, static_cast<unsigned>(run.coloured.size()));
        for (const Rgba& pixel : run.coloured) {
            addU8(data, pixel.r);
            addU8(data, pixel.g);
            addU8(data, pixel.b);
            if (alpha) addU8(data, pixel.a);
        }
    }
    return data;
}

StoredSprite storedSprite(const Picture& picture, bool alpha)
{
    // Not the same as a picture with only transparent pixels: that one gets no runs but still a
    // real offset and a data size of 0.
    if (picture.empty()) return StoredSprite{{}, std::nullopt, true};
    std::vector<PixelRun> runs;
    const int pixels = PictureSide * PictureSide;
    const auto coloured = [&](int at) { return picture[at * 4 + 3] != 0; };
    int at = 0;
    // Each pass either takes at least one coloured pixel or leaves the loop, so it ends. A picture
    // that begins with colour gets a first run with 0 transparent pixels.
    while (at < pixels) {
        PixelRun run;
        for (; at < pixels && !coloured(at); ++at)
            ++run.transparent;
        // trailing transparent pixels need no run
        if (at == pixels) break;
        for (; at < pixels && coloured(at); ++at)
            run.coloured.push_back(pixelAt(picture, at % PictureSide, at / PictureSide));
        runs.push_back(run);
    }
    return StoredSprite{runBytes(runs, alpha), std::nullopt, false};
}

std::string sprFile(std::uint32_t signature, const std::vector<StoredSprite>& sprites, const SprLayout& layout,
                    std::optional<std::uint32_t> count)
{
    const std::uint32_t claimed = count.value_or(static_cast<std::uint32_t>(sprites.size()));
    std::string header;
    addU32(header, signature);
    if (layout.countU32)
        addU32(header, claimed);
    else
        addU16(header, claimed);

    std::string table, body;
    // Offsets count from the start of the file and use the real number of sprites, not the claimed
    // one: six sprites behind a 16-bit count start at 6 + 24 = 30.
    const std::size_t dataStart = header.size() + 4 * sprites.size();
    for (const StoredSprite& sprite : sprites) {
        if (sprite.empty) {
            addU32(table, 0);
            continue;
        }
        addU32(table, static_cast<std::uint32_t>(dataStart + body.size()));
        // the colour key, which readers skip
        addU8(body, 0xFF);
        addU8(body, 0x00);
        addU8(body, 0xFF);
        addU16(body, sprite.dataSize.value_or(static_cast<unsigned>(sprite.runs.size())));
        body += sprite.runs;
    }
    return header + table + body;
}

std::string sprFile(std::uint32_t signature, const std::vector<Picture>& sprites, const SprLayout& layout)
{
    std::vector<StoredSprite> stored;
    for (const Picture& picture : sprites)
        stored.push_back(storedSprite(picture, layout.alpha));
    return sprFile(signature, stored, layout);
}

} // namespace fixturegen
