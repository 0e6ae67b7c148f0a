/*
 * Drives Connection against real loopback sockets and checks connecting, buffered writing, the
 * three kinds of read, timeouts, errors and closing. Many tests take a connected pair from the
 * fixture, start an operation, let the peer send or close, and pump until a callback has recorded
 * a result in a local variable or a Received. The callbacks capture those locals by reference, so
 * the locals must live as long as the operation may run. The endpoint tests use LoopbackSocket to
 * offer addresses that refuse, accept or stay silent.
 */
#include "support/CaseNames.h"
#include "support/NetFixture.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{

void writeText(const ConnectionPtr& connection, const std::string& text)
{
    connection->write(reinterpret_cast<const uint8*>(text.data()), text.size());
}

// Collects what the reads of a connection deliver.
struct Received {
    // One entry per callback call, so the size of the list tells how many reads have completed.
    std::vector<std::string> blocks;
    ConnectionRecvCallback callback()
    {
        // The lambda keeps a pointer to this object, so a Received must outlive the reads it was
        // given to. The bytes are copied into a string at once, so nothing here depends on the
        // buffer after the callback returns.
        return [this](uint8* bytes, uint16 count) { blocks.emplace_back(reinterpret_cast<char*>(bytes), count); };
    }
};

using ConnectionTest = NetFixture;

TEST_F(ConnectionTest, ConnectsToALoopbackPeer)
{
    const ConnectionPtr connection(new Connection);
    // Minus one means there is no read time yet. It holds before and during the connect, and turns
    // to zero or more once connected.
    EXPECT_EQ(connection->getMillisSinceLastRead(), -1);
    bool connected = false;
    connection->connect("127.0.0.1", m_listener.port(), [&] { connected = connection->isConnected(); });
    EXPECT_TRUE(connection->isConnecting());
    EXPECT_EQ(connection->getMillisSinceLastRead(), -1);
    m_peer = m_listener.accept();

    ASSERT_TRUE(pumpUntil([&] { return connected; }));
    EXPECT_FALSE(connection->isConnecting());
    // The address is held in network byte order: the bytes 7F 00 00 01 read as a little-endian
    // number give 0x0100007F.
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
    // This has to look before the poll below, since the poll is what hands the buffered writes to
    // the socket.
    EXPECT_EQ(m_peer.receiveAvailable(), "");

    Connection::poll();
    // Twelve bytes are the six of the first write and the six of the second, joined in the order
    // written.
    EXPECT_EQ(m_peer.receive(12), "first second");
    connection->close();
}

TEST_F(ConnectionTest, AWriteWhileConnectingIsDropped)
{
    const ConnectionPtr connection(new Connection);
    bool connected = false;
    connection->connect("127.0.0.1", m_listener.port(), [&] { connected = true; });
    // Written before the handshake has been reported, so it must be dropped and not queued for
    // later.
    writeText(connection, "early");
    m_peer = m_listener.accept();
    ASSERT_TRUE(pumpUntil([&] { return connected; }));

    writeText(connection, "late");
    EXPECT_EQ(m_peer.receive(4), "late");
    // A queued "early" could also arrive after "late"; the extra rounds give it a chance to show
    // up before the check for silence.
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
        // The parts shrink from 8 MiB to 4, about 2.7 and 2 MiB, and each has a letter of its own,
        // so a lost, repeated or swapped part changes the result.
        const std::string bytes(8 * 1024 * 1024 / (part + 1), static_cast<char>('a' + part));
        writeText(connection, bytes);
        expected += bytes;
        // Polling after each write starts the first send at once, so the later parts are written
        // while it is still running.
        Connection::poll();
    }

    std::string received;
    ASSERT_TRUE(pumpUntil([&] {
        // Draining the peer inside the condition is what lets the send go on: with full kernel
        // buffers and nobody reading, it would never finish.
        received += m_peer.receiveAvailable();
        return received.size() >= expected.size();
    }));
    // A plain truth check keeps a failure from printing two strings of over 17 million characters.
    EXPECT_TRUE(received == expected);
    connection->close();
}

