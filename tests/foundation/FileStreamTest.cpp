/*
 * Checks a binary stream's reads, writes, positions and error texts against exact bytes. The same
 * reads are run over an open file, a file cached into memory and a string handed to the
 * constructor; tests tied to one of these cover the points where file and memory differ. The
 * streams on disk come from g_resources, and dir puts content into the scratch directory or reads
 * back what a stream wrote there.
 */
#include "foundation/FileStream.h"

#include "support/ByteText.h"
#include "support/ScratchResources.h"
#include "support/ThrownBy.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// How a stream came to hold its bytes: the same readers must answer alike in every mode.
enum class Mode { File, Cached, Bytes };

// Supplies the suffix of each test's name. GoogleTest accepts only letters, digits and underscores
// there, so the final return must stay out of reach: a new mode needs its own case.
std::string modeName(const testing::TestParamInfo<Mode>& info)
{
    switch (info.param) {
    case Mode::File:
        return "File";
    case Mode::Cached:
        return "Cached";
    case Mode::Bytes:
        return "Bytes";
    }
    return "?";
}

class FileStreamTest : public ScratchResources
{
protected:
    // A stream over the bytes, named "/data.bin" in every mode.
    FileStreamPtr streamOver(const std::string& content, Mode mode)
    {
        if (mode == Mode::Bytes) return FileStreamPtr(new FileStream("/data.bin", content));
        dir.write("data.bin", content);
        FileStreamPtr stream = g_resources.openFile("/data.bin");
        // The stream starts out on the open file and moves to memory here, before a test has read
        // from it.
        if (mode == Mode::Cached) stream->cache();
        return stream;
    }
};

class FileStreamModes : public FileStreamTest, public testing::WithParamInterface<Mode>
{
};

TEST_P(FileStreamModes, ReadsLittleEndianValuesOfEveryWidth)
{
    // The one-byte start puts the wider values at odd offsets, so reads may not depend on
    // alignment. The bytes 02 01 give 0x0102, or 258, and 00 80 00 00 give 32768, which must not
    // turn negative. The widths add up to the 30 bytes supplied, hence the end at the last check.
    FileStreamPtr stream =
        streamOver(bytes({0x81, 0x02, 0x01, 0x00, 0x80, 0x00, 0x00, 0xFE, 0xFF, 0xFF, 0xFF, 0x08, 0x07, 0x06, 0x05,
                          0x04, 0x03, 0x02, 0x01, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF}),
                   GetParam());
    EXPECT_EQ(stream->getU8(), 0x81);
    EXPECT_EQ(stream->getU16(), 258);
    EXPECT_EQ(stream->get32(), 32768);
    EXPECT_EQ(stream->get32(), -2);
    EXPECT_EQ(stream->getU64(), 0x0102030405060708ull);
    EXPECT_EQ(stream->get8(), -1);
    EXPECT_EQ(stream->get64(), -2);
    EXPECT_EQ(stream->get16(), -2);
    EXPECT_TRUE(stream->eof());
}

TEST_P(FileStreamModes, FixedWidthReadPastTheEndFails)
{
    FileStreamPtr stream = streamOver(bytes({1, 2, 3, 4, 5, 6, 7}), GetParam());
    // Three of the seven bytes remain, one short of the four wanted. In file mode the failed read
    // uses them up, so both kinds of stream are at the end when the test finishes.
    stream->seek(4);
    EXPECT_EQ(thrownBy([&] { stream->getU32(); }), "in file '/data.bin': read failed");
    if (GetParam() != Mode::File) {
        // memory mode leaves the position where it was, so the three bytes are still there
        EXPECT_EQ(stream->tell(), 4u);
        EXPECT_EQ(stream->getU8(), 5);
        EXPECT_EQ(stream->getU8(), 6);
        EXPECT_EQ(stream->getU8(), 7);
    }
    EXPECT_TRUE(stream->eof());
}

TEST_P(FileStreamModes, ReadsStringsBelowTheLengthLimit)
{
    const std::string longest(8191, 'x');
    // A string is a two-byte length followed by its characters. FF 1F is 0x1FFF, or 8191, the
    // longest accepted, and an empty string takes up just its two length bytes.
    FileStreamPtr stream = streamOver(bytes({0, 0, 3, 0, 'a', 'b', 'c', 0xFF, 0x1F}) + longest, GetParam());
    EXPECT_EQ(stream->getString(), "");
    EXPECT_EQ(stream->tell(), 2u);
    EXPECT_EQ(stream->getString(), "abc");
    EXPECT_EQ(stream->getString(), longest);
    EXPECT_TRUE(stream->eof());
}

