/*
 * Turns a QvbmFile into nested nodes, working from the leaves up: items go into tiles, tiles into
 * areas, and areas, towns and waypoints into the map data node under the root. Each helper returns
 * finished nodes as a string, which its caller joins and hands on as children. floorMap fills the
 * same structure with a regular floor for qvbmFile to write.
 */
#include "tools/fixturegen/QvbmFixture.h"

#include "tools/fixturegen/Bytes.h"

namespace fixturegen
{

namespace
{

enum Node : unsigned {
    MapData = 2,
    TileArea = 4,
    PlainTile = 5,
    Towns = 12,
    Town = 13,
    HouseTile = 14,
    Waypoints = 15,
    Waypoint = 16
};
constexpr unsigned AreaSide = 256;

// The data is the offset in the area, the house id if there is one, then the attributes. These
// carry no length, so a value must have the size its code implies.
std::string tileNode(const QvbmTile& tile)
{
    std::string data = u8Value(tile.dx) + u8Value(tile.dy);
    if (tile.houseId) data += u32Value(*tile.houseId);
    for (const ItemAttribute& attribute : tile.attributes)
        data += u8Value(unsigned(attribute.code)) + attribute.value;
    std::string inside;
    for (const ItemNode& item : tile.items)
        inside += itemNode(item);
    // A type override changes the type alone: a tile with a house id and type 5 still holds the
    // four id bytes.
    return treeNode(tile.type.value_or(tile.houseId ? HouseTile : PlainTile), data, inside);
}

std::string areaNode(const QvbmArea& area)
{
    std::string inside;
    for (const QvbmTile& tile : area.tiles)
        inside += tileNode(tile);
    return treeNode(TileArea, positionValue(area.x, area.y, area.z), inside);
}

std::string townsNode(const std::vector<QvbmTown>& towns)
{
    std::string inside;
    for (const QvbmTown& town : towns)
        inside += treeNode(Town, u32Value(town.id) + textValue(town.name) + positionValue(town.x, town.y, town.z));
    return treeNode(Towns, "", inside);
}

std::string waypointsNode(const std::vector<QvbmWaypoint>& waypoints)
{
    std::string inside;
    for (const QvbmWaypoint& waypoint : waypoints)
        inside += treeNode(Waypoint, textValue(waypoint.name) + positionValue(waypoint.x, waypoint.y, waypoint.z));
    return treeNode(Waypoints, "", inside);
}

} // namespace

ItemAttribute tileFlags(std::uint32_t flags)
{
    return {3, u32Value(flags)};
}

ItemAttribute tileItem(std::uint16_t serverId)
{
    return {9, u16Value(serverId)};
}

std::string qvbmFile(const QvbmFile& file)
{
    std::string texts;
    for (const QvbmText& text : file.texts)
        texts += u8Value(unsigned(text.code)) + textValue(text.text);
    std::string children;
    for (const QvbmArea& area : file.areas)
        children += areaNode(area);
    // A list that is set but empty still writes its node; an unset one writes none.
    if (file.towns) children += townsNode(*file.towns);
    if (file.waypoints) children += waypointsNode(*file.waypoints);
    // These are appended as they are, so each must be encoded already, start and end bytes
    // included.
    for (const std::string& node : file.moreNodes)
        children += node;

    const std::string root = u32Value(file.version) + u16Value(file.width) + u16Value(file.height) +
                             u32Value(file.major) + u32Value(file.minor);
    return file.identifier +
           treeNode(unsigned(file.rootType), root, treeNode(unsigned(file.mapDataType), texts, children));
}

// Width and height are written in 16 bits by qvbmFile. If either is 0 the map has no areas.
QvbmFile floorMap(unsigned width, unsigned height, std::uint16_t groundServerId, std::uint16_t itemServerId)
{
    QvbmFile file;
    file.width = width;
    file.height = height;
    file.texts = {{1, "a generated floor"}};
    for (unsigned areaY = 0; areaY < height; areaY += AreaSide) {
        for (unsigned areaX = 0; areaX < width; areaX += AreaSide) {
            QvbmArea area{areaX, areaY, 7, {}};
            // The second condition cuts the areas at the right and bottom edges. A 300 × 10 map
            // gets areas at x 0 and 256 with 2560 and 440 tiles. Offsets stay within 0 to 255, as
            // each is written as one byte.
            for (unsigned dy = 0; dy < AreaSide && areaY + dy < height; ++dy)
                for (unsigned dx = 0; dx < AreaSide && areaX + dx < width; ++dx)
                    area.tiles.push_back(
                        QvbmTile{dx,
                                 dy,
                                 std::nullopt,
                                 {tileItem(groundServerId)},
                                 {ItemNode{6, itemServerId, {{15, u8Value(1)}, {22, u16Value(1)}}, {}}},
                                 std::nullopt});
            file.areas.push_back(std::move(area));
        }
    }
    return file;
}

} // namespace fixturegen
