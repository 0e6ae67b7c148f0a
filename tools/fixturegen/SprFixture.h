#pragma once

#include "tools/fixturegen/Pictures.h"

#include <cstdint>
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

// Sprite ids 1, 2 ... in order; an empty picture is an empty sprite (offset 0). Without alpha
// every pixel of alpha 0 is transparent and the others lose their alpha.
std::string sprFile(std::uint32_t signature, const std::vector<Picture>& sprites, const SprLayout& layout);

} // namespace fixturegen
