/*
 * Checks walking and vertical movement by stepping simulated time and comparing durations, offsets
 * and tiles with hand-worked numbers. A walker is placed on the step's destination, then told to
 * walk from the old tile to the one it stands on, so offsets run from a full tile back to zero.
 * Step length comes from ground speed and creature speed, and the pixels, foot phases and drawn
 * tile follow from it at each update. Some tests go through the map instead, by moving the
 * creature. runFor counts from now, runUntil takes an absolute time.
 */
#include "game/assets/GameVersions.h"
#include "game/world/Creature.h"
#include "script/LuaInterface.h"
#include "support/WalkFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

// A creature's steps on screen: their durations, the offset that slides it between tiles, its foot
// phases and the tile it is drawn on, and the jumps, suspensions and glide beside them.
namespace
{

// Adds nothing to the walking fixture; it just gives these tests a suite name of their own.
class CreatureWalkTest : public WalkFixture
{
};

// counts the updates of its steps
class CountingCreature : public Creature
{
public:
    // Has to pass the call on, or the step under test would never advance or end.
    void updateWalk() override
    {
        ++updates;
        Creature::updateWalk();
    }
    int updates = 0;
};

// One setting of everything a step's length depends on. An a of -1 means that no formula is set.
struct DurationCase {
    std::string name;
    int speed;
    int ground;
    int version;
    int beat;
    bool diagonal;
    bool formula;
    double a, b, c;
    int expected;
};

// The base is ground speed x 1000 / speed, cut to whole milliseconds: 150000 / 220 = 681. Version
// 1051 also rounds down to whole beats, 13 x 50 = 650, and a diagonal doubles the result after the
// rounding, 1300. A result under one beat is raised to it, 75 to 100, but speed 0 gives 0. With
// the feature and no formula the speed counts double, 150000 / 440 = 340. A formula that yields no
// usable speed counts as speed 1, hence 150000.
TEST_F(CreatureWalkTest, StepDurationsFollowSpeedGroundVersionBeatAndFormula)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const DurationCase cases[] = {
        {"plain", 220, Ground, 860, 50, false, false, -1, -1, -1, 681},
        {"beat rounds", 220, Ground, 1051, 50, false, false, -1, -1, -1, 650},
        {"diagonal", 220, Ground, 860, 50, true, false, -1, -1, -1, 1362},
        {"diagonal rounded", 220, Ground, 1051, 50, true, false, -1, -1, -1, 1300},
        {"no speed", 0, Ground, 860, 50, false, false, -1, -1, -1, 0},
        {"ground speed 0 is 150", 220, ZeroGround, 860, 50, false, false, -1, -1, -1, 681},
        {"feature doubles speed", 220, Ground, 860, 50, false, true, -1, -1, -1, 340},
        // floor(10 ln(220) + 0.5) = 54; 150000 / 54
        {"formula", 220, Ground, 860, 50, false, true, 10, 0, 0, 2777},
        {"formula of ln 0", 220, Ground, 860, 50, false, true, 10, -220, 0, 150000},
        {"formula of nan", 220, Ground, 860, 50, false, true, nan, 0, 0, 150000},
        {"formula below 1", 220, Ground, 860, 50, false, true, -10, 0, 0, 150000},
        {"beat 0 is 50", 220, Ground, 1051, 0, false, false, -1, -1, -1, 650},
        {"beat 20", 220, Ground, 1051, 20, false, false, -1, -1, -1, 680},
        {"at least a beat", 2000, Ground, 860, 100, false, false, -1, -1, -1, 100},
    };
    for (const DurationCase& t : cases) {
        // Both tiles get the same ground, so a diagonal step differs from a straight one by the
        // doubling alone.
        g_map.clean();
        g_map.addThing(item(t.ground), at(0, 0), -1);
        g_map.addThing(item(t.ground), at(-1, -1), -1);
        g_versions.setClientVersion(t.version);
        g_versions.setFeature(Qrv::GameSpeedFormula, t.formula);
        game.beat = t.beat;
        const CreaturePtr c = walkerAt(at(0, 0));
        // nan also differs from -1, so the nan row does set its formula.
        if (t.a != -1) c->setSpeedFormula(t.a, t.b, t.c);
        c->setSpeed(uint16(t.speed));
        if (t.diagonal) c->walk(at(-1, -1), at(0, 0));
        EXPECT_EQ(c->getStepDuration(), t.expected) << t.name;
        // Passing true leaves the diagonal out: 1362 becomes 681 again.
        EXPECT_EQ(c->getStepDuration(true), t.diagonal ? t.expected / 2 : t.expected) << t.name;
        c->stopWalk();
    }
}

