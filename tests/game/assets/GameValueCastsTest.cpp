#include "game/assets/GameValueCasts.h"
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
        push_luavalue(value);
        g_lua.setGlobal("pushed");
        return evalString("(function(v) if type(v) ~= 'table' then return tostring(v) end "
                          "local keys = {} for k, x in pairs(v) do keys[#keys + 1] = k .. '=' .. tostring(x) end "
                          "table.sort(keys) return table.concat(keys, ' ') end)(pushed)");
    }

    // what the expression reads as, false when it is no position
    bool read(const std::string& expression, Position& pos)
    {
        eval(expression);
        const bool ok = luavalue_cast(-1, pos);
        g_lua.pop();
        return ok;
    }
};

TEST_F(GameValueCasts, PositionsGoAsTablesAndTheUnsetOneAsNil)
{
    EXPECT_EQ(pushed(Position()), "nil");
    EXPECT_EQ(pushed(Position(65535, 65535, 7)), "x=65535 y=65535 z=7");
    EXPECT_EQ(pushed(Position(-5, 70000, 15)), "x=-5 y=70000 z=15");
}

TEST_F(GameValueCasts, OnlyATableReadsAsAPosition)
{
    Position pos(1, 2, 3);
    EXPECT_TRUE(read("{}", pos));
    EXPECT_EQ(pos, Position(0, 0, 0));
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
}

} // namespace
