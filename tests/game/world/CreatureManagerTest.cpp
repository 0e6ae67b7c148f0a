/*
 * Loads creature types and spawns from XML through the global g_creatures and checks the lookups,
 * the warnings, the errors and the file written back. Types come from single buffers, a monsters
 * list or a folder of NPCs; spawns then refer to them by name, so monsters have to be loaded
 * first. Spawn files also write facing, race and spawn time onto the shared types. Because the
 * manager is one global object, the fixture empties it before and after each test, and tests that
 * load spawns repeatedly empty it in between.
 */
#include "game/world/CreatureManager.h"
#include "game/world/CreatureType.h"
#include "support/LogCapture.h"
#include "support/MapFixture.h"
#include "support/ThrownBy.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

// The monsters and NPCs of the server's files and the spawns that place them.
namespace
{

class CreatureManagerTest : public MapFixture
{
protected:
    void SetUp() override
    {
        MapFixture::SetUp();
        g_creatures.init();
    }
    void TearDown() override
    {
        // Emptied before the map fixture goes, so that no type or spawn of this test is left for
        // the next one.
        g_creatures.init();
        MapFixture::TearDown();
    }

    static std::string creatureFile(const std::string& root, const std::string& name, const std::string& look)
    {
        // The health element stands before the look, so a loader has to pass over elements it is
        // not looking for.
        return "<?xml version=\"1.0\"?>\n<" + root + " name=\"" + name + "\">\n  <health now=\"10\"/>\n  " + look +
               "\n</" + root + ">\n";
    }
    // a dragon of look type 2 and a rat of look type 1, listed in data/monsters.xml
    void writeMonsters()
    {
        // One entry lacks the extension and the other has a folder and an extension. Both are
        // looked up from the folder of the list, as data/dragon.xml and data/sub/rat.xml.
        dir.write("data/monsters.xml",
                  "<monsters><monster file=\"dragon\"/><monster file=\"sub/rat.xml\"/></monsters>");
        dir.write("data/dragon.xml",
                  creatureFile("monster", "Dragon", "<look type=\"2\" head=\"20\" body=\"30\" addons=\"1\"/>"));
        dir.write("data/sub/rat.xml", creatureFile("monster", "rat", "<look type=\"1\"/>"));
    }
    void loadMonsters()
    {
        writeMonsters();
        g_creatures.loadMonsters("/data/monsters.xml");
        // A failed ASSERT in a helper leaves only the helper; the calling test goes on with
        // whatever has been loaded.
        ASSERT_TRUE(g_creatures.isLoaded());
    }
    static std::string spawnsFile(const std::string& spawns) { return "<spawns>" + spawns + "</spawns>"; }
};

// The form has no spaces around it, a capital at the start of each word and small letters after
// it. Stored names and searched names both go through it, so a search ignores case and outer
// spaces.
TEST_F(CreatureManagerTest, NamesAreComparedInOneForm)
{
    struct Case {
        const char* written;
        const char* form;
    };
    const Case cases[] = {{" dEMON lORD ", "Demon Lord"}, {"Demon Lord", "Demon Lord"}, {"rat", "Rat"}, {"", ""}};
    for (const Case& c : cases)
        EXPECT_EQ(CreatureType::nameForm(c.written), c.form) << c.written;

    g_creatures.loadCreatureBuffer(creatureFile("monster", " dEMON lORD ", "<look type=\"3\"/>"));
    ASSERT_EQ(g_creatures.getCreatures().size(), 1u);
    EXPECT_EQ(g_creatures.getCreatures()[0]->getName(), "Demon Lord");
    // Pointers are compared here: the search must give the very type that was loaded, not an equal
    // one.
    EXPECT_EQ(g_creatures.getCreatureByName("demon LORD  "), g_creatures.getCreatures()[0]);
}

TEST_F(CreatureManagerTest, ALookGivesTheOutfitAndItemLooksAreFoundByTheirItem)
{
    // A look type of 0 with a typeex makes an item outfit: the item's id is kept as the auxiliary
    // id, and the look search finds the creature by that 2148.
    g_creatures.loadCreatureBuffer(creatureFile(
        "npc", "Mimic", "<look type=\"0\" typeex=\"2148\" head=\"5\" body=\"6\" legs=\"7\" feet=\"8\" mount=\"3\"/>"));
    g_creatures.loadCreatureBuffer(creatureFile("monster", "Rat", "<look type=\"1\" typeex=\"99\"/>"));
    const CreatureTypePtr& mimic = g_creatures.getCreatureByLook(2148);
    ASSERT_EQ(mimic->getName(), "Mimic");
    const Outfit outfit = mimic->getOutfit();
    EXPECT_EQ(outfit.getCategory(), ThingCategoryItem);
    EXPECT_EQ(outfit.getAuxId(), 2148);
    EXPECT_EQ(outfit.getHead(), 5);
    EXPECT_EQ(outfit.getFeet(), 8);
    // The file gives a colour index; the outfit also offers the colour worked out from it.
    EXPECT_EQ(outfit.getLegsColor(), Outfit::getColor(7));
    EXPECT_EQ(outfit.getMount(), 3);
    // a creature look ignores the item
    const Outfit rat = g_creatures.getCreatureByName("rat")->getOutfit();
    EXPECT_EQ(rat.getCategory(), ThingCategoryCreature);
    EXPECT_EQ(rat.getId(), 1);
    EXPECT_EQ(rat.getAuxId(), 0);
}

// A miss gives a real object and not a null pointer, so a caller has to compare with the null type
// to notice it. The warning shows the name in its common form, "Nobody", not as it was typed.
TEST_F(CreatureManagerTest, LookupsThatMissWarnAndGiveTheNullType)
{
    LogCapture log;
    EXPECT_EQ(g_creatures.getCreatureByName("  nobody  "), g_creatures.getNullCreatureType());
    EXPECT_EQ(g_creatures.getCreatureByLook(77), g_creatures.getNullCreatureType());
    ASSERT_TRUE(g_creatures.getNullCreatureType());
    // ElementsAre fixes number and order as well: one warning for each lookup and none from asking
    // for the null type.
    EXPECT_THAT(log.texts(Fw::LogWarning), testing::ElementsAre("WARNING: could not find creature with name: Nobody",
                                                                "WARNING: could not find creature with looktype: 77"));
}

TEST_F(CreatureManagerTest, CreatureFilesThatAreNoCreaturesThrow)
{
    struct Case {
        const char* name;
        std::string text;
        std::string thrown;
    };
    const Case cases[] = {
        {"broken", "<monster name=\"x\"><look", "cannot load creature buffer: "},
        {"wrong root", "<item name=\"x\"><look type=\"1\"/></item>", "invalid root tag name"},
        {"empty", "", "cannot load creature buffer: "},
    };
    // Only the start is compared, since the parser adds its own words after the first and last of
    // these messages.
    for (const Case& c : cases)
        EXPECT_THAT(thrownBy([&] { g_creatures.loadCreatureBuffer(c.text); }), testing::StartsWith(c.thrown)) << c.name;
    // a creature without a look is no creature type
    g_creatures.loadCreatureBuffer("<npc name=\"Ghost\"><health/><looks type=\"1\"/></npc>");
    EXPECT_TRUE(g_creatures.getCreatures().empty());
}

TEST_F(CreatureManagerTest, AMonstersListLoadsItsFilesBesideIt)
{
    loadMonsters();
    ASSERT_EQ(g_creatures.getCreatures().size(), 2u);
    // Types stand in the order of the list file, which the indexes here rely on.
    EXPECT_EQ(g_creatures.getCreatures()[0]->getName(), "Dragon");
    EXPECT_EQ(g_creatures.getCreatures()[0]->getOutfit().getAddons(), 1);
    EXPECT_EQ(g_creatures.getCreatures()[1]->getName(), "Rat");
    EXPECT_EQ(g_creatures.getCreatureByLook(2)->getName(), "Dragon");
}

// Three ways to fail: a list that cannot be parsed, one with another root, and one naming a file
// that is not there. In each the exception leaves loadMonsters and the creatures do not count as
// loaded.
TEST_F(CreatureManagerTest, MonstersListFailuresReachTheCaller)
{
    writeMonsters();
    dir.write("bad.xml", "<monsters><monster file=\"x\"");
    dir.write("wrong.xml", "<creatures/>");
    dir.write("lost.xml", "<monsters><monster file=\"missing\"/></monsters>");
    EXPECT_THAT(thrownBy([] { g_creatures.loadMonsters("/bad.xml"); }),
                testing::StartsWith("cannot open monsters file '/bad.xml': '"));
    EXPECT_EQ(thrownBy([] { g_creatures.loadMonsters("/wrong.xml"); }), "malformed monsters xml file");
    // The entry says only "missing"; the extension was added before the file was looked for.
    EXPECT_THAT(thrownBy([] { g_creatures.loadMonsters("/lost.xml"); }), testing::HasSubstr("/missing.xml"));
    EXPECT_FALSE(g_creatures.isLoaded());
}

TEST_F(CreatureManagerTest, NpcsLoadFromEveryFileOfTheirFolder)
{
    dir.write("npcs/anna.xml", creatureFile("npc", "anna", "<look type=\"1\"/>"));
    dir.write("npcs/bert.xml", creatureFile("npc", "bert", "<look type=\"2\"/>"));
    g_creatures.loadNpcs("/npcs");
    EXPECT_EQ(g_creatures.getCreatures().size(), 2u);
    // Checked by name and not by index, so the test does not depend on the order in which the
    // folder is listed.
    EXPECT_EQ(g_creatures.getCreatureByName("bert")->getOutfit().getId(), 2);
    // npcs do not make the creatures loaded
    EXPECT_FALSE(g_creatures.isLoaded());
    // A folder that is absent throws, so it cannot be mistaken for one without NPCs.
    EXPECT_EQ(thrownBy([] { g_creatures.loadNpcs("/nowhere"); }), "NPCs folder '/nowhere' was not found.");
}

// cast() makes a creature from the type. The name is already in its common form by then: " rOTWORM
// queen" becomes "Rotworm Queen".
TEST_F(CreatureManagerTest, ACastCreatureHasTheTypesNameFacingAndLook)
{
    const CreatureTypePtr type = CreatureType::create();
    type->setName(" rOTWORM queen");
    Outfit outfit;
    outfit.setId(Mount);
    outfit.setBody(9);
    type->setOutfit(outfit);
    type->setDirection(Qrv::West);
    const CreaturePtr creature = type->cast();
    EXPECT_EQ(creature->getName(), "Rotworm Queen");
    EXPECT_EQ(creature->getDirection(), Qrv::West);
    EXPECT_EQ(creature->getOutfit().getId(), Mount);
    EXPECT_EQ(creature->getOutfit().getBody(), 9);
    // A type that was never given a facing casts to one looking north.
    EXPECT_EQ(CreatureType::create()->cast()->getDirection(), Qrv::North);
}

// The x and y of an entry are offsets from the centre, but z is the floor itself: the dragon at
// -1, 2, 6 stands at 99, 202, 6.
TEST_F(CreatureManagerTest, SpawnsPlaceTheirCreaturesRelativeToTheCentre)
{
    loadMonsters();
    dir.write("spawns.xml",
              spawnsFile("<spawn centerx=\"100\" centery=\"200\" centerz=\"7\" radius=\"2\">"
                         "<monster name=\"dragon\" x=\"-1\" y=\"2\" z=\"6\" spawntime=\"60\" direction=\"2\"/>"
                         "<npc name=\"RAT\" x=\"0\" y=\"0\" z=\"7\" spawntime=\"30\" direction=\"5\"/>"
                         "</spawn>"));
    g_creatures.loadSpawns("/spawns.xml");
    ASSERT_TRUE(g_creatures.isSpawnLoaded());
    const SpawnPtr spawn = g_creatures.getSpawn(Position(100, 200, 7));
    ASSERT_TRUE(spawn);
    EXPECT_EQ(spawn->getRadius(), 2);
    EXPECT_EQ(spawn->getCreatures().size(), 2u);
    const CreatureTypePtr& dragon = g_creatures.getCreatureByName("Dragon");
    const CreatureTypePtr& rat = g_creatures.getCreatureByName("Rat");
    // Spawn time, facing and race are read from the type, not from the place. A type named in
    // several entries has only one set of these values.
    EXPECT_EQ(dragon->getSpawnTime(), 60);
    EXPECT_EQ(dragon->getDirection(), Qrv::South);
    EXPECT_EQ(dragon->getRace(), CreatureRaceMonster);
    // a facing the file may not give is north
    EXPECT_EQ(rat->getDirection(), Qrv::North);
    // The rat came from a monster file; the npc tag in the spawn decides its race.
    EXPECT_EQ(rat->getRace(), CreatureRaceNpc);
    // The distance is taken on x and y separately and the floor does not count: 102, 198 is 2 away
    // on both, within the radius of 2, while 103 is 3 away.
    EXPECT_EQ(g_creatures.getSpawnForPlacePos(Position(102, 198, 3)), spawn);
    EXPECT_FALSE(g_creatures.getSpawnForPlacePos(Position(103, 200, 7)));
}

// Values 0 to 3 are taken as they are. A diagonal, a negative number or a word falls back to
// north.
TEST_F(CreatureManagerTest, OnlyTheFacingsOfTheFourSidesAreKept)
{
    struct Case {
        const char* written;
        Qrv::Direction facing;
    };
    const Case cases[] = {{"1", Qrv::East},  {"2", Qrv::South}, {"3", Qrv::West},   {"0", Qrv::North},
                          {"4", Qrv::North}, {"5", Qrv::North}, {"-1", Qrv::North}, {"east", Qrv::North}};
    for (const Case& c : cases) {
        // Spawns load only once, so without a reset the second round would be refused. It also
        // drops the type that still has the facing of the round before.
        g_creatures.init();
        g_creatures.loadCreatureBuffer(creatureFile("monster", "rat", "<look type=\"1\"/>"));
        dir.write("facing.xml", spawnsFile("<spawn centerx=\"10\" centery=\"10\" centerz=\"7\" radius=\"1\">"
                                           "<monster name=\"rat\" x=\"0\" y=\"0\" z=\"7\" direction=\"" +
                                           std::string(c.written) + "\"/></spawn>"));
        writeMonsters();
        // The rat is already there from the buffer, but a buffer does not make the creatures count
        // as loaded, and loadSpawns waits for that.
        g_creatures.loadMonsters("/data/monsters.xml");
        g_creatures.loadSpawns("/facing.xml");
        EXPECT_EQ(g_creatures.getCreatureByName("rat")->getDirection(), c.facing) << c.written;
    }
}

TEST_F(CreatureManagerTest, APlaceOutsideTheRadiusIsRefused)
{
    const CreatureTypePtr type = CreatureType::create();
    type->setName("Rat");
    const SpawnPtr spawn = g_creatures.addSpawn(Position(50, 50, 7), 1);
    LogCapture log;
    // One away on x and on y fits the radius of 1, and the other floor does not matter. The next
    // place is 2 away on x and is refused with a warning, not an exception.
    spawn->addCreature(Position(51, 49, 5), type);
    spawn->addCreature(Position(52, 50, 7), type);
    EXPECT_EQ(spawn->getCreatures().size(), 1u);
    EXPECT_THAT(
        log.texts(Fw::LogWarning),
        testing::ElementsAre("WARNING: cannot place creature at 52 50 7 (spawn's center position: 50 50 7, spawn "
                             "radius: 1) (increment radius)"));
    // unlimited takes any place; a taken place keeps its creature
    spawn->setRadius(Spawn::Unlimited);
    spawn->addCreature(Position(5000, 0, 7), type);
    spawn->addCreature(Position(51, 49, 5), CreatureType::create());
    EXPECT_EQ(spawn->getCreatures().size(), 2u);
    // Had the second creature replaced the first at the taken place, the size would still be 2;
    // comparing each entry with the type rules that out.
    EXPECT_THAT(spawn->getCreatures(), testing::Each(type));
    spawn->removeCreature(Position(51, 49, 5));
    EXPECT_EQ(spawn->getCreatures().size(), 1u);
}

TEST_F(CreatureManagerTest, SpawnsLoadOnceAndOnlyAfterTheMonsters)
{
    dir.write("spawns.xml", spawnsFile("<spawn centerx=\"10\" centery=\"10\" centerz=\"7\" radius=\"1\"/>"));
    LogCapture log;
    // Asked too early, the load does nothing but warn, and it is not counted as the one allowed
    // load.
    g_creatures.loadSpawns("/spawns.xml");
    EXPECT_FALSE(g_creatures.isSpawnLoaded());
    loadMonsters();
    g_creatures.loadSpawns("/spawns.xml");
    EXPECT_TRUE(g_creatures.isSpawnLoaded());
    // Clearing removes the spawns but does not permit another load, so the list stays empty after
    // the next call.
    g_creatures.clearSpawns();
    g_creatures.loadSpawns("/spawns.xml");
    EXPECT_TRUE(g_creatures.getSpawns().empty());
    EXPECT_THAT(log.texts(Fw::LogWarning), testing::ElementsAre("WARNING: creatures aren't loaded yet to load spawns.",
                                                                "WARNING: attempt to reload spawns."));
}

// Unlike loadMonsters, loadSpawns catches the failure and logs it. Spawns read before the fault
// stay, the one holding the fault does not, and the spawns do not count as loaded.
TEST_F(CreatureManagerTest, ABrokenSpawnFileKeepsTheSpawnsBeforeItsFault)
{
    struct Case {
        const char* name;
        std::string text;
        std::string error;
        size_t kept;
    };
    const std::string good = "<spawn centerx=\"10\" centery=\"10\" centerz=\"7\" radius=\"1\"/>";
    const Case cases[] = {
        {"unparsable", "<spawns><spawn", "ERROR: Failed to load '/s.xml': cannot load spawns xml file '/s.xml: '", 0},
        {"wrong root", "<monsters/>", "ERROR: Failed to load '/s.xml': malformed spawns file", 0},
        {"wrong node", "<spawns>" + good + "<house/></spawns>", "ERROR: Failed to load '/s.xml': invalid spawn node",
         1},
        {"wrong subnode",
         "<spawns>" + good + "<spawn centerx=\"20\" centery=\"10\" centerz=\"7\"><item/></spawn></spawns>",
         "ERROR: Failed to load '/s.xml': invalid spawn-subnode item", 1},
    };
    for (const Case& c : cases) {
        // Without the reset, a spawn kept from one case would be counted in the next.
        g_creatures.init();
        loadMonsters();
        dir.write("s.xml", c.text);
        // The capture starts after the monsters are loaded, so the single error expected below
        // belongs to loadSpawns.
        LogCapture log;
        g_creatures.loadSpawns("/s.xml");
        EXPECT_FALSE(g_creatures.isSpawnLoaded()) << c.name;
        EXPECT_EQ(g_creatures.getSpawns().size(), c.kept) << c.name;
        ASSERT_EQ(log.texts(Fw::LogError).size(), 1u) << c.name;
        EXPECT_THAT(log.texts(Fw::LogError)[0], testing::StartsWith(c.error)) << c.name;
    }
}

// The second spawn is dropped, with its radius of 3 and its creatures, when its centre is found
// taken. Its entries have touched the types by then: the dragon has its 90 and the unknown name
// its warning.
TEST_F(CreatureManagerTest, TwoSpawnsOfOneCentreKeepTheFirst)
{
    loadMonsters();
    dir.write("spawns.xml", spawnsFile("<spawn centerx=\"10\" centery=\"10\" centerz=\"7\" radius=\"1\">"
                                       "<monster name=\"rat\" x=\"1\" y=\"0\" z=\"7\"/></spawn>"
                                       "<spawn centerx=\"10\" centery=\"10\" centerz=\"7\" radius=\"3\">"
                                       "<monster name=\"dragon\" x=\"0\" y=\"3\" z=\"7\" spawntime=\"90\"/>"
                                       "<monster name=\"nobody\" x=\"0\" y=\"0\" z=\"7\"/></spawn>"));
    LogCapture log;
    g_creatures.loadSpawns("/spawns.xml");
    ASSERT_EQ(g_creatures.getSpawns().size(), 1u);
    EXPECT_EQ(g_creatures.getSpawns()[0]->getRadius(), 1);
    EXPECT_THAT(g_creatures.getSpawns()[0]->getCreatures(), testing::ElementsAre(g_creatures.getCreatureByName("Rat")));
    // the second was read all the same
    EXPECT_EQ(g_creatures.getCreatureByName("Dragon")->getSpawnTime(), 90);
    EXPECT_THAT(log.texts(Fw::LogWarning), testing::Contains("WARNING: could not find creature with name: Nobody"));
}

// From code, adding at a taken centre gives back the spawn already there and changes its radius
// from 2 to 4, whereas a file leaves the first as it was.
TEST_F(CreatureManagerTest, SpawnsAreAddedFoundAndDeleted)
{
    const SpawnPtr first = g_creatures.addSpawn(Position(10, 10, 7), 2);
    EXPECT_EQ(g_creatures.addSpawn(Position(10, 10, 7), 4), first);
    EXPECT_EQ(first->getRadius(), 4);
    EXPECT_EQ(first->getCenterPos(), Position(10, 10, 7));
    // getSpawn wants the exact centre; a place inside the radius is a matter for
    // getSpawnForPlacePos.
    EXPECT_FALSE(g_creatures.getSpawn(Position(11, 10, 7)));
    g_creatures.deleteSpawn(first);
    EXPECT_TRUE(g_creatures.getSpawns().empty());
}

// Places are written as offsets: 298 - 300 = -2 and 403 - 400 = 3, with the floor unchanged. Spawn
// time and facing are taken from the type.
TEST_F(CreatureManagerTest, SavedSpawnsReadBackFromTheWriteDirectory)
{
    loadMonsters();
    const SpawnPtr spawn = g_creatures.addSpawn(Position(300, 400, 7), 3);
    const CreatureTypePtr& dragon = g_creatures.getCreatureByName("dragon");
    const CreatureTypePtr& rat = g_creatures.getCreatureByName("rat");
    dragon->setRace(CreatureRaceMonster);
    dragon->setSpawnTime(120);
    dragon->setDirection(Qrv::East);
    spawn->addCreature(Position(298, 403, 6), dragon);
    // no race: an NPC
    spawn->addCreature(Position(301, 400, 7), rat);
    g_creatures.saveSpawns("maps/x.xml");
    ASSERT_TRUE(dir.exists("maps/x.xml"));
    const std::string text = dir.read("maps/x.xml");
    EXPECT_THAT(text, testing::StartsWith("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>"));
    EXPECT_THAT(text, testing::HasSubstr("<spawn centerx=\"300\" centery=\"400\" centerz=\"7\" radius=\"3\">"));
    EXPECT_THAT(text, testing::HasSubstr("<monster name=\"Dragon\" spawntime=\"120\" direction=\"1\" x=\"-2\" "
                                         "y=\"3\" z=\"6\" />"));
    EXPECT_THAT(text,
                testing::HasSubstr("<npc name=\"Rat\" spawntime=\"0\" direction=\"0\" x=\"1\" y=\"0\" z=\"7\" />"));

    // read back into a fresh process's state
    g_creatures.init();
    loadMonsters();
    g_creatures.loadSpawns("/maps/x.xml");
    const SpawnPtr read = g_creatures.getSpawn(Position(300, 400, 7));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->getRadius(), 3);
    EXPECT_EQ(read->getCreatures().size(), 2u);
    EXPECT_EQ(g_creatures.getCreatureByName("dragon")->getSpawnTime(), 120);
    EXPECT_EQ(g_creatures.getCreatureByName("dragon")->getDirection(), Qrv::East);
    EXPECT_EQ(g_creatures.getCreatureByName("rat")->getRace(), CreatureRaceNpc);
}

