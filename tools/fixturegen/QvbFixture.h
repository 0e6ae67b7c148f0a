#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Item binary tree files: the signature, then the root node with its flags and version attribute
// and one child node per item. Written byte by byte here, markers escaped.
namespace fixturegen
{

// An attribute of an item node: the code byte, a 16-bit length and the payload.
struct QvbAttribute {
    int code;
    std::string payload;
    // the length written; the payload's size when negative
    int length = -1;
};

struct QvbItem {
    // the node type
    int category = 0;
    std::vector<QvbAttribute> attributes;
    std::uint32_t flags = 0;
    // bytes after the attributes as they are: a code 0 or 255 that ends them, or anything
    std::string trailer;
};

// The usual item node: 16 (server id), 17 (client id) and 18 (name).
QvbItem qvbItem(int category, std::uint16_t serverId, std::uint16_t clientId, const std::string& name);

struct QvbRoot {
    std::uint32_t signature = 0;
    std::uint32_t flags = 0;
    // the attribute byte after the flags: 1 is followed by the version's length and 140 bytes
    int attribute = 1;
    std::uint16_t versionLength = 140;
    std::uint32_t major = 3;
    std::uint32_t minor = 57;
};

std::string qvbFile(const QvbRoot& root, const std::vector<QvbItem>& items);

} // namespace fixturegen
