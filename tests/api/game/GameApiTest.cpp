#include "game/assets/ThingType.h"
#include "support/GameApiFixture.h"

#include <gtest/gtest.h>

#include <string>

// The game's script names, registered after the framework's in the order scripts were written
// against.
namespace
{

class GameApiTest : public GameApiFixture
{
};

struct GameClass {
    std::string name;
    std::string base;
};

// the game's classes in the order they are registered, each after its base
const GameClass GameClasses[] = {{"ThingType", "LuaObject"}, {"LightView", "LuaObject"}};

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
    std::string expected;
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
