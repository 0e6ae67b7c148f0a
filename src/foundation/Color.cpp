/*
 * Converts colours to and from text and palette indexes. The text constructor relies on
 * operator>>, which reads either hex digits after a '#' or a name from the table, and operator<<
 * writes a form that operator>> accepts.
 */
#include "foundation/Color.h"

#include <iomanip>
#include <locale>
#include <sstream>
#include <string_view>

#include "foundation/stdext/string.h"

namespace
{

struct NamedColor {
    std::string_view name;
    const Color& color;
};

// Names are compared exactly, upper and lower case included.
const NamedColor namedColors[] = {
    {"alpha", Color::alpha},           {"white", Color::white},
    {"black", Color::black},           {"red", Color::red},
    {"darkRed", Color::darkRed},       {"green", Color::green},
    {"darkGreen", Color::darkGreen},   {"blue", Color::blue},
    {"darkBlue", Color::darkBlue},     {"pink", Color::pink},
    {"darkPink", Color::darkPink},     {"yellow", Color::yellow},
    {"darkYellow", Color::darkYellow}, {"teal", Color::teal},
    {"darkTeal", Color::darkTeal},     {"gray", Color::gray},
    {"darkGray", Color::darkGray},     {"lightGray", Color::lightGray},
    {"orange", Color::orange},
};

// The characters up to the next white space or the end, without skipping any first.
std::string readWord(std::istream& in)
{
    std::string word;
    const std::locale locale = in.getloc();
    for (auto next = in.peek(); next != std::istream::traits_type::eof(); next = in.peek()) {
        const char c = std::istream::traits_type::to_char_type(next);
        if (std::isspace(c, locale)) break;
        word.push_back(c);
        in.get();
    }
    return word;
}

uint8 hexPair(std::string_view word, size_t pos)
{
    return static_cast<uint8>(stdext::from_hex(word.substr(pos, 2)));
}

void writeHexByte(std::ostream& out, uint8 value)
{
    static constexpr char digits[] = "0123456789abcdef";
    out.put(digits[value >> 4]);
    out.put(digits[value & 0x0F]);
}

} // namespace

Color::Color(const std::string& text)
{
    // Text that is no colour leaves the default channels, which is opaque white.
    std::istringstream in(text);
    in >> *this;
}

int Color::toPaletteIndex() const
{
    // Each channel is cut to a step from 0 to 5: red 255, green 102, blue 51 gives 5 * 36 + 2 * 6
    // + 1 = 193.
    return (r() / 51) * 36 + (g() / 51) * 6 + b() / 51;
}

Color Color::fromPaletteIndex(int index)
{
    // Index 0 would come out black anyway; 216 and above lie outside the palette. For 193 the
    // steps are 5, 2 and 1, which gives 255, 102 and 51 back.
    if (index < 1 || index > 215) return black;
    return Color(static_cast<uint8>(index / 36 % 6 * 51), static_cast<uint8>(index / 6 % 6 * 51),
                 static_cast<uint8>(index % 6 * 51));
}

std::ostream& operator<<(std::ostream& out, const Color& color)
{
    out.put('#');
    writeHexByte(out, color.r());
    writeHexByte(out, color.g());
    writeHexByte(out, color.b());
    writeHexByte(out, color.a());
    return out << std::dec << std::setfill(' ');
}

std::istream& operator>>(std::istream& in, Color& color)
{
    char first;
    if (!(in >> first)) return in;

    if (first == '#') {
        // Not read with >>, which would skip blanks after the '#' and so accept "# ff0000", and
        // would make the step back below too short.
        const std::string word = readWord(in);
        if (word.size() != 6 && word.size() != 8) {
            // The extra 1 is for the '#' itself.
            in.seekg(-static_cast<std::streamoff>(word.size() + 1), std::ios_base::cur);
            return in;
        }
        color.setRed(hexPair(word, 0));
        color.setGreen(hexPair(word, 2));
        color.setBlue(hexPair(word, 4));
        color.setAlpha(word.size() == 8 ? hexPair(word, 6) : 0xFF);
        return in;
    }

    // The first character belongs to the name, so it is put back before the whole word is read.
    in.unget();
    std::string word;
    in >> word;
    for (const NamedColor& named : namedColors) {
        if (named.name == word) {
            color = named.color;
            return in;
        }
    }
    // Goes back to the start of the word; white space skipped before it stays consumed.
    in.seekg(-static_cast<std::streamoff>(word.size()), std::ios_base::cur);
    return in;
}