// The duration towards a direction is read from the neighbour, not from the tile underfoot: 160 x
// 1000 / 250 = 640 to the east against 150 x 1000 / 250 = 600 here. The same questions are asked
// again after the map changes, so an answer remembered from before would fail.
TEST_F(CreatureWalkTest, AStepTowardsADirectionUsesThatTilesGround)
{
    g_map.addThing(item(Ground), at(0, 0), -1);
    g_map.addThing(item(SlowGround), at(1, 0), -1);
    const CreaturePtr c = walkerAt(at(0, 0));
    c->setSpeed(250);
    EXPECT_EQ(c->getStepDuration(false, Qrv::East), 640);
    EXPECT_EQ(c->getStepDuration(false, Qrv::West), 50) << "no tile: a factor of 1, at least the beat";
    EXPECT_EQ(c->getStepDuration(), 600);

    g_map.createTile(at(0, 1));
    EXPECT_EQ(c->getStepDuration(false, Qrv::South), 400) << "an empty tile: 100";
    g_map.cleanTile(at(0, 1));
    EXPECT_EQ(c->getStepDuration(false, Qrv::South), 50) << "dropped";
    EXPECT_EQ(c->getStepDuration(false, Qrv::East), 640);
    g_map.clean();
    EXPECT_EQ(c->getStepDuration(false, Qrv::East), 50) << "every tile dropped";
}

struct GroundChangeCase {
    std::string name;
    // the destination's ground before, 0 for none
    int ground;
    // given a ground of speed 160 made before the step
    std::function<void(const ItemPtr&)> change;
    // The whole length of the step once the change is made, counted from the step's start.
    int duration;
};

// a step's duration is read again at each update: what the map changed under it counts at once
TEST_F(CreatureWalkTest, AChangeOfTheDestinationsGroundRetimesTheRunningStep)
{
    // Gives the ground type a speed of 300 for the reload row: 300 x 1000 / 250 = 1200.
    fixturegen::DatFile slower = walkThings();
    slower.things[0][0].attributes = {{0, {300}}};
    const GroundChangeCase cases[] = {
        {"another ground", Ground,
         [](const ItemPtr& slow) {
             g_map.removeThingByPos(at(0, 0), 0);
             g_map.addThing(slow, at(0, 0), -1);
         },
         640},
        {"a ground where none was", 0, [](const ItemPtr& slow) { g_map.addThing(slow, at(0, 0), -1); }, 640},
        {"the ground gone", Ground, [](const ItemPtr&) { g_map.removeThingByPos(at(0, 0), 0); }, 400},
        {"the ground's id", Ground, [](const ItemPtr&) { g_map.getTile(at(0, 0))->getGround()->setId(SlowGround); },
         640},
        {"the tile replaced", Ground, [](const ItemPtr&) { g_map.createTile(at(0, 0)); }, 400},
        {"the thing types loaded again", Ground,
         [&](const ItemPtr&) { ASSERT_TRUE(loadDat(slower, fixturegen::Layout::of(860))); }, 1200},
    };
    for (const GroundChangeCase& t : cases) {
        g_map.clean();
        // Loaded afresh for each row, because one row leaves the slower types behind.
        ASSERT_TRUE(loadDat(walkThings(), fixturegen::Layout::of(860)));
        g_map.addThing(item(Ground), at(-1, 0), -1);
        if (t.ground) g_map.addThing(item(t.ground), at(0, 0), -1);
        const CreaturePtr c = walkerAt(at(0, 0));
        c->setSpeed(250);
        const ItemPtr slow = item(SlowGround);
        // The clock runs on from row to row, so the ends are counted from each step's own start.
        const int64 start = g_clock.millis();
        c->walk(at(-1, 0), at(0, 0));
        // The step has to be under way at its first length, 600 ms where there is ground, before
        // the change is made.
        runFor(100);
        ASSERT_TRUE(c->isWalking()) << t.name;
        t.change(slow);
        EXPECT_EQ(c->getStepDuration(), t.duration) << t.name;
        // Still walking a millisecond before the new end. The step finishes in an update, and
        // updates come about once per pixel, so one interval of duration / 32 is allowed after it:
        // 20 ms for 640.
        runUntil(start + t.duration - 1);
        EXPECT_TRUE(c->isWalking()) << t.name;
        runUntil(start + t.duration + t.duration / 32);
        EXPECT_FALSE(c->isWalking()) << t.name;
    }
}