TEST_F(ConnectionTest, AReadDeliversExactlyTheCountAsked)
{
    const ConnectionPtr connection = connectedConnection();
    Received received;
    connection->read(5, received.callback());
    // Eleven bytes arrive for a read of five. The other six have to be kept for the next read, as
    // the peer sends nothing more.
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

    // The two bytes "bo" were sent along with the first block and hold no delimiter, so this read
    // has to stay pending until the rest arrives.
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
    // The callback refers to itself through the captured variable, so it must stay in scope until
    // the last read is done. When it runs, the previous read must no longer count as pending, or
    // the read started here would be refused.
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

// A kind of read under test: start begins it on a connection, and operation is the function name
// expected in the log when it is refused.
struct SecondRead {
    const char* name;
    std::function<void(Connection&, const ConnectionRecvCallback&)> start;
    const char* operation;
};

// One three-byte line ending in a newline completes each of these: it meets the count of three,
// holds the delimiter and is some data. That lets one test body serve the three kinds.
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
    // The refused call must not replace the first callback; the blocks checked below show which of
    // the two got the data.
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
    // The first callback was not called again and the log has not grown, so the third start was
    // accepted as an ordinary read.
    EXPECT_EQ(first.blocks.size(), 1u);
    EXPECT_EQ(logLines().size(), 1u);
    connection->close();
}

INSTANTIATE_TEST_SUITE_P(Kinds, ConnectionSecondRead, ::testing::ValuesIn(s_secondReads), CaseByName());

TEST_F(ConnectionTest, ASilentPeerTimesOutAPendingRead)
{
    const ConnectionPtr connection = connectedConnection();
    std::vector<boost::system::error_code> errors;
    connection->setErrorCallback([&](const boost::system::error_code& error) { errors.push_back(error); });
    Received received;
    // Set after the connection is up, so that the zero timeout cannot end the connect before the
    // read is tested.
    Connection::setTimeout(0);
    connection->read(1, received.callback());

    ASSERT_TRUE(pumpUntil([&] { return !errors.empty(); }));
    EXPECT_EQ(errors, std::vector<boost::system::error_code>{boost::asio::error::timed_out});
    EXPECT_EQ(Connection::scriptErrorValue(errors[0]), 10060);
    EXPECT_EQ(connection->getError(), boost::asio::error::timed_out);
    // A timeout ends the whole connection and not just the read: the peer sees its end close as
    // well.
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
    // No poll runs between the write and the close, so the close itself has to see that the
    // buffered bytes go out before the socket shuts.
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
    // This read is still waiting when the connection closes. Its end must reach neither the error
    // callback nor the read's own.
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
    // Replacing the fixture's socket with an empty one closes the peer's end, after two of the
    // four bytes asked for.
    m_peer = RawSocket();

    ASSERT_TRUE(pumpUntil([&] { return !errors.empty(); }));
    // The two bytes received do not satisfy the read, so they are not delivered; the end of the
    // stream is reported once instead.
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

// Timeouts and cancels map to fixed numbers, while a refused connect keeps the system's
// ECONNREFUSED and a default error code, meaning success, gives 0.
TEST(ConnectionErrors, ScriptsSeeTheirOwnValuesForTimeoutsAndCancels)
{
    EXPECT_EQ(Connection::scriptErrorValue(boost::asio::error::timed_out), 10060);
    EXPECT_EQ(Connection::scriptErrorValue(boost::asio::error::operation_aborted), 995);
    EXPECT_EQ(Connection::scriptErrorValue(boost::asio::error::connection_refused), ECONNREFUSED);
    EXPECT_EQ(Connection::scriptErrorValue(boost::system::error_code()), 0);
}

// A loopback socket of either family on a port the system picks: bound only, so that a connect
// is refused; listening; or listening with its queue full, so that a connect is never answered.
class LoopbackSocket
{
public:
    enum Kind { Refusing, Listening, Silent };

    // Binding to port 0 lets the system choose a free port, and getsockname writes the chosen one
    // back into address. The port has to be read before the filler is set up, since the filler
    // connects to it.
    LoopbackSocket(int family, Kind kind) : m_family(family), m_fd(::socket(family, SOCK_STREAM, 0))
    {
        sockaddr_storage address = loopback(0);
        socklen_t length = family == AF_INET ? sizeof(sockaddr_in) : sizeof(sockaddr_in6);
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), length);
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length);
        // Both address types hold the port in network byte order, hence the conversion; the family
        // decides which of the two layouts is read.
        m_port = ntohs(family == AF_INET ? reinterpret_cast<sockaddr_in&>(address).sin_port
                                         : reinterpret_cast<sockaddr_in6&>(address).sin6_port);
        if (kind == Listening) ::listen(m_fd, 8);
        if (kind == Silent) {
            // a queue of one, taken by a connection nobody accepts: later handshakes get no answer
            ::listen(m_fd, 0);
            // The kernel completes this handshake without an accept. The descriptor is kept open
            // so that the place in the queue stays taken for the life of this object.
            m_filler = ::socket(family, SOCK_STREAM, 0);
            sockaddr_storage self = loopback(m_port);
            ::connect(m_filler, reinterpret_cast<sockaddr*>(&self), length);
        }
    }
    // The object owns its descriptors and closes them in the destructor; a copy would close the
    // same numbers twice.
    LoopbackSocket(const LoopbackSocket&) = delete;
    LoopbackSocket& operator=(const LoopbackSocket&) = delete;
    ~LoopbackSocket()
    {
        // The filler is made for the Silent kind alone; for the others the field is still -1.
        if (m_filler >= 0) ::close(m_filler);
        ::close(m_fd);
    }

    boost::asio::ip::tcp::endpoint endpoint() const
    {
        const boost::asio::ip::address address =
            m_family == AF_INET ? boost::asio::ip::address(boost::asio::ip::address_v4::loopback())
                                : boost::asio::ip::address(boost::asio::ip::address_v6::loopback());
        return {address, m_port};
    }
    uint16 port() const { return m_port; }

