/*
 * Checks the houses and towns held by the global g_houses and g_towns: tiles and doors of a house,
 * lookup and order in the lists, the houses XML file, and access from Lua scripts. Because both
 * managers outlive a test, the fixture resets them before and after each one. Loading merges into
 * the houses already held, matching them by id, and leaves the list sorted by name even when the
 * file is broken. Saving goes to the write directory, from which the tests load the file again to
 * compare.
 */
#include "game/world/House.h"
#include "game/world/HouseManager.h"
#include "game/world/Town.h"
#include "game/world/TownManager.h"
#include "support/LogCapture.h"
#include "support/MapFixture.h"
#include "support/ThrownBy.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

// The houses and towns of the map and the houses file.
namespace
{

class HouseTest : public MapFixture
{
protected:
    void SetUp() override
    {
        MapFixture::SetUp();
        g_houses.clear();
        // Towns are initialised rather than cleared, since clear also drops the null town that
        // lookups of unknown towns return.
        g_towns.init();
    }
    void TearDown() override
    {
        g_houses.clear();
        g_towns.init();
        MapFixture::TearDown();
    }

    // The default position is not valid, so these houses have no entry.
    static HousePtr house(uint32 id, const std::string& name) { return HousePtr(new House(id, name, Position())); }
    // Gives the names in list order, which is what the sorting checks compare.
    static std::vector<std::string> houseNames()
    {
        std::vector<std::string> names;
        for (const HousePtr& h : g_houses.getHouseList())
            names.push_back(h->getName());
        return names;
    }
    static std::string housesFile(const std::string& houses)
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<houses>" + houses + "</houses>";
    }
};

TEST_F(HouseTest, AHouseMarksItsTilesAndKeepsTheFirstOfAPosition)
{
    const HousePtr h = house(7, "Villa");
    const TilePtr first = g_map.getOrCreateTile(Position(10, 10, 7));
    h->setTile(first);
    EXPECT_TRUE(first->isHouseTile());
    EXPECT_EQ(first->getHouseId(), 7u);
    // another tile of the position is marked but not kept
    const TilePtr second(new Tile(Position(10, 10, 7)));
    // The first tile given for a position stays the one getTile returns, but the later one still
    // carries the house mark.
    h->setTile(second);
    EXPECT_TRUE(second->isHouseTile());
    EXPECT_EQ(h->getTile(Position(10, 10, 7)), first);
    EXPECT_FALSE(h->getTile(Position(11, 10, 7)));
}

TEST_F(HouseTest, AnEntryIsSetOnlyWhenGiven)
{
    EXPECT_FALSE(house(1, "a")->getEntry().isValid());
    EXPECT_EQ(HousePtr(new House(1, "a", Position(5, 6, 7)))->getEntry(), Position(5, 6, 7));
    const HousePtr fresh = House::create();
    EXPECT_EQ(fresh->getId(), 0u);
    EXPECT_EQ(fresh->getName(), "");
    EXPECT_EQ(fresh->getRent(), 0u);
    EXPECT_FALSE(fresh->isGuildHall());
}

// Doors get 0, 1, 2 and so on as they are added, and a number is not given out twice. The limit in
// the error is the next number to be given, so after three doors removing 2 works while removing 3
// throws.
TEST_F(HouseTest, DoorsAreNumberedAndRemovedByTheirNumber)
{
    const HousePtr h = house(3, "Tower");
    const ItemPtr doors[] = {item(Plain), item(Plain), item(Plain)};
    for (const ItemPtr& door : doors)
        h->addDoor(door);
    EXPECT_EQ(doors[2]->getDoorId(), 2);
    h->removeDoorById(2);
    EXPECT_FALSE(h->getDoor(2));
    EXPECT_EQ(thrownBy([&] { h->removeDoorById(3); }), "Failed to remove door of id 3 (would overflow), max id: 3");
    // the counter goes on past a removed door
    const ItemPtr fourth = item(Plain);
    h->addDoor(fourth);
    EXPECT_EQ(fourth->getDoorId(), 3);
    // an item without a door id is door 0
    h->removeDoor(item(Plain));
    EXPECT_FALSE(h->getDoor(0));
    EXPECT_EQ(h->getDoor(1), doors[1]);
    // A null door uses up no number: after four real doors the limit below is still 4.
    h->addDoor(nullptr);
    EXPECT_EQ(thrownBy([&] { h->removeDoorById(4); }), "Failed to remove door of id 4 (would overflow), max id: 4");
}

