/*
 * Drives a client login against a local test peer and checks the bytes that reach it, for protocol
 * versions with and without a checksum, a server challenge and a key in the block. The helpers log
 * in, send a challenge where the version waits for one and hand back the decrypted block. A small
 * reader then walks it field by field, so a field of the wrong size shifts what is read after it.
 * Order matters: choose the version, log in, set the peer's checksum flag, send the challenge,
 * then receive.
 */
#include "game/session/SessionFixture.h"
#include "net/RsaTestKey.h"
#include "support/CaseNames.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

// The login packet as the server takes it apart: its head, the block (decrypted with the test
// key's private half), and what the key it carries does afterwards.
namespace
{

class ProtocolGameLogin : public SessionFixture
{
protected:
    void SetUp() override
    {
        SessionFixture::SetUp();
        installRsaTestKey();
    }

    // the frame of the first message the server sends: with its size field from 841 on
    std::string firstMessage(const std::string& body)
    {
        // Depends on the version the game has now, so choose that before framing. At 860 the
        // six-byte challenge goes out as 06 00 and its six bytes; at 840 it goes out alone.
        return g_game.getClientVersion() > 840 ? le16(uint16(body.size())) + body : body;
    }

    static std::string challenge(uint32 timestamp, uint8 random)
    {
        return "\x1F" + le32(timestamp) + std::string(1, char(random));
    }

    // A reader over bytes that says what it failed at.
    struct Reader {
        std::string bytes;
        // A test can give a starting offset as the second value: 1 passes the block's leading zero
        // byte, 18 passes that byte, the 16 key bytes and the zero after them.
        std::size_t at = 0;
        uint32 number(int width)
        {
            // Little-endian, and it stops where the bytes end: with a single byte 05 left,
            // number(4) gives 5.
            uint32 value = 0;
            for (int i = 0; i < width && at < bytes.size(); ++i)
                value |= uint32(uint8(bytes[at++])) << (8 * i);
            return value;
        }
        std::string text()
        {
            const std::size_t length = number(2);
            std::string value = bytes.substr(std::min(at, bytes.size()), length);
            // Advances by the stated length even if fewer bytes were left, so the position can
            // pass the end. substr throws for a start beyond the size, hence the clamped start
            // here and in rest().
            at += length;
            return value;
        }
        std::string rest() const { return bytes.substr(std::min(at, bytes.size())); }
    };

    // Logs in at 860, with the script's extended data, and sends the challenge.
    void challengeWithExtendedData(const std::string& data)
    {
        // data is pasted into the script as a Lua expression, so text needs its own quotes. The
        // function must be in place before the challenge goes out, because the block is built in
        // reply to it.
        useVersion(860);
        ASSERT_TRUE(loginToPeer());
        exposeProtocol();
        run("function protocol:getLoginExtendedData() return " + data + " end");
        m_peer.checksum = true;
        ASSERT_TRUE(m_peer.send(firstMessage(challenge(1, 2))));
    }

