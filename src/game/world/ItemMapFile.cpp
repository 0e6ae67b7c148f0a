#include "game/world/Item.h"

#include "foundation/Logger.h"
#include "foundation/stdext/exception.h"
#include "foundation/stdext/format.h"

#include <algorithm>
#include <array>

// An item node of the map file: the node type, the server id, then attributes as a code byte
// and a value up to the code 0 or the node's end, and, for an item with the attribute 23, the
// nodes of the items inside it.
namespace
{

constexpr uint8 ItemNode = 6;
constexpr uint8 AttributesEnd = 0;
// the two counts the writer puts first: a byte, and the whole field
constexpr uint8 CountByte = 15;
constexpr uint8 CountWord = 22;
// item levels below the one the map loader reads
constexpr int MaxNesting = 16;

// What follows an attribute's code.
enum class Value : uint8 { Invalid, U8, U16, U32, Text, Position, CountU8, CountU16 };

struct Code {
    uint8 code;
    Value value;
};

constexpr Code Codes[] = {
    {4, Value::U16},       {5, Value::U16},      {6, Value::Text},  {7, Value::Text},     {8, Value::Position},
    {10, Value::U16},      {12, Value::CountU8}, {14, Value::U8},   {15, Value::CountU8}, {16, Value::U32},
    {17, Value::U8},       {18, Value::U32},     {19, Value::Text}, {20, Value::U32},     {21, Value::U32},
    {22, Value::CountU16}, {23, Value::U32},     {30, Value::Text}, {33, Value::U32},     {34, Value::U32},
    {35, Value::U32},      {36, Value::U32},     {37, Value::U32},  {38, Value::U32},     {39, Value::U32},
    {41, Value::Text},     {42, Value::U8},      {43, Value::U8},   {128, Value::U32},
};

const std::array<Value, 256>& valuesByCode()
{
    static const std::array<Value, 256> values = [] {
        std::array<Value, 256> built{};
        for (const Code& code : Codes)
            built[code.code] = code.value;
        return built;
    }();
    return values;
}

bool isStored(Value value)
{
    return value != Value::Invalid && value != Value::CountU8 && value != Value::CountU16;
}

void writeAttribute(const OutputBinaryTreePtr& out, const stdext::packed_attribute_map<uint8>& attribs,
                    const Code& code)
{
    out->addU8(code.code);
    switch (code.value) {
    case Value::U8:
        out->addU8(attribs.get<uint8>(code.code));
        break;
    case Value::U16:
        out->addU16(attribs.get<uint16>(code.code));
        break;
    case Value::U32:
        out->addU32(attribs.get<uint32>(code.code));
        break;
    case Value::Text:
        out->addString(attribs.get<std::string>(code.code));
        break;
    case Value::Position:
        out->addPos(attribs.get<Position>(code.code));
        break;
    default:
        break;
    }
}

} // namespace

void Item::unserializeItem(const BinaryTreePtr& node)
{
    try {
        readNode(node, 0);
    } catch (const stdext::exception& e) {
        g_logger.error(stdext::format("Failed to unserialize QVBM item: %s", e.what()));
    }
}

void Item::readNode(const BinaryTreePtr& node, int depth)
{
    readAttributes(node);
    if (!m_attribs.has(ItemAttrContainerItems)) return;
    for (const BinaryTreePtr& child : node->getChildren()) {
        if (child->getU8() != ItemNode) throw stdext::exception("invalid container item node");
        if (depth == MaxNesting) throw stdext::exception("container nesting too deep");
        const ItemPtr item = createQvb(child->getU16());
        // kept from the start: a failure inside it keeps what was read of it
        addContainerItem(item);
        item->readNode(child, depth + 1);
    }
}

void Item::readAttributes(const BinaryTreePtr& node)
{
    while (node->canRead()) {
        const uint8 code = node->getU8();
        if (code == AttributesEnd) return;
        switch (valuesByCode()[code]) {
        case Value::U8:
            m_attribs.set(code, node->getU8());
            break;
        case Value::U16:
            m_attribs.set(code, node->getU16());
            break;
        case Value::U32:
            m_attribs.set(code, node->getU32());
            break;
        case Value::Text:
            m_attribs.set(code, node->getString());
            break;
        case Value::Position:
            m_attribs.set(code, node->getPosition());
            break;
        case Value::CountU8:
            m_countOrSubType = node->getU8();
            break;
        case Value::CountU16:
            m_countOrSubType = node->getU16();
            break;
        case Value::Invalid:
            throw stdext::exception(stdext::format("invalid item attribute %d", int(code)));
        }
    }
}

void Item::serializeItem(const OutputBinaryTreePtr& out)
{
    writeNode(out, 0);
}

bool Item::hasAttributes() const
{
    return m_attribs.size() != 0 || m_countOrSubType != 1 || holdsItems();
}

bool Item::holdsItems() const
{
    return std::any_of(m_containerItems.begin(), m_containerItems.end(),
                       [](const ItemPtr& item) { return bool(item); });
}

void Item::writeNode(const OutputBinaryTreePtr& out, int depth)
{
    out->startNode(ItemNode);
    out->addU16(m_serverId);
    out->addU8(CountByte);
    out->addU8(uint8(getCount()));
    out->addU8(CountWord);
    out->addU16(m_countOrSubType);

    const bool holding = holdsItems();
    for (const Code& code : Codes) {
        // without the attribute a reader would pass over the items inside
        const bool present = m_attribs.has(code.code) || (code.code == ItemAttrContainerItems && holding);
        if (present && isStored(code.value)) writeAttribute(out, m_attribs, code);
    }

    // as deep as a reader goes, which also ends a container that holds itself
    if (holding && depth == MaxNesting) throw stdext::exception("container nesting too deep");
    // an emptied entry is no item
    for (const ItemPtr& item : m_containerItems)
        if (item) item->writeNode(out, depth + 1);
    out->endNode();
}
