#pragma once

#include "foundation/PngCodec.h"
#include "foundation/stdext/types.h"

#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

// The PNG file the codec writes for width x height pixels of `channels` bytes each, for tests
// that hand the program an image to load. Pixels are bytes (a braced list is bytes) or structs of
// one pixel's bytes.
template <typename Pixel = uint8>
std::string pngOf(int width, int height, const std::vector<Pixel>& pixels, int channels = 4)
{
    // a short vector would be read past its end
    if (pixels.size() * sizeof(Pixel) != size_t(width) * size_t(height) * size_t(channels))
        throw std::invalid_argument("pngOf: the pixels do not fill the image");
    std::ostringstream out;
    savePng(out, uint32(width), uint32(height), channels, reinterpret_cast<const uint8*>(pixels.data()));
    return out.str();
}
