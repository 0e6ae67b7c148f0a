#include "net/NetFixture.h"

#include <functional>
#include <string>
#include <vector>

namespace
{

void writeText(const ConnectionPtr& connection, const std::string& text)
{
    connection->write(reinterpret_cast<const uint8*>(text.data()), text.size());
}

// Collects what the reads of a connection deliver.
struct Received {
    std::vector<std::string> blocks;
    ConnectionRecvCallback callback()
    {
        return [this](uint8* bytes, uint16 count) { blocks.emplace_back(reinterpret_cast<char*>(bytes), count); };
    }
};

} // namespace

using ConnectionTest = NetFixture;

TEST_F(ConnectionTest, ConnectsToALoopbackPeer)
{
    const ConnectionPtr connection(new Connection);
    EXPECT_EQ(connection->getMillisSinceLastRead(), -1);
    bool connected = false;
    connection->connect("127.0.0.1", m_listener.port(), [&] { connected = connection->isConnected(); });
    EXPECT_TRUE(connection->isConnecting());
    EXPECT_EQ(connection->getMillisSinceLastRead(), -1);
    m_peer = m_listener.accept();

    ASSERT_TRUE(pumpUntil([&] { return connected; }));
    EXPECT_FALSE(connection->isConnecting());
    EXPECT_EQ(connection->getIp(), 0x0100007Fu);
    EXPECT_GE(connection->getMillisSinceLastRead(), 0);
    EXPECT_FALSE(connection->getError());
    connection->close();
}

TEST_F(ConnectionTest, WritesOfOneFrameLeaveTogetherAtTheNextPoll)
{
    const ConnectionPtr connection = connectedConnection();
    writeText(connection, "first ");
    writeText(connection, "second");
    // nothing has gone out, nor is on its way
    EXPECT_FALSE(connection->isSending());
    EXPECT_EQ(m_peer.receiveAvailable(), "");

    Connection::poll();
    EXPECT_EQ(m_peer.receive(12), "first second");
    connection->close();
}

TEST_F(ConnectionTest, AWriteWhileConnectingIsDropped)
{
    const ConnectionPtr connection(new Connection);
    bool connected = false;
    connection->connect("127.0.0.1", m_listener.port(), [&] { connected = true; });
    writeText(connection, "early");
    m_peer = m_listener.accept();
    ASSERT_TRUE(pumpUntil([&] { return connected; }));

    writeText(connection, "late");
    EXPECT_EQ(m_peer.receive(4), "late");
    pumpRounds(3);
    EXPECT_EQ(m_peer.receiveAvailable(), "");
    connection->close();
}

TEST_F(ConnectionTest, OutputWrittenDuringASendFollowsItInOrder)
{
    const ConnectionPtr connection = connectedConnection();
    // far more than the kernel's buffers take at once: the first send stays in flight
    std::string expected;
    for (int part = 0; part < 4; ++part) {
        const std::string bytes(8 * 1024 * 1024 / (part + 1), static_cast<char>('a' + part));
        writeText(connection, bytes);
        expected += bytes;
        Connection::poll();
    }

    std::string received;
    ASSERT_TRUE(pumpUntil([&] {
        received += m_peer.receiveAvailable();
        return received.size() >= expected.size();
    }));
    EXPECT_TRUE(received == expected);
    connection->close();
}

TEST_F(ConnectionTest, AReadDeliversExactlyTheCountAsked)
{
    const ConnectionPtr connection = connectedConnection();
    Received received;
    connection->read(5, received.callback());
    m_peer.sendAll("hello world");
    ASSERT_TRUE(pumpUntil([&] { return received.blocks.size() == 1; }));
    EXPECT_EQ(received.blocks[0], "hello");

    connection->read(6, received.callback());
    ASSERT_TRUE(pumpUntil([&] { return received.blocks.size() == 2; }));
    EXPECT_EQ(received.blocks[1], " world");
    connection->close();
}

