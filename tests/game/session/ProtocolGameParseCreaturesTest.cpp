/*
 * Sends messages that name creatures by id through a real ProtocolGame and checks the creature,
 * the log and the script events. The fixture puts two creatures on the map and leaves a third id
 * unknown, and its parse() adds a health message for the first creature behind the bytes under
 * test. If that health arrives, the message before it was read with exactly its own length. One
 * table checks what changes on known creatures, a second what is logged for an unknown one, and
 * single tests cover helpers and the trapper limit.
 */
#include "game/session/SessionFixture.h"
#include "game/world/Creature.h"
#include "game/world/Map.h"
#include "support/CaseNames.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

// The messages that change one creature of the map by its id, each read to its end whether the
// map knows the creature or not: a health message closes every message here and shows where the
// reading stood.
namespace
{

constexpr uint32 KnownId = 0x40000010;
constexpr uint32 OtherId = 0x40000011;
// Never given to a creature on the map, so a lookup by this id fails.
constexpr uint32 UnknownId = 0x40000099;
constexpr int HealthOpcode = 140;
// The health cases for the unknown id send 10 instead, so a health put on the wrong creature would
// not pass for the closing one.
constexpr int Closing = 42;

class ProtocolGameCreatureMessages : public SessionFixture
{
protected:
    void SetUp() override
    {
        SessionFixture::SetUp();
        useVersion(860);
        // The outfit cases send one byte for the look and four for the colours, with no addons and
        // no mount. With one of these features on, the message would be read with another length.
        for (const Qrv::GameFeature feature : {Qrv::GameLookTypeU16, Qrv::GameAddons, Qrv::GameMounts})
            g_game.disableFeature(feature);
        for (const CreaturePtr& creature : {m_creature, m_other}) {
            // The id is set before the creature is added, as the messages find it on the map by
            // that id.
            creature->setId(creature == m_creature ? KnownId : OtherId);
            g_map.addCreature(creature);
        }
    }

    void TearDown() override
    {
        // The map is global and outlives the fixture, so it is emptied here; otherwise the next
        // test would start with these creatures.
        g_map.terminate();
        SessionFixture::TearDown();
    }

    // the message, then the closing health of the known creature
    void parse(const std::string& message)
    {
        // A message read one byte short would leave that byte to be taken for the next opcode, and
        // the health of 42 would not arrive as sent.
        m_protocol->parseMessage(messageOf(message + bytes({HealthOpcode}) + le32(KnownId) + bytes({Closing})));
    }

    // the first line of each logged entry: its traceback follows it
    std::vector<std::string> logged()
    {
        std::vector<std::string> lines;
        // Without a line break find() gives npos, and substr then keeps the whole entry.
        for (const std::string& line : logLines())
            lines.push_back(line.substr(0, line.find('\n')));
        return lines;
    }

