/*
 * Builds item nodes as bytes, reads them into items and writes items back, comparing fields, bytes
 * and log lines. `nodeOf` makes a node with exactly the attributes given, while `written` makes
 * one as the writer would, with the counts first, so it serves both as input and as the expected
 * output. A node that cannot be read to its end still yields an item with what was read so far,
 * and the error shows in the log.
 */
#include "game/world/Item.h"
#include "support/ThrownBy.h"
#include "support/WorldFixture.h"
#include "tools/fixturegen/ItemNodeFixture.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

// Item nodes of the map file: the attributes read and written back, and the items kept inside.
namespace
{

using fixturegen::ItemAttribute;
using fixturegen::ItemNode;
using fixturegen::u16Value;
using fixturegen::u32Value;
using fixturegen::u8Value;
using Lines = std::vector<std::string>;

// Nodes carry server ids, while getId gives the client id; the two differ by ServerIdOffset, so
// tests build with one and compare with the other.
class ItemMapFile : public WorldFixture
{
protected:
    static constexpr uint16 SwordServerId = Sword + ServerIdOffset;
    static constexpr uint16 BagServerId = Bag + ServerIdOffset;

    // Adds no counts and no inner nodes, which lets a test give odd, cut or repeated attributes.
    static std::string nodeOf(int serverId, std::vector<ItemAttribute> attributes)
    {
        return fixturegen::itemNode(ItemNode{6, uint16(serverId), std::move(attributes), {}});
    }

    // the two counts the writer puts first
    static std::vector<ItemAttribute> counts(unsigned byte, unsigned word)
    {
        // The same count is held twice, in code 15 as one byte and in code 22 as two, so the two
        // differ above 255.
        return {{15, u8Value(byte)}, {22, u16Value(word)}};
    }

    // a node as the writer writes it: counts, the attributes given, the nodes inside
    static ItemNode written(uint16 serverId, std::vector<ItemAttribute> attributes = {},
                            std::vector<ItemNode> inside = {}, unsigned count = 1)
    {
        std::vector<ItemAttribute> all = counts(count, count);
        all.insert(all.end(), attributes.begin(), attributes.end());
        return ItemNode{6, serverId, all, inside};
    }

    // items inside items, depth levels below the top one
    static ItemNode nested(int depth)
    {
        // Code 23 marks a node whose inner nodes are the item's contents. The innermost bag has
        // the mark too, with nothing inside, and it is still written back.
        ItemNode node = written(BagServerId, {{23, u32Value(0)}});
        if (depth > 0) node.items = {nested(depth - 1)};
        return node;
    }

