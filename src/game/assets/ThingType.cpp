/*
 * Converts a thing type between its binary record and memory, in the layout of the client version
 * in force, and applies markup overrides to it. A record is a list of attribute codes with their
 * payloads, an end marker, then a body of sizes, patterns, an optional animation block and sprite
 * ids. Reading turns file codes into attributes through the version's code map and writing turns
 * them back, with kindOf naming the payload for both. The two halves must therefore change
 * together, field by field. The index functions near the end locate sprites and frames from the
 * sizes read.
 */
#include "game/assets/ThingType.h"

#include "foundation/stdext/exception.h"
#include "foundation/stdext/format.h"
#include "game/assets/GameVersions.h"

#include <cstdint>

namespace
{

// What follows an attribute's code in the file, and for a number the slot of its value.
enum class Payload { Flag, U16, Int, Light, Displacement, Market };

struct AttributeKind {
    Payload payload;
    int slot = -1;
};

// Reading, writing and numberOf all ask here, so a payload changed here changes in all three. The
// slots must stay distinct and below 8, the size of m_numbers.
AttributeKind kindOf(ThingAttr attr)
{
    switch (attr) {
    case ThingAttrGround:
        return {Payload::U16, 0};
    case ThingAttrWritable:
        return {Payload::U16, 1};
    case ThingAttrWritableOnce:
        return {Payload::U16, 2};
    case ThingAttrMinimapColor:
        return {Payload::U16, 3};
    case ThingAttrLensHelp:
        return {Payload::U16, 4};
    case ThingAttrCloth:
        return {Payload::U16, 5};
    case ThingAttrElevation:
        return {Payload::Int, 6};
    case ThingAttrElevation2:
        return {Payload::Int, 7};
    case ThingAttrLight:
        return {Payload::Light};
    case ThingAttrDisplacement:
        return {Payload::Displacement};
    case ThingAttrMarket:
        return {Payload::Market};
    default:
        return {Payload::Flag};
    }
}

// The client versions whose files number the attributes alike.
enum class CodeLayout { Unmapped, From740, From755, From780, From860, From1010, Count };

// The highest threshold is tested first, so 854 gives From780. Versions below 740 are unmapped and
// their codes are taken as they stand.
CodeLayout layoutOf(int clientVersion)
{
    if (clientVersion >= 1010) return CodeLayout::From1010;
    if (clientVersion >= 860) return CodeLayout::From860;
    if (clientVersion >= 780) return CodeLayout::From780;
    if (clientVersion >= 755) return CodeLayout::From755;
    if (clientVersion >= 740) return CodeLayout::From740;
    return CodeLayout::Unmapped;
}

uint8 attributeOfCode740(uint8 code)
{
    // 0 and from 29 on the codes are the attributes
    static constexpr uint8 Attributes[29] = {0,  2,  3,   4,  5,  7,  6,  8,  9,  10, 11, 12, 13, 14, 15,
                                             16, 21, 252, 30, 25, 24, 21, 28, 20, 26, 17, 18, 19, 27};
    return code < 29 ? Attributes[code] : code;
}

// The attribute a file code stands for; the end marker is never mapped.
uint8 attributeOfCode(uint8 code, CodeLayout layout)
{
    switch (layout) {
    case CodeLayout::From1010:
        // Code 16 is taken by the move flag, so the codes above it lie one higher than their
        // attributes: 17 gives 16, pickupable.
        if (code == 16) return ThingAttrNoMoveAnimation;
        return code > 16 ? code - 1 : code;
    case CodeLayout::From780:
        if (code == 8) return ThingAttrChargeable;
        return code > 8 ? code - 1 : code;
    case CodeLayout::From755:
        return code == 23 ? uint8(ThingAttrFloorChange) : code;
    case CodeLayout::From740:
        return attributeOfCode740(code);
    default:
        return code;
    }
}

// Both directions of one layout's numbering. Where two file codes give one attribute, the
// attribute is written under the lower one.
struct CodeMap {
    std::array<ThingAttr, 255> attributeOf;
    // -1: the layout cannot express the attribute
    std::array<int16, 255> codeOf;
};

const CodeMap& codeMapOf(int clientVersion)
{
    // The maps of all layouts are built together on the first call and only looked up after that.
    static const std::array<CodeMap, size_t(CodeLayout::Count)> maps = [] {
        std::array<CodeMap, size_t(CodeLayout::Count)> built;
        for (size_t layout = 0; layout < built.size(); ++layout) {
            CodeMap& map = built[layout];
            map.codeOf.fill(-1);
            // Counting down lets the lower of two codes overwrite the higher one. In the 740
            // layout code 21 is stored for light first and 16 replaces it, so light is written as
            // 16.
            for (int code = ThingLastAttr - 1; code >= 0; --code) {
                const uint8 attr = attributeOfCode(uint8(code), CodeLayout(layout));
                map.attributeOf[code] = ThingAttr(attr);
                map.codeOf[attr] = int16(code);
            }
        }
        return built;
    }();
    return maps[size_t(layoutOf(clientVersion))];
}

bool hasAnimationBlock(int phases)
{
    return phases > 1 && g_versions.getFeature(Qrv::GameAnimationBlock);
}

// the pattern z byte and the displacement's values came with 755
bool isFrom755(int clientVersion)
{
    return clientVersion >= 755;
}

} // namespace

