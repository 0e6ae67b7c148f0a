#include "game/assets/ThingType.h"
#include "support/GameApiFixture.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

// The game's script names, registered after the framework's in the order scripts were written
// against.
namespace
{

class GameApiTest : public GameApiFixture
{
};

TEST_F(GameApiTest, RegistersTheGameClassesInOrderAfterTheFramework)
{
    // a fresh state with the framework's names only, the new globals recorded as they appear
    g_lua.terminate();
    g_lua.init();
    registerFrameworkApi();
    run("recorded = {} setmetatable(_G, {__newindex = function(globals, key, value)"
        " rawset(globals, key, value) recorded[#recorded + 1] = key end})");
    registerGameApi();
    run("setmetatable(_G, nil)");
    EXPECT_EQ(evalString("table.concat(recorded, ' ')"), "ThingType ThingType_fieldmethods ThingType_mt");
}

struct ClassCase {
    const char* name;
    const char* base;
};

std::ostream& operator<<(std::ostream& out, const ClassCase& c)
{
    return out << c.name;
}

class GameClassTables : public GameApiTest, public testing::WithParamInterface<ClassCase>
{
};

TEST_P(GameClassTables, FallBackToTheirBase)
{
    const std::string name = GetParam().name;
    const std::string base = GetParam().base;
    EXPECT_EQ(evalString("tostring(getmetatable(" + name + ").__index == " + base + ") .. ' ' .. " +
                         "tostring(getmetatable(" + name + "_fieldmethods).__index == " + base +
                         "_fieldmethods) .. ' ' .. type(" + name + "_mt)"),
              "true true table");
}

INSTANTIATE_TEST_SUITE_P(Game, GameClassTables, testing::Values(ClassCase{"ThingType", "LuaObject"}),
                         [](const testing::TestParamInfo<ClassCase>& info) { return std::string(info.param.name); });

// a class of the test's own below a game class, which the test registers itself
class ProbeThingType : public ThingType
{
};

TEST_F(GameApiTest, GameObjectsReachScriptsAsTheirClass)
{
    g_lua.registerClass<ProbeThingType, ThingType>();
    const LuaObjectPtr objects[] = {ThingTypePtr(new ThingType), LuaObjectPtr(new ProbeThingType)};
    std::string classes;
    for (const LuaObjectPtr& object : objects) {
        setGlobalObject("object", object);
        classes += evalString("object:getClassName() .. ' ' .. type(object:getUseCount()) .. ' ' .. "
                              "tostring(object:getFieldsTable()) .. ' '");
    }
    EXPECT_EQ(classes, "ThingType number nil (anonymous namespace)::ProbeThingType number nil ");
    run("object = nil");
}

} // namespace
