#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Synthetic 32 × 32 sprite pictures, the same for the same arguments: colours, checkers,
// gradients, discs, noise and the four pure colours of outfit masks.
namespace fixturegen
{

struct Rgba {
    constexpr Rgba(std::uint8_t r = 0, std::uint8_t g = 0, std::uint8_t b = 0, std::uint8_t a = 255)
        : r(r), g(g), b(b), a(a)
    {
    }
    bool operator==(const Rgba&) const = default;

    std::uint8_t r, g, b, a;
};

// 32 × 32 pixels, RGBA, row by row; empty: the empty sprite
using Picture = std::vector<std::uint8_t>;

constexpr int PictureSide = 32;

Rgba pixelAt(const Picture& picture, int x, int y);
void setPixel(Picture& picture, int x, int y, Rgba colour);

Picture solid(Rgba colour);
Picture checkers(Rgba first, Rgba second, int cell);
// from the left edge to the right one
Picture gradient(Rgba left, Rgba right);
// a disc about the centre; transparent outside
Picture disc(Rgba colour, int radius);
// each pixel the colour brightened or darkened at random by up to spread
Picture noise(Rgba colour, int spread, unsigned seed);
// bands of yellow (head), red (body), green (legs) and blue (feet) from the top, each a
// quarter high, over a transparent border column on each side
Picture outfitMask();
// count pictures of all the kinds above by turns, in colours of the seed's sequence: opaque ones,
// ones with transparent parts, and now and then an empty one
std::vector<Picture> assorted(std::size_t count, unsigned seed);

} // namespace fixturegen
