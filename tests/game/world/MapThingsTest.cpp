/*
 * Checks what the map does with things, texts, creatures, its centre and its zones, and whom it
 * tells. Adding or removing a thing goes through g_map, and the fixture's log records each notice
 * as a position and a flag that says whether the views must list the tile anew. Setting the centre
 * decides which squares are in range, takes creatures outside it off their tiles, may hold off the
 * texture budget and queues work for the next poll. All of this state is global, so the fixture
 * resets it after each test, and tests clear the log after their set-up so that only the calls
 * under test are compared.
 */
#include "game/assets/TextureBudget.h"
#include "game/world/AnimatedText.h"
#include "game/world/Effect.h"
#include "game/world/Map.h"
#include "game/world/Minimap.h"
#include "game/world/Missile.h"
#include "game/world/StaticText.h"
#include "support/MapFixture.h"
#include "support/OnlineGame.h"
#include "support/TileUpdateLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// What the map holds besides its tiles: things put on and taken off, texts, known creatures, the
// centre and what lies in range of it, zones.
namespace
{

using Update = TileUpdateLog::Update;

class MapThingsTest : public MapFixture
{
protected:
    void TearDown() override
    {
        g_map.clean();
        // Without this the next test would start with a centre, although some check what happens
        // before or at the first one.
        g_map.setCentralPosition(Position());
        g_map.resetAwareRange();
        g_minimap.clean();
        g_textureBudget.restart();
        MapFixture::TearDown();
    }

    static EffectPtr effect(int id)
    {
        const EffectPtr made = Effect::create();
        made->setId(id);
        return made;
    }
    static AnimatedTextPtr animatedText(const std::string& text, int color = 30)
    {
        const AnimatedTextPtr made(new AnimatedText);
        made->setColor(color);
        made->setText(text);
        return made;
    }
    static StaticTextPtr speech(const std::string& name, int mode, const std::string& text)
    {
        const StaticTextPtr made = StaticText::create();
        EXPECT_TRUE(made->addMessage(name, mode, text));
        return made;
    }
    // a frame's builds far over the budget: true when the budget does not hold them back
    static bool budgetHeldOff()
    {
        advanceMillis(1);
        g_textureBudget.addBuildTime(int64(1000) * 1000);
        return !g_textureBudget.isSpent();
    }