TEST_F(ConnectionTest, AReadUntilADelimiterIncludesItAndKeepsWhatFollows)
{
    const ConnectionPtr connection = connectedConnection();
    Received received;
    connection->read_until("\r\n\r\n", received.callback());
    m_peer.sendAll("head\r\n\r\nbo");
    ASSERT_TRUE(pumpUntil([&] { return received.blocks.size() == 1; }));
    EXPECT_EQ(received.blocks[0], "head\r\n\r\n");

    connection->read_until("\r\n\r\n", received.callback());
    pumpRounds(5);
    EXPECT_EQ(received.blocks.size(), 1u);
    m_peer.sendAll("dy\r\n\r\n");
    ASSERT_TRUE(pumpUntil([&] { return received.blocks.size() == 2; }));
    EXPECT_EQ(received.blocks[1], "body\r\n\r\n");
    connection->close();
}

TEST_F(ConnectionTest, AReadStartedFromItsCallbackDeliversTheNextBlock)
{
    const ConnectionPtr connection = connectedConnection();
    std::vector<std::string> blocks;
    ConnectionRecvCallback next = [&](uint8* bytes, uint16 count) {
        blocks.emplace_back(reinterpret_cast<char*>(bytes), count);
        if (blocks.size() < 3) connection->read_until("\n", next);
    };
    m_peer.sendAll("one\ntwo\nthree\n");
    connection->read_until("\n", next);
    ASSERT_TRUE(pumpUntil([&] { return blocks.size() == 3; }));
    EXPECT_EQ(blocks, (std::vector<std::string>{"one\n", "two\n", "three\n"}));
    connection->close();
}

TEST_F(ConnectionTest, AReadOfWhateverArrivesTakesIt)
{
    const ConnectionPtr connection = connectedConnection();
    Received received;
    connection->read_some(received.callback());
    m_peer.sendAll("xyz");
    ASSERT_TRUE(pumpUntil([&] { return received.blocks.size() == 1; }));
    EXPECT_EQ(received.blocks[0], "xyz");
    connection->close();
}

struct SecondRead {
    const char* name;
    std::function<void(Connection&, const ConnectionRecvCallback&)> start;
    const char* operation;
};

const SecondRead s_secondReads[] = {
    {"Read", [](Connection& c, const ConnectionRecvCallback& callback) { c.read(3, callback); }, "Connection::read"},
    {"ReadUntil", [](Connection& c, const ConnectionRecvCallback& callback) { c.read_until("\n", callback); },
     "Connection::read_until"},
    {"ReadSome", [](Connection& c, const ConnectionRecvCallback& callback) { c.read_some(callback); },
     "Connection::read_some"},
};

class ConnectionSecondRead : public ConnectionTest, public ::testing::WithParamInterface<SecondRead>
{
};

TEST_P(ConnectionSecondRead, IsRefusedWhileOneIsPending)
{
    const SecondRead& c = GetParam();
    const ConnectionPtr connection = connectedConnection();
    Received first;
    Received second;
    c.start(*connection, first.callback());
    EXPECT_TRUE(connection->isReading());
    c.start(*connection, second.callback());
    EXPECT_EQ(logLines(),
              std::vector<std::string>{std::string("ERROR: a read is already pending\nat:\n\t[C++]: ") + c.operation});

    m_peer.sendAll("ab\n");
    ASSERT_TRUE(pumpUntil([&] { return !first.blocks.empty(); }));
    EXPECT_EQ(first.blocks, std::vector<std::string>{"ab\n"});
    EXPECT_FALSE(connection->isReading());

    // once delivered, the next read is taken
    c.start(*connection, second.callback());
    m_peer.sendAll("cd\n");
    ASSERT_TRUE(pumpUntil([&] { return !second.blocks.empty(); }));
    EXPECT_EQ(second.blocks, std::vector<std::string>{"cd\n"});
    EXPECT_EQ(first.blocks.size(), 1u);
    EXPECT_EQ(logLines().size(), 1u);
    connection->close();
}

INSTANTIATE_TEST_SUITE_P(Kinds, ConnectionSecondRead, ::testing::ValuesIn(s_secondReads),
                         [](const ::testing::TestParamInfo<SecondRead>& info) { return info.param.name; });

