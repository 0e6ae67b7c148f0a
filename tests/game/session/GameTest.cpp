/*
 * Drives the global game object through logins, game starts, deaths, errors and ends, and compares
 * the events, log lines and bytes that result. Many tests call the process functions directly,
 * which puts the game online or ends it without a server having sent anything. Where the wire
 * matters, a login to the fixture's peer comes first, so that the bytes sent and the closing of
 * the connection can be seen. Calls made as script text and calls made from C++ are kept apart on
 * purpose, since the protection against bots treats them differently. The table-driven suites take
 * their inputs and expected results from the case arrays.
 */
#include "foundation/EventDispatcher.h"
#include "game/session/SessionFixture.h"
#include "platform/InputEvent.h"
#include "support/CaseNames.h"
#include "ui/GraphicalApplication.h"
#include "ui/UIManager.h"
#include "ui/UIWidget.h"

#include <boost/asio/error.hpp>
#include <boost/system/error_code.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

// The session's own state: when it may log in, what it reports as the system, how its end is
// told to scripts, and when scripts may act.
namespace
{

// Adds nothing to the fixture; it gives these tests their suite name and the parameterised suites
// below a common base.
class GameSession : public SessionFixture
{
};

struct OsCase {
    // Names the case in the test output, through the stream operator below.
    std::string name;
    int customOs;
    int os;
};

std::ostream& operator<<(std::ostream& out, const OsCase& c)
{
    return out << c.name;
}

// Only two numbers are special: -1 gives the platform's own 11, and 20 is reported as 26. Others
// pass through, as 5 does, and 0 counts as a number asked for, not as unset.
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
    // The refusal must come before any login state is set, which is why isLogging is checked right
    // after it.
    EXPECT_EQ(errorOf("g_game.loginWorld('1', 'x', 'World', '127.0.0.1', 7171, 'Hero')"),
              "C++ call failed: Must set a valid game protocol version before logging.");
    EXPECT_EQ(evalString("tostring(g_game.isLogging())"), "false");

    useVersion(860);
    // The port is that of a real listener, so this login stays under way while the second one is
    // tried.
    run("g_game.loginWorld('1', 'x', 'World', '127.0.0.1', " + std::to_string(m_listener.port()) + ", 'Hero')");
    EXPECT_EQ(evalString("tostring(g_game.isLogging()) .. ' ' .. g_game.getWorldName() .. ' ' .. "
                         "g_game.getCharacterName() .. ' ' .. g_game.getProtocolGame():getClassName()"),
              "true World Hero ProtocolGame");
    EXPECT_EQ(errorOf("g_game.loginWorld('1', 'x', 'World', '127.0.0.1', 7171, 'Hero')"),
              "C++ call failed: Unable to login into a world while already online or logging.");
}

TEST_F(GameSession, AWorldIsNotDialledWithoutAProtocolVersion)
{
    EXPECT_THAT(
        errorOf("g_game.loginWorld('1', 'x', 'World', '127.0.0.1', " + std::to_string(m_listener.port()) + ", 'Hero')"),
        testing::HasSubstr("Must set a valid game protocol version before logging."));
    // Connecting is asynchronous: without these rounds an attempt wrongly begun might not have
    // reached the listener yet, and the check below would pass for nothing.
    pumpRounds(20);
    // nothing knocked at the listener
    EXPECT_FALSE(m_listener.accept().isOpen());
    EXPECT_FALSE(g_game.getLocalPlayer());
}

TEST_F(GameSession, VersionsCannotChangeOnline)
{
    useVersion(860);
    // Being online takes only this call, with no connection behind it.
    g_game.processGameStart();
    EXPECT_EQ(errorOf("g_game.setClientVersion(1000)"),
              "C++ call failed: Unable to change client version while online");
    EXPECT_EQ(errorOf("g_game.setProtocolVersion(1000)"),
              "C++ call failed: Unable to change protocol version while online");
    EXPECT_EQ(g_game.getClientVersion(), 860);
    EXPECT_EQ(g_game.getProtocolVersion(), 860);
    EXPECT_THAT(errorOf("g_game.loginWorld('1', 'x', 'World', '127.0.0.1', 7171, 'Hero')"),
                testing::HasSubstr("Unable to login into a world while already online or logging."));
}

