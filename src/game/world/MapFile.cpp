#include "foundation/BinaryTree.h"
#include "foundation/Logger.h"
#include "foundation/ResourceManager.h"
#include "foundation/stdext/cast.h"
#include "foundation/stdext/format.h"
#include "foundation/stdext/string.h"
#include "game/assets/ThingTypeManager.h"
#include "game/world/House.h"
#include "game/world/HouseManager.h"
#include "game/world/Item.h"
#include "game/world/Map.h"
#include "game/world/MapFileArea.h"
#include "game/world/Tile.h"
#include "game/world/Town.h"
#include "game/world/TownManager.h"
#include "game/world/WorldFile.h"

#include <cstring>

// The map file (QVBM): an identifier, then one binary tree whose root holds the map's size and
// the item list's version, with one map data node below it for the description, the names of
// the houses and spawns files, the tile areas, the towns and the waypoints.
namespace
{

enum MapNode : uint8 {
    NodeRoot = 0,
    NodeMapData = 2,
    NodeTileArea = 4,
    NodeTile = 5,
    NodeItem = 6,
    NodeTowns = 12,
    NodeTown = 13,
    NodeHouseTile = 14,
    NodeWaypoints = 15,
    NodeWaypoint = 16
};
enum MapDataAttr : uint8 { AttrDescription = 1, AttrSpawnFile = 11, AttrHouseFile = 13 };
enum TileAttr : uint8 { TileAttrFlags = 3, TileAttrItem = 9 };

constexpr uint32 MaxVersion = 3;
// from this version on the file holds waypoints
constexpr uint32 WaypointsVersion = 2;
// the item list's major version from which the writer writes waypoints
constexpr uint32 WaypointsQvbMajor = 10;

[[noreturn]] void fail(const std::string& what)
{
    throw stdext::exception(what);
}

// The zone bits a tile keeps of the flags the file gives: one of the protection, no-PvP and PvP
// zones, and the no-logout and refresh bits.
uint32 zoneBits(uint32 flags)
{
    uint32 zones = 0;
    if (flags & TileProtectionZone)
        zones |= TileProtectionZone;
    else if (flags & TileNoPvpZone)
        zones |= TileNoPvpZone;
    else if (flags & TilePvpZone)
        zones |= TilePvpZone;
    return zones | (flags & (TileNoLogoutZone | TileRefresh));
}

class QvbmReader
{
public:
    QvbmReader(Map& map, const std::string& fileName) : m_map(map), m_fileName(fileName) {}

    void read();
    int tilesWithLostZones() const { return m_lostZones; }

private:
    void readMapData(const BinaryTreePtr& node);
    // a name the file gives for a file beside it
    void readFileName(uint8 code, const std::string& name);
    void readTileArea(const BinaryTreePtr& node);
    void readTile(const BinaryTreePtr& node, const Position& base);
    // the house of a house tile, made when it is new; false for the house id 0, a plain tile
    bool readHouse(const BinaryTreePtr& node, const Position& pos);
    void readItems(const BinaryTreePtr& node, const Position& pos, bool houseTile);
    // by the tile's attribute or in a node alike
    void placeItem(const ItemPtr& item, const Position& pos, bool houseTile);
    void readTowns(const BinaryTreePtr& node);
    void readWaypoints(const BinaryTreePtr& node);

