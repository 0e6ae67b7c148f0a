/*
 * Turns a text description into things with sprites, and those into a dat file, a spr file and a
 * JSON manifest that agree with each other. sampleThings walks the categories in order and thingOf
 * reads each node, adding its pictures to one sprite list shared by all things. Sprite ids are
 * places in that list counted from 1, and thing ids follow from the order within a category, so
 * neither list may be reordered afterwards. AttributeKeys ties the three namings together: the
 * description's key, the manifest's name and the number.
 */
#include "tools/fixturegen/SampleThings.h"

#include "foundation/qvml/QVMLDocument.h"
#include "tools/fixturegen/SprFixture.h"

#include <map>
#include <sstream>
#include <stdexcept>

namespace fixturegen
{

namespace
{

// The description's keys of attributes, by the client's numbers, and how many values each has.
struct AttributeKey {
    const char* key;
    const char* manifestName;
    int attr;
    int values;
};

// thingOf goes through this table, so a thing's attributes come in this order, ascending by
// number, however the description lists them. An entry's value count decides how its text is read
// and where the manifest puts it.
const AttributeKey AttributeKeys[] = {
    {"ground", "groundSpeed", 0, 1},
    {"ground-border", "groundBorder", 1, 0},
    {"on-bottom", "onBottom", 2, 0},
    {"on-top", "onTop", 3, 0},
    {"container", "container", 4, 0},
    {"stackable", "stackable", 5, 0},
    {"force-use", "forceUse", 6, 0},
    {"multi-use", "multiUse", 7, 0},
    {"writable", "writable", 8, 1},
    {"writable-once", "writableOnce", 9, 1},
    {"fluid-container", "fluidContainer", 10, 0},
    {"splash", "splash", 11, 0},
    {"not-walkable", "notWalkable", 12, 0},
    {"not-moveable", "notMoveable", 13, 0},
    {"block-projectile", "blockProjectile", 14, 0},
    {"not-pathable", "notPathable", 15, 0},
    {"pickupable", "pickupable", 16, 0},
    {"hangable", "hangable", 17, 0},
    {"rotateable", "rotateable", 20, 0},
    {"light", "light", 21, 2},
    {"translucent", "translucent", 23, 0},
    {"displacement", "displacement", 24, 2},
    {"elevation", "elevation", 25, 1},
    {"lying-corpse", "lyingCorpse", 26, 0},
    {"animate-always", "animateAlways", 27, 0},
    {"minimap-color", "minimapColor", 28, 1},
    {"full-ground", "fullGround", 30, 0},
    {"ignore-look", "ignoreLook", 31, 0},
    {"cloth", "clothSlot", 32, 1},
};

// The index is the category number, used both to read the description and to write the manifest.
const char* const CategoryTags[4] = {"items", "creatures", "effects", "missiles"};

const AttributeKey* attributeKeyOf(int attr)
{
    for (const AttributeKey& key : AttributeKeys)
        if (key.attr == attr) return &key;
    return nullptr;
}

// Stops at the first thing that is not a number: "8 8" gives two, "12,5" only 12, an empty text
// none. Callers check the count.
std::vector<int> numbersOf(const std::string& text)
{
    std::istringstream in(text);
    std::vector<int> numbers;
    for (int number; in >> number;)
        numbers.push_back(number);
    return numbers;
}

int numberOf(const QVMLNodePtr& node, const std::string& key, int fallback)
{
    const QVMLNodePtr child = node->get(key);
    return child ? child->valueAs<int>() : fallback;
}

// "#rrggbb"
Rgba colourOf(const std::string& text)
{
    if (text.size() != 7 || text[0] != '#') throw std::runtime_error("not a colour: " + text);
    const unsigned long value = std::stoul(text.substr(1), nullptr, 16);
    // Each cast keeps the low eight bits: "#336699" shifted by 8 is 0x3366, which leaves 0x66 for
    // green.
    return Rgba{std::uint8_t(value >> 16), std::uint8_t(value >> 8), std::uint8_t(value), 255};
}

// a shade of the colour for each pattern, so the patterns of a thing tell apart
Rgba shaded(Rgba colour, int step)
{
    // Step 0 keeps the colour. A channel of 128 becomes 85 at step 2 and 64 at step 4.
    const auto darker = [step](std::uint8_t channel) { return std::uint8_t(channel * 4 / (4 + step)); };
    return Rgba{darker(colour.r), darker(colour.g), darker(colour.b), colour.a};
}

// The second tone of checkers and gradients is a darker shade of the same colour. The seed matters
// to noise alone.
Picture pictureOf(const std::string& kind, Rgba colour, unsigned seed)
{
    if (kind == "solid") return solid(colour);
    if (kind == "checkers") return checkers(colour, shaded(colour, 2), 8);
    if (kind == "gradient") return gradient(colour, shaded(colour, 4));
    if (kind == "disc") return disc(colour, 12);
    if (kind == "noise") return noise(colour, 24, seed);
    throw std::runtime_error("no such picture: " + kind);
}

// Appends the thing's pictures to sprites, so the order of calls decides the sprite ids. The
// node's tag is the id and must begin with a number, or stoi throws.
SampleThing thingOf(int category, const QVMLNodePtr& node, std::vector<Picture>& sprites)
{
    SampleThing sample;
    sample.category = category;
    sample.id = std::stoi(node->tag());
    sample.name = node->childValueAs<std::string>("name", "");
    Thing& thing = sample.thing;
    for (const AttributeKey& key : AttributeKeys) {
        const QVMLNodePtr child = node->get(key.key);
        if (!child) continue;
        Attribute attribute{key.attr};
        if (key.values > 0) {
            attribute.values = numbersOf(child->value());
            if (int(attribute.values.size()) != key.values)
                throw std::runtime_error(std::string("wrong number of values for ") + key.key);
        } else if (!child->valueAs<bool>()) {
            continue;
        }
        thing.attributes.push_back(attribute);
    }
    const std::vector<int> size = numbersOf(node->childValueAs<std::string>("size", "1 1"));
    const std::vector<int> patterns = numbersOf(node->childValueAs<std::string>("patterns", "1 1 1"));
    if (size.size() != 2 || patterns.size() != 3) throw std::runtime_error("bad size or patterns of " + node->tag());
    thing.width = size[0];
    thing.height = size[1];
    // The longer side in pixels: a thing 1 wide and 2 high gets 64.
    thing.realSize = 32 * std::max(thing.width, thing.height);
    thing.layers = numberOf(node, "layers", 1);
    thing.patternX = patterns[0];
    thing.patternY = patterns[1];
    thing.patternZ = patterns[2];
    thing.phases = numberOf(node, "phases", 1);

    // layer 1 of a creature is its outfit mask; the other sprites shade the colour by pattern
    // and phase
    const Rgba colour = colourOf(node->childValueAs<std::string>("color", "#808080"));
    const std::string kind = node->childValueAs<std::string>("picture", "solid");
    // The first new id is one past the sprites so far. The loop below adds one picture per entry
    // of thing.sprites, which keeps ids and places in step. Sizes, layers, patterns and phases are
    // set before this call, since it is given nothing but the first id.
    thing.withSprites(static_cast<std::uint32_t>(sprites.size() + 1));
    const int cells = thing.width * thing.height;
    for (std::size_t i = 0; i < thing.sprites.size(); ++i) {
        // Cells run fastest, then layers, then patterns and phases. For a 2 × 1 thing with two
        // layers, sprite 5 is layer 5 / 2 % 2 = 0 of variant 5 / 4 = 1.
        const int layer = int(i / cells) % thing.layers;
        const int variant = int(i / (cells * thing.layers));
        const bool mask = category == 1 && layer == 1;
        // The seed takes in the thing's id and the sprite's index, so noise differs between
        // sprites: thing 100, sprite 3 uses 97703.
        sprites.push_back(mask ? outfitMask()
                               : pictureOf(kind, shaded(colour, variant), unsigned(sample.id * 977 + i)));
    }
    return sample;
}

void addThingJson(std::ostringstream& out, const SampleThing& sample)
{
    out << "    {\"id\": " << sample.id << ", \"name\": \"" << sample.name << "\", \"flags\": [";
    const char* separator = "";
    // Attributes with values are gathered here while the flags go straight out, because the flags
    // array has to close before further members can follow. Ground with speed 100 and a ground
    // border gives "flags": ["groundBorder"], "groundSpeed": 100.
    std::ostringstream values;
    for (const Attribute& attribute : sample.thing.attributes) {
        // The lookup must succeed: attributes from thingOf are made out of the same table, and any
        // other number would give null here.
        const AttributeKey* key = attributeKeyOf(attribute.attr);
        if (key->values == 0) {
            out << separator << '"' << key->manifestName << '"';
            separator = ", ";
            continue;
        }
        values << ", \"" << key->manifestName << "\": ";
        if (attribute.values.size() == 1) {
            values << attribute.values[0];
            continue;
        }
        // Two values are the most an entry of the table has.
        values << '[' << attribute.values[0] << ", " << attribute.values[1] << ']';
    }
    out << ']' << values.str() << ", \"sprites\": [";
    for (std::size_t i = 0; i < sample.thing.sprites.size(); ++i)
        out << (i ? ", " : "") << sample.thing.sprites[i];
    out << "]}";
}

} // namespace

std::string SampleThings::datFile() const
{
    DatFile file;
    file.signature = datSignature;
    // Just the thing goes in, without its id or name, so its place within the category has to
    // carry the id.
    for (const SampleThing& sample : things)
        file.things[sample.category].push_back(sample.thing);
    // The qualifier is needed, as the plain name would find this member function instead of the
    // free one.
    return fixturegen::datFile(file, Layout::of(version));
}

std::string SampleThings::sprFile() const
{
    return fixturegen::sprFile(sprSignature, sprites, SprLayout::of(version));
}

std::string SampleThings::manifest() const
{
    std::ostringstream out;
    out << "{\n  \"version\": " << version << ",\n  \"datSignature\": " << datSignature
        << ",\n  \"sprSignature\": " << sprSignature;
    // Goes through all things once per category, so each list keeps their order. A category
    // without things still gets an empty list.
    for (int category = 0; category < 4; ++category) {
        out << ",\n  \"" << CategoryTags[category] << "\": [";
        const char* separator = "\n";
        for (const SampleThing& sample : things) {
            if (sample.category != category) continue;
            out << separator;
            addThingJson(out, sample);
            separator = ",\n";
        }
        out << "\n  ]";
    }
    out << "\n}\n";
    return out.str();
}

// Throws on the first bad node and then returns nothing of what was read before it.
SampleThings sampleThings(const std::string& description)
{
    std::istringstream in(description);
    const QVMLDocumentPtr doc = QVMLDocument::parse(in, "sample things");
    SampleThings sample;
    const QVMLNodePtr dat = doc->at("dat");
    sample.version = dat->childValueAs<int>("version");
    sample.datSignature = static_cast<std::uint32_t>(dat->childValueAs<int>("dat-signature"));
    sample.sprSignature = static_cast<std::uint32_t>(dat->childValueAs<int>("spr-signature"));
    for (int category = 0; category < 4; ++category) {
        const QVMLNodePtr list = doc->get(CategoryTags[category]);
        // A category may be left out of the description.
        if (!list) continue;
        // Items count from 100, the other categories from 1. Items 100, 101 and 103 throw at 103,
        // where 102 was expected; a gap would shift the ids after it in the dat file.
        int expected = category == 0 ? 100 : 1;
        for (const QVMLNodePtr& node : list->children()) {
            SampleThing thing = thingOf(category, node, sample.sprites);
            if (thing.id != expected++) throw std::runtime_error("ids must follow each other: " + node->tag());
            sample.things.push_back(std::move(thing));
        }
    }
    return sample;
}

} // namespace fixturegen
