/*
 * Checks the game's script names in two ways: their registration against the name list, and their
 * behaviour through small scripts. The list is turned into tables of singletons and classes during
 * static initialisation; these feed both the order test and one parameterised case per table. The
 * behaviour tests use richer fixtures with item files or a loaded world, hand C++ objects to
 * scripts as globals and read results back as strings. Globals such as g_minimap outlive a test,
 * so what is put there has to be cleared again.
 */
#include "game/assets/Outfit.h"
#include "game/assets/ThingType.h"
#include "game/world/Container.h"
#include "game/world/Minimap.h"
#include "support/FrameworkNames.h"
#include "support/GameApiFixture.h"
#include "support/LogCapture.h"
#include "support/WorldFixture.h"
#include "tools/fixturegen/QvbFixture.h"
#include "tools/fixturegen/XmlFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

// The game's script names, registered after the framework's in the order scripts were written
// against.
namespace
{

class GameApiTest : public GameApiFixture
{
};

// One script table of the game. The base is the name of another script table, which the order test
// pastes into Lua text.
struct GameClass {
    std::string name;
    std::string base;
    // the functions its own table holds
    std::vector<std::string> names;
};

// gtest prints a parameter through this operator; without it a failure would show the raw bytes of
// the struct.
std::ostream& operator<<(std::ostream& out, const GameClass& c)
{
    return out << c.name;
}

// The game's singletons, then its classes, in the order they are registered, from the game's
// name list: each with its base and the distinct names of its own table.
std::vector<GameClass> gameTables(const std::string& kind)
{
    const FrameworkNames& list = FrameworkNames::game();
    std::vector<GameClass> tables;
    for (const FrameworkNames::Step& step : list.steps) {
        if (step.kind != kind) continue;
        GameClass table{step.name, step.base, {}};
        // A name can be listed more than once, but a Lua table holds a key once, so repeats are
        // dropped. The first occurrence stays in place, which keeps the list's order.
        for (const std::string& name : list.of(step.name))
            if (std::find(table.names.begin(), table.names.end(), name) == table.names.end())
                table.names.push_back(name);
        tables.push_back(table);
    }
    return tables;
}

// Filled before main runs, so they are ready when gtest expands the parameterised suites below.
// They must stay above those suites.
const std::vector<GameClass> GameSingletons = gameTables("singleton");
const std::vector<GameClass> GameClasses = gameTables("class");

TEST(GameNames, TheListHoldsEveryTable)
{
    // If the list could not be read, the tables would be empty and the parameterised suites would
    // check nothing. The error text and the two counts make that visible.
    EXPECT_EQ(FrameworkNames::game().error, "");
    EXPECT_EQ(GameSingletons.size(), 9u);
    EXPECT_EQ(GameClasses.size(), 27u);
}

TEST_F(GameApiTest, RegistersTheSingletonsAndTheGameClassesInOrderAfterTheFramework)
{
    // a fresh state with the framework's names only, the new globals recorded as they appear
    g_lua.terminate();
    // The state has to be new because the recorder below notices a global only when it did not
    // exist before.
    g_lua.init();
    registerFrameworkApi();
    // Lua calls __newindex only for keys missing from the table. rawset stores the value without
    // calling the handler again, and the key goes to the end of recorded. That table is created
    // before the handler is in place, so it does not list itself.
    run("recorded = {} setmetatable(_G, {__newindex = function(globals, key, value)"
        " rawset(globals, key, value) recorded[#recorded + 1] = key end})");
    registerGameApi();
    // Taken off before anything else runs, so later globals are not recorded.
    run("setmetatable(_G, nil)");
    // the singletons between the presence's functions and the value functions, all before the
    // classes
    std::string expected = "updateVorlanDiscordPresence clearVorlanDiscordPresence ";
    for (const GameClass& singleton : GameSingletons)
        expected += singleton.name + " ";
    expected += "getOufitColor getAngleFromPos getDirectionFromPos ";
    // A class leaves three globals, in this order: Item would give Item, Item_fieldmethods and
    // Item_mt.
    for (const GameClass& c : GameClasses)
        expected += c.name + " " + c.name + "_fieldmethods " + c.name + "_mt ";
    EXPECT_EQ(evalString("table.concat(recorded, ' ') .. ' '"), expected);
    // a class sees the methods and field methods of its base
    for (const GameClass& c : GameClasses)
        EXPECT_EQ(evalString("tostring(getmetatable(" + c.name + ").__index == " + c.base + " and getmetatable(" +
                             c.name + "_fieldmethods).__index == " + c.base + "_fieldmethods)"),
                  "true")
            << c.name;
}

TEST_F(GameApiTest, TheMinimapHasItsFiveFunctions)
{
    // Only functions are counted, so other values in the table do not matter, and sorting makes
    // the result independent of the order of pairs.
    EXPECT_EQ(evalString("(function(t) local names = {} for k, v in pairs(t) do "
                         "if type(v) == 'function' then names[#names + 1] = k end end "
                         "table.sort(names) return table.concat(names, ' ') end)(g_minimap)"),
              "clean loadImage loadQvmm saveImage saveQvmm");
}

// the value functions take positions as tables and give plain numbers and colours back
TEST_F(GameApiTest, TheValueFunctionsConvertTheirValues)
{
    run("from = {x = 100, y = 100, z = 7} east = {x = 101, y = 100, z = 7} north = {x = 100, y = 99, z = 7}");
    // y grows towards the south, so the position with y = 99 lies north of the one with y = 100
    // and gives 0, while the one with the larger x gives 1.
    EXPECT_EQ(evalString("tostring(getDirectionFromPos(from, east)) .. ' ' .. tostring(getDirectionFromPos(from, "
                         "north))"),
              "1 0");
    // Straight north is a quarter turn, pi / 2, which is 1.5708 to four places.
    EXPECT_EQ(evalString("string.format('%.4f', getAngleFromPos(from, north))"), "1.5708");
    // The expected colour is asked of Outfit itself, so the test checks the conversion to a table
    // and not a particular palette.
    const Color color = Outfit::getColor(7);
    EXPECT_EQ(evalString("(function(c) return c.r .. ' ' .. c.g .. ' ' .. c.b .. ' ' .. c.a end)(getOufitColor(7))"),
              std::to_string(color.r()) + " " + std::to_string(color.g()) + " " + std::to_string(color.b()) + " " +
                  std::to_string(color.a()));
    // pcall returns false and then the message; select(2, ...) keeps the message.
    EXPECT_THAT(evalString("select(2, pcall(getDirectionFromPos, nil, east))"), testing::HasSubstr("to 'Position'"));
}

// Runs once per table. Singletons use it too, since in Lua they are tables of functions just like
// the classes.
class GameClassNames : public GameApiFixture, public testing::WithParamInterface<GameClass>
{
};

TEST_P(GameClassNames, AreTheClassesOwnFunctions)
{
    // pairs walks the table itself and does not follow __index, so an inherited function does not
    // show up here and cannot hide one missing from the class's own list.
    const std::string listed = evalString("(function(t) local names = {} for k, v in pairs(t) do "
                                          "if type(v) == 'function' then names[#names + 1] = k end end "
                                          "table.sort(names) return table.concat(names, ' ') end)(" +
                                          GetParam().name + ")");
    std::vector<std::string> expected = GetParam().names;
    std::sort(expected.begin(), expected.end());
    std::string joined;
    for (const std::string& name : expected)
        joined += (joined.empty() ? "" : " ") + name;
    EXPECT_EQ(listed, joined);
}

// Cases are named after their table, so a failure names the class. The two instantiations need
// different prefixes because they share one fixture.
INSTANTIATE_TEST_SUITE_P(Game, GameClassNames, testing::ValuesIn(GameClasses),
                         [](const testing::TestParamInfo<GameClass>& info) { return info.param.name; });
INSTANTIATE_TEST_SUITE_P(GameSingletons, GameClassNames, testing::ValuesIn(GameSingletons),
                         [](const testing::TestParamInfo<GameClass>& info) { return info.param.name; });

// a class of the test's own below a game class, which the test registers itself
class ProbeThingType : public ThingType
{
};

TEST_F(GameApiTest, GameObjectsReachScriptsAsTheirClass)
{
    // The probe's class is unknown to the game's registration, so it is added here, with ThingType
    // as its base, before an object of it reaches a script.
    g_lua.registerClass<ProbeThingType, ThingType>();
    const LuaObjectPtr objects[] = {ThingTypePtr(new ThingType), LuaObjectPtr(new ProbeThingType)};
    std::string classes;
    for (const LuaObjectPtr& object : objects) {
        setGlobalObject("object", object);
        classes += evalString("object:getClassName() .. ' ' .. type(object:getUseCount()) .. ' ' .. "
                              "tostring(object:getFieldsTable()) .. ' '");
    }
    // The class name is the C++ type name with its namespace, hence the long second one. The probe
    // also answers getUseCount, which it can only inherit. The fields table is nil as no script
    // has given the objects fields.
    EXPECT_EQ(classes, "ThingType number nil (anonymous namespace)::ProbeThingType number nil ");
    // Drops the script's reference to the last object.
    run("object = nil");
}

class ThingsNames : public GameFixtureOn<GameApiFixtureOn<GameFiles>>
{
};

TEST_F(ThingsNames, LoadTheItemFilesAndFindItemTypes)
{
    using namespace fixturegen;
    // As the checks below read them back, the arguments are category, server id, client id and
    // name: the torch is server id 100 and client id 2000.
    dir.write("items.qvb", qvbFile(QvbRoot{}, {qvbItem(5, 100, 2000, "torch"), qvbItem(0, 101, 2001, "wall")}));
    // The XML entry refers to server id 101, an item from the first file. It renames the wall and
    // changes its category from 0 to the one for doors.
    dir.write("items.xml", xmlText(XmlElement{"items",
                                              {},
                                              {XmlElement{"item",
                                                          {{"id", "101"}, {"name", "stone wall"}},
                                                          {itemKey("type", "door"), itemKey("writeable")}}}}));
    g_versions.setClientVersion(1000);
    // The callback is installed before loading and keeps its argument, so a value in loaded proves
    // that it was called with the file's path.
    run("g_things.onLoadQvb = function(file) loaded = file end "
        "g_things.loadQvb('/items.qvb') g_things.loadXml('/items.xml')");
    EXPECT_EQ(evalString("loaded .. ' ' .. tostring(g_things.isQvbLoaded())"), "/items.qvb true");
    EXPECT_EQ(evalString("g_things.getItemType(100):getClientId() .. ' ' .. "
                         "g_things.findItemTypeByClientId(2001):getServerId() .. ' ' .. "
                         "tostring(g_things.getItemType(101):isWritable())"),
              "2000 101 false");
    // The search for 'o' finds two types, as both "torch" and "stone wall" contain the letter.
    // Category 13 finds item 101 through its XML type, and category 5 finds the torch as its first
    // file gave it.
    EXPECT_EQ(evalString("g_things.findItemTypeByName('stone wall'):getServerId() .. ' ' .. "
                         "#g_things.findItemTypesByName('torch') .. ' ' .. #g_things.findItemTypesByString('o') .. ' ' "
                         ".. g_things.findItemTypeByCategory(13)[1]:getServerId() .. ' ' .. "
                         "g_things.findItemTypeByCategory(5)[1]:getServerId()"),
              "101 1 2 101 100");
    // Neither file may cause a log line; a wrong key could otherwise go unnoticed.
    EXPECT_TRUE(logLines().empty());
}

class GameObjects : public WorldFixture
{
};

TEST_F(GameObjects, ScriptsMakeItemsAndReachThingsThroughTheirKind)
{
    // The two constructors take different ids. create takes the client id, so 108 answers with
    // server id 1008; createQvb takes the server id, so 1009 answers with client id 109. Without
    // arguments the item has id 0.
    run("sword = Item.create(108, 'surplus') bag = Item.createQvb(1009) nothing = Item.create()");
    EXPECT_EQ(evalString("sword:getId() .. ' ' .. sword:getServerId() .. ' ' .. bag:getId() .. ' ' .. "
                         "nothing:getId() .. ' ' .. sword:getName()"),
              "108 1008 109 0 item 108");
    // the kinds are bound to the base's virtual operations
    EXPECT_EQ(evalString("tostring(sword:isItem()) .. ' ' .. tostring(sword:isCreature()) .. ' ' .. "
                         "tostring(Thing.isItem(sword)) .. ' ' .. sword:getStackPriority()"),
              "true false true 5");
    // An item that was never placed reports nil for its position, not a table of zeros.
    EXPECT_EQ(evalString("tostring(sword:getPosition()) .. ' ' .. tostring(sword:getParentContainer())"), "nil nil");
    // With x at 65535, getStackPos answers from the position itself: the 4 is its z.
    run("sword:setPosition({x = 65535, y = 65, z = 4})");
    EXPECT_EQ(evalString("sword:getPosition().y .. ' ' .. sword:getStackPos()"), "65 4");
    EXPECT_EQ(evalString("sword:getMarketData().name .. ' ' .. sword:getMarketData().tradeAs"), "sword 3264");
    // The destination is set before cloning, so finding z = 3 on the contained item shows that
    // clone copies it. Slots count from 0, so with one item inside, slot 1 is past the end and
    // gives nil.
    run("sword:setTeleportDestination({x = 1, y = 2, z = 3}) copy = sword:clone() bag:addContainerItem(copy)");
    EXPECT_EQ(evalString("bag:getContainerItem(0):getTeleportDestination().z .. ' ' .. #bag:getContainerItems() .. "
                         "' ' .. tostring(bag:getContainerItem(1))"),
              "3 1 nil");
}

TEST_F(GameObjects, ScriptsKeepTheMinimapInItsFile)
{
    // Starts capturing before the script runs, because the missing file below is expected to log
    // an error.
    LogCapture log;
    g_minimap.updateTile(Position(100, 200, 7), MinimapTile::seen(24, true, false, 150));
    run("g_minimap.saveQvmm('/seen.qvmm') g_minimap.clean()");
    // Proves that the tile is gone from memory, so the equality checked later can come only from
    // the saved file.
    EXPECT_FALSE(g_minimap.hasBlockAt(Position(100, 200, 7)));
    // select('#', ...) counts returned values: 0 means that saveImage returns nothing at all, not
    // even nil. The two missing files give false instead of an error.
    EXPECT_EQ(evalString("tostring(g_minimap.loadQvmm('/seen.qvmm')) .. ' ' .. "
                         "tostring(g_minimap.loadQvmm('/missing.qvmm')) .. ' ' .. "
                         "tostring(g_minimap.loadImage('/missing', {x = 1, y = 2, z = 7}, 1)) .. ' ' .. "
                         "select('#', g_minimap.saveImage('/seen.png', torect('0 0 10 10')))"),
              "true false false 0");
    EXPECT_EQ(g_minimap.getTile(Position(100, 200, 7)), MinimapTile::seen(24, true, false, 150));
    EXPECT_FALSE(dir.exists("seen.png"));
    // The minimap is a global, so the restored tile is removed again.
    g_minimap.clean();
    // The script sees just false for the missing file; the reason is found in the log.
    EXPECT_THAT(log.texts(Fw::LogError), testing::Contains(testing::HasSubstr("failed to load QVMM minimap")));
}

TEST_F(GameObjects, APositionArgumentMustBeATable)
{
    // A plain Thing is enough, as the conversion of the argument fails before the method runs.
    setGlobalObject("thing", ThingPtr(new Thing));
    EXPECT_THAT(errorOf("thing:setPosition(nil)"),
                testing::HasSubstr("attempt to cast a 'nil' lua value to 'Position'"));
    EXPECT_THAT(errorOf("thing:setPosition(7)"),
                testing::HasSubstr("attempt to cast a 'number' lua value to 'Position'"));
    // A table is accepted even when empty, and its missing coordinates become 0. The three zeros
    // are joined without spaces, which gives "000". Unlike an unset position, this one comes back
    // as a table.
    EXPECT_EQ(errorOf("thing:setPosition({})"), "no error");
    EXPECT_EQ(evalString("thing:getPosition().x .. thing:getPosition().y .. thing:getPosition().z"), "000");
}

TEST_F(GameObjects, ContainersAndItemTypesReachScriptsAsTheirClass)
{
    setGlobalObject("container", ContainerPtr(new Container(4, 20, "bag", nullptr, false, true, false, 0, 0)));
    // While it is set, this global hides Lua's own type function, so the script below must not
    // call that.
    setGlobalObject("type", g_things.getItemType(1004));
    EXPECT_EQ(evalString("container:getClassName() .. ' ' .. container:getName() .. ' ' .. type:getClassName() .. "
                         "' ' .. type:getClientId() .. ' ' .. tostring(type:isWritable())"),
              "Container bag ItemType 104 false");
    // Lets go of both objects on the script side before the fixture is torn down.
    run("container = nil type = nil");
}

} // namespace