struct OffsetCase {
    Qrv::Direction direction;
    int x, y;
};

// The creature already stands on its new tile, so the offset points back to the old one. A step
// east starts at x = -32 and shrinks to 0; y grows southwards, so a step north starts at +32.
TEST_F(CreatureWalkTest, AStepSlidesFromTheOldTileToTheNewOne)
{
    groundAround();
    const OffsetCase cases[] = {{Qrv::North, 0, 32},       {Qrv::East, -32, 0},       {Qrv::South, 0, -32},
                                {Qrv::West, 32, 0},        {Qrv::NorthEast, -32, 32}, {Qrv::SouthEast, -32, -32},
                                {Qrv::SouthWest, 32, -32}, {Qrv::NorthWest, 32, 32}};
    for (const OffsetCase& t : cases) {
        const CreaturePtr c = walkerAt(at(0, 0));
        c->setSpeed(250);
        const Position ahead = at(0, 0).translatedToDirection(t.direction);
        // Mirrors the tile ahead through the centre to get the one the step comes from. For north,
        // ahead is one row up and this is one row down.
        const Position back = at(Centre - ahead.x, Centre - ahead.y);
        c->walk(back, at(0, 0));
        EXPECT_TRUE(c->isWalking());
        EXPECT_EQ(c->getDirection(), t.direction);
        EXPECT_EQ(c->getWalkedPixels(), 0);
        EXPECT_EQ(c->getWalkOffset(), Point(t.x, t.y)) << int(t.direction);
        runFor(c->getStepDuration() / 2);
        EXPECT_EQ(c->getWalkOffset(), Point(t.x / 2, t.y / 2)) << int(t.direction);
        // A full duration after the half already run, so the step is surely over, its last update
        // included.
        runFor(c->getStepDuration());
        EXPECT_FALSE(c->isWalking());
        EXPECT_EQ(c->getWalkOffset(), Point(0, 0));
        g_map.removeThing(c);
    }
}

TEST_F(CreatureWalkTest, WalkedPixelsAdvanceWithTimeOnAboutThirtyTwoUpdates)
{
    g_lua.registerClass<CountingCreature, Creature>();
    groundAround();
    const auto c = walkerAt<CountingCreature>(at(0, 0));
    c->setSpeed(250);
    c->walk(at(0, -1), at(0, 0));
    // 160 x 1000 / 250 = 640, which makes 20 ms for each of the 32 pixels.
    ASSERT_EQ(c->getStepDuration(), 640);
    // Polls at each millisecond, so a step updated by every poll would show in the count far above
    // 34.
    for (int ms = 1; ms <= 320; ++ms)
        runUntil(ms);
    EXPECT_EQ(c->getWalkedPixels(), 16);
    // Progress is no fraction here: half-way through it is still 0, and it becomes 1 at the end.
    EXPECT_EQ(c->getStepProgress(), 0);
    EXPECT_EQ(c->getStepTicksLeft(), 320);
    for (int ms = 321; ms <= 700; ++ms)
        runUntil(ms);
    EXPECT_FALSE(c->isWalking());
    // one at the start and one every 20 ms: not one per poll
    EXPECT_GE(c->updates, 32);
    EXPECT_LE(c->updates, 34);
    EXPECT_EQ(c->getStepProgress(), 1);
}