void ThingType::unserialize(uint16 clientId, ThingCategory category, const FileStreamPtr& fin)
{
    m_null = false;
    m_id = clientId;
    m_category = category;

    const int version = g_versions.getClientVersion();
    const CodeMap& codes = codeMapOf(version);
    // at most 254 attributes come before the end marker
    for (int count = 1;; ++count) {
        const uint8 code = fin->getU8();
        // The marker has to be caught before the lookup: attributeOf has 255 entries, and index
        // 255 would be past its end.
        if (code == ThingLastAttr) break;
        const ThingAttr attr = codes.attributeOf[code];
        readAttribute(attr, fin, version);
        if (count == ThingLastAttr)
            throw stdext::exception(stdext::format("corrupt data (id: %d, category: %d, count: %d, lastAttr: %d)",
                                                   int(m_id), int(m_category), count, int(attr)));
    }
    readBody(fin, version);
}

void ThingType::readAttribute(ThingAttr attr, const FileStreamPtr& fin, int clientVersion)
{
    m_present.set(attr);
    const AttributeKind kind = kindOf(attr);
    switch (kind.payload) {
    case Payload::U16:
        m_numbers[kind.slot] = fin->getU16();
        break;
    case Payload::Int:
        // either elevation code replaces the field
        m_elevation = fin->getU16();
        m_numbers[kind.slot] = m_elevation;
        break;
    case Payload::Light:
        m_light.intensity = uint8(fin->getU16());
        m_light.color = uint8(fin->getU16());
        break;
    case Payload::Displacement:
        if (isFrom755(clientVersion)) {
            m_displacement.x = fin->get16();
            m_displacement.y = fin->get16();
        } else {
            // Older files hold no bytes for it, so nothing may be read here or the next code would
            // be lost.
            m_displacement = Point(8, 8);
        }
        break;
    case Payload::Market:
        m_market.category = fin->getU16();
        m_market.tradeAs = fin->getU16();
        m_market.showAs = fin->getU16();
        m_market.name = fin->getString();
        m_market.restrictVocation = fin->getU16();
        m_market.requiredLevel = fin->getU16();
        break;
    case Payload::Flag:
        break;
    }
}