TEST_P(FileStreamModes, RefusesStringsOfTheLengthLimitAfterTheLengthBytes)
{
    // 00 20 is 0x2000, or 8192. All the characters are present, so it is the limit that refuses
    // them and not a lack of data. The length is already consumed, so calling getString again
    // would take characters for a length.
    FileStreamPtr stream = streamOver(bytes({0x00, 0x20}) + std::string(8192, 'x'), GetParam());
    EXPECT_EQ(thrownBy([&] { stream->getString(); }), "in file '/data.bin': read failed because string is too big");
    EXPECT_EQ(stream->tell(), 2u);
}

TEST_P(FileStreamModes, StringRunningPastTheEndFails)
{
    FileStreamPtr stream = streamOver(bytes({5, 0, 'a', 'b'}), GetParam());
    EXPECT_EQ(thrownBy([&] { stream->getString(); }), "in file '/data.bin': read failed");
}

TEST_P(FileStreamModes, ReadBytesGivesAllOrFails)
{
    // After four of the six bytes two remain, and asking for three throws instead of returning a
    // shorter string.
    FileStreamPtr stream = streamOver("abcdef", GetParam());
    EXPECT_EQ(stream->readBytes(4), "abcd");
    EXPECT_EQ(thrownBy([&] { stream->readBytes(3); }), "in file '/data.bin': read failed");
}

TEST_P(FileStreamModes, ReadCopiesOnlyWholeItems)
{
    FileStreamPtr stream = streamOver("0123456789ab", GetParam());
    // Ten bytes remain, which is two items of four and two bytes over. The result counts items,
    // not bytes, and the position advances by 8 to 10, leaving the incomplete item unread.
    stream->seek(2);
    char buffer[12] = {};
    EXPECT_EQ(stream->read(buffer, 4, 3), 2u);
    EXPECT_EQ(std::string(buffer, 8), "23456789");
    EXPECT_EQ(stream->tell(), 10u);
}

TEST_P(FileStreamModes, SeeksUpToTheEnd)
{
    FileStreamPtr stream = streamOver("abcde", GetParam());
    EXPECT_EQ(stream->size(), 5u);
    // The end itself is a valid position, and a stream that reached it can be moved back. From 1,
    // skipping 2 lands on index 3, the 'd'.
    stream->seek(5);
    EXPECT_TRUE(stream->eof());
    stream->seek(1);
    stream->skip(2);
    EXPECT_EQ(stream->getU8(), 'd');
}

INSTANTIATE_TEST_SUITE_P(AllModes, FileStreamModes, testing::Values(Mode::File, Mode::Cached, Mode::Bytes), modeName);

TEST_F(FileStreamTest, MemorySeekBeyondTheEndFailsWithoutFileSystemText)
{
    FileStreamPtr stream = streamOver("abcde", Mode::Cached);
    // 6 is one past the last valid position of five bytes. The refused seek leaves the position at
    // 0.
    EXPECT_EQ(thrownBy([&] { stream->seek(6); }), "in file '/data.bin': seek failed");
    EXPECT_EQ(stream->tell(), 0u);
}

TEST_F(FileStreamTest, FileModeReadOfZeroBytesFails)
{
    FileStreamPtr stream = streamOver("abc", Mode::File);
    // A caller whose length may be 0 has to skip the read in file mode. Empty strings do not run
    // into this: getString returns them in every mode.
    EXPECT_EQ(thrownBy([&] { stream->readBytes(0); }), "in file '/data.bin': read failed");
}

TEST_F(FileStreamTest, CacheKeepsThePositionAndLetsGoOfTheFile)
{
    const std::string content = "0123456789ABCDEFGHIJ";
    FileStreamPtr stream = streamOver(content, Mode::File);
    // Caching from the middle still loads the whole content, so the size is 20 and not the 10
    // bytes left to read.
    stream->seek(10);
    stream->cache();
    EXPECT_EQ(stream->tell(), 10u);
    EXPECT_EQ(stream->size(), content.size());
    // the handle is gone: the file can go and the stream still reads
    ASSERT_TRUE(g_resources.deleteFile("/data.bin"));
    EXPECT_EQ(stream->readBytes(10), "ABCDEFGHIJ");
}

TEST_F(FileStreamTest, MemoryStreamOwnsACopyOfItsData)
{
    std::string source = "abcd";
    FileStream stream("/copy.bin", source);
    source[0] = 'z';
    EXPECT_EQ(stream.readBytes(4), "abcd");
}

