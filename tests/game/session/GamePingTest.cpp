#include "foundation/Clock.h"
#include "foundation/EventDispatcher.h"
#include "game/session/SessionFixture.h"
#include "support/CaseNames.h"
#include "support/SimulatedTime.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

// The session's pings and its watch over the connection, in driven time: the peer answers when
// the test says, and the dispatcher runs the session's events as the test moves the clock on.
namespace
{

class SessionTime : public SessionFixture
{
protected:
    static constexpr int64 Start = 1'000'000'000;

    void SetUp() override
    {
        SessionFixture::SetUp();
        g_clock.update();
        ASSERT_TRUE(onlineWithPeer());
        run("events = {}");
        m_setUpLines = logLines().size();
    }

    // what was logged after the set-up
    std::vector<std::string> testLogLines()
    {
        const std::vector<std::string> lines = logLines();
        return std::vector<std::string>(lines.begin() + std::ptrdiff_t(m_setUpLines), lines.end());
    }

    // moves the clock on and runs what has come due
    void advance(int64 ms)
    {
        m_time.advance(ms * 1000);
        g_clock.update();
        g_dispatcher.poll();
    }

    // the peer's message, once the client has read and handled it
    bool serverSends(const std::string& body, const std::string& event)
    {
        const std::size_t before = events().size();
        return m_peer.send(body) && pumpUntil([&] {
                   const std::vector<std::string> now = events();
                   return now.size() > before && now.back().rfind(event, 0) == 0;
               });
    }

    SimulatedTime m_time{Start};
    std::size_t m_setUpLines = 0;
};

TEST_F(SessionTime, OnePingIsOutstandingAndEachAnswerSchedulesTheNext)
{
    EXPECT_EQ(g_game.getPing(), -1);
    run("g_game.ping() g_game.ping()");
    EXPECT_EQ(m_peer.receive(), std::optional<std::string>(bytes({29})));
    EXPECT_TRUE(m_peer.quiet());

    advance(40);
    ASSERT_TRUE(serverSends(bytes({29}), "onPingBack"));
    EXPECT_EQ(events(), std::vector<std::string>{"onPingBack(40)"});
    EXPECT_EQ(g_game.getPing(), 40);

    advance(999);
    EXPECT_TRUE(m_peer.quiet());
    advance(1);
    EXPECT_EQ(m_peer.receive(), std::optional<std::string>(bytes({29})));
    // the answer is late: what is reported grows past the last round trip
    advance(300);
    EXPECT_EQ(g_game.getPing(), 300);
    EXPECT_EQ(testLogLines(), std::vector<std::string>());
}

TEST_F(SessionTime, AnAnswerToNoPingIsLoggedAndKeepsThePing)
{
    g_game.ping();
    ASSERT_EQ(m_peer.receive(), std::optional<std::string>(bytes({29})));
    advance(40);
    ASSERT_TRUE(serverSends(bytes({29}), "onPingBack"));
    advance(500);
    ASSERT_TRUE(serverSends(bytes({29}), "onPingBack"));
    EXPECT_EQ(events(), (std::vector<std::string>{"onPingBack(40)", "onPingBack(40)"}));
    EXPECT_EQ(testLogLines(), std::vector<std::string>{"ERROR: got an invalid ping from server"});

    // the stray answer is not taken for the next ping's
    advance(1000);
    EXPECT_EQ(m_peer.receive(), std::optional<std::string>(bytes({29})));
    advance(70);
    ASSERT_TRUE(serverSends(bytes({29}), "onPingBack"));
    EXPECT_EQ(g_game.getPing(), 70);
}

TEST_F(SessionTime, TheServersPingIsAnsweredPastTheBotProtection)
{
    // from a script's event while the bot protection is on, the answer still goes out
    ASSERT_TRUE(serverSends(bytes({30}), "onPing"));
    EXPECT_EQ(m_peer.receive(), std::optional<std::string>(bytes({30})));
    EXPECT_EQ(g_game.getPing(), -1);
    EXPECT_EQ(testLogLines(), std::vector<std::string>());
}

TEST_F(SessionTime, ASilentConnectionIsReportedFailingOnceAtTheNextTick)
{
    // the connection's last read is its connect, at the start
    advance(4999);
    EXPECT_TRUE(g_game.isConnectionOk());
    EXPECT_EQ(events(), std::vector<std::string>());
    advance(1);
    EXPECT_FALSE(g_game.isConnectionOk());
    EXPECT_EQ(events(), std::vector<std::string>{"onConnectionFailing(true)"});
    advance(1000);
    advance(1000);
    EXPECT_EQ(events().size(), 1u);

    g_game.processDisconnect();
    EXPECT_EQ(events(),
              (std::vector<std::string>{"onConnectionFailing(true)", "onGameEnd()", "onConnectionFailing(false)"}));
    EXPECT_FALSE(g_game.isConnectionOk());
}

TEST_F(SessionTime, AResetSessionForgetsItsFailingConnection)
{
    advance(5000);
    ASSERT_EQ(events(), std::vector<std::string>{"onConnectionFailing(true)"});
    // a session that ends without its end (the game stopped, then started again) begins well
    g_game.resetSession();
    g_game.processGameEnd();
    EXPECT_EQ(events(), (std::vector<std::string>{"onConnectionFailing(true)", "onGameEnd()"}));
}

TEST_F(SessionTime, AConnectionThatSpeaksAgainIsReportedWell)
{
    advance(5000);
    ASSERT_EQ(events(), std::vector<std::string>{"onConnectionFailing(true)"});
    ASSERT_TRUE(serverSends(bytes({30}), "onPing"));
    EXPECT_TRUE(g_game.isConnectionOk());
    advance(1000);
    EXPECT_EQ(events(),
              (std::vector<std::string>{"onConnectionFailing(true)", "onPing()", "onConnectionFailing(false)"}));
}

struct CloseCase {
    std::string name;
    bool reset;
    std::vector<std::string> events;
};

std::ostream& operator<<(std::ostream& out, const CloseCase& c)
{
    return out << c.name;
}

const CloseCase CloseCases[] = {
    {"server_closed", false, {"onGameEnd"}},
    {"reset", true, {"onConnectionError", "onGameEnd"}},
};

class ServerEnd : public SessionTime, public testing::WithParamInterface<CloseCase>
{
};

TEST_P(ServerEnd, EndsTheGameAndOnlyABrokenConnectionIsAnError)
{
    m_peer.close(GetParam().reset);
    ASSERT_TRUE(pumpUntil([] { return !g_game.getProtocolGame(); }));
    // the error's text is the system's: the names are compared
    std::vector<std::string> names;
    for (const std::string& line : events())
        names.push_back(line.substr(0, line.find('(')));
    EXPECT_EQ(names, GetParam().events);
    EXPECT_FALSE(g_game.isOnline());
}

INSTANTIATE_TEST_SUITE_P(Ends, ServerEnd, testing::ValuesIn(CloseCases), CaseByName());

} // namespace