void ThingType::readBody(const FileStreamPtr& fin, int clientVersion)
{
    const int width = fin->getU8();
    const int height = fin->getU8();
    m_size = Size(width, height);
    // The byte exists only for things larger than one cell; reading it for a 1x1 thing would shift
    // all that follows.
    if (width > 1 || height > 1) m_realSize = fin->getU8();
    m_layers = fin->getU8();
    m_numPatternX = fin->getU8();
    m_numPatternY = fin->getU8();
    // One, not zero, as the value is a factor of the sprite count below.
    m_numPatternZ = isFrom755(clientVersion) ? fin->getU8() : 1;
    m_animationPhases = fin->getU8();

    if (hasAnimationBlock(m_animationPhases)) {
        m_async = fin->getU8() == 0;
        m_loopCount = fin->get32();
        m_startPhase = fin->getU8();
        m_phaseDurations.clear();
        m_phaseDurations.reserve(m_animationPhases);
        for (int phase = 0; phase < m_animationPhases; ++phase) {
            // Read in a statement of its own, because C++ leaves open the order in which two
            // arguments of one call are evaluated, and the two times could change places.
            const uint32 shortest = fin->getU32();
            m_phaseDurations.emplace_back(shortest, fin->getU32());
        }
    }

    // Seven factors of at most 255 fit into 64 bits, where a 32-bit product could wrap to a small
    // number and pass the limit. A 2x2 thing with one layer, 4x1x1 patterns and 3 phases has 48
    // ids.
    const uint64 count =
        uint64(width) * height * m_layers * m_numPatternX * m_numPatternY * m_numPatternZ * m_animationPhases;
    // Checked before the ids are allocated, so a corrupt size cannot ask for a huge array.
    if (count > MaxSprites) throw stdext::exception("a thing type has more than 4096 sprites");
    m_spritesIndex.reset(count);
    uint32* ids = m_spritesIndex.data();
    if (g_versions.getFeature(Qrv::GameSpriteIdsU32)) {
        for (uint64 i = 0; i < count; ++i)
            ids[i] = fin->getU32();
    } else {
        for (uint64 i = 0; i < count; ++i)
            ids[i] = fin->getU16();
    }
}

void ThingType::serialize(const FileStreamPtr& fin) const
{
    const int version = g_versions.getClientVersion();
    const CodeMap& codes = codeMapOf(version);
    // Attributes go out in ascending order, whatever order they were read in. Those without a code
    // are dropped: in the 755 layout code 23 means floor change, so translucent has none.
    for (size_t attr = 0; attr < codes.codeOf.size(); ++attr) {
        if (!m_present.test(attr) || codes.codeOf[attr] < 0) continue;
        fin->addU8(uint8(codes.codeOf[attr]));
        writeAttribute(ThingAttr(attr), fin, version);
    }
    fin->addU8(ThingLastAttr);
    writeBody(fin, version);
}

void ThingType::writeAttribute(ThingAttr attr, const FileStreamPtr& fin, int clientVersion) const
{
    switch (kindOf(attr).payload) {
    case Payload::U16:
    case Payload::Int:
        fin->addU16(uint16(numberOf(attr)));
        break;
    case Payload::Light:
        fin->addU16(m_light.intensity);
        fin->addU16(m_light.color);
        break;
    case Payload::Displacement:
        // A displacement before 755 is written as its code alone, matching the read side.
        if (isFrom755(clientVersion)) {
            fin->add16(int16(m_displacement.x));
            fin->add16(int16(m_displacement.y));
        }
        break;
    case Payload::Market:
        fin->addU16(uint16(m_market.category));
        fin->addU16(m_market.tradeAs);
        fin->addU16(m_market.showAs);
        fin->addString(m_market.name);
        fin->addU16(m_market.restrictVocation);
        fin->addU16(m_market.requiredLevel);
        break;
    case Payload::Flag:
        break;
    }
}