TEST_F(GameSession, ALoginMakesThePlayerAndTheEndDropsItWithTheSessionsState)
{
    useVersion(760);
    ASSERT_TRUE(loginToPeer());
    ASSERT_TRUE(takeLoginPacket());
    // This reference keeps the player alive for the checks on it; the game's own reference must
    // still be gone after the logout.
    const LocalPlayerPtr player = g_game.getLocalPlayer();
    ASSERT_TRUE(player);
    EXPECT_EQ(player->getName(), "Hero");
    EXPECT_EQ(evalString("g_game.getLocalPlayer():getName()"), "Hero");
    g_game.processGameStart();
    // 20 differs from the 50 expected after the end, so the last check shows a reset and not a
    // value that was never changed.
    g_game.setServerBeat(20);
    g_game.processDeath(10);
    EXPECT_EQ(evalString("tostring(g_game.isDead()) .. ' ' .. tostring(g_game.canPerformGameAction())"), "true false");

    g_game.forceLogout();
    // The peer reads in the order of sending: first the 160 message of the game's start, then the
    // logout's 20. Skipping the first read would make the second one fail.
    EXPECT_EQ(m_peer.receive(), std::optional<std::string>(bytes({160, 2, 0, 1})));
    EXPECT_EQ(m_peer.receive(), std::optional<std::string>(bytes({20})));
    EXPECT_TRUE(m_peer.waitForClose());
    EXPECT_EQ(events(), (std::vector<std::string>{"onGameStart()", "onDeath(10)", "onGameEnd()"}));
    EXPECT_FALSE(g_game.getLocalPlayer());
    EXPECT_FALSE(g_game.isDead());
    EXPECT_EQ(g_game.getServerBeat(), 50);
    EXPECT_EQ(g_game.getCharacterName(), "");
}

TEST_F(GameSession, AnActionNeedsAConnectedLivingPlayerOnline)
{
    // The checks go through the states in turn: no session, logging in, online, and online with
    // the connection closed. Only the third allows an action.
    EXPECT_FALSE(g_game.canPerformGameAction());
    useVersion(760);
    ASSERT_TRUE(loginToPeer());
    // logging in
    EXPECT_FALSE(g_game.canPerformGameAction());
    g_game.processGameStart();
    EXPECT_TRUE(g_game.canPerformGameAction());
    // the connection has gone, its end not yet handled
    g_game.getProtocolGame()->disconnect();
    EXPECT_FALSE(g_game.canPerformGameAction());
}

struct TextCase {
    std::string name;
    int mode;
    std::string text;
    bool logsOut;
};

std::ostream& operator<<(std::ostream& out, const TextCase& c)
{
    return out << c.name;
}

// Each of the last two cases changes one thing from a case that logs out: the mode is 20 instead
// of 19, or the text has a small c, so the comparison must respect case.
const TextCase TextCases[] = {
    {"mode_19", 19, "openCast", true},
    {"mode_28", 28, "openCast", true},
    {"another_mode", 20, "openCast", false},
    {"another_text", 19, "opencast", false},
};

class CastLogout : public GameSession, public testing::WithParamInterface<TextCase>
{
};

TEST_P(CastLogout, EndsTheSessionOnlyForItsModesAndText)
{
    const TextCase& c = GetParam();
    ASSERT_TRUE(onlineWithPeer());
    g_game.processTextMessage(Qrv::MessageMode(c.mode), c.text);
    // The text is reported to scripts in each case; where it ends the session, the game's end
    // follows it.
    std::vector<std::string> expected = {"onGameStart()",
                                         "onTextMessage(" + std::to_string(c.mode) + "," + c.text + ")"};
    if (c.logsOut) {
        expected.push_back("onGameEnd()");
        EXPECT_EQ(m_peer.receive(), std::optional<std::string>(bytes({20})));
        EXPECT_TRUE(m_peer.waitForClose());
    } else {
        EXPECT_TRUE(m_peer.quiet());
    }
    EXPECT_EQ(events(), expected);
    EXPECT_EQ(g_game.isOnline(), !c.logsOut);
}

