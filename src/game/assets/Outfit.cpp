/*
 * Computes the outfit palette and looks colours up in it. An index splits into a column, which
 * picks grey or a hue, and a row, which picks the shade. The table is built on the first lookup
 * and kept from then on.
 */
#include "game/assets/Outfit.h"

#include <array>

namespace
{

constexpr int Columns = 19;

struct Shade {
    double saturation;
    double value;
};

// by row of the palette, for the coloured columns
constexpr Shade Shades[7] = {{0.25, 1.0}, {0.25, 0.75}, {0.5, 0.75}, {double(0.667f), 0.75},
                             {1.0, 1.0},  {1.0, 0.75},  {1.0, 0.5}};

// each channel cut down to a whole byte
Color fromChannels(double red, double green, double blue)
{
    return Color(uint8(red * 255), uint8(green * 255), uint8(blue * 255));
}

Color fromHsv(double hue, double saturation, double value)
{
    const double p = value * (1 - saturation);
    // The last column has hue 1.0, which would give sector 6. Held at 5 with f at 1, it comes out
    // as pure red hue, like hue 0.
    const int sector = hue < 1.0 ? int(hue * 6) : 5;
    const double f = hue * 6 - sector;
    const double rising = p + (value - p) * f;
    const double falling = value - (value - p) * f;
    switch (sector) {
    case 0:
        return fromChannels(value, rising, p);
    case 1:
        return fromChannels(falling, value, p);
    case 2:
        return fromChannels(p, value, rising);
    case 3:
        return fromChannels(p, falling, value);
    case 4:
        return fromChannels(rising, p, value);
    default:
        return fromChannels(value, p, falling);
    }
}

Color paletteColor(int index)
{
    const int column = index % Columns;
    const int row = index / Columns;
    if (column == 0) {
        // Index 0 is white; index 19, one row down, is 6/7 of it, cut to 218.
        const double grey = 1 - row / 7.0;
        return fromChannels(grey, grey, grey);
    }
    // Index 85 is row 4, column 9: hue 0.5 at full saturation and value, giving (0, 255, 255).
    const double hue = float(column / 18.0);
    return fromHsv(hue, Shades[row].saturation, Shades[row].value);
}

const std::array<Color, Outfit::PaletteSize>& palette()
{
    static const std::array<Color, Outfit::PaletteSize> colors = [] {
        std::array<Color, Outfit::PaletteSize> built;
        for (int index = 0; index < Outfit::PaletteSize; ++index)
            built[index] = paletteColor(index);
        return built;
    }();
    return colors;
}

} // namespace

Color Outfit::getColor(int index)
{
    return paletteEntry(index);
}

const Color& Outfit::paletteEntry(int index)
{
    // An index outside the palette falls back to entry 0, white.
    if (index < 0 || index >= PaletteSize) index = 0;
    return palette()[index];
}

// The mount goes with the colours; the look type and addons are left alone.
void Outfit::resetClothes()
{
    m_head = m_body = m_legs = m_feet = 0;
    m_mount = 0;
}
