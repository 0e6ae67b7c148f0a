#pragma once

#include "tools/fixturegen/Pictures.h"

#include <cstdint>
#include <string>
#include <vector>

// The pictures of the creature visuals, our own drawing in the layouts the client reads: the
// elemental aura sheets, the forge stars and the earth rocks, the same on every call.
namespace fixturegen
{

struct Image {
    int width = 0;
    int height = 0;
    // RGBA, row by row
    std::vector<std::uint8_t> pixels;
};

enum class Element { Fire, Water, Air, Earth };

// 512 × 288: the back layer's 16 frames of 64 × 48 in two rows of 8, the front layer's from 192
// pixels down; a ring about the feet, the half behind in the back layer, a bright spot going
// round once in the 16 frames. Redrawn: a double ring with motes rising through it.
Image elementalSheet(Element element, bool redrawn);
// 13 × 13: a gold five-pointed star, or its left half gold and the right one dim
Image forgeStar(bool half);
// 54 × 18: three rocks of 18 × 18, lighter with each level
Image earthRocks();

std::string pngBytes(const Image& image);

struct ImageFile {
    // the file's name in the work directory, without its leading slash
    std::string name;
    std::string bytes;
};
// every picture under the file name the client looks it up by
std::vector<ImageFile> effectImageFiles();

} // namespace fixturegen