    const CreaturePtr m_creature{new Monster};
    const CreaturePtr m_other{new Monster};
    const ProtocolGamePtr m_protocol{new ProtocolGame};
};

struct CreatureCase {
    std::string name;
    int version;
    std::string message;
    // Called with the creature of KnownId first and that of OtherId second.
    std::function<void(const Creature&, const Creature&)> check;
};

std::ostream& operator<<(std::ostream& out, const CreatureCase& c)
{
    return out << c.name;
}

// The start shared by most messages here, an opcode byte and the id as u32. Trappers and the marks
// before 1035 have a count between the two and are built by hand.
std::string about(int opcode, uint32 id)
{
    return bytes({opcode}) + le32(id);
}

const CreatureCase CreatureCases[] = {
    {"vocation_emblem", 860, about(128, KnownId) + bytes({3}),
     [](const Creature& c, const Creature&) { EXPECT_EQ(c.getVocationEmblem(), 3); }},
    {"timed_mark", 860, about(134, KnownId) + bytes({180}),
     [](const Creature& c, const Creature&) {
         EXPECT_TRUE(c.hasTimedSquare());
         EXPECT_EQ(c.getTimedSquareColor(), Color::fromPaletteIndex(180));
     }},
    {"light", 860, about(141, KnownId) + bytes({6, 215}),
     [](const Creature& c, const Creature&) {
         // The parentheses keep the comma inside the braces from splitting the macro's arguments.
         EXPECT_EQ(c.getLight(), (Light{6, 215}));
     }},
    {"outfit", 860, about(142, KnownId) + bytes({3, 1, 2, 3, 4}),
     [](const Creature& c, const Creature&) {
         // Of the bytes 3 1 2 3 4 the first is the look and the last the feet colour, so checking
         // both ends shows that the outfit was read in full.
         EXPECT_EQ(c.getOutfit().getId(), 3);
         EXPECT_EQ(c.getOutfit().getFeet(), 4);
     }},
    {"speed", 860, about(143, KnownId) + le16(0),
     [](const Creature& c, const Creature&) { EXPECT_EQ(c.getSpeed(), 0); }},
    {"skull", 860, about(144, KnownId) + bytes({4}),
     [](const Creature& c, const Creature&) { EXPECT_EQ(c.getSkull(), 4); }},
    {"shield", 860, about(145, KnownId) + bytes({2}),
     [](const Creature& c, const Creature&) { EXPECT_EQ(c.getShield(), 2); }},
    {"unpassable", 860, about(146, KnownId) + bytes({1}),
     [](const Creature& c, const Creature&) { EXPECT_FALSE(c.isPassable()); }},
    {"passable", 860, about(146, KnownId) + bytes({0}),
     [](const Creature& c, const Creature&) { EXPECT_TRUE(c.isPassable()); }},
    // before 1035 a count names the creatures, each with its mark type and colour
    {"marks_with_a_count", 1034, bytes({147, 2}) + le32(KnownId) + bytes({1, 90}) + le32(OtherId) + bytes({0, 20}),
     [](const Creature& c, const Creature& other) {
         // Mark type 1 gives the first creature a timed square, type 0 gives the other a static
         // one in colour 20. The differing types show that each entry is applied to its own id.
         EXPECT_TRUE(c.hasTimedSquare());
         EXPECT_FALSE(c.hasStaticSquare());
         EXPECT_TRUE(other.hasStaticSquare());
         EXPECT_EQ(other.getStaticSquareColor(), Color::fromPaletteIndex(20));
     }},
    {"one_mark_without_a_count", 1035, about(147, OtherId) + bytes({2, 33}),
     [](const Creature& c, const Creature& other) {
         EXPECT_FALSE(c.hasStaticSquare());
         EXPECT_EQ(other.getStaticSquareColor(), Color::fromPaletteIndex(33));
     }},
    {"a_mark_of_255_hides_the_square", 1035,
     about(147, OtherId) + bytes({2, 40}) + about(147, OtherId) + bytes({2, 255}),
     [](const Creature&, const Creature& other) { EXPECT_FALSE(other.hasStaticSquare()); }},
};

class CreatureMessage : public ProtocolGameCreatureMessages, public testing::WithParamInterface<CreatureCase>
{
};

TEST_P(CreatureMessage, ChangesTheCreatureReadToItsEnd)
{
    // Replaces the 860 of SetUp with the version of the case, after which the three outfit
    // features are switched off again for the same reason as there.
    useVersion(GetParam().version);
    for (const Qrv::GameFeature feature : {Qrv::GameLookTypeU16, Qrv::GameAddons, Qrv::GameMounts})
        g_game.disableFeature(feature);
    parse(GetParam().message);
    EXPECT_EQ(logged(), std::vector<std::string>());
    EXPECT_EQ(m_creature->getHealthPercent(), Closing);
    GetParam().check(*m_creature, *m_other);
}

INSTANTIATE_TEST_SUITE_P(Messages, CreatureMessage, testing::ValuesIn(CreatureCases), CaseByName());

struct UnknownCase {
    std::string name;
    std::string message;
    std::vector<std::string> logged;
};

std::ostream& operator<<(std::ostream& out, const UnknownCase& c)
{
    return out << c.name;
}

// An unknown id is passed over silently for health and speed and logged for the others. Only the
// helpers entry names the id, in decimal.
const UnknownCase UnknownCases[] = {
    {"health", about(140, UnknownId) + bytes({10}), {}},
    {"speed", about(143, UnknownId) + le16(300), {}},
    {"light", about(141, UnknownId) + bytes({6, 215}), {"ERROR: could not get creature"}},
    {"outfit", about(142, UnknownId) + bytes({3, 1, 2, 3, 4}), {"ERROR: could not get creature"}},
    {"emblem", about(128, UnknownId) + bytes({1}), {"ERROR: could not get creature"}},
    {"mark", about(134, UnknownId) + bytes({1}), {"ERROR: could not get creature"}},
    {"skull", about(144, UnknownId) + bytes({1}), {"ERROR: could not get creature"}},
    {"shield", about(145, UnknownId) + bytes({1}), {"ERROR: could not get creature"}},
    {"unpass", about(146, UnknownId) + bytes({1}), {"ERROR: could not get creature"}},
    {"marks", bytes({147, 1}) + le32(UnknownId) + bytes({1, 5}), {"ERROR: could not get creature"}},
    {"helpers",
     about(148, UnknownId) + le16(3),
     {"ERROR: could not get creature with id " + std::to_string(UnknownId)}},
};

class UnknownCreatureMessage : public ProtocolGameCreatureMessages, public testing::WithParamInterface<UnknownCase>
{
};

TEST_P(UnknownCreatureMessage, IsReadToItsEndAndToldAsTheMessageSays)
{
    // Makes a helpers call visible in events(). Without this recorder the check below could not
    // tell that the scripts were left alone.
    run("function g_game.onPlayerHelpersUpdate(...) record('onPlayerHelpersUpdate', ...) end");
    parse(GetParam().message);
    EXPECT_EQ(logged(), GetParam().logged);
    EXPECT_EQ(m_creature->getHealthPercent(), Closing);
    EXPECT_EQ(events(), std::vector<std::string>{"onGameStart()"});
}

INSTANTIATE_TEST_SUITE_P(Messages, UnknownCreatureMessage, testing::ValuesIn(UnknownCases), CaseByName());

TEST_F(ProtocolGameCreatureMessages, HelpersOfAKnownCreatureGoToTheScripts)
{
    run("function g_game.onPlayerHelpersUpdate(...) record('onPlayerHelpersUpdate', ...) end");
    // 513 is the bytes 1 and 2, so reading only one byte would give 1 and swapping them would give
    // 258.
    parse(about(148, KnownId) + le16(513));
    EXPECT_EQ(events(), (std::vector<std::string>{"onGameStart()", "onPlayerHelpersUpdate(513)"}));
    EXPECT_EQ(m_creature->getHealthPercent(), Closing);
}

TEST_F(ProtocolGameCreatureMessages, NineTrappersAreTooManyAndAllAreRead)
{
    std::string ids;
    for (int i = 0; i < 9; ++i)
        ids += le32(i == 4 ? UnknownId : KnownId);
    parse(bytes({135, 9}) + ids);
    EXPECT_EQ(logged(), (std::vector<std::string>{"ERROR: too many trappers", "ERROR: could not get creature"}));
    EXPECT_EQ(m_creature->getHealthPercent(), Closing);
}

// The upper edge of the allowed count: eight pass without a log line, nine are reported.
TEST_F(ProtocolGameCreatureMessages, EightTrappersAreNotTooMany)
{
    std::string ids;
    for (int i = 0; i < 8; ++i)
        ids += le32(KnownId);
    parse(bytes({135, 8}) + ids);
    EXPECT_EQ(logged(), std::vector<std::string>());
    EXPECT_EQ(m_creature->getHealthPercent(), Closing);
}

} // namespace
