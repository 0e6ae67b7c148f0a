/*
 * Feeds hand-built server messages to the parser of a ProtocolGame and compares what reached the
 * local player, g_game or a script function. The fixture selects version 860, switches the
 * optional features off and hands g_game a player of its own, so each test starts from the
 * shortest form of its messages. A test then enables the features it needs and installs its script
 * functions, both before parsing, because the results are compared right after the parse call
 * returns. The feature set and the local player live in the global g_game, which is why the order
 * of these steps matters.
 */
#include "game/session/SessionFixture.h"
#include "game/world/Creature.h"
#include "game/world/Item.h"
#include "game/world/LocalPlayer.h"
#include "support/CaseNames.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

// The messages about the local player, each read by the features in force and handed to the
// player or to the scripts; every message is followed by a state message whose value shows
// that the one before was read exactly to its end.
namespace
{

// the closing state message and the states it sets
constexpr int StatesOpcode = 162;
// Fits the one-byte and the two-byte form of the states. A byte too many or too few read before it
// makes the parser take a wrong byte as the next opcode, so the player does not end with 42 or an
// error is logged.
constexpr int Closing = 42;

// features 860 may bring that the messages below read
const Qrv::GameFeature PlayerFeatures[] = {
    Qrv::GameHealthManaU32, Qrv::GameFreeCapacityU32, Qrv::GameTotalCapacity,    Qrv::GameExperienceU64,
    Qrv::GameBaseSkills,    Qrv::GameStamina,         Qrv::GameRegenerationTime, Qrv::GameOfflineTrainingTime,
    Qrv::GameSkillsU16,     Qrv::GameBaseSkillsU16,   Qrv::GamePlayerStatesU16,  Qrv::GamePlayerInfoValue,
    Qrv::GameOutfitList,    Qrv::GameMounts,          Qrv::GameLookTypeU16,      Qrv::GameAddons,
    Qrv::GamePvpMode,       Qrv::GameAttackSequence};

class ProtocolGamePlayerMessages : public SessionFixture
{
protected:
    // The version comes before the features, since choosing it may switch on those the loop then
    // disables. The player goes in last and is the one the parser finds through g_game.
    void SetUp() override
    {
        SessionFixture::SetUp();
        useVersion(860);
        for (const Qrv::GameFeature feature : PlayerFeatures)
            g_game.disableFeature(feature);
        g_game.setLocalPlayer(m_player);
    }

    void TearDown() override
    {
        // g_game outlives the fixture, so its reference to this test's player is dropped before
        // the base class cleans up.
        g_game.setLocalPlayer(nullptr);
        SessionFixture::TearDown();
    }

    // the message, then the closing state message
    void parse(const std::string& message)
    {
        // The closing value is written as one byte, which fits only while GamePlayerStatesU16 is
        // off. A test that enables that feature has to build its own closing message.
        m_protocol->parseMessage(messageOf(message + bytes({StatesOpcode, Closing})));
    }

