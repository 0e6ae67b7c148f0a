/*
 * Puts a local player on a small patch of ground and plays the server's part by hand: moving the
 * player confirms or overrides a step, and cancelWalk refuses one. Time passes only as the tests
 * run it, so locks, steps and retries can be checked to the millisecond. The player's script
 * handlers write each event as a line of text into a Lua table, which the tests read and empty.
 * Auto walks search for a path over several slices of time, and the fixture's game records the
 * directions that come out, so a test has to let time run before it looks at them.
 */
#include "game/world/LocalPlayer.h"
#include "game/world/Item.h"
#include "support/LogCapture.h"
#include "support/WalkFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// The character the client plays: its statistics and their events, and its own steps: pre-walks
// the server confirms or refuses, walk locks, when a new step may start, and auto walks leg by leg
// over the map's path search.
namespace
{

// Each test starts with the player standing still at the centre with speed 250, which makes a step
// last 640 ms, and with an empty event list.
class LocalPlayerTest : public WalkFixture
{
protected:
    void SetUp() override
    {
        WalkFixture::SetUp();
        // The ground has to be there before the player is placed and starts asking the map where
        // it can walk.
        groundAround();
        g_map.setCentralPosition(at(0, 0));
        player = walkerAt<LocalPlayer>(at(0, 0));
        player->setSpeed(250);
        game.player = player;
        // The script below assigns its handlers to this global, so it must be set first.
        setGlobalObject("player", player);
        // Every handler writes its name and arguments, new values before old ones. Tables become
        // {a,b}, objects their id. Arguments are counted with select('#'), so a trailing nil is
        // written as well, as for an inventory slot that was empty before.
        run("events = {}"
            "local function text(v) if type(v) == 'table' then return '{' .. table.concat(v, ',') .. '}' end "
            "  if type(v) == 'userdata' then return v:getId() end return tostring(v) end "
            "for _, name in ipairs({'onHealthChange', 'onManaChange', 'onLevelChange', 'onMagicLevelChange', "
            "  'onBaseMagicLevelChange', 'onFreeCapacityChange', 'onTotalCapacityChange', 'onExperienceChange', "
            "  'onSoulChange', 'onStaminaChange', 'onBaseSpeedChange', 'onRegenerationChange', "
            "  'onOfflineTrainingChange', 'onStatesChange', 'onVocationChange', 'onPremiumChange', 'onSkillChange', "
            "  'onBaseSkillChange', 'onInventoryChange', 'onSpellsChange', 'onCancelWalk', 'onAutoWalkFail'}) do "
            "  player[name] = function(self, ...) local line = name "
            "    for i = 1, select('#', ...) do line = line .. ' ' .. text((select(i, ...))) end "
            "    events[#events + 1] = line end end");
        // well after the player's first step could have ended
        runUntil(10000);
    }
    void TearDown() override
    {
        // a pre-walked step waits for the server for ever
        player->stopAutoWalk();
        player->stopWalk();
        // The script's global and the member both let go of the player before the base class takes
        // down the rest.
        run("player = nil");
        player = nullptr;
        WalkFixture::TearDown();
    }
    // Reading empties the list, so each call returns only what was raised since the one before.
    std::string events()
    {
        const std::string text = evalString("table.concat(events, '; ')");
        run("events = {}");
        return text;
    }
    // the searches' slices, one a millisecond, run
    static void searchFor(int ms = 50)
    {
        // The clock moves on with the search: steps, locks and retry delays run down by the same
        // number of milliseconds.
        for (int i = 0; i < ms; ++i)
            runFor(1);
    }

