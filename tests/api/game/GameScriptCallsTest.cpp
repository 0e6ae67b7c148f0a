/*
 * Runs short Lua snippets against the game's registered functions and compares the single string
 * each one returns with the expected text. C++ objects reach the scripts as globals through
 * setGlobalObject, run executes statements for their effect, evalString fetches a result, and
 * errorOf yields the message of a call that raises. Where a refusal is logged instead of raised, a
 * LogCapture created before the calls collects it. The later tests write their own thing and
 * sprite files into dir, then load, save and reload them through the scripts.
 */
#include "foundation/Image.h"
#include "game/assets/SpriteManager.h"
#include "game/assets/ThingTypeManager.h"
#include "game/world/Item.h"
#include "game/world/LocalPlayer.h"
#include "support/LogCapture.h"
#include "support/WorldFixture.h"
#include "tools/fixturegen/Pictures.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

// What scripts get back from the game's functions and methods: objects through their bases,
// several results, the assets' loaders and lookups, and numbers out of an enumeration's range.
namespace
{

class GameScriptCalls : public WorldFixture
{
};

TEST_F(GameScriptCalls, ALocalPlayerAnswersAsCreaturePlayerAndItselfThroughItsBases)
{
    LocalPlayerPtr player(new LocalPlayer);
    player->setName("Aria");
    player->setPosition(Position(100, 200, 7));
    setGlobalObject("player", player);
    // Booleans pass through tostring because Lua's .. raises an error on them, while strings and
    // numbers join as they are.
    EXPECT_EQ(evalString("tostring(player:isCreature()) .. ' ' .. tostring(player:isPlayer()) .. ' ' .. "
                         "tostring(player:isLocalPlayer()) .. ' ' .. tostring(player:isItem()) .. ' ' .. "
                         "player:getName() .. ' ' .. player:getPosition().y .. ' ' .. player:getClassName()"),
              "true true true false Aria 200 LocalPlayer");
    // The global would otherwise keep the player reachable from Lua after the test.
    run("player = nil");
}

TEST_F(GameScriptCalls, ANewTownHasIdZeroAndNoPositionUntilItsTemplePositionIsSet)
{
    run("town = Town.create()");
    EXPECT_EQ(evalString("town:getId() .. ' [' .. town:getName() .. '] ' .. tostring(town:getPos())"), "0 [] nil");
    run("town:setTemplePos({x = 5, y = 6, z = 7})");
    // Only the temple position was set, yet getPos answers y 6 from it.
    EXPECT_EQ(evalString("town:getPos().y .. ' ' .. town:getTemplePos().x"), "6 5");
}

TEST_F(GameScriptCalls, TheMapAnswersPathsWithTwoResultsAndTilesOnlyForATable)
{
    // The function called on the spot lets several statements stand in one expression. select('#',
    // ...) counts every returned value, even a trailing nil, so "2 0 1" means two results: an
    // empty list of steps, and 1 for a path that ends where it starts.
    EXPECT_EQ(evalString("(function() local here = {x = 100, y = 100, z = 7} "
                         "local count = select('#', g_map.findPath(here, here, 100, 0)) "
                         "local steps, result = g_map.findPath(here, here, 100, 0) "
                         "return count .. ' ' .. #steps .. ' ' .. result end)()"),
              "2 0 1");
    EXPECT_EQ(evalString("tostring(g_map.getTile({x = 300, y = 300, z = 7}))"), "nil");
    // An absent tile is an ordinary nil result, but a nil argument cannot become a Position and
    // raises.
    EXPECT_THAT(errorOf("g_map.getTile(nil)"), testing::HasSubstr("attempt to cast a 'nil' lua value to 'Position'"));
}

// the fixture's item file, as scripts look it up
TEST_F(GameScriptCalls, ThingTypesAreLookedUpByIdCategoryAndAttribute)
{
    // The expected signature comes from a default DatFile, so the test follows the generator's
    // default value.
    EXPECT_EQ(evalString("tostring(g_things.isDatLoaded()) .. ' ' .. g_things.getDatSignature()"),
              "true " + std::to_string(fixturegen::DatFile{}.signature));
    EXPECT_EQ(evalString("#g_things.getThingTypes(0)"),
              std::to_string(g_things.getThingTypes(ThingCategoryItem).size()));
    // coins and the sword can be picked up
    EXPECT_EQ(evalString("(function() local ids = {} for _, t in ipairs(g_things.findThingTypeByAttr(16, 0)) do "
                         "ids[#ids + 1] = t:getId() end return table.concat(ids, ' ') end)()"),
              "104 108");
    run("sword = g_things.getThingType(108, 0)");
    // The three pattern counts are joined without spaces, so 232 reads as 2, 3 and 2. The sprite
    // count is taken from the same type on the C++ side.
    EXPECT_EQ(evalString("sword:getClassName() .. ' ' .. sword:getCategory() .. ' ' .. sword:getClothSlot() .. ' ' .. "
                         "sword:getNumPatternX() .. sword:getNumPatternY() .. sword:getNumPatternZ() .. ' ' .. "
                         "sword:getAnimationPhases() .. ' ' .. sword:getMarketData().name .. ' ' .. "
                         "tostring(sword:isMarketable()) .. ' ' .. tostring(sword:hasAttribute(33)) .. ' ' .. "
                         "tostring(sword:isGround()) .. ' ' .. #sword:getSprites()"),
              "ThingType 0 6 232 3 sword true true false " +
                  std::to_string(g_things.getThingType(108, ThingCategoryItem)->getSprites().size()));
    // Offsets are kept by index: setting index 1 leaves index 0 at 0.
    run("sword:setDrawOffset(1, {x = 3, y = -4})");
    EXPECT_EQ(evalString("sword:getDrawOffset(1).x .. ' ' .. sword:getDrawOffset(1).y .. ' ' .. "
                         "sword:getDrawOffset(0).x"),
              "3 -4 0");
    // A type created by a script has read nothing from a file, so this is the default light.
    EXPECT_EQ(evalString("(function(l) return l.color .. ' ' .. l.intensity end)(ThingType.create():getLight())"),
              "215 0");
}

// Numbers a script passes where an enumeration is taken: each kind ends in its documented
// fallback, and none is a value the enumeration cannot hold.
TEST_F(GameScriptCalls, NumbersOutsideAnEnumerationEndInTheirFallback)
{
    LogCapture log;
    LocalPlayerPtr player(new LocalPlayer);
    setGlobalObject("player", player);
    setGlobalObject("item", Item::create(Sword));
    // skills and inventory slots
    run("player:setSkill(-1, 50, 10) player:setSkill(7, 50, 10) player:setSkill(6, 50, 10)");
    // 6 is the highest skill accepted here and 7 the first refused. A refused number reads back as
    // -1, even the lowest 32-bit integer.
    EXPECT_EQ(evalString("player:getSkillLevel(-1) .. ' ' .. player:getSkillLevel(7) .. ' ' .. "
                         "player:getSkillLevel(6) .. ' ' .. player:getSkillLevelPercent(-2147483648)"),
              "-1 -1 50 -1");
    // Slot 15 takes the item, while -1 and 16 lie just outside the range and read back as nil.
    run("player:setInventoryItem(-1, item) player:setInventoryItem(16, item) player:setInventoryItem(15, item)");
    EXPECT_EQ(evalString("tostring(player:getInventoryItem(-1)) .. ' ' .. tostring(player:getInventoryItem(16)) .. "
                         "' ' .. player:getInventoryItem(15):getId()"),
              "nil nil 108");
    std::vector<std::string> refused;
    // "invalid s" matches both the skill and the slot messages, and only the first line of each is
    // kept. The exact list of four, in call order, also shows that the getters logged no such
    // message for the same bad numbers.
    for (const std::string& text : log.texts(Fw::LogError))
        if (text.find("invalid s") != std::string::npos) refused.push_back(text.substr(0, text.find('\n')));
    EXPECT_EQ(refused, (std::vector<std::string>{"ERROR: invalid skill", "ERROR: invalid skill", "ERROR: invalid slot",
                                                 "ERROR: invalid slot"}));
    // directions: kept as given, a step of none, the pattern of none
    run("player:setDirection(-1)");
    // The direction comes back unchanged as -1. For the step durations only the type is checked,
    // so the test does not depend on their values.
    EXPECT_EQ(evalString("player:getDirection() .. ' ' .. type(player:getStepDuration(false, -1)) .. ' ' .. "
                         "type(player:getStepDuration(false, 9))"),
              "-1 number number");
    // thing categories and attributes: the null thing type, an error, an empty list, false
    EXPECT_EQ(evalString("g_things.getThingType(100, -1):getId() .. ' ' .. #g_things.findThingTypeByAttr(16, 9) .. "
                         "' ' .. tostring(g_things.getThingType(108, 0):hasAttribute(-1))"),
              "0 0 false");
    // The script's -1 arrives as 255, its value modulo 256. A lookup of one type logs this and
    // answers the null type with id 0, whereas asking for the whole category raises.
    EXPECT_THAT(log.texts(Fw::LogError), testing::Contains("ERROR: invalid thing type client id 100 in category 255"));
    EXPECT_THAT(errorOf("g_things.getThingTypes(-1)"), testing::HasSubstr("invalid thing type category 255"));
    run("player = nil item = nil");
}

// Files written to dir are opened by scripts under a path with a leading slash: lit.dat becomes
// /lit.dat.
class AssetScripts : public GameFixtureOn<GameApiFixtureOn<GameFiles>>
{
};

TEST_F(AssetScripts, ScriptsLoadAndSaveTheThingFileWithItsLights)
{
    fixturegen::DatFile file;
    file.signature = 0x1234;
    fixturegen::Thing torch;
    // Attribute 21 carries the light, intensity first and colour second, so {7, 180} reads back
    // below as "180 7". Attribute 16 has no values.
    torch.attributes = {{21, {7, 180}}, {16}};
    file.things[ThingCategoryItem] = {torch.withSprites(1)};
    dir.write("lit.dat", fixturegen::datFile(file, fixturegen::Layout::of(860)));
    // Must come before loadDat, so that the file is read in the layout it was written with.
    useLayout(fixturegen::Layout::of(860));
    run("g_things.onLoadDat = function(name) loaded = name end");
    // The order matters: loadDat runs the handler, which sets loaded, before loaded is joined to
    // the string. 0x1234 is 4660.
    EXPECT_EQ(evalString("tostring(g_things.loadDat('/lit.dat')) .. ' ' .. loaded .. ' ' .. "
                         "g_things.getDatSignature()"),
              "true /lit.dat 4660");
    run("g_things.saveDat('/copy.dat')");
    EXPECT_EQ(evalString("tostring(g_things.loadDat('/copy.dat')) .. ' ' .. g_things.getDatSignature()"), "true 4660");
    EXPECT_EQ(evalString("(function(l) return l.color .. ' ' .. l.intensity end)(g_things.getThingType(100, "
                         "0):getLight()) .. ' ' .. tostring(g_things.getThingType(100, 0):hasLight())"),
              "180 7 true");
    LogCapture log;
    // A failed load also clears the loaded flag that the earlier successful loads had set.
    EXPECT_EQ(evalString("tostring(g_things.loadDat('/missing.dat')) .. ' ' .. tostring(g_things.isDatLoaded()) .. "
                         "' ' .. tostring(g_things.loadQvml('/missing.qvml'))"),
              "false false false");
    EXPECT_THAT(log.texts(Fw::LogError),
                testing::Contains(testing::StartsWith("ERROR: Failed to read dat '/missing.dat'")));
}

TEST_F(AssetScripts, ScriptsLoadSaveAndUnloadTheSpriteFile)
{
    using namespace fixturegen;
    // 0x5350 is 21328, the signature expected below.
    dir.write("things.spr", sprFile(0x5350, {solid(Rgba(255, 0, 0)), solid(Rgba(0, 0, 255))}, SprLayout{false, true}));
    g_versions.setFeature(Qrv::GameSpriteAlpha, true);
    run("g_sprites.onLoadSpr = function(name) loaded = name end");
    EXPECT_EQ(evalString("tostring(g_sprites.loadSpr('/things.spr')) .. ' ' .. loaded .. ' ' .. "
                         "tostring(g_sprites.isLoaded()) .. ' ' .. g_sprites.getSprSignature() .. ' ' .. "
                         "g_sprites.getSpritesCount()"),
              "true /things.spr true 21328 2");
    // Saving has to come first, since unload drops the sprites that saveSpr writes.
    run("g_sprites.saveSpr('/copy.spr') g_sprites.unload()");
    // unloaded, the flag still tells the last load's result, with no sprite left
    EXPECT_EQ(evalString("tostring(g_sprites.isLoaded()) .. ' ' .. g_sprites.getSpritesCount()"), "true 0");
    EXPECT_EQ(g_sprites.getSpriteImage(1), nullptr);
    EXPECT_EQ(evalString("tostring(g_sprites.loadSpr('/copy.spr')) .. ' ' .. g_sprites.getSpritesCount()"), "true 2");
    // the second sprite is the blue one
    const ImagePtr blue = g_sprites.getSpriteImage(2);
    // Stops the test here if there is no image, because the next line dereferences it.
    ASSERT_TRUE(blue);
    const uint8* pixel = blue->getPixel(0, 0);
    // Channel 0 is red and channel 2 blue. Sprite ids start at 1, so 0 and 255 at id 2 show that
    // the copy kept the order.
    EXPECT_EQ(std::to_string(pixel[0]) + " " + std::to_string(pixel[2]), "0 255");
}

} // namespace