// Very short beats must not leave a step running for ever: 2000 ms is well beyond the length of
// either step.
TEST_F(CreatureWalkTest, StepsOfNoDurationOrOfShortBeatsEnd)
{
    groundAround();
    const int beats[] = {0, 20};
    for (const int beat : beats) {
        game.beat = beat;
        g_versions.setClientVersion(1051);
        const CreaturePtr c = walkerAt(at(0, 0));
        c->setSpeed(220);
        c->walk(at(-1, 0), at(0, 0));
        runFor(2000);
        EXPECT_FALSE(c->isWalking()) << beat;
        g_map.removeThing(c);
    }
    const CreaturePtr still = walkerAt(at(1, 1));
    still->setSpeed(0);
    still->walk(at(1, 0), at(1, 1));
    // No time is run in between; the step has to be over when walk returns.
    EXPECT_FALSE(still->isWalking()) << "a step of 0 ms ends at its first update";
    EXPECT_EQ(still->getStepProgress(), 1);
}

// A foot changes when two things hold: the present phase has been drawn, and a third of the step
// has passed since the last change, 640 / 3 = 213 ms. Without the first, a slow frame rate could
// skip a foot altogether.
TEST_F(CreatureWalkTest, FootPhasesChangeOnlyAfterTheDrawingSawThemAndTheFootDelay)
{
    groundAround();
    const CreaturePtr c = walkerAt(at(0, 0));
    c->setSpeed(250);
    c->walk(at(-1, 0), at(0, 0));
    // three phases: the foot phases are 1 and 2
    EXPECT_EQ(c->getWalkAnimationPhase(), 1);
    runUntil(300);
    EXPECT_EQ(c->getWalkAnimationPhase(), 1) << "not drawn yet";
    c->markFootstepDrawn();
    // The delay was over long ago, so the first update after the drawing changes the foot.
    runUntil(320);
    EXPECT_EQ(c->getWalkAnimationPhase(), 2);
    c->markFootstepDrawn();
    runUntil(400);
    EXPECT_EQ(c->getWalkAnimationPhase(), 2) << "within the foot delay of 213 ms";
    // Changed at 320, the foot may change again from 533. Updates come every 20 ms, so 540 is the
    // first to do it.
    runUntil(540);
    EXPECT_EQ(c->getWalkAnimationPhase(), 1);
    Outfit outfit;
    outfit.setId(Walker);
    c->setOutfit(outfit);
    EXPECT_EQ(c->getWalkAnimationPhase(), 0) << "a new outfit stands";
}

// The expectations fit the tile under the right edge of the drawn square. Going east, one pixel at
// 20 ms is enough to bring that edge onto the new tile. Going west, the edge stays over the old
// tile until the offset is 0.
TEST_F(CreatureWalkTest, TheWalkingTileFollowsTheDrawnPlaceAndIsLeftAtTheEnd)
{
    groundAround();
    const CreaturePtr east = walkerAt(at(0, 0));
    east->setSpeed(250);
    east->walk(at(-1, 0), at(0, 0));
    EXPECT_EQ(east->getWalkingTile(), g_map.getTile(at(-1, 0))) << "at 0 px still on the old tile";
    runUntil(20);
    EXPECT_EQ(east->getWalkingTile(), g_map.getTile(at(0, 0)));
    // Tile and creature have to agree: the old tile's list loses the creature when the new one
    // gains it, so it is never listed twice.
    EXPECT_TRUE(g_map.getTile(at(-1, 0))->getWalkingCreatures().empty());
    EXPECT_EQ(g_map.getTile(at(0, 0))->getWalkingCreatures().size(), 1u);

    const CreaturePtr west = walkerAt(at(0, 1));
    west->setSpeed(250);
    west->walk(at(1, 1), at(0, 1));
    runUntil(320);
    EXPECT_EQ(west->getWalkingTile(), g_map.getTile(at(1, 1))) << "drawn from the old tile until the end";
    // The second step began at 20 and ends at 660. Both creatures must then be off the tiles'
    // lists as well as without a walking tile.
    runUntil(1000);
    EXPECT_EQ(west->getWalkingTile(), nullptr);
    EXPECT_EQ(east->getWalkingTile(), nullptr);
    EXPECT_TRUE(g_map.getTile(at(0, 0))->getWalkingCreatures().empty());
    EXPECT_TRUE(g_map.getTile(at(1, 1))->getWalkingCreatures().empty());
}

