/*
 * Builds map files from descriptions in memory, loads them through g_map and checks the tiles,
 * houses, towns, waypoints and log lines that come out. Items are looked up in the list that
 * loadItems puts into g_things, so the fixture loads that list before a test body runs. The saving
 * tests go the other way: they fill the map by its own calls, save it and compare the bytes with
 * what qvbmFile gives for an expected QvbmFile. Map, houses, towns and item list are global, and a
 * load adds to the towns already there, so state is emptied around tests and between the two loads
 * of a round trip.
 */
#include "game/world/CreatureManager.h"
#include "game/world/House.h"
#include "game/world/HouseManager.h"
#include "game/world/MapFileArea.h"
#include "game/world/Town.h"
#include "game/world/TownManager.h"
#include "support/CaseNames.h"
#include "support/ItemNodes.h"
#include "support/LogCapture.h"
#include "support/MapContents.h"
#include "support/MapFixture.h"
#include "tools/fixturegen/QvbFixture.h"
#include "tools/fixturegen/QvbmFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// The map file: what it reads into the map, houses, towns and waypoints, what it refuses, and
// what it writes, byte by byte against the generator's own writer.
namespace
{

using namespace fixturegen;
using Lines = std::vector<std::string>;

class MapFileTest : public MapFixture
{
public:
    // for the tables
    using MapFixture::Ground;
    using MapFixture::Plain;
    // Keeps the two kinds of id apart, so that code taking one for the other finds a wrong item or
    // none. The files carry server ids, while the map and its warnings speak of client ids.
    static constexpr int ServerIdOffset = 900;
    // Client id 5 becomes 905. The cast wraps for client ids above 64635, which would make two
    // items share a server id.
    static uint16 server(int clientId) { return uint16(clientId + ServerIdOffset); }

protected:
    // The base fixture comes first, since loadItems writes through its directory and fills the
    // item list.
    void SetUp() override
    {
        MapFixture::SetUp();
        g_houses.clear();
        g_towns.init();
        // Major 10 with the minor 57 set in loadItems is what the version tests below measure
        // their files against.
        loadItems(10);
    }
    // Runs the steps of SetUp backwards in spirit: the globals are emptied first, and the base
    // fixture is taken down last.
    void TearDown() override
    {
        g_houses.clear();
        g_towns.init();
        // what the map's cleaning leaves
        g_map.setDescription("");
        // An empty name makes a save derive one from the map's own name, so a name left behind
        // would change the bytes that later saving tests compare.
        g_map.setHouseFile("");
        g_map.setSpawnFile("");
        g_map.setWidth(0);
        g_map.setHeight(0);
        MapFixture::TearDown();
    }

    // every item of the map's things under the server id ServerIdOffset above its client id
    void loadItems(uint32 major)
    {
        // The bound is inclusive: LastItem gets an entry too.
        std::vector<QvbItem> items;
        for (int id = Ground; id <= LastItem; ++id)
            items.push_back(qvbItem(0, uint16(id + ServerIdOffset), uint16(id), "item " + std::to_string(id)));
        QvbRoot root;
        root.major = major;
        root.minor = 57;
        dir.write("items.qvb", qvbFile(root, items));
        // A test may call this again to swap the list, as the version tests do with another major.
        g_things.loadQvb("/items.qvb");
        // A failed assertion returns from this helper alone. During SetUp it still keeps the test
        // body from running, but a body that calls the helper itself goes on.
        ASSERT_TRUE(g_things.isQvbLoaded());
    }

    // an item node as the writer writes it: its counts, then the attributes given
    static ItemNode node(int clientId, std::vector<ItemAttribute> attributes = {}, std::vector<ItemNode> inside = {})
    {
        // The counts go first because the saving tests compare bytes, where the order of
        // attributes matters.
        std::vector<ItemAttribute> all = {{15, u8Value(1)}, {22, u16Value(1)}};
        all.insert(all.end(), attributes.begin(), attributes.end());
        // Type 6 is what the reader takes for an item; the refusal case "item_node" sends 7.
        return ItemNode{6, server(clientId), all, inside};
    }

    // a file of one area at (100, 200, 7) with the tiles
    static QvbmFile oneArea(std::vector<QvbmTile> tiles)
    {
        // Tiles are placed relative to the area's corner: a tile at 1, 2 lands on (101, 202, 7).
        QvbmFile file;
        file.areas = {QvbmArea{100, 200, 7, std::move(tiles)}};
        return file;
    }

    // The name is given without a leading slash; the slash is added for the load, so error texts
    // and derived names show "/map.qvbm". Nothing is emptied beforehand.
    void load(const QvbmFile& file, const std::string& name = "map.qvbm")
    {
        dir.write(name, qvbmFile(file));
        g_map.loadQvbm("/" + name);
    }

