/*
 * Sends the client single map changes and checks the tiles, creatures and effects they leave
 * behind. A thing is named by a square and stack position or by a creature id, and a message
 * naming something missing or out of view must still be read to its last byte; a light message
 * placed after it shows whether it was. Walks, auras and effects run on the test's clock, so tests
 * advance it and look again. Calls to the scripts wait in the dispatcher until it is polled.
 */
#include "game/session/MapMessageFixture.h"
#include "game/world/AnimatedText.h"
#include "game/world/Missile.h"
#include "net/OutputMessage.h"
#include "support/CaseNames.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

// What the server changes on the map's tiles: things added, replaced, removed and creatures
// moved, each read to its end whether it finds what it names or not; effects with the target
// marker, texts, missiles and light; the scripts told of descriptions once they are read.
namespace
{

using ProtocolGameMapThings = MapMessageFixture;

// read next after a message's case: the bytes before it were all taken
const std::string Light5 = bytes({130, 5, 215});

// The view is counted from a centre of 100 100 7 and includes its edges: 116 is 100 + 16 and 109
// is 100 + 9, both inside, while 117 is out. added tells whether the thing ends up on the tile.
struct AddCase {
    std::string name;
    int version;
    Position at;
    bool added;
};

std::ostream& operator<<(std::ostream& out, const AddCase& c)
{
    return out << c.name;
}

// the default aware range: 15 left, 16 right, 8 up, 9 down, floors 0 to 7 at the surface
const AddCase AddCases[] = {
    {"in_view_with_a_stack_position", 860, Position(116, 109, 7), true},
    {"in_view_without_one", 840, Position(85, 92, 7), true},
    {"past_the_right_edge", 860, Position(117, 100, 7), false},
    {"past_the_right_edge_without_a_stack_position", 840, Position(117, 100, 7), false},
    {"underground", 860, Position(100, 100, 8), false},
};

class TileAddThing : public ProtocolGameMapThings, public testing::WithParamInterface<AddCase>
{
};

TEST_P(TileAddThing, ReadsTheThingAndAddsItOnlyInView)
{
    const AddCase& c = GetParam();
    useVersion(c.version);
    std::string message = bytes({106}) + pos(c.at);
    // Versions above 840 send a stack position after the square. It belongs in the message even
    // when the thing is then dropped, or the thing's record would be read one byte off.
    if (c.version > 840) message += bytes({0});
    EXPECT_TRUE(parse(message + plainItem(Bag) + Light5));
    EXPECT_EQ(idsAt(c.at), c.added ? std::vector<int>{Bag} : std::vector<int>());
    EXPECT_EQ(g_map.getLight(), (Light{5, 215}));
    EXPECT_EQ(errors(), std::vector<std::string>());
}

INSTANTIATE_TEST_SUITE_P(Positions, TileAddThing, testing::ValuesIn(AddCases), CaseByName());

// A missing thing is logged if its square is in view, and a move logs another line if its target
// is in view and no creature was found. So 101 to 102 logs two lines, 130 to 101 one and 130 to
// 131 none. An unknown creature id is logged in either case, since it comes without a position to
// judge by.
struct MissingCase {
    std::string name;
    std::string message;
    // a thing record of a bag follows
    bool thing;
    std::vector<std::string> errors;
};

std::ostream& operator<<(std::ostream& out, const MissingCase& c)
{
    return out << c.name;
}

// a square of row 100 on floor 7, and the same without the stack position
std::string at(int x, int stackPos)
{
    return le16(uint16(x)) + le16(100) + bytes({7, stackPos});
}
std::string to(int x)
{
    return le16(uint16(x)) + le16(100) + bytes({7});
}
// 0xFFFF stands where a square's x would be and says that a creature id follows instead of the
// rest of the square.
const std::string Unknown555 = le16(0xFFFF) + le32(555);

// x 101 is in view, 130 and 131 are not
const MissingCase MissingCases[] = {
    {"changed_in_view",
     bytes({107}) + at(101, 0),
     true,
     {"ERROR: no thing at pos:101 100 7, stackpos:0", "ERROR: no thing"}},
    {"changed_out_of_view", bytes({107}) + at(130, 0), true, {}},
    {"changed_creature_unknown", bytes({107}) + Unknown555, true, {"ERROR: no creature with id 555"}},
    {"removed_in_view",
     bytes({108}) + at(101, 3),
     false,
     {"ERROR: no thing at pos:101 100 7, stackpos:3", "ERROR: no thing"}},
    {"removed_out_of_view", bytes({108}) + at(130, 3), false, {}},
    {"removed_creature_unknown", bytes({108}) + Unknown555, false, {"ERROR: no creature with id 555"}},
    {"moved_in_view",
     bytes({109}) + at(101, 1) + to(102),
     false,
     {"ERROR: no thing at pos:101 100 7, stackpos:1", "ERROR: no creature found to move"}},
    {"moved_into_view", bytes({109}) + at(130, 1) + to(101), false, {"ERROR: no creature found to move"}},
    {"moved_out_of_view", bytes({109}) + at(130, 1) + to(131), false, {}},
    {"moved_creature_unknown_into_view",
     bytes({109}) + Unknown555 + to(101),
     false,
     {"ERROR: no creature with id 555", "ERROR: no creature found to move"}},
    {"moved_creature_unknown_out_of_view",
     bytes({109}) + Unknown555 + to(131),
     false,
     {"ERROR: no creature with id 555"}},
};

class MissingThing : public ProtocolGameMapThings, public testing::WithParamInterface<MissingCase>
{
};

TEST_P(MissingThing, IsLoggedOnlyWhereTheClientSeesAndTheMessageReadOn)
{
    const MissingCase& c = GetParam();
    EXPECT_TRUE(parse(c.message + (c.thing ? plainItem(Bag) : "") + Light5));
    EXPECT_EQ(errors(), c.errors);
    EXPECT_EQ(tilePositions(), std::vector<Position>());
    EXPECT_EQ(g_map.getLight(), (Light{5, 215}));
}

INSTANTIATE_TEST_SUITE_P(References, MissingThing, testing::ValuesIn(MissingCases), CaseByName());

TEST_F(ProtocolGameMapThings, AnItemIsNoCreatureToMove)
{
    g_map.addThing(Item::create(Bag), centre(1, 0), -1);
    EXPECT_TRUE(parse(bytes({109}) + square(centre(1, 0), 0) + pos(centre(2, 0))));
    // The square does hold something, so the error about a missing thing, logged for an empty
    // square, does not appear.
    EXPECT_EQ(errors(), std::vector<std::string>{"ERROR: no creature found to move"});
    EXPECT_EQ(idsAt(centre(1, 0)), std::vector<int>{Bag});
}

TEST_F(ProtocolGameMapThings, AChangedThingTakesTheOldOnesPlaceAndARemovedOneGoes)
{
    const Position p = centre(1, 0);
    for (const int id : {Ground, Bag, Sword})
        g_map.addThing(Item::create(id), p, -1);
    // Adding at -1 put the later item directly above the ground, so the sword lies below the bag.
    // The stack positions 1 and 2 used next rely on this order.
    ASSERT_EQ(idsAt(p), (std::vector<int>{Ground, Sword, Bag}));

    EXPECT_TRUE(parse(bytes({107}) + square(p, 1) + plainItem(Torch)));
    EXPECT_EQ(idsAt(p), (std::vector<int>{Ground, Torch, Bag}));
    // Position 2 is still the bag: the torch took over the sword's place without shifting what
    // lies above.
    EXPECT_TRUE(parse(bytes({108}) + square(p, 2)));
    EXPECT_EQ(idsAt(p), (std::vector<int>{Ground, Torch}));
    EXPECT_EQ(errors(), std::vector<std::string>());
}

TEST_F(ProtocolGameMapThings, ACreatureNamedByIdTurnsInPlace)
{
    const Position p = centre(1, 0);
    g_map.addThing(Item::create(Ground), p, -1);
    const auto monster = creatureAt<Monster>(MonsterId, p);
    monster->setDirection(Qrv::North);

    EXPECT_TRUE(parse(bytes({107}) + creatureRef(MonsterId) + le16(99) + le32(MonsterId) + bytes({Qrv::West})));
    EXPECT_EQ(monster->getDirection(), Qrv::West);
    // The record carried an id and a direction for a creature already there, so the same object
    // must remain and not a replacement.
    EXPECT_EQ(g_map.getThing(p, 1), monster);
    EXPECT_EQ(errors(), std::vector<std::string>());
}

struct MoveCase {
    std::string name;
    int speed;
    int beat;
    // the new tile from the old one
    int dx, dy;
    // Whether the creature walks across; if not, it stands on the new tile at once.
    bool steps;
};

std::ostream& operator<<(std::ostream& out, const MoveCase& c)
{
    return out << c.name;
}

// A walk needs a speed above 0 and a neighbouring tile, diagonals included; otherwise the creature
// jumps. The beats of 0 and 20 show that a step starts and ends whatever the length of the beat,
// zero included.
const MoveCase MoveCases[] = {
    {"a_step", 220, 50, 1, 0, true},           {"a_diagonal_step", 220, 50, -1, 1, true},
    {"at_speed_0", 0, 50, 1, 0, false},        {"on_a_beat_of_0", 220, 0, 0, 1, true},
    {"on_a_beat_of_20", 220, 20, 0, -1, true}, {"a_jump", 220, 50, 2, 0, false},
};

class CreatureMove : public ProtocolGameMapThings, public testing::WithParamInterface<MoveCase>
{
};

TEST_P(CreatureMove, WalksOntoANeighbourTileAndTheStepEnds)
{
    const MoveCase& c = GetParam();
    game.beat = c.beat;
    // The ground sets how long a step takes, and laying it creates the 25 tiles that the last loop
    // looks up without a null check.
    for (int x = -2; x <= 2; ++x)
        for (int y = -2; y <= 2; ++y)
            g_map.addThing(Item::create(Ground), centre(x, y), -1);
    const auto monster = creatureAt<Monster>(MonsterId, centre());
    monster->setSpeed(uint16(c.speed));

    EXPECT_TRUE(parse(bytes({109}) + creatureRef(MonsterId) + pos(centre(c.dx, c.dy))));
    EXPECT_EQ(errors(), std::vector<std::string>());
    EXPECT_EQ(monster->getPosition(), centre(c.dx, c.dy));
    EXPECT_EQ(g_map.getThing(centre(c.dx, c.dy), 1), monster);
    EXPECT_EQ(idsAt(centre()), std::vector<int>{Ground});
    EXPECT_EQ(monster->isWalking(), c.steps);

    // ground speed 150 at 220 takes 681 ms a step, twice that on a diagonal
    for (int i = 0; i < 30; ++i)
        runFor(100);
    // 30 times 100 ms is 3000 ms, well over the roughly 1362 ms of a diagonal step. After that no
    // tile may still list the creature as walking.
    EXPECT_FALSE(monster->isWalking());
    for (int x = -2; x <= 2; ++x)
        for (int y = -2; y <= 2; ++y)
            EXPECT_THAT(g_map.getTile(centre(x, y))->getWalkingCreatures(), testing::IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Moves, CreatureMove, testing::ValuesIn(MoveCases), CaseByName());

enum class Standing { Nobody, MonsterThere, PlayerThere, NpcThere };

// aura and effect are the two outcomes; both are false for an id that is read and then ignored.
// wide sends the id in two bytes instead of one.
struct EffectCase {
    std::string name;
    Position effectAt;
    Standing standing;
    Position standingAt;
    int id;
    bool wide;
    bool aura;
    bool effect;
};

std::ostream& operator<<(std::ostream& out, const EffectCase& c)
{
    return out << c.name;
}

constexpr int Marker = ProtocolGame::TargetMarkerEffect;

// A marker at 101 101 looks for its target at 100 100, one tile up and one left. If it finds a
// monster or player there, that creature gets the aura. With an NPC or nobody there, or when the
// tile would lie in column or row -1, it plays as a plain effect on its own tile. A monster on the
// marker's own tile, or just left of it in the same row, does not count as the target. Marker + 1
// and 0 do nothing and log nothing.
const EffectCase EffectCases[] = {
    {"marker_beside_a_monster", {101, 101, 7}, Standing::MonsterThere, {100, 100, 7}, Marker, true, true, false},
    {"marker_beside_a_player", {101, 101, 7}, Standing::PlayerThere, {100, 100, 7}, Marker, true, true, false},
    {"marker_beside_an_npc", {101, 101, 7}, Standing::NpcThere, {100, 100, 7}, Marker, true, false, true},
    {"marker_on_the_monster", {100, 100, 7}, Standing::MonsterThere, {100, 100, 7}, Marker, true, false, true},
    {"marker_right_of_the_monster", {101, 100, 7}, Standing::MonsterThere, {100, 100, 7}, Marker, true, false, true},
    {"marker_with_nobody_beside", {101, 101, 7}, Standing::Nobody, {}, Marker, true, false, true},
    {"marker_in_the_first_column", {0, 5, 7}, Standing::Nobody, {}, Marker, true, false, true},
    {"marker_in_the_first_row", {5, 0, 7}, Standing::Nobody, {}, Marker, true, false, true},
    {"another_effect_beside_a_monster", {101, 101, 7}, Standing::MonsterThere, {100, 100, 7}, 5, true, false, true},
    {"an_effect_of_one_byte", {101, 101, 7}, Standing::Nobody, {}, 200, false, false, true},
    {"an_effect_past_the_last", {101, 101, 7}, Standing::MonsterThere, {100, 100, 7}, Marker + 1, true, false, false},
    {"effect_0", {101, 101, 7}, Standing::Nobody, {}, 0, false, false, false},
};

class MagicEffect : public ProtocolGameMapThings, public testing::WithParamInterface<EffectCase>
{
};

TEST_P(MagicEffect, PlaysOnItsTileOrMarksTheTargetUpAndLeftOfIt)
{
    const EffectCase& c = GetParam();
    g_game.setFeature(Qrv::GameMagicEffectU16, c.wide);
    // The centre follows the effect so that its tile is in view, also in the cases at column or
    // row 0.
    g_map.setCentralPosition(c.effectAt);
    CreaturePtr standing;
    if (c.standing == Standing::MonsterThere) standing = creatureAt<Monster>(MonsterId, c.standingAt);
    if (c.standing == Standing::PlayerThere) standing = creatureAt<Player>(PlayerId + 1, c.standingAt);
    if (c.standing == Standing::NpcThere) standing = creatureAt<Npc>(NpcId, c.standingAt);

    const std::string id = c.wide ? le16(uint16(c.id)) : bytes({c.id});
    EXPECT_TRUE(parse(bytes({131}) + pos(c.effectAt) + id + Light5));
    EXPECT_EQ(errors(), std::vector<std::string>());
    if (standing) {
        // An age of 0 is an aura that has just started; -1 means that the creature has none.
        EXPECT_EQ(g_targetAura.getAge(standing), c.aura ? 0 : -1);
    }
    const TilePtr& tile = g_map.getTile(c.effectAt);
    EXPECT_EQ(tile && tile->getEffect(uint16(c.id)), c.effect);
    EXPECT_EQ(g_map.getLight(), (Light{5, 215}));
}

INSTANTIATE_TEST_SUITE_P(Effects, MagicEffect, testing::ValuesIn(EffectCases), CaseByName());

TEST_F(ProtocolGameMapThings, TheFirstMonsterOrPlayerOfTheTileIsMarked)
{
    g_game.enableFeature(Qrv::GameMagicEffectU16);
    // the stack bottom up: the NPC, then the player, then the monster
    const CreaturePtr kinds[] = {CreaturePtr(new Npc), CreaturePtr(new Player), CreaturePtr(new Monster)};
    // Each goes in at an explicit stack position, so the order is fixed. The NPC at the bottom is
    // passed over, and the player is chosen before the monster because it lies lower, not because
    // of its kind.
    for (int i = 0; i < 3; ++i) {
        kinds[i]->setId(uint32(NpcId + i));
        g_map.addCreature(kinds[i]);
        g_map.addThing(kinds[i], centre(), i);
    }
    ASSERT_EQ(g_map.getTile(centre())->getCreatures(), CreatureVector(std::begin(kinds), std::end(kinds)));
    EXPECT_TRUE(parse(bytes({131}) + pos(centre(1, 1)) + le16(Marker)));
    EXPECT_EQ(g_targetAura.getAge(kinds[0]), -1);
    EXPECT_EQ(g_targetAura.getAge(kinds[1]), 0);
    EXPECT_EQ(g_targetAura.getAge(kinds[2]), -1);

    // An aura lasts 1200 ms: at 1199 it still has an age, and one millisecond later it is gone.
    runFor(1199);
    EXPECT_EQ(g_targetAura.getAge(kinds[1]), 1199);
    runFor(1);
    EXPECT_EQ(g_targetAura.getAge(kinds[1]), -1);
}

TEST_F(ProtocolGameMapThings, ThreeHundredEffectsOnATileStopAtItsCount)
{
    g_map.addThing(Item::create(Ground), centre(), -1);
    std::string message;
    for (int i = 0; i < 300; ++i)
        message += bytes({131}) + pos(centre()) + bytes({5});
    EXPECT_TRUE(parse(message));
    // 300 - 255 = 45 effects find no room, yet the error is logged once. The thing count includes
    // effects, so the ground and 255 of them give 256.
    EXPECT_EQ(errors(), std::vector<std::string>{"ERROR: too many effects on tile 100 100 7"});
    EXPECT_EQ(g_map.getTile(centre())->getThingCount(), 1 + 255);
    EXPECT_TRUE(parse(Light5));
    EXPECT_EQ(g_map.getLight(), (Light{5, 215}));
    // each goes once it has played
    runFor(10000);
    EXPECT_EQ(g_map.getTile(centre())->getThingCount(), 1);
}

TEST_F(ProtocolGameMapThings, TextsAndMissilesFlyFromTheirPositions)
{
    EXPECT_TRUE(parse(bytes({132}) + pos(centre(1, 2)) + bytes({30}) + le16(3) + "123" + bytes({133}) + pos(centre()) +
                      pos(centre(3, 0)) + bytes({2}) + bytes({133}) + pos(centre()) + pos(centre(3, 0)) +
                      bytes({MissileCount + 1})));
    ASSERT_EQ(g_map.getAnimatedTexts().size(), 1u);
    const AnimatedTextPtr& text = g_map.getAnimatedTexts()[0];
    EXPECT_EQ(text->getPosition(), centre(1, 2));
    EXPECT_EQ(text->getCachedText().getText(), "123");
    EXPECT_EQ(text->getColor(), Color::fromPaletteIndex(30));
    // Missiles are listed by floor. A single entry means that the one with the bad id was not
    // added.
    const std::vector<MissilePtr>& missiles = g_map.getFloorMissiles()[7];
    ASSERT_EQ(missiles.size(), 1u);
    EXPECT_EQ(missiles[0]->getId(), 2u);
    EXPECT_EQ(missiles[0]->getPosition(), centre());
    // three tiles east
    EXPECT_EQ(missiles[0]->getDelta(), Point(3 * 32, 0));
    // the work directory has no font for the text, which it says first
    EXPECT_THAT(errors(), testing::ElementsAre(testing::StartsWith("ERROR: font "), "ERROR: invalid missile id 4"));
}

TEST_F(ProtocolGameMapThings, TheScriptsHearOfTheMapOnceItIsReadAndOfItsFirstDescriptionOnce)
{
    run("for _, name in ipairs({'onMapKnown', 'onMapDescription'}) do "
        "g_game[name] = function() record(name, g_map.getCentralPosition().x) end end");
    setAwareRange(0, 0, 0, 0);
    const std::string description = bytes({100}) + pos(centre(5, 0)) + endOfTile(7);
    EXPECT_TRUE(parse(description + bytes({100}) + pos(centre(6, 0)) + endOfTile(7)));
    EXPECT_EQ(events(), std::vector<std::string>());
    // the player stands where the first description put it
    EXPECT_EQ(m_player->getPosition(), centre(5, 0));
    g_dispatcher.poll();
    // The calls report 106, the second centre, because they ran after the whole message. Had they
    // run during the parse, the first description would have reported 105.
    EXPECT_EQ(events(),
              (std::vector<std::string>{"onMapKnown(106)", "onMapDescription(106)", "onMapDescription(106)"}));

    EXPECT_TRUE(parse(description));
    g_dispatcher.poll();
    EXPECT_EQ(events().back(), "onMapDescription(105)");
    EXPECT_EQ(events().size(), 4u);
    // another protocol knows no map yet
    const ProtocolGamePtr another(new ProtocolGame);
    another->parseMessage(messageOf(description));
    g_dispatcher.poll();
    // Whether the map is known is remembered by the protocol and not by the map, so a new one
    // reports both events again: 4 + 2 = 6.
    EXPECT_EQ(events().size(), 6u);
    EXPECT_EQ(events()[4], "onMapKnown(105)");
}

TEST_F(ProtocolGameMapThings, TheFirstDescriptionTakesThePlayerFromTheTileItStoodOn)
{
    // a hostile server may place the player before it describes the map
    g_map.addThing(Item::create(Ground), centre(), -1);
    g_map.addThing(m_player, centre(), -1);
    setAwareRange(0, 0, 0, 0);
    EXPECT_TRUE(parse(bytes({100}) + pos(centre(10, 0)) + endOfTile(7)));
    EXPECT_EQ(m_player->getPosition(), centre(10, 0));
    // If the old tile still listed the player, that entry's position would differ from its tile's,
    // which is what the loop below looks for.
    EXPECT_EQ(idsAt(centre()), std::vector<int>{Ground});
    // a thing on a tile has the tile's position
    for (const TilePtr& tile : g_map.getTiles(-1))
        for (const ThingPtr& thing : tile->getThings())
            EXPECT_EQ(thing->getPosition(), tile->getPosition());
}

TEST_F(ProtocolGameMapThings, ScriptsReadDescriptionsAndWritePositions)
{
    setGlobalObject("protocol", m_protocol);
    setAwareRange(0, 0, 0, 0);
    // The three calls share this message, each starting where the one before stopped: a Bag tile
    // with a skip of 2, a Top tile, and a Ground tile whose skip of 7 covers the other floors.
    setGlobalObject("msg", messageOf(tileOf(Bag, 2) + tileOf(Top) + tileOf(Ground, 7)));
    // The result is the skip read at the end of the tile, which a caller has to carry on to the
    // tiles that follow.
    EXPECT_EQ(evalString("protocol:setTileDescription(msg, {x = 90, y = 91, z = 7})"), "2");
    // the skip given cleans the first tile
    EXPECT_EQ(evalString("protocol:setFloorDescription(msg, 90, 92, 7, 1, 2, 0, 1)"), "0");
    run("protocol:setMapDescription(msg, 50, 50, 7, 1, 1)");
    EXPECT_EQ(idsAt(Position(90, 91, 7)), std::vector<int>{Bag});
    // The floor was one column by two rows from 90 92. The skip of 1 passed in used up 90 92, so
    // the Top record landed one row further, and 0 was left to return.
    EXPECT_EQ(idsAt(Position(90, 93, 7)), std::vector<int>{Top});
    EXPECT_EQ(idsAt(Position(50, 50, 7)), std::vector<int>{Ground});
    EXPECT_EQ(errors(), std::vector<std::string>{});

    run("out = OutputMessage.create() protocol:addPosition(out, {x = 300, y = 2, z = 7})");
    const OutputMessagePtr out(new OutputMessage);
    m_protocol->addPosition(out, Position(300, 65534, 15));
    EXPECT_EQ(out->getBuffer(), le16(300) + le16(65534) + bytes({15}));
    EXPECT_EQ(evalString("out:getBuffer()"), le16(300) + le16(2) + bytes({7}));
}

} // namespace
