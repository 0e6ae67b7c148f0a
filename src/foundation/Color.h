#pragma once

#include <istream>
#include <ostream>
#include <string>

#include "foundation/stdext/types.h"

// Four float channels, normally 0 to 1. Colours that agree to 8 bits per channel are equal.
class Color
{
public:
    constexpr Color() = default;
    constexpr Color(float red, float green, float blue, float alpha = 1.0f)
        : m_r(red), m_g(green), m_b(blue), m_a(alpha)
    {
    }
    constexpr Color(uint8 red, uint8 green, uint8 blue, uint8 alpha = 0xFF)
        : m_r(red / 255.0f), m_g(green / 255.0f), m_b(blue / 255.0f), m_a(alpha / 255.0f)
    {
    }
    // For literal colours such as "#3300cc" or "orange".
    explicit Color(const std::string& text);

    // Bytes are the channel times 255, truncated and cut to 8 bits, so a byte set is read back unchanged.
    constexpr uint8 r() const { return toByte(m_r); }
    constexpr uint8 g() const { return toByte(m_g); }
    constexpr uint8 b() const { return toByte(m_b); }
    constexpr uint8 a() const { return toByte(m_a); }

    constexpr float rF() const { return m_r; }
    constexpr float gF() const { return m_g; }
    constexpr float bF() const { return m_b; }
    constexpr float aF() const { return m_a; }

    constexpr void setRed(uint8 red) { m_r = red / 255.0f; }
    constexpr void setGreen(uint8 green) { m_g = green / 255.0f; }
    constexpr void setBlue(uint8 blue) { m_b = blue / 255.0f; }
    constexpr void setAlpha(uint8 alpha) { m_a = alpha / 255.0f; }

    // An RGBA pixel in memory read as a little-endian word: red in the low byte.
    constexpr void setRGBA(uint32 pixel)
    {
        setRed(pixel & 0xFF);
        setGreen((pixel >> 8) & 0xFF);
        setBlue((pixel >> 16) & 0xFF);
        setAlpha((pixel >> 24) & 0xFF);
    }
    // 0xRRGGBBAA: red in the high byte, the reverse of setRGBA's order.
    constexpr uint32 rgba() const
    {
        return (static_cast<uint32>(r()) << 24) | (static_cast<uint32>(g()) << 16) | (static_cast<uint32>(b()) << 8) |
               a();
    }

    constexpr bool operator==(const Color& other) const { return rgba() == other.rgba(); }

    // Per channel, for blending between colours.
    constexpr Color operator+(const Color& other) const
    {
        return Color(m_r + other.m_r, m_g + other.m_g, m_b + other.m_b, m_a + other.m_a);
    }
    constexpr Color operator*(float factor) const
    {
        return Color(m_r * factor, m_g * factor, m_b * factor, m_a * factor);
    }

    // The 6 x 6 x 6 palette in which the game keeps light colours and marks.
    int toPaletteIndex() const;
    static Color fromPaletteIndex(int index);

    static constexpr Color fromPixel(uint32 pixel)
    {
        Color color;
        color.setRGBA(pixel);
        return color;
    }

    static const Color alpha;
    static const Color white;
    static const Color black;
    static const Color red;
    static const Color darkRed;
    static const Color green;
    static const Color darkGreen;
    static const Color blue;
    static const Color darkBlue;
    static const Color pink;
    static const Color darkPink;
    static const Color yellow;
    static const Color darkYellow;
    static const Color teal;
    static const Color darkTeal;
    static const Color gray;
    static const Color darkGray;
    static const Color lightGray;
    static const Color orange;

private:
    static constexpr uint8 toByte(float channel) { return static_cast<uint8>(static_cast<int>(channel * 255.0f)); }

    float m_r = 1.0f;
    float m_g = 1.0f;
    float m_b = 1.0f;
    float m_a = 1.0f;
};

// Constant-initialised, so other files' static objects can use them safely.
inline constexpr Color Color::alpha = Color::fromPixel(0x00000000);
inline constexpr Color Color::white = Color::fromPixel(0xffffffff);
inline constexpr Color Color::black = Color::fromPixel(0xff000000);
inline constexpr Color Color::red = Color::fromPixel(0xff0000ff);
inline constexpr Color Color::darkRed = Color::fromPixel(0xff000080);
inline constexpr Color Color::green = Color::fromPixel(0xff00ff00);
inline constexpr Color Color::darkGreen = Color::fromPixel(0xff008000);
inline constexpr Color Color::blue = Color::fromPixel(0xffff0000);
inline constexpr Color Color::darkBlue = Color::fromPixel(0xff800000);
inline constexpr Color Color::pink = Color::fromPixel(0xffff00ff);
inline constexpr Color Color::darkPink = Color::fromPixel(0xff800080);
inline constexpr Color Color::yellow = Color::fromPixel(0xff00ffff);
inline constexpr Color Color::darkYellow = Color::fromPixel(0xff008080);
inline constexpr Color Color::teal = Color::fromPixel(0xffffff00);
inline constexpr Color Color::darkTeal = Color::fromPixel(0xff808000);
inline constexpr Color Color::gray = Color::fromPixel(0xffa0a0a0);
inline constexpr Color Color::darkGray = Color::fromPixel(0xff808080);
inline constexpr Color Color::lightGray = Color::fromPixel(0xffc0c0c0);
// Light blue: styles and scripts that name "orange" get exactly this.
inline constexpr Color Color::orange = Color::fromPixel(0xffff8c00);

// "#rrggbbaa" in lower case; the stream is left in decimal with a blank fill.
std::ostream& operator<<(std::ostream& out, const Color& color);
// "#rrggbb", "#rrggbbaa" or a colour name. Anything else leaves the colour unchanged and moves
// the stream back to where the colour began, so a text conversion of it fails.
std::istream& operator>>(std::istream& in, Color& color);
