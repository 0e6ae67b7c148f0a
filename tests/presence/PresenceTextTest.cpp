/*
 * Pins the exact JSON text of the presence messages: the activity, the handshake and the command
 * that wraps an activity. The expected activity is assembled here from literals and the same
 * settings constants, so a changed key order, added space or missed escape shows as a text
 * difference. A table of cases drives the activity test, each pairing raw input with the text
 * expected after escaping. The settings enter the JSON without escaping, so a last test checks the
 * characters they are made of.
 */
#include "presence/PresenceText.h"

#include "presence/PresenceSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <string_view>

namespace
{

// Inserts its arguments without escaping, so a case has to give details and state in the form they
// have inside the JSON quotes.
std::string expectedActivity(const std::string& details, const std::string& state, const std::string& start)
{
    return R"({"details":")" + details + R"(","state":")" + state + R"(","timestamps":{"start":)" + start +
           R"(},"assets":{"large_image":")" + std::string(PresenceSettings::LargeImageKey) + R"(","large_text":")" +
           std::string(PresenceSettings::LargeImageText) + R"("},"buttons":[{"label":"Acesse Site","url":")" +
           std::string(PresenceSettings::SiteUrl) + R"("},{"label":"Entrar no Discord","url":")" +
           std::string(PresenceSettings::InviteUrl) + R"("}]})";
}

// These strings have to stay above the case table: it copies them during static initialisation,
// which follows the order of definition within a file.
const std::string LoggedOut = "N\xC3\xA3o est\xC3\xA1 logado";
const std::string HomeScreen = "Tela Inicial";

// The name, player, level and start are what a case feeds in; details, state and startText are
// what must come out.
struct ActivityCase {
    const char* name;
    std::string player;
    int level;
    int start;
    std::string details;
    std::string state;
    std::string startText;
};

// An empty name or a level below 1 gives the logged-out texts, but the start time is still
// written, as 99 shows. The control byte case splits its literal after \x01 because a hex escape
// takes every hex digit that follows: joined with the A it would become the single byte 0x1A.
const ActivityCase ActivityCases[] = {
    {"Plain", "Ana", 5, 1700000000, "Ana", "Level: 5", "1700000000"},
    // the quote and the backslash escaped, the tab dropped, the UTF-8 bytes as they are
    {"QuoteBackslashTabUtf8", "Z\xC3\xA9 \"Lobo\\\tMau", 42, 7, "Z\xC3\xA9 \\\"Lobo\\\\Mau", "Level: 42", "7"},
    {"ControlBytesDroppedHighBytesKept",
     "\x01"
     "A\x1F\nB\x7F\xFF\x80",
     1, 0, "AB\x7F\xFF\x80", "Level: 1", "0"},
    // a name of control bytes only is a name: the player is logged in
    {"OnlyControlBytes", "\t\r\n", 3, 0, "", "Level: 3", "0"},
    {"EmptyName", "", 10, 99, LoggedOut, HomeScreen, "99"},
    {"LevelZero", "Ana", 0, 99, LoggedOut, HomeScreen, "99"},
    {"NegativeLevel", "Ana", -4, 99, LoggedOut, HomeScreen, "99"},
    {"EmptyNameAndLevelZero", "", 0, 0, LoggedOut, HomeScreen, "0"},
    {"NegativeStart", "Ana", 2, -5, "Ana", "Level: 2", "-5"},
    {"Extremes", "Ana", INT_MAX, INT_MIN, "Ana", "Level: 2147483647", "-2147483648"},
};

class ActivityText : public testing::TestWithParam<ActivityCase>
{
};

TEST_P(ActivityText, IsTheCompactJsonOfTheState)
{
    const ActivityCase& c = GetParam();
    EXPECT_EQ(presence::activityText(c.player, c.level, c.start), expectedActivity(c.details, c.state, c.startText));
}

// The case name becomes the suffix of the test name, so it must be unique and hold only letters
// and digits.
INSTANTIATE_TEST_SUITE_P(Cases, ActivityText, testing::ValuesIn(ActivityCases),
                         [](const testing::TestParamInfo<ActivityCase>& info) { return info.param.name; });

TEST(PresenceText, HandshakeAndCommandsAreCompact)
{
    EXPECT_EQ(presence::handshakeText(),
              R"({"v":1,"client_id":")" + std::string(PresenceSettings::ApplicationId) + R"("})");
    EXPECT_EQ(presence::activityCommand("null", 4242, 17),
              R"({"cmd":"SET_ACTIVITY","args":{"pid":4242,"activity":null},"nonce":"17"})");
    // 4294967295 is the largest 32-bit unsigned value; printed as signed it would come out as -1.
    EXPECT_EQ(presence::activityCommand(R"({"a":1})", 4294967295u, 4294967295u),
              R"({"cmd":"SET_ACTIVITY","args":{"pid":4294967295,"activity":{"a":1}},"nonce":"4294967295"})");
}

// Texts that stand between the quotes of a JSON string as they are.
bool isPlainJsonText(std::string_view text)
{
    return !text.empty() && std::none_of(text.begin(), text.end(), [](char c) {
        // Without the cast a UTF-8 byte such as 0xC3 is negative where char is signed, and would
        // count as a control byte.
        return c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20;
    });
}

bool consistsOf(std::string_view text, std::string_view alphabet)
{
    return !text.empty() && text.find_first_not_of(alphabet) == std::string_view::npos;
}

// The settings go into the JSON texts unescaped; each must have the form the peer expects.
TEST(PresenceText, SettingsHaveTheirForms)
{
    EXPECT_TRUE(consistsOf(PresenceSettings::ApplicationId, "0123456789"));

    const std::string_view key = PresenceSettings::LargeImageKey;
    EXPECT_TRUE(consistsOf(key, "abcdefghijklmnopqrstuvwxyz0123456789-"));
    // Single hyphens may only join other characters: a-b passes, while -a, a- and a--b fail.
    EXPECT_TRUE(key.front() != '-' && key.back() != '-' && key.find("--") == std::string_view::npos) << key;

    EXPECT_TRUE(isPlainJsonText(PresenceSettings::LargeImageText));
    for (const std::string_view url : {PresenceSettings::SiteUrl, PresenceSettings::InviteUrl}) {
        EXPECT_TRUE(isPlainJsonText(url) && url.find(' ') == std::string_view::npos) << url;
        EXPECT_TRUE(url.starts_with("https://")) << url;
    }
    EXPECT_TRUE(PresenceSettings::InviteUrl.starts_with("https://discord.gg/"));
}

} // namespace
