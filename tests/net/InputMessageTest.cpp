/*
 * Pins down how InputMessage decodes bytes and where it stands after success and after refusal.
 * Tests load bytes with setBuffer, which fills the body, or with setHeaderSize and fillBuffer,
 * which also use the header area in front of it. They then read, and check the value or the error
 * text together with the position or size left behind. What a failure consumes differs by
 * operation: a refused integer read moves nothing, while a refused text has already used up its
 * length. The RSA tests share a fixture that installs a key and builds encrypted messages with
 * OutputMessage.
 */
#include "net/InputMessage.h"
#include "foundation/stdext/format.h"
#include "foundation/stdext/math.h"
#include "net/OutputMessage.h"
#include "net/RsaTestKey.h"
#include "support/CaseNames.h"
#include "support/ThrownBy.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

InputMessagePtr messageOf(const std::string& bytes)
{
    const InputMessagePtr message(new InputMessage);
    message->setBuffer(bytes);
    return message;
}

TEST(InputMessage, ReadsLittleEndianIntegersInOrder)
{
    const InputMessagePtr message =
        messageOf(std::string("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f", 15));
    EXPECT_EQ(message->getU8(), 0x01);
    EXPECT_EQ(message->getU16(), 0x0302);
    EXPECT_EQ(message->getU32(), 0x07060504u);
    EXPECT_EQ(message->getU64(), 0x0f0e0d0c0b0a0908ull);
    EXPECT_TRUE(message->eof());
    EXPECT_EQ(message->getReadSize(), 15u);
}

TEST(InputMessage, ANewMessageIsAtItsEnd)
{
    const InputMessagePtr message(new InputMessage);
    EXPECT_TRUE(message->eof());
    EXPECT_EQ(thrownBy([&] { message->getU8(); }), "InputMessage eof reached");
}

TEST(InputMessage, PeekingLeavesTheReadPosition)
{
    const InputMessagePtr message = messageOf("\x34\x12\x56");
    EXPECT_EQ(message->peekU16(), 0x1234);
    EXPECT_EQ(message->getU16(), 0x1234);
    EXPECT_EQ(message->peekU8(), 0x56);
    EXPECT_EQ(message->getUnreadSize(), 1u);
}

TEST(InputMessage, TheReadPositionMovesOnlyInsideTheMessage)
{
    const InputMessagePtr message = messageOf("\x01\x02\x03");
    // Positions count from the start of the buffer, not of the message, so the test works relative
    // to this value.
    const uint32 start = message->getReadPos();
    message->setReadPos(start + 2);
    EXPECT_EQ(message->getU8(), 3);
    // the end itself is a position: nothing is left to read there
    message->setReadPos(start + 3);
    EXPECT_TRUE(message->eof());
    message->setReadPos(start);
    EXPECT_EQ(message->getU8(), 1);
    // For three bytes, start + 3 is the last valid position. These are one before the message, one
    // past its end, and one past the whole buffer; after each refusal the position is still where
    // the getU8 above left it.
    for (const uint32 outside : {start - 1, start + 4, uint32(InputMessage::BufferMaxSize) + 1}) {
        EXPECT_EQ(thrownBy([&] { message->setReadPos(outside); }),
                  stdext::format("InputMessage read position %d outside the message", outside));
        EXPECT_EQ(message->getReadPos(), start + 1);
    }
}

// One byte is left after getU16, too few for either read. Neither may take it, so the final getU8
// still finds 3.
TEST(InputMessage, AReadPastTheMessageThrowsAndKeepsThePosition)
{
    const InputMessagePtr message = messageOf("\x01\x02\x03");
    message->getU16();
    EXPECT_EQ(thrownBy([&] { message->peekU16(); }), "InputMessage eof reached");
    EXPECT_EQ(thrownBy([&] { message->getU32(); }), "InputMessage eof reached");
    EXPECT_EQ(message->getReadSize(), 2u);
    EXPECT_EQ(message->getU8(), 3);
}

TEST(InputMessage, ReadsLengthPrefixedTextWithAnyBytes)
{
    // The literal is split because a hex escape would swallow the following 'a' as a digit. The
    // length 7 covers 2 + 3 for the first text and 2 for the empty one.
    const InputMessagePtr message = messageOf(std::string("\x03\x00"
                                                          "a\0b"
                                                          "\x00\x00",
                                                          7));
    EXPECT_EQ(message->getString(), std::string("a\0b", 3));
    EXPECT_EQ(message->getString(), "");
    EXPECT_TRUE(message->eof());
}

// Unlike a refused integer, a refused text does not rewind: the two length bytes stay consumed and
// the read position is left at "abc".
TEST(InputMessage, ATextLongerThanTheRestThrowsWithItsLengthConsumed)
{
    const InputMessagePtr message = messageOf(std::string("\x05\x00"
                                                          "abc",
                                                          5));
    EXPECT_EQ(thrownBy([&] { message->getString(); }), "InputMessage eof reached");
    EXPECT_EQ(message->getReadSize(), 2u);
}

