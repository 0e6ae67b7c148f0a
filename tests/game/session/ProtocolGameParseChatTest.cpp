/*
 * Feeds hand-built chat messages to the parser and checks what comes out in the script events, the
 * log and the number texts on the map. The chat cases run through the shared MessageEvent suite,
 * each giving a version, features, bytes and the expected events. The fixture here reads the map's
 * numbers back as strings for a second table, whose text messages carry values and colours. A test
 * calls atVersion before parse, since the version and features in force decide how the bytes are
 * read.
 */
#include "foundation/stdext/cast.h"
#include "game/session/ServerMessagesFixture.h"
#include "game/world/AnimatedText.h"
#include "game/world/Map.h"
#include "support/CaseNames.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

// Talk, channels, text messages with their numbers on the map, and VIPs. At 1000 the server's
// mode bytes are the game's own modes.
namespace
{

using ::testing::HasSubstr;

constexpr int Version = 1000;

class ChatMessages : public ServerMessagesFixture
{
protected:
    // the numbers on the map, each as its text and its colour's palette index
    static std::vector<std::string> numbers()
    {
        // The strings keep the map's order and the comparison is exact, so a pair's first value
        // must be listed first, as in 3@1 before 4@2.
        std::vector<std::string> shown;
        for (const AnimatedTextPtr& text : g_map.getAnimatedTexts())
            shown.push_back(text->getCachedText().getText() + "@" + stdext::to_string(text->getPosition()) + "/" +
                            std::to_string(text->getColor().rgba()));
        return shown;
    }

