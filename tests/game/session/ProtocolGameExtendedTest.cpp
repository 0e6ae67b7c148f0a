/*
 * Passes extended opcode messages through parseMessage and checks where each text ends up: applied
 * to the player, a creature or a pouch, dropped, or recorded by a script handler. In the other
 * direction the protocol sends opcodes, pings and requests, and the peer compares the bytes.
 * Sending extended opcodes works only after the server has sent one that enables it, so tests
 * first receive opcode 3 for that. Both requests are limited by the time of g_clock, which the
 * tests move with advance.
 */
#include "foundation/Clock.h"
#include "game/assets/GameVersions.h"
#include "game/session/SessionFixture.h"
#include "game/world/Container.h"
#include "game/world/Creature.h"
#include "game/world/Item.h"
#include "game/world/LocalPlayer.h"
#include "game/world/Map.h"
#include "support/CaseNames.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

// The extended opcodes the client reads itself, the ones it hands to scripts, its own sending of
// them and the two requests of its own, over an online session at 760 whose peer reads what is
// sent. Creature 77 and 12 are on the map (12 shows the second aura element), container 1 holds
// a bag at slot 0 and a humidity pouch at slot 2.
namespace
{

constexpr uint32 OrbitingId = 77;
constexpr uint32 AuraId = 12;
constexpr int ContainerId = 1;
constexpr int PouchSlot = 2;

class ExtendedOpcodes : public SessionFixture
{
protected:
    void SetUp() override
    {
        SessionFixture::SetUp();
        // the pouch's id among the items
        fixturegen::DatFile file = items();
        // Items start at id 100, so index is id minus 100 and this size makes the pouch the last
        // entry. The gap up to it is filled with copies of the ground item.
        file.things[0].resize(Item::HumidityPouch - 100 + 1, file.things[0][Ground - 100]);
        file.things[1].push_back(fixturegen::Thing());
        file.things[1].back().withSprites(1);
        ASSERT_TRUE(loadDat(file, fixturegen::Layout::of(860)));
        // the waits of the requests outlive sessions: each test starts well past the last
        static int64 start = 1'000'000;
        // The static value lives as long as the test program: the first test starts at 2,000,000
        // ms, the next at 3,000,000. Starting again from one fixed time could leave a test inside
        // the wait of an earlier one.
        start += 1'000'000;
        m_now = start;
        // Times here are in milliseconds and the clock takes microseconds, hence the factor 1000.
        g_clock.update(m_now * 1000);
        ASSERT_TRUE(onlineWithPeer());
        // This has to come before the script at the end of SetUp, which hangs its handler on the
        // global named protocol.
        m_protocol = exposeProtocol();
        m_player = g_game.getLocalPlayer();
        ASSERT_TRUE(m_player);
        // A start value other than -1 lets a test tell a text that was dropped, which leaves 50,
        // from one that cleared the bar.
        m_player->setSecondStatusBar(50);
        for (const CreaturePtr& creature : {m_orbiting, m_aura}) {
            creature->setId(creature == m_orbiting ? OrbitingId : AuraId);
            g_map.addCreature(creature);
        }
        m_aura->setAuraFlags(AuraElementSecond);
        // The order of the list gives the slots, so the pouch as third item is at PouchSlot, and
        // the ground item at slot 1 serves as an item that is no pouch.
        g_game.processOpenContainer(ContainerId, Item::create(Bag), "bag", 8, false,
                                    {Item::create(Bag), Item::create(Ground), Item::create(Item::HumidityPouch)}, true,
                                    false, 3, 0);
        run("function protocol:onExtendedOpcode(opcode, text) record('onExtendedOpcode', opcode, text) end");
    }

    void TearDown() override
    {
        g_map.terminate();
        SessionFixture::TearDown();
    }

    // Wraps the text as the server does: 50, the opcode in one byte, a two-byte length and the
    // characters. It goes through parseMessage, so choosing the handler is tested along with the
    // handler.
    void receive(int opcode, const std::string& text)
    {
        m_protocol->parseMessage(messageOf(bytes({50, opcode}) + le16(uint16(text.size())) + text));
    }

    // Moves m_now and the clock together. Steps add up, so 99 followed by 1 is exactly 100 ms
    // after the start.
    void advance(int64 ms)
    {
        m_now += ms;
        g_clock.update(m_now * 1000);
    }