    // Holds the tile updates and the centre changes in the order in which they were announced.
    TileUpdateLog log;
};

TEST_F(MapThingsTest, AnEffectOnADrawnTileKeepsTheViewsTileListsOnAFreshTileItDoesNot)
{
    const Position drawn(100, 100, 7), fresh(101, 100, 7);
    g_map.addThing(item(Ground), drawn, -1);
    log.updates.clear();
    // The ground has already made this tile one the views draw, so the effect needs no new
    // listing. On the fresh square the effect itself brings the tile into being, and the flag is
    // true.
    g_map.addThing(effect(1), drawn, -1);
    g_map.addThing(effect(1), fresh, -1);
    EXPECT_EQ(log.updates, (std::vector<Update>{{drawn, false}, {fresh, true}}));
    EXPECT_EQ(g_map.getTile(fresh)->getThingCount(), 1);
}

TEST_F(MapThingsTest, ASmallItemOntoADrawnTileIsRecordedOnTheMinimapWithoutRebuildingTheViews)
{
    const Position pos(100, 100, 7);
    g_map.addThing(item(Ground), pos, -1);
    // The ground's own record is wiped first, so a record found later can only come from adding
    // the small item.
    g_minimap.clean();
    log.updates.clear();
    g_map.addThing(item(Plain), pos, -1);
    EXPECT_EQ(log.updates, (std::vector<Update>{{pos, false}}));
    // refreshed directly: the square is known although the views were told nothing changed
    const TilePtr& tile = g_map.getTile(pos);
    EXPECT_NE(g_minimap.getTile(pos), MinimapTile()) << "the minimap was not refreshed";
    EXPECT_EQ(g_minimap.getTile(pos), MinimapTile::seen(tile->getMinimapColorByte(), tile->isWalkable(true),
                                                        tile->isPathable(), tile->getGroundSpeed()));
    // a ground and a full-tile thing change what the views list
    log.updates.clear();
    g_map.addThing(item(Border), pos, -1);
    // Index 0 is the bottom of the stack, so this takes the ground away from under the other
    // things.
    g_map.removeThing(g_map.getThing(pos, 0));
    EXPECT_EQ(log.updates, (std::vector<Update>{{pos, true}, {pos, true}}));
}

TEST_F(MapThingsTest, ThingsOffTheMapAreOnlyNotifiedAndNullIsIgnored)
{
    g_map.addThing(nullptr, Position(1, 1, 7), -1);
    EXPECT_FALSE(g_map.removeThing(nullptr));
    // An item for a square off the map makes no tile and leaves no entry in the log, the same as
    // null.
    g_map.addThing(item(Ground), Position(65535, 1, 7), -1);
    EXPECT_TRUE(log.updates.empty());
    EXPECT_TRUE(g_map.getTiles(-1).empty());
}

TEST_F(MapThingsTest, RemovingAMissileTellsWhetherItWasListedAndNotifiesItsPosition)
{
    const Position from(100, 100, 7);
    const MissilePtr missile = Missile::create();
    missile->setId(0);
    g_map.addThing(missile, from, -1);
    ASSERT_EQ(g_map.getFloorMissiles()[7].size(), 1u);
    log.updates.clear();
    EXPECT_TRUE(g_map.removeThing(missile));
    // The second removal finds nothing and returns false, yet it still announces the missile's
    // position, so the log holds two entries.
    EXPECT_FALSE(g_map.removeThing(missile));
    EXPECT_EQ(log.updates, (std::vector<Update>{{from, true}, {from, true}}));
    EXPECT_TRUE(g_map.getFloorMissiles()[7].empty());
}

TEST_F(MapThingsTest, FindsItemsByIdUpToTheMaximumOnePerPosition)
{
    for (int x = 0; x < 3; ++x)
        g_map.addThing(item(Plain), Position(100 + x, 100, 7), -1);
    g_map.addThing(item(Plain), Position(200, 200, 8), -1);
    g_map.addThing(item(Plain), Position(200, 200, 8), -1);
    // Five items lie on four squares. The result has one entry for each position, so the two on
    // (200, 200, 8) count once, with the lower one kept. The maximum is tested only after an item
    // was taken, which is why 0 still yields one.
    EXPECT_EQ(g_map.findItemsById(Plain, 2).size(), 2u);
    EXPECT_EQ(g_map.findItemsById(Plain, 0).size(), 1u);
    const auto all = g_map.findItemsById(Plain, 5);
    EXPECT_EQ(all.size(), 4u);
    EXPECT_EQ(all.at(Position(200, 200, 8)), g_map.getThing(Position(200, 200, 8), 0));
    EXPECT_TRUE(g_map.findItemsById(Stone, 5).empty());
}

TEST_F(MapThingsTest, ColouringReachesAnItemOrTheItemOnTopOfACreaturesTile)
{
    const Color red(uint8(255), uint8(0), uint8(0));
    const Position pos(100, 100, 7);
    const ItemPtr ground = item(Ground), lying = item(Plain);
    const CreaturePtr walker = creature();
    g_map.addThing(ground, pos, -1);
    g_map.addThing(walker, pos, -1);
    const Color untinted = ground->getColor();
    // the creature is the tile's top: nothing to tint
    g_map.colorizeThing(walker, red);
    EXPECT_EQ(ground->getColor(), untinted);
    g_map.addThing(lying, pos, -1);
    g_map.colorizeThing(walker, red);
    EXPECT_EQ(lying->getColor(), red);
    EXPECT_EQ(ground->getColor(), untinted);
    // Removing a colour sets white; it does not bring back an earlier tint.
    g_map.removeThingColor(lying);
    EXPECT_EQ(lying->getColor(), Color::white);
    g_map.colorizeThing(ground, red);
    EXPECT_EQ(ground->getColor(), red);
    // A null thing must be accepted without effect.
    g_map.colorizeThing(nullptr, red);
}

TEST_F(MapThingsTest, AnimatedTextsThatDoNotMergeStackBelowTheOneBefore)
{
    const Position pos(100, 100, 7);
    // Words cannot be summed, so each of these texts stays on its own and has to be placed clear
    // of the one before.
    g_map.addThing(animatedText("hit"), pos, -1);
    advanceMillis(100);
    const AnimatedTextPtr second = animatedText("miss");
    g_map.addThing(second, pos, -1);
    EXPECT_EQ(second->getOffset(), Point(0, 7));
    // at most 12 below
    const AnimatedTextPtr third = animatedText("block");
    g_map.addThing(third, pos, -1);
    EXPECT_EQ(third->getOffset(), Point(0, 12));
    // Even a text that comes 300 ms after the one before it is still moved down by the full 12.
    advanceMillis(300);
    const AnimatedTextPtr late = animatedText("late");
    g_map.addThing(late, pos, -1);
    EXPECT_EQ(late->getOffset(), Point(0, 12));
    EXPECT_EQ(g_map.getAnimatedTexts().size(), 4u);
    // numbers that merge leave one text
    g_map.addThing(animatedText("12"), Position(1, 1, 7), -1);
    // The sum goes into the text already listed, so the count rises from 4 to 5 and not to 6.
    g_map.addThing(animatedText("30"), Position(1, 1, 7), -1);
    EXPECT_EQ(g_map.getAnimatedTexts().size(), 5u);
    EXPECT_EQ(g_map.getAnimatedTexts().back()->getCachedText().getText(), "42");
}

TEST_F(MapThingsTest, ASpeakersSecondBubbleInOneModeJoinsTheFirstWithoutANotice)
{
    const Position pos(100, 100, 7);
    const StaticTextPtr first = speech("Anna", 1, "hello");
    g_map.addThing(first, pos, -1);
    log.updates.clear();
    // The message moves into the bubble already listed and the new bubble is not added, so there
    // is nothing to announce.
    g_map.addThing(speech("Anna", 1, "again"), pos, -1);
    EXPECT_TRUE(log.updates.empty());
    EXPECT_EQ(first->getMessageCount(), 2);
    // Another mode or another speaker makes a bubble of its own, which gives three on this square;
    // asking by position returns the earliest.
    g_map.addThing(speech("Anna", 2, "psst"), pos, -1);
    g_map.addThing(speech("Bert", 1, "hi"), pos, -1);
    EXPECT_EQ(g_map.getStaticTexts().size(), 3u);
    EXPECT_EQ(g_map.getStaticText(pos), first);
    g_map.cleanTexts();
    EXPECT_TRUE(g_map.getStaticTexts().empty());
}

struct AwareCase {
    Position pos;
    bool aware;
};

TEST_F(MapThingsTest, AwarenessReachesTheRangeAroundTheCentreAndTheFloorsThatCoverIt)
{
    // This relies on the centre being unset, which each test of this fixture leaves behind.
    EXPECT_FALSE(g_map.isAwareOfPosition(Position(100, 100, 7))) << "aware before any centre";
    g_map.setCentralPosition(Position(100, 100, 7));
    // The range is not even: 15 squares to the left and 16 to the right, 8 up and 9 down. With the
    // centre at (100, 100) that covers x from 85 to 116 and y from 92 to 109 on its own floor.
    // From floor 7 the floors 0 to 7 are in range, so floor 8 is not, however near the square.
    const AwareCase cases[] = {
        {Position(85, 92, 7), true},    {Position(116, 109, 7), true}, {Position(84, 100, 7), false},
        {Position(100, 110, 7), false}, {Position(99, 99, 8), false},  {Position(101, 101, 6), true},
        {Position(117, 100, 7), false}, {Position(100, 91, 7), false}, {Position(108, 108, 0), true},
    };
    for (const AwareCase& c : cases)
        EXPECT_EQ(g_map.isAwareOfPosition(c.pos), c.aware) << c.pos;
    EXPECT_EQ(g_map.getFirstAwareFloor(), 0);
    EXPECT_EQ(g_map.getLastAwareFloor(), 7);
    g_map.setCentralPosition(Position(100, 100, 14));
    // From floor 14 the range is two floors either way, 12 to 16, cut off at the lowest floor, 15.
    EXPECT_EQ(g_map.getFirstAwareFloor(), 12);
    EXPECT_EQ(g_map.getLastAwareFloor(), 15);
    EXPECT_TRUE(g_map.isAwareOfPosition(Position(98, 98, 15)));
    EXPECT_FALSE(g_map.isAwareOfPosition(Position(100, 100, 11)));
}

TEST_F(MapThingsTest, CreaturesOutOfRangeLeaveTheirTilesButStayKnown)
{
    const CreaturePtr near = creature("near"), far = creature("far");
    near->setId(1);
    far->setId(2);
    g_map.addCreature(near);
    g_map.addCreature(far);
    g_map.addThing(near, Position(100, 100, 7), -1);
    // Column 130 lies 30 to the right of the coming centre, well past the reach of 16.
    g_map.addThing(far, Position(130, 100, 7), -1);
    g_map.addThing(speech("far", 0, "a sign"), Position(130, 100, 7), -1);
    // Setting the centre clears what is now out of range: the far creature leaves its tile and the
    // sign there goes, while the lookup by id still finds the creature.
    g_map.setCentralPosition(Position(100, 100, 7));
    EXPECT_TRUE(g_map.getTile(Position(100, 100, 7))->hasCreature());
    EXPECT_FALSE(g_map.getTile(Position(130, 100, 7))->hasCreature());
    EXPECT_EQ(g_map.getCreatureById(2), far);
    EXPECT_TRUE(g_map.getStaticTexts().empty());
    // 0 and unknown ids change nothing
    g_map.removeCreatureById(0);
    g_map.removeCreatureById(99);
    EXPECT_EQ(g_map.getCreatureById(1), near);
    // Forgetting a creature's id does not touch its tile: it can no longer be looked up but still
    // stands there.
    g_map.removeCreatureById(1);
    EXPECT_FALSE(g_map.getCreatureById(1));
    EXPECT_TRUE(g_map.getTile(Position(100, 100, 7))->hasCreature());
}

TEST_F(MapThingsTest, SpectatorsAreFoundFromTheCentresFloorDownwards)
{
    for (int z = 0; z < 16; ++z)
        g_map.addThing(creature(std::to_string(z)), Position(100, 100, int16(z)), -1);
    const CreaturePtr top = creature("top");
    // It shares a square with the creature named 7 but is added later, and the last to come is
    // listed first.
    g_map.addThing(top, Position(100, 100, 7), -1);
    // 16 squares to the right is still within the range of getSpectators but beyond that of
    // getSightSpectators, so the counts on one floor are 3 and 2.
    g_map.addThing(creature("outside"), Position(116, 100, 7), -1);
    std::vector<std::string> names;
    for (const CreaturePtr& seen : g_map.getSpectators(Position(100, 100, 7), true))
        names.push_back(seen->getName());
    // The search starts on the floor of the given position and goes down to 15, so the creatures
    // on floors 0 to 6 are missing. Within a floor, x 100 comes before x 116.
    EXPECT_EQ(names, (std::vector<std::string>{"top", "7", "outside", "8", "9", "10", "11", "12", "13", "14", "15"}));
    EXPECT_EQ(g_map.getSpectators(Position(100, 100, 7), false).size(), 3u);
    EXPECT_EQ(g_map.getSightSpectators(Position(100, 100, 7), false).size(), 2u);
    // Ranges of 0 leave only the square itself, where one creature stands.
    EXPECT_EQ(g_map.getSpectatorsInRange(Position(100, 100, 3), false, 0, 0).size(), 1u);
}

TEST_F(MapThingsTest, AJumpHoldsTheTextureBudgetOffAStepDoesNot)
{
    EXPECT_FALSE(budgetHeldOff());
    const Position start(100, 100, 7);
    g_map.setCentralPosition(start);
    EXPECT_TRUE(budgetHeldOff()) << "first centre";
    // The hold-off has to run out before the next move, or a plain step would seem to cause one.
    advanceMillis(1000);
    EXPECT_FALSE(budgetHeldOff());
    // In turn: one square diagonally, two squares along x, a change of floor, and the same
    // position again. Only the second and third count as jumps.
    const Position moves[] = {Position(101, 101, 7), Position(103, 101, 7), Position(103, 101, 6),
                              Position(103, 101, 6)};
    const bool jumps[] = {false, true, true, false};
    for (int i = 0; i < 4; ++i) {
        g_map.setCentralPosition(moves[i]);
        EXPECT_EQ(budgetHeldOff(), jumps[i]) << moves[i];
        advanceMillis(1000);
    }
    // After clean the next centre counts as the first again, so the budget is held off although
    // the position is the same as before.
    g_map.clean();
    g_map.setCentralPosition(Position(103, 101, 6));
    EXPECT_TRUE(budgetHeldOff()) << "first centre after clean";
    // Setting an unchanged position is not announced, neither in the loop nor after clean, so five
    // moves past the start leave only three more entries.
    EXPECT_EQ(log.centers, (std::vector<Position>{start, moves[0], moves[1], moves[2]}));
}

TEST_F(MapThingsTest, TheNextPollMovesALocalPlayerOffItsTileOntoTheCentre)
{
    OnlineGame game;
    const CreaturePtr player = creature<Player>("me");
    game.player = player;
    // The player gets a position but is not put on any tile; that is what makes the poll move it
    // to the centre.
    player->setPosition(Position(90, 100, 7));
    player->onAppear();
    setGlobalObject("player", player);
    // The handlers are installed after the first onAppear, so only events caused by the new centre
    // are recorded, each with the x the player has at that moment.
    run("events = {} for _, name in ipairs({'onAppear', 'onDisappear'}) do "
        "player[name] = function(self) events[#events + 1] = name .. ' ' .. self:getPosition().x end end");
    g_map.setCentralPosition(Position(100, 100, 7));
    EXPECT_EQ(evalString("table.concat(events, ', ')"), "") << "before the poll";
    g_dispatcher.poll();
    EXPECT_EQ(player->getPosition(), Position(100, 100, 7));
    // The position changes before either event fires: even onDisappear already reports 100, not
    // the old 90.
    EXPECT_EQ(evalString("table.concat(events, ', ')"), "onDisappear 100, onAppear 100");
    // one standing on its tile stays
    g_map.addThing(player, Position(101, 100, 7), -1);
    // Work still queued from the set-up runs now, before the events are emptied, so it cannot be
    // taken for an effect of the next centre.
    g_dispatcher.poll();
    run("events = {}");
    g_map.setCentralPosition(Position(102, 100, 7));
    g_dispatcher.poll();
    // The player stands on a tile one square from the new centre, and the poll neither moves it
    // nor fires an event.
    EXPECT_EQ(player->getPosition(), Position(101, 100, 7));
    EXPECT_EQ(evalString("table.concat(events, ', ')"), "");
}

TEST_F(MapThingsTest, AFloorAboveCoversWithAFullGround)
{
    const Position pos(100, 100, 7);
    EXPECT_FALSE(g_map.isCovered(pos, 0));
    // A floor higher up covers a square shifted by one in x and y for each floor: from (100, 100,
    // 7) the place to look on floor 5 is (102, 102). The second argument of isCovered is the
    // topmost floor that still counts.
    g_map.addThing(item(Stone), Position(102, 102, 5), -1);
    EXPECT_TRUE(g_map.isCovered(pos, 0));
    EXPECT_TRUE(g_map.isCovered(pos, 5));
    EXPECT_FALSE(g_map.isCovered(pos, 6)) << "floor 5 lies above the first floor";
    g_map.addThing(item(Ground), Position(101, 101, 6), -1);
    EXPECT_FALSE(g_map.isCovered(pos, 6)) << "a ground that is not full";
}

TEST_F(MapThingsTest, SomethingLargerThanATileIsCoveredOnlyByFourOpaqueTiles)
{
    const Position pos(100, 100, 7);
    // One full ground on the shifted square is enough as long as the tile below holds nothing
    // larger than one square.
    g_map.addThing(item(Stone), Position(101, 101, 6), -1);
    EXPECT_TRUE(g_map.isCompletelyCovered(pos, 0)) << "without a tile of its own";
    g_map.addThing(item(Ground), pos, -1);
    EXPECT_TRUE(g_map.isCompletelyCovered(pos, 0)) << "with a tile of single things";
    // a walker passing makes the tile larger than one square
    g_map.getTile(pos)->addWalkingCreature(creature());
    EXPECT_FALSE(g_map.isCompletelyCovered(pos, 0));
    // A larger tile also needs the squares to the left, above and diagonally before the shifted
    // one. With (101, 101), (100, 101) and (101, 100) filled, (100, 100) is still open, so the
    // check fails until that one is added too.
    for (const Position& other : {Position(100, 101, 6), Position(101, 100, 6)})
        g_map.addThing(item(Stone), other, -1);
    EXPECT_FALSE(g_map.isCompletelyCovered(pos, 0));
    g_map.addThing(item(Stone), Position(100, 100, 6), -1);
    EXPECT_TRUE(g_map.isCompletelyCovered(pos, 0));
    // With floor 7 as the topmost floor that counts, nothing above the tile is looked at.
    EXPECT_FALSE(g_map.isCompletelyCovered(pos, 7));
}

TEST_F(MapThingsTest, ZoneColoursAreKeptOnlyForShownZones)
{
    const Color red(uint8(255), uint8(0), uint8(0)), blue(uint8(0), uint8(0), uint8(255));
    // Zones are switched off as a whole at this point, so the colour is not stored and the lookup
    // falls back to white.
    g_map.setZoneColor(0x1, red);
    EXPECT_EQ(g_map.getZoneColor(0x1), Color::white);
    EXPECT_FALSE(g_map.showZones());
    g_map.setShowZones(true);
    // One shared flag is enough: 0x41 contains 0x1, which is shown. Once 0x1 is hidden, the
    // remaining 0x40 does not show it.
    EXPECT_TRUE(g_map.showZone(0x41));
    g_map.setShowZone(0x1000000, true);
    g_map.setZoneColor(0x1000000, blue);
    g_map.setZoneColor(0x1, red);
    EXPECT_EQ(g_map.getZoneColor(0x1000000), blue);
    EXPECT_EQ(g_map.getZoneColor(0x1), red);
    g_map.setShowZone(0x1, false);
    EXPECT_FALSE(g_map.showZone(0x41));
    // A hidden zone takes no new colour, but it keeps the one it had.
    g_map.setZoneColor(0x1, blue);
    EXPECT_EQ(g_map.getZoneColor(0x1), red);
    g_map.setShowZones(false);
    EXPECT_FALSE(g_map.showZones());
}

TEST_F(MapThingsTest, CleaningEmptiesTilesCreaturesMissilesAndTexts)
{
    const CreaturePtr known = creature("known");
    known->setId(5);
    g_map.addCreature(known);
    g_map.addThing(known, Position(100, 100, 7), -1);
    g_map.addThing(Missile::create(), Position(100, 100, 3), -1);
    g_map.addThing(animatedText("1"), Position(100, 100, 7), -1);
    g_map.getWaypoints()[Position(1, 1, 7)] = "here";
    // Known creatures, those on tiles, missiles and texts all go here, while the tiles themselves
    // stay. Only clean, further down, removes the tiles and leaves no waypoints either.
    g_map.clearCreaturesAndMissiles();
    EXPECT_FALSE(g_map.getCreatureById(5));
    EXPECT_FALSE(g_map.getTile(Position(100, 100, 7))->hasCreature());
    EXPECT_TRUE(g_map.getFloorMissiles()[3].empty());
    EXPECT_TRUE(g_map.getAnimatedTexts().empty());
    EXPECT_FALSE(g_map.getTiles(7).empty()) << "a game's end keeps the tiles";
    g_map.clean();
    EXPECT_TRUE(g_map.getTiles(-1).empty());
    EXPECT_TRUE(g_map.getWaypoints().empty());
}

TEST_F(MapThingsTest, DescriptionsAreTheLinesOfOneText)
{
    g_map.setDescription("first\nsecond");
    EXPECT_EQ(g_map.getDescriptions(), (std::vector<std::string>{"first", "second"}));
    g_map.clearDescriptions();
    EXPECT_TRUE(g_map.getDescriptions().empty());
    // A new Map is used for the default size, because the shared one may already have been given
    // another.
    EXPECT_EQ(Map().getSize(), Size(0, 0));
    g_map.setWidth(300);
    g_map.setHeight(200);
    EXPECT_EQ(g_map.getSize(), Size(300, 200));
}

} // namespace