    // numbers() prints a colour as its rgba value, so an expected palette index has to go through
    // the same conversion before the two strings can match.
    static std::string colorOf(int index) { return std::to_string(Color::fromPaletteIndex(index).rgba()); }
};

// A string on the wire is a u16 length and then its bytes: text("hi") is 2 0 h i, and text("") is
// the two zero bytes alone.
std::string text(const std::string& value)
{
    return le16(uint16(value.size())) + value;
}

// A position takes five bytes, x and y as u16 and z as one byte, so at(100, 200, 7) is 100 0 200 0
// 7.
std::string at(int x, int y, int z)
{
    return le16(uint16(x)) + le16(uint16(y)) + bytes({z});
}

// the unset position of a talk without one reaches the scripts as nil
const MessageCase ChatCases[] = {
    {"talk_in_a_channel",
     Version,
     {},
     bytes({170}) + text("ann") + bytes({7}) + le16(9) + text("hi"),
     {"onTalk(ann,0,7,hi,9,nil)"}},
    {"talk_at_a_position",
     Version,
     {},
     bytes({170}) + text("ann") + bytes({1}) + at(100, 200, 7) + text("hi"),
     {"onTalk(ann,0,1,hi,0,p100:200:7)"}},
    {"talk_without_more",
     Version,
     {},
     bytes({170}) + text("ann") + bytes({4}) + text("psst"),
     {"onTalk(ann,0,4,psst,0,nil)"}},
    {"talk_with_statement_and_level",
     Version,
     {Qrv::GameTalkStatementId, Qrv::GameTalkLevel, Qrv::GameCapitalizedNames},
     bytes({170}) + le32(77) + text("old ann") + le16(120) + bytes({12}) + text("x"),
     {"onTalk(Old Ann,120,12,x,0,nil)"}},
    {"channel_list",
     Version,
     {},
     bytes({171, 2}) + le16(1) + text("Trade") + le16(7) + text(""),
     {"onChannelList({{1 Trade} {7 }})"}},
    {"open_channel", Version, {}, bytes({172}) + le16(5) + text("Help"), {"onOpenChannel(5,Help)"}},
    // the two name lists of the channel are read and dropped
    {"open_channel_with_player_lists",
     Version,
     {Qrv::GameChannelPlayerLists},
     bytes({172}) + le16(5) + text("Help") + le16(2) + text("a") + text("b") + le16(1) + text("c"),
     {"onOpenChannel(5,Help)"}},
    {"open_private_channel",
     Version,
     {Qrv::GameCapitalizedNames},
     bytes({173}) + text("bob"),
     {"onOpenPrivateChannel(Bob)"}},
    {"rule_violation_channel", Version, {}, bytes({174}) + le16(3), {"onRuleViolationChannel(3)"}},
    {"rule_violation_remove", Version, {}, bytes({175}) + text("eve"), {"onRuleViolationRemove(eve)"}},
    {"rule_violation_cancel", Version, {}, bytes({176}) + text("eve"), {"onRuleViolationCancel(eve)"}},
    {"rule_violation_lock", Version, {}, bytes({177}), {"onRuleViolationLock()"}},
    {"open_own_private_channel",
     Version,
     {},
     bytes({178}) + le16(65535) + text("mine"),
     {"onOpenOwnPrivateChannel(65535,mine)"}},
    {"close_channel", Version, {}, bytes({179}) + le16(8), {"onCloseChannel(8)"}},
    {"text_message", Version, {}, bytes({180, 17}) + text("Welcome"), {"onTextMessage(17,Welcome)"}},
    // the channel of mode 6 is skipped
    {"text_message_in_a_channel", Version, {}, bytes({180, 6}) + le16(4) + text("said"), {"onTextMessage(6,said)"}},
    {"vip_without_details",
     Version,
     {Qrv::GameCapitalizedNames},
     bytes({210}) + le32(9) + text("sam") + bytes({1}),
     {"onAddVip(9,Sam,1,,0,false)"}},
    {"vip_with_details",
     Version,
     {Qrv::GameVipDetails},
     bytes({210}) + le32(9) + text("sam") + text("friend") + le32(3) + bytes({2, 0}),
     {"onAddVip(9,sam,0,friend,3,true)"}},
    {"vip_state_without_its_byte", Version, {}, bytes({211}) + le32(9), {"onVipStateChange(9,1)"}},
    {"vip_state_with_its_byte",
     Version,
     {Qrv::GameLoginPending},
     bytes({211}) + le32(9) + bytes({2}),
     {"onVipStateChange(9,2)"}},
    {"vip_logout", Version, {}, bytes({212}) + le32(9), {"onVipStateChange(9,0)"}},
};

// The MessageEvent suite is instantiated by other test files too, so the prefix Chat must stay
// different from theirs.
INSTANTIATE_TEST_SUITE_P(Chat, MessageEvent, ::testing::ValuesIn(ChatCases), CaseByName());

TEST_F(ChatMessages, AModeWithoutFieldsOfItsOwnEndsTheMessage)
{
    atVersion(Version, {});
    // 5 for a talk, 255 (no mode of the game) for a text message
    for (const std::string& message :
         {bytes({170}) + text("ann") + bytes({5}) + text("hi"), bytes({180, 255}) + text("x")}) {
        parse(message);
        // Not even the closing event arrives, so nothing after the unknown mode is read. Compare
        // TextMessageNumbers, where that event comes last.
        EXPECT_TRUE(events().empty());
    }
    const std::vector<std::string> lines = logLines();
    // An assertion that stops the test, because the two checks below index the lines. The log is
    // read once after the loop and so holds one line for each message, in the order parsed.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_THAT(lines[0], HasSubstr("unknown message mode 5"));
    EXPECT_THAT(lines[1], HasSubstr("unknown message mode 255"));
}

struct NumberCase {
    std::string name;
    std::string message;
    // text@position/colour of each number on the map
    std::vector<std::string> numbers;
};

std::ostream& operator<<(std::ostream& out, const NumberCase& c)
{
    return out << c.name;
}

// One number of a text message, its value as u32 and its colour as a byte. Modes 21, 22 and 25
// carry two such pairs here and modes 23, 24, 26 and 27 carry one, always between the position and
// the text.
std::string pair(uint32 value, int color)
{
    return le32(value) + bytes({color});
}

// Must be defined above NumberCases, which copies it while the file's constants are initialised
// from top to bottom.
const std::string Spot = at(100, 100, 7);

const NumberCase NumberCases[] = {
    // a pair of value 0 shows nothing
    {"two_values_first_zero", bytes({180, 21}) + Spot + pair(0, 180) + pair(15, 35) + text("hit"), {"15@35"}},
    {"two_values_both_shown_first_first", bytes({180, 22}) + Spot + pair(3, 1) + pair(4, 2) + text(""), {"3@1", "4@2"}},
    {"two_values_none_shown", bytes({180, 25}) + Spot + pair(0, 1) + pair(0, 2) + text(""), {}},
    // one value is shown also when it is 0
    {"one_value_of_zero", bytes({180, 23}) + Spot + pair(0, 90) + text("heal"), {"0@90"}},
    {"one_value_largest", bytes({180, 27}) + Spot + pair(4294967295u, 5) + text(""), {"4294967295@5"}},
    // same colour, same spot, within the merge window: summed
    {"one_value_twice_merged",
     bytes({180, 24}) + Spot + pair(20, 5) + text("") + bytes({180, 24}) + Spot + pair(22, 5) + text(""),
     {"42@5"}},
    // the sum would not fit 32 signed bits: two texts
    {"sum_past_signed_32_bits_stays_two",
     bytes({180, 26}) + Spot + pair(2147483647u, 5) + text("") + bytes({180, 26}) + Spot + pair(1, 5) + text(""),
     {"2147483647@5", "1@5"}},
};

class TextMessageNumbers : public ChatMessages, public ::testing::WithParamInterface<NumberCase>
{
};

// The text after the numbers and the closing event behind it show that the pairs were read with
// their right length; a pair read short would leave bytes to be taken for the text's length.
TEST_P(TextMessageNumbers, RiseFromThePosition)
{
    atVersion(Version, {});
    parse(GetParam().message);
    std::vector<std::string> expected;
    for (const std::string& number : GetParam().numbers) {
        // Splits the short form of the table: "15@35" gives the value "15" and the index 35, which
        // become 15, the position and the rgba value of index 35. The position is written out here
        // and must stay equal to Spot.
        const std::size_t mark = number.find('@');
        expected.push_back(number.substr(0, mark) + "@" + stdext::to_string(Position(100, 100, 7)) + "/" +
                           colorOf(std::stoi(number.substr(mark + 1))));
    }
    EXPECT_EQ(numbers(), expected);
    // back() on an empty list is undefined, so the test has to stop here if no event came.
    ASSERT_FALSE(events().empty());
    EXPECT_EQ(events().back(), ClosingEvent);
}

INSTANTIATE_TEST_SUITE_P(Numbers, TextMessageNumbers, ::testing::ValuesIn(NumberCases), CaseByName());

} // namespace