private:
    sockaddr_storage loopback(uint16 port) const
    {
        // Zeroed first, so that fields not set below, such as the IPv6 scope, hold no leftover
        // values. The storage type is large enough for either family.
        sockaddr_storage address{};
        if (m_family == AF_INET) {
            auto& v4 = reinterpret_cast<sockaddr_in&>(address);
            v4.sin_family = AF_INET;
            v4.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            v4.sin_port = htons(port);
        } else {
            auto& v6 = reinterpret_cast<sockaddr_in6&>(address);
            v6.sin6_family = AF_INET6;
            v6.sin6_addr = in6addr_loopback;
            v6.sin6_port = htons(port);
        }
        return address;
    }

    int m_family;
    int m_fd;
    int m_filler = -1;
    uint16 m_port = 0;
};

struct EndpointsCase {
    const char* name;
    // Tried in this order; each pair gives the address family and how the socket answers a
    // connect.
    std::vector<std::pair<int, LoopbackSocket::Kind>> sockets;
    // the error the callback hears once when every address failed; none when one connected
    boost::system::error_code error;
};

// A refusal moves on to the next address at once, a silent one after its timer runs out. When none
// connects, the error of the last address is reported: refused then silent gives timed_out.
const EndpointsCase s_endpointsCases[] = {
    {"Ipv6RefusedThenIpv4", {{AF_INET6, LoopbackSocket::Refusing}, {AF_INET, LoopbackSocket::Listening}}, {}},
    {"RefusedThenListening", {{AF_INET, LoopbackSocket::Refusing}, {AF_INET, LoopbackSocket::Listening}}, {}},
    {"SilentThenListening", {{AF_INET, LoopbackSocket::Silent}, {AF_INET, LoopbackSocket::Listening}}, {}},
    {"AllRefused",
     {{AF_INET, LoopbackSocket::Refusing}, {AF_INET6, LoopbackSocket::Refusing}},
     boost::asio::error::connection_refused},
    {"RefusedThenSilent",
     {{AF_INET, LoopbackSocket::Refusing}, {AF_INET, LoopbackSocket::Silent}},
     boost::asio::error::timed_out},
};