    Map& m_map;
    const std::string m_fileName;
    uint32 m_version = 0;
    int m_lostZones = 0;
};

void QvbmReader::read()
{
    if (!g_things.isQvbLoaded()) fail("QVB isn't loaded yet to load a map.");
    FileStreamPtr file;
    try {
        file = g_resources.openFile(m_fileName);
    } catch (const stdext::exception&) {
        fail(stdext::format("Unable to load map '%s'", stdext::log_excerpt(m_fileName)));
    }
    file->cache();

    char identifier[4];
    if (file->read(identifier, 1, 4) != 4) fail("Could not read file identifier");
    if (std::memcmp(identifier, "QVBM", 4) != 0 && std::memcmp(identifier, "\0\0\0\0", 4) != 0)
        fail(stdext::format("Invalid file identifier detected: %s", std::string(identifier, 4)));

    const BinaryTreePtr root = file->getBinaryTree();
    if (root->getU8() != NodeRoot) fail("could not read root property!");
    m_version = root->getU32();
    if (m_version > MaxVersion) fail(stdext::format("Unknown QVBM version detected: %u.", m_version));
    m_map.setWidth(root->getU16());
    m_map.setHeight(root->getU16());

    // only the low byte of the major version counts
    const uint8 major = root->getU8();
    root->skip(3);
    if (major > g_things.getQvbMajorVersion())
        fail(stdext::format("This map was saved with different QVB version. read %d what it's supposed to be: %d",
                            int(major), int(g_things.getQvbMajorVersion())));
    const uint32 minor = root->getU32();
    if (minor > g_things.getQvbMinorVersion())
        g_logger.warning(stdext::format("This map needs an updated QVB. read %d what it's supposed to be: %d or less",
                                        int(minor), int(g_things.getQvbMinorVersion())));

    const BinaryTreeVec children = root->getChildren();
    if (children.empty() || children.front()->getU8() != NodeMapData) fail("Could not read root data node");
    readMapData(children.front());
    file->close();
}

void QvbmReader::readMapData(const BinaryTreePtr& node)
{
    while (node->canRead()) {
        const uint8 code = node->getU8();
        const std::string text = node->getString();
        if (code == AttrDescription)
            m_map.setDescription(text);
        else if (code == AttrSpawnFile || code == AttrHouseFile)
            readFileName(code, text);
        else
            fail(stdext::format("Invalid attribute '%d'", int(code)));
    }

    for (const BinaryTreePtr& child : node->getChildren()) {
        const uint8 type = child->getU8();
        if (type == NodeTileArea)
            readTileArea(child);
        else if (type == NodeTowns)
            readTowns(child);
        else if (type == NodeWaypoints && m_version >= WaypointsVersion)
            readWaypoints(child);
        else
            fail(stdext::format("Unknown map data node %d", int(type)));
    }
}

void QvbmReader::readFileName(uint8 code, const std::string& name)
{
    const std::size_t slash = m_fileName.find_last_of('/');
    const std::string path = (slash == std::string::npos ? std::string() : m_fileName.substr(0, slash + 1)) + name;
    const bool spawns = code == AttrSpawnFile;
    // scripts save the houses and spawns under this name: it may not lead out of where they write
    if (const std::string refusal = ResourceManager::writeRefusal(path); !refusal.empty()) {
        g_logger.error(stdext::format("Map '%s' names the %s file '%s': %s", stdext::log_excerpt(m_fileName),
                                      spawns ? "spawns" : "houses", stdext::log_excerpt(path), refusal));
        return;
    }
    if (spawns)
        m_map.setSpawnFile(path);
    else
        m_map.setHouseFile(path);
}

void QvbmReader::readTileArea(const BinaryTreePtr& node)
{
    const uint16 x = node->getU16();
    const uint16 y = node->getU16();
    const uint8 z = node->getU8();
    const Position base(x, y, z);
    for (const BinaryTreePtr& child : node->getChildren())
        readTile(child, base);
}

void QvbmReader::readTile(const BinaryTreePtr& node, const Position& base)
{
    const uint8 type = node->getU8();
    if (type != NodeTile && type != NodeHouseTile) fail(stdext::format("invalid node tile type %d", int(type)));
    const uint8 dx = node->getU8();
    const uint8 dy = node->getU8();
    const Position pos(uint16(base.x + dx), uint16(base.y + dy), base.z);

    const bool houseTile = type == NodeHouseTile && readHouse(node, pos);

    // the flags of every code 3 together: what is kept must read back as it is
    uint32 flags = 0;
    while (node->canRead()) {
        const uint8 code = node->getU8();
        if (code == TileAttrFlags) {
            flags |= node->getU32();
        } else if (code == TileAttrItem) {
            placeItem(Item::createQvb(node->getU16()), pos, houseTile);
        } else {
            fail(stdext::format("invalid tile attribute %d at pos %s", int(code), stdext::to_string(pos)));
        }
    }
    readItems(node, pos, houseTile);

    const uint32 zones = zoneBits(flags);
    if (const TilePtr& tile = m_map.getTile(pos)) {
        if (houseTile) tile->setFlag(TileHouse);
        tile->setFlag(zones);
    } else if (zones != 0) {
        ++m_lostZones;
    }
}

bool QvbmReader::readHouse(const BinaryTreePtr& node, const Position& pos)
{
    const uint32 houseId = node->getU32();
    // no tile is marked as the house 0's, so it would not be saved as a house tile again
    if (houseId == 0) {
        g_logger.warning(stdext::format("house tile without house id at pos %s", stdext::to_string(pos)));
        return false;
    }
    HousePtr house = g_houses.getHouse(houseId);
    if (!house) {
        house = HousePtr(new House(houseId, std::string(), Position()));
        g_houses.addHouse(house);
    }
    // a position off the map has no tile to give the house
    if (const TilePtr tile = m_map.getOrCreateTile(pos)) house->setTile(tile);
    return true;
}

void QvbmReader::readItems(const BinaryTreePtr& node, const Position& pos, bool houseTile)
{
    for (const BinaryTreePtr& child : node->getChildren()) {
        if (child->getU8() != NodeItem) fail("invalid item node");
        const ItemPtr item = Item::createQvb(child->getU16());
        // the items inside come with it
        item->unserializeItem(child);
        placeItem(item, pos, houseTile);
    }
}

void QvbmReader::placeItem(const ItemPtr& item, const Position& pos, bool houseTile)
{
    // What may be carried off is no part of a house, also of one that an earlier node of the same
    // square made (it would be saved as the house's and dropped at the next load); a ground stays
    // whatever its type says.
    const TilePtr& tile = m_map.getTile(pos);
    const bool inHouse = houseTile || (tile && tile->isHouseTile());
    if (inHouse && !item->isNotMoveable() && !item->isGround()) {
        g_logger.warning(stdext::format("Moveable item found in house: %d at pos %s - escaping...", int(item->getId()),
                                        stdext::to_string(pos)));
        return;
    }
    m_map.addThing(item, pos, -1);
}

void QvbmReader::readTowns(const BinaryTreePtr& node)
{
    // the list stays sorted also when a town's fault ends the load
    struct Sorted {
        ~Sorted() { g_towns.sort(); }
    } sorted;
    for (const BinaryTreePtr& child : node->getChildren()) {
        if (child->getU8() != NodeTown) fail("invalid town node.");
        const uint32 id = child->getU32();
        const std::string name = child->getString();
        const Position temple = child->getPosition();
        // a town already known keeps what it has
        g_towns.addTown(TownPtr(new Town(id, name, temple)));
    }
}

void QvbmReader::readWaypoints(const BinaryTreePtr& node)
{
    auto& waypoints = m_map.getWaypoints();
    for (const BinaryTreePtr& child : node->getChildren()) {
        if (child->getU8() != NodeWaypoint) fail("invalid waypoint node.");
        const std::string name = child->getString();
        const Position pos = child->getPosition();
        if (pos.isValid() && !name.empty()) waypoints.try_emplace(pos, name);
    }
}

class QvbmWriter
{
public:
    QvbmWriter(const Map& map, const std::string& fileName) : m_map(map), m_fileName(fileName) {}

