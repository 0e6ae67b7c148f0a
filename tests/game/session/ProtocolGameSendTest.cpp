/*
 * Runs the player's send calls against a protocol whose output is caught instead of framed, and
 * compares the caught bytes with bodies spelled out field by field. A table row names a version,
 * feature switches, a call and the body it should leave; the fixture clears the catcher, makes the
 * call and hands back the body if just one came. Version and features must be set before the call,
 * since they decide which fields go out and whether anything does. Separate tests cover talk,
 * whose fields follow its mode, and calls refused with a log line.
 */
#include "game/assets/GameVersions.h"
#include "game/session/ClientBytes.h"
#include "game/session/SessionFixture.h"
#include "support/CaseNames.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

// The bytes of every message the player's actions send, behind their opcode.
namespace
{

// What the protocol hands on to be framed, one body a message.
class SentBodies : public ProtocolGame
{
public:
    // The base send is not called, so nothing travels further and the bytes kept are those before
    // framing.
    void send(const OutputMessagePtr& outputMessage) override { bodies.push_back(outputMessage->getBuffer()); }

    std::vector<std::string> bodies;
};
using SentBodiesPtr = stdext::shared_object_ptr<SentBodies>;

class ProtocolGameSend : public SessionFixture
{
protected:
    void SetUp() override
    {
        SessionFixture::SetUp();
        useVersion(860);
    }

    // the one body sent by what the call sent; empty when nothing or more than one went
    std::string bodyOf(const std::function<void(ProtocolGame&)>& call)
    {
        // Clearing first makes the count below that of this call alone. The bodies stay in the
        // list afterwards, so a test can still tell no message from several, which both come back
        // as an empty string.
        m_protocol->bodies.clear();
        call(*m_protocol);
        return m_protocol->bodies.size() == 1 ? m_protocol->bodies.front() : std::string();
    }

