/*
 * Runs a ProtocolHttp against a raw local peer and checks what its script handlers are told. The
 * handlers append a line to the Lua table "events", and the tests read that table back after
 * pumping the event loop. Each test connects first, which leaves "connect" as the first entry, so
 * later answers and errors are looked for from index 1 on. One call to recv() yields at most one
 * delivery or error.
 */
#include "support/NetFixture.h"

#include <string>
#include <vector>

namespace
{

class ProtocolHttpTest : public NetFixture
{
protected:
    // A raw request object seen by scripts as "http", its events written down in "events".
    void SetUp() override
    {
        NetFixture::SetUp();
        expose(m_http, "http",
               "events = {} "
               "http.onConnect = function(self) events[#events + 1] = 'connect' end "
               "http.onRecv = function(self, text) events[#events + 1] = 'recv:' .. text end "
               "http.onError = function(self, text, value) events[#events + 1] = 'error:' .. text .. ':' .. value end");
    }

    void TearDown() override
    {
        // The connection is ended and the script's reference dropped before the base fixture takes
        // down what both rely on.
        m_http->disconnect();
        run("http = nil");
        NetFixture::TearDown();
    }

    std::vector<std::string> events() { return global<std::vector<std::string>>("events"); }

    // The failed assertions in here leave only this helper, not the test that called it.
    void connect()
    {
        ASSERT_TRUE(connectPeer([&](uint16 port) { m_http->connect("127.0.0.1", port); },
                                [&] { return events().size() == 1; }));
        ASSERT_EQ(events(), std::vector<std::string>{"connect"});
    }

    const ProtocolHttpPtr m_http{new ProtocolHttp};
};

TEST_F(ProtocolHttpTest, SendsTheTextAsWritten)
{
    connect();
    const std::string request = "GET /status HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    m_http->send(request);
    // A zero byte and 0xff show that the text is sent by its length and without conversion,
    // directly behind the first request.
    m_http->send(std::string("\0\xff", 2));
    EXPECT_EQ(m_peer.receive(request.size() + 2), request + std::string("\0\xff", 2));
}

TEST_F(ProtocolHttpTest, DeliversTheAnswerUpToEachEmptyLine)
{
    connect();
    m_http->recv();
    m_peer.sendAll("HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nbody");
    ASSERT_TRUE(pumpUntil([&] { return events().size() == 2; }));
    // The delivery ends with the empty line itself. "body" came in the same send but is held back,
    // and the second recv() hands it out once the next empty line has arrived.
    EXPECT_EQ(events()[1], "recv:HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\n");

    // the body waits in the input until another empty line comes
    m_http->recv();
    pumpRounds(5);
    EXPECT_EQ(events().size(), 2u);
    m_peer.sendAll("\r\n\r\n");
    ASSERT_TRUE(pumpUntil([&] { return events().size() == 3; }));
    EXPECT_EQ(events()[2], "recv:body\r\n\r\n");
}

TEST_F(ProtocolHttpTest, AHeaderThatNeverEndsIsStoppedAtTheBound)
{
    connect();
    m_http->recv();
    // No empty line ever comes, so the read has to end at the input limit with an error and a
    // closed connection instead of collecting without end.
    m_peer.sendAll(std::string(Connection::InputLimit + 1000, 'h'));
    ASSERT_TRUE(pumpUntil([&] { return events().size() == 2; }));
    EXPECT_EQ(events()[1], "error:" + boost::system::error_code(boost::asio::error::message_size).message() + ":" +
                               std::to_string(EMSGSIZE));
    EXPECT_TRUE(m_peer.waitForClose());
}

TEST_F(ProtocolHttpTest, AHeaderJustUnderTheBoundIsDelivered)
{
    connect();
    m_http->recv();
    // appended, not added up: GCC 12 sees a read past the end in the inlined sum of strings
    std::string header(Connection::InputLimit - 4, 'h');
    header += "\r\n\r\n";
    m_peer.sendAll(header);
    ASSERT_TRUE(pumpUntil([&] { return events().size() == 2; }));
    // Comparing inside EXPECT_TRUE keeps a failure from printing both long texts.
    EXPECT_TRUE(events()[1] == "recv:" + header);
}

TEST_F(ProtocolHttpTest, ASilentServerTimesOutTheRead)
{
    connect();
    // Set only after connecting, so that the zero timeout hits the read and not the connect.
    Connection::setTimeout(0);
    m_http->recv();
    ASSERT_TRUE(pumpUntil([&] { return events().size() == 2; }));
    // The value is the fixed number 10060, whereas the other errors tested here carry the errno
    // value.
    EXPECT_EQ(events()[1], "error:" + boost::system::error_code(boost::asio::error::timed_out).message() + ":10060");
    EXPECT_TRUE(m_peer.waitForClose());
}

TEST_F(ProtocolHttpTest, AnUnreachablePortIsReportedAsAnError)
{
    const RawListener refusing = RawListener::refusing();
    m_http->connect("127.0.0.1", refusing.port());
    ASSERT_TRUE(pumpUntil([&] { return events().size() == 1; }));
    // The connect failed, so this error is the first event and no "connect" stands before it.
    EXPECT_EQ(events()[0], "error:" + boost::system::error_code(boost::asio::error::connection_refused).message() +
                               ":" + std::to_string(ECONNREFUSED));
    // without a connection both do nothing
    m_http->send("ignored");
    m_http->recv();
    pumpRounds(3);
    EXPECT_EQ(events().size(), 1u);
    EXPECT_TRUE(logLines().empty());
}

} // namespace
