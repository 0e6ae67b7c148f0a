#include "game/session/SessionFixture.h"
#include "support/CaseNames.h"

#include <boost/asio/error.hpp>
#include <boost/system/error_code.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

// The session's own state: when it may log in, what it reports as the system, how its end is
// told to scripts, and when scripts may act.
namespace
{

class GameSession : public SessionFixture
{
};

struct OsCase {
    std::string name;
    int customOs;
    int os;
};

std::ostream& operator<<(std::ostream& out, const OsCase& c)
{
    return out << c.name;
}

const OsCase OsCases[] = {
    {"the_platforms", -1, 11},
    {"windows_asked_for", 20, 26},
    {"any_other_number", 5, 5},
    {"zero", 0, 0},
};

class ReportedOs : public GameSession, public testing::WithParamInterface<OsCase>
{
};

TEST_P(ReportedOs, IsTheCustomOneOrThePlatforms)
{
    run("g_game.setCustomOs(" + std::to_string(GetParam().customOs) + ")");
    EXPECT_EQ(evalString("g_game.getOs()"), std::to_string(GetParam().os));
}

INSTANTIATE_TEST_SUITE_P(Numbers, ReportedOs, testing::ValuesIn(OsCases), CaseByName());

TEST_F(GameSession, LogsInOnlyOnceAndOnlyWithAProtocolVersion)
{
    EXPECT_EQ(errorOf("g_game.loginWorld('1', 'x', 'World', '127.0.0.1', 7171, 'Hero')"),
              "C++ call failed: Must set a valid game protocol version before logging.");
    EXPECT_EQ(evalString("tostring(g_game.isLogging())"), "false");

    useVersion(860);
    run("g_game.loginWorld('1', 'x', 'World', '127.0.0.1', " + std::to_string(m_listener.port()) + ", 'Hero')");
    EXPECT_EQ(evalString("tostring(g_game.isLogging()) .. ' ' .. g_game.getWorldName() .. ' ' .. "
                         "g_game.getCharacterName() .. ' ' .. g_game.getProtocolGame():getClassName()"),
              "true World Hero ProtocolGame");
    EXPECT_EQ(errorOf("g_game.loginWorld('1', 'x', 'World', '127.0.0.1', 7171, 'Hero')"),
              "C++ call failed: Unable to login into a world while already online or logging.");
}

TEST_F(GameSession, VersionsAreThoseOfTheAssetsAndFixedWhileOnline)
{
    run("g_game.setProtocolVersion(1000) g_game.setClientVersion(1000) g_game.disableFeature(35)");
    EXPECT_EQ(g_versions.getClientVersion(), 1000);
    EXPECT_FALSE(g_versions.getFeature(Qrv::GameLoginPending));
    EXPECT_EQ(evalString("tostring(g_game.getFeature(36))"), "true");
    g_game.processGameStart();
    EXPECT_THAT(errorOf("g_game.setClientVersion(860)"), testing::HasSubstr("online"));
    EXPECT_EQ(g_game.getClientVersion(), 1000);
}

struct ErrorCase {
    std::string name;
    boost::system::error_code error;
    bool reported;
};

std::ostream& operator<<(std::ostream& out, const ErrorCase& c)
{
    return out << c.name;
}

const ErrorCase ErrorCases[] = {
    {"server_closed", boost::asio::error::eof, false},
    {"refused", boost::asio::error::connection_refused, true},
    {"reset", boost::asio::error::connection_reset, true},
};

class ConnectionError : public GameSession, public testing::WithParamInterface<ErrorCase>
{
};

TEST_P(ConnectionError, EndsTheGameAndIsReportedUnlessTheServerClosed)
{
    useVersion(760);
    ASSERT_TRUE(loginToPeer());
    g_game.processGameStart();
    g_game.processConnectionError(GetParam().error);
    std::vector<std::string> expected = {"onGameStart()", "onGameEnd()"};
    if (GetParam().reported)
        expected.insert(expected.begin() + 1, "onConnectionError(" + GetParam().error.message() + "," +
                                                  std::to_string(GetParam().error.value()) + ")");
    EXPECT_EQ(events(), expected);
    EXPECT_FALSE(g_game.isOnline());
    EXPECT_FALSE(g_game.getProtocolGame());
    EXPECT_EQ(g_game.getWorldName(), "");
    EXPECT_TRUE(m_peer.waitForClose());
}

INSTANTIATE_TEST_SUITE_P(Errors, ConnectionError, testing::ValuesIn(ErrorCases), CaseByName());

TEST_F(GameSession, AnErrorWithoutASessionChangesNothing)
{
    g_game.processConnectionError(boost::asio::error::connection_reset);
    EXPECT_EQ(events(), std::vector<std::string>());
}

TEST_F(GameSession, AProtocolOfAScriptsOwnEndsAloneOnItsErrors)
{
    useVersion(860);
    ASSERT_TRUE(loginToPeer());
    // a second connection that a script makes and drives itself, refused at once
    RawListener refusing = RawListener::refusing();
    run("own = ProtocolGame.create() own:login('1', 'x', '127.0.0.1', " + std::to_string(refusing.port()) +
        ", 'Hero')");
    ASSERT_TRUE(pumpUntil([&] { return evalString("tostring(own:isConnecting())") == "false"; }));
    EXPECT_TRUE(g_game.isLogging());
    EXPECT_EQ(events(), std::vector<std::string>());
}

TEST_F(GameSession, ScriptsAreRefusedOnlyOnlineOutsideInput)
{
    const std::string refusal = "caught a lua call to a bot protected game function, the call was cancelled";
    EXPECT_EQ(evalString("tostring(g_game.checkBotProtection())"), "true");
    g_game.processGameStart();
    // native code acting on its own
    EXPECT_TRUE(g_game.checkBotProtection());
    EXPECT_EQ(logLines(), std::vector<std::string>());
    EXPECT_EQ(evalString("tostring(g_game.checkBotProtection())"), "false");
    EXPECT_THAT(logLines(), testing::ElementsAre(
                                testing::AllOf(testing::HasSubstr(refusal), testing::HasSubstr("stack traceback"))));
    // the game's end lifts the rule
    g_game.processDisconnect();
    EXPECT_EQ(evalString("tostring(g_game.checkBotProtection())"), "true");
    EXPECT_EQ(events(), (std::vector<std::string>{"onGameStart()", "onGameEnd()"}));
}

} // namespace
