#include "game/assets/ItemType.h"
#include "game/assets/ThingTypeManager.h"
#include "support/CaseNames.h"
#include "support/GameFixture.h"
#include "tools/fixturegen/ItemNodeFixture.h"
#include "tools/fixturegen/QvbFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

// The item binary tree: its root, one item type per item node by server and by client id, the
// server ids a client version reads, the ids a file skips, and the files it refuses.
namespace
{

using namespace fixturegen;
using Lines = std::vector<std::string>;

// an item node with the attributes given, in that order
QvbItem node(std::vector<QvbAttribute> attributes, const std::string& trailer = {})
{
    QvbItem item;
    item.attributes = std::move(attributes);
    item.trailer = trailer;
    return item;
}

class QvbFiles : public GameFixture
{
protected:
    // the file loaded under the client version
    void load(const std::string& bytes, int version = 1000)
    {
        dir.write("items.qvb", bytes);
        g_versions.setClientVersion(version);
        g_things.loadQvb("/items.qvb");
    }
    void load(const std::vector<QvbItem>& items, int version = 1000) { load(qvbFile(QvbRoot{}, items), version); }

    // the slot of the server list without the lookup's log line for a null slot
    static ItemTypePtr slot(size_t id)
    {
        const ItemTypeList& list = g_things.getItemTypes();
        return id < list.size() ? list[id] : nullptr;
    }

    // "server client name" of each slot from the first id to the last, "null" for the null item
    // type and "empty" after an item type that was not read
    static Lines slots(size_t first, size_t last)
    {
        Lines lines;
        for (size_t id = first; id <= last; ++id) {
            const ItemTypePtr type = slot(id);
            if (!type || type == g_things.getNullItemType()) {
                lines.push_back("null");
                continue;
            }
            lines.push_back(std::to_string(type->getServerId()) + " " + std::to_string(type->getClientId()) + " " +
                            type->getName() + (type->isNull() ? "empty" : ""));
        }
        return lines;
    }
};

TEST_F(QvbFiles, GivesEachItemNodeItsSlotByServerAndByClientId)
{
    run("g_things = {onLoadQvb = function(file) loadedFile = file end}");
    QvbItem torch = qvbItem(ItemCategoryCharges, 100, 2000, "torch");
    // flags are not the item's business
    torch.flags = 0xFFFFFFFF;
    // 0xFE and 0xFD are escaped in the file
    const QvbItem door = qvbItem(ItemCategoryDoor, 101, 0xFEFD, "door \xFE\xFD");
    QvbRoot root;
    root.major = 3;
    root.minor = 0xFEFF;
    load(qvbFile(root, {torch, door}));

    EXPECT_TRUE(g_things.isQvbLoaded());
    EXPECT_EQ(g_things.getQvbMajorVersion(), 3u);
    EXPECT_EQ(g_things.getQvbMinorVersion(), 0xFEFFu);
    EXPECT_EQ(evalString("loadedFile"), "/items.qvb");
    const ItemTypePtr& first = g_things.getItemType(100);
    EXPECT_FALSE(first->isNull());
    EXPECT_EQ(first->getClientId(), 2000);
    EXPECT_EQ(first->getName(), "torch");
    EXPECT_EQ(first->getCategory(), ItemCategoryCharges);
    EXPECT_EQ(g_things.findItemTypeByClientId(2000), first);
    EXPECT_EQ(g_things.getItemType(101)->getName(), "door \xFE\xFD");
    EXPECT_EQ(g_things.findItemTypeByClientId(0xFEFD), g_things.getItemType(101));
    EXPECT_EQ(g_things.getItemTypes().size(), 102u);
    EXPECT_EQ(slot(0), g_things.getNullItemType());
    EXPECT_TRUE(logLines().empty());
}

TEST_F(QvbFiles, ARootWithoutTheVersionAttributeEndsItsHeaderThere)
{
    QvbRoot root;
    root.attribute = 2;
    load(qvbFile(root, {qvbItem(0, 100, 2000, "torch")}));
    EXPECT_TRUE(g_things.isQvbLoaded());
    EXPECT_EQ(g_things.getQvbMajorVersion(), 0u);
    EXPECT_EQ(g_things.getItemType(100)->getClientId(), 2000);
    EXPECT_TRUE(logLines().empty());
}

struct ServerIdCase {
    int version;
    uint16 id;
    // the slot the item lands in
    uint16 stored;
};

class QvbServerIds : public QvbFiles, public testing::WithParamInterface<ServerIdCase>
{
};

TEST_P(QvbServerIds, AreReadAsTheClientVersionNumbersThem)
{
    const ServerIdCase& row = GetParam();
    load({qvbItem(0, row.id, 2000, "torch")}, row.version);
    const ItemTypePtr stored = slot(row.stored);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->getServerId(), row.stored);
    EXPECT_EQ(stored->getClientId(), 2000);
    EXPECT_EQ(g_things.findItemTypeByClientId(2000), stored);
}

