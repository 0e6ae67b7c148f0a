/*
 * Feeds the game the containers and VIP entries a server would send, then checks the bytes of the
 * actions that consult them. The lists are filled through the process calls on g_game, not over
 * the connection, and sent() empties what the peer received, so each check covers the actions
 * since the last one.
 */
#include "game/session/ActionsFixture.h"
#include "game/session/ClientBytes.h"

#include <gtest/gtest.h>

// The actions that read the open containers and the VIP list the server gave.
namespace
{

using Bodies = std::vector<std::string>;

class ListActions : public ActionsFixture
{
protected:
    static constexpr int CoinsId = Coins;

    void SetUp() override
    {
        ActionsFixture::SetUp();
        goOnline();
        coins = Item::create(Coins);
        g_map.addThing(coins, at(1, 0), -1);
    }

    // Replies as the server would to an opened bag: room for 8, holding the given items, with the
    // item total equal to their number.
    static void openContainer(int id, const std::vector<ItemPtr>& items = {})
    {
        g_game.processOpenContainer(id, Item::create(Bag), "bag", 8, false, items, true, false, int(items.size()), 0);
    }

    // The coins lie above the ground, at stack position 1. The last byte is the container id under
    // which the thing should open, the value these tests vary.
    std::string useBody(int index) { return "\x82" + pos(at(1, 0)) + le16(CoinsId) + bytes({1, index}); }

    ItemPtr coins;
};

TEST_F(ListActions, AUsedThingOpensUnderTheFirstIdThatHoldsNoContainer)
{
    openContainer(0);
    openContainer(1);
    openContainer(3);
    g_game.use(coins);
    g_game.processCloseContainer(0);
    g_game.use(coins);
    // With 0, 1 and 3 open the first gap is 2; once 0 is closed, it is the lowest free id again.
    EXPECT_EQ(sent(), (Bodies{useBody(2), useBody(0)}));
}

TEST_F(ListActions, OpeningInThePlaceOfAContainerUsesItsId)
{
    openContainer(0);
    openContainer(4);
    EXPECT_EQ(g_game.open(coins, g_game.getContainer(4)), 4);
    EXPECT_EQ(g_game.open(coins, nullptr), 1);
    EXPECT_EQ(sent(), (Bodies{useBody(4), useBody(1)}));
}

TEST_F(ListActions, AnItemIsFoundInTheFirstContainerThatHoldsIt)
{
    const ItemPtr flask = Item::create(Flask);
    const ItemPtr second = Item::create(Flask);
    openContainer(2, {Item::create(Torch), second});
    openContainer(1, {flask});
    openContainer(5);
    g_game.processCloseContainer(5);
    // Container 2 was opened first and holds a flask too, but the search goes by id, so the one in
    // container 1 is returned.
    EXPECT_EQ(g_game.findItemInContainers(Flask, -1), flask);
    EXPECT_EQ(g_game.findItemInContainers(Sword, -1), nullptr);
}

TEST_F(ListActions, OnlyAListedVipIsRemoved)
{
    g_game.processVipAdd(10, "Alice", 1, "", 0, false);
    g_game.removeVip(11);
    EXPECT_EQ(sent(), Bodies());
    g_game.removeVip(10);
    EXPECT_EQ(sent(), Bodies{"\xDD" + le32(10)});
    EXPECT_TRUE(g_game.getVips().empty());
    // A second removal sends nothing, as the entry is already gone.
    g_game.removeVip(10);
    EXPECT_EQ(sent(), Bodies());
}

TEST_F(ListActions, AVipsDetailsAreKeptAndSentWhereTheServerKeepsThem)
{
    g_game.processVipAdd(10, "Alice", 1, "", 0, false);
    // Without the feature the edit stays local: the entry changes and no message goes out.
    g_game.disableFeature(Qrv::GameVipDetails);
    g_game.editVip(10, "friend", 3, true);
    EXPECT_EQ(sent(), Bodies());
    const Game::Vip vip = g_game.getVips().at(10);
    EXPECT_EQ(vip.text, "friend");
    EXPECT_EQ(vip.number, 3);
    EXPECT_TRUE(vip.flag);

    g_game.enableFeature(Qrv::GameVipDetails);
    g_game.editVip(10, "rival", 4, false);
    // An id that is not listed is neither sent nor added by an edit.
    g_game.editVip(11, "nobody", 1, true);
    EXPECT_EQ(sent(), Bodies{"\xDE" + le32(10) + str("rival") + le32(4) + bytes({0})});
    EXPECT_EQ(g_game.getVips().count(11), 0u);
}

} // namespace
