/*
 * Feeds hand-built records to the ProtocolGame readers for creatures, things, thing references and
 * outfits and compares the results with what the bytes say. The builders write a record, read
 * passes it to getCreature and checks that the message is used up, and expectState compares the
 * creature with the fixed values that state wrote. Version and features decide which bytes a
 * reader expects, so a test sets them before it reads. Readers look creatures up on the global map
 * and the local player in g_game, so what a test or an earlier record put there decides what a
 * later one returns.
 */
#include "game/session/SessionFixture.h"
#include "game/world/Creature.h"
#include "game/world/Item.h"
#include "game/world/LocalPlayer.h"
#include "game/world/Map.h"
#include "game/world/StaticText.h"
#include "support/CaseNames.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

// The records that name creatures, static texts and things on the map, each read to its end
// whether the map knows what it names or not.
namespace
{

constexpr uint32 PlayerId = 0x10000001;

class ProtocolGameWorldRecords : public SessionFixture
{
protected:
    void SetUp() override
    {
        SessionFixture::SetUp();
        // 860 is past 854, from which a creature record ends in the unpassable byte, so the 0 that
        // state appends by default has to be there.
        useRecordVersion(860);
    }

    // the version with the features the records below are written for, whatever it brings
    static void useRecordVersion(int version)
    {
        // The version goes first because it brings its own set of features; the two loops then
        // correct that set to the layout that state writes.
        useVersion(version);
        for (const Qrv::GameFeature feature :
             {Qrv::GameCreatureEmblems, Qrv::GameThingMarks, Qrv::GameCreatureIcons, Qrv::GameCapitalizedNames})
            g_game.disableFeature(feature);
        // These three must be on: state writes the look type in two bytes, an addons byte and a
        // two-byte mount. With mounts off, for example, the bytes of mount 3 would be taken for
        // the fields behind it.
        for (const Qrv::GameFeature feature : {Qrv::GameLookTypeU16, Qrv::GameAddons, Qrv::GameMounts})
            g_game.enableFeature(feature);
    }

    void TearDown() override
    {
        // The map is global and takes the creatures of a test, so it is terminated here lest an id
        // such as 9 or 12, used in several tests, finds an old creature.
        g_map.terminate();
        SessionFixture::TearDown();
    }

    // Health 80, east, look type 2 in clothes 1 to 4 with addons 3 on mount 3, light 6 of colour
    // 200, speed 220, skull 1, shield 2, vocation emblem 3, aura flags 1; the emblem 4 (unknown
    // creatures only), the ignored byte, the icon 5, the mark and the helpers when asked; the
    // unpassable byte unless it is -1.
    static std::string state(bool emblem, bool marks, bool icon, int mark = 0, int unpassable = 0)
    {
        // The local string hides the helper of the same name, hence the :: in front of the calls.
        // No escape in these literals is zero, as a zero byte would end the literal early.
        std::string bytes = std::string("\x50\x01") + le16(2) + ::bytes({1, 2, 3, 4, 3}) + le16(3) + "\x06\xC8" +
                            le16(220) + ::bytes({1, 2, 3, 1});
        if (emblem) bytes += "\x04";
        if (marks) bytes += "\x09";
        if (icon) bytes += "\x05";
        // The count-and-character constructor keeps a mark of 0 as a real byte, and 255 goes out
        // as 0xFF whether char is signed or not.
        if (marks) bytes += std::string(1, char(mark)) + le16(7);
        if (unpassable >= 0) bytes += std::string(1, char(unpassable));
        return bytes;
    }

    // Marker 97 is followed by the id the map is to drop, the new id and the name behind its
    // two-byte length, so "Rat" is sent as 3, 0 and its letters. The record is complete only with
    // a state appended.
    static std::string unknownCreature(uint32 forget, uint32 id, const std::string& name)
    {
        return le16(97) + le32(forget) + le32(id) + le16(uint16(name.size())) + name;
    }