TEST_F(HouseTest, The257thDoorIsRefused)
{
    const HousePtr h = house(9, "Castle");
    // With 256 doors the numbers run from 0 to 255.
    for (int i = 0; i < House::MaxDoors; ++i)
        h->addDoor(item(Plain));
    EXPECT_EQ(h->getDoor(255)->getDoorId(), 255);
    LogCapture log;
    const ItemPtr extra = item(Plain);
    h->addDoor(extra);
    EXPECT_FALSE(h->getDoor(256));
    // The refused item keeps 0, the value of an item that never got a door id, so 0 alone does not
    // tell that it is the first door.
    EXPECT_EQ(extra->getDoorId(), 0);
    EXPECT_THAT(log.texts(Fw::LogWarning), testing::ElementsAre("WARNING: house 9 has too many doors"));
}

TEST_F(HouseTest, AHouseIdIsTakenOnce)
{
    const HousePtr first = house(4, "first");
    g_houses.addHouse(first);
    // A second house of a taken id is dropped, not swapped in, and a null house is ignored; the
    // list keeps its one entry.
    g_houses.addHouse(house(4, "second"));
    g_houses.addHouse(nullptr);
    ASSERT_EQ(g_houses.getHouseList().size(), 1u);
    EXPECT_EQ(g_houses.getHouse(4), first);
    EXPECT_FALSE(g_houses.getHouse(5));
    g_houses.addHouse(house(5, "first"));
    // Ids are unique but names are not: the lookup gives the earlier of the two, matches case
    // exactly, and finds house 5 once house 4 is gone.
    EXPECT_EQ(g_houses.getHouseByName("first"), first);
    EXPECT_FALSE(g_houses.getHouseByName("First"));
    g_houses.removeHouse(4);
    EXPECT_EQ(g_houses.getHouseByName("first")->getId(), 5u);
}

TEST_F(HouseTest, HousesSortByNameInByteOrderAndFilterByTown)
{
    // Ids 1 to 4 get these names in turn and towns 0, 1, 0, 1, so town 1 holds houses 2 and 4. In
    // byte order capitals come before small letters, which puts both A houses ahead of a.
    const char* names[] = {"b", "A", "a", "A"};
    for (uint32 id = 0; id < 4; ++id) {
        const HousePtr h = house(id + 1, names[id]);
        h->setTownId(id % 2);
        g_houses.addHouse(h);
    }
    g_houses.sort();
    EXPECT_THAT(houseNames(), testing::ElementsAre("A", "A", "a", "b"));
    // equal names keep their order
    EXPECT_EQ(g_houses.getHouseList()[0]->getId(), 2u);
    std::vector<uint32> inTown;
    for (const HousePtr& h : g_houses.filterHouses(1))
        inTown.push_back(h->getId());
    EXPECT_THAT(inTown, testing::ElementsAre(2u, 4u));
}

