/*
 * Writes a small binary tree and an item XML into the test directory, loads both through g_things
 * and reads back the item types and the log. The order matters: loadXml changes item types that
 * loadQvb made and refuses to run before it. Items of the binary tree are named qvb, so a name
 * that is still qvb shows that the XML did not reach the item. Tables hold the cases for ids,
 * categories and refused files; the other tests cover ranges, version offsets, encoding and
 * repeated loads.
 */
#include "game/assets/ItemType.h"
#include "game/assets/ThingTypeManager.h"
#include "support/CaseNames.h"
#include "support/GameFixture.h"
#include "tools/fixturegen/QvbFixture.h"
#include "tools/fixturegen/XmlFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

// The item XML over a loaded item binary tree: the ids an item names, the names, descriptions and
// groups it gives them, and the files it refuses.
namespace
{

using namespace fixturegen;
using Lines = std::vector<std::string>;
using Attributes = std::vector<std::pair<std::string, std::string>>;

class ItemXml : public GameFixture
{
protected:
    // item types of the server ids, the client id 1000 above each, named "qvb"
    void loadQvb(const std::vector<uint16>& ids)
    {
        std::vector<QvbItem> items;
        for (uint16 id : ids)
            items.push_back(qvbItem(0, id, uint16(id + 1000), "qvb"));
        dir.write("items.qvb", qvbFile(QvbRoot{}, items));
        g_things.loadQvb("/items.qvb");
        ASSERT_TRUE(g_things.isQvbLoaded());
    }

    void loadXml(const std::string& text)
    {
        // Both overloads write to this one path, so a second call replaces the file, yet it loads
        // over item types that the first one already changed.
        dir.write("items.xml", text);
        g_things.loadXml("/items.xml");
    }
    void loadXml(const std::vector<XmlElement>& items) { loadXml(xmlText(XmlElement{"items", {}, items})); }

    // the server ids of the item types of the name
    static std::vector<int> idsNamed(const std::string& name)
    {
        std::vector<int> ids;
        for (const ItemTypePtr& type : g_things.findItemTypesByName(name))
            ids.push_back(type->getServerId());
        return ids;
    }