    // gtest builds a new fixture object for each test, so values that a message does not carry are
    // still those of a new player when they are checked.
    const LocalPlayerPtr m_player{new LocalPlayer};
    const ProtocolGamePtr m_protocol{new ProtocolGame};
};

// One message and the features that decide its layout. The check runs after the log and the
// closing states were compared, and it may look at g_game instead of the player.
struct PlayerCase {
    std::string name;
    std::vector<Qrv::GameFeature> features;
    std::string message;
    std::function<void(const LocalPlayer&)> check;
};

// gtest prints a parameter through this operator; without it a failing case would show up as raw
// bytes.
std::ostream& operator<<(std::ostream& out, const PlayerCase& c)
{
    return out << c.name;
}

// Joins the records of skills 0 to 6 in order, with the layout left to the caller. The checks cast
// the same index to Qrv::Skill, so the order here has to follow that enum.
std::string skills(const std::function<std::string(int)>& skill)
{
    std::string text;
    for (int i = 0; i < 7; ++i)
        text += skill(i);
    return text;
}

// The bytes of each case stand in the order in which the parser reads them, so a changed field
// order has to be changed here too.
const PlayerCase PlayerCases[] = {
    {"stats_without_optional_features",
     {},
     bytes({160}) + le16(150) + le16(200) + le16(12345) + le32(5000) + le16(20) + bytes({40}) + le16(80) + le16(90) +
         bytes({7, 30, 100}),
     [](const LocalPlayer& p) {
         EXPECT_EQ(p.getHealth(), 150);
         EXPECT_EQ(p.getMaxHealth(), 200);
         // Capacity travels in hundredths: 12345 becomes 123.45. Without its feature it takes two
         // bytes.
         EXPECT_DOUBLE_EQ(p.getFreeCapacity(), 123.45);
         // Total capacity is not in this message, so it keeps the value of a new player.
         EXPECT_EQ(p.getTotalCapacity(), 0);
         EXPECT_EQ(p.getExperience(), 5000);
         EXPECT_EQ(p.getLevel(), 20);
         EXPECT_EQ(p.getLevelPercent(), 40);
         EXPECT_EQ(p.getMana(), 80);
         EXPECT_EQ(p.getMaxMana(), 90);
         EXPECT_EQ(p.getMagicLevel(), 7);
         // No base magic level is sent without GameBaseSkills, and the level itself, 7, stands in
         // for it.
         EXPECT_EQ(p.getBaseMagicLevel(), 7);
         EXPECT_EQ(p.getMagicLevelPercent(), 30);
         EXPECT_EQ(p.getSoul(), 100);
         // From here on the values belong to features that are off. The message ends with the soul
         // byte, and reading one of them would eat into the closing message.
         EXPECT_EQ(p.getStamina(), 0);
         EXPECT_EQ(p.getBaseSpeed(), 0);
         EXPECT_EQ(p.getRegenerationTime(), 0);
         EXPECT_EQ(p.getOfflineTrainingTime(), 0);
     }},
    {"stats_with_every_feature",
     {Qrv::GameHealthManaU32, Qrv::GameFreeCapacityU32, Qrv::GameTotalCapacity, Qrv::GameExperienceU64,
      Qrv::GameBaseSkills, Qrv::GameStamina, Qrv::GameRegenerationTime, Qrv::GameOfflineTrainingTime},
     bytes({160}) + le32(70000) + le32(80000) + le32(250) + le32(40000) + le32(1) + le32(1) + le16(30) + bytes({5}) +
         le32(66000) + le32(67000) + bytes({9, 8, 50, 99}) + le16(2520) + le16(110) + le16(600) + le16(43),
     [](const LocalPlayer& p) {
         EXPECT_EQ(p.getHealth(), 70000);
         EXPECT_EQ(p.getMaxHealth(), 80000);
         // 250 and 40000 hundredths give 2.5 and 400, now from four bytes each.
         EXPECT_DOUBLE_EQ(p.getFreeCapacity(), 2.5);
         EXPECT_DOUBLE_EQ(p.getTotalCapacity(), 400);
         // Sent as two 32-bit halves, the low one first: 1 + 1 * 4294967296 = 4294967297, a value
         // that a 32-bit read would cut to 1.
         EXPECT_EQ(p.getExperience(), 4294967297.0);
         EXPECT_EQ(p.getLevel(), 30);
         EXPECT_EQ(p.getLevelPercent(), 5);
         EXPECT_EQ(p.getMana(), 66000);
         EXPECT_EQ(p.getMaxMana(), 67000);
         EXPECT_EQ(p.getMagicLevel(), 9);
         // The base level has its own byte behind the level here, so 9 and 8 must not be mixed up.
         EXPECT_EQ(p.getBaseMagicLevel(), 8);
         EXPECT_EQ(p.getMagicLevelPercent(), 50);
         EXPECT_EQ(p.getSoul(), 99);
         EXPECT_EQ(p.getStamina(), 2520);
         // Base speed sits between stamina and regeneration time. The case without features leaves
         // it at 0.
         EXPECT_EQ(p.getBaseSpeed(), 110);
         EXPECT_EQ(p.getRegenerationTime(), 600);
         EXPECT_EQ(p.getOfflineTrainingTime(), 43);
     }},
    {"skills_wide_without_base",
     {Qrv::GameSkillsU16},
     bytes({161}) + skills([](int i) { return le16(uint16(300 + i)) + bytes({10 + i}); }),
     [](const LocalPlayer& p) {
         for (int i = 0; i < 7; ++i) {
             EXPECT_EQ(p.getSkillLevel(Qrv::Skill(i)), 300 + i);
             // With no base level in the record the level serves as both: skill 2 gets 302 twice
             // and 12 percent.
             EXPECT_EQ(p.getSkillBaseLevel(Qrv::Skill(i)), 300 + i);
             EXPECT_EQ(p.getSkillLevelPercent(Qrv::Skill(i)), 10 + i);
         }
     }},
    {"skills_narrow_with_base",
     {Qrv::GameBaseSkills},
     bytes({161}) + skills([](int i) {
         // Three single bytes for each skill, in the order level, base level, percent; skill 6
         // sends 26, 21 and 66.
         return bytes({20 + i, 15 + i, 60 + i});
     }),
     [](const LocalPlayer& p) {
         for (int i = 0; i < 7; ++i) {
             EXPECT_EQ(p.getSkillLevel(Qrv::Skill(i)), 20 + i);
             EXPECT_EQ(p.getSkillBaseLevel(Qrv::Skill(i)), 15 + i);
             EXPECT_EQ(p.getSkillLevelPercent(Qrv::Skill(i)), 60 + i);
         }
     }},
    {"skills_wide_with_wide_base",
     {Qrv::GameSkillsU16, Qrv::GameBaseSkills, Qrv::GameBaseSkillsU16},
     bytes({161}) + skills([](int i) { return le16(uint16(1000 + i)) + le16(uint16(900 + i)) + bytes({i}); }),
     [](const LocalPlayer& p) {
         // Shielding is skill 5 and Fishing skill 6, hence 1000 + 5, 900 + 6 and percent 6. The
         // levels are too large for one byte, so both must be read as two.
         EXPECT_EQ(p.getSkillLevel(Qrv::Shielding), 1005);
         EXPECT_EQ(p.getSkillBaseLevel(Qrv::Fishing), 906);
         EXPECT_EQ(p.getSkillLevelPercent(Qrv::Fishing), 6);
     }},
    {"info_with_the_extra_value",
     {Qrv::GamePlayerInfoValue},
     bytes({159, 1, 4}) + le32(77) + le16(3) + bytes({11, 12, 13}),
     [](const LocalPlayer& p) {
         // The four bytes of 77 lie between the vocation and the spell count and are checked
         // nowhere. If they were left unread, 77 would be taken as the count and the spell list
         // would run past the end.
         EXPECT_TRUE(p.isPremium());
         EXPECT_EQ(p.getVocation(), 4);
         EXPECT_EQ(p.getSpells(), (std::vector<int>{11, 12, 13}));
     }},
    {"info_without_spells",
     {},
     bytes({159, 0, 2}) + le16(0),
     [](const LocalPlayer& p) {
         EXPECT_FALSE(p.isPremium());
         EXPECT_EQ(p.getVocation(), 2);
         EXPECT_TRUE(p.getSpells().empty());
     }},
    // nothing is attacked: the cancel only has to be read to its end
    {"cancel_attack_numbered", {Qrv::GameAttackSequence}, bytes({163}) + le32(5), [](const LocalPlayer&) {}},
    {"cancel_attack", {}, bytes({163}), [](const LocalPlayer&) {}},
    {"modes_with_pvp",
     {Qrv::GamePvpMode},
     bytes({167, 1, 1, 0, 2}),
     [](const LocalPlayer&) {
         // The bytes are fight mode, chase mode, safe fight and PvP mode, in that order; 0 in the
         // third place means that safe fight is off.
         EXPECT_EQ(g_game.getFightMode(), 1);
         EXPECT_EQ(g_game.getChaseMode(), 1);
         EXPECT_FALSE(g_game.isSafeFight());
         EXPECT_EQ(g_game.getPVPMode(), 2);
     }},
    {"modes_without_pvp",
     {},
     bytes({167, 3, 0, 1}),
     [](const LocalPlayer&) {
         EXPECT_EQ(g_game.getFightMode(), 3);
         EXPECT_EQ(g_game.getChaseMode(), 0);
         EXPECT_TRUE(g_game.isSafeFight());
         // Only three bytes are sent. Reading a fourth would swallow opcode 162 and leave 42 to be
         // taken as an opcode.
         EXPECT_EQ(g_game.getPVPMode(), 0);
     }},
    // the closing message itself, wide: it ends the message with its own value
    {"wide_states",
     {Qrv::GamePlayerStatesU16},
     bytes({162}) + le16(0x1234) + bytes({StatesOpcode}) + le16(Closing),
     [](const LocalPlayer&) {}},
};

class PlayerMessage : public ProtocolGamePlayerMessages, public testing::WithParamInterface<PlayerCase>
{
};

TEST_P(PlayerMessage, ReachesThePlayerReadToItsEnd)
{
    for (const Qrv::GameFeature feature : GetParam().features)
        g_game.enableFeature(feature);
    // The wide case brings its own closing message, as the narrow one would be a byte short. Its
    // first value, 0x1234, has to be replaced by 42 for the comparison below to hold.
    const bool wideStates = g_game.getFeature(Qrv::GamePlayerStatesU16);
    m_protocol->parseMessage(messageOf(GetParam().message + (wideStates ? "" : bytes({StatesOpcode, Closing}))));
    // Comes before the check of the case, so that a misread message shows its parser error next to
    // the wrong values.
    EXPECT_EQ(logLines(), std::vector<std::string>());
    EXPECT_EQ(m_player->getStates(), Closing);
    GetParam().check(*m_player);
}

// gtest wants the generated names to be unique and made of letters, digits and underscores, which
// a new case has to respect.
INSTANTIATE_TEST_SUITE_P(Messages, PlayerMessage, testing::ValuesIn(PlayerCases), CaseByName());

TEST_F(ProtocolGamePlayerMessages, AMessageForAPlayerTheSessionLacksEndsTheMessage)
{
    // Takes back the player that SetUp installed.
    g_game.setLocalPlayer(nullptr);
    parse(bytes({162, 3}));
    // The message is 162, 3, 162, 42. The opcode and its value are read before the missing player
    // is noticed, so the two unread bytes are the closing message, and -1 stands for no earlier
    // opcode.
    EXPECT_EQ(logLines(), std::vector<std::string>{"ERROR: ProtocolGame parse message exception (2 bytes unread, last "
                                                   "opcode is 162, prev opcode is -1): no local player"});
}

TEST_F(ProtocolGamePlayerMessages, CooldownsGoToTheScriptsAtOnce)
{
    // One recorder is installed for all three events before parsing; it notes the event name and
    // every argument for events().
    run("for _, name in ipairs({'onSpellCooldown', 'onSpellGroupCooldown', 'onMultiUseCooldown'}) do "
        "g_game[name] = function(...) record(name, ...) end end");
    // 4000000000 is above the largest signed 32-bit number, 2147483647, so the expected text also
    // shows that the duration reaches Lua unsigned.
    parse(bytes({164, 7}) + le32(1500) + bytes({165, 2}) + le32(4000000000u) + bytes({166}) + le32(900));
    // the first of them starts the game too
    EXPECT_EQ(events(), (std::vector<std::string>{"onGameStart()", "onSpellCooldown(7,1500)",
                                                  "onSpellGroupCooldown(2,4000000000)", "onMultiUseCooldown(900)"}));
    EXPECT_EQ(m_player->getStates(), Closing);
}

TEST_F(ProtocolGamePlayerMessages, TheInventoryPutsTheItemInItsSlotAtTheSlotsPosition)
{
    // Appends slot and position for each change, as in "5:5 ". A removed item is nil and gives
    // "5:nil ".
    run("function record_change(player, slot, item, old) "
        "  changes = (changes or '') .. slot .. ':' .. tostring(item and item:getPosition().y) .. ' ' end");
    // The object has to be a global before the next line can attach a function to it.
    setGlobalObject("player", m_player);
    run("player.onInventoryChange = record_change");
    parse(bytes({120, 5}) + le16(Sword));
    const ItemPtr item = m_player->getInventoryItem(Qrv::InventorySlotLeft);
    // Stops the test here if the slot is empty, since the item is used right below.
    ASSERT_TRUE(item);
    EXPECT_EQ(item->getId(), uint32(Sword));
    // An item that is worn has 65535 as x and its slot number as y.
    EXPECT_EQ(item->getPosition(), Position(65535, 5, 0));
    parse(bytes({121, 5}));
    EXPECT_FALSE(m_player->getInventoryItem(Qrv::InventorySlotLeft));
    // the position was set before the player told of the change
    EXPECT_EQ(evalString("changes"), "5:5 5:nil ");
    EXPECT_EQ(m_player->getStates(), Closing);
}

// past the slots the message is told and nothing is stored
TEST_F(ProtocolGamePlayerMessages, ASlotPastThePlayersIsRefused)
{
    // The first message still carries an item id. It has to be read although the slot is refused,
    // or opcode 121 would not be found behind it.
    parse(bytes({120, 16}) + le16(Sword) + bytes({121, 255}));
    const std::vector<std::string> lines = logLines();
    ASSERT_EQ(lines.size(), 2u);
    for (const std::string& line : lines)
        EXPECT_THAT(line, testing::StartsWith("ERROR: invalid slot\n"));
    // A refused slot logs its line but does not end the message, so the closing states still
    // arrive.
    EXPECT_EQ(m_player->getStates(), Closing);
}

// The server's offers and the text that the script function makes of them.
struct OutfitWindowCase {
    std::string name;
    std::vector<Qrv::GameFeature> features;
    // of the current outfit, with mounts
    int mount;
    // Follows the current outfit in the message: the outfits first, then, with GameMounts, a count
    // and the mounts.
    std::string offers;
    // Each outfit is written as id, name, colon and addons. After the bar comes the look type of
    // the mount preview, or nil, and then id and name of each mount.
    std::string seen;
};

std::ostream& operator<<(std::ostream& out, const OutfitWindowCase& c)
{
    return out << c.name;
}

// Two bytes of id, two bytes of length, then the characters. An outfit of a list has a byte of
// addons behind this, a mount has nothing.
std::string named(uint16 id, const std::string& name)
{
    return le16(id) + le16(uint16(name.size())) + name;
}

// Without GameOutfitList the offer is a first and a last id, both included: 128 and 130 give three
// outfits with no name and no addons, while 5 and 4 give none. On foot the mount preview still
// exists with look type 0, whereas without GameMounts it is nil.
const OutfitWindowCase OutfitWindowCases[] = {
    {"a_range", {}, 0, bytes({128, 130}), "128:0 129:0 130:0 | nil"},
    {"a_wide_range", {Qrv::GameLookTypeU16}, 0, le16(300) + le16(301), "300:0 301:0 | nil"},
    {"an_empty_range", {}, 0, bytes({5, 4}), " | nil"},
    {"a_list",
     {Qrv::GameOutfitList},
     0,
     bytes({2}) + named(1, "Citizen") + bytes({3}) + named(2, "Hunter") + bytes({0}),
     "1Citizen:3 2Hunter:0 | nil"},
    {"mounts_riding",
     {Qrv::GameMounts},
     3,
     bytes({1, 1}) + bytes({2}) + named(2, "Horse") + named(3, "Bear"),
     "1:0 | mount 3 2Horse 3Bear"},
    {"mounts_on_foot", {Qrv::GameMounts}, 0, bytes({1, 1}) + bytes({0}), "1:0 | mount 0"},
};

class OutfitWindow : public ProtocolGamePlayerMessages, public testing::WithParamInterface<OutfitWindowCase>
{
};

TEST_P(OutfitWindow, OffersTheOutfitsAndMountsTheServerSent)
{
    for (const Qrv::GameFeature feature : GetParam().features)
        g_game.enableFeature(feature);
    // The function leaves its findings in the globals seen and look, which are read back after
    // parsing. It has to be in place before the message arrives.
    run("function g_game.onOpenOutfitWindow(creature, outfits, mount, mounts) "
        "  local parts = {} "
        "  for _, o in ipairs(outfits) do parts[#parts + 1] = o[1] .. o[2] .. ':' .. o[3] end "
        "  seen = table.concat(parts, ' ') .. ' | ' .. (mount and ('mount ' .. mount:getOutfit().type) or 'nil') "
        "  for _, m in ipairs(mounts) do seen = seen .. ' ' .. m[1] .. m[2] end "
        "  look = creature:getOutfit().type .. ' ' .. creature:getDirection() .. ' ' .. "
        "    tostring(creature:getOutfit().mount) end");
    // The width of the look type follows the same feature as the ids of the range. The four
    // colours come next, with no addons byte because SetUp disabled GameAddons.
    const std::string current =
        g_game.getFeature(Qrv::GameLookTypeU16) ? le16(2) + bytes({1, 2, 3, 4}) : bytes({2, 1, 2, 3, 4});
    // With mounts the preview's outfit reports mount 0 even when the server sent 3, since the
    // mount is handed over as a creature of its own. Without the feature the script finds nil in
    // that field.
    const bool mounts = g_game.getFeature(Qrv::GameMounts);
    const std::string mount = mounts ? le16(uint16(GetParam().mount)) : "";
    parse(bytes({200}) + current + mount + GetParam().offers);
    EXPECT_EQ(logLines(), std::vector<std::string>());
    EXPECT_EQ(evalString("seen"), GetParam().seen);
    // the preview wears the current outfit on foot, facing south
    EXPECT_EQ(evalString("look"), mounts ? "2 2 0" : "2 2 nil");
    EXPECT_EQ(m_player->getStates(), Closing);
}

INSTANTIATE_TEST_SUITE_P(Messages, OutfitWindow, testing::ValuesIn(OutfitWindowCases), CaseByName());

} // namespace
