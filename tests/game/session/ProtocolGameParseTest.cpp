/*
 * Drives the reading of received messages at two levels. ProtocolGameParse calls parseMessage
 * directly on a protocol of its own, with a Lua function deciding which opcodes are consumed.
 * FirstMessage logs in to a test peer instead and sends over the connection, so frames, the size
 * field, closing and sending are covered as well. In both, the script notes opcodes in the global
 * table seen, and its function has to be installed before the first message is read.
 */
#include "foundation/RenderProfile.h"
#include "game/session/SessionFixture.h"
#include "net/RsaTestKey.h"
#include "support/CaseNames.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

// Received messages read as runs of opcodes: the script hook first, then the dispatch table;
// what cannot be read ends the message with one line.
namespace
{

class ProtocolGameParse : public SessionFixture
{
protected:
    void SetUp() override
    {
        SessionFixture::SetUp();
        installRsaTestKey();
        useVersion(860);
        // The scripts define onOpcode on this object, so it has to be a global before hook() or a
        // test runs its Lua.
        setGlobalObject("protocol", m_protocol);
        run("seen = {}");
    }

    // the script records every opcode offered; handler decides what it does then
    void hook(const std::string& handler)
    {
        // The handler is Lua source pasted in behind the recording, so an opcode is noted whatever
        // the handler then does. A true return consumes the opcode.
        run("function protocol:onOpcode(opcode, msg) seen[#seen + 1] = opcode " + handler + " end");
    }

    // Gives the opcodes in the order offered, as in "31 12", and an empty string if there were
    // none.
    std::string seen() { return evalString("table.concat(seen, ' ')"); }