TEST_F(ConnectionTest, ASilentPeerTimesOutAPendingRead)
{
    const ConnectionPtr connection = connectedConnection();
    std::vector<boost::system::error_code> errors;
    connection->setErrorCallback([&](const boost::system::error_code& error) { errors.push_back(error); });
    Received received;
    Connection::setTimeout(0);
    connection->read(1, received.callback());

    ASSERT_TRUE(pumpUntil([&] { return !errors.empty(); }));
    EXPECT_EQ(errors, std::vector<boost::system::error_code>{boost::asio::error::timed_out});
    EXPECT_EQ(Connection::scriptErrorValue(errors[0]), 10060);
    EXPECT_EQ(connection->getError(), boost::asio::error::timed_out);
    EXPECT_FALSE(connection->isConnected());
    EXPECT_TRUE(received.blocks.empty());
    EXPECT_TRUE(m_peer.waitForClose());
}

TEST_F(ConnectionTest, ARefusedConnectIsReportedAndLeavesTheConnectionIdle)
{
    // bound, not listening: the port stays this test's while it refuses
    const RawListener refusing = RawListener::refusing();
    const uint16 port = refusing.port();
    const ConnectionPtr connection(new Connection);
    std::vector<boost::system::error_code> errors;
    bool connected = false;
    connection->setErrorCallback([&](const boost::system::error_code& error) { errors.push_back(error); });
    connection->connect("127.0.0.1", port, [&] { connected = true; });

    ASSERT_TRUE(pumpUntil([&] { return !errors.empty(); }));
    EXPECT_EQ(errors, std::vector<boost::system::error_code>{boost::asio::error::connection_refused});
    EXPECT_FALSE(connected);
    EXPECT_FALSE(connection->isConnected());
    EXPECT_FALSE(connection->isConnecting());
    EXPECT_EQ(connection->getMillisSinceLastRead(), -1);
}

TEST_F(ConnectionTest, ACleanCloseSendsWhatWasWrittenFirst)
{
    const ConnectionPtr connection = connectedConnection();
    writeText(connection, "bye");
    connection->close();
    std::string rest;
    EXPECT_TRUE(m_peer.waitForClose(&rest));
    EXPECT_EQ(rest, "bye");
}

TEST_F(ConnectionTest, ClosingReportsNothingAndDropsLaterWrites)
{
    const ConnectionPtr connection = connectedConnection();
    int errors = 0;
    connection->setErrorCallback([&](const boost::system::error_code&) { ++errors; });
    Received received;
    connection->read(4, received.callback());
    connection->close();
    writeText(connection, "lost");
    connection->close();

    std::string rest;
    EXPECT_TRUE(m_peer.waitForClose(&rest));
    EXPECT_EQ(rest, "");
    EXPECT_EQ(errors, 0);
    EXPECT_TRUE(received.blocks.empty());
    EXPECT_FALSE(connection->getError());
}

TEST_F(ConnectionTest, APeerClosingItsEndFailsTheRead)
{
    const ConnectionPtr connection = connectedConnection();
    std::vector<boost::system::error_code> errors;
    connection->setErrorCallback([&](const boost::system::error_code& error) { errors.push_back(error); });
    Received received;
    connection->read(4, received.callback());
    m_peer.sendAll("ab");
    m_peer = RawSocket();

    ASSERT_TRUE(pumpUntil([&] { return !errors.empty(); }));
    EXPECT_EQ(errors, std::vector<boost::system::error_code>{boost::asio::error::eof});
    EXPECT_TRUE(received.blocks.empty());
    EXPECT_FALSE(connection->isConnected());
}

TEST_F(ConnectionTest, AnUnconnectedSocketHasNoRemoteAddress)
{
    const ConnectionPtr connection(new Connection);
    EXPECT_EQ(connection->getIp(), 0u);
    EXPECT_EQ(logLines(), std::vector<std::string>{"ERROR: Getting remote ip"});
}

TEST(ConnectionErrors, ScriptsSeeTheirOwnValuesForTimeoutsAndCancels)
{
    EXPECT_EQ(Connection::scriptErrorValue(boost::asio::error::timed_out), 10060);
    EXPECT_EQ(Connection::scriptErrorValue(boost::asio::error::operation_aborted), 995);
    EXPECT_EQ(Connection::scriptErrorValue(boost::asio::error::connection_refused), ECONNREFUSED);
    EXPECT_EQ(Connection::scriptErrorValue(boost::system::error_code()), 0);
}
