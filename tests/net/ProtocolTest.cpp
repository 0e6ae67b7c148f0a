/*
 * Checks the framing of Protocol from both ends: the exact bytes it sends, and what it makes of
 * bytes a raw peer sends it. A frame is a 2-byte size, then an optional 4-byte checksum, then the
 * payload, which under XTEA starts with its own 2-byte inner size and is padded to whole 8-byte
 * blocks. Parameterised cases cover the valid and the refused frames with the switches on and off.
 * The remaining tests cover receive order, script handlers, timeouts, attached and replaced
 * connections, and the key. Network results appear only while the loop is pumped, so tests wait on
 * a condition before they compare.
 */
#include "foundation/stdext/math.h"
#include "support/ByteText.h"
#include "support/CaseNames.h"
#include "support/NetFixture.h"

#include <string>
#include <vector>

namespace
{

// Shared by the protocols under test and the helpers that build peer frames; the expected bytes in
// the wire table depend on it, so a changed key needs a new table.
const xtea::Key s_key = {0x01234567, 0x89ABCDEF, 0xFEDCBA98, 0x76543210};

// A protocol that keeps what it is told, and asks for the next message after each one.
class RecordingProtocol : public Protocol
{
public:
    std::vector<std::string> bodies;
    std::vector<boost::system::error_code> errors;
    bool connected = false;

protected:
    void onConnect() override { connected = true; }
    // Reads to the end of the message and then asks for the next one, so a test calls recv() once
    // and gets every frame that follows.
    void onRecv(const InputMessagePtr& message) override
    {
        std::string body;
        while (!message->eof())
            body += static_cast<char>(message->getU8());
        bodies.push_back(body);
        recv();
    }
    // Records the error and still runs the base handler, so the protocol's own reaction to errors
    // stays part of what is tested.
    void onError(const boost::system::error_code& error) override
    {
        errors.push_back(error);
        Protocol::onError(error);
    }
};
using RecordingProtocolPtr = stdext::shared_object_ptr<RecordingProtocol>;

// Adds the bytes one at a time because addString would put a length in front of them.
OutputMessagePtr messageWith(const std::string& body)
{
    const OutputMessagePtr message(new OutputMessage);
    for (const char c : body)
        message->addU8(static_cast<uint8>(c));
    return message;
}

// An enciphered payload as a peer sends it: inner size, body, zero padding.
std::string xteaPayload(const std::string& body, std::size_t innerSize)
{
    // The inner size is a separate argument so that a test can state one that does not match the
    // body.
    std::string plain = le16(innerSize) + body;
    // Rounds up to whole blocks: 2 + 6 = 8 stays 8, while 2 + 10 = 12 becomes 16. The cipher
    // leaves a partial last block untouched, so the padding has to be added first.
    plain.resize((plain.size() + 7) / 8 * 8, '\0');
    xtea::encipher(reinterpret_cast<uint8*>(plain.data()), plain.size(), s_key);
    return plain;
}

// One body with its full frame, used in both directions: sending the body must give the wire
// bytes, and receiving them must give the body.
struct WireCase {
    const char* name;
    bool checksum;
    bool xtea;
    std::string body;
    std::string wire;
};

// Computed apart from this program: the key above, Adler-32 of RFC 1950, XTEA's reference rounds.
const WireCase s_wireCases[] = {
    {"BothOn", true, true, "hello", std::string("\x0c\x00\x5c\x04\x5d\x11\x30\x82\xba\x35\xaf\xc7\x8d\xb7", 14)},
    {"BothOnTwoBlocks", true, true, "0123456789",
     std::string("\x14\x00\x18\x08\x89\x47\x5e\x68\xf3\x71\xe5\x00\xb1\xe7\xb7\x06\x83\x72\x63\x19\x6e\xd4", 22)},
    {"ChecksumOnly", true, false, "abc",
     std::string("\x07\x00\x27\x01\x4d\x02"
                 "abc",
                 9)},
    {"XteaOnly", false, true, "hello", std::string("\x08\x00\x30\x82\xba\x35\xaf\xc7\x8d\xb7", 10)},
    {"BothOffEmpty", false, false, "", std::string("\x00\x00", 2)},
};

class ProtocolTest : public NetFixture
{
protected:
    void SetUp() override
    {
        NetFixture::SetUp();
        g_lua.registerClass<RecordingProtocol, Protocol>();
    }