    // logs in and returns the decrypted block of the login packet that arrives
    std::string loginBlock(int version, const std::string& account = "40123")
    {
        useVersion(version);
        EXPECT_TRUE(loginToPeer(account));
        m_peer.checksum = g_game.getFeature(Qrv::GameChecksum);
        if (g_game.getFeature(Qrv::GameLoginChallenge)) m_peer.send(firstMessage(challenge(7, 9)));
        return blockOf(m_peer.receive().value_or(""));
    }
};

struct LoginCase {
    std::string name;
    int version;
    bool checksum;
    bool challenge;
    bool encrypted;
    bool accountAsText;
};

std::ostream& operator<<(std::ostream& out, const LoginCase& c)
{
    return out << c.name;
}

const LoginCase LoginCases[] = {
    {"v760_clear_block_numbered_account", 760, false, false, false, false},
    {"v840_checksum_and_account_text", 840, true, false, true, true},
    {"v860_challenge_first", 860, true, true, true, true},
    {"v1000_client_version_in_the_head", 1000, true, true, true, true},
};

class LoginPacket : public ProtocolGameLogin, public testing::WithParamInterface<LoginCase>
{
};

TEST_P(LoginPacket, CarriesItsFieldsAndThenTheKeyBothWays)
{
    const LoginCase& c = GetParam();
    useVersion(c.version);
    ASSERT_TRUE(loginToPeer());
    m_peer.checksum = c.checksum;
    if (c.challenge) {
        // nothing goes out before the server's challenge
        EXPECT_TRUE(m_peer.quiet());
        ASSERT_TRUE(m_peer.send(firstMessage(challenge(0x01020304, 0xAB))));
    }

    const std::string frame = m_peer.receiveFrame();
    // One byte and two 16-bit numbers make 5; from version 980 a 32-bit version and one more byte
    // make it 10. So 860 gives 4 + 5 + 128 = 137 bytes, and 760, without a checksum, 133.
    const std::size_t head = c.version > 979 ? 10 : 5;
    ASSERT_EQ(frame.size(), (c.checksum ? 4u : 0u) + head + 128u);
    std::string body = frame;
    if (c.checksum) {
        body = frame.substr(4);
        EXPECT_EQ(Reader{frame}.number(4), GamePeer::adlerOf(body));
    }
    Reader packet{body};
    EXPECT_EQ(packet.number(1), 10u);
    EXPECT_EQ(packet.number(2), 11u);
    EXPECT_EQ(packet.number(2), uint32(c.version));
    if (c.version > 979) {
        EXPECT_EQ(packet.number(4), uint32(c.version));
        EXPECT_EQ(packet.number(1), 0u);
    }

    Reader block{blockOf(body)};
    EXPECT_EQ(block.number(1), 0u);
    if (c.encrypted) {
        // The key is stepped over here; keyOf takes it later from the whole block, which reading
        // leaves intact.
        block.at += 16;
        EXPECT_EQ(block.number(1), 0u);
    }
    EXPECT_EQ(c.accountAsText ? block.text() : std::to_string(block.number(4)), "40123");
    EXPECT_EQ(block.text(), "Hero");
    EXPECT_EQ(block.text(), Password);
    if (c.challenge) {
        EXPECT_EQ(block.number(4), 0x01020304u);
        EXPECT_EQ(block.number(1), 0xABu);
    }
    EXPECT_EQ(block.rest(), std::string(block.rest().size(), '\0'));

    if (c.encrypted) m_peer.xtea = keyOf(block.bytes);
    // the server's next message is read with the key, and the client's next is sent with it
    exposeProtocol();
    run("seen = {} function protocol:onOpcode(opcode, msg) seen[#seen + 1] = opcode .. ':' .. msg:getU8() "
        "return true end");
    // After a challenge this is the server's second message, so it goes without the size field
    // that firstMessage may add. In the other cases it is the first.
    ASSERT_TRUE(m_peer.send(c.challenge ? "\x05\x06" : firstMessage("\x05\x06")));
    ASSERT_TRUE(pumpUntil([&] { return evalString("#seen") == "1"; }));
    EXPECT_EQ(evalString("seen[1]"), "5:6");
    const OutputMessagePtr logout(new OutputMessage);
    logout->addU8(20);
    g_game.getProtocolGame()->send(logout);
    EXPECT_EQ(m_peer.receive(), std::optional<std::string>("\x14"));

    const std::vector<std::string> warnings = {"WARNING: login block sent unencrypted (client version 760)"};
    EXPECT_EQ(logLines(), c.encrypted ? std::vector<std::string>() : warnings);
    EXPECT_TRUE(logHides(Password));
}

INSTANTIATE_TEST_SUITE_P(Versions, LoginPacket, testing::ValuesIn(LoginCases), CaseByName());

struct AccountCase {
    std::string name;
    std::string account;
    uint32 number;
};

std::ostream& operator<<(std::ostream& out, const AccountCase& c)
{
    return out << c.name;
}

// 4294967295 is the highest 32-bit value, and one more gives 0 rather than being held at that
// maximum. Trailing letters spoil the whole name: 12ab gives 0, not 12.
const AccountCase AccountCases[] = {
    {"decimal", "40123", 40123},
    {"highest", "4294967295", 4294967295u},
    {"past_32_bits", "4294967296", 0},
    {"letters", "hero", 0},
    {"digits_then_letters", "12ab", 0},
    {"signed", "-5", 0},
    {"empty", "", 0},
};

class AccountNumber : public ProtocolGameLogin, public testing::WithParamInterface<AccountCase>
{
};

TEST_P(AccountNumber, IsTheNameAsAnUnsignedDecimalOrZero)
{
    // Version 760 writes the account as four bytes after the leading zero. Reading Hero next shows
    // that four were used, however long the name was.
    Reader block{loginBlock(760, GetParam().account), 1};
    EXPECT_EQ(block.number(4), GetParam().number);
    EXPECT_EQ(block.text(), "Hero");
}

INSTANTIATE_TEST_SUITE_P(Names, AccountNumber, testing::ValuesIn(AccountCases), CaseByName());

TEST_F(ProtocolGameLogin, ExtendedDataFollowsTheChallengeInsideTheBlock)
{
    challengeWithExtendedData("'lang=de'");
    const std::string body = m_peer.receive().value_or("");
    ASSERT_EQ(body.size(), 133u);
    Reader block{blockOf(body), 18};
    EXPECT_EQ(block.text(), "40123");
    EXPECT_EQ(block.text(), "Hero");
    EXPECT_EQ(block.text(), Password);
    block.at += 5;
    EXPECT_EQ(block.text(), "lang=de");
    EXPECT_EQ(block.rest(), std::string(block.rest().size(), '\0'));
}

// Of the 51 bytes, 18 come before the account, 7 hold it, 6 the character name, 5 the challenge
// and 2 the length of the extended data, which leaves 13 for the password with its length. 51 + 78
// is 129, against a block of 128.
TEST_F(ProtocolGameLogin, ABlockPastTheKeyIsNeverSentAndTheSessionEnds)
{
    // 51 bytes of fields before it and its length: one byte more than the key holds
    challengeWithExtendedData("string.rep('x', 78)");
    EXPECT_TRUE(m_peer.waitForClose());
    EXPECT_EQ(events(), std::vector<std::string>{"onLoginError(login block larger than the RSA key)"});
    EXPECT_FALSE(g_game.isLogging());
    EXPECT_THAT(logLines(), testing::Contains(testing::StartsWith("ERROR: login block larger than the RSA key")));
    EXPECT_TRUE(logHides(Password));

    // the session is over: a new login is accepted
    g_game.loginWorld("1", Password, "World", "127.0.0.1", m_listener.port(), "Hero");
    EXPECT_TRUE(g_game.isLogging());
}

TEST_F(ProtocolGameLogin, TheLongestBlockThatFitsIsSent)
{
    // 51 bytes of fields before it and its length: the block fills the key exactly
    challengeWithExtendedData("string.rep('x', 77)");
    const std::string body = m_peer.receive().value_or("");
    ASSERT_EQ(body.size(), 133u);
    EXPECT_EQ(blockOf(body).back(), 'x');
}

TEST_F(ProtocolGameLogin, EveryLoginDrawsItsOwnKey)
{
    const std::string first = loginBlock(860);
    // The first session is ended and its close awaited, so that the second block comes from a new
    // connection.
    g_game.processDisconnect();
    ASSERT_TRUE(m_peer.waitForClose());
    const std::string second = loginBlock(860);
    ASSERT_EQ(first.size(), 128u);
    ASSERT_EQ(second.size(), 128u);
    // loginBlock sends the same challenge, 7 and 9, both times, so it cannot be what makes the
    // blocks differ.
    EXPECT_NE(keyOf(first), keyOf(second));
    // the rest of the block is the same
    EXPECT_EQ(first.substr(18), second.substr(18));
}

} // namespace