    void write();

private:
    void writeMapData();
    // the name of a file beside the map, the one the map gives or the map's own name with the
    // suffix; without its directories
    std::string besideName(const std::string& given, const char* suffix) const;
    void writeTiles();
    void writeTile(const TilePtr& tile);
    void writeTowns();
    void writeWaypoints();

    const Map& m_map;
    const std::string m_fileName;
    OutputBinaryTreePtr m_out;
};

void QvbmWriter::write()
{
    const FileStreamPtr file = worldfile::create(m_fileName);
    file->cache();
    file->addU32(0);
    m_out = OutputBinaryTreePtr(new OutputBinaryTree(file));

    const uint32 major = g_things.getQvbMajorVersion();
    const bool waypoints = major >= WaypointsQvbMajor;
    m_out->addU32(waypoints ? WaypointsVersion : 1);
    m_out->addU16(uint16(m_map.getSize().width()));
    m_out->addU16(uint16(m_map.getSize().height()));
    m_out->addU32(major);
    m_out->addU32(g_things.getQvbMinorVersion());

    m_out->startNode(NodeMapData);
    writeMapData();
    writeTiles();
    writeTowns();
    if (waypoints) writeWaypoints();
    m_out->endNode();

    m_out->endNode();
    file->flush();
    file->close();
}

void QvbmWriter::writeMapData()
{
    m_out->addU8(AttrDescription);
    m_out->addString(m_map.getDescription());
    m_out->addU8(AttrSpawnFile);
    m_out->addString(besideName(m_map.getSpawnFile(), "-spawns.xml"));
    m_out->addU8(AttrHouseFile);
    m_out->addString(besideName(m_map.getHouseFile(), "-houses.xml"));
}

std::string QvbmWriter::besideName(const std::string& given, const char* suffix) const
{
    std::string name = given;
    if (name.empty()) {
        const std::string extension = ".qvbm";
        const bool named = m_fileName.ends_with(extension);
        name = (named ? m_fileName.substr(0, m_fileName.size() - extension.size()) : std::string()) + suffix;
    }
    const std::size_t slash = name.find_last_of('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

void QvbmWriter::writeTiles()
{
    MapFileArea area;
    for (int z = 0; z < Map::FloorCount; ++z) {
        for (const TilePtr& tile : m_map.getTiles(z)) {
            if (tile->isEmpty() || !tile->getPosition().isValid()) continue;
            const bool wasOpen = area.isOpen();
            if (area.enter(tile->getPosition())) {
                if (wasOpen) m_out->endNode();
                m_out->startNode(NodeTileArea);
                m_out->addPos(area.getBase());
            }
            writeTile(tile);
        }
    }
    if (area.isOpen()) m_out->endNode();
}

void QvbmWriter::writeTile(const TilePtr& tile)
{
    const Position& pos = tile->getPosition();
    const bool houseTile = tile->isHouseTile();
    m_out->startNode(houseTile ? NodeHouseTile : NodeTile);
    m_out->addPoint(Point(pos.x & 0xFF, pos.y & 0xFF));
    if (houseTile) m_out->addU32(tile->getHouseId());
    if (tile->getFlags() != 0) {
        m_out->addU8(TileAttrFlags);
        m_out->addU32(tile->getFlags());
    }

    const ItemPtr ground = tile->getGround();
    // a ground with nothing but its server id fits in the tile's data; anything more needs a node
    if (ground && !ground->hasAttributes()) {
        m_out->addU8(TileAttrItem);
        m_out->addU16(ground->getServerId());
    } else if (ground) {
        ground->serializeItem(m_out);
    }
    // The reader stacks each item by its priority, and the common ones newest first: those go last
    // to first, so that the stack reads back as it is.
    const ItemVector items = tile->getItems();
    for (const ItemPtr& item : items)
        if (item != ground && Tile::stacksAboveEquals(item->getStackPriority())) item->serializeItem(m_out);
    for (auto it = items.rbegin(); it != items.rend(); ++it)
        if (*it != ground && !Tile::stacksAboveEquals((*it)->getStackPriority())) (*it)->serializeItem(m_out);
    m_out->endNode();
}

void QvbmWriter::writeTowns()
{
    m_out->startNode(NodeTowns);
    for (const TownPtr& town : g_towns.getTowns()) {
        m_out->startNode(NodeTown);
        m_out->addU32(town->getId());
        m_out->addString(town->getName());
        m_out->addPos(town->getPos());
        m_out->endNode();
    }
    m_out->endNode();
}

void QvbmWriter::writeWaypoints()
{
    m_out->startNode(NodeWaypoints);
    for (const auto& [pos, name] : m_map.getWaypoints()) {
        m_out->startNode(NodeWaypoint);
        m_out->addString(name);
        m_out->addPos(pos);
        m_out->endNode();
    }
    m_out->endNode();
}

} // namespace

void Map::loadQvbm(const std::string& fileName)
{
    QvbmReader reader(*this, fileName);
    try {
        reader.read();
    } catch (const stdext::exception& e) {
        g_logger.error(stdext::format("Failed to load '%s': %s", stdext::log_excerpt(fileName), e.what()));
    }
    if (const int lost = reader.tilesWithLostZones())
        g_logger.warning(stdext::format("%d tiles without items lost their zone flags", lost));
}

void Map::saveQvbm(const std::string& fileName)
{
    try {
        QvbmWriter(*this, fileName).write();
    } catch (const stdext::exception& e) {
        g_logger.error(stdext::format("Failed to save '%s': %s", stdext::log_excerpt(fileName), e.what()));
    }
}
