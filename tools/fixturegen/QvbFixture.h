#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Item binary tree files: the signature 0, then the root node with its version attribute and
// one child node per item.
namespace fixturegen
{

struct QvbItem {
    // the node type
    int category = 0;
    std::uint16_t serverId = 0;
    std::uint16_t clientId = 0;
    std::string name;
};

// Each item node carries the attributes 16 (server id), 17 (client id) and 18 (name).
std::string qvbFile(std::uint32_t major, std::uint32_t minor, const std::vector<QvbItem>& items);

} // namespace fixturegen