    LocalPlayerPtr player;
};

// A setter call and the one line it should leave in the event list.
struct StatCase {
    std::string name;
    std::function<void(LocalPlayer&)> set;
    std::string event;
};

TEST_F(LocalPlayerTest, EachStatisticRaisesItsEventOncePerChangeWithTheOldValues)
{
    // Made once and captured by reference: a fresh item per call would be a different pointer, and
    // the second call would then count as a change.
    const ItemPtr sword = item(Plain);
    const StatCase cases[] = {
        {"health", [](LocalPlayer& p) { p.setHealth(90, 100); }, "onHealthChange 90 100 -1 -1"},
        {"mana", [](LocalPlayer& p) { p.setMana(5, 50); }, "onManaChange 5 50 -1 -1"},
        {"level", [](LocalPlayer& p) { p.setLevel(8, 20); }, "onLevelChange 8 20 -1 -1"},
        {"magic level", [](LocalPlayer& p) { p.setMagicLevel(3, 40); }, "onMagicLevelChange 3 40 -1 -1"},
        {"base magic level", [](LocalPlayer& p) { p.setBaseMagicLevel(2); }, "onBaseMagicLevelChange 2 -1"},
        {"free capacity", [](LocalPlayer& p) { p.setFreeCapacity(400.5); }, "onFreeCapacityChange 400.5 -1"},
        {"total capacity", [](LocalPlayer& p) { p.setTotalCapacity(470); }, "onTotalCapacityChange 470 -1"},
        {"experience", [](LocalPlayer& p) { p.setExperience(4200); }, "onExperienceChange 4200 -1"},
        {"soul", [](LocalPlayer& p) { p.setSoul(100); }, "onSoulChange 100 -1"},
        {"stamina", [](LocalPlayer& p) { p.setStamina(2520); }, "onStaminaChange 2520 -1"},
        {"base speed", [](LocalPlayer& p) { p.setBaseSpeed(220); }, "onBaseSpeedChange 220 -1"},
        {"regeneration", [](LocalPlayer& p) { p.setRegenerationTime(60); }, "onRegenerationChange 60 -1"},
        {"offline training", [](LocalPlayer& p) { p.setOfflineTrainingTime(720); }, "onOfflineTrainingChange 720 -1"},
        {"states", [](LocalPlayer& p) { p.setStates(0x21); }, "onStatesChange 33 0"},
        {"vocation", [](LocalPlayer& p) { p.setVocation(4); }, "onVocationChange 4 0"},
        {"premium", [](LocalPlayer& p) { p.setPremium(true); }, "onPremiumChange true"},
        {"skill", [](LocalPlayer& p) { p.setSkill(Qrv::Sword, 40, 12); }, "onSkillChange 2 40 12 -1 -1"},
        {"base skill", [](LocalPlayer& p) { p.setBaseSkill(Qrv::Fishing, 30); }, "onBaseSkillChange 6 30 -1"},
        {"inventory", [&](LocalPlayer& p) { p.setInventoryItem(Qrv::InventorySlotLeft, sword); },
         "onInventoryChange 5 " + std::to_string(Plain) + " nil"},
        {"spells",
         [](LocalPlayer& p) {
             p.setSpells({1, 7});
         },
         "onSpellsChange {1,7} {}"},
    };
    // The second call passes the same values and must raise nothing. The cases share one player,
    // and each touches a statistic no earlier case has set, so the old values are the starting
    // ones: -1, 0, nil or an empty list.
    for (const StatCase& t : cases) {
        t.set(*player);
        t.set(*player);
        EXPECT_EQ(events(), t.event) << t.name;
    }
    EXPECT_EQ(player->getSkillLevel(Qrv::Sword), 40);
    EXPECT_EQ(player->getSkillLevelPercent(Qrv::Sword), 12);
    EXPECT_EQ(player->getSkillBaseLevel(Qrv::Fishing), 30);
    EXPECT_EQ(player->getInventoryItem(Qrv::InventorySlotLeft), sword);
    // Level and percent are compared together: the level stays 40, yet the event is raised, with
    // 40 and 12 as the old pair.
    player->setSkill(Qrv::Sword, 40, 13);
    EXPECT_EQ(events(), "onSkillChange 2 40 13 40 12") << "a new percent alone";
}

TEST_F(LocalPlayerTest, SkillsAndSlotsOutsideTheirRangeAreLoggedAndReadAsNothing)
{
    LogCapture log;
    // Fishing, 6, is the last skill, so 7 is the first value outside; -1 tests the lower end.
    player->setSkill(Qrv::Skill(7), 10, 0);
    player->setBaseSkill(Qrv::Skill(-1), 10);
    player->setInventoryItem(Qrv::InventorySlot(16), item(Plain));
    // Taken before the getters below are called, so the three lines come from the setters alone.
    const std::vector<std::string> lines = log.texts(Fw::LogError);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find("invalid skill"), std::string::npos);
    EXPECT_NE(lines[0].find("LocalPlayer::setSkill"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("LocalPlayer::setBaseSkill"), std::string::npos) << lines[1];
    EXPECT_NE(lines[2].find("invalid slot"), std::string::npos);
    EXPECT_EQ(events(), "");
    EXPECT_EQ(player->getSkillLevel(Qrv::Skill(7)), -1);
    EXPECT_EQ(player->getSkillBaseLevel(Qrv::Skill(-3)), -1);
    EXPECT_EQ(player->getSkillLevelPercent(Qrv::Skill(100)), -1);
    EXPECT_EQ(player->getInventoryItem(Qrv::InventorySlot(16)), nullptr);
    EXPECT_EQ(player->getInventoryItem(Qrv::InventorySlot(-1)), nullptr);
}

// a speed of 0 stops the player's steps: the log says why, once, and of no other creature
TEST_F(LocalPlayerTest, ASpeedOfZeroIsLoggedOnceAsTheReasonItCannotWalk)
{
    LogCapture log;
    const CreaturePtr monster = walkerAt<Monster>(at(1, 1));
    monster->setSpeed(0);
    player->setSpeed(0);
    // No change, so no second line. The speed has to leave 0 and come back, as it does below,
    // before the warning is written again; hence two lines in all and none for the monster.
    player->setSpeed(0);
    EXPECT_FALSE(player->canWalk(Qrv::North));
    player->setSpeed(220);
    EXPECT_TRUE(player->canWalk(Qrv::North));
    player->setSpeed(0);
    const std::string line = "WARNING: the server set the player's speed to 0: it cannot walk until the speed changes";
    EXPECT_EQ(log.texts(), (std::vector<std::string>{line, line}));
}

TEST_F(LocalPlayerTest, DeathLocksWalkingFor250Ms)
{
    EXPECT_TRUE(player->canWalk(Qrv::North));
    player->setHealth(0, 100);
    EXPECT_FALSE(player->canWalk(Qrv::North));
    // The lock covers the 249th millisecond and is gone at the 250th.
    runFor(249);
    EXPECT_FALSE(player->canWalk(Qrv::North));
    runFor(1);
    EXPECT_TRUE(player->canWalk(Qrv::North));
}

TEST_F(LocalPlayerTest, TheLaterLockHoldsAndUnlockingFreesAtOnce)
{
    player->lockWalk(1000);
    // Locks keep the later end: this one would be over after 100 ms and must not shorten the
    // first, which runs to 1000.
    player->lockWalk(100);
    runFor(999);
    EXPECT_FALSE(player->canWalk(Qrv::North));
    runFor(1);
    EXPECT_TRUE(player->canWalk(Qrv::North));
    player->lockWalk(1000);
    player->unlockWalk();
    EXPECT_TRUE(player->canWalk(Qrv::North));
}

// What to do to a player standing at the centre, and whether it may then start a step north.
struct CanWalkCase {
    std::string name;
    std::function<void(LocalPlayer&)> setup;
    bool expected;
};

TEST_F(LocalPlayerTest, CanWalkOverItsCases)
{
    const CanWalkCase cases[] = {
        {"standing", [](LocalPlayer&) {}, true},
        {"locked", [](LocalPlayer& p) { p.lockWalk(500); }, false},
        {"speed 0", [](LocalPlayer& p) { p.setSpeed(0); }, false},
        {"mid-step", [](LocalPlayer& p) { moveTo(CreaturePtr(&p), at(0, 1)); }, false},
        {"pending",
         [](LocalPlayer& p) {
             // 700 ms is past the step's 640, so what still holds the player back is the server's
             // missing answer.
             p.preWalk(Qrv::North);
             runFor(700);
         },
         false},
        {"timed out",
         [](LocalPlayer& p) {
             // The wait for an answer ends 1000 ms after the step's own 640; from then on a new
             // step is allowed.
             p.preWalk(Qrv::North);
             runFor(640 + 1000);
         },
         true},
        {"second pre-walk",
         [](LocalPlayer& p) {
             // The same 1640 ms, but a second pre-walk was asked for in between: the timeout then
             // does not free the player.
             p.preWalk(Qrv::North);
             p.preWalk(Qrv::North);
             runFor(1640);
         },
         false},
        {"auto walk mid-step",
         [](LocalPlayer& p) {
             // The step begun by the move is still running, as in the mid-step case, but during an
             // auto walk that does not stand in the way.
             p.autoWalk(at(2, 2));
             moveTo(CreaturePtr(&p), at(1, 1));
         },
         true},
    };
    // The cases share one player, so the end of the loop undoes whatever a setup may have left:
    // walks, locks, speed and position.
    for (const CanWalkCase& t : cases) {
        t.setup(*player);
        EXPECT_EQ(player->canWalk(Qrv::North), t.expected)
            << t.name << player->isWalking() << player->isPreWalking() << player->getWalkTicksElapsed() << " "
            << player->getStepDuration() << player->getPosition();
        player->stopAutoWalk();
        player->stopWalk();
        player->unlockWalk();
        player->setSpeed(250);
        // Taken off and put back instead of moved with moveTo, which would start another step.
        if (player->getPosition() != at(0, 0)) {
            g_map.removeThing(player);
            g_map.addThing(player, at(0, 0), -1);
        }
        // Long enough for the steps and waits of one case to run out before the next begins.
        runFor(3000);
    }
}

TEST_F(LocalPlayerTest, APreWalkedStepHoldsAt32PixelsUntilTheServerAnswers)
{
    player->preWalk(Qrv::North);
    EXPECT_TRUE(player->isPreWalking());
    EXPECT_EQ(player->getPosition(), at(0, 0)) << "the position waits for the server";
    EXPECT_EQ(player->getWalkOffset(), Point(0, 0));
    const int step = player->getStepDuration();
    // The times below are worked out from this duration, so the test stops here if it differs.
    ASSERT_EQ(step, 640);
    runFor(320);
    // Half of 640 ms is half of 32 pixels, and north is negative y. The offset grows from 0
    // because the position is still the old tile; a step made by the server starts at the far end
    // and shrinks to 0.
    EXPECT_EQ(player->getWalkOffset(), Point(0, -16)) << "forward from the old tile";
    const int phase = player->getWalkAnimationPhase();
    EXPECT_NE(phase, 0);
    runFor(320);
    EXPECT_EQ(player->getWalkOffset(), Point(0, -32));
    // the foot finishes min(640 / 3, 200) ms after the step reached its end
    runFor(199);
    // 640 / 3 is 213, so the limit of 200 ms applies: the foot is still up after 199 and down
    // after one more.
    EXPECT_EQ(player->getWalkAnimationPhase(), phase);
    runFor(1);
    EXPECT_EQ(player->getWalkAnimationPhase(), 0);
    runFor(3000);
    // Much time alone does not end a pre-walk: the player is held at the edge of the new tile
    // until the server speaks.
    EXPECT_TRUE(player->isWalking());
    EXPECT_EQ(player->getWalkOffset(), Point(0, -32));

    // The position moves one tile north as the offset goes from -32 to 0, so the player is drawn
    // in the same place and does not jump.
    moveTo(player, at(0, -1));
    EXPECT_FALSE(player->isPreWalking());
    EXPECT_FALSE(player->isWalking()) << "the confirmed step was already over";
    EXPECT_EQ(player->getWalkOffset(), Point(0, 0));
    EXPECT_FALSE(player->isServerWalking());
}

TEST_F(LocalPlayerTest, ASecondPreWalkStartsNothing)
{
    player->preWalk(Qrv::North);
    runFor(300);
    player->preWalk(Qrv::East);
    // The timer still counts from the first pre-walk, and the target is still its northern tile:
    // the step east was dropped.
    EXPECT_EQ(player->getWalkTicksElapsed(), 300);
    EXPECT_EQ(player->getLastStepToPosition(), at(0, -1));
    // 300 + 1339 is 1639 ms, one short of the 640 + 1000 after which an unanswered step times out.
    runFor(1339);
    EXPECT_FALSE(player->canWalk(Qrv::North));
    // the server moves the player elsewhere: its own step replaces the pre-walk
    moveTo(player, at(1, 0));
    EXPECT_EQ(player->getLastStepToPosition(), at(1, 0));
    // A fresh step: its time starts again, and it is drawn from the tile it left, 32 pixels west
    // of the new position.
    EXPECT_EQ(player->getWalkTicksElapsed(), 0);
    EXPECT_EQ(player->getWalkOffset(), Point(-32, 0));
}

TEST_F(LocalPlayerTest, ARefusedStepKeepsTheFacingLocksAndIsRaised)
{
    // Facing west first, so that north afterwards can only come from the pre-walk.
    player->setDirection(Qrv::West);
    player->preWalk(Qrv::North);
    // the step's time is over: what holds now is the lock alone
    runFor(700);
    // InvalidDirection, 8 in the event, names no way to face, so the player keeps the one it has.
    // A real direction, as in the second call below, turns it.
    player->cancelWalk(Qrv::InvalidDirection);
    EXPECT_FALSE(player->isWalking());
    EXPECT_EQ(player->getDirection(), Qrv::North) << "the step had turned it";
    EXPECT_EQ(events(), "onCancelWalk 8");
    runFor(249);
    EXPECT_FALSE(player->canWalk(Qrv::North));
    runFor(1);
    EXPECT_TRUE(player->canWalk(Qrv::North));
    player->cancelWalk(Qrv::East);
    EXPECT_EQ(player->getDirection(), Qrv::East);
    EXPECT_EQ(events(), "onCancelWalk 1");
}

TEST_F(LocalPlayerTest, ARefusedAutoWalkStopsTheGameAndRetriesAfter500Ms)
{
    ASSERT_TRUE(player->autoWalk(at(2, 0)));
    // The request only starts the search; the directions reach the game once its slices have run.
    searchFor();
    ASSERT_EQ(game.walks.size(), 1u);
    EXPECT_EQ(game.walks[0], (std::vector<Qrv::Direction>{Qrv::East, Qrv::East}));
    player->cancelWalk(Qrv::East);
    EXPECT_EQ(game.stops, 1);
    runFor(499);
    EXPECT_EQ(game.walks.size(), 1u);
    // The retry begins here but is itself a search, so the second walk is recorded only after more
    // time has passed.
    runFor(1);
    searchFor();
    EXPECT_EQ(game.walks.size(), 2u);
}

TEST_F(LocalPlayerTest, ServerWalkingEnds100MsAfterTheStep)
{
    moveTo(player, at(0, 1));
    EXPECT_TRUE(player->isServerWalking());
    // The step is over after 640 ms, but the server's walk counts as going on for 100 ms more, to
    // 740.
    runFor(640);
    EXPECT_FALSE(player->isWalking());
    runFor(99);
    EXPECT_TRUE(player->isServerWalking());
    runFor(1);
    EXPECT_FALSE(player->isServerWalking());
}

TEST_F(LocalPlayerTest, AnAutoWalkToTheOwnPositionStopsAtOnce)
{
    player->autoWalk(at(2, 0));
    EXPECT_TRUE(player->isAutoWalking());
    // Already there counts as success: the call returns true, yet it ends the walk under way and
    // drops its unfinished search.
    EXPECT_TRUE(player->autoWalk(at(0, 0)));
    EXPECT_FALSE(player->isAutoWalking());
    searchFor();
    EXPECT_TRUE(game.walks.empty()) << "the search before was dropped";
    // When the game does not let the player act, the request is turned down and no auto walk is
    // left behind.
    game.canAct = false;
    EXPECT_FALSE(player->autoWalk(at(2, 0)));
    EXPECT_FALSE(player->isAutoWalking());
}

TEST_F(LocalPlayerTest, ANewRequestDropsTheOldOnesAnswer)
{
    player->autoWalk(at(2, 0));
    // Asked for before the first search has run a slice, so only the path south may reach the
    // game.
    player->autoWalk(at(0, 2));
    searchFor();
    ASSERT_EQ(game.walks.size(), 1u);
    EXPECT_EQ(game.walks[0], (std::vector<Qrv::Direction>{Qrv::South, Qrv::South}));
}

TEST_F(LocalPlayerTest, ALongPathIsWalkedIn127StepLegs)
{
    AwareRange wide;
    // The target, 200 columns to the east, has to lie within the range the map keeps.
    wide.right = 220;
    g_map.setAwareRange(wide);
    for (int x = 3; x <= 200; ++x)
        g_map.addThing(item(SlowGround), at(x, 0), -1);
    ASSERT_TRUE(player->autoWalk(at(200, 0)));
    searchFor(400);
    ASSERT_EQ(game.walks.size(), 1u);
    EXPECT_EQ(game.walks[0], std::vector<Qrv::Direction>(127, Qrv::East));
    // The end of the leg, not the final target. Reaching it starts the search for the next one.
    EXPECT_EQ(player->getLastAutoWalkPosition(), at(127, 0));
    // the leg walked: the next one starts where it ended
    g_map.removeThing(player);
    g_map.addThing(player, at(127, 0), -1);
    searchFor(400);
    ASSERT_EQ(game.walks.size(), 2u);
    // What is left of the 200 squares after the first 127.
    EXPECT_EQ(game.walks[1], std::vector<Qrv::Direction>(73, Qrv::East));
    g_map.removeThing(player);
    g_map.addThing(player, at(200, 0), -1);
    EXPECT_FALSE(player->isAutoWalking()) << "arrived";
}

TEST_F(LocalPlayerTest, AStrictFailureSearchesOverUnknownSquaresAndKeepsTheSeenPart)
{
    // known ground eastwards to the aware edge, unknown squares beyond
    for (int x = 3; x <= 16; ++x)
        g_map.addThing(item(SlowGround), at(x, 0), -1);
    // the map has done what it defers of the new tiles
    runFor(1);
    // The squares from 17 on are unknown, so the strict search finds no path to 25; the second one
    // may cross them.
    ASSERT_TRUE(player->autoWalk(at(25, 0)));
    searchFor(400);
    ASSERT_EQ(game.walks.size(), 1u) << events();
    // in sight: less than 15 columns away
    EXPECT_EQ(game.walks[0], std::vector<Qrv::Direction>(14, Qrv::East));
    EXPECT_EQ(player->getLastAutoWalkPosition(), at(14, 0));
    EXPECT_EQ(events(), "");
}

TEST_F(LocalPlayerTest, ASecondFailureEndsTheAutoWalk)
{
    const Position nowhere = at(5, 5);
    // The same search, run directly with unknown squares allowed, gives the result the event
    // should carry, so the test need not name the kind of failure.
    const auto expected = std::get<1>(g_map.findPath(at(0, 0), nowhere, 50000, Qrv::PathFindAllowNullTiles));
    ASSERT_NE(expected, Qrv::PathFindResultOk);
    ASSERT_TRUE(player->autoWalk(nowhere));
    searchFor(400);
    EXPECT_EQ(events(), "onAutoWalkFail " + std::to_string(int(expected)));
    EXPECT_FALSE(player->isAutoWalking());
    EXPECT_TRUE(game.walks.empty());
}

TEST_F(LocalPlayerTest, SightIsWithinTheAwareRangeOnTheFloor)
{
    // 14 columns and 7 rows away are the last in sight; 15 and 8 are the first outside. The last
    // check is right at the centre but on another floor.
    EXPECT_TRUE(player->hasSight(at(14, -7)));
    EXPECT_FALSE(player->hasSight(at(15, 0)));
    EXPECT_FALSE(player->hasSight(at(0, 8)));
    EXPECT_FALSE(player->hasSight(Position(Centre, Centre, 6)));
}

TEST_F(LocalPlayerTest, ThePouchInThePlayersSlotShowsThePlayersOwnWater)
{
    fixturegen::DatFile file = things();
    file.things[0].resize(Item::HumidityPouch - 100 + 1, file.things[0][Ground - 100]);
    file.things[0].back().phases = 5;
    file.things[0].back().withSprites(1);
    file.things[1].push_back(file.things[1][0]);
    ASSERT_TRUE(loadDat(file, fixturegen::Layout::of(860)));
    const ItemPtr pouch = Item::create(Item::HumidityPouch);
    const ItemPtr other = Item::create(Item::HumidityPouch);
    // The pouches have no water of their own yet. With 5 phases the player's 50 gives 50 * 4 / 100
    // = 2, but only for the pouch in the pouch slot.
    player->setHumidityPouchWater(50);
    player->setInventoryItem(Qrv::InventorySlotPouch, pouch);
    EXPECT_EQ(pouch->calculateAnimationPhase(true), 2);
    EXPECT_EQ(other->calculateAnimationPhase(true), 0) << "not the one in the slot";
    // A value set on the item goes before the player's 50: 100 gives the last phase, 4.
    pouch->setHumidityPouchWater(100);
    EXPECT_EQ(pouch->calculateAnimationPhase(true), 4) << "its own value first";
    player->setInventoryItem(Qrv::InventorySlotAmmo, other);
    EXPECT_EQ(other->calculateAnimationPhase(true), 0) << "another slot";
}

} // namespace