    // the creature of the state above
    static void expectState(const CreaturePtr& creature)
    {
        // A fatal assertion in a helper leaves only the helper: the fields below are not touched
        // on a null creature, but the calling test goes on.
        ASSERT_TRUE(creature);
        EXPECT_EQ(creature->getHealthPercent(), 80);
        EXPECT_EQ(creature->getDirection(), Qrv::East);
        EXPECT_EQ(creature->getOutfit().getId(), 2);
        EXPECT_EQ(creature->getOutfit().getFeet(), 4);
        EXPECT_EQ(creature->getOutfit().getAddons(), 3);
        EXPECT_EQ(creature->getOutfit().getMount(), 3);
        EXPECT_EQ(creature->getLight(), (Light{6, 200}));
        EXPECT_EQ(creature->getSpeed(), 220);
        EXPECT_EQ(creature->getSkull(), 1);
        EXPECT_EQ(creature->getShield(), 2);
        EXPECT_EQ(creature->getVocationEmblem(), 3);
        EXPECT_EQ(creature->getAuraFlags(), 1);
    }

    // Without unread, a record that is not read to its last byte fails the test here, which is how
    // a field too few in the reader is noticed. A caller that passes unread gets the count of
    // bytes left instead and judges it itself. The result may be null.
    CreaturePtr read(const std::string& record, std::size_t* unread = nullptr)
    {
        const InputMessagePtr msg = messageOf(record);
        // With 0 as the second argument the reader takes the marker from the message itself, so a
        // record has to begin with its two marker bytes.
        const CreaturePtr creature = m_protocol->getCreature(msg, 0);
        if (unread) *unread = std::size_t(msg->getUnreadSize());
        EXPECT_TRUE(unread || msg->eof()) << msg->getUnreadSize() << " bytes left";
        return creature;
    }

    // Puts a creature on the map without any record, with nothing but its id set. What a test
    // finds on it afterwards beyond that comes from the record it read.
    static CreaturePtr known(uint32 id)
    {
        const CreaturePtr creature(new Npc);
        creature->setId(id);
        g_map.addCreature(creature);
        return creature;
    }

