/*
 * Turns a nested item description into the bytes of a binary-tree node. The value helpers return
 * plain little-endian bytes for use as attribute values; itemNode joins them and treeNode escapes
 * the result, so values must be passed in unescaped.
 */
#include "tools/fixturegen/ItemNodeFixture.h"

#include "tools/fixturegen/Bytes.h"

namespace fixturegen
{

std::string u8Value(unsigned value)
{
    std::string bytes;
    addU8(bytes, value);
    return bytes;
}

std::string u16Value(unsigned value)
{
    std::string bytes;
    addU16(bytes, value);
    return bytes;
}

std::string u32Value(std::uint32_t value)
{
    std::string bytes;
    addU32(bytes, value);
    return bytes;
}

std::string textValue(const std::string& text)
{
    // The length counts bytes and no terminator follows: "ab" becomes 02 00 61 62.
    return u16Value(unsigned(text.size())) + text;
}

std::string positionValue(unsigned x, unsigned y, unsigned z)
{
    return u16Value(x) + u16Value(y) + u8Value(z);
}

std::string itemNode(const ItemNode& node)
{
    std::string data = u16Value(node.serverId);
    // No length stands between code and value, so a reader has to know the width that belongs to
    // each code.
    for (const ItemAttribute& attribute : node.attributes)
        data += u8Value(unsigned(attribute.code)) + attribute.value;
    std::string inside;
    for (const ItemNode& item : node.items)
        inside += itemNode(item);
    // The inner nodes are finished and already escaped, so they go in apart from data; escaping
    // them again would spoil their markers.
    return treeNode(unsigned(node.type), data, inside);
}

std::vector<ItemAttribute> everyKeptItemAttribute()
{
    // a 32-bit value per code whose bytes hold markers
    const auto word = [](int code) { return u32Value(0xFDFE0000u + std::uint32_t(code)); };
    // word(16) is written as 10 00 FE FD, so its last two bytes need escaping, and the low byte
    // tells which code a value came from.
    return {
        {4, u16Value(0xFEFD)},
        {5, u16Value(0x01FF)},
        {6, textValue("a note\xFE")},
        {7, textValue("\xFF described")},
        {8, positionValue(0xFFFE, 1000, 0xFD)},
        {10, u16Value(77)},
        {14, u8Value(0xFE)},
        {16, word(16)},
        {17, u8Value(0xFF)},
        {18, word(18)},
        {19, textValue("nineteen")},
        {20, word(20)},
        {21, word(21)},
        {23, word(23)},
        {30, textValue("thirty")},
        {33, word(33)},
        {34, word(34)},
        {35, word(35)},
        {36, word(36)},
        {37, word(37)},
        {38, word(38)},
        {39, word(39)},
        {41, textValue("")},
        {42, u8Value(42)},
        {43, u8Value(0xFD)},
        {128, word(128)},
    };
}

} // namespace fixturegen