INSTANTIATE_TEST_SUITE_P(Texts, CastLogout, testing::ValuesIn(TextCases), CaseByName());

TEST_F(GameSession, AScriptTimersSendIsRefusedAndAKeyHandlersGoesOut)
{
    ASSERT_TRUE(onlineWithPeer());
    g_ui.init();
    setGlobalObject("ui_root", g_ui.getRootWidget());
    // Both senders share sendByte and differ only in what runs them: the timer sends 21 from the
    // dispatcher, the key handler 22 from an input event. The byte that arrives tells which one
    // got through.
    run("function sendByte(byte) local m = OutputMessage.create() m:addU8(byte) "
        "g_game.getProtocolGame():send(m) end "
        "function ui_root:onKeyDown() sendByte(22) return true end "
        "g_dispatcher.scheduleEvent(function() sendByte(21) end, 0)");

    // Runs the timer's event outside any input, so its send is cancelled and logged with a
    // traceback that leads to sendByte.
    g_dispatcher.poll();
    EXPECT_TRUE(m_peer.quiet());
    const std::vector<std::string> lines = logLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_THAT(lines.back(),
                testing::AllOf(testing::StartsWith("ERROR: caught a lua call to a bot protected game function, the "
                                                   "call was cancelled"),
                               testing::HasSubstr("stack traceback"), testing::HasSubstr("sendByte")));

    InputEvent key;
    key.reset(Fw::KeyDownInputEvent);
    key.keyCode = Fw::KeyA;
    // The handler runs while the input event is being handled, which lets its send through. The
    // log must not have grown since the refusal.
    g_app.inputEvent(key);
    EXPECT_EQ(m_peer.receive(), std::optional<std::string>(bytes({22})));
    EXPECT_EQ(logLines().size(), lines.size());
    g_ui.terminate();
}

TEST_F(GameSession, VersionsAreThoseOfTheAssetsAndFixedWhileOnline)
{
    // Set through the game and read back through g_versions, to show that both use the same
    // values. Feature 36 stays on, so disabling 35 leaves its neighbour alone.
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

// Asio reports an orderly close by the other side as eof, so that one counts as a normal end; the
// other two are failures that scripts are told about.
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
    // The error is handed in directly while the peer's connection is still whole, so the close
    // seen at the end is the client's own doing.
    g_game.processConnectionError(GetParam().error);
    std::vector<std::string> expected = {"onGameStart()", "onGameEnd()"};
    // The error goes between start and end: for a reset the order is onGameStart,
    // onConnectionError, onGameEnd. Its text and number come from the error itself because they
    // differ between systems.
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
    // With no login begun there is no session to end, so even a real failure raises neither an
    // error nor a game end.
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
    // Once the refusal has been handled the script's protocol no longer connects; checking earlier
    // would prove nothing about its effect on the game's own login.
    ASSERT_TRUE(pumpUntil([&] { return evalString("tostring(own:isConnecting())") == "false"; }));
    EXPECT_TRUE(g_game.isLogging());
    EXPECT_EQ(events(), std::vector<std::string>());
}

TEST_F(GameSession, ScriptsAreRefusedOnlyOnlineOutsideInput)
{
    const std::string refusal = "caught a lua call to a bot protected game function, the call was cancelled";
    // Offline, a script may act without any input.
    EXPECT_EQ(evalString("tostring(g_game.checkBotProtection())"), "true");
    g_game.processGameStart();
    // native code acting on its own
    EXPECT_TRUE(g_game.checkBotProtection());
    EXPECT_EQ(logLines(), std::vector<std::string>());
    // The same call from a script is refused now that the game is online, and it leaves exactly
    // one log line.
    EXPECT_EQ(evalString("tostring(g_game.checkBotProtection())"), "false");
    EXPECT_THAT(logLines(), testing::ElementsAre(
                                testing::AllOf(testing::HasSubstr(refusal), testing::HasSubstr("stack traceback"))));
    // the game's end lifts the rule
    g_game.processDisconnect();
    EXPECT_EQ(evalString("tostring(g_game.checkBotProtection())"), "true");
    EXPECT_EQ(events(), (std::vector<std::string>{"onGameStart()", "onGameEnd()"}));
}

} // namespace
