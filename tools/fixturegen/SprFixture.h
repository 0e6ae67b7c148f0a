#pragma once

#include "tools/fixturegen/Pictures.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Sprite files: a header, the offset table and the sprites as runs of transparent and coloured
// pixels.
namespace fixturegen
{

// countU32: the game feature 18; alpha: 56, coloured pixels keep their alpha
struct SprLayout {
    bool countU32 = false;
    bool alpha = false;

    static SprLayout of(int version);
};

// One run of a sprite: transparent pixels, then coloured ones.
struct PixelRun {
    unsigned transparent = 0;
    std::vector<Rgba> coloured;
};

// A sprite as the file stores it: its runs' bytes behind a data size, by default their length.
// An empty sprite has the offset 0 and no bytes.
struct StoredSprite {
    std::string runs;
    std::optional<unsigned> dataSize;
    bool empty = false;
};

std::string runBytes(const std::vector<PixelRun>& runs, bool alpha);
// A picture's runs, up to its last coloured pixel; an empty picture is an empty sprite. Without
// alpha every pixel of alpha 0 is transparent and the others lose their alpha.
StoredSprite storedSprite(const Picture& picture, bool alpha);

// Sprite ids 1, 2 ... in order; count: the header's count, by default the number of sprites (a
// larger one claims more sprites than the table holds).
std::string sprFile(std::uint32_t signature, const std::vector<StoredSprite>& sprites, const SprLayout& layout,
                    std::optional<std::uint32_t> count = std::nullopt);
std::string sprFile(std::uint32_t signature, const std::vector<Picture>& sprites, const SprLayout& layout);

} // namespace fixturegen