TEST_F(CreatureWalkTest, TheWalkingTileIsTheMapsTileEvenWhenTheMapReplacedIt)
{
    groundAround();
    const CreaturePtr west = walkerAt(at(0, 1));
    west->setSpeed(250);
    west->walk(at(1, 1), at(0, 1));
    runFor(100);
    // Held here so that its list can still be read once the map has let go of it.
    const TilePtr old = g_map.getTile(at(1, 1));
    ASSERT_EQ(west->getWalkingTile(), old);
    const TilePtr fresh = g_map.createTile(at(1, 1));
    // Two update intervals, enough for the step to look up its tile again and move over to the new
    // one.
    runFor(40);
    EXPECT_EQ(west->getWalkingTile(), fresh);
    EXPECT_TRUE(old->getWalkingCreatures().empty());
    EXPECT_EQ(fresh->getWalkingCreatures().size(), 1u);

    // Stopping early has to take the creature off the tile too, not just the normal end of a step.
    west->stopWalk();
    EXPECT_TRUE(fresh->getWalkingCreatures().empty());
    west->walk(at(1, 1), at(0, 1));
    EXPECT_EQ(west->getWalkingTile(), fresh) << "the same step again is drawn from its old tile again";
    EXPECT_EQ(fresh->getWalkingCreatures().size(), 1u);
}

// The step goes north and its direction is kept while it slides. The turn asked for is remembered
// and made when the step ends at 640.
TEST_F(CreatureWalkTest, ATurnDuringAStepTakesEffectAtItsEnd)
{
    groundAround();
    const CreaturePtr c = walkerAt(at(0, 0));
    c->setSpeed(250);
    c->walk(at(0, 1), at(0, 0));
    c->turnTo(Qrv::West);
    EXPECT_EQ(c->getDirection(), Qrv::North);
    runUntil(700);
    EXPECT_EQ(c->getDirection(), Qrv::West);
    c->turnTo(Qrv::East);
    EXPECT_EQ(c->getDirection(), Qrv::East) << "standing it turns at once";
}

// The time already walked is kept and measured against the new length. 160000 / 500 = 320, and 100
// of those 320 ms make 10 pixels, where the old length had given 5.
TEST_F(CreatureWalkTest, ASpeedChangeRetimesTheRunningStep)
{
    groundAround();
    const CreaturePtr c = walkerAt(at(0, 0));
    c->setSpeed(250);
    c->walk(at(0, 1), at(0, 0));
    runUntil(100);
    c->setSpeed(500);
    EXPECT_EQ(c->getWalkedPixels(), 10) << "100 ms of a 320 ms step";
    // 320 ms plus one update interval of 10.
    runUntil(330);
    EXPECT_FALSE(c->isWalking());
}

// Goes through the map instead of calling walk, so the arrival itself has to start the step and
// tell the script both places.
TEST_F(CreatureWalkTest, AOneTileMoveWithTheFlagSetWalks)
{
    groundAround();
    const CreaturePtr c = walkerAt(at(0, 0));
    c->setSpeed(250);
    setGlobalObject("creature", c);
    run("walked = '' function creature:onWalk(from, to) walked = from.x .. ',' .. to.x end");
    moveTo(c, at(1, 0));
    EXPECT_EQ(evalString("walked"), "100,101");
    EXPECT_TRUE(c->isWalking());
    EXPECT_EQ(c->getWalkOffset(), Point(-32, 0));
}

// The tile left behind still answers with the creature while most of the step runs. Three quarters
// of 400 ms is 300, and at that moment it no longer does.
TEST_F(CreatureWalkTest, ACreatureThatLeftATileTopsItForThreeQuartersOfItsStep)
{
    groundAround();
    const CreaturePtr c = walkerAt(at(0, 0));
    c->setSpeed(400);
    moveTo(c, at(1, 0));
    ASSERT_EQ(c->getStepDuration(), 400);
    const TilePtr left = g_map.getTile(at(0, 0));
    runUntil(100);
    EXPECT_EQ(left->getTopCreature(), c);
    runUntil(300);
    EXPECT_EQ(left->getTopCreature(), nullptr);
}

