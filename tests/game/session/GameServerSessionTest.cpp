#include "game/session/GameServerScenario.h"
#include "game/session/SessionFixture.h"
#include "support/CaseNames.h"
#include "support/GameServerProcess.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

// Whole sessions against the fake game server: its login flow (the challenge, the login packet
// checked, one encrypted batch), its pings, the steps it plays and checks, and its close on the
// client's logout.
namespace
{

struct FlowCase {
    std::string name;
    int version;
    // the scenario's steps after the login batch, which holds the login and the player's stats
    std::string steps;
    // the session's events, the server's pings left out
    std::vector<std::string> events;
};

std::ostream& operator<<(std::ostream& out, const FlowCase& c)
{
    return out << c.name;
}

const FlowCase FlowCases[] = {
    // the stats start the game; the enter-game message after them starts nothing
    {"v860",
     860,
     R"([{"expect": 160, "body": "a0020001"}, {"send": [{"message": "enter_game"}]}, {"expect": 30}, {"expect": 20}])",
     {"onLogin()", "onGameStart()", "onEnterGame()", "onGameEnd()"}},
    // pending until the client asks to enter; the fight modes carry the PvP mode
    {"v1000_pending",
     1000,
     R"([{"expect": 160, "body": "a002000100"}, {"expect": 30}, {"expect": 20}])",
     {"onLogin()", "onPendingGame()", "onEnterGame()", "onGameStart()", "onGameEnd()"}},
};

class GameServerSession : public SessionFixture, public testing::WithParamInterface<FlowCase>
{
protected:
    std::string scenario() const { return loginScenario(GetParam().version, Password, GetParam().steps); }

    std::vector<std::string> eventsBesidesPings()
    {
        std::vector<std::string> seen;
        for (const std::string& line : events())
            if (line != "onPing()") seen.push_back(line);
        return seen;
    }

    bool hasEvent(const std::string& name)
    {
        const std::vector<std::string> seen = events();
        return std::find(seen.begin(), seen.end(), name) != seen.end();
    }

    GameServerProcess m_server;
};

TEST_P(GameServerSession, PlaysFromTheLoginToTheCloseOnLogout)
{
    const FlowCase& c = GetParam();
    dir.write("scenario.json", scenario());
    ASSERT_TRUE(m_server.start(QRV_SOURCE_DIR, dir.path() + "/scenario.json", dir.path() + "/server.info"))
        << m_server.output();
    g_crypt.rsaSetPublicKey(m_server.info("rsa_n"), m_server.info("rsa_e"));
    useVersion(c.version);
    g_game.loginWorld("40123", Password, "World", m_server.info("host"), m_server.port(), "Hero");

    ASSERT_TRUE(pumpUntil([&] { return hasEvent("onEnterGame()") && hasEvent("onGameStart()"); })) << m_server.output();
    EXPECT_TRUE(g_game.isOnline());
    EXPECT_EQ(g_game.getServerBeat(), 40);
    EXPECT_EQ(g_game.getLocalPlayer()->getId(), 268435457u);
    // the server's ping is answered
    ASSERT_TRUE(pumpUntil([&] { return hasEvent("onPing()"); })) << m_server.output();

    g_game.safeLogout();
    // the server ends the session: a close, not an error
    ASSERT_TRUE(pumpUntil([] { return !g_game.getProtocolGame(); })) << m_server.output();
    EXPECT_EQ(eventsBesidesPings(), c.events);
    EXPECT_EQ(m_server.waitForExit(), 0) << m_server.output();
    const std::string accepted = "login accepted (protocol " + std::to_string(c.version) + ", client " +
                                 std::to_string(c.version) + ") from os 11";
    EXPECT_THAT(m_server.output(), testing::HasSubstr(accepted));
}

INSTANTIATE_TEST_SUITE_P(Flows, GameServerSession, testing::ValuesIn(FlowCases), CaseByName());

} // namespace