    int64 m_now = 0;
    ProtocolGamePtr m_protocol;
    LocalPlayerPtr m_player;
    const CreaturePtr m_orbiting{new Monster};
    const CreaturePtr m_aura{new Monster};
};

struct NativeCase {
    std::string name;
    int opcode;
    std::string text;
    // Runs after the text has been received and looks at the resulting state, for accepted and
    // dropped texts alike.
    std::function<void(const ExtendedOpcodes&)> check;
    // the one line it logs, if any
    std::string logged = {};
};

std::ostream& operator<<(std::ostream& out, const NativeCase& c)
{
    return out << c.name;
}

// the fixture's creatures and player as each case finds them
struct Seen {
    // The checks are lambdas outside the fixture and cannot reach its protected members, so they
    // go through the globals. A pouch that was given no level reads -1.
    static int pouch() { return g_game.getContainer(ContainerId)->getItem(PouchSlot)->getHumidityPouchWater(); }
    static int ownWater() { return g_game.getLocalPlayer()->getHumidityPouchWater(); }
    static const Creature& creature(uint32 id) { return *g_map.getCreatureById(id); }
    static int secondBar() { return g_game.getLocalPlayer()->getSecondStatusBar(); }
};

void pouchIs(int water)
{
    EXPECT_EQ(Seen::pouch(), water);
}

// A dropped text leaves the start values: pouch -1, own water 0, second bar 50, the creature's
// modes 0. Several numbers are chosen for what cutting them would give: container 257 would become
// 1 in a byte, and creature 4294967308 is 2^32 + 12, which would become 12, the aura creature. A
// pouch level over 100 is dropped, while the player's own water of 250 is capped to 100. A number
// too long for the log is shown by its first 24 digits.
const NativeCase NativeCases[] = {
    {"pouch_in_a_container", 215, "c:1:2:50", [](const ExtendedOpcodes&) { pouchIs(50); }},
    {"pouch_over_100", 215, "c:1:2:101", [](const ExtendedOpcodes&) { pouchIs(-1); }},
    {"pouch_with_a_trailing_letter", 215, "c:1:2:50x", [](const ExtendedOpcodes&) { pouchIs(-1); }},
    {"pouch_with_a_fourth_number", 215, "c:1:2:50:9", [](const ExtendedOpcodes&) { pouchIs(-1); }},
    {"pouch_text_of_14_characters", 215, "c:1:2:00000050", [](const ExtendedOpcodes&) { pouchIs(-1); }},
    {"pouch_container_past_255", 215, "c:257:2:50", [](const ExtendedOpcodes&) { pouchIs(-1); }},
    // slot 1 holds no pouch
    {"pouch_at_another_item", 215, "c:1:1:50",
     [](const ExtendedOpcodes&) {
         // The text names slot 1, so the pouch at slot 2 must not get the level, and neither may
         // the item that was named.
         pouchIs(-1);
         EXPECT_EQ(g_game.getContainer(ContainerId)->getItem(1)->getHumidityPouchWater(), -1);
     }},
    {"own_water", 215, "42", [](const ExtendedOpcodes&) { EXPECT_EQ(Seen::ownWater(), 42); }},
    {"own_water_capped", 215, "250", [](const ExtendedOpcodes&) { EXPECT_EQ(Seen::ownWater(), 100); }},
    {"own_water_of_four_digits", 215, "0420", [](const ExtendedOpcodes&) { EXPECT_EQ(Seen::ownWater(), 0); }},
    {"own_water_with_a_letter", 215, "4a", [](const ExtendedOpcodes&) { EXPECT_EQ(Seen::ownWater(), 0); }},
    {"own_water_with_a_blank", 215, " 42", [](const ExtendedOpcodes&) { EXPECT_EQ(Seen::ownWater(), 0); }},
    {"gif_aura", 178, "gif-aura:77:2",
     [](const ExtendedOpcodes&) { EXPECT_EQ(Seen::creature(OrbitingId).getGifAuraMode(), 2); }},
    {"gif_aura_past_its_modes", 178, "gif-aura:77:3",
     [](const ExtendedOpcodes&) { EXPECT_EQ(Seen::creature(OrbitingId).getGifAuraMode(), 0); }},
    {"frost_set", 178, "frost-set:77:8",
     [](const ExtendedOpcodes&) { EXPECT_EQ(Seen::creature(OrbitingId).getFrostSetLevel(), 8); }},
    {"frost_set_past_its_levels", 178, "frost-set:77:9",
     [](const ExtendedOpcodes&) { EXPECT_EQ(Seen::creature(OrbitingId).getFrostSetLevel(), 0); }},
    {"rock_orbit", 178, "rock-orbit:77:3:6000:1:100:200:7",
     [](const ExtendedOpcodes&) {
         // The fields after the id 77 are level 3, duration 6000, a restart value and a position
         // whose last number is the floor.
         const RockOrbit& orbit = Seen::creature(OrbitingId).getRockOrbit();
         EXPECT_TRUE(orbit.started);
         EXPECT_EQ(orbit.level, 3);
         // 6000 is also the longest duration accepted, as the row with 6001 shows.
         EXPECT_EQ(orbit.end - orbit.start, 6000);
     }},
    {"rock_orbit_too_long", 178, "rock-orbit:77:3:6001:1:100:200:7",
     [](const ExtendedOpcodes&) { EXPECT_FALSE(Seen::creature(OrbitingId).getRockOrbit().started); }},
    {"rock_orbit_below_the_floors", 178, "rock-orbit:77:3:6000:1:100:200:16",
     [](const ExtendedOpcodes&) { EXPECT_FALSE(Seen::creature(OrbitingId).getRockOrbit().started); }},
    {"rock_orbit_restart_of_2", 178, "rock-orbit:77:3:6000:2:100:200:7",
     [](const ExtendedOpcodes&) { EXPECT_FALSE(Seen::creature(OrbitingId).getRockOrbit().started); }},
    {"aura_effect", 231, "12:1045",
     [](const ExtendedOpcodes&) { EXPECT_EQ(Seen::creature(AuraId).getAuraEffect(), 1045); }},
    {"aura_effect_past_the_three", 231, "12:1047",
     [](const ExtendedOpcodes&) { EXPECT_EQ(Seen::creature(AuraId).getAuraEffect(), 0); }},
    // its low 32 bits would not be 1045, but no number past 32 bits is taken at all
    {"aura_effect_of_20_digits", 231, "12:99999999999999999999",
     [](const ExtendedOpcodes&) { EXPECT_EQ(Seen::creature(AuraId).getAuraEffect(), 0); },
     "ERROR: extended opcode 231: the number 99999999999999999999 does not fit in 32 bits, its text is dropped"},
    {"aura_effect_of_a_creature_past_32_bits", 231, "4294967308:1045",
     [](const ExtendedOpcodes&) { EXPECT_EQ(Seen::creature(AuraId).getAuraEffect(), 0); },
     "ERROR: extended opcode 231: the number 4294967308 does not fit in 32 bits, its text is dropped"},
    // the largest creature id is a number like any
    {"aura_effect_of_the_last_creature_id", 231, "4294967295:1045",
     [](const ExtendedOpcodes&) { EXPECT_EQ(Seen::creature(AuraId).getAuraEffect(), 0); }},
    {"aura_effect_of_a_creature_of_30_digits", 231, "123456789012345678901234567890:1045",
     [](const ExtendedOpcodes&) { EXPECT_EQ(Seen::creature(AuraId).getAuraEffect(), 0); },
     "ERROR: extended opcode 231: the number 123456789012345678901234... does not fit in 32 bits, its text is "
     "dropped"},
    {"rock_orbit_level_past_32_bits", 178, "rock-orbit:77:4294967296:6000:1:100:200:7",
     [](const ExtendedOpcodes&) { EXPECT_FALSE(Seen::creature(OrbitingId).getRockOrbit().started); },
     "ERROR: extended opcode 178: the number 4294967296 does not fit in 32 bits, its text is dropped"},
    {"second_bar_cleared", 232, "-1", [](const ExtendedOpcodes&) { EXPECT_EQ(Seen::secondBar(), -1); }},
    {"second_bar_after_blanks", 232, "  75", [](const ExtendedOpcodes&) { EXPECT_EQ(Seen::secondBar(), 75); }},
    {"second_bar_past_100", 232, "101", [](const ExtendedOpcodes&) { EXPECT_EQ(Seen::secondBar(), 50); }},
    {"second_bar_below_minus_1", 232, "-2", [](const ExtendedOpcodes&) { EXPECT_EQ(Seen::secondBar(), 50); }},
    // the fourth digit is past the number's three characters
    {"second_bar_of_four_digits", 232, "1000", [](const ExtendedOpcodes&) { EXPECT_EQ(Seen::secondBar(), 50); }},
    {"second_bar_with_a_trailing_blank", 232, "7 ", [](const ExtendedOpcodes&) { EXPECT_EQ(Seen::secondBar(), 50); }},
};

class NativeText : public ExtendedOpcodes, public ::testing::WithParamInterface<NativeCase>
{
};

TEST_P(NativeText, IsAppliedOnlyWhenWholeAndNeverHandedToScripts)
{
    // Gives the own water a known start, since the rows with a dropped text expect to find 0
    // afterwards.
    m_player->setHumidityPouchWater(0);
    // Empties what was recorded while the session came up, so that an event found later can only
    // stem from the text.
    run("events = {}");
    receive(GetParam().opcode, GetParam().text);
    GetParam().check(*this);
    EXPECT_TRUE(events().empty());
    std::vector<std::string> errors;
    // Other lines may be logged as well, so just the errors are collected. The comparison below is
    // with the whole list: one error too many fails as well as a missing one.
    for (const std::string& line : logLines())
        if (line.starts_with("ERROR: ")) errors.push_back(line);
    const std::string& logged = GetParam().logged;
    EXPECT_EQ(errors, logged.empty() ? std::vector<std::string>() : std::vector<std::string>{logged});
}

INSTANTIATE_TEST_SUITE_P(Native, NativeText, ::testing::ValuesIn(NativeCases), CaseByName());

TEST_F(ExtendedOpcodes, OnlyAnOpcodeOtherThanTheFillLevelsEnablesSending)
{
    // Nothing has enabled extended opcodes yet, so this attempt is logged instead of sent. The one
    // after opcode 215 fares the same, which gives the two lines counted below.
    m_protocol->sendExtendedOpcode(9, "a");
    receive(215, "42");
    m_protocol->sendExtendedOpcode(9, "b");
    EXPECT_FALSE(m_protocol->isExtendedOpcodesEnabled());
    const std::vector<std::string> lines = logLines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) {
                                return line.find("Unable to send extended opcode 9, extended opcodes are not "
                                                 "enabled") != std::string::npos;
                            }),
              2);
    EXPECT_TRUE(m_peer.quiet());

    receive(3, "x");
    EXPECT_TRUE(m_protocol->isExtendedOpcodesEnabled());
    m_protocol->sendExtendedOpcode(9, "c");
    // The one-character text has length 1, sent low byte first as 1, 0. The earlier texts a and b
    // are not sent late: c is the first thing to arrive.
    EXPECT_EQ(m_peer.receive(), bytes({50, 9, 1, 0}) + "c");
}

