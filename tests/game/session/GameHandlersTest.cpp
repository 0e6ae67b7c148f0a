/*
 * Feeds server messages straight into the process handlers of g_game and checks what comes out on
 * up to three sides: the events recorded by script hooks, the state g_game keeps, and the lines
 * logged. An event reads as its name with the arguments in brackets, so the expected vectors pin
 * order as well as content. The session and the script tables are shared, so hooks are set and
 * events emptied before the step under test. Container content messages run as one parameterised
 * test over three operations.
 */
#include "game/session/SessionFixture.h"
#include "game/world/Container.h"
#include "game/world/Creature.h"
#include "game/world/Item.h"
#include "game/world/LocalPlayer.h"
#include "support/CaseNames.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

// What the session keeps of the server's messages about containers, the inventory, VIPs, GM
// actions and the player's modes, and what it tells the scripts of them.
namespace
{

class GameHandlers : public SessionFixture
{
protected:
    void SetUp() override
    {
        // The base comes up first and, in TearDown, goes down last, so the container hooks are set
        // and cleared while the fixture stands.
        SessionFixture::SetUp();
        useVersion(860);
        // every container tells its events, by its name
        run("function Container.onOpen(self, previous) "
            "  record('open', self:getName(), previous and previous:getName() or 'none') end "
            "function Container.onClose(self) record('close', self:getName()) end "
            "function Container.onAddItem(self, slot, item) record('add', self:getName(), slot, item:getId()) end");
    }

    void TearDown() override
    {
        // The hooks sit on the Container table itself rather than on one object, so they are taken
        // off here instead of going away with a container.
        run("Container.onOpen = nil Container.onClose = nil Container.onAddItem = nil");
        SessionFixture::TearDown();
    }

    // Each container starts with one item, which the item counts in the tests include; the item
    // passed in at opening raises no add event.
    static void open(int id, const std::string& name)
    {
        g_game.processOpenContainer(id, Item::create(Bag), name, 8, false, {Item::create(Coins)}, true, false, 1, 0);
    }

