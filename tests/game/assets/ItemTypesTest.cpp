/*
 * Fills the two lists of g_things by hand and checks what the lookups answer. addItemType puts an
 * item type at the slot of its server id and fills the gap below with the null item type;
 * addReverseItemType does the filing by client id. A lookup by server id that finds nothing logs
 * an error, while those by client id, name and category stay silent. g_things is shared, and the
 * tests count on finding the null item type as its sole entry.
 */
#include "game/assets/ItemType.h"
#include "game/assets/ThingTypeManager.h"
#include "support/GameFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The item types of g_things, by server id and by client id.
namespace
{

using Lines = std::vector<std::string>;

class ItemTypes : public GameFixture
{
protected:
    // A clientId of -1 leaves the client id unset. Passing 0 is different: setting 0 also makes
    // hasClientId true, because presence is kept apart from the value.
    static ItemTypePtr make(uint16 serverId, int clientId = -1)
    {
        ItemTypePtr type(new ItemType);
        type->setServerId(serverId);
        if (clientId >= 0) type->setClientId(uint16(clientId));
        return type;
    }
};

TEST_F(ItemTypes, AnItemTypeReadsItsDefaultsUntilSet)
{
    const ItemTypePtr type(new ItemType);
    EXPECT_TRUE(type->isNull());
    EXPECT_EQ(type->getServerId(), 0);
    EXPECT_EQ(type->getClientId(), 0);
    EXPECT_FALSE(type->hasClientId());
    EXPECT_EQ(type->getName(), "");
    EXPECT_FALSE(type->isWritable());
    EXPECT_EQ(type->getCategory(), ItemCategoryInvalid);
    type->setName("torch");
    type->setClientId(0);
    EXPECT_EQ(type->getName(), "torch");
    EXPECT_TRUE(type->hasClientId());
}

TEST_F(ItemTypes, TheServerListGrowsWithTheNullItemType)
{
    const ItemTypePtr& null = g_things.getNullItemType();
    ASSERT_TRUE(null);
    EXPECT_EQ(g_things.getItemTypes(), (ItemTypeList{null}));
    const ItemTypePtr torch = make(5, 2050);
    g_things.addItemType(torch);
    // Id 5 takes slot 5, so slots 0 to 4 hold the null item type and the list has six entries.
    EXPECT_EQ(g_things.getItemTypes(), (ItemTypeList{null, null, null, null, null, torch}));
    EXPECT_EQ(g_things.getItemType(5), torch);
    // a later one of the same id replaces it
    const ItemTypePtr other = make(5);
    g_things.addItemType(other);
    EXPECT_EQ(g_things.getItemType(5), other);
    EXPECT_TRUE(logLines().empty());

    // 0 and 3 are filled slots, 6 is one past the end and 65535 is the largest uint16. Each gives
    // the null item type and its own log line.
    for (uint16 id : {0, 3, 6, 65535})
        EXPECT_EQ(g_things.getItemType(id), null) << id;
    EXPECT_EQ(logLines(),
              (Lines{"ERROR: invalid thing type, server id: 0", "ERROR: invalid thing type, server id: 3",
                     "ERROR: invalid thing type, server id: 6", "ERROR: invalid thing type, server id: 65535"}));
}

TEST_F(ItemTypes, TheClientListAnswersTheNullItemTypeWhereItHasNone)
{
    const ItemTypePtr& null = g_things.getNullItemType();
    const ItemTypePtr torch = make(5, 2050), nameless = make(6);
    g_things.addReverseItemType(torch);
    // without a client id, at 0
    g_things.addReverseItemType(nameless);
    EXPECT_EQ(g_things.findItemTypeByClientId(2050), torch);
    for (uint16 id : {0, 1, 2049, 2051})
        EXPECT_EQ(g_things.findItemTypeByClientId(id), null) << id;
    EXPECT_TRUE(logLines().empty());
}

TEST_F(ItemTypes, LookupsByNameTextAndCategoryGoInServerIdOrder)
{
    const ItemTypePtr& null = g_things.getNullItemType();
    const auto named = [](uint16 id, const std::string& name, ItemCategory category) {
        ItemTypePtr type = make(id);
        type->setName(name);
        type->setCategory(category);
        g_things.addItemType(type);
        return type;
    };
    // added out of order: the lists follow the ids
    const ItemTypePtr gold = named(7, "gold coin", ItemCategoryArmor);
    const ItemTypePtr coin = named(5, "coin", ItemCategoryCharges);
    const ItemTypePtr first = named(3, "gold coin", ItemCategoryCharges);

    // Ids 3 and 7 share this name; the lower id wins although it was added last.
    EXPECT_EQ(g_things.findItemTypeByName("gold coin"), first);
    EXPECT_EQ(g_things.findItemTypeByName("coin"), coin);
    EXPECT_EQ(g_things.findItemTypeByName("gold"), null);
    EXPECT_EQ(g_things.findItemTypesByName("gold coin"), (ItemTypeList{first, gold}));
    // Names are compared whole and by case, so this finds nothing, while the search by string
    // below takes a piece of a name.
    EXPECT_EQ(g_things.findItemTypesByName("Coin"), ItemTypeList());
    EXPECT_EQ(g_things.findItemTypesByString("coin"), (ItemTypeList{first, coin, gold}));
    EXPECT_EQ(g_things.findItemTypesByString("old"), (ItemTypeList{first, gold}));
    // every slot, the null ones too
    EXPECT_EQ(g_things.findItemTypesByString(""), g_things.getItemTypes());
    EXPECT_EQ(g_things.findItemTypeByCategory(ItemCategoryCharges), (ItemTypeList{first, coin}));
    // The null item type is of this category itself, so the unused slots 0, 1, 2, 4 and 6 of the
    // eight match.
    EXPECT_EQ(g_things.findItemTypeByCategory(ItemCategoryInvalid), (ItemTypeList{null, null, null, null, null}));
    EXPECT_TRUE(logLines().empty());
}

TEST_F(ItemTypes, TerminatingEmptiesBothLists)
{
    g_things.addItemType(make(5, 2050));
    g_things.addReverseItemType(make(5, 2050));
    // The null item type goes too, so init has to run before the next lookup; it starts the list
    // again with one null entry.
    g_things.terminate();
    EXPECT_TRUE(g_things.getItemTypes().empty());
    EXPECT_EQ(g_things.getNullItemType(), nullptr);
    g_things.init();
    EXPECT_EQ(g_things.getItemTypes().size(), 1u);
    EXPECT_EQ(g_things.findItemTypeByClientId(2050), g_things.getNullItemType());
}

} // namespace