TEST_F(ExtendedOpcodes, APingAsAnExtendedOpcodeWaitsForThemToBeEnabled)
{
    // With this feature a ping is sent as extended opcode 2 with an empty text, and so it depends
    // on the same permission. It is switched off again below, where the ping is the single byte
    // 29.
    g_versions.enableFeature(Qrv::GamePingAsExtendedOpcode);
    m_protocol->sendPing();
    const std::vector<std::string> lines = logLines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) {
                                return line.find("Unable to send extended opcode 2, extended opcodes are not "
                                                 "enabled") != std::string::npos;
                            }),
              1);
    EXPECT_TRUE(m_peer.quiet());

    receive(3, "x");
    m_protocol->sendPing();
    EXPECT_EQ(m_peer.receive(), bytes({50, 2, 0, 0}));
    g_versions.disableFeature(Qrv::GamePingAsExtendedOpcode);
    m_protocol->sendPing();
    EXPECT_EQ(m_peer.receive(), bytes({29}));
}

TEST_F(ExtendedOpcodes, TextsTheClientDoesNotReadReachTheScripts)
{
    run("events = {}");
    // 178 belongs to the client only with one of its prefixes, such as frost-set, so a text
    // without one is passed on.
    receive(178, "hello");
    receive(3, "");
    // without a prefix of its own 231 is still the client's
    receive(231, "hello");
    // The list has to match exactly, so the missing third entry is the proof that the text for 231
    // was not handed over.
    EXPECT_EQ(events(), (std::vector<std::string>{"onExtendedOpcode(178,hello)", "onExtendedOpcode(3,)"}));
}