// The expected result is (value - 2147483647) / 10^precision. With precision 2, an offset of 1234
// gives 12.34, and a raw value of 0 gives -21474836.47.
struct DoubleCase {
    uint8 precision;
    uint32 value;
    double expected;
};

class InputMessageDouble : public ::testing::TestWithParam<DoubleCase>
{
};

TEST_P(InputMessageDouble, IsTheOffsetValueOverItsPowerOfTen)
{
    const DoubleCase& c = GetParam();
    // The encoded form is one precision byte followed by the 32-bit value, low byte first.
    std::string bytes(5, '\0');
    bytes[0] = static_cast<char>(c.precision);
    for (int i = 0; i < 4; ++i)
        bytes[1 + i] = static_cast<char>(c.value >> (8 * i));
    EXPECT_DOUBLE_EQ(messageOf(bytes)->getDouble(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Values, InputMessageDouble,
                         ::testing::Values(DoubleCase{2, 2147483647u + 1234u, 12.34}, DoubleCase{2, 0, -21474836.47},
                                           DoubleCase{0, 2147483647u, 0.0}, DoubleCase{3, 2147483647u - 5u, -0.005}),
                         caseNamesBy([](const DoubleCase& c) {
                             return stdext::format("%.*f", int(c.precision), c.expected);
                         }));

// The body room is the 65536-byte buffer less the 8-byte header area, 65528. One byte more is
// refused, and the earlier content keeps its size.
TEST(InputMessage, SetBufferTakesUpToTheBodyRoom)
{
    const InputMessagePtr message = messageOf(std::string(65528, 'x'));
    EXPECT_EQ(message->getMessageSize(), 65528u);
    EXPECT_EQ(message->getUnreadSize(), message->getMessageSize());

    EXPECT_EQ(thrownBy([&] { message->setBuffer(std::string(65529, 'y')); }), "InputMessage max buffer size reached");
    EXPECT_EQ(message->getMessageSize(), 65528u);
}

TEST(InputMessage, ReadsTheLastBytesOfAFullBuffer)
{
    std::string bytes(65528, 'x');
    bytes.replace(65524, 4, "\x04\x03\x02\x01");
    const InputMessagePtr message = messageOf(bytes);
    message->skipBytes(65524);
    EXPECT_EQ(message->getU32(), 0x01020304u);
    EXPECT_TRUE(message->eof());
    EXPECT_EQ(message->getReadSize(), 65528u);
    EXPECT_EQ(message->getUnreadSize(), 0u);
    EXPECT_EQ(thrownBy([&] { message->getU8(); }), "InputMessage eof reached");
}

TEST(InputMessage, SkippingPastTheMessageIsRefused)
{
    const InputMessagePtr message = messageOf("abc");
    EXPECT_EQ(thrownBy([&] { message->skipBytes(4); }), "InputMessage eof reached");
    // Added to a position in 32 bits, this count wraps round to one less than that position, so a
    // bounds check on the plain sum would let it through.
    EXPECT_EQ(thrownBy([&] { message->skipBytes(0xFFFFFFFFu); }), "InputMessage eof reached");
    EXPECT_EQ(message->getReadSize(), 0u);
    message->skipBytes(3);
    EXPECT_TRUE(message->eof());
}

// A 6-byte header starts at position 2 of the 8-byte area, so the body begins at MaxHeaderSize.
// The message arrives in two fills, as a receiver would do it: first the 2-byte size, whose value
// 9 is the 4 checksum bytes plus the 5 of "hello", then those 9 bytes. Reading 2 + 4 bytes from
// position 2 ends at 8.
TEST(InputMessage, HeaderFieldsEndAtTheBodyStart)
{
    const InputMessagePtr message(new InputMessage);
    message->setHeaderSize(6);
    const std::string body = "hello";
    const uint32 checksum = stdext::adler32(reinterpret_cast<const uint8*>(body.data()), 5);
    // The checksum covers the body alone and is stored low byte first, the order in which the
    // message reads integers.
    const uint8 header[6] = {9, 0, uint8(checksum), uint8(checksum >> 8), uint8(checksum >> 16), uint8(checksum >> 24)};

    message->fillBuffer(header, 2);
    EXPECT_EQ(message->getU16(), 9);
    const std::string rest = std::string(header + 2, header + 6) + body;
    message->fillBuffer(reinterpret_cast<const uint8*>(rest.data()), 9);
    EXPECT_EQ(message->getMessageSize(), 11u);
    EXPECT_TRUE(message->readChecksum());
    EXPECT_EQ(message->getReadPos(), uint32(InputMessage::MaxHeaderSize));
    EXPECT_EQ(message->getUnreadSize(), 5u);
    EXPECT_EQ(message->getBuffer(), std::string("\x09\x00", 2) + rest);
}

TEST(InputMessage, AWrongChecksumIsReportedAfterItIsRead)
{
    // Zero cannot match: the low half of an Adler-32 is 1 plus the byte sum, here 432 for "body".
    // The four checksum bytes are consumed despite the false result, leaving the four of the body.
    const InputMessagePtr message = messageOf(std::string("\x00\x00\x00\x00", 4) + "body");
    EXPECT_FALSE(message->readChecksum());
    EXPECT_EQ(message->getUnreadSize(), 4u);
}

TEST(InputMessage, FillingPastTheBufferWritesNothing)
{
    const InputMessagePtr message(new InputMessage);
    // Opens the full 65536 bytes to the message, so 65537 is one too many, 65536 fits exactly, and
    // then not even a single byte more is accepted.
    message->setHeaderSize(8);
    const std::string bytes(65537, 'z');
    EXPECT_EQ(thrownBy([&] { message->fillBuffer(reinterpret_cast<const uint8*>(bytes.data()), 65537); }),
              "InputMessage max buffer size reached");
    EXPECT_EQ(message->getMessageSize(), 0u);

    message->fillBuffer(reinterpret_cast<const uint8*>(bytes.data()), 65536);
    EXPECT_EQ(message->getMessageSize(), 65536u);
    EXPECT_EQ(thrownBy([&] { message->fillBuffer(reinterpret_cast<const uint8*>(bytes.data()), 1); }),
              "InputMessage max buffer size reached");
}

// 65528 bytes would fit the body room on their own, but the three already held raise the total to
// 65531. The refused fill must leave "abc" as it was.
TEST(InputMessage, FillingOverUnreadBytesCannotGrowPastTheBuffer)
{
    const InputMessagePtr message = messageOf("abc");
    const std::string bytes(65528, 'z');
    EXPECT_EQ(thrownBy([&] { message->fillBuffer(reinterpret_cast<const uint8*>(bytes.data()), 65528); }),
              "InputMessage max buffer size reached");
    EXPECT_EQ(message->getBuffer(), "abc");
}

class InputMessageRsa : public ::testing::Test
{
protected:
    // The key has to be in place before encryptedBlock runs, which asks g_crypt for the key size
    // and encrypts with it.
    void SetUp() override { installRsaTestKey(); }

    // a block of the key's size ending the message, first byte as given
    static InputMessagePtr encryptedBlock(uint8 first)
    {
        const OutputMessagePtr output(new OutputMessage);
        // This byte stays outside the encrypted block, so a test must read it before calling
        // decryptRsa.
        output->addU8(0xAA);
        output->addU8(first);
        output->addString("secret");
        // The 9 is the first byte, the 2-byte text length and the 6 letters of "secret"; the
        // padding brings the block to exactly the key size. For a 128-byte key that is 119 bytes.
        output->addPaddingBytes(g_crypt.rsaGetSize() - 9, 0x11);
        output->encryptRsa();
        return messageOf(output->getBuffer());
    }
};

TEST_F(InputMessageRsa, DecryptsABlockAndConsumesItsLeadingZero)
{
    const InputMessagePtr message = encryptedBlock(0);
    EXPECT_EQ(message->getU8(), 0xAA);
    EXPECT_TRUE(message->decryptRsa(static_cast<uint32>(g_crypt.rsaGetSize())));
    EXPECT_EQ(message->getString(), "secret");
    EXPECT_EQ(message->getU8(), 0x11);
}

// The result is false rather than a throw, and the block's first byte is consumed anyway: with the
// 0xAA before it, that makes two bytes read.
TEST_F(InputMessageRsa, ABlockWithoutItsLeadingZeroIsRefused)
{
    const InputMessagePtr message = encryptedBlock(7);
    message->getU8();
    EXPECT_FALSE(message->decryptRsa(static_cast<uint32>(g_crypt.rsaGetSize())));
    EXPECT_EQ(message->getReadSize(), 2u);
}

// With 100 bytes left, a 128-byte block is refused by a throw before anything is consumed, unlike
// the false returned for a wrong first byte.
TEST_F(InputMessageRsa, ABlockLongerThanTheMessageIsRefused)
{
    const InputMessagePtr message = messageOf(std::string(100, '\0'));
    EXPECT_EQ(thrownBy([&] { message->decryptRsa(128); }), "InputMessage eof reached");
    EXPECT_EQ(message->getReadSize(), 0u);
}

// 9 is one more than the header area holds. The refusal leaves the read position at MaxHeaderSize,
// the start of the body.
TEST(InputMessage, AHeaderLargerThanItsAreaIsRefused)
{
    const InputMessagePtr message(new InputMessage);
    EXPECT_EQ(thrownBy([&] { message->setHeaderSize(9); }), "InputMessage max buffer size reached");
    EXPECT_EQ(message->getReadPos(), uint32(InputMessage::MaxHeaderSize));
}

} // namespace
