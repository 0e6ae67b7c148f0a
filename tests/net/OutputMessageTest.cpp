/*
 * Drives OutputMessage through its public calls and compares the bytes, size and write position it
 * then reports. The figures used throughout follow from one layout: a 65536-byte buffer whose
 * first 8 bytes are kept for headers, so a body starts at position 8 and holds at most 65528
 * bytes. Body calls append at the write position, while the size and checksum calls put their
 * fields in front of what is already there. Refusals are caught as text by thrownBy, after which
 * several tests check that the message is unchanged. The RSA tests also need the shared g_crypt to
 * hold the test key, which their fixture installs first.
 */
#include "net/OutputMessage.h"
#include "foundation/stdext/math.h"
#include "net/RsaTestKey.h"
#include "support/CaseNames.h"
#include "support/ThrownBy.h"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

namespace
{

TEST(OutputMessage, AppendsLittleEndianIntegers)
{
    const OutputMessagePtr message(new OutputMessage);
    message->addU8(0x01);
    message->addU16(0x0302);
    message->addU32(0x07060504);
    message->addU64(0x0f0e0d0c0b0a0908ull);
    // 1 + 2 + 4 + 8 gives 15 bytes, and the write position is 8 + 15 = 23. A plain literal is
    // enough here because none of the bytes is zero.
    EXPECT_EQ(message->getBuffer(), "\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f");
    EXPECT_EQ(message->getMessageSize(), 15u);
    EXPECT_EQ(message->getWritePos(), 23u);
}

TEST(OutputMessage, WritesTextBehindItsLength)
{
    const OutputMessagePtr message(new OutputMessage);
    message->addString("");
    message->addString(std::string("a\0b", 3));
    // Two empty length bytes, then length 3 and its three bytes make 7. The count is passed
    // because the text holds zeros, and the literal is split because \x00 followed directly by a
    // would be read as one longer hex escape.
    EXPECT_EQ(message->getBuffer(), std::string("\x00\x00\x03\x00"
                                                "a\0b",
                                                7));
}

struct TooLongText {
    std::size_t length;
    const char* error;
};

class OutputMessageTooLongText : public ::testing::TestWithParam<TooLongText>
{
};

TEST_P(OutputMessageTooLongText, IsRefusedWithNothingWritten)
{
    const OutputMessagePtr message(new OutputMessage);
    message->addU8(1);
    // 65537 fails the limit on the text itself. 65536 passes that limit but not the buffer's, and
    // 65526 is the closest miss: 1 byte already there + 2 for the length + 65526 = 65529, one
    // above 65528. The length must not be left behind when the text does not fit.
    EXPECT_EQ(thrownBy([&] { message->addString(std::string(GetParam().length, 'x')); }), GetParam().error);
    EXPECT_EQ(message->getBuffer(), "\x01");
    EXPECT_EQ(message->getWritePos(), 9u);
}

INSTANTIATE_TEST_SUITE_P(Lengths, OutputMessageTooLongText,
                         ::testing::Values(TooLongText{65537, "string length > 65536"},
                                           TooLongText{65536, "OutputMessage max buffer size reached"},
                                           TooLongText{65526, "OutputMessage max buffer size reached"}),
                         caseNamesBy([](const TooLongText& c) { return std::to_string(c.length) + " bytes"; }));

TEST(OutputMessage, TheBodyRoomIsTheBufferBehindTheHeaderArea)
{
    const OutputMessagePtr message(new OutputMessage);
    // 65527 + 1 fills the body to exactly 65528, which puts the write position at the buffer's
    // end, 65536. The next byte is the first one refused.
    message->addPaddingBytes(65527, 'x');
    message->addU8('y');
    EXPECT_EQ(message->getMessageSize(), 65528u);
    EXPECT_EQ(message->getWritePos(), 65536u);
    EXPECT_EQ(thrownBy([&] { message->addU8(0); }), "OutputMessage max buffer size reached");
    EXPECT_EQ(message->getMessageSize(), 65528u);
    EXPECT_EQ(message->getBuffer().back(), 'y');
}

TEST(OutputMessage, PaddingOfNoBytesAddsNothing)
{
    const OutputMessagePtr message(new OutputMessage);
    message->addPaddingBytes(0, 'x');
    // The count is signed, so a negative one must count as nothing instead of turning into a huge
    // unsigned length.
    message->addPaddingBytes(-3, 'x');
    EXPECT_EQ(message->getMessageSize(), 0u);
    message->addPaddingBytes(3, 'x');
    EXPECT_EQ(message->getBuffer(), "xxx");
}

TEST(OutputMessage, HeaderFieldsGoInFrontOfTheBody)
{
    const OutputMessagePtr message(new OutputMessage);
    message->addPaddingBytes(5, 'b');
    message->writeMessageSize();
    EXPECT_EQ(message->getMessageSize(), 7u);
    EXPECT_EQ(message->getBuffer(), std::string("\x05\x00", 2) + "bbbbb");

    const OutputMessagePtr framed(new OutputMessage);
    framed->addPaddingBytes(5, 'b');
    // The checksum goes in first because each field is put in front of the last. It covers only
    // the five body bytes, and the size written after it counts it too: 5 + 4 = 9.
    framed->writeChecksum();
    framed->writeMessageSize();
    const uint32 checksum = stdext::adler32(reinterpret_cast<const uint8*>("bbbbb"), 5);
    const std::string expected =
        std::string("\x09\x00", 2) +
        std::string{char(checksum), char(checksum >> 8), char(checksum >> 16), char(checksum >> 24)} + "bbbbb";
    EXPECT_EQ(framed->getBuffer(), expected);
}

TEST(OutputMessage, NoMoreThanTheHeaderAreaGoesInFront)
{
    const OutputMessagePtr message(new OutputMessage);
    message->addU8(1);
    // Four sizes of 2 bytes use up the 8 header bytes, so the message is 1 + 8 = 9 bytes long and
    // neither kind of header field fits any more.
    for (int i = 0; i < 4; ++i)
        message->writeMessageSize();
    EXPECT_EQ(thrownBy([&] { message->writeMessageSize(); }), "OutputMessage max buffer size reached");
    EXPECT_EQ(thrownBy([&] { message->writeChecksum(); }), "OutputMessage max buffer size reached");
    EXPECT_EQ(message->getMessageSize(), 9u);
}

TEST(OutputMessage, ResetStartsAnEmptyBodyAgain)
{
    const OutputMessagePtr message(new OutputMessage);
    message->addU32(5);
    message->writeMessageSize();
    message->reset();
    // Reset must give back the header room as well as the body, or the old size field would still
    // stand in front of the new byte.
    EXPECT_EQ(message->getMessageSize(), 0u);
    EXPECT_EQ(message->getWritePos(), 8u);
    message->addU8(7);
    EXPECT_EQ(message->getBuffer(), "\x07");
}

TEST(OutputMessage, ScriptSetPositionsStayInsideTheBuffer)
{
    const OutputMessagePtr message(new OutputMessage);
    message->addU16(0x4142);
    EXPECT_EQ(thrownBy([&] { message->setWritePos(65537); }), "OutputMessage max buffer size reached");
    EXPECT_EQ(thrownBy([&] { message->setMessageSize(65529); }), "OutputMessage max buffer size reached");
    // A refused call leaves both values alone: the two bytes of the addU16 still give position 10
    // and size 2.
    EXPECT_EQ(message->getWritePos(), 10u);
    EXPECT_EQ(message->getMessageSize(), 2u);

    // a write position moved back cannot grow the message past the buffer's end
    message->setMessageSize(65528);
    message->setWritePos(8);
    EXPECT_EQ(thrownBy([&] { message->addU8(0); }), "OutputMessage max buffer size reached");
    EXPECT_EQ(message->getBuffer().size(), 65528u);
}

// What a script sends after moving the size past what was written must not be what the memory
// held before: a message is made in memory that held something else.
TEST(OutputMessage, BytesNeverWrittenReadAsZero)
{
    // The 0xA5 filling makes any byte the constructor leaves unset show up as non-zero in the
    // check below.
    std::vector<unsigned char> memory(sizeof(OutputMessage), 0xA5);
    auto* message = new (memory.data()) OutputMessage;
    message->addU8(7);
    message->setMessageSize(OutputMessage::BufferMaxSize - OutputMessage::MaxHeaderSize);
    const std::string bytes = message->getBuffer();
    EXPECT_EQ(bytes[0], 7);
    EXPECT_EQ(bytes.find_first_not_of('\0', 1), std::string::npos);
    // The object was built in the vector's memory, so its destructor is called by hand and the
    // vector frees the bytes; delete would free memory it does not own.
    message->~OutputMessage();
}

TEST(OutputMessage, AWritePositionMovedBackOverwrites)
{
    const OutputMessagePtr message(new OutputMessage);
    message->addU32(0);
    // Position 9 is the second body byte, 8 + 1. Adding there counts towards the size although it
    // overwrites, so the size is set back to 4 before the bytes are compared.
    message->setWritePos(9);
    message->addU8('x');
    message->setMessageSize(4);
    EXPECT_EQ(message->getBuffer(), std::string("\x00x\x00\x00", 4));
}

class OutputMessageRsa : public ::testing::Test
{
protected:
    void SetUp() override { installRsaTestKey(); }
};

TEST_F(OutputMessageRsa, EncryptsTheBlockThatEndsAtTheWritePosition)
{
    const OutputMessagePtr message(new OutputMessage);
    message->addU8(0xAB);
    message->addU8(0);
    // The block is one zero byte and rsaGetSize() - 1 bytes of 0x22. The leading zero keeps the
    // number below the modulus, and the 0xAB in front lies outside the block and must stay
    // readable.
    message->addPaddingBytes(g_crypt.rsaGetSize() - 1, 0x22);
    message->encryptRsa();
    const std::string bytes = message->getBuffer();
    ASSERT_EQ(bytes.size(), 1u + g_crypt.rsaGetSize());
    EXPECT_EQ(bytes[0], '\xAB');
    EXPECT_NE(bytes.substr(1), std::string(1, '\0') + std::string(g_crypt.rsaGetSize() - 1, '\x22'));
}

TEST_F(OutputMessageRsa, TooFewBytesForABlockAreRefused)
{
    const OutputMessagePtr message(new OutputMessage);
    message->addPaddingBytes(g_crypt.rsaGetSize() - 1, 0);
    EXPECT_EQ(thrownBy([&] { message->encryptRsa(); }), "insufficient bytes in buffer to encrypt");
    // the block would start in front of the buffer
    message->setWritePos(10);
    EXPECT_EQ(thrownBy([&] { message->encryptRsa(); }), "insufficient bytes in buffer to encrypt");
}

TEST_F(OutputMessageRsa, ABlockAboveTheModulusFailsAndStaysAsItWas)
{
    const OutputMessagePtr message(new OutputMessage);
    // A block of nothing but 0xFF is the largest number of that length, so no modulus of the same
    // length can be above it.
    message->addPaddingBytes(g_crypt.rsaGetSize(), 0xFF);
    EXPECT_EQ(thrownBy([&] { message->encryptRsa(); }), "rsa encryption failed");
    EXPECT_EQ(message->getBuffer(), std::string(g_crypt.rsaGetSize(), '\xFF'));
}

} // namespace