TEST_F(ExtendedOpcodes, WithoutALocalPlayerTheOwnFormsAreDropped)
{
    // This protocol object has no local player of its own, although g_game still has one, whose
    // values must not change.
    const ProtocolGamePtr bare(new ProtocolGame);
    setGlobalObject("bare", bare);
    // The bare protocol gets a handler too; without one, a text handed to scripts would go
    // unnoticed and the check for no events would prove nothing.
    run("events = {} function bare:onExtendedOpcode(opcode, text) record('onExtendedOpcode', opcode, text) end");
    for (const auto& [opcode, text] : {std::pair{215, "42"}, {232, "7"}})
        bare->parseMessage(messageOf(bytes({50, opcode, 1, 0}) + text));
    EXPECT_EQ(m_player->getHumidityPouchWater(), 0);
    EXPECT_EQ(m_player->getSecondStatusBar(), 50);
    EXPECT_TRUE(events().empty());
}

TEST_F(ExtendedOpcodes, TooltipRequestsAreSentAtMostEvery150Ms)
{
    const Position pos(1000, 1000, 7);
    // nothing before the server enabled extended opcodes
    m_protocol->requestItemTooltip(pos, 3031, 1, 7);
    // The request above was not sent and did not start the wait either, as the same request at the
    // same time passes right after this.
    receive(3, "");
    m_protocol->requestItemTooltip(pos, 3031, 1, 7);
    // After 149 ms the request is still refused. That refusal does not restart the wait, so 1 ms
    // more is enough for the next one.
    advance(149);
    m_protocol->requestItemTooltip(pos, 3031, 1, 7);
    advance(1);
    m_protocol->requestItemTooltip(pos, 3031, 2, 8);
    // out of range: an item id below 100, an index past 255, a tag of 0
    advance(1000);
    // The second that has passed before this rules out the wait as the reason for refusing these
    // three.
    m_protocol->requestItemTooltip(pos, 99, 1, 7);
    m_protocol->requestItemTooltip(pos, 3031, 256, 7);
    m_protocol->requestItemTooltip(pos, 3031, 1, 0);
    // The tag comes first, then x, y and floor, the index and the item id. The second text differs
    // in tag 8 and index 2, which tells the tag from the floor, also 7.
    const std::string text = "7|1000|1000|7|1|3031";
    EXPECT_EQ(m_peer.receive(), bytes({50, 188, int(text.size()), 0}) + text);
    const std::string second = "8|1000|1000|7|2|3031";
    EXPECT_EQ(m_peer.receive(), bytes({50, 188, int(second.size()), 0}) + second);
    EXPECT_TRUE(m_peer.quiet());
}

