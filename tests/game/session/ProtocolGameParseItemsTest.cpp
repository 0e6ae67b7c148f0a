/*
 * Sends container, trade and item messages to the parser and checks the open container or the
 * script events that result. Container cases name the features in force, say whether a bag is open
 * beforehand, and inspect the container afterwards through a callback. Trades and item
 * descriptions are compared as event strings in the shared MessageEvent suite, and lists with too
 * large a count go to MessageListCount. The version is set first, then the bag is opened if
 * needed, then the message is parsed.
 */
#include "game/session/ServerMessagesFixture.h"
#include "game/world/Container.h"
#include "game/world/Item.h"
#include "support/CaseNames.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

// Containers, trades, item descriptions and the four skipped messages, each read by the version
// and features in force and handed on whole.
namespace
{

using ::testing::HasSubstr;

// The tables and openBag() share this id, so a message for an open container finds the bag.
constexpr int OpenId = 2;

class ItemMessages : public ServerMessagesFixture
{
protected:
    // a plain bag of ground, a bag and five coins under OpenId
    static void openBag()
    {
        const ItemPtr coins = Item::create(Coins);
        coins->setCount(5);
        g_game.processOpenContainer(OpenId, Item::create(Bag), "bag", 8, false,
                                    {Item::create(Ground), Item::create(Bag), coins}, true, false, 3, 0);
    }
};

// what a container holds: its items' ids in slot order, a count after a stackable's
std::string contents(const Container& container)
{
    std::string text;
    for (const ItemPtr& item : container.getItems()) {
        if (!text.empty()) text += ' ';
        text += std::to_string(item->getId());
        if (item->isStackable()) text += "x" + std::to_string(item->getCountOrSubType());
    }
    return text;
}

// A bare id, which is the whole record of the ground and the bag. Goods and item descriptions use
// it for coins as well, since their lists carry an amount or a subtype of their own after the id.
std::string item(int id)
{
    return le16(uint16(id));
}

// A full record of a stackable item, the id 104 and its count as u16. In a container or a trade
// the count must follow, or the next bytes would be taken for it.
std::string coins(int count)
{
    return le16(104) + le16(uint16(count));
}

struct ContainerCase {
    std::string name;
    std::vector<Qrv::GameFeature> features;
    // whether the bag is open before the message
    bool opened;
    std::string message;
    std::function<void(const Container&)> check;
};

std::ostream& operator<<(std::ostream& out, const ContainerCase& c)
{
    return out << c.name;
}

// The 5 is the length of "chest" and has to change with it. The constant stands above
// ContainerCases because that table copies it during initialisation.
const std::string BagName = le16(5) + "chest";

const ContainerCase ContainerCases[] = {
    // without pages the window is unlocked, has no pages, no size and starts at 0
    {"open_without_pages",
     {},
     false,
     bytes({110, OpenId}) + item(109) + BagName + bytes({20, 1, 2}) + item(100) + coins(7),
     [](const Container& c) {
         // After the name come 20 for the capacity, 1 for the parent and 2 for the number of
         // items, then the two item records.
         EXPECT_EQ(c.getName(), "chest");
         EXPECT_EQ(c.getContainerItem()->getId(), 109u);
         EXPECT_EQ(c.getCapacity(), 20);
         EXPECT_TRUE(c.hasParent());
         EXPECT_TRUE(c.isUnlocked());
         EXPECT_FALSE(c.hasPages());
         EXPECT_EQ(c.getSize(), 0);
         EXPECT_EQ(c.getFirstIndex(), 0);
         EXPECT_EQ(contents(c), "100 104x7");
     }},
    {"open_with_pages",
     {Qrv::GameContainerPages},
     false,
     bytes({110, OpenId}) + item(109) + BagName + bytes({20, 0, 0, 1}) + le16(300) + le16(40) + bytes({1}) + item(109),
     [](const Container& c) {
         // With pages, the bytes after the capacity are no parent, not unlocked and has pages,
         // then size and first index as u16, and only then the item count. A size of 300 needs
         // both bytes; the low one alone would give 44.
         EXPECT_FALSE(c.hasParent());
         EXPECT_FALSE(c.isUnlocked());
         EXPECT_TRUE(c.hasPages());
         EXPECT_EQ(c.getSize(), 300);
         EXPECT_EQ(c.getFirstIndex(), 40);
         EXPECT_EQ(contents(c), "109");
     }},
    // no slot on the wire: slot 0, the front
    {"add_without_pages",
     {},
     true,
     bytes({112, OpenId}) + coins(9),
     [](const Container& c) { EXPECT_EQ(contents(c), "104x9 100 109 104x5"); }},
    {"add_with_pages_at_its_slot",
     {Qrv::GameContainerPages},
     true,
     bytes({112, OpenId}) + le16(3) + item(100),
     [](const Container& c) { EXPECT_EQ(contents(c), "100 109 104x5 100"); }},
    {"update_without_pages_by_a_byte",
     {},
     true,
     bytes({113, OpenId, 1}) + coins(2),
     [](const Container& c) { EXPECT_EQ(contents(c), "100 104x2 104x5"); }},
    {"update_with_pages_by_a_u16",
     {Qrv::GameContainerPages},
     true,
     bytes({113, OpenId}) + le16(2) + item(109),
     [](const Container& c) { EXPECT_EQ(contents(c), "100 109 109"); }},
    {"remove_without_pages_by_a_byte",
     {},
     true,
     bytes({114, OpenId, 0}),
     [](const Container& c) { EXPECT_EQ(contents(c), "109 104x5"); }},
    // a last id of 0 ends the message: no item record follows
    {"remove_with_pages_and_no_last_item",
     {Qrv::GameContainerPages},
     true,
     bytes({114, OpenId}) + le16(1) + le16(0),
     [](const Container& c) { EXPECT_EQ(contents(c), "100 104x5"); }},
    // the last id starts the record of the item that comes into view
    {"remove_with_pages_and_the_next_item",
     {Qrv::GameContainerPages},
     true,
     bytes({114, OpenId}) + le16(0) + coins(4),
     [](const Container& c) { EXPECT_EQ(contents(c), "109 104x5 104x4"); }},
};

class ContainerMessage : public ItemMessages, public ::testing::WithParamInterface<ContainerCase>
{
};

TEST_P(ContainerMessage, IsReadToItsEndAndHandedOn)
{
    atVersion(860, GetParam().features);
    // Adding, updating and removing work on an open container, so the bag has to be there before
    // the message is parsed.
    if (GetParam().opened) openBag();
    parse(GetParam().message);
    // The closing event shows that the message was read to its end, and being the only one it
    // shows that these messages raise no recorded event of their own.
    EXPECT_EQ(events(), std::vector<std::string>{ClosingEvent});
    const ContainerPtr container = g_game.getContainer(OpenId);
    // Stops the test before the reference below is taken from a missing container.
    ASSERT_TRUE(container);
    GetParam().check(*container);
}

INSTANTIATE_TEST_SUITE_P(Containers, ContainerMessage, ::testing::ValuesIn(ContainerCases), CaseByName());

TEST_F(ItemMessages, ACloseMessageClosesTheContainerOfItsId)
{
    atVersion(860, {});
    openBag();
    parse(bytes({111, OpenId}));
    EXPECT_FALSE(g_game.getContainer(OpenId));
    // Closing leaves the id as a key in the map although getContainer() finds nothing under it, so
    // code that walks getContainers() must expect entries without a container.
    EXPECT_EQ(g_game.getContainers().count(OpenId), 1u);
}

// The bad item is met while the list is being read, before the container is opened. Neither the
// container nor the closing event appears, so the rest of the data is dropped with it.
TEST_F(ItemMessages, AnUnknownItemInAContainerEndsTheMessage)
{
    atVersion(860, {});
    parse(bytes({110, OpenId}) + item(109) + BagName + bytes({20, 1, 1}) + item(60000));
    EXPECT_FALSE(g_game.getContainer(OpenId));
    EXPECT_THAT(logText(), HasSubstr("unable to create item with invalid id 60000"));
    EXPECT_TRUE(events().empty());
}

// One entry of the trade list: id, subtype byte, name and three u32 values, which are handed on in
// the same order. It takes 17 bytes and the name, so the "gold" offer has 21.
std::string offer(int id, int subType, const std::string& name, uint32 a, uint32 b, uint32 c)
{
    return le16(uint16(id)) + bytes({subType}) + le16(uint16(name.size())) + name + le32(a) + le32(b) + le32(c);
}

// Items show as i, id, x and count, so i104x3 is three coins. Where the layout depends on the
// version, cases stand on both sides of the change: 899 and 900 for the width of the offer count,
// 972 and 973 for that of the goods value. A skipped message lists no event.
const MessageCase EventCases[] = {
    {"npc_offers_by_a_byte_count_before_900",
     899,
     {},
     bytes({122, 1}) + offer(104, 3, "gold", 1, 2, 3),
     {"onOpenNpcTrade({{i104x3 gold 1 2 3}})"}},
    {"npc_offers_by_a_u16_count_from_900",
     900,
     {},
     bytes({122}) + le16(2) + offer(109, 0, "bag", 20, 4000000000u, 0) + offer(104, 7, "", 0, 0, 5),
     {"onOpenNpcTrade({{i109x1 bag 20 4000000000 0} {i104x7  0 0 5}})"}},
    {"npc_offers_after_the_traders_name",
     900,
     {Qrv::GameNpcTradeName},
     bytes({122}) + le16(5) + "Tobin" + le16(1) + offer(100, 0, "x", 1, 1, 1),
     {"onOpenNpcTrade({{i100x1 x 1 1 1}})"}},
    // the item list does not limit the offers' ids
    {"npc_offer_of_an_unknown_id",
     900,
     {},
     bytes({122}) + le16(1) + offer(60000, 0, "y", 1, 1, 1),
     {"onOpenNpcTrade({{i0x1 y 1 1 1}})"}},
    {"goods_value_u32_at_972",
     972,
     {},
     bytes({123}) + le32(5000) + bytes({1}) + item(109) + bytes({7}),
     {"onPlayerGoods(5000,{{i109x1 7}})"}},
    {"goods_value_u64_at_973", 973, {}, bytes({123}) + le64(1234) + bytes({0}), {"onPlayerGoods(1234,{})"}},
    // past 32 bits the most 32 bits hold, not the low bits (705032704)
    {"goods_value_past_32_bits",
     973,
     {},
     bytes({123}) + le64(5000000000ull) + bytes({0}),
     {"onPlayerGoods(4294967295,{})"}},
    {"goods_amount_u16",
     972,
     {Qrv::GameGoodsAmountU16},
     bytes({123}) + le32(1) + bytes({1}) + item(104) + le16(300),
     {"onPlayerGoods(1,{{i104x1 300}})"}},
    {"close_npc_trade", 860, {}, bytes({124}), {"onCloseNpcTrade()"}},
    {"own_trade_named_as_a_creature",
     860,
     {Qrv::GameCapitalizedNames},
     bytes({125}) + le16(9) + "bob smith" + bytes({2}) + item(109) + coins(3),
     {"onOwnTrade(Bob Smith,{i109x1 i104x3})"}},
    {"counter_trade", 860, {}, bytes({126}) + le16(3) + "ann" + bytes({0}), {"onCounterTrade(ann,{})"}},
    {"close_trade", 860, {}, bytes({127}), {"onCloseTrade()"}},
    {"item_info_of_none", 860, {}, bytes({244, 0}), {"onItemInfo({})"}},
    // the id is taken as it is: one past the item list becomes 0
    {"item_info_entries",
     860,
     {},
     bytes({244, 2}) + item(104) + bytes({9}) + le16(5) + "shiny" + item(60000) + bytes({1}) + le16(0),
     {"onItemInfo({{i104x9 shiny} {i0x1 }})"}},
    {"skipped_149", 860, {}, bytes({149}) + le32(7) + bytes({1}), {}},
    // the count, its two bytes and one more
    {"skipped_158", 860, {}, bytes({158, 2, 9, 9, 9}), {}},
    {"skipped_243", 860, {}, bytes({243}) + le16(1) + le16(3) + "abc" + bytes({5}), {}},
    {"skipped_245",
     860,
     {},
     bytes({245}) + le16(2) + le16(1) + bytes({2}) + le16(3) + le16(4) + bytes({5}) + le16(6),
     {}},
};

INSTANTIATE_TEST_SUITE_P(Trades, MessageEvent, ::testing::ValuesIn(EventCases), CaseByName());

// counts the rest of the message cannot hold
const MessageCase CountCases[] = {
    {"npc_offers", 900, {}, bytes({122}) + le16(65535) + offer(100, 0, "", 0, 0, 0), {}},
    {"goods", 860, {}, bytes({123}) + le32(1) + bytes({255}) + item(100) + bytes({1}), {}},
    {"trade_items", 860, {}, bytes({125}) + le16(0) + bytes({255}) + item(100), {}},
    {"container_items", 860, {}, bytes({110, OpenId}) + item(109) + BagName + bytes({20, 1, 200}) + item(100), {}},
    {"item_info", 860, {}, bytes({244, 255}) + item(100) + bytes({1}) + le16(0), {}},
};

// Each message announces far more entries than it carries, such as 65535 offers with the bytes of
// a single one, so the count cannot be taken at its word.
INSTANTIATE_TEST_SUITE_P(Items, MessageListCount, ::testing::ValuesIn(CountCases), CaseByName());

} // namespace