const ServerIdCase ServerIdCases[] = {
    {1000, 30005, 5}, {1000, 20005, 20005}, {950, 20005, 5},     {950, 30005, 30005}, {960, 30001, 1},
    {960, 30099, 99}, {960, 30100, 30100},  {960, 30000, 30000}, {959, 20099, 99},    {959, 20100, 20100},
};

INSTANTIATE_TEST_SUITE_P(Qvb, QvbServerIds, testing::ValuesIn(ServerIdCases), caseNamesBy([](const ServerIdCase& row) {
                             return std::to_string(row.version) + " " + std::to_string(row.id);
                         }));

TEST_F(QvbFiles, TheIdsAFileSkipsGetEmptyItemTypes)
{
    load({qvbItem(0, 100, 2000, "torch"), qvbItem(0, 101, 2001, "wall"), qvbItem(0, 105, 2005, "coins")});
    EXPECT_EQ(slots(99, 105), (Lines{"null", "100 2000 torch", "101 2001 wall", "102 0 empty", "103 0 empty",
                                     "104 0 empty", "105 2005 coins"}));
    EXPECT_EQ(g_things.getItemTypes().size(), 106u);
    // the empty ones are only in the server list
    EXPECT_EQ(g_things.findItemTypeByClientId(0), g_things.getNullItemType());
    EXPECT_TRUE(logLines().empty());
}

TEST_F(QvbFiles, AFirstNodeFillsNoGapBeforeIt)
{
    const std::vector<QvbItem> items = {qvbItem(0, 150, 2000, "torch"), qvbItem(0, 152, 2002, "wall")};
    load(items);
    const Lines first = slots(0, 152);
    Lines expected(150, "null");
    expected.insert(expected.end(), {"150 2000 torch", "151 0 empty", "152 2002 wall"});
    EXPECT_EQ(first, expected);
    // a second load of the same file gives the same lists
    load(items);
    EXPECT_EQ(slots(0, 152), first);
    EXPECT_EQ(g_things.getItemTypes().size(), 153u);
}

TEST_F(QvbFiles, AnIdBelowOneReadEarlierFillsGapsOnlyAboveTheHighest)
{
    // the gap 151-299 would empty 200 again
    load({qvbItem(0, 100, 2000, "torch"), qvbItem(0, 200, 2001, "wall"), qvbItem(0, 150, 2002, "coins"),
          qvbItem(0, 300, 2003, "door")});
    EXPECT_EQ(slots(199, 201), (Lines{"199 0 empty", "200 2001 wall", "201 0 empty"}));
    EXPECT_EQ(slots(299, 300), (Lines{"299 0 empty", "300 2003 door"}));
    EXPECT_EQ(slots(150, 151), (Lines{"150 2002 coins", "151 0 empty"}));
}

TEST_F(QvbFiles, AnIdUnderTheVersionsOffsetFillsNoGap)
{
    // 30005 is item 5; the next node follows an id below the first
    load({qvbItem(0, 100, 2000, "torch"), qvbItem(0, 30005, 2005, "coins"), qvbItem(0, 110, 2010, "door")});
    EXPECT_EQ(slots(5, 5), (Lines{"5 2005 coins"}));
    EXPECT_EQ(slots(100, 101), (Lines{"100 2000 torch", "null"}));
    EXPECT_EQ(slots(109, 110), (Lines{"null", "110 2010 door"}));
}

struct AttributeCase {
    std::string name;
    std::vector<QvbAttribute> attributes;
    std::string trailer;
    // what the item type reads
    uint16 clientId;
    std::string itemName;
    bool writable;
};

class QvbAttributes : public QvbFiles, public testing::WithParamInterface<AttributeCase>
{
};

TEST_P(QvbAttributes, AreReadByTheirLengths)
{
    const AttributeCase& row = GetParam();
    std::vector<QvbAttribute> attributes = {{16, u16Value(100)}};
    attributes.insert(attributes.end(), row.attributes.begin(), row.attributes.end());
    load({node(attributes, row.trailer)});
    const ItemTypePtr& type = g_things.getItemType(100);
    EXPECT_EQ(type->getClientId(), row.clientId);
    EXPECT_EQ(type->getName(), row.itemName);
    EXPECT_EQ(type->isWritable(), row.writable);
    EXPECT_EQ(g_things.findItemTypeByClientId(row.clientId), row.clientId ? type : g_things.getNullItemType());
    EXPECT_TRUE(logLines().empty());
}