TEST_F(HouseTest, TheHousesFileNamesAndPricesTheHouses)
{
    // House 2 is in the file and must be updated; house 50 is not and must survive the load.
    const HousePtr mapped = house(2, "");
    g_houses.addHouse(mapped);
    g_houses.addHouse(house(50, "Kept"));
    // Numbers are read leniently: "  200x" gives 200, "none" gives 0, and a missing houseid gives
    // house 0. A missing or empty name becomes "Unnamed house #" and the id.
    dir.write("houses.xml",
              housesFile("<house name=\"Zed Hall\" houseid=\"2\" entryx=\"100\" entryy=\"  200x\" entryz=\"7\" "
                         "rent=\"5000\" townid=\"3\" size=\"42\" guildhall=\"1\"/>"
                         "<house houseid=\"7\" guildhall=\"true\"/>"
                         "<house name=\"\" rent=\"none\"/>"));
    g_houses.load("/houses.xml");
    // updated in place, made where missing, sorted
    EXPECT_THAT(houseNames(), testing::ElementsAre("Kept", "Unnamed house #0", "Unnamed house #7", "Zed Hall"));
    // The object itself is the same one, so pointers taken before the load see the new values.
    EXPECT_EQ(g_houses.getHouse(2), mapped);
    EXPECT_EQ(mapped->getEntry(), Position(100, 200, 7));
    EXPECT_EQ(mapped->getRent(), 5000u);
    EXPECT_EQ(mapped->getTownId(), 3u);
    EXPECT_EQ(mapped->getSize(), 42u);
    EXPECT_TRUE(mapped->isGuildHall());
    const HousePtr seven = g_houses.getHouse(7);
    EXPECT_FALSE(seven->isGuildHall());
    // missing entry attributes still set an entry
    EXPECT_EQ(seven->getEntry(), Position(0, 0, 0));
    EXPECT_EQ(g_houses.getHouse(0)->getRent(), 0u);
}

TEST_F(HouseTest, GuildHallsAreThoseOfTheNumberOne)
{
    struct Case {
        const char* written;
        bool guildHall;
    };
    // The attribute is read as a number and compared with 1: " 1abc" reads as 1, "true" as 0 and
    // "10" as 10.
    const Case cases[] = {{"1", true}, {" 1abc", true}, {"0", false}, {"true", false}, {"10", false}, {"", false}};
    for (const Case& c : cases) {
        dir.write("g.xml", housesFile("<house houseid=\"1\" guildhall=\"" + std::string(c.written) + "\"/>"));
        // House 1 is reused throughout, so a later value has to overwrite the earlier one: "0"
        // must switch off what " 1abc" switched on.
        g_houses.load("/g.xml");
        EXPECT_EQ(g_houses.getHouse(1)->isGuildHall(), c.guildHall) << c.written;
    }
}

TEST_F(HouseTest, ABrokenHousesFileKeepsWhatWasRead)
{
    struct Case {
        const char* name;
        std::string text;
        std::string error;
        size_t houses;
    };
    // The last number counts house 1 and the houses read before the error. In the wrong child case
    // house 2 is read, the town tag stops the load and house 3 is never reached, giving 2.
    const Case cases[] = {
        {"wrong root", "<towns><house houseid=\"1\"/></towns>", "ERROR: Failed to load '/h.xml': invalid root tag name",
         1},
        {"unparsable", "<houses><house", "ERROR: Failed to load '/h.xml': failed to load '/h.xml': ", 1},
        {"wrong child", "<houses><house houseid=\"2\"/><town/><house houseid=\"3\"/></houses>",
         "ERROR: Failed to load '/h.xml': invalid house tag.", 2},
        // the parser must not read past the text for a character cut off at its end
        {"cut in a character", "<houses><house houseid=\"2\"/><h\xea", "ERROR: Failed to load '/h.xml': failed to load",
         1},
        {"cut in a name", "<houses>\n  ;house\xd8\xd8<s>\"<\xf3\xd8\xd8>\xea",
         "ERROR: Failed to load '/h.xml': failed to load", 1},
        {"missing", "", "ERROR: Failed to load '/none.xml': ", 1},
    };
    for (const Case& c : cases) {
        g_houses.clear();
        g_houses.addHouse(house(1, "B"));
        // Added after B although it sorts before it, so finding A in front shows that the list was
        // sorted after the failure. It is also the 1 added to the expected count.
        g_houses.addHouse(house(9, "A"));
        // An empty text means that no file is written and a name that does not exist is loaded.
        const std::string file = c.text.empty() ? "/none.xml" : "/h.xml";
        if (!c.text.empty()) dir.write("h.xml", c.text);
        LogCapture log;
        g_houses.load(file);
        ASSERT_EQ(log.texts(Fw::LogError).size(), 1u) << c.name;
        // Only the start is compared, as the parser or file system adds its own words after it.
        EXPECT_THAT(log.texts(Fw::LogError)[0], testing::StartsWith(c.error)) << c.name;
        EXPECT_EQ(g_houses.getHouseList().size(), c.houses + 1) << c.name;
        // sorted all the same
        EXPECT_EQ(g_houses.getHouseList()[0]->getName(), "A") << c.name;
    }
}

