/*
 * Writes thing descriptions as the bytes of a thing-type file in a chosen layout. datFile puts
 * down the signature and the four counts, then a record for each thing. record sorts the
 * attributes, gets each code from fileCodeOf and lets addPayload write what follows it, then adds
 * the sizes, the animation and the sprite ids. The payload's shape comes from the attribute's
 * client number, not from the code written, so a forced fileCode changes the code byte alone. The
 * last functions build things to feed in, both ordinary and excessive ones.
 */
#include "tools/fixturegen/DatFixture.h"

#include "tools/fixturegen/Bytes.h"

#include <algorithm>
#include <map>

namespace fixturegen
{

namespace
{

// The codes of the oldest layout that is not numbered like the attributes: attribute -> code.
const std::map<int, int> Codes740 = {{0, 0},   {2, 1},   {3, 2},   {4, 3},    {5, 4},   {7, 5},   {6, 6},
                                     {8, 7},   {9, 8},   {10, 9},  {11, 10},  {12, 11}, {13, 12}, {14, 13},
                                     {15, 14}, {16, 15}, {21, 16}, {252, 17}, {30, 18}, {25, 19}, {24, 20},
                                     {28, 22}, {20, 23}, {26, 24}, {17, 25},  {18, 26}, {19, 27}, {27, 28}};

// attributes 1, 22 and 23 have no code there; from 29 on the rest are written as they are
int code740(int attr)
{
    const auto it = Codes740.find(attr);
    if (it != Codes740.end()) return it->second;
    return attr >= 29 ? attr : -1;
}

void addPayload(std::string& out, const Attribute& a, const Layout& layout)
{
    // A value missing from the list is written as 0, so a short list still yields a payload of
    // full length.
    const auto value = [&a](std::size_t index) { return index < a.values.size() ? a.values[index] : 0; };
    switch (payloadOf(a.attr)) {
    case Payload::U16:
        addU16(out, value(0));
        break;
    case Payload::Light:
        addU16(out, value(0));
        addU16(out, value(1));
        break;
    case Payload::Displacement:
        // Before 755 a displacement is its bare code and the values given are dropped. The mask
        // keeps the two's complement of negative ones: -8 is written as 0xFFF8.
        if (layout.version >= 755) {
            addU16(out, value(0) & 0xFFFF);
            addU16(out, value(1) & 0xFFFF);
        }
        break;
    case Payload::Market:
        addU16(out, value(0));
        addU16(out, value(1));
        addU16(out, value(2));
        // The name sits in the middle of the market data, behind its length, so values 3 and 4
        // follow the text.
        addU16(out, a.text.size());
        out += a.text;
        addU16(out, value(3));
        addU16(out, value(4));
        break;
    case Payload::Flag:
        break;
    }
}

// a small generator of our own: the same numbers on every platform
struct Sequence {
    unsigned state;
    unsigned next(unsigned bound)
    {
        // Unsigned arithmetic wraps, which makes the sequence well defined. The upper half is used
        // because the low bits of such a generator repeat after few steps. bound must not be 0.
        state = state * 1103515245u + 12345u;
        return (state >> 16) % bound;
    }
};

} // namespace

Payload payloadOf(int attr)
{
    switch (attr) {
    case 0:
    case 8:
    case 9:
    case 25:
    case 28:
    case 29:
    case 32:
    case 34:
        return Payload::U16;
    case 21:
        return Payload::Light;
    case 24:
        return Payload::Displacement;
    case 33:
        return Payload::Market;
    default:
        return Payload::Flag;
    }
}

Layout Layout::of(int version)
{
    // The first version with 32-bit sprite ids is thus 960, and the first with the animation block
    // 1050.
    return Layout{version, version > 959, version > 1049};
}

Thing& Thing::withSprites(std::uint32_t first)
{
    // The count is taken from the sizes as they stand now, so set them first; a later change
    // leaves the list as it is.
    sprites.resize(spriteCount());
    for (std::size_t i = 0; i < sprites.size(); ++i)
        sprites[i] = first + static_cast<std::uint32_t>(i);
    return *this;
}

std::size_t Thing::spriteCount() const
{
    return static_cast<std::size_t>(width) * height * layers * patternX * patternY * patternZ * phases;
}

int fileCodeOf(int attr, int version)
{
    // 255 is left out because that byte ends the attribute list in a record.
    if (attr < 0 || attr > 254) return -1;
    if (version >= 1010) {
        // Code 16 belongs to attribute 253 here, so those from 16 up move by one: 15 stays 15, 28
        // becomes 29. Attribute 254 would land on the end mark 255 and has no code.
        if (attr == 253) return 16;
        if (attr == 254) return -1;
        return attr < 16 ? attr : attr + 1;
    }
    if (version >= 860) return attr;
    if (version >= 780) {
        // Code 8 belongs to attribute 254, which pushes 8 and those above it up by one.
        if (attr == 254) return 8;
        return attr < 8 ? attr : attr + 1;
    }
    if (version >= 755) {
        // Attribute 252 takes code 23 in these versions, which leaves attribute 23 without one.
        if (attr == 252) return 23;
        return attr == 23 ? -1 : attr;
    }
    if (version >= 740) return code740(attr);
    return attr;
}

std::string record(const Thing& thing, const Layout& layout)
{
    std::vector<Attribute> attributes = thing.attributes;
    // The sort works on a copy and is stable, so repeated attributes keep the order they were
    // given in.
    std::stable_sort(attributes.begin(), attributes.end(),
                     [](const Attribute& a, const Attribute& b) { return a.attr < b.attr; });
    std::string out;
    for (const Attribute& a : attributes) {
        const int code = a.fileCode >= 0 ? a.fileCode : fileCodeOf(a.attr, layout.version);
        // The payload is skipped along with the code; written alone it would be read as further
        // codes.
        if (code < 0) continue;
        addU8(out, code);
        addPayload(out, a, layout);
    }
    addU8(out, 255);

    addU8(out, thing.width);
    addU8(out, thing.height);
    // The real size is present only for things larger than one cell; a reader expects the layers
    // byte here otherwise.
    if (thing.width > 1 || thing.height > 1) addU8(out, thing.realSize);
    addU8(out, thing.layers);
    addU8(out, thing.patternX);
    addU8(out, thing.patternY);
    if (layout.version >= 755) addU8(out, thing.patternZ);
    addU8(out, thing.phases);
    if (layout.animationBlock && thing.phases > 1) {
        const Animation& animation = thing.animation;
        addU8(out, animation.mode);
        addU32(out, static_cast<std::uint32_t>(animation.loopCount));
        addU8(out, animation.startPhase);
        for (int phase = 0; phase < thing.phases; ++phase) {
            // Phases without a given duration get zeros, so the block keeps its length of 6 + 8 ×
            // phases bytes: 30 for 3 phases.
            const bool known = static_cast<std::size_t>(phase) < animation.durations.size();
            addU32(out, known ? animation.durations[phase].first : 0);
            addU32(out, known ? animation.durations[phase].second : 0);
        }
    }
    for (std::uint32_t id : thing.sprites) {
        if (layout.spriteIdsU32)
            addU32(out, id);
        else
            addU16(out, id & 0xFFFF);
    }
    return out;
}

std::string datFile(const DatFile& file, const Layout& layout)
{
    std::string out;
    addU32(out, file.signature);
    for (std::size_t category = 0; category < file.things.size(); ++category) {
        // The header holds the highest id of each list, not its length: 5 items from id 100 give
        // 104, no items 99, and 5 creatures 5.
        const std::size_t first = category == 0 ? 100 : 1;
        addU16(out, first - 1 + file.things[category].size());
    }
    for (const std::vector<Thing>& things : file.things)
        for (const Thing& thing : things)
            out += record(thing, layout);
    return out;
}

std::string truncated(const std::string& file, std::size_t bytes)
{
    return file.substr(0, std::min(bytes, file.size()));
}

Thing flagRepeated(int count)
{
    Thing thing;
    // record does not merge repeats, so this comes out as count equal code bytes in a row.
    thing.attributes.assign(count, Attribute{5});
    thing.withSprites(1);
    return thing;
}

Thing tooManySprites()
{
    Thing thing;
    // Both factors fit their one-byte fields, yet the product is one more than 4096.
    thing.patternX = 17;
    thing.patternY = 241;
    thing.withSprites(1);
    return thing;
}

DatFile manyItems(int count, unsigned seed)
{
    DatFile file;
    // Each item draws from the same sequence, so one more or one fewer draw changes the items
    // after it.
    Sequence random{seed};
    std::uint32_t sprite = 1;
    for (int i = 0; i < count; ++i) {
        Thing thing;
        switch (random.next(4)) {
        case 0:
            // a ground with its speed and minimap colour, animated now and then
            thing.attributes = {{0, {100 + int(random.next(150))}}, {28, {int(random.next(216))}}};
            thing.patternX = thing.patternY = 4;
            if (random.next(4) == 0) {
                thing.phases = 3;
                thing.animation.durations = {{500, 500}, {500, 600}, {500, 700}};
                thing.attributes.push_back({27});
            }
            break;
        case 1:
            // a pickupable stack
            thing.attributes = {{5}, {16}, {32, {int(random.next(10))}}};
            thing.patternX = 4;
            thing.patternY = 2;
            break;
        case 2:
            // a wall of two cells with a light
            thing.attributes = {{2}, {12}, {13}, {14}, {21, {3, int(random.next(216))}}, {24, {8, 8}}};
            thing.width = 2;
            thing.realSize = 64;
            thing.patternX = 2;
            break;
        default:
            // a container with market data
            thing.attributes = {{4}, {7}, {16}, {33, {3, 2000 + i, 2000 + i, 0, 8}, "bag"}};
            break;
        }
        thing.withSprites(sprite);
        // The next item goes on where this one's ids end: a still ground uses 16 ids, an animated
        // one 48.
        sprite += static_cast<std::uint32_t>(thing.sprites.size());
        file.things[0].push_back(thing);
    }
    return file;
}

} // namespace fixturegen