    const SentBodiesPtr m_protocol{new SentBodies};
};

struct SendCase {
    std::string name;
    int clientVersion;
    // True switches a feature on, false off; an empty list keeps what the version gives.
    std::vector<std::pair<Qrv::GameFeature, bool>> features;
    // Takes the protocol as an argument because the table is built before any fixture exists.
    std::function<void(ProtocolGame&)> call;
    // the opcode first; empty: nothing sent
    std::string body;
};

// Lets a failed case print its name; without it GoogleTest would dump the raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const SendCase& c)
{
    return out << c.name;
}

// Head, body, legs and feet get different values, so two swapped ones would show. With wide looks,
// addons and mounts on, look type 0x0190 goes as 90 01, and the addons and the mount follow those
// four. With them off, only the low byte 0x90 and the four go.
Outfit outfitOf(int lookType, int mount)
{
    Outfit outfit;
    outfit.setId(lookType);
    outfit.setHead(1);
    outfit.setBody(2);
    outfit.setLegs(3);
    outfit.setFeet(4);
    outfit.setAddons(3);
    outfit.setMount(mount);
    return outfit;
}

using P = ProtocolGame;
using D = Qrv::Direction;

// Words and double words go low byte first, so 0x1234 is written 34 12. A zero byte is written
// with bytes({0}) and not as a string escape, because a C string ends at its first zero and would
// add nothing. Some rows pair the two sides of a feature or version: a sell amount of 90 goes as a
// byte and 300 as a word, and sharing experience ends in an extra zero at 909 that is gone at 910.
const SendCase SendCases[] = {
    {"auto_walk_south_south_east",
     860,
     {},
     [](P& p) {
         // After the opcode comes the number of steps, then one code a step: 7 for south twice and
         // 1 for east.
         p.sendAutoWalk({Qrv::South, Qrv::South, Qrv::East});
     },
     bytes({100, 3, 7, 7, 1})},
    {"auto_walk_every_direction_and_an_invalid_one",
     860,
     {},
     [](P& p) {
         // The codes run counterclockwise from east as 1 to south-east as 8. The last two values
         // lie outside the eight directions: both go as 0, yet still count towards the 10.
         p.sendAutoWalk({Qrv::North, Qrv::East, Qrv::South, Qrv::West, Qrv::NorthEast, Qrv::SouthEast, Qrv::SouthWest,
                         Qrv::NorthWest, D(8), D(9)});
     },
     bytes({100, 10, 3, 1, 7, 5, 2, 8, 6, 4, 0, 0})},
    {"empty_auto_walk", 860, {}, [](P& p) { p.sendAutoWalk({}); }, bytes({100, 0})},
    {"walk_north_east", 860, {}, [](P& p) { p.sendWalkNorthEast(); }, bytes({106})},
    {"stop", 860, {}, [](P& p) { p.sendStop(); }, bytes({105})},
    {"turn_west", 860, {}, [](P& p) { p.sendTurnWest(); }, bytes({114})},
    {"aware_range",
     860,
     {{Qrv::GameChangeAwareRange, true}},
     [](P& p) { p.sendChangeMapAwareRange(18, 14); },
     bytes({51, 18, 14})},
    {"no_aware_range_without_its_feature",
     860,
     {{Qrv::GameChangeAwareRange, false}},
     [](P& p) { p.sendChangeMapAwareRange(18, 14); },
     ""},
    {"equip", 860, {}, [](P& p) { p.sendEquipItem(0x1234, 7); }, bytes({119, 0x34, 0x12, 7})},
    {"move_of_a_stack_of_300",
     860,
     {},
     [](P& p) {
         // A count of 300 is 0x012C and needs the word, sent as 2C 01; cut to a byte it would be
         // 44.
         p.sendMove({100, 200, 7}, 3031, 2, {101, 201, 6}, 300);
     },
     "\x78" + pos(100, 200, 7) + le16(3031) + "\x02" + pos(101, 201, 6) + le16(300)},
    {"inspect_npc_trade", 860, {}, [](P& p) { p.sendInspectNpcTrade(2160, 5); }, "\x79" + le16(2160) + "\x05"},
    {"buy_with_both_flags_in_order",
     860,
     {},
     [](P& p) { p.sendBuyItem(2160, 1, 100, false, true); },
     "\x7A" + le16(2160) + bytes({1, 100, 0, 1})},
    {"sell_amount_a_byte",
     860,
     {{Qrv::GameGoodsAmountU16, false}},
     [](P& p) { p.sendSellItem(2160, 2, 90, true); },
     "\x7B" + le16(2160) + bytes({2, 90, 1})},
    {"sell_amount_a_word",
     860,
     {{Qrv::GameGoodsAmountU16, true}},
     [](P& p) { p.sendSellItem(2160, 2, 300, false); },
     "\x7B" + le16(2160) + "\x02" + le16(300) + bytes({0})},
    {"request_trade",
     860,
     {},
     [](P& p) {
         p.sendRequestTrade({65535, 64, 3}, 2160, 3, 0x10000002);
     },
     "\x7D" + pos(65535, 64, 3) + le16(2160) + "\x03" + le32(0x10000002)},
    {"inspect_counter_offer", 860, {}, [](P& p) { p.sendInspectTrade(true, 4); }, bytes({126, 1, 4})},
    {"use",
     860,
     {},
     [](P& p) {
         p.sendUseItem({65535, 0, 0}, 2160, 0, 2);
     },
     "\x82" + pos(65535, 0, 0) + le16(2160) + bytes({0, 2})},
    {"use_with",
     860,
     {},
     [](P& p) {
         p.sendUseItemWith({65535, 3, 0}, 3031, 0, {100, 100, 7}, 99, 1);
     },
     "\x83" + pos(65535, 3, 0) + le16(3031) + bytes({0}) + pos(100, 100, 7) + le16(99) + "\x01"},
    {"use_on_creature",
     860,
     {},
     [](P& p) {
         // The target is a four-byte id here, where use_with sends a position, an item id and a
         // byte.
         p.sendUseOnCreature({65535, 0, 0}, 266, 0, 0x40000001);
     },
     "\x84" + pos(65535, 0, 0) + le16(266) + bytes({0}) + le32(0x40000001)},
    {"rotate",
     860,
     {},
     [](P& p) {
         p.sendRotateItem({300, 400, 8}, 1650, 1);
     },
     "\x85" + pos(300, 400, 8) + le16(1650) + "\x01"},
    {"close_container", 860, {}, [](P& p) { p.sendCloseContainer(3); }, bytes({135, 3})},
    {"edit_text", 860, {}, [](P& p) { p.sendEditText(0xA0B0C0D0, "hello"); }, "\x89" + le32(0xA0B0C0D0) + str("hello")},
    {"edit_list_type_first", 860, {}, [](P& p) { p.sendEditList(77, 3, "Anna"); }, "\x8A\x03" + le32(77) + str("Anna")},
    {"look",
     860,
     {},
     [](P& p) {
         p.sendLook({100, 101, 7}, 99, 2);
     },
     "\x8C" + pos(100, 101, 7) + le16(99) + "\x02"},
    {"look_at_a_creature", 860, {}, [](P& p) { p.sendLookCreature(0x10000005); }, "\x8D" + le32(0x10000005)},
    {"join_channel", 860, {}, [](P& p) { p.sendJoinChannel(0x0102); }, bytes({152, 2, 1})},
    {"open_private_channel", 860, {}, [](P& p) { p.sendOpenPrivateChannel("Anna"); }, "\x9A" + str("Anna")},
    {"attack", 860, {}, [](P& p) { p.sendAttack(0x10000002, 7); }, "\xA1" + le32(0x10000002) + le32(7)},
    {"follow", 860, {}, [](P& p) { p.sendFollow(0, 8); }, "\xA2" + le32(0) + le32(8)},
    {"party_invite", 860, {}, [](P& p) { p.sendPartyInvite(0x10000003); }, "\xA3" + le32(0x10000003)},
    {"share_experience_before_910", 909, {}, [](P& p) { p.sendPartyShareExperience(true); }, bytes({168, 1, 0})},
    {"share_experience_from_910", 910, {}, [](P& p) { p.sendPartyShareExperience(true); }, bytes({168, 1})},
    {"browse_field",
     860,
     {{Qrv::GameBrowseField, true}},
     [](P& p) {
         p.sendBrowseField({100, 100, 7});
     },
     "\xCB" + pos(100, 100, 7)},
    {"no_browse_field_without_its_feature",
     860,
     {{Qrv::GameBrowseField, false}},
     [](P& p) {
         p.sendBrowseField({100, 100, 7});
     },
     ""},
    {"seek_in_container",
     860,
     {{Qrv::GameContainerPages, true}},
     [](P& p) { p.sendSeekInContainer(2, 300); },
     "\xCC\x02" + le16(300)},
    {"no_seek_without_pages", 860, {{Qrv::GameContainerPages, false}}, [](P& p) { p.sendSeekInContainer(2, 300); }, ""},
    {"outfit_with_wide_look_addons_and_mount",
     860,
     {{Qrv::GameLookTypeU16, true}, {Qrv::GameAddons, true}, {Qrv::GameMounts, true}},
     [](P& p) { p.sendChangeOutfit(outfitOf(0x0190, 0x0172)); },
     "\xD3" + le16(0x0190) + bytes({1, 2, 3, 4, 3}) + le16(0x0172)},
    {"outfit_of_old_protocols",
     860,
     {{Qrv::GameLookTypeU16, false}, {Qrv::GameAddons, false}, {Qrv::GameMounts, false}},
     [](P& p) { p.sendChangeOutfit(outfitOf(0x0190, 0x0172)); },
     bytes({211, 0x90, 1, 2, 3, 4})},
    {"mount", 860, {{Qrv::GameMounts, true}}, [](P& p) { p.sendMountStatus(true); }, bytes({212, 1})},
    {"remove_vip", 860, {}, [](P& p) { p.sendRemoveVip(0x01020304); }, "\xDD" + le32(0x01020304)},
    {"edit_vip",
     860,
     {},
     [](P& p) { p.sendEditVip(12, "friend", 0x01020304, true); },
     "\xDE" + le32(12) + str("friend") + le32(0x01020304) + "\x01"},
    {"rule_violation_report",
     860,
     {},
     [](P& p) { p.sendReportRuleViolation("Bad", 4, 2, "spam", "buy gold", 0x0506, true); },
     "\xE7" + str("Bad") + bytes({4, 2}) + str("spam") + str("buy gold") + le16(0x0506) + "\x01"},
    {"debug_report",
     860,
     {},
     [](P& p) { p.sendDebugReport("a", "bc", "", "d"); },
     "\xE8" + str("a") + str("bc") + str("") + str("d")},
    {"quest_line", 860, {}, [](P& p) { p.sendRequestQuestLine(0x0203); }, bytes({241, 3, 2})},
    {"item_info_sub_type_first",
     860,
     {},
     [](P& p) { p.sendRequestItemInfo(0x0B0A, 5, 1); },
     bytes({243, 5, 0x0A, 0x0B, 1})},
    {"modal_dialog_answer",
     860,
     {},
     [](P& p) { p.sendAnswerModalDialog(0x01020304, 2, 9); },
     "\xF9" + le32(0x01020304) + bytes({2, 9})},
};

class SentMessage : public ProtocolGameSend, public testing::WithParamInterface<SendCase>
{
};

TEST_P(SentMessage, HasItsFieldsInOrder)
{
    const SendCase& c = GetParam();
    useVersion(c.clientVersion);
    // The switches come after the version, so a case's choice has the last word over whatever the
    // version set.
    for (const auto& [feature, on] : c.features)
        g_game.setFeature(feature, on);
    EXPECT_EQ(bodyOf(c.call), c.body);
    // An empty expected body would also match when several messages went, since bodyOf returns an
    // empty string for both. The count settles it: none for an empty body, exactly one otherwise.
    EXPECT_EQ(m_protocol->bodies.size(), c.body.empty() ? 0u : 1u);
}

INSTANTIATE_TEST_SUITE_P(Messages, SentMessage, testing::ValuesIn(SendCases), CaseByName());

TEST_F(ProtocolGameSend, APositionIsTwoWordsAndAFloor)
{
    const OutputMessagePtr msg(new OutputMessage);
    // Written straight into a message, without a send: 34 12 for x, FF FF for y and 0F for the
    // floor, five bytes in all.
    m_protocol->addPosition(msg, Position(0x1234, 0xFFFF, 15));
    EXPECT_EQ(msg->getBuffer(), le16(0x1234) + le16(0xFFFF) + "\x0F");
}

struct TalkCase {
    std::string name;
    int mode;
    // what goes between the mode's byte and the text
    std::string addressed;
};

std::ostream& operator<<(std::ostream& out, const TalkCase& c)
{
    return out << c.name;
}

// Modes 5, 15 and 47 are followed by the receiver's name, modes 6, 7, 8 and 13 by the channel id
// as 05 01, and mode 1 by neither.
const TalkCase TalkCases[] = {
    {"say_neither", 1, ""},
    {"private_receiver", 5, str("Anna")},
    {"private_red_receiver", 15, str("Anna")},
    {"private_npc_receiver", 47, str("Anna")},
    {"channel_yellow_id", 7, le16(0x0105)},
    {"channel_orange_id", 8, le16(0x0105)},
    {"channel_red_id", 13, le16(0x0105)},
    {"channel_own_id", 6, le16(0x0105)},
};

class Talk : public ProtocolGameSend, public testing::WithParamInterface<TalkCase>
{
};

TEST_P(Talk, NamesTheReceiverOrTheChannelItsModeNeeds)
{
    const TalkCase& c = GetParam();
    // Channel and receiver are both passed whatever the mode, so a field the mode does not call
    // for would lengthen the body and fail the case.
    EXPECT_EQ(bodyOf([&](P& p) { p.sendTalk(Qrv::MessageMode(c.mode), 0x0105, "Anna", "hi"); }),
              "\x96" + modeByte(c.mode) + c.addressed + str("hi"));
}

INSTANTIATE_TEST_SUITE_P(Modes, Talk, testing::ValuesIn(TalkCases), CaseByName());

TEST_F(ProtocolGameSend, TalkCarriesAtMost255Bytes)
{
    // The limit is tried from both sides: 255 bytes go out whole without a log line, and 256 are
    // dropped, not shortened.
    const std::string longest(255, 'a');
    EXPECT_EQ(bodyOf([&](P& p) { p.sendTalk(Qrv::MessageMode(1), 0, "", longest); }),
              "\x96" + modeByte(1) + str(longest));
    EXPECT_EQ(logLines(), std::vector<std::string>());

    EXPECT_EQ(bodyOf([&](P& p) { p.sendTalk(Qrv::MessageMode(1), 0, "", longest + "a"); }), "");
    EXPECT_THAT(logLines(), testing::ElementsAre(testing::HasSubstr("message too large")));
    // The empty result above could also mean several bodies; this shows that none went.
    EXPECT_TRUE(m_protocol->bodies.empty());

    bodyOf([&](P& p) { p.sendTalk(Qrv::MessageMode(1), 0, "", ""); });
    EXPECT_TRUE(m_protocol->bodies.empty());
}

TEST_F(ProtocolGameSend, MountingWhereNoMountsAreIsLogged)
{
    g_game.disableFeature(Qrv::GameMounts);
    bodyOf([](P& p) { p.sendMountStatus(true); });
    EXPECT_TRUE(m_protocol->bodies.empty());
    // The whole log is compared, so a second line would fail as well.
    EXPECT_EQ(logLines(),
              std::vector<std::string>{"ERROR: ProtocolGame::sendMountStatus does not support the current protocol."});
}

} // namespace
