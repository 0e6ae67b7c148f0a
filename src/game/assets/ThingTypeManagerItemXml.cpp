/*
 * Lays names, descriptions and categories from the item XML over the item types the binary tree
 * gave. loadXml walks the "item" elements, the helpers turn each one's id attributes into
 * inclusive ranges, and parseItemTypes hands every id of a range to parseItemType, which writes to
 * the item type. The helpers keep two outcomes apart: an empty list means there is nothing to
 * apply and passes silently, while nullopt means the ids do not read, which loadXml logs before
 * going on with the next item.
 */
#include "game/assets/ThingTypeManager.h"

#include "foundation/Logger.h"
#include "foundation/ResourceManager.h"
#include "foundation/stdext/format.h"
#include "foundation/stdext/string.h"

#include <tinyxml.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace
{

using IdRange = std::pair<uint32, uint32>;

// Kept in 32 bits so that ids past the 16-bit range can be compared before they are narrowed.
constexpr uint32 LastItemId = std::numeric_limits<uint16>::max();
constexpr std::string_view Blanks = " \t\r\n";

std::string attributeOf(const TiXmlElement& element, const char* name)
{
    const char* value = element.Attribute(name);
    return value ? value : "";
}

// Keys and type values go through here because the tables below are matched exactly and in lower
// case; names and descriptions keep their case by using attributeOf.
std::string lowerAttributeOf(const TiXmlElement& element, const char* name)
{
    std::string value = attributeOf(element, name);
    stdext::to_lower(value);
    return value;
}

// Decimal digits, blanks around them allowed; numbers past 32 bits stop at the largest.
std::optional<uint32> numberOf(std::string_view text)
{
    text = stdext::trim_view(text, [](char c) { return Blanks.find(c) != std::string_view::npos; });
    if (text.empty()) return std::nullopt;
    uint64 value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        // Clamping at each digit keeps the next product below 2^36, so no length of input
        // overflows the 64-bit value.
        value = std::min<uint64>(value * 10 + uint64(c - '0'), std::numeric_limits<uint32>::max());
    }
    return uint32(value);
}

// The number the "id" starts with; 0 when it starts with none.
uint32 leadingNumberOf(const std::string& text)
{
    const size_t begin = text.find_first_not_of(Blanks);
    if (begin == std::string::npos) return 0;
    const size_t end = text.find_first_not_of("0123456789", begin);
    // Text that starts with no digit makes end equal begin, and the empty piece reads as 0. Digits
    // up to the end leave end at npos, where substr stops at the end of the text. "100;200-202"
    // gives 100.
    return numberOf(std::string_view(text).substr(begin, end - begin)).value_or(0);
}

// One piece that does not read discards the whole list, so a pair can never shift against its
// partner.
std::optional<std::vector<uint32>> numbersOf(const std::string& text)
{
    std::vector<uint32> numbers;
    for (const std::string& piece : stdext::split(text, ";")) {
        const std::optional<uint32> number = numberOf(piece);
        if (!number) return std::nullopt;
        numbers.push_back(*number);
    }
    return numbers;
}

// "100;200-202": single ids and ranges
std::optional<std::vector<IdRange>> rangesOfIds(const std::string& text)
{
    std::vector<IdRange> ranges;
    for (const std::string& piece : stdext::split(text, ";")) {
        const std::vector<std::string> ends = stdext::split(piece, "-");
        if (ends.size() > 2) return std::nullopt;
        // A single id has one piece, so front and back are the same and "100" becomes 100-100.
        // "200-202" has two, and "1-2-3" was refused above.
        const std::optional<uint32> from = numberOf(ends.front()), to = numberOf(ends.back());
        if (!from || !to) return std::nullopt;
        ranges.emplace_back(*from, *to);
    }
    return ranges;
}

// "fromid" 1;10 with "toid" 3;11: the pairs' ranges, none when the lists differ in length or the
// first starts at 0
std::optional<std::vector<IdRange>> rangesOfPairs(const std::string& fromText, const std::string& toText)
{
    const std::optional<std::vector<uint32>> from = numbersOf(fromText);
    if (!from) return std::nullopt;
    std::vector<IdRange> ranges;
    // Tested before "toid" is read, so a list starting at 0 is passed over silently even when
    // "toid" would not read.
    if (from->front() == 0) return ranges;
    const std::optional<std::vector<uint32>> to = numbersOf(toText);
    if (!to) return std::nullopt;
    if (from->size() != to->size()) return ranges;
    // Pairs go by position: 1;10 with 3;11 gives 1-3 and 10-11.
    for (size_t i = 0; i < from->size(); ++i)
        ranges.emplace_back((*from)[i], (*to)[i]);
    return ranges;
}

// the ranges of an item, none for an item without ids; nothing when the ids do not read
std::optional<std::vector<IdRange>> rangesOf(const TiXmlElement& item)
{
    const std::string ids = attributeOf(item, "id");
    // An "id" that starts with a number other than 0 wins over "fromid". From there on it has to
    // read in full: "100;x" comes back as nullopt and is logged, while "x" alone falls through to
    // "fromid".
    if (leadingNumberOf(ids) != 0) return rangesOfIds(ids);
    if (!item.Attribute("fromid")) return std::vector<IdRange>();
    return rangesOfPairs(attributeOf(item, "fromid"), attributeOf(item, "toid"));
}

