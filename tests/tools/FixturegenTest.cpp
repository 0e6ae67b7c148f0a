/*
 * Checks the generator by describing small files in memory and comparing the result with bytes
 * spelled out through bytes, le16 and le32, so a changed field width, order or length shows up at
 * once. One item tree is also read back through FileStream and BinaryTree, which ties the
 * generator to the program's own reader. In the item trees and map files 0xFE opens a node, 0xFF
 * closes it, and 0xFD goes before a data byte that equals one of these three. The last tests cover
 * drawn pictures and the text descriptions from which a whole sample is made.
 */
#include "foundation/BinaryTree.h"
#include "foundation/FileStream.h"
#include "support/ByteText.h"
#include "tools/fixturegen/DatFixture.h"
#include "tools/fixturegen/Pictures.h"
#include "tools/fixturegen/QrvmFixture.h"
#include "tools/fixturegen/QvbFixture.h"
#include "tools/fixturegen/QvbmFixture.h"
#include "tools/fixturegen/SampleThings.h"
#include "tools/fixturegen/SprFixture.h"
#include "tools/fixturegen/XmlFixture.h"

#include <gtest/gtest.h>

#include <string>

// The generator's files byte by byte: the sprite file, the item binary tree, the item XML, the
// pictures and the sample's manifest.
namespace
{

using namespace fixturegen;

const Rgba Clear{0, 0, 0, 0};

TEST(Fixturegen, SpriteFilesRunTransparentAndColouredPixels)
{
    // The coloured pixels lie so that one run crosses the end of a row: after (3, 0) come 28
    // transparent pixels, columns 4 to 31, before (0, 1). What follows the last coloured pixel is
    // not written.
    Picture two(PictureSide * PictureSide * 4, 0);
    setPixel(two, 2, 0, Rgba{10, 20, 30, 128});
    setPixel(two, 3, 0, Rgba{40, 50, 60, 255});
    setPixel(two, 0, 1, Rgba{70, 80, 90, 255});
    const Picture empty;

    const std::string rgb = sprFile(7, {two, empty}, SprLayout{false, false});
    // The size 17 leaves out the three bytes before it and itself: two run heads of 4 bytes, two
    // pixels of 3 and one more of 3. The alpha of 128 is dropped in this layout.
    const std::string sprite = bytes({0xFF, 0x00, 0xFF}) + le16(17) + le16(2) + le16(2) +
                               bytes({10, 20, 30, 40, 50, 60}) + le16(28) + le16(1) + bytes({70, 80, 90});
    // Offsets count from the start of the file: 4 bytes of signature, 2 of count and two offsets
    // of 4 put the first sprite at 14. The empty picture has offset 0 and no data.
    EXPECT_EQ(rgb, le32(7) + le16(2) + le32(14) + le32(0) + sprite);

    const std::string rgba = sprFile(7, {empty, two}, SprLayout{true, true});
    // With alpha each pixel takes 4 bytes, so the size is 4 + 8 + 4 + 4 = 20. The count is 32 bits
    // wide here, which moves the first sprite to 16.
    const std::string spriteRgba = bytes({0xFF, 0x00, 0xFF}) + le16(20) + le16(2) + le16(2) +
                                   bytes({10, 20, 30, 128, 40, 50, 60, 255}) + le16(28) + le16(1) +
                                   bytes({70, 80, 90, 255});
    EXPECT_EQ(rgba, le32(7) + le32(2) + le32(0) + le32(16) + spriteRgba);
}

TEST(Fixturegen, ItemTreesHoldTheRootVersionAndOneNodePerItem)
{
    const std::string file = qvbFile(QvbRoot{}, {qvbItem(5, 100, 2000, "torch"), qvbItem(0, 101, 0xFEFF, "")});
    ASSERT_EQ(file.substr(0, 4), le32(0));
    // The signature stands before the tree and is no part of it, so the stream starts 4 bytes in.
    const FileStreamPtr stream(new FileStream("items.qvb", file.substr(4)));
    const BinaryTreePtr root = stream->getBinaryTree();
    EXPECT_EQ(root->getU8(), 0);
    EXPECT_EQ(root->getU32(), 0u);
    EXPECT_EQ(root->getU8(), 1);
    // The length 140 covers the two numbers read next, 8 bytes, and the 132 skipped after them.
    EXPECT_EQ(root->getU16(), 140);
    EXPECT_EQ(root->getU32(), 3u);
    EXPECT_EQ(root->getU32(), 57u);
    root->skip(4 + 128);
    EXPECT_FALSE(root->canRead());

    const BinaryTreeVec items = root->getChildren();
    ASSERT_EQ(items.size(), 2u);
    const int categories[] = {5, 0};
    // Both bytes of 0xFEFF are node markers, so this id comes back right only if writer and reader
    // agree on the escape.
    const uint16 serverIds[] = {100, 101}, clientIds[] = {2000, 0xFEFF};
    const std::string names[] = {"torch", ""};
    for (size_t i = 0; i < items.size(); ++i) {
        const BinaryTreePtr& item = items[i];
        EXPECT_EQ(item->getU8(), categories[i]);
        EXPECT_EQ(item->getU32(), 0u);
        EXPECT_EQ(item->getU8(), 16);
        EXPECT_EQ(item->getU16(), 2);
        EXPECT_EQ(item->getU16(), serverIds[i]);
        EXPECT_EQ(item->getU8(), 17);
        EXPECT_EQ(item->getU16(), 2);
        // escaped in the file, whole again in the node
        EXPECT_EQ(item->getU16(), clientIds[i]);
        EXPECT_EQ(item->getU8(), 18);
        // getString takes the attribute's 16-bit length as the string's own, so no length is read
        // before it as for the ids. An empty name still has its attribute, with length 0.
        EXPECT_EQ(item->getString(), names[i]);
        EXPECT_FALSE(item->canRead());
    }
}

TEST(Fixturegen, ItemTreesEscapeMarkersAndWriteAttributesAsGiven)
{
    QvbRoot root;
    root.signature = 7;
    root.attribute = 2;
    QvbItem item;
    item.category = 0xFF;
    item.flags = 0xFD;
    // a length that is not the payload's, and bytes after the attributes
    item.attributes = {{16, bytes({0xFE, 0x01})}, {18, "ab", 5}};
    item.trailer = bytes({0x00});
    // Lengths count bytes before escaping: attribute 16 says 2 although its payload takes three
    // bytes in the file. The given length 5 is written as it stands over the two bytes of "ab",
    // and the signature stays outside the tree.
    EXPECT_EQ(qvbFile(root, {item}),
              le32(7) + bytes({0xFE, 0x00}) + le32(0) + bytes({0x02}) +
                  bytes({0xFE, 0xFD, 0xFF, 0xFD, 0xFD, 0, 0, 0, 16, 2, 0, 0xFD, 0xFE, 0x01, 18, 5, 0}) + "ab" +
                  bytes({0x00, 0xFF, 0xFF}));
}

TEST(Fixturegen, MapFilesNestAreasTilesAndItemsBelowTheMapData)
{
    QvbmFile file;
    // The low byte of 0x1FE is 0xFE, so the width is written as FD FE 01.
    file.width = 0x1FE;
    file.height = 2;
    file.texts = {{1, "d"}};
    file.areas = {QvbmArea{
        0x100, 0, 7, {QvbmTile{1, 0xFF, 9u, {tileFlags(1)}, {ItemNode{6, 0xFD, {{4, u16Value(2)}}, {}}}, {}}}}};
    file.towns = {{QvbmTown{3, "t", 1, 2, 7}}};
    // Each closing 0xFF ends the innermost open node: the three after the item end item, tile and
    // area, the three after the town end town, town list and map data. The root's own 0xFF is
    // added in the comparison below.
    const std::string mapData =
        bytes({0xFE, 0x02, 1, 1, 0}) + "d" +
        bytes({0xFE, 0x04,     0,    1,    0,    0, 7,                               // area
               0xFE, 0x05 + 9, 1,    0xFD, 0xFF, 9, 0, 0, 0,    3,    1,    0, 0, 0, // house tile
               0xFE, 0x06,     0xFD, 0xFD, 0,    4, 2, 0, 0xFF, 0xFF, 0xFF,          // item, ends
               0xFE, 0x0C,     0xFE, 0x0D, 3,    0, 0, 0, 1,    0}) +
        "t" + bytes({1, 0, 2, 0, 7, 0xFF, 0xFF, 0xFF});
    EXPECT_EQ(qvbmFile(file), le32(0) + bytes({0xFE, 0x00}) + le32(2) + bytes({0xFD, 0xFE, 0x01, 2, 0}) + le32(10) +
                                  le32(57) + mapData + bytes({0xFF}));
}

TEST(Fixturegen, MapCachesHoldTheHeadTheRecordsAndTheEnd)
{
    QrvmFile file;
    file.datSignature = 0x01020304;
    file.worldName = "w";
    file.tiles = {QrvmTile{1, 2, 7, {{100, 3}}}};
    // The 31 is where the tiles start: the head up to and including the one-letter world name
    // takes 31 bytes. The first 0xFFFF ends the things of the tile; the two after it and the 0xFF
    // stand where the next position would be and end the file.
    EXPECT_EQ(qrvmFile(file), std::string("QRVM") + le16(31) + le16(1) + le32(0) + le16(8) + "QRVM 1.0" +
                                  le32(0x01020304) + le16(860) + le16(1) + "w" + le16(1) + le16(2) + bytes({7}) +
                                  le16(100) + bytes({3}) + le16(0xFFFF) + le16(0xFFFF) + le16(0xFFFF) + bytes({0xFF}));
}

TEST(Fixturegen, XmlTextEscapesValuesAndNestsChildren)
{
    const XmlElement root{"items",
                          {},
                          {XmlElement{"item", {{"id", "1;2-3"}, {"name", "a <b> & \"c\""}}, {itemKey("armor")}},
                           XmlElement{"item", {{"id", "4"}}, {}}}};
    // An element with children gets a closing tag and indents them by two blanks; one without
    // closes itself.
    EXPECT_EQ(xmlText(root), "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
                             "<items>\n"
                             "  <item id=\"1;2-3\" name=\"a &lt;b&gt; &amp; &quot;c&quot;\">\n"
                             "    <attribute key=\"armor\"/>\n"
                             "  </item>\n"
                             "  <item id=\"4\"/>\n"
                             "</items>\n");
}

TEST(Fixturegen, PicturesAreTheirShapes)
{
    const Rgba red{255, 0, 0}, blue{0, 0, 255};
    const Picture board = checkers(red, blue, 8);
    EXPECT_EQ(pixelAt(board, 7, 7), red);
    EXPECT_EQ(pixelAt(board, 8, 7), blue);
    EXPECT_EQ(pixelAt(board, 8, 8), red);

    const Picture ramp = gradient(Rgba{0, 0, 0, 255}, Rgba{248, 124, 31, 255});
    EXPECT_EQ(pixelAt(ramp, 0, 5), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(pixelAt(ramp, 31, 5), (Rgba{248, 124, 31, 255}));
    // The ramp runs along x from column 0 to 31, so red grows by 248 / 31 = 8 a column and is 128
    // at column 16.
    EXPECT_EQ(pixelAt(ramp, 16, 0).r, 128);

    const Picture round = disc(red, 12);
    EXPECT_EQ(pixelAt(round, 15, 16), red);
    EXPECT_EQ(pixelAt(round, 0, 0), Clear);
    EXPECT_EQ(pixelAt(round, 3, 16), Clear);
    EXPECT_EQ(pixelAt(round, 4, 16), red);

    // The same arguments have to give the same picture, or generated files would differ from run
    // to run.
    EXPECT_EQ(noise(red, 20, 9), noise(red, 20, 9));
    EXPECT_NE(noise(red, 20, 9), noise(red, 20, 10));
    EXPECT_NE(noise(red, 20, 9), solid(red));

    const Picture mask = outfitMask();
    EXPECT_EQ(pixelAt(mask, 5, 0), (Rgba{255, 255, 0}));
    EXPECT_EQ(pixelAt(mask, 5, 8), (Rgba{255, 0, 0}));
    EXPECT_EQ(pixelAt(mask, 5, 16), (Rgba{0, 255, 0}));
    EXPECT_EQ(pixelAt(mask, 5, 31), (Rgba{0, 0, 255}));
    EXPECT_EQ(pixelAt(mask, 0, 10), Clear);
}

TEST(Fixturegen, SampleDescriptionsGiveThingsSpritesAndManifest)
{
    const SampleThings sample = sampleThings("dat\n  version: 1010\n  dat-signature: 5\n  spr-signature: 6\n"
                                             "items\n  100\n    name: torch\n    light: 3 206\n    pickupable: true\n"
                                             "creatures\n  1\n    name: rat\n    layers: 2\n    patterns: 2 1 1\n");
    EXPECT_EQ(sample.version, 1010);
    ASSERT_EQ(sample.things.size(), 2u);
    // One sprite for the torch and 2 layers times 2 directions for the rat.
    ASSERT_EQ(sample.sprites.size(), 5u);
    // layer 1 of a creature is its mask, in each direction
    EXPECT_EQ(sample.sprites[2], outfitMask());
    EXPECT_EQ(sample.sprites[4], outfitMask());
    EXPECT_NE(sample.sprites[1], sample.sprites[3]);
    // Sprite ids count from 1, so sprites[2] is id 3 here. Light has its own key and is not among
    // the flags, and groups without things are still listed.
    EXPECT_EQ(sample.manifest(), "{\n  \"version\": 1010,\n  \"datSignature\": 5,\n  \"sprSignature\": 6,\n"
                                 "  \"items\": [\n"
                                 "    {\"id\": 100, \"name\": \"torch\", \"flags\": [\"pickupable\"], "
                                 "\"light\": [3, 206], \"sprites\": [1]}\n  ],\n"
                                 "  \"creatures\": [\n"
                                 "    {\"id\": 1, \"name\": \"rat\", \"flags\": [], \"sprites\": [2, 3, 4, 5]}\n  ],\n"
                                 "  \"effects\": [\n  ],\n  \"missiles\": [\n  ]\n}\n");
    // After the signature comes the last id of each group, not its size: items start at 100, so a
    // single item gives 100, a single creature 1.
    EXPECT_EQ(sample.datFile().substr(0, 12), le32(5) + le16(100) + le16(1) + le16(0) + le16(0));
    // 1010 counts its sprites in 32 bits
    EXPECT_EQ(sample.sprFile().substr(0, 8), le32(6) + le32(5));
}

TEST(Fixturegen, SampleDescriptionsRefuseGapsAndBadValues)
{
    const std::string head = "dat\n  version: 860\n  dat-signature: 1\n  spr-signature: 2\n";
    // In turn: a first item that is not 100, a light with one number instead of two, an unknown
    // picture and a colour given as a word. The head is valid, so the refusal comes from the
    // things.
    const char* bad[] = {"items\n  101\n    name: gap\n", "items\n  100\n    light: 3\n",
                         "items\n  100\n    picture: spiral\n", "items\n  100\n    color: red\n"};
    for (const char* things : bad)
        EXPECT_THROW(sampleThings(head + things), std::exception) << things;
}

} // namespace