TEST_F(HouseTest, SavedHousesReadBackFromTheWriteDirectory)
{
    const HousePtr h = HousePtr(new House(12, "Sea View", Position(300, 301, 6)));
    // Above the signed 32-bit range: it is written as 3000000000 - 4294967296 = -1294967296 and
    // must read back as the same unsigned number.
    h->setRent(3000000000u);
    h->setTownId(2);
    h->setSize(17);
    g_houses.addHouse(h);
    g_houses.addHouse(house(13, "Hut"));
    g_houses.save("maps/x-houses.xml");
    ASSERT_TRUE(dir.exists("maps/x-houses.xml"));
    const std::string text = dir.read("maps/x-houses.xml");
    EXPECT_THAT(text, testing::StartsWith("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>"));
    // numbers as signed 32-bit values, no entry as the unset position
    EXPECT_THAT(text,
                testing::HasSubstr("<house name=\"Sea View\" houseid=\"12\" entryx=\"300\" entryy=\"301\" "
                                   "entryz=\"6\" rent=\"-1294967296\" townid=\"2\" size=\"17\" guildhall=\"0\" />"));
    EXPECT_THAT(text, testing::HasSubstr("<house name=\"Hut\" houseid=\"13\" entryx=\"65535\" entryy=\"65535\" "
                                         "entryz=\"255\""));

    // a name from the root is the same name in the write directory
    g_houses.save("/maps/y-houses.xml");
    EXPECT_EQ(dir.read("maps/y-houses.xml"), text);

    // Without the clear, the load would merge into the houses still in memory and the checks could
    // pass on old values.
    g_houses.clear();
    g_houses.load("/maps/x-houses.xml");
    ASSERT_EQ(g_houses.getHouseList().size(), 2u);
    const HousePtr read = g_houses.getHouse(12);
    EXPECT_EQ(read->getName(), "Sea View");
    EXPECT_EQ(read->getEntry(), Position(300, 301, 6));
    EXPECT_EQ(read->getRent(), 3000000000u);
    EXPECT_EQ(read->getSize(), 17u);
    // The unset position is written out as plain numbers and comes back as that same position, not
    // as 0, 0, 0 as when the attributes are missing.
    EXPECT_EQ(g_houses.getHouse(13)->getEntry(), Position(65535, 65535, 255));
}

TEST_F(HouseTest, ANameThatIsNoUtf8IsSavedAsLatin1SoItReadsBack)
{
    // The single byte e9 is é in Latin-1 but not valid UTF-8, while c3 a9 is é in UTF-8. Both
    // houses must read back as c3 a9, so the first is converted and the second is not converted
    // twice.
    g_houses.addHouse(house(1, "Caf\xe9"));
    g_houses.addHouse(house(2, "Caf\xc3\xa9"));
    g_houses.save("names.xml");
    g_houses.clear();
    g_houses.load("/names.xml");
    ASSERT_EQ(g_houses.getHouseList().size(), 2u);
    EXPECT_EQ(g_houses.getHouse(1)->getName(), "Caf\xc3\xa9");
    EXPECT_EQ(g_houses.getHouse(2)->getName(), "Caf\xc3\xa9");
}

