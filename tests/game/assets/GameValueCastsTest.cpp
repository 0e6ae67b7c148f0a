/*
 * Checks how outfits, positions, market data and lights cross between C++ and Lua. Towards Lua,
 * pushed() stores a value in a global and has a script turn it into one line of text; from Lua,
 * read() evaluates an expression and casts the result. Which fields an outfit carries depends on
 * the features set in the global g_versions, so tests set them before converting. Failed casts are
 * tried both ways: luavalue_cast returns false, popValue throws.
 */
#include "game/assets/GameValueCasts.h"
#include "game/assets/GameVersions.h"
#include "script/LuaException.h"
#include "support/ScriptFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

// The game's values as scripts see them.
namespace
{

class GameValueCasts : public ScriptFixture
{
protected:
    // the value pushed, as the script sees it
    template <typename T> std::string pushed(const T& value)
    {
        // setGlobal takes the value off the stack again, and the global lets a script expression
        // inspect it.
        push_luavalue(value);
        g_lua.setGlobal("pushed");
        // A table becomes its key=value pairs, sorted because pairs() promises no order; anything
        // else goes through tostring, so nil reads "nil".
        return evalString("(function(v) if type(v) ~= 'table' then return tostring(v) end "
                          "local keys = {} for k, x in pairs(v) do keys[#keys + 1] = k .. '=' .. tostring(x) end "
                          "table.sort(keys) return table.concat(keys, ' ') end)(pushed)");
    }

    void TearDown() override
    {
        // g_versions is global and outlasts the test, so it is ended here, before the base fixture
        // takes down its own part.
        g_versions.terminate();
        ScriptFixture::TearDown();
    }

    // what the expression reads as, false when it is no such value
    template <typename T> bool read(const std::string& expression, T& value)
    {
        // The evaluated value is left on top of the stack. The cast at -1 only looks at it, so it
        // is popped whether or not the cast succeeded.
        eval(expression);
        const bool ok = luavalue_cast(-1, value);
        g_lua.pop();
        return ok;
    }

