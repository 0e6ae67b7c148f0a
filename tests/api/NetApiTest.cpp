/*
 * Tests the message, protocol and server bindings from Lua, from the bytes of single fields up to
 * a full exchange over loopback. The message tests compare buffers as hexadecimal text made by the
 * Lua function bytes. The server tests open real sockets on ports chosen by the system. In the
 * last test the network callbacks run while pumpUntil is pumping, so its results are read only
 * after that.
 */
#include "support/NetFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace
{

using testing::HasSubstr;

class NetApiTest : public NetFixture
{
protected:
    void SetUp() override
    {
        // The base has to be set up first, because bytes is defined in the script state it
        // provides.
        NetFixture::SetUp();
        run(R"(
            function bytes(text)
                local parts = {}
                for i = 1, #text do parts[i] = string.format('%02x', text:byte(i)) end
                return table.concat(parts, ' ')
            end
        )");
    }
};

TEST_F(NetApiTest, OutputMessagesWriteLittleEndianFields)
{
    // A fresh message has size 0 but writes at position 8, as the first eight bytes are kept free
    // for headers. The values up to afterU16 are saved before reset, which makes the message start
    // over.
    run("out = OutputMessage.create() fresh = out:getMessageSize() .. ' ' .. out:getWritePos() "
        "out:addU16(0x1234) afterU16 = bytes(out:getBuffer()) .. ' ' .. out:getMessageSize() "
        "out:reset() out:addString('abc') out:addU8(255) out:addPaddingBytes(2, 7) out:addU32(0xfffffffe)");
    EXPECT_EQ(evalString("fresh"), "0 8");
    EXPECT_EQ(evalString("afterU16"), "34 12 2");
    // The string is a two-byte length, 03 00, followed by its three letters; then come ff, two
    // padding bytes of 07 and the four bytes of 0xfffffffe, lowest first. That is 5 + 1 + 2 + 4 =
    // 12 bytes, so the write position is 8 + 12 = 20.
    EXPECT_EQ(evalString("bytes(out:getBuffer()) .. ' ' .. out:getWritePos()"),
              "03 00 61 62 63 ff 07 07 fe ff ff ff 20");
}

TEST_F(NetApiTest, InputMessagesReadUntilTheirEnd)
{
    // The doubled backslashes reach Lua as single ones, giving the bytes 1 to 5. peekU8 must leave
    // the read size at 0, or the loop would start at the second byte.
    run("msg = InputMessage.create() msg:setBuffer('\\1\\2\\3\\4\\5') "
        "start = msg:getReadSize() .. ' ' .. msg:getUnreadSize() .. ' ' .. msg:getMessageSize() "
        "peeked = msg:peekU8() .. ' ' .. msg:getReadSize() "
        "read = {} for i = 1, 5 do read[i] = msg:getU8() end");
    EXPECT_EQ(evalString("start .. ' | ' .. peeked .. ' | ' .. table.concat(read, ' ') .. ' ' .. tostring(msg:eof())"),
              "0 5 5 | 1 0 | 1 2 3 4 5 true");
    // All five bytes have been read, so a sixth read is an error and not a zero.
    EXPECT_EQ(errorOf("msg:getU8()"), "C++ call failed: InputMessage eof reached");
    // The refused read must not move the position past the end.
    EXPECT_EQ(evalString("msg:getReadSize() .. ' ' .. msg:getUnreadSize()"), "5 0");
}

TEST_F(NetApiTest, WideValuesStayUnsigned)
{
    // A Lua number is a double, which above 2^53 cannot hold every whole number. 2^53 + 2 can be
    // held, so it survives the trip exactly, where 2^53 + 1 would not.
    run("out = OutputMessage.create() out:addU32(4294967295) out:addU64(2^53 + 2) out:addU64(2^40 + 5) "
        "msg = InputMessage.create() msg:setBuffer(out:getBuffer())");
    // The format prints all the digits, which tostring would shorten. peekU64 and getU64 must
    // agree, since peeking does not move on.
    EXPECT_EQ(evalString("string.format('%.0f %.0f %.0f', msg:getU32(), msg:peekU64(), msg:getU64()) .. ' ' .. "
                         "string.format('%.0f', msg:getU64())"),
              "4294967295 9007199254740994 9007199254740994 1099511627781");
}

TEST_F(NetApiTest, AProtocolStartsWithoutConnectionAndKeepsItsKey)
{
    run("p = Protocol.create() p:setXteaKey(1, 2, 3, 4) key = p:getXteaKey()");
    EXPECT_EQ(evalString("tostring(p:isConnected()) .. ' ' .. tostring(p:isConnecting()) .. ' ' .. "
                         "tostring(p:getConnection()) .. ' ' .. table.concat(key, ' ')"),
              "false false nil 1 2 3 4");
}

// a nil message would be dereferenced by the framing: the call is refused before it runs
TEST_F(NetApiTest, SendRefusesANilMessage)
{
    run("p = Protocol.create() out = OutputMessage.create() out:addU8(9)");
    EXPECT_EQ(errorOf("p:send(nil)"), "C++ call failed: 'send' needs an object of class OutputMessage as argument 1");
    // An object of the wrong class is refused with the same words as nil, so the check looks at
    // the class and not merely for a value.
    EXPECT_EQ(errorOf("p:send(InputMessage.create())"),
              "C++ call failed: 'send' needs an object of class OutputMessage as argument 1");
    EXPECT_THAT(errorOf("p.send(nil, out)"),
                HasSubstr("failed to call a member function because the passed object is nil"));
    // without a connection the message is framed and reset all the same
    run("p:send(out)");
    // Size 0 shows that send has reset the message, so a script cannot send the same contents
    // again without writing them anew.
    EXPECT_EQ(evalString("out:getMessageSize()"), "0");
}

TEST_F(NetApiTest, ASecondServerOnOnePortIsNil)
{
    const ServerPtr first = Server::create(0, "");
    ASSERT_TRUE(first);
    // The port the first server got is in use, so the second cannot open it. Scripts see nil and
    // the reason goes to the log, with no Lua error.
    run("second = Server.create(" + std::to_string(first->getPort()) + ")");
    EXPECT_EQ(evalString("tostring(second)"), "nil");
    EXPECT_THAT(onlyLogLine(), HasSubstr("Failed to initialize server: "));
    // A failed attempt must not spoil later ones. After close the object still answers, with
    // isOpen now false.
    run("third = Server.create(0) open = third:isOpen() third:close()");
    EXPECT_EQ(evalString("tostring(open) .. ' ' .. tostring(third:isOpen()) .. ' ' .. third:getClassName()"),
              "true false Server");
    first->close();
}

// A script serves and connects over loopback: the accept, the connect and one message each way,
// checksummed on both sides.
TEST_F(NetApiTest, ScriptsTalkToEachOtherOverLoopback)
{
    const ServerPtr server = Server::create(0, "");
    ASSERT_TRUE(server);
    setGlobalObject("server", server);
    run("port = " + std::to_string(server->getPort()));
    // The accept hands a connection to serving, the connect sends ping, serving answers with pong
    // and 0xbeef, and the client keeps both in answer. Both sides switch checksums on before any
    // data flows, as the two ends must agree on the framing. Each side has to call recv itself to
    // be given a message.
    run(R"(
        server.onAccept = function(self, connection, text, value)
            acceptValue = value
            peerIp = iptostring(connection:getIp())
            serving = Protocol.create()
            serving:enableChecksum()
            serving:setConnection(connection)
            serving.onRecv = function(self, msg)
                heard = msg:getString()
                local reply = OutputMessage.create()
                reply:addString('pong')
                reply:addU16(0xbeef)
                self:send(reply)
            end
            serving:recv()
        end
        server:acceptNext()

        client = Protocol.create()
        client:enableChecksum()
        client.onConnect = function(self)
            connected = true
            local msg = OutputMessage.create()
            msg:addString('ping')
            self:send(msg)
            self:recv()
        end
        client.onRecv = function(self, msg) answer = msg:getString() .. ' ' .. msg:getU16() end
        client.onError = function(self, text, value) failed = text end
        client:connect('127.0.0.1', port)
    )");
    EXPECT_EQ(evalString("tostring(connected)"), "nil") << "nothing completes inside the script call";
    // Waits for an answer or a failure, so an error ends the wait at once instead of letting it
    // run out.
    ASSERT_TRUE(pumpUntil([&] { return evalString("tostring(answer ~= nil or failed ~= nil)") == "true"; }));
    EXPECT_EQ(evalString("tostring(failed)"), "nil");
    // The accept value 0 means that no error occurred, and 48879 is 0xbeef in decimal.
    EXPECT_EQ(
        evalString("acceptValue .. ' ' .. peerIp .. ' ' .. tostring(connected) .. ' ' .. heard .. ' | ' .. answer"),
        "0 127.0.0.1 true ping | pong 48879");
    // Closes both ends and drops the globals, so that no script reference keeps a connection or
    // the server alive.
    run("client:disconnect() serving:disconnect() server:close() server = nil client = nil serving = nil");
}

} // namespace
