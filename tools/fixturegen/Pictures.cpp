/*
 * Paints 32 × 32 RGBA pictures by giving painted a rule from a pixel's place to its colour; the
 * generators differ in that rule alone. assorted picks a generator by index and draws colours from
 * a pseudo-random sequence seeded by the caller, so equal arguments give equal pictures.
 */
#include "tools/fixturegen/Pictures.h"

#include <algorithm>
#include <functional>

namespace fixturegen
{

namespace
{

// Asks for colours row by row from the top left, once per pixel. noise advances its state at each
// call, so another order would change its pictures.
Picture painted(const std::function<Rgba(int, int)>& colourAt)
{
    Picture picture(PictureSide * PictureSide * 4);
    for (int y = 0; y < PictureSide; ++y)
        for (int x = 0; x < PictureSide; ++x)
            setPixel(picture, x, y, colourAt(x, y));
    return picture;
}

// Multiplies before dividing, in int, so falling channels work too: 200 to 100 at step 10 of 31
// gives 200 - 32 = 168.
std::uint8_t mix(std::uint8_t from, std::uint8_t to, int step, int steps)
{
    return static_cast<std::uint8_t>(from + (to - from) * step / steps);
}

} // namespace

// The place is not checked: x and y must be 0 to 31 and the picture not empty. Pixel (1, 2) starts
// at byte (2 * 32 + 1) * 4 = 260.
Rgba pixelAt(const Picture& picture, int x, int y)
{
    const std::uint8_t* p = &picture[(y * PictureSide + x) * 4];
    return Rgba{p[0], p[1], p[2], p[3]};
}

void setPixel(Picture& picture, int x, int y, Rgba colour)
{
    std::uint8_t* p = &picture[(y * PictureSide + x) * 4];
    p[0] = colour.r;
    p[1] = colour.g;
    p[2] = colour.b;
    p[3] = colour.a;
}

Picture solid(Rgba colour)
{
    return painted([colour](int, int) { return colour; });
}

Picture checkers(Rgba first, Rgba second, int cell)
{
    return painted([=](int x, int y) { return (x / cell + y / cell) % 2 ? second : first; });
}

Picture gradient(Rgba left, Rgba right)
{
    // 31 steps for 32 columns, so the last column is exactly the right colour.
    const int steps = PictureSide - 1;
    return painted([=](int x, int) {
        return Rgba{mix(left.r, right.r, x, steps), mix(left.g, right.g, x, steps), mix(left.b, right.b, x, steps),
                    mix(left.a, right.a, x, steps)};
    });
}

Picture disc(Rgba colour, int radius)
{
    return painted([=](int x, int y) {
        // about the centre between pixels 15 and 16
        const int dx = 2 * x - (PictureSide - 1), dy = 2 * y - (PictureSide - 1);
        // Distances are doubled to stay whole, hence the 4. Radius 15 allows 900: column 0 gives
        // 31 * 31 = 961 and stays outside.
        return dx * dx + dy * dy <= 4 * radius * radius ? colour : Rgba{0, 0, 0, 0};
    });
}

Picture noise(Rgba colour, int spread, unsigned seed)
{
    unsigned state = seed;
    return painted([&](int, int) {
        state = state * 1103515245u + 12345u;
        // With spread 24 the remainder is 0 to 48 and delta -24 to 24, shared by the three colour
        // channels.
        const int delta = static_cast<int>((state >> 16) % (2 * spread + 1)) - spread;
        const auto shifted = [delta](std::uint8_t channel) {
            return static_cast<std::uint8_t>(std::clamp(channel + delta, 0, 255));
        };
        return Rgba{shifted(colour.r), shifted(colour.g), shifted(colour.b), colour.a};
    });
}

Picture outfitMask()
{
    static const Rgba Bands[4] = {{255, 255, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    return painted([](int x, int y) {
        if (x == 0 || x == PictureSide - 1) return Rgba{0, 0, 0, 0};
        return Bands[y / (PictureSide / 4)];
    });
}

std::vector<Picture> assorted(std::size_t count, unsigned seed)
{
    std::vector<Picture> pictures;
    pictures.reserve(count);
    unsigned state = seed;
    const auto next = [&state] {
        state = state * 1103515245u + 12345u;
        return std::uint8_t(state >> 16);
    };
    for (std::size_t i = 0; i < count; ++i) {
        // Braces evaluate left to right, which fixes the byte each channel draws.
        const Rgba colour{next(), next(), next()};
        switch (i % 7) {
        case 0:
            pictures.push_back(noise(colour, 24, unsigned(i)));
            break;
        case 1:
            pictures.push_back(disc(colour, 4 + int(i % 12)));
            break;
        case 2:
            pictures.push_back(checkers(colour, Rgba{0, 0, 0, 0}, 1 + int(i % 5)));
            break;
        case 3:
            pictures.push_back(gradient(colour, Rgba{next(), next(), next(), 0}));
            break;
        case 4:
            pictures.push_back(outfitMask());
            break;
        case 5:
            pictures.push_back(solid(colour));
            break;
        default:
            // Index 6 gives the empty picture, 13 a disc, 20 an empty one again.
            pictures.push_back(i % 2 ? disc(colour, 15) : Picture());
            break;
        }
    }
    return pictures;
}

} // namespace fixturegen