    static Outfit dressed()
    {
        // Nearly every field gets its own number, so swapped fields show up in the text.
        Outfit outfit;
        outfit.setCategory(ThingCategoryItem);
        outfit.setId(130);
        outfit.setAuxId(3031);
        outfit.setAddons(3);
        outfit.setHead(1);
        outfit.setBody(2);
        outfit.setLegs(3);
        outfit.setFeet(4);
        outfit.setMount(368);
        return outfit;
    }
};

struct OutfitFeatures {
    bool addons;
    bool mounts;
    std::string pushed;
    int addonsRead;
    int mountRead;
};

TEST_F(GameValueCasts, AnOutfitCarriesAddonsAndMountOnlyWithTheirFeatures)
{
    const OutfitFeatures cases[] = {
        {false, false, "auxType=3031 body=2 feet=4 head=1 legs=3 type=130", 0, 0},
        {true, false, "addons=3 auxType=3031 body=2 feet=4 head=1 legs=3 type=130", 3, 0},
        {false, true, "auxType=3031 body=2 feet=4 head=1 legs=3 mount=368 type=130", 0, 368},
        {true, true, "addons=3 auxType=3031 body=2 feet=4 head=1 legs=3 mount=368 type=130", 3, 368},
    };
    for (const OutfitFeatures& c : cases) {
        g_versions.setFeature(Qrv::GameAddons, c.addons);
        g_versions.setFeature(Qrv::GameMounts, c.mounts);
        EXPECT_EQ(pushed(dressed()), c.pushed);
        Outfit read;
        // The local outfit hides the member function read, hence this->. The table names addons
        // and mount in every round, so a 0 read back shows that a field is ignored while its
        // feature is off.
        ASSERT_TRUE(this->read("{type = 5, auxType = 6, addons = 3, head = 7, mount = 368}", read));
        EXPECT_EQ(read.getAddons(), c.addonsRead);
        EXPECT_EQ(read.getMount(), c.mountRead);
        EXPECT_EQ(read.getId(), 5);
        EXPECT_EQ(read.getAuxId(), 6);
    }
}

TEST_F(GameValueCasts, AnOutfitReadsAsACreatureWithItsPartsColoured)
{
    // Starts from a filled outfit to show that reading replaces it: the missing feet go from 4 to
    // 0 and the item category becomes creature. The string '20' counts as a number.
    Outfit read = dressed();
    ASSERT_TRUE(this->read("{type = 130, head = 0, body = 94, legs = '20'}", read));
    EXPECT_EQ(read.getCategory(), ThingCategoryCreature);
    EXPECT_EQ(read.getHead(), 0);
    EXPECT_EQ(read.getHeadColor(), Outfit::getColor(0));
    EXPECT_EQ(read.getBodyColor(), Outfit::getColor(94));
    EXPECT_EQ(read.getLegs(), 20);
    EXPECT_EQ(read.getFeet(), 0);
    EXPECT_EQ(read.getFeetColor(), Outfit::getColor(0));
    // A refused value leaves the outfit as it was, so the body is still 94.
    for (const char* notTable : {"nil", "130"}) {
        EXPECT_FALSE(this->read(notTable, read)) << notTable;
        EXPECT_EQ(read.getBody(), 94) << notTable;
    }
    g_lua.pushInteger(3);
    try {
        g_lua.popValue<Outfit>();
        ADD_FAILURE() << "a number read as an outfit";
    } catch (const LuaBadValueCastException& e) {
        EXPECT_THAT(e.what(), testing::HasSubstr("attempt to cast a 'number' lua value to 'Outfit'"));
    }
}

TEST_F(GameValueCasts, PositionsGoAsTablesAndTheUnsetOneAsNil)
{
    EXPECT_EQ(pushed(Position()), "nil");
    // x and y at 65535 alone do not make a position unset: this one still goes as a table.
    EXPECT_EQ(pushed(Position(65535, 65535, 7)), "x=65535 y=65535 z=7");
    EXPECT_EQ(pushed(Position(-5, 70000, 15)), "x=-5 y=70000 z=15");
}

TEST_F(GameValueCasts, OnlyATableReadsAsAPosition)
{
    Position pos(1, 2, 3);
    // An empty table is a valid position; its missing fields become 0 and do not keep the old 1,
    // 2, 3.
    EXPECT_TRUE(read("{}", pos));
    EXPECT_EQ(pos, Position(0, 0, 0));
    // z is narrowed to its low bits: 65543 = 65536 + 7 gives 7. The unknown key w is ignored.
    EXPECT_TRUE(read("{x = 100, y = '200', z = 65543, w = 9}", pos));
    EXPECT_EQ(pos, Position(100, 200, 7));
    for (const char* notTable : {"nil", "5", "'1 2 3'"}) {
        EXPECT_FALSE(read(notTable, pos)) << notTable;
        EXPECT_EQ(pos, Position(100, 200, 7)) << notTable;
    }
    g_lua.pushNil();
    try {
        g_lua.popValue<Position>();
        ADD_FAILURE() << "nil read as a position";
    } catch (const LuaBadValueCastException& e) {
        EXPECT_THAT(e.what(), testing::HasSubstr("attempt to cast a 'nil' lua value to 'Position'"));
    }
}

TEST_F(GameValueCasts, MarketDataGoesAsATableOfItsSixFields)
{
    MarketData data;
    data.name = "gold coin";
    data.category = 6;
    data.requiredLevel = 8;
    data.restrictVocation = 2;
    data.showAs = 3031;
    data.tradeAs = 3032;
    EXPECT_EQ(pushed(data), "category=6 name=gold coin requiredLevel=8 restrictVocation=2 showAs=3031 tradeAs=3032");
    // a name of digits stays a string, and the table has no array part
    data.name = "3031";
    push_luavalue(data);
    g_lua.setGlobal("pushed");
    EXPECT_EQ(evalString("type(pushed.name) .. ' ' .. #pushed"), "string 0");
}

TEST_F(GameValueCasts, ALightGoesAsItsColourAndIntensity)
{
    Light light;
    light.color = 255;
    light.intensity = 7;
    EXPECT_EQ(pushed(light), "color=255 intensity=7");
    // An untouched light is sent too, with its default colour 215, not as nil.
    EXPECT_EQ(pushed(Light{}), "color=215 intensity=0");
    // The pushes and evaluations above must leave nothing on the Lua stack.
    EXPECT_EQ(g_lua.stackSize(), 0);
}

} // namespace