TEST_F(ExtendedOpcodes, PotionCategoryRequestsPassEvery100Ms)
{
    // The categories run from 1 to 64. The two refused ones do not start the wait, since category
    // 1 passes at the same moment.
    EXPECT_FALSE(m_protocol->requestPotionCategory(65));
    EXPECT_FALSE(m_protocol->requestPotionCategory(0));
    EXPECT_TRUE(m_protocol->requestPotionCategory(1));
    advance(99);
    EXPECT_FALSE(m_protocol->requestPotionCategory(2));
    advance(1);
    EXPECT_TRUE(m_protocol->requestPotionCategory(64));
    // also through the script names
    advance(100);
    EXPECT_EQ(evalString("tostring(protocol:requestPotionCategory(3))"), "true");
    // Just the accepted categories arrive, in the order they were asked for; 65, 0 and 2 never
    // reach the peer. They travel as spoken text and not as an extended opcode, so nothing had to
    // be enabled first.
    for (const std::string expected : {"!potion request,1", "!potion request,64", "!potion request,3"}) {
        const std::optional<std::string> body = m_peer.receive();
        ASSERT_TRUE(body);
        EXPECT_EQ(body->substr(0, 1), bytes({150}));
        // The mode byte depends on the version's own numbering, so it is compared with the
        // translated value. The cast keeps a byte above 127 from turning negative where char is
        // signed.
        EXPECT_EQ(uint8((*body)[1]), g_versions.translateMessageModeToServer(1));
        EXPECT_EQ(body->substr(2), le16(uint16(expected.size())) + expected);
    }
    EXPECT_TRUE(m_peer.quiet());
}

} // namespace