class ConnectionEndpoints : public NetFixture, public ::testing::WithParamInterface<EndpointsCase>
{
};

// A name may resolve to several addresses ("localhost" to ::1 first): each is tried in turn with
// a timer of its own.
TEST_P(ConnectionEndpoints, AreTriedInTurnUntilOneConnects)
{
    const EndpointsCase& c = GetParam();
    // long enough for a loopback handshake on a busy machine, short for the one that never comes
    Connection::setTimeout(500);
    // Held by pointer because a LoopbackSocket cannot be copied or moved, and kept until the test
    // ends so that the ports stay bound while the connection tries them.
    std::vector<std::unique_ptr<LoopbackSocket>> sockets;
    std::vector<boost::asio::ip::tcp::endpoint> endpoints;
    for (const auto& [family, kind] : c.sockets) {
        sockets.push_back(std::make_unique<LoopbackSocket>(family, kind));
        endpoints.push_back(sockets.back()->endpoint());
    }
    const ConnectionPtr connection(new Connection);
    std::vector<boost::system::error_code> errors;
    bool connected = false;
    connection->setErrorCallback([&](const boost::system::error_code& error) { errors.push_back(error); });
    connection->connect(endpoints, [&] { connected = true; });

    ASSERT_TRUE(pumpUntil([&] { return connected || !errors.empty(); }));
    // The extra rounds let a second error show up, so the checks below can tell whether the
    // outcome was reported once.
    pumpRounds(3);
    if (c.error) {
        EXPECT_EQ(errors, std::vector<boost::system::error_code>{c.error});
        EXPECT_FALSE(connected);
        EXPECT_FALSE(connection->isConnecting());
    } else {
        // The message is built only when the check fails, so errors[0] is not touched while the
        // list is empty.
        EXPECT_TRUE(errors.empty()) << errors[0].message();
        EXPECT_TRUE(connection->isConnected());
        EXPECT_EQ(connection->getIp(), 0x0100007Fu);
        connection->close();
    }
}

INSTANTIATE_TEST_SUITE_P(Lists, ConnectionEndpoints, ::testing::ValuesIn(s_endpointsCases), CaseByName());

TEST_F(ConnectionTest, TheRemoteAddressOfAnIpv6Peer)
{
    struct Case {
        const char* host;
        int family;
        // An IPv4-mapped address yields its IPv4 part; a true IPv6 address does not fit 32 bits
        // and gives 0 with a log line.
        uint32 ip;
        std::vector<std::string> log;
    } cases[] = {
        // an IPv4 peer reached through an IPv6 socket
        {"::ffff:127.0.0.1", AF_INET, 0x0100007Fu, {}},
        {"::1", AF_INET6, 0u, {"ERROR: Getting remote ip"}},
    };
    for (const Case& c : cases) {
        LoopbackSocket listener(c.family, LoopbackSocket::Listening);
        const ConnectionPtr connection(new Connection);
        bool connected = false;
        // No accept is needed here: the kernel completes the handshake for a listening socket by
        // itself.
        connection->connect(c.host, listener.port(), [&] { connected = true; });
        ASSERT_TRUE(pumpUntil([&] { return connected; })) << c.host;
        // The log keeps growing over the cases, so the comparison below takes just the lines added
        // after this point.
        const int before = static_cast<int>(logLines().size());
        EXPECT_EQ(connection->getIp(), c.ip) << c.host;
        const std::vector<std::string> lines = logLines();
        EXPECT_EQ(std::vector<std::string>(lines.begin() + before, lines.end()), c.log) << c.host;
        connection->close();
    }
}

} // namespace