    void SetUp() override
    {
        GameFixture::SetUp();
        // Set before any load, because the version decides the offset taken off high ids, in the
        // binary tree as well as in the XML. At 1000 it is 30000.
        g_versions.setClientVersion(1000);
    }
};

struct IdCase {
    std::string name;
    Attributes ids;
    // the ids the item names
    std::vector<int> named;
    Lines log;
};

class ItemXmlIds : public ItemXml, public testing::WithParamInterface<IdCase>
{
};

TEST_P(ItemXmlIds, NameTheItemTypesOfEachIdAndRange)
{
    const IdCase& row = GetParam();
    loadQvb({1, 2, 3, 10, 11, 100, 200, 201, 202});
    Attributes attributes = row.ids;
    attributes.emplace_back("name", "xml");
    loadXml({XmlElement{"item", attributes, {}}});
    // The item types found as xml are just those the ids reached, and they come in server id order
    // whatever the order in the attribute.
    EXPECT_EQ(idsNamed("xml"), row.named);
    EXPECT_EQ(logLines(), row.log);
}

// An attribute the item lacks is quoted as empty. This string must stand above the table that uses
// it, since globals of one source file are initialised in the order of their definition.
const std::string BadIds = "ERROR: invalid item ids in '/items.xml': ";

// Lists are split at semicolons, and fromid and toid are paired by position: 1;10 with 3;11 gives
// 1 to 3 and 10 to 11. A malformed piece refuses the whole item, so 100; does not even name 100.
// Lists of unequal length, a pair starting at 0 and a backwards range name nothing and log
// nothing. An id of 0 or abc is passed over in favour of the pairs. In 100;50 the missing 50 is
// logged and 100 still gets its name.
const IdCase IdCases[] = {
    {"one id", {{"id", "100"}}, {100}, {}},
    {"ids and a range", {{"id", "100;200-202"}}, {100, 200, 201, 202}, {}},
    {"blanks around numbers", {{"id", " 2 ; 10 - 11 "}}, {2, 10, 11}, {}},
    {"a range backwards", {{"id", "202-200"}}, {}, {}},
    {"pairs of ranges", {{"fromid", "1;10"}, {"toid", "3;11"}}, {1, 2, 3, 10, 11}, {}},
    {"id 0 and pairs", {{"id", "0"}, {"fromid", "10"}, {"toid", "11"}}, {10, 11}, {}},
    {"an id that is no number", {{"id", "abc"}, {"fromid", "200"}, {"toid", "201"}}, {200, 201}, {}},
    {"pairs of lists unequal", {{"fromid", "1;10"}, {"toid", "3"}}, {}, {}},
    {"pairs from 0", {{"fromid", "0;10"}, {"toid", "3;11"}}, {}, {}},
    {"neither id nor fromid", {}, {}, {}},
    {"an id without an item type", {{"id", "100;50"}}, {100}, {"ERROR: invalid thing type, server id: 50"}},
    {"three numbers in a range", {{"id", "100;1-2-3"}}, {}, {BadIds + "id '100;1-2-3', fromid '', toid ''"}},
    {"an empty piece", {{"id", "100;"}}, {}, {BadIds + "id '100;', fromid '', toid ''"}},
    {"a letter in a range", {{"id", "100;2-x"}}, {}, {BadIds + "id '100;2-x', fromid '', toid ''"}},
    {"fromid without toid", {{"fromid", "1"}}, {}, {BadIds + "id '', fromid '1', toid ''"}},
};

INSTANTIATE_TEST_SUITE_P(Xml, ItemXmlIds, testing::ValuesIn(IdCases), CaseByName());

TEST_F(ItemXml, RangesStopAtTheLastSixteenBitId)
{
    // the gap fills every id up to 65535
    loadQvb({100, 65535});
    loadXml({XmlElement{"item", {{"fromid", "65530"}, {"toid", "4000000000"}, {"name", "pairs"}}, {}},
             XmlElement{"item", {{"id", "65534-99999999999;70000;101"}, {"name", "ids"}}, {}}});
    // The first item reached 65530 to 65535, but the second renamed the last two. Its own end,
    // 99999999999, is held at 4294967295, the largest 32-bit number, before the cut. 70000 lies
    // wholly past the limit and names nothing, yet 101 after it still counts.
    EXPECT_EQ(idsNamed("pairs"), (std::vector<int>{65530, 65531, 65532, 65533}));
    EXPECT_EQ(idsNamed("ids"), (std::vector<int>{101, 65534, 65535}));
    EXPECT_EQ(logLines(), (Lines{"ERROR: item XML range 65530-4000000000 cut at 65535",
                                 "ERROR: item XML range 65534-4294967295 cut at 65535",
                                 "ERROR: item XML range 70000-70000 cut at 65535"}));
}

TEST_F(ItemXml, KeysGiveDescriptionsAndGroupsTheLaterOnesWinning)
{
    loadQvb({100, 101, 102, 103});
    // Given by hand, so that the unknown key of item 103 can be seen to leave a group alone.
    g_things.getItemType(103)->setCategory(ItemCategoryDoor);
    // Keys match in any letter case. Item 101 has armor first and AMMOTYPE second, so ammunition
    // wins; its note element and the empty key with the value door are passed over.
    loadXml({XmlElement{"item",
                        {{"id", "100"}, {"name", "sword"}},
                        {itemKey("Description", "A <sharp> & \"fine\" blade."), itemKey("weaponType")}},
             XmlElement{"item",
                        {{"id", "101"}, {"name", "bolt"}},
                        {itemKey("armor"), itemKey("AMMOTYPE", "bolt"), XmlElement{"note", {}, {}},
                         XmlElement{"attribute", {{"key", ""}, {"value", "door"}}, {}}}},
             XmlElement{"item", {{"id", "102"}}, {itemKey("type", "MagicField"), itemKey("type", "dust")}},
             XmlElement{"item", {{"id", "103"}, {"name", "plain"}}, {itemKey("unknown", "key")}}});
    const ItemTypePtr& sword = g_things.getItemType(100);
    EXPECT_EQ(sword->getName(), "sword");
    EXPECT_EQ(sword->getDescription(), "A <sharp> & \"fine\" blade.");
    EXPECT_EQ(sword->getCategory(), ItemCategoryWeapon);
    EXPECT_EQ(g_things.getItemType(101)->getCategory(), ItemCategoryAmmunition);
    // an item without a name loses the one it had; an unknown type value keeps the group
    EXPECT_EQ(g_things.getItemType(102)->getName(), "");
    EXPECT_EQ(g_things.getItemType(102)->getCategory(), ItemCategoryMagicField);
    EXPECT_EQ(g_things.getItemType(103)->getCategory(), ItemCategoryDoor);
    EXPECT_EQ(g_things.getItemType(103)->getDescription(), "");
    // the binary tree's values stay
    EXPECT_EQ(sword->getClientId(), 1100);
    EXPECT_TRUE(logLines().empty());
}

struct CategoryCase {
    std::string key;
    std::string value;
    ItemCategory category;
};

class ItemXmlCategories : public ItemXml, public testing::WithParamInterface<CategoryCase>
{
};

TEST_P(ItemXmlCategories, ComeFromTheirKeyOrTypeValue)
{
    loadQvb({100});
    loadXml({XmlElement{"item", {{"id", "100"}}, {itemKey(GetParam().key, GetParam().value)}}});
    EXPECT_EQ(g_things.getItemType(100)->getCategory(), GetParam().category);
}

// For the first four keys the key alone decides, even with an empty value; for type the value
// decides. The last two rows give no group.
const CategoryCase CategoryCases[] = {
    {"weapontype", "sword", ItemCategoryWeapon},
    {"ammotype", "", ItemCategoryAmmunition},
    {"armor", "5", ItemCategoryArmor},
    {"charges", "20", ItemCategoryCharges},
    {"type", "teleport", ItemCategoryTeleport},
    {"type", "magicfield", ItemCategoryMagicField},
    {"type", "key", ItemCategoryKey},
    {"type", "door", ItemCategoryDoor},
    {"type", "depot", ItemCategoryInvalid},
    {"slottype", "head", ItemCategoryInvalid},
};

INSTANTIATE_TEST_SUITE_P(Xml, ItemXmlCategories, testing::ValuesIn(CategoryCases),
                         caseNamesBy([](const CategoryCase& row) { return row.key + " " + row.value; }));

TEST_F(ItemXml, IdsAboveTheVersionsOffsetNameTheirItem)
{
    // 30005 of the binary tree is item 5 already; nothing has 7
    loadQvb({100, 30005});
    // At version 1000, 30005 less 30000 is item 5, the same item the binary tree's 30005 became,
    // and its client id stays 31005. 30007 becomes 7, for which the XML brings a new item type
    // into being without a log line.
    loadXml({XmlElement{"item", {{"id", "30005"}, {"name", "coins"}}, {}},
             XmlElement{"item", {{"id", "30007"}, {"name", "gem"}}, {itemKey("charges")}}});
    const ItemTypePtr& coins = g_things.getItemType(5);
    EXPECT_EQ(coins->getName(), "coins");
    EXPECT_EQ(coins->getClientId(), 31005);
    EXPECT_EQ(g_things.findItemTypeByClientId(31005), coins);
    const ItemTypePtr& gem = g_things.getItemType(7);
    EXPECT_EQ(gem->getServerId(), 7);
    EXPECT_EQ(gem->getName(), "gem");
    EXPECT_EQ(gem->getCategory(), ItemCategoryCharges);
    EXPECT_TRUE(logLines().empty());

    // below 960 the offset is 20000, and 30005 is an id of its own
    g_versions.setClientVersion(950);
    // 20005 less 20000 is again item 5. 30005 is no longer shifted and has no item type, hence the
    // one error.
    loadXml({XmlElement{"item", {{"id", "20005;30005"}, {"name", "old"}}, {}}});
    EXPECT_EQ(coins->getName(), "old");
    EXPECT_EQ(logLines(), (Lines{"ERROR: invalid thing type, server id: 30005"}));
}

TEST_F(ItemXml, ReadsLatinOneAndOnlyTheItemElements)
{
    loadQvb({100, 101});
    // The byte E9 must come out unchanged, not as UTF-8. The literals are broken after it because
    // the letter e that follows would otherwise be read as part of the hex escape. The group
    // element has a valid id and name but is skipped without a log line.
    loadXml("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<items>\n  <!-- a comment -->\n"
            "  <group id=\"101\" name=\"group\"/>\n  <item id=\"100\" name=\"p\xE9"
            "e &amp; bouclier\"/>\n</items>\n");
    EXPECT_EQ(g_things.getItemType(100)->getName(), "p\xE9"
                                                    "e & bouclier");
    EXPECT_EQ(g_things.getItemType(101)->getName(), "qvb");
    EXPECT_TRUE(logLines().empty());
}

TEST_F(ItemXml, ALaterFileAppliesOnTop)
{
    loadQvb({100, 101});
    loadXml({XmlElement{"item", {{"id", "100;101"}, {"name", "first"}}, {itemKey("armor")}}});
    // This item has a name and no key, so 101 changes its name and keeps the armor group of the
    // first file, and 100 is not touched.
    loadXml({XmlElement{"item", {{"id", "101"}, {"name", "second"}}, {}}});
    EXPECT_EQ(g_things.getItemType(100)->getName(), "first");
    EXPECT_EQ(g_things.getItemType(101)->getName(), "second");
    EXPECT_EQ(g_things.getItemType(101)->getCategory(), ItemCategoryArmor);
}

struct XmlFailureCase {
    std::string name;
    std::string text;
    // the error after "Failed to load '/items.xml' (XML file): "
    std::string error;
};

class ItemXmlFailures : public ItemXml, public testing::WithParamInterface<XmlFailureCase>
{
};

TEST_P(ItemXmlFailures, AreLoggedAndApplyNothing)
{
    loadQvb({100, 101});
    loadXml(GetParam().text);
    EXPECT_EQ(onlyLogLine(), "ERROR: Failed to load '/items.xml' (XML file): " + GetParam().error);
    // In the row with the element left open, the tag of item 100 is complete before the error
    // comes, so this holds only if the whole text is parsed before anything is applied.
    EXPECT_EQ(g_things.getItemType(100)->getName(), "qvb");
}

// A lone XML declaration parses without error and fails at the root check, while empty text
// already fails in the parser. The quoted endings are the parser's own words.
const XmlFailureCase XmlFailureCases[] = {
    {"a wrong root", "<things><item id=\"100\" name=\"x\"/></things>", "invalid root tag name"},
    {"no root", "<?xml version=\"1.0\"?>", "invalid root tag name"},
    {"nothing", "", "failed to parse '/items.xml': 'Error document empty.'"},
    {"an element left open", "<items><item id=\"100\" name=\"x\"></items>",
     "failed to parse '/items.xml': 'Error reading end tag.'"},
    {"an attribute without a value", "<items><item id=\"100\" name/></items>",
     "failed to parse '/items.xml': 'Error reading Attributes.'"},
};

INSTANTIATE_TEST_SUITE_P(Xml, ItemXmlFailures, testing::ValuesIn(XmlFailureCases), CaseByName());

TEST_F(ItemXml, NeedsTheBinaryTreeAndTheFile)
{
    loadXml({XmlElement{"item", {{"id", "100"}, {"name", "x"}}, {}}});
    EXPECT_EQ(onlyLogLine(), "ERROR: Failed to load '/items.xml' (XML file): QVB must be loaded before XML");
    loadQvb({100});
    g_things.loadXml("/missing.xml");
    // The newest line is the one of interest here, and just its beginning is compared, leaving the
    // reason for the failure open.
    EXPECT_THAT(logLines().back(), testing::StartsWith("ERROR: Failed to load '/missing.xml' (XML file): "));
    EXPECT_EQ(g_things.getItemType(100)->getName(), "qvb");
}

} // namespace