    void goOnline()
    {
        g_game.processGameStart();
        // Drops whatever the game start recorded, so a test lists just the events that follow.
        // Call it before the steps whose events are expected.
        run("events = {}");
    }
};

TEST_F(GameHandlers, AContainerReopenedUnderItsIdOpensBeforeTheOldOneCloses)
{
    open(0, "first");
    open(0, "second");
    // The new container gets the old one as its previous while that is still open; the close comes
    // last.
    EXPECT_EQ(events(), (std::vector<std::string>{"open(first,none)", "open(second,first)", "close(first)"}));
    ASSERT_TRUE(g_game.getContainer(0));
    EXPECT_EQ(g_game.getContainer(0)->getName(), "second");
    // One, not two: the second container holds its own item and takes over none from the first.
    EXPECT_EQ(g_game.getContainer(0)->getItemsCount(), 1);
    // The script table is keyed by container id, so index 0 is the id and not a list position,
    // which in Lua would start at 1.
    EXPECT_EQ(evalString("g_game.getContainers()[0]:getName()"), "second");
}

TEST_F(GameHandlers, AClosedContainerStaysKnownWithoutItsObject)
{
    open(3, "bag");
    g_game.processCloseContainer(3);
    // a second close and one of an id never opened do nothing
    g_game.processCloseContainer(3);
    g_game.processCloseContainer(9);
    EXPECT_EQ(events(), (std::vector<std::string>{"open(bag,none)", "close(bag)"}));
    EXPECT_FALSE(g_game.getContainer(3));
    // Closing empties the entry but keeps the key. That is how an id closed earlier can be told
    // from one never opened, which has no key.
    EXPECT_EQ(g_game.getContainers().count(3), 1u);
    EXPECT_EQ(evalString("tostring(g_game.getContainer(3))"), "nil");
}

TEST_F(GameHandlers, TheContainersCloseWithTheSession)
{
    goOnline();
    open(1, "one");
    open(2, "two");
    g_game.processDisconnect();
    // The scripts hear of the game's end before the containers close, and the closes follow in
    // order of id.
    EXPECT_EQ(events(), (std::vector<std::string>{"open(one,none)", "open(two,none)", "onGameEnd()", "close(one)",
                                                  "close(two)"}));
    // Unlike a single close, the end of the session removes the keys too.
    EXPECT_TRUE(g_game.getContainers().empty());
}

// One content message with the container id left open, so the same call can be aimed at a closed
// id and at an unknown one.
struct ContentCase {
    std::string name;
    std::function<void(int)> message;
    // the operation's name, as the log tells it
    const char* operation;
};

std::ostream& operator<<(std::ostream& out, const ContentCase& c)
{
    // GoogleTest prints a parameter through this operator, so a failure shows the case's name
    // instead of raw bytes.
    return out << c.name;
}

const ContentCase ContentCases[] = {
    {"add", [](int id) { g_game.processContainerAddItem(id, Item::create(100), 0); }, "Game::processContainerAddItem"},
    {"update", [](int id) { g_game.processContainerUpdateItem(id, 0, Item::create(100)); },
     "Game::processContainerUpdateItem"},
    {"remove", [](int id) { g_game.processContainerRemoveItem(id, 0, nullptr); }, "Game::processContainerRemoveItem"},
};

class ContainerContent : public GameHandlers, public testing::WithParamInterface<ContentCase>
{
};

TEST_P(ContainerContent, ForAClosedContainerIsIgnoredAndForOneNeverOpenedToldOnline)
{
    open(3, "bag");
    g_game.processCloseContainer(3);
    run("events = {}");
    GetParam().message(3);
    EXPECT_EQ(logLines(), std::vector<std::string>());

    // offline the server may still be sending what it had open
    GetParam().message(7);
    EXPECT_EQ(logLines(), std::vector<std::string>());

    // Being online is all that changes between the silent message for id 7 and the logged one.
    goOnline();
    GetParam().message(7);
    const std::vector<std::string> lines = logLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_THAT(lines[0], testing::StartsWith("ERROR: unknown open container id 7\n"));
    // The std::string is needed: two C strings cannot be joined with +.
    EXPECT_THAT(lines[0], testing::EndsWith(std::string("[C++]: ") + GetParam().operation));
    EXPECT_EQ(events(), std::vector<std::string>());
    // Reporting the unknown id must not add a key for it, or the next message would find it as a
    // closed container.
    EXPECT_EQ(g_game.getContainers().count(7), 0u);
}

INSTANTIATE_TEST_SUITE_P(Handlers, ContainerContent, testing::ValuesIn(ContentCases), CaseByName());

TEST_F(GameHandlers, AnItemAddedToAnOpenContainerReachesIt)
{
    goOnline();
    open(4, "pack");
    g_game.processContainerAddItem(4, Item::create(Sword), 0);
    EXPECT_EQ(events(), (std::vector<std::string>{"open(pack,none)", "add(pack,0," + std::to_string(Sword) + ")"}));
    // The item from opening plus the added one make 2.
    EXPECT_EQ(g_game.getContainer(4)->getItemsCount(), 2);
}

TEST_F(GameHandlers, AVipStateOfAnUnknownIdMakesItsEntry)
{
    run("function g_game.onVipStateChange(...) record('onVipStateChange', ...) end "
        "function g_game.onAddVip(...) record('onAddVip', ...) end");
    g_game.processVipAdd(10, "Alice", 1, "friend", 3, true);
    g_game.processVipStateChange(10, 0);
    g_game.processVipStateChange(20, 1);
    // Id 20 gets its entry without an onAddVip; scripts learn of it from the state change alone.
    EXPECT_EQ(events(), (std::vector<std::string>{"onAddVip(10,Alice,1,friend,3,true)", "onVipStateChange(10,0)",
                                                  "onVipStateChange(20,1)"}));
    ASSERT_EQ(g_game.getVips().size(), 2u);
    EXPECT_EQ(g_game.getVips().at(10).name, "Alice");
    EXPECT_EQ(g_game.getVips().at(10).status, 0u);
    // The entry was never added, so just its status is known; its other values stay at the
    // defaults seen below: empty texts, 0 and false.
    EXPECT_EQ(g_game.getVips().at(20).status, 1u);
    // scripts get each entry's five values in their order
    EXPECT_EQ(evalString("(function(v) return table.concat({v[1], v[2], v[3], v[4], tostring(v[5])}, '|') end)"
                         "(g_game.getVips()[10])"),
              "Alice|0|friend|3|true");
    EXPECT_EQ(evalString("(function(v) return table.concat({v[1], v[2], v[3], v[4], tostring(v[5])}, '|') end)"
                         "(g_game.getVips()[20])"),
              "|1||0|false");
}

TEST_F(GameHandlers, TheInventoryPlacesTheItemInItsSlotBeforeThePlayerStoresIt)
{
    const LocalPlayerPtr player(new LocalPlayer);
    g_game.setLocalPlayer(player);
    setGlobalObject("player", player);
    // The position is read inside the hook, so the event proves it was already set when the script
    // ran. An inventory place is written as x 65535, y the slot and z 0, hence 65535:5:0; a null
    // item arrives as nil and is recorded as none.
    run("function player.onInventoryChange(self, slot, item, old) "
        "  record('change', slot, item and item:getPosition().x .. ':' .. item:getPosition().y .. ':' .. "
        "    item:getPosition().z or 'none') end");
    const ItemPtr item = Item::create(Sword);
    g_game.processInventoryChange(5, item);
    g_game.processInventoryChange(5, nullptr);
    EXPECT_EQ(events(), (std::vector<std::string>{"change(5,65535:5:0)", "change(5,none)"}));
    EXPECT_FALSE(player->getInventoryItem(Qrv::InventorySlotLeft));
    // g_game outlives this test, so it must let go of the player made here.
    g_game.setLocalPlayer(nullptr);
}

TEST_F(GameHandlers, EachModeIsToldEvenUnchangedAndTheGmActionsKept)
{
    // One hook serves numbers, booleans and lists: a table is joined with spaces, so the actions 4
    // and 9 read "4 9", and the rest goes through tostring.
    run("for _, name in ipairs({'onFightModeChange', 'onChaseModeChange', 'onSafeFightChange', 'onPVPModeChange', "
        "'onGMActions'}) do g_game[name] = function(value) "
        "  record(name, type(value) == 'table' and table.concat(value, ' ') or tostring(value)) end end");
    for (int i = 0; i < 2; ++i)
        g_game.processPlayerModes(1, 1, false, 3);
    g_game.processGMActions({4, 9});
    const std::vector<std::string> once = {"onFightModeChange(1)", "onChaseModeChange(1)", "onSafeFightChange(false)",
                                           "onPVPModeChange(3)"};
    // Two identical rounds of four events, then the actions: nine in all. A handler that skipped
    // unchanged modes would give five.
    std::vector<std::string> expected = once;
    expected.insert(expected.end(), once.begin(), once.end());
    expected.push_back("onGMActions(4 9)");
    EXPECT_EQ(events(), expected);
    EXPECT_EQ(g_game.getGMActions(), (std::vector<uint8>{4, 9}));
}

TEST_F(GameHandlers, TheQuestLogLetsItsScriptAct)
{
    goOnline();
    // The check is called within the hook, because its answer holds just while the event runs:
    // true here, false once processQuestLog has returned.
    run("function g_game.onQuestLog(quests) "
        "  record('quests', #quests, quests[1][2], tostring(quests[1][3]), tostring(g_game.checkBotProtection())) end");
    g_game.processQuestLog({{1, "First", true}, {2, "Second", false}});
    EXPECT_EQ(events(), (std::vector<std::string>{"quests(2,First,true,true)"}));
    // outside the event the script is refused again
    EXPECT_EQ(evalString("tostring(g_game.checkBotProtection())"), "false");
}

} // namespace