const AttributeCase AttributeCases[] = {
    {"writable with two bytes", {{29, u16Value(0xFFFF)}, {17, u16Value(2000)}}, "", 2000, "", true},
    {"writable without bytes", {{29, ""}, {18, "torch"}}, "", 0, "torch", true},
    {"an empty name", {{18, ""}, {17, u16Value(2000)}}, "", 2000, "", false},
    {"an unknown code", {{40, "abc"}, {17, u16Value(2000)}, {19, "desc"}}, "", 2000, "", false},
    {"code 0 ends them", {{17, u16Value(2000)}}, std::string("\0\x12\x02\0ab", 6), 2000, "", false},
    {"code 255 ends them", {{18, "torch"}}, "\xFF\x11\x02", 0, "torch", false},
    {"without a client id", {{18, "torch"}}, "", 0, "torch", false},
    {"a later one wins", {{17, u16Value(2000)}, {17, u16Value(2001)}}, "", 2001, "", false},
};

INSTANTIATE_TEST_SUITE_P(Qvb, QvbAttributes, testing::ValuesIn(AttributeCases), CaseByName());

struct FailureCase {
    std::string name;
    QvbRoot root;
    std::vector<QvbItem> items;
    // the error after "Failed to load '/items.qvb' (QVB file): "
    std::string error;
    // whether the item type of client id 2000, read before the failure, stays
    bool kept;
};

QvbRoot withSignature(uint32 signature)
{
    QvbRoot root;
    root.signature = signature;
    return root;
}

QvbRoot withFlags(uint32 flags)
{
    QvbRoot root;
    root.flags = flags;
    return root;
}

QvbRoot withVersionLength(uint16 length)
{
    QvbRoot root;
    root.versionLength = length;
    return root;
}

class QvbFailures : public QvbFiles, public testing::WithParamInterface<FailureCase>
{
};

TEST_P(QvbFailures, AreLoggedAndLeaveTheLoadedFlag)
{
    const FailureCase& row = GetParam();
    load(qvbFile(row.root, row.items));
    EXPECT_EQ(logLines(), (Lines{"ERROR: Failed to load '/items.qvb' (QVB file): " + row.error}));
    EXPECT_FALSE(g_things.isQvbLoaded());
    EXPECT_EQ(g_things.findItemTypeByClientId(2000)->getName(), row.kept ? "torch" : "");
    // the failing node's item type is not added
    EXPECT_EQ(g_things.findItemTypeByClientId(2001), g_things.getNullItemType());
}

const QvbItem Torch = qvbItem(0, 100, 2000, "torch");
// a server id of one byte where its attribute says two, and a name longer than the node
const QvbItem CutShort = node({{17, u16Value(2001)}, {16, "\x65", 2}});
const QvbItem LongName = node({{16, u16Value(101)}, {17, u16Value(2001)}, {18, "ab", 3}});

const FailureCase FailureCases[] = {
    {"signature", withSignature(1), {Torch}, "invalid qvb file", false},
    {"root flags", withFlags(0x100), {Torch}, "invalid qvb file", false},
    {"version length", withVersionLength(139), {Torch}, "invalid qvb root attr version size", false},
    {"attribute cut short", QvbRoot{}, {Torch, CutShort}, "BinaryTree: getU16 failed", true},
    {"name past the node",
     QvbRoot{},
     {Torch, LongName},
     "BinaryTree: getString failed: string length exceeded buffer size.",
     true},
};

INSTANTIATE_TEST_SUITE_P(Qvb, QvbFailures, testing::ValuesIn(FailureCases), CaseByName());

TEST_F(QvbFiles, AFailedLoadKeepsAnEarlierOnesFlag)
{
    load({Torch});
    ASSERT_TRUE(g_things.isQvbLoaded());
    load(qvbFile(withSignature(7), {Torch}));
    EXPECT_TRUE(g_things.isQvbLoaded());
    EXPECT_EQ(onlyLogLine(), "ERROR: Failed to load '/items.qvb' (QVB file): invalid qvb file");
}

TEST_F(QvbFiles, AFileCutOffOrMissingIsLogged)
{
    const std::string file = qvbFile(QvbRoot{}, {Torch});
    // without the root's end
    load(file.substr(0, file.size() - 1));
    EXPECT_FALSE(g_things.isQvbLoaded());
    EXPECT_THAT(onlyLogLine(), testing::StartsWith("ERROR: Failed to load '/items.qvb' (QVB file): "));
    g_things.loadQvb("/missing.qvb");
    EXPECT_THAT(logLines().back(), testing::StartsWith("ERROR: Failed to load '/missing.qvb' (QVB file): "));
    EXPECT_FALSE(g_things.isQvbLoaded());
}

} // namespace
