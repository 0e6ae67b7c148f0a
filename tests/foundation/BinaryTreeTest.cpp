/*
 * Checks the reader and the writer of a nested byte format in which 0xFE starts a node, 0xFF ends
 * it and 0xFD escapes a following byte that would otherwise be taken for a marker. The reader
 * tests feed hand-written bytes through a memory stream and read a node's data apart from its
 * children. The writer tests compare the emitted bytes, and the last test sends a whole tree
 * through a real file and back. A node's type is simply the first byte of its data, so readers
 * must consume or skip it before the fields.
 */
#include "foundation/BinaryTree.h"

#include "foundation/ResourceManager.h"
#include "foundation/stdext/format.h"
#include "support/ByteText.h"
#include "support/CaseNames.h"
#include "support/ScratchDir.h"
#include "support/ThrownBy.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace
{

// The name matters only for error texts, which quote it as in "in file '/tree.bin': read failed".
FileStreamPtr memoryStream(const std::string& content)
{
    return FileStreamPtr(new FileStream("/tree.bin", content));
}

// The root node of the bytes, the leading 0xFE consumed as the loaders do.
BinaryTreePtr rootOf(const std::string& content)
{
    return memoryStream(content)->getBinaryTree();
}

// Everything the stream holds, read back from the start.
std::string contentOf(const FileStreamPtr& stream)
{
    stream->seek(0);
    return stream->readBytes(stream->size());
}

// What a writer emits for one action after its root node is started.
std::string writtenBy(const std::function<void(OutputBinaryTree&)>& action)
{
    FileStreamPtr stream = memoryStream("");
    OutputBinaryTree writer(stream);
    action(writer);
    // Constructing the writer has already put out 0xFE and a zero type byte, and these two are cut
    // off. The root is not ended here, so expected bytes carry no closing 0xFF.
    return contentOf(stream).substr(2);
}

TEST(BinaryTree, RefusesAStreamThatDoesNotStartANode)
{
    // The message gives the offending first byte in decimal: 0x41 is 65.
    EXPECT_EQ(thrownBy([] { rootOf(bytes({0x41, 0x00, 0xFF})); }), "failed to read node start (getBinaryTree): 65");
}

TEST(BinaryTree, TakesDataAroundChildrenAsTheNodesOwn)
{
    // The child FE 06 BB FF is cut out of the root's data, which leaves 05 AA CC: the byte after
    // the child joins those before it.
    BinaryTreePtr root = rootOf(bytes({0xFE, 0x05, 0xAA, 0xFE, 0x06, 0xBB, 0xFF, 0xCC, 0xFF}));
    EXPECT_EQ(root->getU8(), 0x05);
    EXPECT_EQ(root->getU8(), 0xAA);
    EXPECT_EQ(root->getU8(), 0xCC);
    EXPECT_FALSE(root->canRead());

    BinaryTreeVec children = root->getChildren();
    ASSERT_EQ(children.size(), 1u);
    // The type byte 0x06 is read as the low half of the number and 0xBB as the high half.
    EXPECT_EQ(children[0]->getU16(), 0xBB06);
    EXPECT_FALSE(children[0]->canRead());
}

TEST(BinaryTree, UnescapesMarkerBytesInData)
{
    // After the type 0x01 the three escape pairs give FE, FD and FF. Read as little-endian, 01 FE
    // FD FF is 0xFFFDFE01, and only the last, unescaped 0xFF ends the node.
    BinaryTreePtr root = rootOf(bytes({0xFE, 0x01, 0xFD, 0xFE, 0xFD, 0xFD, 0xFD, 0xFF, 0xFF}));
    EXPECT_EQ(root->getU32(), 0xFFFDFE01u);
    EXPECT_FALSE(root->canRead());
    EXPECT_TRUE(root->getChildren().empty());
}

TEST(BinaryTree, FindsChildrenInFileOrderPastEscapedMarkers)
{
    // The root's own data is 00 and an escaped FE. Its children are 01 with an escaped FF, then 02
    // holding a nested 03, then 04. Taking an escaped byte for a marker would add a node or close
    // one too early.
    BinaryTreePtr root = rootOf(bytes({0xFE, 0x00, 0xFD, 0xFE, 0xFE, 0x01, 0xFD, 0xFF, 0xFF, 0xFE, 0x02, 0xFE, 0x03,
                                       0xFF, 0xFF, 0xFE, 0x04, 0xFF, 0xFF}));
    BinaryTreeVec children = root->getChildren();
    ASSERT_EQ(children.size(), 3u);
    EXPECT_EQ(children[0]->getU16(), 0xFF01);
    EXPECT_EQ(children[1]->getU8(), 0x02);
    EXPECT_FALSE(children[1]->canRead());
    EXPECT_EQ(children[2]->getU8(), 0x04);

    // The node 03 belongs to the second child and is not counted among the root's three children.
    BinaryTreeVec grandchildren = children[1]->getChildren();
    ASSERT_EQ(grandchildren.size(), 1u);
    EXPECT_EQ(grandchildren[0]->getU8(), 0x03);

    EXPECT_EQ(root->getU16(), 0xFE00);
    EXPECT_FALSE(root->canRead());
}

TEST(BinaryTree, InterleavesReadsOfParentAndChildren)
{
    BinaryTreePtr root = rootOf(bytes({0xFE, 0x01, 0x02, 0xFE, 0x0A, 0xFF, 0x03, 0xFE, 0x0B, 0xFF, 0xFF}));
    EXPECT_EQ(root->getU8(), 0x01);
    BinaryTreeVec children = root->getChildren();
    ASSERT_EQ(children.size(), 2u);
    // Reads now jump between root and children out of file order, so each node must keep its own
    // place and not rely on where another one left the stream.
    EXPECT_EQ(children[1]->getU8(), 0x0B);
    EXPECT_EQ(root->getU8(), 0x02);
    EXPECT_EQ(children[0]->getU8(), 0x0A);
    EXPECT_EQ(root->getU8(), 0x03);
    EXPECT_FALSE(root->canRead());
}

TEST(BinaryTree, SkipsNestingTooDeepForRecursion)
{
    constexpr int depth = 1000000;
    std::string content = bytes({0xFE, 0x07, 0x01, 0xFE, 0x08});
    // The bare markers open and close a million levels inside the child 08. A scan that called
    // itself once per level could exhaust the stack here. The root must still find its 0x02 behind
    // them and count one direct child.
    content += std::string(depth, '\xFE') + std::string(depth, '\xFF');
    content += bytes({0xFF, 0x02, 0xFF});

    BinaryTreePtr root = rootOf(content);
    EXPECT_EQ(root->getU8(), 0x07);
    EXPECT_EQ(root->getU8(), 0x01);
    EXPECT_EQ(root->getU8(), 0x02);
    EXPECT_FALSE(root->canRead());
    EXPECT_EQ(root->getChildren().size(), 1u);
}

// One read that needs more than the single byte left in the node, and the text it must throw.
struct ShortRead {
    const char* name;
    std::function<void(BinaryTree&)> read;
    std::string message;
};

class BinaryTreeShortReads : public testing::TestWithParam<ShortRead>
{
};

TEST_P(BinaryTreeShortReads, ThrowAndKeepThePosition)
{
    // the type byte and one data byte remain after the first read
    BinaryTreePtr root = rootOf(bytes({0xFE, 0x01, 0x03, 0xFF}));
    EXPECT_EQ(root->getU8(), 0x01);
    EXPECT_EQ(thrownBy([&] { GetParam().read(*root); }), GetParam().message);
    // A failed read must not consume anything: 0x03 is still the next byte.
    EXPECT_EQ(root->getU8(), 0x03);
}

// The node holds two bytes and one is already read. seek(3) passes the end at 2, and skip(2) asks
// for 1 + 2 = 3 and reports the same seek error. The string and position reads fail on their
// leading 16-bit field and so carry the message of getU16.
const ShortRead shortReads[] = {
    {"U16", [](BinaryTree& t) { t.getU16(); }, "BinaryTree: getU16 failed"},
    {"U32", [](BinaryTree& t) { t.getU32(); }, "BinaryTree: getU32 failed"},
    {"U64", [](BinaryTree& t) { t.getU64(); }, "BinaryTree: getU64 failed"},
    {"StringLength", [](BinaryTree& t) { t.getString(); }, "BinaryTree: getU16 failed"},
    {"StringOfGivenLength", [](BinaryTree& t) { t.getString(2); },
     "BinaryTree: getString failed: string length exceeded buffer size."},
    {"Position", [](BinaryTree& t) { t.getPosition(); }, "BinaryTree: getU16 failed"},
    {"Seek", [](BinaryTree& t) { t.seek(3); }, "BinaryTree: seek failed"},
    {"Skip", [](BinaryTree& t) { t.skip(2); }, "BinaryTree: seek failed"},
};

INSTANTIATE_TEST_SUITE_P(BinaryTree, BinaryTreeShortReads, testing::ValuesIn(shortReads), CaseByName());

TEST(BinaryTree, GetU8PastTheEndThrows)
{
    BinaryTreePtr root = rootOf(bytes({0xFE, 0x01, 0xFE, 0x02, 0xFF, 0xFF}));
    EXPECT_EQ(root->getU8(), 0x01);
    // The 0x02 that follows in the stream belongs to the child, so the root has no data left after
    // 0x01.
    EXPECT_EQ(thrownBy([&] { root->getU8(); }), "BinaryTree: getU8 failed");
}

TEST(BinaryTree, StringLongerThanTheDataIsRefused)
{
    // The length field 0A 00 announces 10 characters, but only 4 follow.
    BinaryTreePtr root = rootOf(bytes({0xFE, 0x00, 0x0A, 0x00, 'a', 'b', 'c', 'd', 0xFF}));
    root->skip(1);
    EXPECT_EQ(thrownBy([&] { root->getString(); }),
              "BinaryTree: getString failed: string length exceeded buffer size.");
}

TEST(BinaryTree, ReadsStringsWithAndWithoutLengthField)
{
    BinaryTreePtr root = rootOf(bytes({0xFE, 0x00, 0x00, 0x00, 0x03, 0x00, 'a', 0xFD, 0xFE, 'c', 'x', 'y', 0xFF}));
    root->skip(1);
    // A length of 0 means "take it from the field", not "read nothing": the call consumes the two
    // zero bytes, and the next string starts at its own length field 03 00.
    EXPECT_EQ(root->getString(0), "");
    // The literal is split because a hex escape takes in every hex digit after it, and 'c' is one.
    // The length 3 counts unescaped bytes, so FD FE counts as one.
    EXPECT_EQ(root->getString(), "a\xFE"
                                 "c");
    // With a length given, no field is read and the two characters are taken directly.
    EXPECT_EQ(root->getString(2), "xy");
    EXPECT_FALSE(root->canRead());
}

TEST(BinaryTree, SeeksWithinTheData)
{
    BinaryTreePtr root = rootOf(bytes({0xFE, 0x09, 0xE8, 0x03, 0xD0, 0x07, 0x07, 0x04, 0x05, 0xFF}));
    // The data is 8 bytes long, and position 8, just behind the last one, is a valid target where
    // nothing can be read.
    root->seek(8);
    EXPECT_FALSE(root->canRead());
    root->seek(1);
    // Coordinates take two bytes each, E8 03 being 1000 and D0 07 being 2000, and the floor takes
    // one. The point after it uses one byte per coordinate.
    EXPECT_EQ(root->getPosition(), Position(1000, 2000, 7));
    EXPECT_EQ(root->getPoint(), Point(4, 5));
    root->seek(0);
    root->skip(7);
    EXPECT_EQ(root->getU8(), 0x05);
}

TEST(BinaryTree, NodeCutOffByTheEndKeepsWhatWasRead)
{
    BinaryTreePtr root = rootOf(bytes({0xFE, 0x01, 0x02}));
    // The data is loaded on first use, so the missing end marker shows up here and not in rootOf.
    // The two bytes read before the failure stay usable, and later calls do not throw again.
    EXPECT_EQ(thrownBy([&] { root->canRead(); }), "in file '/tree.bin': read failed");
    EXPECT_EQ(root->getU16(), 0x0201);
    EXPECT_FALSE(root->canRead());
}

TEST(BinaryTree, ChildScanCutOffByTheEndThrows)
{
    // The stream ends right after an escape byte, inside a nested node, so the scan has no byte
    // left to skip.
    BinaryTreePtr root = rootOf(bytes({0xFE, 0x01, 0xFE, 0x02, 0xFE, 0xFD}));
    EXPECT_EQ(thrownBy([&] { root->getChildren(); }), "in file '/tree.bin': read failed");
}

TEST(OutputBinaryTree, EmptyRootIsStartAndEnd)
{
    FileStreamPtr stream = memoryStream("");
    OutputBinaryTree writer(stream);
    writer.endNode();
    // The root's start and type come from the constructor, so a single endNode completes the tree.
    EXPECT_EQ(contentOf(stream), bytes({0xFE, 0x00, 0xFF}));
}

struct Escape {
    int byte;
    std::string written;
};

class OutputBinaryTreeEscapes : public testing::TestWithParam<Escape>
{
};

TEST_P(OutputBinaryTreeEscapes, EscapesOnlyMarkerBytes)
{
    EXPECT_EQ(writtenBy([](OutputBinaryTree& w) { w.addU8(static_cast<uint8>(GetParam().byte)); }), GetParam().written);
}

// 0xFC lies just below the three markers and must pass unchanged, while 0xFD to 0xFF each gain a
// leading 0xFD.
INSTANTIATE_TEST_SUITE_P(OutputBinaryTree, OutputBinaryTreeEscapes,
                         testing::Values(Escape{0x00, bytes({0x00})}, Escape{0xFC, bytes({0xFC})},
                                         Escape{0xFD, bytes({0xFD, 0xFD})}, Escape{0xFE, bytes({0xFD, 0xFE})},
                                         Escape{0xFF, bytes({0xFD, 0xFF})}),
                         caseNamesBy([](const Escape& e) { return stdext::format("0x%02X", e.byte); }));

TEST(OutputBinaryTree, EscapesTheTypeOfANodeButNotItsMarkers)
{
    // The type goes out as data, so 0xFE becomes FD FE. The markers around it must stay raw, or a
    // reader would not see the node.
    EXPECT_EQ(writtenBy([](OutputBinaryTree& w) {
                  w.startNode(0xFE);
                  w.endNode();
              }),
              bytes({0xFE, 0xFD, 0xFE, 0xFF}));
}

TEST(OutputBinaryTree, WritesValuesLittleEndian)
{
    EXPECT_EQ(writtenBy([](OutputBinaryTree& w) {
                  w.addU16(0x0102);
                  w.addU32(0x0A0B0C0D);
                  w.addPos(Position(1000, 2000, 7));
                  w.addPoint(Point(3, 4));
              }),
              bytes({0x02, 0x01, 0x0D, 0x0C, 0x0B, 0x0A, 0xE8, 0x03, 0xD0, 0x07, 0x07, 0x03, 0x04}));
}

TEST(OutputBinaryTree, PositionKeepsTheLowBitsOnly)
{
    // 0x12345 is cut to 0x2345 and written as 45 23. -1 becomes 0xFFFF, whose two bytes are both
    // escaped, and 0x102 keeps only 02.
    EXPECT_EQ(writtenBy([](OutputBinaryTree& w) { w.addPos(Position(0x12345, -1, 0x102)); }),
              bytes({0x45, 0x23, 0xFD, 0xFF, 0xFD, 0xFF, 0x02}));
}

TEST(OutputBinaryTree, WritesTheLongestStringWithEscapedLength)
{
    const std::string text(65535, 'q');
    std::string written = writtenBy([&](OutputBinaryTree& w) { w.addString(text); });
    // 65535 is the largest length 16 bits can hold. Both of its bytes are 0xFF and get escaped, so
    // the field takes four bytes.
    EXPECT_EQ(written.substr(0, 4), bytes({0xFD, 0xFF, 0xFD, 0xFF}));
    EXPECT_EQ(written.substr(4), text);
}

TEST(OutputBinaryTree, RefusesALongerStringWritingNothing)
{
    FileStreamPtr stream = memoryStream("");
    OutputBinaryTree writer(stream);
    // 65536 would wrap to 0 in the length field. The check comes before any output, so the stream
    // still holds only the two bytes of the root's start.
    EXPECT_EQ(thrownBy([&] { writer.addString(std::string(65536, 'q')); }), "too long string");
    EXPECT_EQ(stream->size(), 2u);
}

// Written to a real file and read back without caching: every node seeks the file itself.
TEST(OutputBinaryTree, TreeWrittenToAFileReadsBack)
{
    ScratchDir dir;
    g_resources.init(nullptr);
    ASSERT_TRUE(g_resources.setWriteDir(dir.path()));

    FileStreamPtr out = g_resources.createFile("tree.bin");
    out->cache();
    // A tree need not begin at offset 0. The reader has to consume these four bytes first, because
    // getBinaryTree expects a node start at the current position.
    out->addU32(0x31424F51);
    {
        OutputBinaryTree writer(out);
        writer.addString(bytes({'s', 0xFE, 0xFF, 0xFD}));
        writer.startNode(0xFD);
        // The values are full of marker bytes: 65534 is stored as FE FF, for example. A lost
        // escape would shift the node borders and spoil everything after it.
        writer.addPos(Position(65534, 3, 15));
        writer.startNode(9);
        writer.addU32(0xFFFEFDFC);
        writer.endNode();
        writer.endNode();
        writer.startNode(2);
        writer.addPoint(Point(255, 254));
        writer.endNode();
        writer.addU16(0xFEFF);
        writer.endNode();
    }
    out->flush();
    out->close();

    FileStreamPtr in = g_resources.openFile("/tree.bin");
    EXPECT_EQ(in->getU32(), 0x31424F51u);
    BinaryTreePtr root = in->getBinaryTree();
    EXPECT_EQ(root->getU8(), 0);
    EXPECT_EQ(root->getString(), bytes({'s', 0xFE, 0xFF, 0xFD}));
    // Written after both children, this number still follows the string directly in the root's
    // data.
    EXPECT_EQ(root->getU16(), 0xFEFF);
    EXPECT_FALSE(root->canRead());

    BinaryTreeVec children = root->getChildren();
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(children[0]->getU8(), 0xFD);
    EXPECT_EQ(children[0]->getPosition(), Position(65534, 3, 15));
    BinaryTreeVec nested = children[0]->getChildren();
    ASSERT_EQ(nested.size(), 1u);
    EXPECT_EQ(nested[0]->getU8(), 9);
    EXPECT_EQ(nested[0]->getU32(), 0xFFFEFDFCu);
    EXPECT_EQ(children[1]->getU8(), 2);
    EXPECT_EQ(children[1]->getPoint(), Point(255, 254));
    EXPECT_FALSE(children[1]->canRead());

    in->close();
    g_resources.terminate();
}

} // namespace