// The name would lead to a file beside the test's directory. Saving logs an error and throws
// nothing.
TEST_F(CreatureManagerTest, ASpawnsNameThatClimbsOutIsRefused)
{
    g_creatures.addSpawn(Position(10, 10, 7), 1);
    // The file is named after the test's own directory, so one left by another test cannot be
    // taken for it.
    const std::string name = std::filesystem::path(dir.path()).parent_path().filename().string() + "-spawns.xml";
    LogCapture log;
    g_creatures.saveSpawns("../" + name);
    EXPECT_THAT(log.texts(Fw::LogError), testing::Contains(testing::StartsWith("ERROR: Failed to save '../" + name +
                                                                               "': failed to save spawns XML")));
    // The path ends in a separator, so the first parent_path() only removes that; the second gives
    // the folder above, where the file would have landed.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(dir.path()).parent_path().parent_path() / name));
}

// Scripts use the same global manager. They give positions as tables with x, y and z and get lists
// as tables, which Lua counts from 1.
TEST_F(CreatureManagerTest, ScriptsReachTheCreaturesAndSpawns)
{
    loadMonsters();
    EXPECT_EQ(evalString("g_creatures.getCreatureByName(' dRAGON'):getName() .. ' ' .. #g_creatures.getCreatures() .. "
                         "' ' .. tostring(g_creatures.isLoaded())"),
              "Dragon 2 true");
    // The variable is a script global, so the later calls can still reach it. The rat at 6, 6 is 1
    // away from the centre at 5, 6.
    run("spawn = g_creatures.addSpawn({x = 5, y = 6, z = 7}, 2) "
        "spawn:addCreature({x = 6, y = 6, z = 7}, g_creatures.getCreatureByLook(1))");
    // The place 7, 8 is 2 away on both axes, just inside the radius, and its floor 1 is ignored as
    // in C++.
    EXPECT_EQ(evalString("g_creatures.getSpawnForPlacePos({x = 7, y = 8, z = 1}):getCenterPos().x .. ' ' .. "
                         "spawn:getCreatures()[1]:getName() .. ' ' .. spawn:getCreatures()[1]:cast():getName()"),
              "5 Rat Rat");
    run("t = CreatureType.create() t:setSpawnTime(7)");
    // The name of a fresh type is empty, hence the two bars side by side, and its outfit has the
    // type 128.
    EXPECT_EQ(evalString("t:getSpawnTime() .. '|' .. t:getName() .. '|' .. t:getOutfit().type"), "7||128");
    // Script globals outlast the test; clearing them lets the script side give up the spawn and
    // the type.
    run("spawn = nil t = nil");
}

} // namespace