    // The test framework builds a fixture object for each test, so no reader state is carried over
    // from one test to the next.
    const ProtocolGamePtr m_protocol{new ProtocolGame};
};

struct KindCase {
    std::string name;
    uint32 id;
    bool player;
    bool monster;
    bool npc;
};

// Lets the test framework print the case by its name in a failure rather than by the raw bytes of
// the struct.
std::ostream& operator<<(std::ostream& out, const KindCase& c)
{
    return out << c.name;
}

// The ids sit on both sides of each border: 0x3FFFFFFF is still a player and the next, 0x40000000,
// a monster. What falls outside both ranges is an npc, including 0x80000000, which a signed
// comparison would take for a negative number.
const KindCase KindCases[] = {
    {"first_monster", 0x40000000, false, true, false},
    {"last_monster", 0x7FFFFFFF, false, true, false},
    {"first_player", 0x10000000, true, false, false},
    {"last_player", 0x3FFFFFFF, true, false, false},
    {"small_id", 5, false, false, true},
    {"past_the_monsters", 0x80000000, false, false, true},
    {"below_the_players", 0x0FFFFFFF, false, false, true},
};

class CreatureKind : public ProtocolGameWorldRecords, public testing::WithParamInterface<KindCase>
{
};

TEST_P(CreatureKind, FollowsTheIdRange)
{
    const KindCase& c = GetParam();
    const CreaturePtr creature = read(unknownCreature(0, c.id, "Rat") + state(false, false, false));
    ASSERT_TRUE(creature);
    EXPECT_EQ(creature->isPlayer(), c.player);
    EXPECT_EQ(creature->isMonster(), c.monster);
    EXPECT_EQ(creature->isNpc(), c.npc);
    EXPECT_EQ(creature->getId(), c.id);
    EXPECT_EQ(creature->getName(), "Rat");
    // The test never adds the creature itself, so finding it here shows that the reader registers
    // it on the map under the id of the record.
    EXPECT_EQ(g_map.getCreatureById(c.id), creature);
    expectState(creature);
}

INSTANTIATE_TEST_SUITE_P(Ids, CreatureKind, testing::ValuesIn(KindCases), CaseByName());

TEST_F(ProtocolGameWorldRecords, AnUnknownCreatureTakesThePlaceOfTheOneItForgets)
{
    const CreaturePtr old = known(40);
    // The map loses 40 and gains 41 from this one record. The pointers keep both objects alive, so
    // the checks below are about the map's lookup, and the object read last cannot happen to reuse
    // the address of this one.
    const CreaturePtr creature = read(unknownCreature(40, 41, "Deer") + state(false, false, false));
    EXPECT_FALSE(g_map.getCreatureById(40));
    EXPECT_EQ(g_map.getCreatureById(41), creature);
    // the one read again with the same id is a new object
    EXPECT_NE(read(unknownCreature(0, 41, "Deer") + state(false, false, false)), creature);
}

struct OwnCase {
    std::string name;
    // the local player's before the record
    uint32 playerId;
    uint32 id;
    std::string recordName;
    // Whether the record has to yield the local player object itself instead of a new creature.
    bool own;
};

std::ostream& operator<<(std::ostream& out, const OwnCase& c)
{
    return out << c.name;
}

// An equal id is enough, whatever the name. The name counts only while the player's id is still 0,
// and only for a record id in the player range: "Hero" with 0x40000000 is a monster of the same
// name. Once the player has an id, "Hero" with the next id is somebody else.
const OwnCase OwnCases[] = {
    {"its_id", PlayerId, PlayerId, "Someone", true},
    {"its_name_before_it_has_an_id", 0, PlayerId, "Hero", true},
    {"another_name_before_it_has_an_id", 0, PlayerId, "Hera", false},
    {"its_name_with_another_id", PlayerId, PlayerId + 1, "Hero", false},
    {"its_name_outside_the_players", 0, 0x40000000, "Hero", false},
};

class OwnCreature : public ProtocolGameWorldRecords, public testing::WithParamInterface<OwnCase>
{
};

TEST_P(OwnCreature, IsTheLocalPlayerMarkedKnown)
{
    const OwnCase& c = GetParam();
    const LocalPlayerPtr player(new LocalPlayer);
    player->setId(c.playerId);
    player->setName("Hero");
    g_game.setLocalPlayer(player);
    const CreaturePtr creature = read(unknownCreature(0, c.id, c.recordName) + state(false, false, false));
    // This compares object identity, not content. In the rows that are not the player's own, a
    // separate creature is made and the player must stay unknown.
    EXPECT_EQ(creature == player, c.own);
    EXPECT_EQ(player->isKnown(), c.own);
    EXPECT_EQ(g_map.getCreatureById(c.id), creature);
    // The name comes from the record even for the local player, so in the first row "Someone"
    // replaces "Hero".
    EXPECT_EQ(creature->getName(), c.recordName);
    expectState(creature);
}

INSTANTIATE_TEST_SUITE_P(Records, OwnCreature, testing::ValuesIn(OwnCases), CaseByName());

TEST_F(ProtocolGameWorldRecords, TheLocalPlayerKnownOnceStaysKnownAndIsUpdated)
{
    const LocalPlayerPtr player(new LocalPlayer);
    player->setId(PlayerId);
    g_game.setLocalPlayer(player);
    EXPECT_EQ(read(unknownCreature(0, PlayerId, "Hero") + state(false, false, false)), player);
    // The first record has already marked the player known. Clearing the mark makes the check
    // below prove that the second record sets it again.
    player->setKnown(false);
    // a known-creature record marks it too
    EXPECT_EQ(read(le16(98) + le32(PlayerId) + state(false, false, false)), player);
    EXPECT_TRUE(player->isKnown());
    expectState(player);
}

TEST_F(ProtocolGameWorldRecords, AKnownCreatureIsUpdatedInPlace)
{
    const CreaturePtr creature = known(77);
    // Marker 98 carries neither an id to forget nor a name: the id is followed at once by the
    // state.
    EXPECT_EQ(read(le16(98) + le32(77) + state(false, false, false)), creature);
    expectState(creature);
    EXPECT_EQ(logLines(), std::vector<std::string>());
}

TEST_F(ProtocolGameWorldRecords, AKnownIdTheMapLacksIsLoggedAndReadToTheEnd)
{
    // Asking for the count lets read accept the extra byte 0x2A. Exactly one byte left means that
    // the state of the missing creature was neither cut short nor overrun, so whatever follows in
    // a message stays readable.
    std::size_t unread = 0;
    const std::string record = le16(98) + le32(77) + state(false, false, false);
    EXPECT_FALSE(read(record + "\x2A", &unread));
    // the byte behind the record is all that is left
    EXPECT_EQ(unread, 1u);
    EXPECT_THAT(logLines(), testing::ElementsAre(
                                testing::StartsWith("ERROR: server said that a creature is known, but it's not\n")));
}

// The flags tell state which optional bytes to write and must agree with the features of the row,
// or the reader and the record disagree about the length.
struct FeatureCase {
    std::string name;
    std::vector<Qrv::GameFeature> features;
    bool emblem;
    bool marks;
    bool icon;
};

std::ostream& operator<<(std::ostream& out, const FeatureCase& c)
{
    return out << c.name;
}

// The single rows show that each feature brings its bytes alone; the last row also fixes their
// order, since emblem 4, ignored byte 9 and icon 5 all differ and a swap would show in the values.
const FeatureCase FeatureCases[] = {
    {"none", {}, false, false, false},
    {"emblem", {Qrv::GameCreatureEmblems}, true, false, false},
    {"marks", {Qrv::GameThingMarks}, false, true, false},
    {"icon", {Qrv::GameCreatureIcons}, false, false, true},
    {"all", {Qrv::GameCreatureEmblems, Qrv::GameThingMarks, Qrv::GameCreatureIcons}, true, true, true},
};

class CreatureFeatures : public ProtocolGameWorldRecords, public testing::WithParamInterface<FeatureCase>
{
};

TEST_P(CreatureFeatures, AddTheirFieldsToBothRecordsButTheEmblemOnlyToNewOnes)
{
    const FeatureCase& c = GetParam();
    // SetUp has turned these features off, so just the ones of the row are on.
    for (const Qrv::GameFeature feature : c.features)
        g_game.enableFeature(feature);
    const CreaturePtr creature = read(unknownCreature(0, 9, "Bear") + state(c.emblem, c.marks, c.icon, 30, 0));
    expectState(creature);
    EXPECT_EQ(creature->getEmblem(), c.emblem ? 4 : 0);
    EXPECT_EQ(creature->getIcon(), c.icon ? 5 : 0);
    EXPECT_EQ(creature->hasStaticSquare(), c.marks);
    if (c.marks) {
        EXPECT_EQ(creature->getStaticSquareColor(), Color::fromPaletteIndex(30));
    }
    EXPECT_TRUE(creature->isPassable());

    // no emblem for a creature already known; a mark of 255 hides the square
    EXPECT_EQ(read(le16(98) + le32(9) + state(false, c.marks, c.icon, 255, 1)), creature);
    // In the rows with marks, the first record set a square with mark 30, so this shows its
    // removal; in the others there never was one.
    EXPECT_FALSE(creature->hasStaticSquare());
    EXPECT_FALSE(creature->isPassable());
}

INSTANTIATE_TEST_SUITE_P(Features, CreatureFeatures, testing::ValuesIn(FeatureCases), CaseByName());

struct PassableCase {
    std::string name;
    int version;
    // -1: none sent
    int unpassable;
    bool passable;
};

std::ostream& operator<<(std::ostream& out, const PassableCase& c)
{
    return out << c.name;
}

// 853 and 854 are the two sides of the change. Without the byte a new creature stays unpassable. A
// reader that still expected or ignored the byte on the wrong side would also fail the length
// check in read.
const PassableCase PassableCases[] = {
    {"no_byte_at_853", 853, -1, false},
    {"byte_0_at_854", 854, 0, true},
    {"byte_1_at_854", 854, 1, false},
    {"byte_0_at_1051", 1051, 0, true},
};

class CreaturePassable : public ProtocolGameWorldRecords, public testing::WithParamInterface<PassableCase>
{
};

TEST_P(CreaturePassable, FollowsTheUnpassableByteFromItsVersionOn)
{
    const PassableCase& c = GetParam();
    useRecordVersion(c.version);
    const CreaturePtr creature = read(unknownCreature(0, 9, "Bear") + state(false, false, false, 0, c.unpassable));
    EXPECT_EQ(creature->isPassable(), c.passable);
}

INSTANTIATE_TEST_SUITE_P(Versions, CreaturePassable, testing::ValuesIn(PassableCases), CaseByName());

TEST_F(ProtocolGameWorldRecords, ATurnHasTheUnpassableByteFrom953)
{
    const CreaturePtr creature = known(12);
    // Plain useVersion is enough here, because a turn record holds only marker 99, the id and the
    // direction, with none of the optional fields that state writes.
    useVersion(952);
    EXPECT_EQ(read(le16(99) + le32(12) + "\x03"), creature);
    EXPECT_EQ(creature->getDirection(), Qrv::West);
    EXPECT_FALSE(creature->isPassable());

    useVersion(953);
    // The pair is built with bytes because its second value is 0. The creature was unpassable
    // until now, so the change below comes from this byte.
    EXPECT_EQ(read(le16(99) + le32(12) + bytes({1, 0})), creature);
    EXPECT_EQ(creature->getDirection(), Qrv::East);
    EXPECT_TRUE(creature->isPassable());
    EXPECT_EQ(logLines(), std::vector<std::string>());

    // a creature the map lacks: logged, its bytes read all the same
    EXPECT_FALSE(read(le16(99) + le32(13) + "\x01" + "\x01"));
    EXPECT_THAT(logLines(), testing::ElementsAre(testing::StartsWith("ERROR: invalid creature\n")));
}

TEST_F(ProtocolGameWorldRecords, ADirectionPastTheEightIsNone)
{
    // Directions run from 0 to 7, so the 0xF0 read below, 240, is out of range. It has to become
    // the invalid direction and not be stored as it is.
    const CreaturePtr creature = known(12);
    read(le16(99) + le32(12) + "\xF0");
    EXPECT_EQ(creature->getDirection(), Qrv::InvalidDirection);
}

TEST_F(ProtocolGameWorldRecords, ACreatureRecordOfAnotherMarkerEndsTheMessage)
{
    // 96 and 100 lie right beside the valid markers 97 to 99. 96 is a static text to getThing, yet
    // getCreature refuses it.
    for (const int marker : {96, 100, 0}) {
        const InputMessagePtr msg = messageOf(le16(uint16(marker)) + le32(1));
        EXPECT_EQ(thrownBy([&] { m_protocol->getCreature(msg, 0); }), "invalid creature opcode") << marker;
    }
}

TEST_F(ProtocolGameWorldRecords, NamesAreCapitalisedWhenTheServersAre)
{
    EXPECT_EQ(Game::formatCreatureName("old  grey rat"), "old  grey rat");
    g_game.enableFeature(Qrv::GameCapitalizedNames);
    // Only the first letter of each word changes, and the double blank is kept.
    EXPECT_EQ(Game::formatCreatureName("old  grey rat"), "Old  Grey Rat");
    EXPECT_EQ(Game::formatCreatureName(""), "");
    EXPECT_EQ(read(unknownCreature(0, 9, "cave bear") + state(false, false, false, 0, 0))->getName(), "Cave Bear");
}

TEST_F(ProtocolGameWorldRecords, AThingIsAnItemACreatureOrAStaticText)
{
    // Four things stand back to back, so each reader has to stop exactly where the next record
    // starts. The count 300 does not fit in one byte and thus shows a two-byte count; the static
    // text has colour 30, then two strings, of which the second is its text. The final 0 is no
    // valid thing id.
    const InputMessagePtr msg =
        messageOf(le16(104) + le16(300) + unknownCreature(0, 9, "Bear") + state(false, false, false, 0, 0) + le16(96) +
                  "\x1E" + le16(4) + "none" + le16(5) + "hello" + le16(0));
    const ThingPtr item = m_protocol->getThing(msg);
    ASSERT_TRUE(item->isItem());
    EXPECT_EQ(item->getId(), 104u);
    EXPECT_EQ(item->self_static_cast<Item>()->getCount(), 300);
    const ThingPtr creature = m_protocol->getThing(msg);
    EXPECT_EQ(creature, g_map.getCreatureById(9));
    const ThingPtr text = m_protocol->getThing(msg);
    ASSERT_TRUE(text->isStaticText());
    EXPECT_EQ(text->self_static_cast<StaticText>()->getColor(), Color::fromPaletteIndex(30));
    EXPECT_EQ(text->self_static_cast<StaticText>()->getCachedText().getText(), "hello");
    EXPECT_EQ(thrownBy([&] { m_protocol->getThing(msg); }), "invalid thing id");
    EXPECT_TRUE(msg->eof());
}

TEST_F(ProtocolGameWorldRecords, AThingReferenceIsASquareOrACreature)
{
    const Position centre(100, 100, 7);
    // The centre decides which squares the client is aware of, and so whether a missing thing is
    // logged: 101,100,7 is next to it, 60000,60000,7 is far outside.
    g_map.setCentralPosition(centre);
    const ItemPtr coins = Item::create(Coins);
    g_map.addThing(coins, centre, -1);
    const CreaturePtr creature = known(55);

    Position pos;
    int stackPos = -1;
    // A square reference is x, y, floor and stack position in 2, 2, 1 and 1 bytes. An x of 0xFFFF
    // means that a four-byte creature id follows instead. The five references are a hit and a miss
    // for the coins' square and its neighbour, the creatures 55 and 56, and the far square.
    const InputMessagePtr msg =
        messageOf(le16(100) + le16(100) + bytes({7, 0}) + le16(0xFFFF) + le32(55) + le16(0xFFFF) + le32(56) +
                  le16(101) + le16(100) + "\x07\x02" + le16(60000) + le16(60000) + bytes({7, 0}));
    EXPECT_EQ(m_protocol->getMappedThing(msg, &pos, &stackPos), coins);
    EXPECT_EQ(pos, centre);
    EXPECT_EQ(stackPos, 0);
    EXPECT_EQ(logLines(), std::vector<std::string>());
    // a creature reference leaves the square alone
    pos = Position(1, 2, 3);
    EXPECT_EQ(m_protocol->getMappedThing(msg, &pos, &stackPos), creature);
    EXPECT_EQ(pos, Position(1, 2, 3));
    EXPECT_FALSE(m_protocol->getMappedThing(msg));
    EXPECT_THAT(logLines(), testing::ElementsAre(testing::StartsWith("ERROR: no creature with id 56\n")));
    // nothing on an aware square is missing; far away it is not
    EXPECT_FALSE(m_protocol->getMappedThing(msg, &pos, &stackPos));
    EXPECT_EQ(pos, Position(101, 100, 7));
    EXPECT_EQ(stackPos, 2);
    EXPECT_FALSE(m_protocol->getMappedThing(msg));
    // The log keeps the lines of the whole test, so the error about 56 is still in it and the far
    // square has added none.
    EXPECT_THAT(logLines(),
                testing::ElementsAre(testing::StartsWith("ERROR: no creature with id 56\n"),
                                     testing::StartsWith("ERROR: no thing at pos:101 100 7, stackpos:2\n")));
    EXPECT_TRUE(msg->eof());
}

TEST_F(ProtocolGameWorldRecords, ScriptsReadThingsCreaturesAndOutfits)
{
    setGlobalObject("protocol", m_protocol);
    // The outfit at the end has look type 0, which is followed by an item id, here 104, instead of
    // clothes and addons, and then by the mount.
    setGlobalObject("msg", messageOf(le16(104) + le16(12) + unknownCreature(0, 9, "Bear") +
                                     state(false, false, false, 0, 0) + le16(0) + le16(104) + le16(0)));
    // The calls share one message and must keep this order. The function around them allows local
    // variables where a single expression is expected.
    EXPECT_EQ(evalString("(function() local item = protocol:getThing(msg) local c = protocol:getCreature(msg, 0) "
                         "local o = protocol:getOutfit(msg) "
                         "return item:getCount() .. ' ' .. c:getName() .. ' ' .. tostring(c:isNpc()) .. ' ' .. "
                         "o.auxType end)()"),
              "12 Bear true 104");
    EXPECT_THAT(errorOf("protocol:getCreature(nil, 0)"),
                testing::HasSubstr("'getCreature' needs an object of class InputMessage as argument 1"));
}

} // namespace