    const ProtocolGamePtr m_protocol{new ProtocolGame};
};

TEST_F(ProtocolGameParse, AConsumedOpcodeLeavesTheRestToBeReadAsOpcodes)
{
    // The script consumes without reading, so only the opcode byte is gone each time and 7 and 8
    // are offered as opcodes in their turn.
    hook("return true");
    m_protocol->parseMessage(messageOf(bytes({100, 7, 8})));
    EXPECT_EQ(seen(), "100 7 8");
    EXPECT_EQ(logLines(), std::vector<std::string>());
}

TEST_F(ProtocolGameParse, WhatAScriptReadsIsReadAgainWhenItDoesNotConsume)
{
    // the challenge is read whole by the parser, although the script read its first bytes
    hook("if opcode == 31 then msg:getU32() end return false");
    // The challenge takes five bytes, of which the script has read four. The read position is put
    // back before the parser starts, so it reads 1 to 5 and finds 12 as the next opcode, with 9
    // left unread. Without that step it would go on at 5.
    m_protocol->parseMessage(messageOf(bytes({31, 1, 2, 3, 4, 5, 12, 9})));
    EXPECT_EQ(seen(), "31 12");
    EXPECT_EQ(logLines(), std::vector<std::string>{"ERROR: ProtocolGame parse message exception (1 bytes unread, last "
                                                   "opcode is 12, prev opcode is 31): unhandled opcode 12"});
}

// The log field holds only what follows the text common to all these errors.
struct BrokenCase {
    std::string name;
    std::string message;
    std::string log;
};

std::ostream& operator<<(std::ostream& out, const BrokenCase& c)
{
    return out << c.name;
}

// Opcode 31 uses up five bytes, so in the second case 12 is the last byte and 0 remain. In the cut
// record the four-byte read fails without taking anything, which leaves 2 unread. Opcode 255 shows
// that the byte is read unsigned.
const BrokenCase BrokenCases[] = {
    {"unhandled_first", bytes({12, 1, 2, 3}),
     "(3 bytes unread, last opcode is 12, prev opcode is -1): unhandled opcode 12"},
    {"unhandled_after_a_parsed_one", bytes({31, 1, 2, 3, 4, 5, 12}),
     "(0 bytes unread, last opcode is 12, prev opcode is 31): unhandled opcode 12"},
    {"unhandled_last_byte", bytes({255}),
     "(0 bytes unread, last opcode is 255, prev opcode is -1): unhandled opcode 255"},
    {"record_cut_short", bytes({31, 1, 2}),
     "(2 bytes unread, last opcode is 31, prev opcode is -1): InputMessage eof reached"},
};

class BrokenMessage : public ProtocolGameParse, public testing::WithParamInterface<BrokenCase>
{
};

// No onOpcode is defined here, so the messages go straight to the dispatch table.
TEST_P(BrokenMessage, EndsWithOneLineAndDropsTheRest)
{
    m_protocol->parseMessage(messageOf(GetParam().message));
    EXPECT_EQ(logLines(), std::vector<std::string>{"ERROR: ProtocolGame parse message exception " + GetParam().log});
}

INSTANTIATE_TEST_SUITE_P(Messages, BrokenMessage, testing::ValuesIn(BrokenCases), CaseByName());

TEST_F(ProtocolGameParse, AnEmptyMessageIsNothingToRead)
{
    hook("return true");
    // With no byte there is no opcode either: the script is not asked and no error about a missing
    // end is logged.
    m_protocol->parseMessage(messageOf(""));
    EXPECT_EQ(seen(), "");
    EXPECT_EQ(logLines(), std::vector<std::string>());
}

TEST_F(ProtocolGameParse, TheFirstGameOpcodeStartsTheGameOnceEvenWhenConsumed)
{
    hook("return true");
    // Opcode 50 starts the game although the script consumes it. Neither 51 nor the later message
    // with 100 may raise the event again.
    m_protocol->parseMessage(messageOf(bytes({50, 51})));
    EXPECT_TRUE(g_game.isOnline());
    m_protocol->parseMessage(messageOf(bytes({100})));
    EXPECT_EQ(events(), std::vector<std::string>{"onGameStart()"});
    EXPECT_EQ(seen(), "50 51 100");
}

TEST_F(ProtocolGameParse, WithThePendingLoginNoOpcodeStartsTheGame)
{
    hook("return true");
    // Has to come after SetUp chose the version and before the message is read. The opcodes are
    // consumed as usual, but the game stays offline.
    g_game.enableFeature(Qrv::GameLoginPending);
    m_protocol->parseMessage(messageOf(bytes({100, 200})));
    EXPECT_FALSE(g_game.isOnline());
    EXPECT_EQ(events(), std::vector<std::string>());
}

TEST_F(ProtocolGameParse, ABrokenHookIsReportedAndTheParserGoesOn)
{
    run("function protocol:onOpcode(opcode, msg) error('hook failed') end");
    // A script error counts as not consumed, so 12 goes on to the dispatch table, which rejects
    // it. That gives two lines, the script's first.
    m_protocol->parseMessage(messageOf(bytes({12})));
    const std::vector<std::string> lines = logLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_THAT(lines[0], testing::HasSubstr("hook failed"));
    EXPECT_THAT(lines[1], testing::HasSubstr("unhandled opcode 12"));
}

TEST_F(ProtocolGameParse, WithTheRenderProfileEachOpcodeIsTimed)
{
    using namespace RenderProfile;
    // Consumes everything except 12, which then fails in the dispatch table.
    hook("return opcode ~= 12");
    // While the profile is disabled, handled opcodes must leave its counter at 0.
    m_protocol->parseMessage(messageOf(bytes({5, 6})));
    EXPECT_EQ(g_renderProfile.stats.opcodes, 0u);

    g_renderProfile.enabled = true;
    // the opcode that ends the message in an error is timed too
    m_protocol->parseMessage(messageOf(bytes({5, 200, 12})));
    // The results are copied out first, because the record is global and is reset before the
    // checks so that later tests find it disabled.
    const uint32 timed = g_renderProfile.stats.opcodes;
    const std::string slowest = g_renderProfile.intervalSlowest[SlowestOpcode].name;
    const std::string frameSlowest = g_renderProfile.frameSlowest[SlowestOpcode].name;
    g_renderProfile = Record();
    EXPECT_EQ(timed, 3u);
    // Which opcode took longest depends on the run, so each of the three is accepted. The name
    // gives the number in decimal and in hex, 200 being 0xC8.
    EXPECT_THAT(slowest, testing::AnyOf("opcode 5 (0x05)", "opcode 200 (0xC8)", "opcode 12 (0x0C)"));
    EXPECT_EQ(frameSlowest, slowest);
}

// The first message of a connection and what follows it, at the connection.
class FirstMessage : public SessionFixture
{
protected:
    void SetUp() override
    {
        SessionFixture::SetUp();
        installRsaTestKey();
    }

