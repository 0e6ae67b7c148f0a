#pragma once

#include "tools/fixturegen/ItemNodeFixture.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Map files (QVBM): the identifier, then the root node with the map's size and the item list's
// version, and below it the map data node with its texts, tile areas, towns and waypoints.
// Written byte by byte here, markers escaped, so broken files are as easy to make as good ones.
namespace fixturegen
{

struct QvbmTile {
    unsigned dx = 0;
    unsigned dy = 0;
    // a house tile (node 14) of the house when set, else a plain one (node 5)
    std::optional<std::uint32_t> houseId;
    // codes 3 (flags, 32 bits) and 9 (an item by its server id, 16 bits), or any others
    std::vector<ItemAttribute> attributes;
    std::vector<ItemNode> items;
    // the node type written when set, instead of 5 or 14
    std::optional<unsigned> type;
};

// tile attribute 3 and 9
ItemAttribute tileFlags(std::uint32_t flags);
ItemAttribute tileItem(std::uint16_t serverId);

struct QvbmArea {
    unsigned x = 0;
    unsigned y = 0;
    unsigned z = 7;
    std::vector<QvbmTile> tiles;
};

struct QvbmTown {
    std::uint32_t id = 0;
    std::string name;
    unsigned x = 0;
    unsigned y = 0;
    unsigned z = 7;
};

struct QvbmWaypoint {
    std::string name;
    unsigned x = 0;
    unsigned y = 0;
    unsigned z = 7;
};

struct QvbmText {
    // 1 description, 11 spawns file, 13 houses file
    int code;
    std::string text;
};

struct QvbmFile {
    // four bytes, "QVBM" or zeros for a map the reader takes
    std::string identifier = std::string(4, '\0');
    int rootType = 0;
    std::uint32_t version = 2;
    unsigned width = 0;
    unsigned height = 0;
    std::uint32_t major = 10;
    std::uint32_t minor = 57;
    // the first child's type
    int mapDataType = 2;
    std::vector<QvbmText> texts;
    std::vector<QvbmArea> areas;
    // the towns node and the waypoints node, written after the areas when set
    std::optional<std::vector<QvbmTown>> towns;
    std::optional<std::vector<QvbmWaypoint>> waypoints;
    // whole nodes written last in the map data node
    std::vector<std::string> moreNodes;
};

std::string qvbmFile(const QvbmFile& file);

// A floor of width × height tiles at (0, 0, 7) in areas of 256 × 256, each tile a ground by code
// 9 and one item in a node with its two counts; the map's benchmark loads it.
QvbmFile floorMap(unsigned width, unsigned height, std::uint16_t groundServerId, std::uint16_t itemServerId);

} // namespace fixturegen
