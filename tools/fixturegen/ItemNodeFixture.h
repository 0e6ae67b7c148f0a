#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Item nodes of the map file: the node type, the server id and the attributes, each a code byte
// and its value, then the nodes of the items inside. Written byte by byte here, markers escaped.
namespace fixturegen
{

struct ItemAttribute {
    int code;
    // the value's bytes as the node holds them, unescaped
    std::string value;
};

struct ItemNode {
    int type = 6;
    std::uint16_t serverId = 0;
    std::vector<ItemAttribute> attributes;
    // the nodes below this one
    std::vector<ItemNode> items;
};

// values, little-endian
std::string u8Value(unsigned value);
std::string u16Value(unsigned value);
std::string u32Value(std::uint32_t value);
// a 16-bit length and the bytes
std::string textValue(const std::string& text);
std::string positionValue(unsigned x, unsigned y, unsigned z);

// From the node's start byte to its end byte, the nodes inside included.
std::string itemNode(const ItemNode& node);

// One attribute of every code an item keeps, in ascending order, with values whose bytes need
// escaping; the counts (15 and 22) are left to the caller.
std::vector<ItemAttribute> everyKeptItemAttribute();

} // namespace fixturegen