    // Logs in at the version; the script consumes every opcode but the challenge.
    void connectAt(int version, bool challenge = true)
    {
        // The version sets the features, so the challenge can be dropped only after it, and both
        // come before the login. The peer then takes over the checksum setting of the client, as
        // the two have to agree on the frame. The script goes last, since the protocol it attaches
        // to is made by the login.
        useVersion(version);
        if (!challenge) g_game.disableFeature(Qrv::GameLoginChallenge);
        ASSERT_TRUE(loginToPeer());
        m_peer.checksum = g_game.getFeature(Qrv::GameChecksum);
        exposeProtocol();
        run("seen = {} function protocol:onOpcode(opcode, msg) seen[#seen + 1] = opcode return opcode ~= 31 end");
    }

    std::string seen() { return evalString("table.concat(seen, ' ')"); }
};

struct FirstCase {
    std::string name;
    int version;
    // What the peer puts into its first message; from 841 on it starts with the size.
    std::string body;
    // the opcodes the script sees; none when the message is refused
    std::string seen;
};

std::ostream& operator<<(std::ostream& out, const FirstCase& c)
{
    return out << c.name;
}

// The size counts the bytes behind it, so 2 fits the body 5, 6 while 3 and 1 are refused. A single
// byte cannot hold the size at all. At 840 the same two bytes are opcodes at once.
const FirstCase FirstCases[] = {
    {"v841_size_matches", 841, le16(2) + bytes({5, 6}), "5 6"},
    {"v841_size_too_large", 841, le16(3) + bytes({5, 6}), ""},
    {"v841_size_too_small", 841, le16(1) + bytes({5, 6}), ""},
    {"v841_no_room_for_the_size", 841, bytes({5}), ""},
    {"v841_empty", 841, "", ""},
    {"v840_no_size_read", 840, bytes({5, 6}), "5 6"},
};

class FirstMessageSize : public FirstMessage, public testing::WithParamInterface<FirstCase>
{
};

TEST_P(FirstMessageSize, IsCheckedFromVersion841)
{
    const FirstCase& c = GetParam();
    // without the challenge the login packet comes first
    connectAt(c.version, false);
    // The packet is taken off the connection before the peer answers, as the client speaks first
    // here.
    ASSERT_TRUE(takeLoginPacket());
    ASSERT_TRUE(m_peer.send(c.body));
    // A refused message closes the connection, tells the script once, logs one error and ends the
    // login, and none of its opcodes is offered.
    if (c.seen.empty()) {
        EXPECT_TRUE(m_peer.waitForClose());
        EXPECT_EQ(events(), std::vector<std::string>{"onLoginError(invalid message size)"});
        EXPECT_THAT(logLines(), testing::ElementsAre(testing::StartsWith("ERROR: invalid message size")));
        EXPECT_FALSE(g_game.isLogging());
    } else {
        // The bytes come in over the connection, so events are pumped until the script has seen
        // them. Opcodes 5 and 6 do not start the game, and the login is still under way.
        ASSERT_TRUE(pumpUntil([&] { return seen() == c.seen; }));
        EXPECT_TRUE(g_game.isLogging());
    }
}

INSTANTIATE_TEST_SUITE_P(Versions, FirstMessageSize, testing::ValuesIn(FirstCases), CaseByName());

TEST_F(FirstMessage, ALaterEmptyMessageIsFine)
{
    connectAt(860);
    // The size is 6: one byte for opcode 31, four for the number and one for the last byte. The
    // script leaves 31 to the parser, and the login packet follows.
    ASSERT_TRUE(m_peer.send(le16(6) + "\x1F" + le32(1) + "\x02"));
    ASSERT_TRUE(takeLoginPacket());
    // Only the first message carries a size, so this one may be empty and the next may be a lone
    // opcode.
    ASSERT_TRUE(m_peer.send(""));
    ASSERT_TRUE(m_peer.send(bytes({7})));
    ASSERT_TRUE(pumpUntil([&] { return seen() == "31 7"; }));
    EXPECT_EQ(logLines(), std::vector<std::string>());
    EXPECT_TRUE(g_game.isLogging());
}

struct BadFrameCase {
    std::string name;
    // the frame as the server sends it, behind the login
    std::string frame;
};

std::ostream& operator<<(std::ostream& out, const BadFrameCase& c)
{
    return out << c.name;
}

// The leading number counts the checksum and the body: 4 + 4 = 8 and 4 + 5 = 9. The first frame
// fails at the checksum; the second passes it and fails at the length of its body.
const BadFrameCase BadFrameCases[] = {
    {"wrong_checksum", le16(8) + le32(0xDEADBEEF) + bytes({0, 0, 0, 0})},
    // a checksum that holds over a body that is no whole number of cipher blocks
    {"not_whole_blocks", le16(9) + le32(GamePeer::adlerOf(bytes({1, 2, 3, 4, 5}))) + bytes({1, 2, 3, 4, 5})},
};

class BadFrame : public FirstMessage, public testing::WithParamInterface<BadFrameCase>
{
};

TEST_P(BadFrame, EndsTheSessionAsAConnectionError)
{
    // At 840 the first message has no size field, so the refusal can only come from the frame.
    connectAt(840);
    ASSERT_TRUE(takeLoginPacket());
    // Sent as it stands, since the peer's normal send would build a correct frame around it.
    ASSERT_TRUE(m_peer.sendRaw(GetParam().frame));
    EXPECT_TRUE(m_peer.waitForClose());
    const std::vector<std::string> seenEvents = events();
    ASSERT_EQ(seenEvents.size(), 1u);
    EXPECT_THAT(seenEvents[0], testing::StartsWith("onConnectionError("));
    EXPECT_FALSE(g_game.isLogging());
}

INSTANTIATE_TEST_SUITE_P(Frames, BadFrame, testing::ValuesIn(BadFrameCases), CaseByName());

TEST_F(FirstMessage, TheServerClosingEndsTheSessionWithoutAnError)
{
    connectAt(840);
    ASSERT_TRUE(takeLoginPacket());
    // Replacing the peer drops its end of the connection, which the client sees as the server
    // closing.
    m_peer = GamePeer();
    ASSERT_TRUE(pumpUntil([] { return !g_game.isLogging(); }));
    // The login simply ends, and the script is told of neither a connection error nor a login
    // error.
    EXPECT_EQ(events(), std::vector<std::string>());
}

// What scripts send once the game runs, and what native code sends.
TEST_F(FirstMessage, TheBotProtectionGateDropsWhatAScriptSendsInGame)
{
    connectAt(760);
    ASSERT_TRUE(takeLoginPacket());
    // the game starts: while its event runs a script may still send
    run("function g_game.onGameStart() local m = OutputMessage.create() m:addU8(21) protocol:send(m) end");
    // The script consumes opcode 100, yet it starts the game and with it the event that sends 21.
    ASSERT_TRUE(m_peer.send(bytes({100})));
    ASSERT_TRUE(pumpUntil([] { return g_game.isOnline(); }));
    // the session's own fight modes go first, before the event
    EXPECT_EQ(m_peer.receive(), std::optional<std::string>(bytes({160, 2, 0, 1})));
    // Sent by the script inside onGameStart, when the gate does not hold it back yet.
    EXPECT_EQ(m_peer.receive(), std::optional<std::string>(bytes({21})));

    // The same call after the event is dropped: the peer receives nothing and the log names the
    // cancelled call.
    run("local m = OutputMessage.create() m:addU8(22) protocol:send(m)");
    EXPECT_TRUE(m_peer.quiet());
    EXPECT_THAT(logLines(), testing::Contains(testing::HasSubstr(
                                "caught a lua call to a bot protected game function, the call was cancelled")));

    // Built and sent natively through the same protocol, this message passes, so the gate concerns
    // calls from Lua only.
    const OutputMessagePtr message(new OutputMessage);
    message->addU8(23);
    g_game.getProtocolGame()->send(message);
    EXPECT_EQ(m_peer.receive(), std::optional<std::string>(bytes({23})));
}

} // namespace