using Categories = std::pair<std::string_view, ItemCategory>[4];

// the keys that give an item its group, and the values of the key "type" that do
constexpr Categories CategoryKeys = {{"weapontype", ItemCategoryWeapon},
                                     {"ammotype", ItemCategoryAmmunition},
                                     {"armor", ItemCategoryArmor},
                                     {"charges", ItemCategoryCharges}};
constexpr Categories CategoryTypes = {{"key", ItemCategoryKey},
                                      {"magicfield", ItemCategoryMagicField},
                                      {"teleport", ItemCategoryTeleport},
                                      {"door", ItemCategoryDoor}};

// A text outside the table gives nullopt, which leaves the item's category as it was.
std::optional<ItemCategory> categoryOf(const Categories& categories, const std::string& name)
{
    for (const auto& [text, category] : categories)
        if (text == name) return category;
    return std::nullopt;
}

} // namespace

void ThingTypeManager::loadXml(const std::string& file)
{
    try {
        // Thrown inside the try, so a wrong load order ends in the log like a parse error and does
        // not reach the caller.
        if (!m_qvbLoaded) throw stdext::exception("QVB must be loaded before XML");
        TiXmlDocument doc;
        doc.Parse(g_resources.readFileContents(file).c_str());
        if (doc.Error()) throw stdext::exception(stdext::format("failed to parse '%s': '%s'", file, doc.ErrorDesc()));
        const TiXmlElement* root = doc.FirstChildElement();
        if (!root || root->ValueStr() != "items") throw stdext::exception("invalid root tag name");
        // Only direct children of the root named "item" are visited; other elements are stepped
        // over.
        for (const TiXmlElement* item = root->FirstChildElement("item"); item;
             item = item->NextSiblingElement("item")) {
            const std::optional<std::vector<IdRange>> ranges = rangesOf(*item);
            if (!ranges) {
                g_logger.error(stdext::format("invalid item ids in '%s': id '%s', fromid '%s', toid '%s'", file,
                                              stdext::log_excerpt(attributeOf(*item, "id")),
                                              stdext::log_excerpt(attributeOf(*item, "fromid")),
                                              stdext::log_excerpt(attributeOf(*item, "toid"))));
                continue;
            }
            for (const auto& [from, to] : *ranges)
                parseItemTypes(from, to, *item);
        }
        doc.Clear();
        g_logger.debug("items.xml read successfully.");
    } catch (const std::exception& e) {
        g_logger.error(stdext::format("Failed to load '%s' (XML file): %s", file, e.what()));
    }
}

void ThingTypeManager::parseItemTypes(uint32 from, uint32 to, const TiXmlElement& element)
{
    // This only reports; the loop bound does the cutting. 65530-70000 applies 65530 to 65535, and
    // a range starting past 65535 applies nothing.
    if (to > LastItemId) g_logger.error(stdext::format("item XML range %u-%u cut at 65535", from, to));
    // The counter is 32 bits wide so that it can pass 65535 and end the loop; a 16-bit one would
    // wrap to 0. A reversed range such as 202-200 runs no step.
    for (uint32 id = from; id <= std::min(to, LastItemId); ++id)
        parseItemType(uint16(id), element);
}

void ThingTypeManager::parseItemType(uint16 serverId, const TiXmlElement& element)
{
    ItemTypePtr type;
    if (const std::optional<uint16> id = offsetItemId(serverId)) {
        // the item under its own id, made when the binary tree gave none
        type = *id < m_itemTypes.size() ? m_itemTypes[*id] : m_nullItemType;
        // The null item type is one shared object standing in many slots, recognised by its
        // pointer. Writing a name to it would show up in all of them, so a new item type is made
        // first.
        if (type == m_nullItemType) {
            type = ItemTypePtr(new ItemType);
            // Set before addItemType, which takes the slot from the server id.
            type->setServerId(*id);
            addItemType(type);
        }
    } else {
        type = getItemType(serverId);
        if (type == m_nullItemType) return;
    }

    // Written even when the attribute is missing, which leaves an empty name. When several items
    // cover the same id, the last one in the file decides.
    type->setName(attributeOf(element, "name"));
    for (const TiXmlElement* child = element.FirstChildElement(); child; child = child->NextSiblingElement()) {
        const std::string key = lowerAttributeOf(*child, "key");
        std::optional<ItemCategory> category;
        if (key == "description")
            type->setDescription(attributeOf(*child, "value"));
        else if (key == "type")
            category = categoryOf(CategoryTypes, lowerAttributeOf(*child, "value"));
        else
            category = categoryOf(CategoryKeys, key);
        // Each child starts without a category, so one that matches nothing keeps the earlier
        // choice and the last match wins: "armor" followed by "charges" ends as
        // ItemCategoryCharges.
        if (category) type->setCategory(*category);
    }
}