struct TrailCase {
    std::string name;
    int level;
    Qrv::Direction direction;
    int effect;
};

// Level 8 leaves a trail and level 7 none. Diagonals take the effect of their north or south part,
// so both south-east and south-west give 1059.
TEST_F(CreatureWalkTest, AFrostedPlayerLeavesATrailWhereItsStepsBegin)
{
    groundAround();
    const TrailCase cases[] = {
        {"east", 8, Qrv::East, 1058},
        {"west", 8, Qrv::West, 1060},
        {"south", 8, Qrv::South, 1059},
        {"south-east", 8, Qrv::SouthEast, 1059},
        {"south-west", 8, Qrv::SouthWest, 1059},
        {"north", 8, Qrv::North, 1057},
        {"north-east", 8, Qrv::NorthEast, 1057},
        {"north-west", 8, Qrv::NorthWest, 1057},
        {"level 7", 7, Qrv::East, 0},
    };
    int i = 0;
    for (const TrailCase& t : cases) {
        // each from a tile of its own
        const Position start = at(i % 5 - 2, i < 5 ? -2 : 2);
        ++i;
        const auto p = walkerAt<Player>(start);
        p->setFrostSetLevel(uint8(t.level));
        p->walk(start, start.translatedToDirection(t.direction));
        const TilePtr& from = g_map.getTile(start);
        // All four ids are checked, so a wrong trail beside the right one fails too. The 0 of the
        // last row matches none of them and so demands an empty tile.
        for (int id = 1057; id <= 1060; ++id)
            EXPECT_EQ(from->getEffect(uint16(id)) != nullptr, id == t.effect) << t.name << " " << id;
        p->stopWalk();
        g_map.removeThing(p);
    }
}

// An id past the loaded effects must be skipped quietly while the step itself goes on.
TEST_F(CreatureWalkTest, ATrailOfAnEffectTheFileLacksIsNotLeft)
{
    fixturegen::DatFile file = things();
    // Cut after id 1058, which is the trail to the east. That step is the counter-check: the same
    // player does leave a trail when the effect exists.
    file.things[2].resize(1058, file.things[2][0]);
    ASSERT_TRUE(loadDat(file, fixturegen::Layout::of(860)));
    groundAround();
    const auto p = walkerAt<Player>(at(0, 0));
    p->setFrostSetLevel(9);
    p->walk(at(0, 0), at(-1, 0));
    EXPECT_EQ(g_map.getTile(at(0, 0))->getEffect(1060), nullptr) << "1060 west is past the file's effects";
    p->stopWalk();
    p->walk(at(0, 0), at(1, 0));
    EXPECT_NE(g_map.getTile(at(0, 0))->getEffect(1058), nullptr);
}

// start points to the member function under test, so one table covers jumps and all three
// suspensions.
struct VerticalCase {
    std::string name;
    void (Creature::*start)(float, float);
    float height, duration;
    bool taken;
};

// The rows lie on either side of the limits, which differ by kind: 5500 ms is too long in the air
// but allowed in water. A request outside them is dropped, not cut to fit. nan compares false with
// every number, so the check has to ask whether a value lies inside its limits.
TEST_F(CreatureWalkTest, JumpsAndSuspensionsStartOnlyWithinTheirLimits)
{
    const VerticalCase cases[] = {
        {"jump too high", &Creature::jump, 250, 1000, false},
        {"jump", &Creature::jump, 200, 1000, true},
        {"jump too short", &Creature::jump, 50, 99, false},
        {"air too short", &Creature::suspendInAir, 50, 500, false},
        {"air too long", &Creature::suspendInAir, 50, 5500, false},
        {"air", &Creature::suspendInAir, 100, 600, true},
        {"water", &Creature::suspendInWater, 50, 5500, true},
        {"water too high", &Creature::suspendInWater, 101, 1000, false},
        {"maelstrom of height 0.5", &Creature::suspendInMaelstrom, 0.5f, 1000, false},
        {"maelstrom", &Creature::suspendInMaelstrom, 1, 1000, true},
        {"nan", &Creature::jump, std::nanf(""), 1000, false},
    };
    for (const VerticalCase& t : cases) {
        const CreaturePtr c = creature();
        (c.get()->*t.start)(t.height, t.duration);
        runFor(100);
        // A jump shows as an offset and a suspension as its flag; either one means the request was
        // taken.
        const bool moved = c->getJumpOffset() != PointF(0, 0) || c->isSuspendedInAir();
        EXPECT_EQ(moved, t.taken) << t.name;
        // Longer than the longest row, so that nothing of this creature is still scheduled when
        // the next one starts.
        runFor(7000);
    }
}

