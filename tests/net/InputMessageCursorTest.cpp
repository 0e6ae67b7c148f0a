/*
 * Compares InputMessageCursor with the getters of the message it wraps. For a table case,
 * readThrough builds a fresh message for one reader, applies the case's field letters, and returns
 * the logged values, the error text and the final read size; the parameterized test then requires
 * both outcomes to match. The expected results are therefore whatever InputMessage itself does,
 * not constants kept here. Two plain tests use fixed values for a completely full buffer and for
 * an exception raised by the calling code.
 */
#include "net/InputMessageCursor.h"
#include "support/CaseNames.h"
#include "support/ThrownBy.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// The skip happens before a reader is built, so a cursor has to start from the message's current
// read position, not from its first byte.
InputMessagePtr messageOf(const std::string& bytes, uint32 alreadyRead)
{
    const InputMessagePtr message(new InputMessage);
    message->setBuffer(bytes);
    message->skipBytes(alreadyRead);
    return message;
}

// 'b', 'w', 'd' and 's': a byte, a 16-bit and a 32-bit integer, a text; each value in the log
template <typename Reader> void readAll(Reader& reader, const std::string& fields, std::string& log)
{
    // The log belongs to the caller, so values read before a throw stay in it: "bwdsbb" on Record
    // logs five fields and then fails.
    for (const char field : fields) {
        if (field == 'b') log += std::to_string(reader.getU8()) + ' ';
        if (field == 'w') log += std::to_string(reader.getU16()) + ' ';
        if (field == 'd') log += std::to_string(reader.getU32()) + ' ';
        if (field == 's') log += '"' + reader.getString() + "\" ";
    }
}

struct Outcome {
    std::string log;
    std::string error;
    uint32 readSize;
};

// Gives the message's own getters the constructor and method names of the cursor, so readThrough
// can take either one as its Reader.
class InputMessageReads
{
public:
    explicit InputMessageReads(InputMessage& message) : m_message(message) {}
    uint8 getU8() { return m_message.getU8(); }
    uint16 getU16() { return m_message.getU16(); }
    uint32 getU32() { return m_message.getU32(); }
    std::string getString() { return m_message.getString(); }

private:
    InputMessage& m_message;
};

struct CursorCase {
    std::string name;
    std::string bytes;
    uint32 alreadyRead;
    std::string fields;
};

class InputMessageCursorReads : public ::testing::TestWithParam<CursorCase>
{
};

// the case's fields read by a Reader of its message
template <typename Reader> Outcome readThrough(const CursorCase& c)
{
    const InputMessagePtr message = messageOf(c.bytes, c.alreadyRead);
    Outcome outcome;
    outcome.error = thrownBy([&] {
        // The reader lives inside the lambda, so it is destroyed, even after a throw, before
        // getReadSize is asked below.
        Reader reader(*message);
        readAll(reader, c.fields, outcome.log);
    });
    outcome.readSize = message->getReadSize();
    return outcome;
}

// the cursor reads, refuses and leaves the message where the message's own reads do
TEST_P(InputMessageCursorReads, AsTheMessageItselfDoes)
{
    const Outcome expected = readThrough<InputMessageReads>(GetParam());
    const Outcome outcome = readThrough<InputMessageCursor>(GetParam());
    EXPECT_EQ(outcome.log, expected.log);
    EXPECT_EQ(outcome.error, expected.error);
    EXPECT_EQ(outcome.readSize, expected.readSize);
}

// Holds 0x01, 0x1234, 0x12345678, the text "abc" behind its 16-bit length, and 0x09: 1 + 2 + 4 + 5
// + 1 = 13 bytes. The explicit length keeps the zero byte, and the split literal stops \x00 from
// taking "abc" as more hex digits.
const std::string Record = std::string("\x01\x34\x12\x78\x56\x34\x12\x03\x00"
                                       "abc\x09",
                                       13);

INSTANTIATE_TEST_SUITE_P(
    Cases, InputMessageCursorReads,
    ::testing::Values(CursorCase{"whole record", Record, 0, "bwdsb"}, CursorCase{"part of the record", Record, 0, "bw"},
                      CursorCase{"from the read position", Record, 7, "sb"},
                      CursorCase{"one byte past the end", Record, 0, "bwdsbb"},
                      CursorCase{"integer cut by the end", std::string("\x01\x02\x03", 3), 0, "wd"},
                      CursorCase{"text longer than the rest", std::string("\x07\x00xy", 4), 0, "s"},
                      CursorCase{"text length cut", std::string("\x07", 1), 0, "s"},
                      CursorCase{"empty text at the end", std::string("\x00\x00", 2), 0, "ss"},
                      CursorCase{"nothing left", Record, 13, "b"}, CursorCase{"empty message", "", 0, "w"}),
    CaseByName());

TEST(InputMessageCursor, ReadsTheLastBytesOfAFullBufferAndNoMore)
{
    const InputMessagePtr message(new InputMessage);
    // With the header area counted in, the message may span the entire buffer, so the fill below
    // fits exactly.
    message->setHeaderSize(8);
    std::string bytes(InputMessage::BufferMaxSize, 'x');
    bytes.replace(bytes.size() - 4, 4, "\x04\x03\x02\x01");
    message->fillBuffer(reinterpret_cast<const uint8*>(bytes.data()), uint32(bytes.size()));
    message->skipBytes(uint32(bytes.size()) - 4);

    EXPECT_EQ(thrownBy([&] {
                  InputMessageCursor cursor(*message);
                  EXPECT_EQ(cursor.getU32(), 0x01020304u);
                  cursor.getU8();
              }),
              "InputMessage eof reached");
    EXPECT_TRUE(message->eof());
    EXPECT_EQ(message->getReadPos(), uint32(InputMessage::BufferMaxSize));
}

// Here the throw comes from the code using the cursor, not from a read. The 1 + 2 bytes taken
// before it must still count, so the message's next getU32 starts at the fourth byte.
TEST(InputMessageCursor, TheMessageFollowsWhenTheCallerThrows)
{
    const InputMessagePtr message = messageOf(Record, 0);
    EXPECT_EQ(thrownBy([&] {
                  InputMessageCursor cursor(*message);
                  cursor.getU8();
                  cursor.getU16();
                  throw stdext::exception("refused by the reader");
              }),
              "refused by the reader");
    EXPECT_EQ(message->getReadSize(), 3u);
    EXPECT_EQ(message->getU32(), 0x12345678u);
}

} // namespace