TEST_F(HouseTest, AHousesNameThatClimbsOutIsRefused)
{
    g_houses.addHouse(house(1, "a"));
    const std::filesystem::path scratch = std::filesystem::path(dir.path()).parent_path();
    // Built from the scratch folder's own name, so that a file of this name is unlikely to be
    // there already.
    const std::string name = scratch.filename().string() + "-houses.xml";
    LogCapture log;
    g_houses.save("../" + name);
    // Starts inside the write directory but goes up two levels after one down, which ends one
    // level above it, like the first name.
    g_houses.save("maps/../../" + name);
    EXPECT_THAT(log.texts(Fw::LogError),
                testing::Contains(testing::StartsWith("ERROR: Failed to save '../" + name +
                                                      "': failed to save houses XML ../" + name + ": ")));
    EXPECT_THAT(log.texts(Fw::LogError), testing::Contains(testing::HasSubstr("climbs out")));
    EXPECT_FALSE(std::filesystem::exists(scratch.parent_path() / name));
    EXPECT_FALSE(std::filesystem::exists(scratch / name));
}

TEST_F(HouseTest, TownsAreFoundByIdAndNameOrAreTheNullTown)
{
    const TownPtr null = g_towns.getTown(99);
    ASSERT_TRUE(null);
    EXPECT_EQ(null->getId(), 0u);
    EXPECT_EQ(null->getName(), "");
    EXPECT_FALSE(null->getPos().isValid());
    EXPECT_EQ(g_towns.getTownByName("nowhere"), null);

    const TownPtr harbour(new Town(1, "harbour", Position(10, 20, 7)));
    g_towns.addTown(harbour);
    g_towns.addTown(TownPtr(new Town(1, "other", Position())));
    g_towns.addTown(TownPtr(new Town(2, "Hill", Position())));
    // The repeated id 1 was dropped, and the null town is not part of the list.
    EXPECT_EQ(g_towns.getTowns().size(), 2u);
    EXPECT_EQ(g_towns.getTown(1), harbour);
    EXPECT_EQ(g_towns.getTownByName("harbour"), harbour);
    g_towns.sort();
    // Byte order again: capital H comes before small h.
    EXPECT_EQ(g_towns.getTowns()[0]->getName(), "Hill");
    g_towns.removeTown(2);
    EXPECT_EQ(g_towns.getTowns().size(), 1u);
    // clearing drops the null town for good
    g_towns.clear();
    EXPECT_TRUE(g_towns.getTowns().empty());
    // After a clear an unknown town is a null pointer, so code that runs then cannot count on
    // getting an object.
    EXPECT_FALSE(g_towns.getTown(99));
}

TEST_F(HouseTest, ScriptsReachHousesAndTowns)
{
    // Scripts pass positions as tables with x, y and z. The globals h and t stay set between the
    // run calls, which the later lines rely on.
    run("h = House.create() h:setId(8) h:setName('Loft') h:setEntry({x = 1, y = 2, z = 3}) g_houses.addHouse(h)");
    EXPECT_EQ(evalString("g_houses.getHouse(8):getName() .. ' ' .. g_houses.getHouse(8):getEntry().z .. ' ' .. "
                         "tostring(g_houses.getHouse(9)) .. ' ' .. #g_houses.getHouseList()"),
              "Loft 3 nil 1");
    // The house has no doors, so even number 0 is past the limit; the C++ exception reaches the
    // script as an error with the same text.
    EXPECT_THAT(errorOf("h:removeDoorById(0)"),
                testing::HasSubstr("Failed to remove door of id 0 (would overflow), max id: 0"));
    run("t = Town.create() t:setTemplePos({x = 4, y = 5, z = 6}) t:setId(3) g_towns.addTown(t)");
    // An unset position arrives in the script as nil, while an unknown town is still the null town
    // with id 0 until the clear below.
    EXPECT_EQ(evalString("tostring(Town.create():getPos()) .. ' ' .. g_towns.getTown(3):getPos().y .. ' ' .. "
                         "g_towns.getTown(77):getId()"),
              "nil 5 0");
    g_towns.clear();
    EXPECT_EQ(evalString("tostring(g_towns.getTown(77))"), "nil");
    // Lets go of the script's own references, so that the house and town are not kept alive by
    // globals after the test.
    run("h = nil t = nil");
}

} // namespace
