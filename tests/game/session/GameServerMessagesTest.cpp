/*
 * Runs one login against a server process that plays a JSON scenario, then looks at what the
 * client made of the messages. The scenario goes to the server as a file, and the server's
 * address, port and RSA key are read back from the running process before the client logs in.
 * Script handlers record the events by name. The test waits for the event of the last message
 * sent, and only then looks for the earlier ones and at the game's state. The logout comes last,
 * because the scenario's final step expects it.
 */
#include "game/session/GameServerScenario.h"
#include "game/session/SessionFixture.h"
#include "game/world/Container.h"
#include "support/GameServerProcess.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

// The fake game server sends one batch of containers, trade, talk, channels, texts, VIPs, quests,
// dialogs, item descriptions and extended opcodes: the client reads all of it and stays online.
namespace
{

using ::testing::HasSubstr;
using ::testing::Not;

class GameServerMessages : public SessionFixture
{
protected:
    void SetUp() override
    {
        SessionFixture::SetUp();
        // These handlers ignore their arguments, so a talk is recorded as "onTalk()" whatever was
        // said. onTextMessage is not replaced here, and its event keeps its values:
        // "onTextMessage(17,Welcome)".
        run("for _, name in ipairs({'onTalk', 'onChannelList', 'onOpenChannel', 'onOpenNpcTrade', 'onPlayerGoods', "
            "'onOwnTrade', 'onAddVip', 'onQuestLog', 'onQuestLine', 'onModalDialog', 'onTutorialHint', "
            "'onItemInfo', 'onEditList', 'onAddAutomapFlag'}) do "
            "  g_game[name] = function() record(name) end end");
    }

    static std::string scenario()
    {
        // the items go as bytes: the server knows no item list here (109 is the fixture's bag)
        // container 1, the bag, "bag", 8 slots, no parent, one bag inside
        const std::string openBag = "6e016d0003006261670800016d00";
        // a builder's argument cannot be named "message" in a scenario: dialog 70, "T", "M", one
        // button "Ok" of id 1, no choices, ids 1 and 2, no priority
        const std::string modalDialog = "fa4600000001005401004d0102004f6b0100010200";
        // The steps pair up with the client's own messages: a0 in the first body is 160, the
        // message expected before the batch, and the closing 20 is the client's logout. The
        // tutorial hint has to stay last in the batch, since the test waits for it.
        return loginScenario(860, Password,
                             R"(
[{"expect": 160, "body": "a0020001"},
           {"send": [{"bytes": ")" +
                                 openBag + R"("},
                     {"message": "talk", "name": "Ann", "mode": 1, "text": "hi", "position": [100, 100, 7]},
                     {"message": "talk", "name": "Ann", "mode": 7, "text": "hi", "channel": 5},
                     {"message": "channel_list", "channels": [[1, "Trade"], [5, "Help"]]},
                     {"message": "open_channel", "channel_id": 5, "name": "Help"},
                     {"message": "text_message", "mode": 17, "text": "Welcome"},
                     {"message": "vip_add", "player_id": 7, "name": "Sam", "online": true},
                     {"message": "quest_log", "quests": [[1, "Rats", false]]},
                     {"message": "quest_line", "quest_id": 1, "entries": [["Camp", "Find it"]]},
                     {"message": "edit_list", "list_type": 3, "list_id": 8, "text": "names"},
                     {"message": "automap_flag", "position": [100, 100, 7], "icon": 2, "description": "cave"},
                     {"bytes": ")" +
                                 modalDialog + R"("},
                     {"message": "open_npc_trade", "offers": [[109, 0, "bag", 1, 2, 3]]},
                     {"message": "player_goods", "money": 5000, "goods": [[109, 1]]},
                     {"message": "item_info", "entries": [[109, 1, "a bag"]]},
                     {"message": "extended_opcode", "opcode": 215, "text": "c:1:0:50"},
                     {"message": "extended_opcode", "opcode": 232, "text": "75"},
                     {"message": "tutorial_hint", "hint": 4}]},
           {"expect": 20}])");
    }

    // The whole recorded line is compared, so the parentheses and any arguments belong in the
    // name.
    bool hasEvent(const std::string& name)
    {
        const std::vector<std::string> seen = events();
        return std::find(seen.begin(), seen.end(), name) != seen.end();
    }

    GameServerProcess m_server;
};

TEST_F(GameServerMessages, ABatchOfTheRemainingMessagesLeavesTheClientOnline)
{
    dir.write("scenario.json", scenario());
    ASSERT_TRUE(m_server.start(QRV_SOURCE_DIR, dir.path() + "/scenario.json", dir.path() + "/server.info"))
        << m_server.output();
    // The server's key must be in place before the login, whose packet is encrypted with it.
    g_crypt.rsaSetPublicKey(m_server.info("rsa_n"), m_server.info("rsa_e"));
    useVersion(860);
    g_game.loginWorld("40123", Password, "World", m_server.info("host"), m_server.port(), "Hero");

    // Messages are read in order, so once the hint's event is there the rest of the batch has been
    // handled too.
    ASSERT_TRUE(pumpUntil([&] { return hasEvent("onTutorialHint()"); })) << m_server.output();
    EXPECT_TRUE(g_game.isOnline());
    for (const char* name : {"onTalk()", "onChannelList()", "onOpenChannel()", "onAddVip()", "onQuestLog()",
                             "onQuestLine()", "onEditList()", "onAddAutomapFlag()", "onModalDialog()",
                             "onOpenNpcTrade()", "onPlayerGoods()", "onItemInfo()", "onTextMessage(17,Welcome)"})
        EXPECT_TRUE(hasEvent(name)) << name;
    ASSERT_TRUE(g_game.getContainer(1));
    EXPECT_EQ(g_game.getContainer(1)->getName(), "bag");
    // The 75 is the text sent with extended opcode 232, which raises no event checked above.
    EXPECT_EQ(g_game.getLocalPlayer()->getSecondStatusBar(), 75);
    // A message that fails to parse shows up as a log line, so the log is searched as well as the
    // events.
    for (const std::string& line : logLines())
        EXPECT_THAT(line, Not(HasSubstr("parse message exception")));

    // This sends the 20 that the scenario still expects; without it the server would not finish
    // its steps and exit with 0.
    g_game.safeLogout();
    ASSERT_TRUE(pumpUntil([] { return !g_game.getProtocolGame(); })) << m_server.output();
    EXPECT_EQ(m_server.waitForExit(), 0) << m_server.output();
}

} // namespace