    // A protocol connected to the listener, with the peer's end.
    RecordingProtocolPtr connected(bool checksum, bool xtea)
    {
        const RecordingProtocolPtr protocol(new RecordingProtocol);
        // The key is set even when XTEA stays off; only the switch decides whether it is used. Key
        // and switches are in place before the connect, so they hold from the first frame.
        protocol->setXteaKey(s_key[0], s_key[1], s_key[2], s_key[3]);
        if (checksum) protocol->enableChecksum();
        if (xtea) protocol->enableXteaEncryption();
        // EXPECT and not ASSERT, because a fatal assertion can only be used in a function that
        // returns void.
        EXPECT_TRUE(connectPeer([&](uint16 port) { protocol->connect("127.0.0.1", port); },
                                [&] { return protocol->connected; }));
        return protocol;
    }
};

class ProtocolWire : public ProtocolTest, public ::testing::WithParamInterface<WireCase>
{
};

TEST_P(ProtocolWire, SendsTheExactFrame)
{
    const WireCase& c = GetParam();
    const RecordingProtocolPtr protocol = connected(c.checksum, c.xtea);
    const OutputMessagePtr message = messageWith(c.body);
    protocol->send(message);
    // The message is empty again as soon as send() returns, before the peer has read anything, so
    // the caller may fill it anew for the next frame.
    EXPECT_EQ(message->getMessageSize(), 0u);
    EXPECT_EQ(message->getWritePos(), 8u);

    EXPECT_EQ(m_peer.receive(c.wire.size()), c.wire);
    protocol->disconnect();
}

TEST_P(ProtocolWire, ReceivesTheExactFrame)
{
    const WireCase& c = GetParam();
    const RecordingProtocolPtr protocol = connected(c.checksum, c.xtea);
    protocol->recv();
    // Two frames in one piece show that reading stops at the frame's end and leaves the second for
    // the recv() made in onRecv. In the case with an empty body, each frame of size 0 still
    // delivers a message.
    m_peer.sendAll(c.wire + c.wire);
    ASSERT_TRUE(pumpUntil([&] { return protocol->bodies.size() == 2; }));
    EXPECT_EQ(protocol->bodies, (std::vector<std::string>{c.body, c.body}));
    EXPECT_TRUE(logLines().empty());
    protocol->disconnect();
}

INSTANTIATE_TEST_SUITE_P(Frames, ProtocolWire, ::testing::ValuesIn(s_wireCases), CaseByName());

// A frame to be refused, with the complete log it must cause, line by line and in order.
struct HostileCase {
    const char* name;
    bool checksum;
    bool xtea;
    std::string wire;
    std::vector<std::string> log;
};

// The tails of the logged errors name the C++ function that reported them, so the cases also pin
// down at which stage a frame was refused.
const std::string s_recvData = "\nat:\n\t[C++]: Protocol::internalRecvData";
const std::string s_recvHeader = "\nat:\n\t[C++]: Protocol::internalRecvHeader";
const std::string s_decrypt = "\nat:\n\t[C++]: Protocol::xteaDecrypt";

// Each frame breaks one rule. The checksum starts with 0x28 where "abc" gives 0x27; 12 bytes are
// no whole number of blocks; an inner size of 7 claims more than the 8 - 2 = 6 bytes behind it. A
// payload of 0 has no inner size to read, and 3 bytes cannot hold a 4-byte checksum. The last two
// announce more than the buffer takes, 65529 being one above the largest, and are refused on the
// size alone, before any body comes.
const HostileCase s_hostileCases[] = {
    {"WrongChecksum",
     true,
     false,
     std::string("\x07\x00\x28\x01\x4d\x02"
                 "abc",
                 9),
     {"ERROR: got a network message with invalid checksum" + s_recvData}},
    {"PartialXteaBlock",
     false,
     true,
     le16(12) + std::string(12, 'x'),
     {"ERROR: invalid encrypted network message" + s_decrypt, "ERROR: failed to decrypt message" + s_recvData}},
    {"DecryptedLengthPastThePayload",
     false,
     true,
     le16(8) + xteaPayload("abcdef", 7),
     {"ERROR: invalid decrypted network message" + s_decrypt, "ERROR: failed to decrypt message" + s_recvData}},
    {"EmptyXteaPayload", false, true, le16(0), {"ERROR: InputMessage eof reached" + s_recvData}},
    {"TooShortForTheChecksum", true, false, le16(3) + "abc", {"ERROR: InputMessage eof reached" + s_recvData}},
    {"LargerThanTheBufferWithBothHeaders",
     true,
     true,
     le16(65535),
     {"ERROR: InputMessage max buffer size reached" + s_recvHeader}},
    {"LargerThanTheBufferWithoutHeaders",
     false,
     false,
     le16(65529),
     {"ERROR: InputMessage max buffer size reached" + s_recvHeader}},
};

class ProtocolHostile : public ProtocolTest, public ::testing::WithParamInterface<HostileCase>
{
};

// No sound peer sends any of these: each is logged, delivers nothing and ends the connection.
TEST_P(ProtocolHostile, IsLoggedAndDeliversNothing)
{
    const HostileCase& c = GetParam();
    const RecordingProtocolPtr protocol = connected(c.checksum, c.xtea);
    protocol->recv();
    m_peer.sendAll(c.wire);
    ASSERT_TRUE(pumpUntil([&] { return logLines().size() >= c.log.size(); }));
    // The wait ends once the expected number of lines is there; a few more rounds give a surplus
    // line or a second error the chance to show up.
    pumpRounds(3);

    EXPECT_EQ(logLines(), c.log);
    EXPECT_TRUE(protocol->bodies.empty());
    const auto badMessage = boost::system::errc::make_error_code(boost::system::errc::bad_message);
    // Whatever rule was broken, the protocol hears of it once, as bad_message.
    EXPECT_EQ(protocol->errors, std::vector<boost::system::error_code>{badMessage});
    EXPECT_FALSE(protocol->getConnection());
    EXPECT_TRUE(m_peer.waitForClose());
}

INSTANTIATE_TEST_SUITE_P(Frames, ProtocolHostile, ::testing::ValuesIn(s_hostileCases), CaseByName());

TEST_F(ProtocolTest, TheInnerSizeCutsThePaddingOff)
{
    const RecordingProtocolPtr protocol = connected(false, true);
    protocol->recv();
    // Both payloads hold the same six letters in one block. The second states an inner size of 3,
    // so "def" is dropped like padding.
    m_peer.sendAll(le16(8) + xteaPayload("abcdef", 6) + le16(8) + xteaPayload("abcdef", 3));
    ASSERT_TRUE(pumpUntil([&] { return protocol->bodies.size() == 2; }));
    EXPECT_EQ(protocol->bodies, (std::vector<std::string>{"abcdef", "abc"}));
    protocol->disconnect();
}

TEST_F(ProtocolTest, TheLargestFrameTheBufferTakesIsDelivered)
{
    const RecordingProtocolPtr protocol = connected(false, false);
    protocol->recv();
    // 65528 is the 65536-byte buffer without its 8 header bytes; one byte more is among the
    // refused frames above.
    const std::string body(65528, 'q');
    m_peer.sendAll(le16(body.size()) + body);
    ASSERT_TRUE(pumpUntil([&] { return protocol->bodies.size() == 1; }));
    EXPECT_TRUE(protocol->bodies[0] == body);
    protocol->disconnect();
}

TEST_F(ProtocolTest, ASecondReceiveWhileOneIsPendingIsRefused)
{
    const RecordingProtocolPtr protocol = connected(true, false);
    protocol->recv();
    const std::string body = std::string(3000, 'b');
    const uint32 checksum = stdext::adler32(reinterpret_cast<const uint8*>(body.data()), 3000);
    // Only the size is sent, 3000 + 4 for the checksum, which leaves the first receive halfway
    // through its frame.
    m_peer.sendAll(le16(body.size() + 4));
    pumpRounds(5);
    // the size is in, the body is awaited: the message must stay as it is
    protocol->recv();
    EXPECT_EQ(logLines(),
              std::vector<std::string>{"ERROR: a receive is already pending\nat:\n\t[C++]: Protocol::recv"});

    // The first receive must still finish: had the refused call reset the message, the checksum
    // and body would not be read as the rest of this frame.
    m_peer.sendAll(le32(checksum) + body);
    ASSERT_TRUE(pumpUntil([&] { return protocol->bodies.size() == 1; }));
    EXPECT_TRUE(protocol->bodies[0] == body);
    EXPECT_EQ(logLines().size(), 1u);
    protocol->disconnect();
}

TEST_F(ProtocolTest, TwoProtocolsTalkThroughTheScriptServer)
{
    // Port 0 lets the system choose a free one, which getPort() then tells the client.
    const ServerPtr server = Server::create(0, "");
    ASSERT_TRUE(server);
    expose(server, "server", "server.onAccept = function(self, connection, text, value) accepted = connection end");
    server->acceptNext();

    const RecordingProtocolPtr client(new RecordingProtocol);
    const RecordingProtocolPtr host(new RecordingProtocol);
    for (const RecordingProtocolPtr& protocol : {client, host}) {
        protocol->setXteaKey(s_key[0], s_key[1], s_key[2], s_key[3]);
        protocol->enableChecksum();
        protocol->enableXteaEncryption();
    }
    client->connect("127.0.0.1", server->getPort());
    // Both ends have to be ready, and either may be first: the client's connect can complete
    // before the script has been given the accepted connection.
    ASSERT_TRUE(pumpUntil([&] { return client->connected && bool(global<ConnectionPtr>("accepted")); }));
    host->setConnection(global<ConnectionPtr>("accepted"));
    EXPECT_TRUE(host->isConnected());

    host->recv();
    client->recv();
    client->send(messageWith("ping from the client"));
    ASSERT_TRUE(pumpUntil([&] { return host->bodies.size() == 1; }));
    // Two sends with no wait between them must arrive whole and in order, the second one being far
    // larger than the first.
    host->send(messageWith("pong"));
    host->send(messageWith(std::string(40000, 'p')));
    ASSERT_TRUE(pumpUntil([&] { return client->bodies.size() == 2; }));

    EXPECT_EQ(host->bodies, std::vector<std::string>{"ping from the client"});
    EXPECT_EQ(client->bodies[0], "pong");
    EXPECT_TRUE(client->bodies[1] == std::string(40000, 'p'));
    EXPECT_TRUE(logLines().empty());

    client->disconnect();
    host->disconnect();
    server->close();
    // The script globals hold references too, so they are cleared for the objects to be released.
    run("accepted = nil server = nil");
}

TEST_F(ProtocolTest, AnAttachedConnectionReportsItsErrorsToTheProtocol)
{
    const ServerPtr server = Server::create(0, "");
    ASSERT_TRUE(server);
    expose(server, "server", "server.onAccept = function(self, connection, text, value) accepted = connection end");
    server->acceptNext();
    RawSocket client = RawSocket::connectTo(server->getPort());
    ASSERT_TRUE(pumpUntil([&] { return bool(global<ConnectionPtr>("accepted")); }));

    const RecordingProtocolPtr host(new RecordingProtocol);
    host->setConnection(global<ConnectionPtr>("accepted"));
    host->recv();
    // the peer leaves: the protocol hears of it and lets the connection go
    client = RawSocket();
    ASSERT_TRUE(pumpUntil([&] { return !host->errors.empty(); }));
    // A peer that leaves between frames is reported as plain end of file, without a log line,
    // unlike a malformed frame.
    EXPECT_EQ(host->errors, std::vector<boost::system::error_code>{boost::asio::error::eof});
    EXPECT_FALSE(host->getConnection());
    EXPECT_TRUE(logLines().empty());

    server->close();
    run("accepted = nil server = nil");
}

TEST_F(ProtocolTest, ScriptsAreToldOfTheConnectionAndEachMessage)
{
    const ProtocolPtr protocol(new Protocol);
    // The handler adds the result of comparing self with p to its entry, so "connecttrue" shows
    // that the script is given the very object it already knows.
    expose(protocol, "p",
           "events = {} "
           "p.onConnect = function(self) events[#events + 1] = 'connect' .. tostring(self == p) end "
           "p.onRecv = function(self, message) events[#events + 1] = 'recv' received = message end");
    ASSERT_TRUE(connectPeer([&](uint16 port) { protocol->connect("127.0.0.1", port); },
                            [&] { return protocol->isConnected(); }));
    protocol->recv();
    // Two frames, 2 + 3 and 2 + 1 bytes, are sent at once, but recv() was called only once, so
    // just the first is handed over.
    m_peer.sendAll(std::string("\x03\x00"
                               "xyz"
                               "\x01\x00"
                               "w",
                               8));

    ASSERT_TRUE(pumpUntil([&] { return bool(global<InputMessagePtr>("received")); }));
    // the handler did not ask for the next message: it stays unread
    pumpRounds(5);
    EXPECT_EQ(global<std::vector<std::string>>("events"), (std::vector<std::string>{"connecttrue", "recv"}));
    const InputMessagePtr message = global<InputMessagePtr>("received");
    // The message is still unread when the handler has returned, and its 3 bytes do not include
    // the frame's size field.
    EXPECT_EQ(message->getUnreadSize(), 3u);
    EXPECT_EQ(message->getU8(), 'x');
    protocol->disconnect();
    run("received = nil p = nil");
}

TEST_F(ProtocolTest, ScriptsSeeATimeoutAsTheirTimeoutValue)
{
    const ProtocolPtr protocol(new Protocol);
    expose(protocol, "p", "p.onError = function(self, text, value) errorText = text errorValue = value end");
    ASSERT_TRUE(connectPeer([&](uint16 port) { protocol->connect("127.0.0.1", port); },
                            [&] { return protocol->isConnected(); }));
    // Comes after the connect, which would otherwise run under the zero timeout as well.
    Connection::setTimeout(0);
    protocol->recv();

    ASSERT_TRUE(pumpUntil([&] { return global<int>("errorValue") != 0; }));
    EXPECT_EQ(global<int>("errorValue"), 10060);
    EXPECT_EQ(global<std::string>("errorText"), boost::system::error_code(boost::asio::error::timed_out).message());
    EXPECT_FALSE(protocol->getConnection());
    EXPECT_TRUE(m_peer.waitForClose());
    run("p = nil");
}

TEST_F(ProtocolTest, ConnectingAgainClosesTheConnectionItReplaces)
{
    const RecordingProtocolPtr protocol = connected(false, false);
    RawListener second;
    // Cleared so that the wait below is met by the second connect and not by the flag left from
    // the first.
    protocol->connected = false;
    protocol->connect("127.0.0.1", second.port());
    RawSocket secondPeer = second.accept();
    ASSERT_TRUE(pumpUntil([&] { return protocol->connected; }));

    EXPECT_TRUE(m_peer.waitForClose());
    // Replacing a connection is no failure: the old peer sees it close, but the protocol is told
    // of no error.
    EXPECT_TRUE(protocol->errors.empty());
    EXPECT_TRUE(protocol->isConnected());
    protocol->disconnect();
}

TEST_F(ProtocolTest, WithoutAConnectionSendOnlyResetsTheMessage)
{
    const ProtocolPtr protocol(new Protocol);
    protocol->enableChecksum();
    const OutputMessagePtr message = messageWith("data");
    // The caller can reuse the message whether or not it was sent, so the reset must not depend on
    // a connection.
    protocol->send(message);
    EXPECT_EQ(message->getMessageSize(), 0u);
    protocol->recv();
    EXPECT_FALSE(protocol->isConnected());
    EXPECT_FALSE(protocol->isConnecting());
}

TEST_F(ProtocolTest, EnciphersAndDeciphersAMessageWithItsKey)
{
    const ProtocolPtr protocol(new Protocol);
    const OutputMessagePtr output = messageWith("round trip");
    protocol->xteaEncrypt(output);
    // 2 for the inner size + 10 letters = 12, padded to 16. The two cipher calls work on the
    // message directly, so neither the switch nor a connection is needed.
    EXPECT_EQ(output->getMessageSize(), 16u);

    const InputMessagePtr input(new InputMessage);
    input->setBuffer(output->getBuffer());
    ASSERT_TRUE(protocol->xteaDecrypt(input));
    EXPECT_EQ(input->getUnreadSize(), 10u);
    // Deciphering moves the reading past the inner size and cuts the padding, but the 2 size bytes
    // remain at the front of the buffer.
    EXPECT_EQ(input->getBuffer().substr(2), "round trip");
}

TEST(ProtocolKey, StartsRandomAndDiffersPerProtocol)
{
    const ProtocolPtr first(new Protocol);
    const ProtocolPtr second(new Protocol);
    EXPECT_NE(first->getXteaKey(), second->getXteaKey());
    EXPECT_NE(first->getXteaKey(), std::vector<int>(4, 0));

    const std::vector<int> before = first->getXteaKey();
    first->generateXteaKey();
    EXPECT_NE(first->getXteaKey(), before);
}

TEST(ProtocolKey, ScriptsSeeTheKeyWordsAsSignedIntegers)
{
    const ProtocolPtr protocol(new Protocol);
    protocol->setXteaKey(0xFFFFFFFF, 1, 0x80000000, 0x7FFFFFFF);
    // The words keep their 32 bits and are only read as signed, so 0xFFFFFFFF becomes -1. The
    // smallest int is written as a difference because 2147483648 does not fit an int before the
    // minus is applied.
    EXPECT_EQ(protocol->getXteaKey(), (std::vector<int>{-1, 1, -2147483647 - 1, 2147483647}));
}

} // namespace
