#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Thing-type files in the layout of any client version, written from a plain description.
namespace fixturegen
{

// How a file is laid out: the client version numbers the attributes and decides the pattern z
// byte and the displacement's values; the two switches are the game features 18 and 59.
struct Layout {
    int version = 860;
    bool spriteIdsU32 = false;
    bool animationBlock = false;

    // the switches as the version sets them
    static Layout of(int version);
};

// One attribute by the client's own number (not the file's). values: one for the 16-bit ones,
// intensity and colour of a light, x and y of a displacement, category, trade-as, show-as,
// restrict-vocation and required level of market data, whose name is text. fileCode: the code
// to write in place of the lowest that the version maps to the attribute.
struct Attribute {
    Attribute(int attr, std::vector<int> values = {}, std::string text = {}, int fileCode = -1)
        : attr(attr), values(std::move(values)), text(std::move(text)), fileCode(fileCode)
    {
    }

    int attr;
    std::vector<int> values;
    std::string text;
    int fileCode;
};

struct Animation {
    // 0 asynchronous
    int mode = 1;
    std::int32_t loopCount = 0;
    int startPhase = 0;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> durations;
};

// One record. The sprite ids are written as they are, however many the counts ask for.
struct Thing {
    std::vector<Attribute> attributes;
    int width = 1;
    int height = 1;
    int realSize = 32;
    int layers = 1;
    int patternX = 1;
    int patternY = 1;
    int patternZ = 1;
    int phases = 1;
    Animation animation;
    std::vector<std::uint32_t> sprites;

    // one sprite id per cell, from the first
    Thing& withSprites(std::uint32_t first);
    std::size_t spriteCount() const;
};

// Items from id 100, creatures, effects and missiles from id 1, each list in id order.
struct DatFile {
    std::uint32_t signature = 0x4D51;
    std::array<std::vector<Thing>, 4> things;
};

// What follows an attribute's code: nothing, a 16-bit value, two of them (a light), two signed
// ones from 755 on (a displacement) or market data.
enum class Payload { Flag, U16, Light, Displacement, Market };
Payload payloadOf(int attr);

// The file code the version writes an attribute under, -1 when it has none.
int fileCodeOf(int attr, int version);
// Attributes in ascending order of their number, each under its file code; those the version
// cannot express are left out.
std::string record(const Thing& thing, const Layout& layout);
std::string datFile(const DatFile& file, const Layout& layout);

// Bad files: the first bytes only, a record with too many attributes, one with too many sprites.
std::string truncated(const std::string& file, std::size_t bytes);
// an item whose attribute list holds count stackable flags
Thing flagRepeated(int count);
// an item of 17 × 241 patterns: 4097 sprites
Thing tooManySprites();

// A file of many items with the attributes and sizes files commonly have, the same for a seed.
DatFile manyItems(int count, unsigned seed);

} // namespace fixturegen