    // Gives the ids in the tile's own item order, ground first where there is one. A missing tile
    // and a tile without items both give an empty list, so tests that care about the difference
    // ask getTile as well.
    static std::vector<int> clientIds(const Position& pos)
    {
        std::vector<int> ids;
        if (const TilePtr& tile = g_map.getTile(pos))
            for (const ItemPtr& item : tile->getItems())
                ids.push_back(int(item->getId()));
        return ids;
    }
};

// Runs the same file under both accepted identifiers, the four letters and four zero bytes.
TEST_F(MapFileTest, TilesTakeTheirItemsAndHouseTilesTheirHouse)
{
    // The zero bytes need the count constructor: a string made from a literal would end at the
    // first of them and be empty.
    for (const std::string& identifier : {std::string("QVBM"), std::string(4, '\0')}) {
        // Without this the second round would stack its items onto the tiles of the first.
        g_map.clean();
        g_towns.init();
        // The first tile is plain and keeps its moveable item; the second belongs to house 7,
        // where Fixed stays and Plain is dropped.
        QvbmFile file = oneArea({
            QvbmTile{1, 2, std::nullopt, {tileItem(server(Ground))}, {node(Plain, {{4, u16Value(33)}})}, {}},
            QvbmTile{3, 4, 7u, {tileItem(server(Ground))}, {node(Fixed), node(Plain)}, {}},
        });
        file.identifier = identifier;
        file.width = 640;
        file.height = 480;
        // One text holding a line break comes back as two descriptions.
        file.texts = {{1, "first\nsecond"}};
        LogCapture log;
        load(file);

        EXPECT_EQ(g_map.getSize(), Size(640, 480));
        EXPECT_EQ(g_map.getDescriptions(), (Lines{"first", "second"}));
        const Position plain(101, 202, 7), house(103, 204, 7);
        EXPECT_EQ(clientIds(plain), (std::vector<int>{Ground, Plain}));
        // Index 1 is the item above the ground, and attribute 4 of its node is the action id.
        EXPECT_EQ(g_map.getTile(plain)->getItems()[1]->getActionId(), 33);
        EXPECT_EQ(g_map.getTile(plain)->getFlags(), 0u);
        // what may be carried off stays out of the house
        EXPECT_EQ(clientIds(house), (std::vector<int>{Ground, Fixed}));
        EXPECT_TRUE(g_map.getTile(house)->isHouseTile());
        EXPECT_EQ(g_map.getTile(house)->getHouseId(), 7u);
        ASSERT_TRUE(g_houses.getHouse(7));
        // Compares the tile objects themselves: the house must hold the very tile that the map
        // holds.
        EXPECT_EQ(g_houses.getHouse(7)->getTile(house), g_map.getTile(house));
        // The map file gives a house by number alone, so the house made while loading has no name
        // yet.
        EXPECT_EQ(g_houses.getHouse(7)->getName(), "");
        // The list is compared whole, so the plain tile with the same item must not have warned.
        EXPECT_EQ(log.texts(), (Lines{"WARNING: Moveable item found in house: " + std::to_string(Plain) +
                                      " at pos 103 204 7 - escaping..."}));
    }
}

// A check by type alone would drop this item and leave the square empty. The action id shows that
// the node's attributes were read along with it.
TEST_F(MapFileTest, AHouseTileKeepsItsGroundWhateverItsTypeSays)
{
    // the ground's type lacks "not moveable": a ground in a node, as one with an action id is saved
    load(oneArea({QvbmTile{0, 0, 3u, {}, {node(Ground, {{4, u16Value(9)}})}, {}}}));
    EXPECT_EQ(clientIds(Position(100, 200, 7)), (std::vector<int>{Ground}));
    EXPECT_EQ(g_map.getTile(Position(100, 200, 7))->getGround()->getActionId(), 9);
}

// Items reach a tile by two routes, as an attribute of the tile or as a node inside it, and the
// house rule has to hold on both.
TEST_F(MapFileTest, AHouseTileTakesNoMoveableItemByItsAttributeEither)
{
    LogCapture log;
    load(oneArea({QvbmTile{0, 0, 3u, {tileItem(server(Ground)), tileItem(server(Plain))}, {}, {}}}));
    EXPECT_EQ(clientIds(Position(100, 200, 7)), (std::vector<int>{Ground}));
    EXPECT_EQ(log.texts(), (Lines{"WARNING: Moveable item found in house: " + std::to_string(Plain) +
                                  " at pos 100 200 7 - escaping..."}));
}

// The second entry names no house, yet it adds to a square that already belongs to house 3. The
// rule therefore has to follow the tile in the map, not the entry being read.
TEST_F(MapFileTest, ASquareDescribedAgainKeepsItsHouseFreeOfMoveableItems)
{
    LogCapture log;
    load(oneArea({QvbmTile{0, 0, 3u, {tileItem(server(Ground))}, {}, {}},
                  QvbmTile{0, 0, std::nullopt, {}, {node(Plain)}, {}}}));
    EXPECT_EQ(clientIds(Position(100, 200, 7)), (std::vector<int>{Ground}));
    EXPECT_EQ(log.texts(), (Lines{"WARNING: Moveable item found in house: " + std::to_string(Plain) +
                                  " at pos 100 200 7 - escaping..."}));
}

// Judged one at a time, 0x4 would be kept from the first attribute and 0x1 | 0x8 added, giving
// 0xD. Joined first, they are 0xD before the choice, and 0x1 then displaces 0x4, leaving 0x9.
TEST_F(MapFileTest, FlagsOfSeveralAttributesAreJudgedTogether)
{
    // one zone of the three, as a single attribute of their bits would give
    load(oneArea(
        {QvbmTile{0, 0, std::nullopt, {tileFlags(0x4), tileFlags(0x1 | 0x8), tileItem(server(Ground))}, {}, {}}}));
    EXPECT_EQ(g_map.getTile(Position(100, 200, 7))->getFlags(), 0x1u | 0x8u);
}

// House 0 means no house: the tile gets a warning instead of the house flag, no house is made, and
// the moveable item may stay because the house rule does not apply.
TEST_F(MapFileTest, AHouseTileOfTheHouseZeroIsAPlainTile)
{
    LogCapture log;
    load(oneArea({QvbmTile{0, 0, 0u, {}, {node(Plain)}, {}}}));
    const TilePtr& tile = g_map.getTile(Position(100, 200, 7));
    ASSERT_TRUE(tile);
    EXPECT_FALSE(tile->hasFlag(TileHouse));
    EXPECT_EQ(clientIds(tile->getPosition()), (std::vector<int>{Plain}));
    EXPECT_TRUE(g_houses.getHouseList().empty());
    EXPECT_EQ(log.texts(), (Lines{"WARNING: house tile without house id at pos 100 200 7"}));
}

// Pairs the flags written in the file with those the loaded tile must report.
struct ZoneCase {
    std::string name;
    uint32 flags;
    uint32 kept;
};

class MapFileZones : public MapFileTest, public testing::WithParamInterface<ZoneCase>
{
};

// The ground is needed for the result to be seen at all, since flags on a tile without items are
// lost.
TEST_P(MapFileZones, KeepOneZoneAndTheLogoutAndRefreshBits)
{
    load(oneArea({QvbmTile{0, 0, std::nullopt, {tileFlags(GetParam().flags), tileItem(server(Ground))}, {}, {}}}));
    ASSERT_TRUE(g_map.getTile(Position(100, 200, 7)));
    EXPECT_EQ(g_map.getTile(Position(100, 200, 7))->getFlags(), GetParam().kept);
}

// Of the zones 0x1 wins over 0x4, and 0x4 over 0x10, so 0x14 leaves 0x4. The bits 0x8 and 0x20
// pass beside any zone, so all bits set come down to 0x29. The house bit 0x40 comes from the
// tile's house and is not taken from the flags.
const ZoneCase ZoneCases[] = {
    {"protection_over_no_pvp", 0x5, 0x1},
    {"no_pvp_over_pvp", 0x14, 0x4},
    {"pvp", 0x10, 0x10},
    {"no_logout_and_refresh", 0x28, 0x8 | 0x20},
    {"house_bit_of_a_plain_tile", 0x40, 0},
    {"every_bit", 0xFFFFFFFF, 0x1 | 0x8 | 0x20},
};
INSTANTIATE_TEST_SUITE_P(Flags, MapFileZones, testing::ValuesIn(ZoneCases), CaseByName());

// Two tiles carry flags without an item and are never made; the third has a ground and keeps its
// flag. The loss is reported in one line with a count, not once per tile.
TEST_F(MapFileTest, ZonesOfTilesWithoutItemsAreLostAndCountedOnce)
{
    LogCapture log;
    load(oneArea({QvbmTile{0, 0, std::nullopt, {tileFlags(0x1)}, {}, {}},
                  QvbmTile{1, 0, std::nullopt, {tileFlags(0x8)}, {}, {}},
                  QvbmTile{2, 0, std::nullopt, {tileFlags(0x1), tileItem(server(Ground))}, {}, {}}}));
    EXPECT_FALSE(g_map.getTile(Position(100, 200, 7)));
    EXPECT_EQ(g_map.getTile(Position(102, 200, 7))->getFlags(), 0x1u);
    EXPECT_EQ(log.texts(), (Lines{"WARNING: 2 tiles without items lost their zone flags"}));
}

// The first load gives towns 2 and 1, the second gives 2 again and 3. The repeated id is ignored,
// so town 2 keeps its name and position, and the list is sorted again with Bay in the middle.
TEST_F(MapFileTest, TownsKeepTheFirstOfAnIdAndComeSortedByName)
{
    QvbmFile file;
    file.towns = {{QvbmTown{2, "Harbour", 10, 20, 7}, QvbmTown{1, "Anvil", 30, 40, 6}}};
    load(file);
    file.towns = {{QvbmTown{2, "Other", 1, 1, 7}, QvbmTown{3, "Bay", 5, 5, 5}}};
    load(file);
    std::vector<std::string> names;
    for (const TownPtr& town : g_towns.getTowns())
        names.push_back(town->getName());
    EXPECT_EQ(names, (Lines{"Anvil", "Bay", "Harbour"}));
    EXPECT_EQ(g_towns.getTown(2)->getPos(), Position(10, 20, 7));
}

// Sorting must not depend on the load reaching its end: the file lists Harbour first, and Anvil
// must still lead after the error.
TEST_F(MapFileTest, TownsReadBeforeAFaultAreSortedToo)
{
    QvbmFile file;
    file.towns = {{QvbmTown{2, "Harbour", 10, 20, 7}, QvbmTown{1, "Anvil", 30, 40, 6}}};
    std::string bytes = qvbmFile(file);
    // a node of another type after the towns, inside their node
    bytes.insert(bytes.size() - 3, "\xFE\x0E\xFF");
    dir.write("map.qvbm", bytes);
    LogCapture log;
    g_map.loadQvbm("/map.qvbm");
    EXPECT_EQ(log.texts(), (Lines{"ERROR: Failed to load '/map.qvbm': invalid town node."}));
    ASSERT_EQ(g_towns.getTowns().size(), 2u);
    EXPECT_EQ(g_towns.getTowns()[0]->getName(), "Anvil");
}

// Of four entries one remains: the second has no name, the third has the invalid position, and the
// fourth lies on the square that "temple" already took.
TEST_F(MapFileTest, WaypointsNeedAPositionANameAndAPlaceOfTheirOwn)
{
    QvbmFile file;
    file.waypoints = {{QvbmWaypoint{"temple", 10, 10, 7}, QvbmWaypoint{"", 11, 11, 7},
                       QvbmWaypoint{"nowhere", 0xFFFF, 0xFFFF, 0xFF}, QvbmWaypoint{"second", 10, 10, 7}}};
    load(file);
    EXPECT_EQ(g_map.getWaypoints(),
              (std::unordered_map<Position, std::string, PositionHasher>{{Position(10, 10, 7), "temple"}}));
}

// The names are joined to the directory in the path as it was given. "/maps/world.qvbm" gives
// "/maps/world-spawns.xml", while the bare "world.qvbm" has no directory and leaves the name
// unchanged.
TEST_F(MapFileTest, NamesOfTheHousesAndSpawnsFilesLieBesideTheMap)
{
    QvbmFile file;
    file.texts = {{11, "world-spawns.xml"}, {13, "world-houses.xml"}};
    load(file, "maps/world.qvbm");
    EXPECT_EQ(g_map.getSpawnFile(), "/maps/world-spawns.xml");
    EXPECT_EQ(g_map.getHouseFile(), "/maps/world-houses.xml");
    dir.write("world.qvbm", qvbmFile(file));
    g_map.loadQvbm("world.qvbm");
    EXPECT_EQ(g_map.getSpawnFile(), "world-spawns.xml");
    EXPECT_EQ(g_map.getHouseFile(), "world-houses.xml");
}

// The refused name leaves the earlier value in place and does not end the load.
TEST_F(MapFileTest, ANameThatClimbsOutIsNotTaken)
{
    QvbmFile file;
    // The good name comes after the bad one, so its arrival proves that reading went on.
    file.texts = {{13, "../../x-houses.xml"}, {11, "fine.xml"}};
    g_map.setHouseFile("kept");
    LogCapture log;
    load(file, "maps/world.qvbm");
    EXPECT_EQ(g_map.getHouseFile(), "kept");
    EXPECT_EQ(g_map.getSpawnFile(), "/maps/fine.xml");
    EXPECT_EQ(log.texts(), (Lines{"ERROR: Map '/maps/world.qvbm' names the houses file '/maps/../../x-houses.xml': the "
                                  "path climbs out of the write directory"}));
}

struct RefusalCase {
    std::string name;
    // Alters the sound file, before it is turned into bytes, so that it holds one fault.
    std::function<void(QvbmFile&)> change;
    // The text after the "Failed to load" prefix, which the test adds itself.
    std::string error;
    // whether the fault lies behind the first tile area
    bool keepsTile;
    // bytes cut off the end of the file
    std::size_t cut = 0;
};

class MapFileRefusals : public MapFileTest, public testing::WithParamInterface<RefusalCase>
{
};

// Each file holds a tile before the fault; it stays in the map.
TEST_P(MapFileRefusals, EndTheLoadWithOneErrorAndKeepWhatWasRead)
{
    QvbmFile file = oneArea({QvbmTile{0, 0, std::nullopt, {tileItem(server(Ground))}, {}, {}}});
    GetParam().change(file);
    std::string bytes = qvbmFile(file);
    // Shortening comes after serialising, as a cut cannot be described in a QvbmFile. A cut of 0
    // leaves the bytes alone.
    bytes.resize(bytes.size() - GetParam().cut);
    dir.write("map.qvbm", bytes);
    LogCapture log;
    g_map.loadQvbm("/map.qvbm");
    // Equality with a single line also rules out a second error or a stray warning.
    EXPECT_EQ(log.texts(), (Lines{"ERROR: Failed to load '/map.qvbm': " + GetParam().error}));
    // Faults in the header or in the map data's attributes are met before any tile is made, so
    // there the tile is missing.
    EXPECT_EQ(bool(g_map.getTile(Position(100, 200, 7))), GetParam().keepsTile);
}

// In the raw nodes \xFE opens a node, the next byte is its type and \xFF closes it, so
// "\xFE\x07\xFF" is reported as node 7. These nodes are read after the tile area, which is why
// their cases keep the tile.
const RefusalCase RefusalCases[] = {
    {"identifier", [](QvbmFile& f) { f.identifier = "QVBX"; }, "Invalid file identifier detected: QVBX", false},
    {"root_type", [](QvbmFile& f) { f.rootType = 1; }, "could not read root property!", false},
    {"version", [](QvbmFile& f) { f.version = 4; }, "Unknown QVBM version detected: 4.", false},
    {"newer_item_list", [](QvbmFile& f) { f.major = 11; },
     "This map was saved with different QVB version. read 11 what it's supposed to be: 10", false},
    {"map_data_type", [](QvbmFile& f) { f.mapDataType = 3; }, "Could not read root data node", false},
    {"map_data_attribute",
     [](QvbmFile& f) {
         f.texts = {{2, "x"}};
     },
     "Invalid attribute '2'", false},
    {"map_data_node", [](QvbmFile& f) { f.moreNodes = {std::string("\xFE\x07\xFF")}; }, "Unknown map data node 7",
     true},
    {"waypoints_in_version_1",
     [](QvbmFile& f) {
         // Version 1 does not know the waypoints node. The empty list set next still writes that
         // node, type 15, and this is enough for the refusal.
         f.version = 1;
         f.waypoints = std::vector<QvbmWaypoint>();
     },
     "Unknown map data node 15", true},
    {"tile_type",
     [](QvbmFile& f) {
         f.areas.push_back(QvbmArea{0, 0, 7, {QvbmTile{0, 0, {}, {}, {}, 6u}}});
     },
     "invalid node tile type 6", true},
    {"tile_attribute",
     [](QvbmFile& f) {
         // Attribute 4 is valid in an item node, where it is the action id, but not on the tile
         // itself.
         f.areas.push_back(QvbmArea{0, 0, 7, {QvbmTile{5, 6, {}, {{4, u16Value(1)}}, {}, {}}}});
     },
     "invalid tile attribute 4 at pos 5 6 7", true},
    {"item_node",
     [](QvbmFile& f) {
         f.areas.push_back(QvbmArea{
             0, 0, 7, {QvbmTile{0, 0, {}, {}, {ItemNode{7, MapFileTest::server(MapFileTest::Plain), {}, {}}}, {}}}});
     },
     "invalid item node", true},
    {"town_node", [](QvbmFile& f) { f.moreNodes = {std::string("\xFE\x0C\xFE\x0E\xFF\xFF")}; }, "invalid town node.",
     true},
    {"waypoint_node", [](QvbmFile& f) { f.moreNodes = {std::string("\xFE\x0F\xFE\x0D\xFF\xFF")}; },
     "invalid waypoint node.", true},
    {"long_town_name",
     [](QvbmFile& f) {
         // The name claims 9 bytes where two follow. The length 14 is passed because the text
         // contains zero bytes, and "ab" stands in a literal of its own so that the hex escape
         // before it does not swallow the letters.
         f.moreNodes = {std::string("\xFE\x0C\xFE\x0D\x01\x00\x00\x00\x09\x00"
                                    "ab\xFF\xFF",
                                    14)};
     },
     "BinaryTree: getString failed: string length exceeded buffer size.", true},
    // the map data node is scanned for its children before the first is read
    {"cut_in_a_tile",
     [](QvbmFile& f) {
         f.areas.push_back(
             QvbmArea{0, 0, 7, {QvbmTile{0, 0, {}, {tileItem(MapFileTest::server(MapFileTest::Ground))}, {}, {}}}});
     },
     "in file '/map.qvbm': read failed", false, 7},
};
INSTANTIATE_TEST_SUITE_P(Files, MapFileRefusals, testing::ValuesIn(RefusalCases), CaseByName());

// Three early ends: a file that is not there, one with two bytes where the identifier takes four,
// and a load without an item list.
TEST_F(MapFileTest, WhatCannotBeOpenedIsRefusedBeforeAnyRead)
{
    LogCapture log;
    g_map.loadQvbm("/absent.qvbm");
    dir.write("short.qvbm", "QV");
    g_map.loadQvbm("/short.qvbm");
    // Comes last because it throws away the item list that SetUp loaded.
    g_things.init();
    load(QvbmFile{});
    EXPECT_EQ(log.texts(), (Lines{"ERROR: Failed to load '/absent.qvbm': Unable to load map '/absent.qvbm'",
                                  "ERROR: Failed to load '/short.qvbm': Could not read file identifier",
                                  "ERROR: Failed to load '/map.qvbm': QVB isn't loaded yet to load a map."}));
}

// A higher minor still loads the tile, while a higher major, as in "newer_item_list", ends the
// load.
TEST_F(MapFileTest, ANewerMinorVersionOnlyWarns)
{
    QvbmFile file = oneArea({QvbmTile{0, 0, std::nullopt, {tileItem(server(Ground))}, {}, {}}});
    file.minor = 58;
    LogCapture log;
    load(file);
    EXPECT_TRUE(g_map.getTile(Position(100, 200, 7)));
    EXPECT_EQ(log.texts(),
              (Lines{"WARNING: This map needs an updated QVB. read 58 what it's supposed to be: 57 or less"}));
}

// An area spans 256 by 256 squares on one floor, and its base is the position rounded down to
// multiples of 256: 300 gives 256, and 65534 gives 65280. The steps share one object, so their
// order matters. Going back to an area that was open before opens it again, as only the current
// one is remembered.
TEST_F(MapFileTest, AreasOpenWhereATileLeavesTheOpenOne)
{
    MapFileArea area;
    const struct {
        Position pos;
        bool opens;
        Position base;
    } steps[] = {
        {Position(10, 10, 7), true, Position(0, 0, 7)},
        {Position(255, 255, 7), false, Position(0, 0, 7)},
        {Position(300, 10, 7), true, Position(256, 0, 7)},
        {Position(20, 20, 7), true, Position(0, 0, 7)},
        {Position(20, 20, 8), true, Position(0, 0, 8)},
        {Position(65534, 256, 8), true, Position(65280, 256, 8)},
        {Position(65280, 511, 8), false, Position(65280, 256, 8)},
    };
    for (const auto& step : steps) {
        // The tile has to be entered before the base is asked for, since entering is what moves
        // it.
        EXPECT_EQ(area.enter(step.pos), step.opens) << step.pos;
        EXPECT_EQ(area.getBase(), step.base) << step.pos;
    }
}

TEST_F(MapFileTest, CleaningEmptiesTownsHousesAndSpawns)
{
    QvbmFile file = oneArea({QvbmTile{0, 0, 4u, {tileItem(server(Ground))}, {}, {}}});
    file.towns = {{QvbmTown{1, "Anvil", 1, 1, 7}}};
    load(file);
    const CreatureTypePtr type = CreatureType::create();
    type->setName("Rat");
    // A creature added to a spawn also makes a tile on the map, which the cleaning has to remove
    // too.
    g_creatures.addSpawn(Position(50, 50, 7), 1)->addCreature(Position(50, 50, 7), type);
    ASSERT_TRUE(g_map.getTile(Position(50, 50, 7)));
    // Checked beforehand, so that the empty lists below show the work of the cleaning and not a
    // load that failed.
    ASSERT_TRUE(g_houses.getHouse(4));
    g_map.clean();
    EXPECT_TRUE(g_houses.getHouseList().empty());
    EXPECT_TRUE(g_towns.getTowns().empty());
    // The lookup by id is asked as well as the list, so a town must be gone from both.
    EXPECT_FALSE(g_towns.getTown(1));
    EXPECT_TRUE(g_creatures.getSpawns().empty());
    EXPECT_FALSE(g_map.getTile(Position(50, 50, 7)));
}

class MapFileSaving : public MapFileTest
{
protected:
    // With action id 0 the attribute is left unset, and this decides how a ground is saved:
    // without it as an attribute of the tile, with it as a node.
    static ItemPtr add(int clientId, const Position& pos, uint16 actionId = 0)
    {
        const ItemPtr made = item(clientId);
        if (actionId) made->setActionId(actionId);
        g_map.addThing(made, pos, -1);
        return made;
    }
};

// Ties the major of the loaded item list to the map version a save must choose, and to whether
// waypoints are written.
struct VersionCase {
    std::string name;
    uint32 major;
    uint32 version;
    bool waypoints;
};

class MapFileVersions : public MapFileSaving, public testing::WithParamInterface<VersionCase>
{
};

TEST_P(MapFileVersions, AreWrittenAsTheGeneratorWritesThem)
{
    // Replaces the list from SetUp, since the save takes its version from the list that is loaded.
    loadItems(GetParam().major);
    g_map.setWidth(300);
    g_map.setHeight(200);
    g_map.setDescription("desc");
    g_map.setHouseFile("/maps/h.xml");
    const Position plain(10, 10, 7), house(11, 10, 7), above(5, 5, 8);
    add(Ground, plain);
    // A save writes the flags as they stand, both zones included; choosing one zone is the
    // loader's work.
    g_map.getTile(plain)->setFlag(0x5);
    add(Ground, house, 12);
    add(Border, house);
    add(Fixed, house);
    add(Plain, house, 1);
    add(Plain, house, 2);
    const HousePtr villa(new House(7, "Villa", Position()));
    // Handing the tile to the house is what gives it the number 7 and the house flag expected
    // below.
    villa->setTile(g_map.getTile(house));
    // A lone item that is no ground is saved as a node, even without attributes of its own.
    add(Top, above);
    g_towns.addTown(TownPtr(new Town(2, "Bay", Position(1, 2, 7))));
    g_towns.addTown(TownPtr(new Town(1, "Anvil", Position(3, 4, 6))));
    // Set for both versions, so the version 1 case shows that the waypoint is left out of the
    // file.
    g_map.getWaypoints()[Position(100, 100, 7)] = "wp";

    g_map.saveQvbm("/maps/world.qvbm");

    QvbmFile expected;
    expected.version = GetParam().version;
    expected.width = 300;
    expected.height = 200;
    expected.major = GetParam().major;
    // The houses file loses its directory, "/maps/h.xml" becoming "h.xml". The spawns file was not
    // set, so its name is derived from "world.qvbm".
    expected.texts = {{1, "desc"}, {11, "world-spawns.xml"}, {13, "h.xml"}};
    // commons last to first: the reader stacks them newest first
    expected.areas = {
        QvbmArea{0,
                 0,
                 7,
                 {QvbmTile{10, 10, std::nullopt, {tileFlags(0x5), tileItem(server(Ground))}, {}, {}},
                  QvbmTile{11,
                           10,
                           7u,
                           {tileFlags(TileHouse)},
                           {node(Ground, {{4, u16Value(12)}}), node(Border), node(Fixed),
                            node(Plain, {{4, u16Value(1)}}), node(Plain, {{4, u16Value(2)}})},
                           {}}}},
        QvbmArea{0, 0, 8, {QvbmTile{5, 5, std::nullopt, {}, {node(Top)}, {}}}},
    };
    // Towns are written in the order they were added, Bay before Anvil; sorting happens on
    // loading.
    expected.towns = {{QvbmTown{2, "Bay", 1, 2, 7}, QvbmTown{1, "Anvil", 3, 4, 6}}};
    if (GetParam().waypoints) expected.waypoints = {{QvbmWaypoint{"wp", 100, 100, 7}}};
    EXPECT_EQ(dir.read("maps/world.qvbm"), qvbmFile(expected));
}

const VersionCase VersionCases[] = {
    {"item_list_3_version_1", 3, 1, false},
    {"item_list_10_version_2", 10, 2, true},
};
INSTANTIATE_TEST_SUITE_P(ItemLists, MapFileVersions, testing::ValuesIn(VersionCases), CaseByName());

// Compares the map's contents after a first load with those after a save and a second load. The
// first load has already narrowed flags and dropped what is refused, so the two must agree
// exactly.
TEST_F(MapFileSaving, WhatIsSavedLoadsBackAsItWas)
{
    std::vector<ItemAttribute> every = {{15, u8Value(1)}, {22, u16Value(1)}};
    for (const ItemAttribute& attribute : everyKeptItemAttribute())
        every.push_back(attribute);
    // a bag in a bag with an item, inside the item with every attribute
    const ItemNode bags = node(Plain, {{23, u32Value(0)}}, {node(Plain, {{23, u32Value(0)}}, {node(Plain)})});
    QvbmFile file = oneArea({
        QvbmTile{0,
                 0,
                 std::nullopt,
                 {tileFlags(0x5)},
                 {node(Ground, {{4, u16Value(77)}}), ItemNode{6, server(Plain), every, {bags}}},
                 {}},
        QvbmTile{1, 0, 9u, {tileFlags(0x28), tileItem(server(Ground))}, {node(Fixed), node(Top)}, {}},
        QvbmTile{2,
                 0,
                 std::nullopt,
                 {tileItem(server(Ground))},
                 {node(Plain, {{4, u16Value(1)}}), node(Plain, {{4, u16Value(2)}})},
                 {}},
    });
    // The corner 300, 10 is no multiple of 256, so the save has to put this tile into an area of
    // its own choosing. Its house 9 also owns a tile on floor 7.
    file.areas.push_back(QvbmArea{300, 10, 8, {QvbmTile{0, 0, 9u, {tileItem(server(Ground))}, {}, {}}}});
    file.towns = {{QvbmTown{1, "Anvil", 3, 4, 6}, QvbmTown{2, "Bay", 1, 2, 7}}};
    file.waypoints = {{QvbmWaypoint{"wp", 100, 100, 7}, QvbmWaypoint{"temple", 3, 4, 6}}};
    load(file);
    const std::vector<std::string> loaded = mapContents();
    // Guards the comparison below, which two empty lists would pass.
    ASSERT_EQ(loaded.size(), 8u);
    EXPECT_THAT(loaded, testing::Contains(testing::StartsWith("tile 100 200 7 flags 1 house 0:")));
    // The flags print in hexadecimal: 0x28 from the file and the house bit 0x40 make 68.
    EXPECT_THAT(loaded, testing::Contains(testing::StartsWith("tile 101 200 7 flags 68 house 9:")));

    g_map.saveQvbm("/saved.qvbm");
    // With map and towns emptied, whatever is found afterwards must have come from the saved file.
    g_map.clean();
    g_towns.init();
    g_map.loadQvbm("/saved.qvbm");
    EXPECT_EQ(mapContents(), loaded);
    EXPECT_EQ(g_houses.getHouse(9)->getTile(Position(101, 200, 7)), g_map.getTile(Position(101, 200, 7)));
}

// With no names set, the save derives both from the map's name and stores them without a
// directory; the load then puts "maps/" in front again.
TEST_F(MapFileSaving, TheNamesBesideTheMapFollowItsName)
{
    g_map.saveQvbm("maps/world.qvbm");
    QvbmFile expected;
    expected.texts = {{1, ""}, {11, "world-spawns.xml"}, {13, "world-houses.xml"}};
    // An empty list still writes its node, unlike a list that was never set.
    expected.towns = std::vector<QvbmTown>();
    expected.waypoints = std::vector<QvbmWaypoint>();
    EXPECT_EQ(dir.read("maps/world.qvbm"), qvbmFile(expected));
    g_map.loadQvbm("maps/world.qvbm");
    EXPECT_EQ(g_map.getHouseFile(), "maps/world-houses.xml");
    EXPECT_EQ(g_map.getSpawnFile(), "maps/world-spawns.xml");

    // without the extension the map's name gives nothing
    g_map.setHouseFile("");
    // The load above filled both names in, and the next save would keep them instead of deriving
    // new ones.
    g_map.setSpawnFile("");
    g_map.saveQvbm("plain");
    expected.texts = {{1, ""}, {11, "-spawns.xml"}, {13, "-houses.xml"}};
    EXPECT_EQ(dir.read("plain"), qvbmFile(expected));
}

TEST_F(MapFileSaving, ANameThatClimbsOutIsRefused)
{
    const std::filesystem::path scratch = std::filesystem::path(dir.path()).parent_path();
    // Holds the directory's own name, so that a file left by a run in another directory is not
    // taken for this one's.
    const std::string name = scratch.filename().string() + "-map.qvbm";
    add(Ground, Position(1, 1, 7));
    LogCapture log;
    g_map.saveQvbm("../" + name);
    EXPECT_THAT(log.texts(Fw::LogError),
                testing::Contains("ERROR: Failed to save '../" + name + "': failed to create file '../" + name +
                                  "': the path climbs out of the write directory"));
    // The log line alone would not show that nothing was written.
    EXPECT_FALSE(std::filesystem::exists(scratch.parent_path() / name));
}

// The cleaning between the two calls means the ground can only come back from the file.
TEST_F(MapFileSaving, ScriptsLoadAndSaveTheMap)
{
    add(Ground, Position(1, 1, 7));
    run("g_map.saveQvbm('/script.qvbm') g_map.clean() g_map.loadQvbm('/script.qvbm')");
    EXPECT_EQ(clientIds(Position(1, 1, 7)), (std::vector<int>{Ground}));
}

} // namespace