TEST_F(FileStreamTest, MemoryWritesStoreLittleEndianAndGrow)
{
    FileStream stream("/mem.bin", std::string());
    stream.addU16(258);
    stream.add32(-2);
    stream.addU64(0x0102030405060708ull);
    stream.addString("hi");
    // The node adds three bytes: FE, its type 5 and the end mark FF. With 2, 4, 8 and 4 bytes
    // before it that makes 21, and the 1000 bytes of big bring the size to 1021. Reading 23 bytes
    // shows the first two of them.
    stream.startNode(5);
    stream.endNode();
    std::string big(1000, 'q');
    stream.write(big.data(), 1000);
    EXPECT_EQ(stream.size(), 1021u);
    stream.seek(0);
    EXPECT_EQ(stream.readBytes(23), bytes({0x02, 0x01, 0xFE, 0xFF, 0xFF, 0xFF, 0x08, 0x07, 0x06, 0x05, 0x04, 0x03,
                                           0x02, 0x01, 0x02, 0x00, 'h',  'i',  0xFE, 0x05, 0xFF, 'q',  'q'}));
}

TEST_F(FileStreamTest, FlushOfAReadStreamFailsWithoutFileSystemText)
{
    FileStreamPtr stream = streamOver("abc", Mode::File);
    EXPECT_EQ(thrownBy([&] { stream->flush(); }), "in file '/data.bin': filestream is not writeable");
}

TEST_F(FileStreamTest, CachedWriterPatchesAnEarlierByteAndFlushesOnce)
{
    FileStreamPtr stream = g_resources.createFile("out.bin");
    stream->cache();
    stream->write("abcde", 5);
    // Writing at an earlier position overwrites in place, so the size stays at five bytes. Flush
    // has to come before close, because closing drops the data held in memory.
    stream->seek(1);
    stream->addU8('X');
    stream->seek(5);
    stream->flush();
    stream->close();
    EXPECT_EQ(dir.read("out.bin"), "aXcde");
}

TEST_F(FileStreamTest, FileModeWritersRoundTripThroughTheFileSystem)
{
    // The unsigned values lie above the signed range of their width, such as 200 over 127, and the
    // signed ones are negative. A reader or writer with the wrong signedness or width would
    // therefore give a different number.
    FileStreamPtr out = g_resources.createFile("round.bin");
    out->addU8(200);
    out->add8(-3);
    out->addU16(65000);
    out->add16(-300);
    out->addU32(4000000000u);
    out->add32(-70000);
    out->addU64(0xF0E0D0C0B0A09080ull);
    out->add64(-5);
    out->addString("text");
    out->flush();
    out->close();

    FileStreamPtr in = g_resources.openFile("/round.bin");
    EXPECT_EQ(in->getU8(), 200);
    EXPECT_EQ(in->get8(), -3);
    EXPECT_EQ(in->getU16(), 65000);
    EXPECT_EQ(in->get16(), -300);
    EXPECT_EQ(in->getU32(), 4000000000u);
    EXPECT_EQ(in->get32(), -70000);
    EXPECT_EQ(in->getU64(), 0xF0E0D0C0B0A09080ull);
    EXPECT_EQ(in->get64(), -5);
    EXPECT_EQ(in->getString(), "text");
    EXPECT_TRUE(in->eof());
}

TEST_F(FileStreamTest, WriteToAReadHandleFailsWithFileSystemText)
{
    FileStreamPtr stream = streamOver("abc", Mode::File);
    // What follows the prefix comes from the system and may vary, so the test asks only that
    // something follows.
    const std::string prefix = "in file '/data.bin': write failed: ";
    const std::string error = thrownBy([&] { stream->addU32(1); });
    EXPECT_EQ(error.substr(0, prefix.size()), prefix);
    EXPECT_GT(error.size(), prefix.size());
}

// A writer never writes what its reader refuses: every string written reads back.
TEST_F(FileStreamTest, StringTooLongForTheReaderIsRefused)
{
    // 8192 is the first length the reader refuses, 65535 the last that fits the two length bytes,
    // and 65536 would wrap to 0 there. The size of 0 shows that the refusal comes before the
    // length is written.
    for (const std::size_t length : {std::size_t(8192), std::size_t(65535), std::size_t(65536)}) {
        FileStream stream("/mem.bin", std::string());
        EXPECT_EQ(thrownBy([&] { stream.addString(std::string(length, 'x')); }),
                  "in file '/mem.bin': write failed because string is too big")
            << length;
        EXPECT_EQ(stream.size(), 0u) << length;
    }
    FileStream stream("/mem.bin", std::string());
    const std::string longest(8191, 'x');
    stream.addString(longest);
    stream.seek(0);
    EXPECT_EQ(stream.getString(), longest);
}

TEST_F(FileStreamTest, CloseDropsDataAndPosition)
{
    FileStreamPtr stream = streamOver("abcdef", Mode::Cached);
    stream->seek(3);
    stream->close();
    EXPECT_EQ(stream->size(), 0u);
    EXPECT_EQ(stream->tell(), 0u);
}

} // namespace