// The height follows a parabola, the same on both axes: at a quarter of the time it is 40 x (1 -
// 0.5 x 0.5) = 30, at half the full 40.
TEST_F(CreatureWalkTest, AJumpRisesToItsHeightAtHalfItsDurationAndLands)
{
    const CreaturePtr c = creature();
    c->jump(40, 1000);
    runUntil(250);
    EXPECT_FLOAT_EQ(c->getJumpOffset().x, 30);
    c->suspendInAir(50, 1000);
    runUntil(500);
    EXPECT_EQ(c->getJumpOffset(), PointF(40, 40)) << "a suspension waits for the jump";
    EXPECT_FALSE(c->isSuspendedInAir());
    runUntil(1000);
    EXPECT_EQ(c->getJumpOffset(), PointF(0, 0));
}

// Unlike a jump it moves y alone. It rises over the first 250 ms and slows towards the top, which
// puts it at 30 of 40 half-way up, then holds and sinks over the last 200.
TEST_F(CreatureWalkTest, ASuspensionRisesHoldsAndSinks)
{
    const CreaturePtr c = creature();
    c->suspendInAir(40, 1000);
    EXPECT_TRUE(c->isSuspendedInAir());
    runUntil(125);
    EXPECT_FLOAT_EQ(c->getJumpOffset().y, 30) << "40 x 0.5 x 1.5";
    EXPECT_FLOAT_EQ(c->getJumpOffset().x, 0);
    runUntil(500);
    EXPECT_FLOAT_EQ(c->getJumpOffset().y, 40);
    runUntil(900);
    EXPECT_FLOAT_EQ(c->getJumpOffset().y, 30) << "half way down the last 200 ms";
    runUntil(1000);
    EXPECT_FALSE(c->isSuspendedInAir());
}

// After its 1000 ms the creature is back at its place but still counts as suspended, now as
// leaving the water, until 1450.
TEST_F(CreatureWalkTest, LeavingWaterStaysSuspendedFor450Ms)
{
    const CreaturePtr c = creature();
    c->suspendInWater(50, 1000);
    runUntil(1000);
    EXPECT_EQ(c->getJumpOffset(), PointF(0, 0));
    EXPECT_TRUE(c->isLeavingWaterSuspension());
    runUntil(1449);
    EXPECT_TRUE(c->isSuspendedInAir());
    runUntil(1450);
    EXPECT_FALSE(c->isSuspendedInAir());
}

// A creature suspended in the maelstrom slides to its new tile instead of stepping. The offset
// starts one tile back and shrinks evenly: 90 of 180 ms leaves half of 32.
TEST_F(CreatureWalkTest, TheGlideDecaysOver180Ms)
{
    groundAround();
    const CreaturePtr c = walkerAt(at(0, 0));
    c->suspendInMaelstrom(10, 2000);
    EXPECT_EQ(c->getGlideOffset(), Point(0, 0));
    g_map.removeThing(c);
    g_map.addThing(c, at(1, 0), -1);
    g_dispatcher.poll();
    EXPECT_EQ(c->getGlideOffset(), Point(-32, 0)) << "from the old place";
    runUntil(90);
    EXPECT_EQ(c->getGlideOffset(), Point(-16, 0));
    runUntil(180);
    EXPECT_EQ(c->getGlideOffset(), Point(0, 0));
    // From (1, 0) to (1, 2) is two tiles, too far for a glide, so the offset is zero straight
    // away.
    g_map.removeThing(c);
    g_map.addThing(c, at(1, 2), -1);
    EXPECT_EQ(c->getGlideOffset(), Point(0, 0)) << "a jump of two tiles glides from nowhere";
}

} // namespace