    static int depthOf(const ItemPtr& item)
    {
        // Follows only the first item of each container, which is enough for the single chain that
        // nested builds. An empty container has depth 0, so nested(16), a chain of 17 bags, gives
        // 16.
        return item->getContainerItems().empty() ? 0 : 1 + depthOf(item->getContainerItem(0));
    }
};

TEST_F(ItemMapFile, AnUnknownCodeEndsTheItemAndKeepsWhatWasRead)
{
    // The action id of code 4 is read before the unknown code 9. Code 5 would set the unique id to
    // 3, but it comes after, so that stays 0.
    const ItemPtr item = readItemNode(nodeOf(SwordServerId, {{4, u16Value(7)}, {9, u16Value(1)}, {5, u16Value(3)}}));
    EXPECT_EQ(item->getId(), uint32(Sword));
    EXPECT_EQ(item->getActionId(), 7);
    EXPECT_EQ(item->getUniqueId(), 0);
    EXPECT_EQ(logLines(), (Lines{"ERROR: Failed to unserialize QVBM item: invalid item attribute 9"}));
}

TEST_F(ItemMapFile, EveryCodeIsReadOrRefused)
{
    // Lists the codes the reader accepts; a code added to the reader or dropped from it has to be
    // changed here too.
    const std::set<int> read = {0,  4,  5,  6,  7,  8,  10, 12, 14, 15, 16, 17, 18, 19, 20,
                                21, 22, 23, 30, 33, 34, 35, 36, 37, 38, 39, 41, 42, 43, 128};
    Lines refused;
    for (int code = 0; code < 256; ++code) {
        // enough bytes for the widest value, a text of length 0 too, then the end
        readItemNode(nodeOf(SwordServerId, {{code, std::string(5, '\0')}}));
        // The zero bytes a value leaves over read as attribute 0, which ends the list: a two-byte
        // value leaves three, and the first of them stops the reading. So an accepted code logs
        // nothing, and a refused one logs a single line.
        if (!read.count(code))
            refused.push_back("ERROR: Failed to unserialize QVBM item: invalid item attribute " + std::to_string(code));
    }
    // Holds only if the codes listed all lie within 0 to 255; a mistyped one such as 430 would
    // never be met and would show here.
    EXPECT_EQ(refused.size(), 256u - read.size());
    EXPECT_EQ(logLines(), refused);
}

TEST_F(ItemMapFile, AValueCutByTheNodesEndFailsTheItem)
{
    // Code 18 takes four bytes and finds two, so the read fails instead of running past the node.
    readItemNode(nodeOf(SwordServerId, {{4, u16Value(7)}, {18, u16Value(1)}}));
    // The text claims 5 characters but only 3 follow.
    readItemNode(nodeOf(SwordServerId, {{6, u16Value(5) + "abc"}}));
    EXPECT_EQ(logLines(), (Lines{"ERROR: Failed to unserialize QVBM item: BinaryTree: getU32 failed",
                                 "ERROR: Failed to unserialize QVBM item: BinaryTree: getString failed: string length "
                                 "exceeded buffer size."}));
}

TEST_F(ItemMapFile, TheCountComesFromEachOfItsCodes)
{
    const ItemPtr coins = readItemNode(nodeOf(Coins + ServerIdOffset, {{12, u8Value(9)}}));
    EXPECT_EQ(coins->getCount(), 9);
    // the later code wins, and the attribute 0 ends the list
    const ItemPtr flask = readItemNode(
        nodeOf(Flask + ServerIdOffset, {{15, u8Value(3)}, {22, u16Value(300)}, {0, ""}, {15, u8Value(4)}}));
    // Code 15 sets 3, code 22 replaces it with 300, and the 4 behind the attribute 0 is never
    // read.
    EXPECT_EQ(flask->getSubType(), 300);
    EXPECT_TRUE(logLines().empty());
}

TEST_F(ItemMapFile, AnItemWithoutAttributesWritesItsCountsOnly)
{
    const ItemPtr sword = Item::createQvb(SwordServerId);
    EXPECT_EQ(writeItemNode(sword), fixturegen::itemNode(written(SwordServerId)));
    // a stack's byte is its count cut to 8 bits; the word is the whole field
    const ItemPtr coins = Item::createQvb(Coins + ServerIdOffset);
    // 300 - 256 = 44, the value expected in the one-byte code 15, while code 22 holds 300 in full.
    coins->setCount(300);
    EXPECT_EQ(writeItemNode(coins), nodeOf(Coins + ServerIdOffset, {{15, u8Value(44)}, {22, u16Value(300)}}));
}

TEST_F(ItemMapFile, EveryAttributeReadIsWrittenBackInTheSameBytes)
{
    // The bytes can only match if the attributes stand in the order the writer uses, so a new one
    // must be put in its place by code.
    const ItemNode node = written(SwordServerId, fixturegen::everyKeptItemAttribute());
    const std::string bytes = fixturegen::itemNode(node);
    const ItemPtr item = readItemNode(bytes);
    EXPECT_TRUE(logLines().empty());
    EXPECT_EQ(item->getActionId(), 0xFEFD);
    EXPECT_EQ(item->getText(), "a note\xFE");
    EXPECT_EQ(item->getTeleportDestination(), Position(0xFFFE, 1000, 0xFD));
    EXPECT_EQ(writeItemNode(item), bytes);
    // A second round shows that the writer's own output reads back to the same item.
    EXPECT_EQ(writeItemNode(readItemNode(writeItemNode(item))), bytes);
}

TEST_F(ItemMapFile, AttributesAreWrittenInTheOrderOfTheirCodes)
{
    const ItemPtr item = Item::createQvb(SwordServerId);
    // Set in the order 6, 8, 4 and written as 4, 6, 8. An empty text, the default position and an
    // action id of 0 are written all the same: being set counts, not the value.
    item->setText("");
    item->setTeleportDestination(Position());
    item->setActionId(0);
    EXPECT_EQ(writeItemNode(item),
              fixturegen::itemNode(written(SwordServerId, {{4, u16Value(0)},
                                                           {6, fixturegen::textValue("")},
                                                           {8, fixturegen::positionValue(65535, 65535, 255)}})));
}

TEST_F(ItemMapFile, ItemsInsideAreReadBelowTheAttributeThatMarksThem)
{
    // The value of code 23 is no count of the items: it is 5 here with one item inside, and the
    // comparison of bytes below needs it kept as read.
    const ItemNode inner = written(BagServerId, {{23, u32Value(5)}}, {written(SwordServerId)});
    const ItemNode outer = written(BagServerId, {{4, u16Value(1)}, {23, u32Value(2)}},
                                   {written(Coins + ServerIdOffset, {}, {}, 12), inner});
    const std::string bytes = fixturegen::itemNode(outer);
    const ItemPtr bag = readItemNode(bytes);
    EXPECT_TRUE(logLines().empty());
    ASSERT_EQ(bag->getContainerItems().size(), 2u);
    EXPECT_EQ(bag->getContainerItem(0)->getId(), uint32(Coins));
    EXPECT_EQ(bag->getContainerItem(0)->getCount(), 12);
    const ItemPtr kept = bag->getContainerItem(1);
    ASSERT_EQ(kept->getContainerItems().size(), 1u);
    EXPECT_EQ(kept->getContainerItem(0)->getId(), uint32(Sword));
    EXPECT_EQ(writeItemNode(bag), bytes);
    EXPECT_EQ(writeItemNode(readItemNode(writeItemNode(bag))), bytes);

    // without the attribute the nodes below are not the item's
    const ItemPtr plain = readItemNode(fixturegen::itemNode(written(BagServerId, {}, {written(SwordServerId)})));
    EXPECT_TRUE(plain->getContainerItems().empty());
}

TEST_F(ItemMapFile, ItemsPutInsideAreMarkedAndEmptiedEntriesLeftOut)
{
    const ItemPtr bag = Item::createQvb(BagServerId);
    const ItemPtr sword = Item::createQvb(SwordServerId);
    bag->addContainerItem(Item::createQvb(Coins + ServerIdOffset));
    bag->addContainerItem(sword);
    // Leaves an empty entry instead of moving the sword up, so the sword is still removed as index
    // 1 below. The writer skips such entries.
    bag->removeContainerItem(0);
    EXPECT_EQ(writeItemNode(bag),
              fixturegen::itemNode(written(BagServerId, {{23, u32Value(0)}}, {written(SwordServerId)})));
    // nothing left inside: nothing marked
    bag->removeContainerItem(1);
    EXPECT_EQ(writeItemNode(bag), fixturegen::itemNode(written(BagServerId)));
}

TEST_F(ItemMapFile, ANodeBelowThatIsNoItemFailsTheItem)
{
    // A node of type 4 where type 6 marks an item. The sword read before it stays in the bag.
    const ItemNode odd = {4, 0, {}, {}};
    const ItemPtr bag =
        readItemNode(fixturegen::itemNode(written(BagServerId, {{23, u32Value(0)}}, {written(SwordServerId), odd})));
    EXPECT_EQ(logLines(), (Lines{"ERROR: Failed to unserialize QVBM item: invalid container item node"}));
    ASSERT_EQ(bag->getContainerItems().size(), 1u);
    EXPECT_EQ(bag->getContainerItem(0)->getId(), uint32(Sword));
}

TEST_F(ItemMapFile, ItemsNestSixteenLevelsDeep)
{
    // The deepest chain allowed must be read without an error and come back in the same bytes, so
    // reader and writer share the limit.
    const ItemPtr deepest = readItemNode(fixturegen::itemNode(nested(16)));
    EXPECT_TRUE(logLines().empty());
    EXPECT_EQ(depthOf(deepest), 16);
    EXPECT_EQ(writeItemNode(deepest), fixturegen::itemNode(nested(16)));

    // one more fails the item; the levels read stay
    const ItemPtr tooDeep = readItemNode(fixturegen::itemNode(nested(17)));
    EXPECT_EQ(logLines(), (Lines{"ERROR: Failed to unserialize QVBM item: container nesting too deep"}));
    EXPECT_EQ(depthOf(tooDeep), 16);
}

TEST_F(ItemMapFile, ItemsNestedDeeperThanAReaderGoesAreNotWritten)
{
    const ItemPtr bag = Item::createQvb(BagServerId);
    // A bag inside itself has no end, so only the depth limit stops the writer. Unlike the reader,
    // which logs and keeps what it has, the writer throws to its caller.
    bag->addContainerItem(bag);
    EXPECT_EQ(thrownBy([&] { writeItemNode(bag); }), "container nesting too deep");
    // The bag holds a counted pointer to itself; without emptying it the count would never reach
    // zero and the bag would outlive the test.
    bag->clearContainerItems();
}

} // namespace