void ThingType::writeBody(const FileStreamPtr& fin, int clientVersion) const
{
    fin->addU8(uint8(m_size.width()));
    fin->addU8(uint8(m_size.height()));
    if (m_size.width() > 1 || m_size.height() > 1) fin->addU8(uint8(m_realSize));
    fin->addU8(uint8(m_layers));
    fin->addU8(uint8(m_numPatternX));
    fin->addU8(uint8(m_numPatternY));
    if (isFrom755(clientVersion)) fin->addU8(uint8(m_numPatternZ));
    fin->addU8(uint8(m_animationPhases));

    if (hasAnimationBlock(m_animationPhases)) {
        fin->addU8(m_async ? 0 : 1);
        fin->add32(m_loopCount);
        fin->addU8(uint8(m_startPhase));
        // a file read without the block has no durations: its phases are written as unknown, 0
        for (int phase = 0; phase < m_animationPhases; ++phase) {
            const bool known = size_t(phase) < m_phaseDurations.size();
            fin->addU32(known ? m_phaseDurations[phase].first : 0);
            fin->addU32(known ? m_phaseDurations[phase].second : 0);
        }
    }

    const bool wide = g_versions.getFeature(Qrv::GameSpriteIdsU32);
    for (uint32 id : m_spritesIndex) {
        if (wide)
            fin->addU32(id);
        else
            fin->addU16(uint16(id));
    }
}

void ThingType::unserializeQvml(const QVMLNodePtr& node)
{
    for (const QVMLNodePtr& child : node->children()) {
        const std::string tag = child->tag();
        if (tag == "opacity") {
            m_opacity = child->valueAs<float>();
        } else if (tag == "notprewalkable") {
            m_notPreWalkable = child->valueAs<bool>();
            // Marked present even for false: hasAttr then tells that an override exists, and
            // getAttr as bool gives its value.
            m_present.set(ThingAttrNotPreWalkable);
        } else if (tag == "image") {
            m_customImage = child->valueAs<std::string>();
        } else if (tag == "full-ground") {
            // This value sets or clears the flag itself, so false takes away a flag read from the
            // file.
            m_present.set(ThingAttrFullGround, child->valueAs<bool>());
        }
    }
}

int ThingType::getSpriteIndex(int w, int h, int layer, int xPattern, int yPattern, int zPattern, int phase) const
{
    // The phase wraps, so 5 of 3 phases is 2; with no phases the modulo by zero is avoided.
    const int p = m_animationPhases > 0 ? phase % m_animationPhases : 0;
    // With a 2x2 size, one layer and 4x1x1 patterns a phase has 16 ids. Column 1, row 0, x pattern
    // 2 of phase 1 is 16 + 2 * 4 + 1 = 25. Only the phase is wrapped; callers have to keep the
    // other coordinates within their counts.
    return w + m_size.width() *
                   (h + m_size.height() *
                            (layer +
                             m_layers * (xPattern +
                                         m_numPatternX * (yPattern + m_numPatternY * (zPattern + m_numPatternZ * p)))));
}

int ThingType::getTextureIndex(int layer, int xPattern, int yPattern, int zPattern) const
{
    // The layer varies slowest here, unlike in the sprite ids. With 4x3x2 patterns a layer has 24
    // frames, so layer 1, x 2, y 1, z 0 is 24 + 4 + 2 = 30.
    return ((layer * m_numPatternZ + zPattern) * m_numPatternY + yPattern) * m_numPatternX + xPattern;
}

void ThingType::setDrawOffset(int direction, const Point& offset)
{
    // The casts give std::clamp one type for all its arguments; an offset of 600 is stored as 512.
    m_drawOffsets[offsetIndex(direction)] = Point(std::clamp(offset.x, -int(MaxDrawOffset), int(MaxDrawOffset)),
                                                  std::clamp(offset.y, -int(MaxDrawOffset), int(MaxDrawOffset)));
}

int ThingType::numberOf(ThingAttr attr) const
{
    const int slot = kindOf(attr).slot;
    return slot < 0 ? 0 : m_numbers[slot];
}

uint16 ThingType::getMaxTextLength() const
{
    // A write-once limit wins over a writable one; a thing with neither gives 0, the default of
    // getAttr.
    return hasAttr(ThingAttrWritableOnce) ? getAttr<uint16>(ThingAttrWritableOnce) : getAttr<uint16>(ThingAttrWritable);
}
