/*
 * Feeds a Container the calls that the server's messages lead to and checks the page it keeps, the
 * size it reports and the Lua events it raises. Slots arrive counted over the whole container,
 * while the page and the positions of its items count from 0, so the first index is taken off on
 * the way in. open() builds a container with a known page and hooks handlers that append to the
 * global events table. Tests then compare that text, page() and the log.
 */
#include "game/world/Container.h"
#include "game/world/Item.h"
#include "support/WorldFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// An open container window: its page of items in slot order, their positions, and the events
// scripts receive as the server adds, updates and removes items.
namespace
{

using Lines = std::vector<std::string>;

class ContainerTest : public WorldFixture
{
protected:
    // id 3, first index 0, the size given
    ContainerPtr open(int capacity, bool hasPages, int size, int items, int firstIndex = 0)
    {
        // The two flags after the item are the parent, which this container has, and the unlocked
        // state, which it lacks.
        const ContainerPtr container(
            new Container(3, capacity, "backpack", Item::create(Bag), true, false, hasPages, size, firstIndex));
        std::vector<ItemPtr> page;
        for (int i = 0; i < items; ++i) {
            page.push_back(Item::create(Coins));
            // Counts run from 1 in slot order, so a count names the item: after a change the list
            // {1, 2, 4} says that the third one has gone.
            page.back()->setCount(i + 1);
        }
        container->onAddItems(page);
        setGlobalObject("container", container);
        // Every call starts a new events table, so a test that opens several containers in a loop
        // reads the events of the latest one alone.
        run("events = {}"
            "local function item(it) return it and it:getId() .. ':' .. it:getCount() or 'nil' end "
            "local function note(text) events[#events + 1] = text end "
            "function container.onOpen(self, previous) note('open ' .. (previous and previous:getId() or 'nil')) end "
            "function container.onClose(self) note('close') end "
            "function container.onSizeChange(self, size) note('size ' .. size) end "
            "function container.onAddItem(self, slot, it) note('add ' .. slot .. ' ' .. item(it)) end "
            "function container.onUpdateItem(self, slot, it, old) "
            "  note('update ' .. slot .. ' ' .. item(it) .. ' ' .. item(old)) end "
            "function container.onRemoveItem(self, slot, it) note('remove ' .. slot .. ' ' .. item(it)) end");
        return container;
    }

    std::string events() { return evalString("table.concat(events, ', ')"); }

    static ItemPtr coins(int count)
    {
        const ItemPtr item = Item::create(Coins);
        item->setCount(count);
        return item;
    }

    // the counts of the page, in slot order, each item checked to lie in its slot
    static std::vector<int> page(const ContainerPtr& container)
    {
        std::vector<int> counts;
        const std::deque<ItemPtr> items = container->getItems();
        for (size_t slot = 0; slot < items.size(); ++slot) {
            // An item's place is written as a map position: x is 65535, y is the container's id
            // with bit 0x40 set (3 | 0x40 = 0x43 = 67) and z is the slot within the page.
            EXPECT_EQ(items[slot]->getPosition(), Position(65535, 3 | 0x40, int16(slot))) << slot;
            counts.push_back(items[slot]->getCount());
        }
        return counts;
    }
};

TEST_F(ContainerTest, KeepsWhatTheServerGaveIt)
{
    const ContainerPtr container = open(20, true, 7, 2, 5);
    EXPECT_EQ(container->getId(), 3);
    EXPECT_EQ(container->getCapacity(), 20);
    EXPECT_EQ(container->getName(), "backpack");
    EXPECT_EQ(container->getContainerItem()->getId(), uint32(Bag));
    EXPECT_TRUE(container->hasParent());
    EXPECT_FALSE(container->isUnlocked());
    EXPECT_TRUE(container->hasPages());
    EXPECT_EQ(container->getSize(), 7);
    EXPECT_EQ(container->getFirstIndex(), 5);
    EXPECT_FALSE(container->isClosed());
    EXPECT_EQ(container->getItemsCount(), 2);
    // items given together raise nothing
    EXPECT_EQ(page(container), (std::vector<int>{1, 2}));
    EXPECT_EQ(events(), "");
    EXPECT_EQ(container->getItem(1)->getCount(), 2);
    for (int slot : {-1, 2})
        EXPECT_EQ(container->getItem(slot), nullptr);
    // The slot in z keeps only its low eight bits: 300 - 256 = 44.
    EXPECT_EQ(container->getSlotPosition(300), Position(65535, 0x43, 44));
}

TEST_F(ContainerTest, OpeningAndClosingReachScripts)
{
    const ContainerPtr container = open(20, false, 0, 0);
    const ContainerPtr previous(new Container(9, 8, "old", nullptr, false, true, false, 0, 0));
    container->onOpen(previous);
    container->onOpen(nullptr);
    container->onClose();
    EXPECT_TRUE(container->isClosed());
    EXPECT_EQ(events(), "open 9, open nil, close");
}

// One added item against a page that holds counts 1 and 2 with a size of 3; the new item has count
// 9.
struct AddCase {
    std::string name;
    bool hasPages;
    int firstIndex;
    int slot;
    std::vector<int> page;
    std::string events;
};

// The event carries the server's slot less the first index, not the index where the item landed.
// Slot 1 puts the new item last, at index 2, yet reports 1; slot 20 on a page that starts at 20
// reports 0. Without pages a slot past the capacity is still added. With pages, slot 25 of a first
// page of 20 raises only the size, while slot 20 still counts as this page.
TEST_F(ContainerTest, AddedItemsGoFirstAtTheFirstIndexElseLast)
{
    const AddCase cases[] = {
        {"first slot", false, 0, 0, {9, 1, 2}, "size 4, add 0 104:9"},
        {"first of a later page", true, 20, 20, {9, 1, 2}, "size 4, add 0 104:9"},
        {"any other slot", false, 0, 1, {1, 2, 9}, "size 4, add 1 104:9"},
        {"past the page without pages", false, 0, 25, {1, 2, 9}, "size 4, add 25 104:9"},
        {"the capacity's slot", true, 0, 20, {1, 2, 9}, "size 4, add 20 104:9"},
        {"on another page", true, 0, 25, {1, 2}, "size 4"},
    };
    for (const AddCase& c : cases) {
        const ContainerPtr container = open(20, c.hasPages, 3, 2, c.firstIndex);
        container->onAddItem(coins(9), c.slot);
        EXPECT_EQ(page(container), c.page) << c.name;
        EXPECT_EQ(events(), c.events) << c.name;
        EXPECT_EQ(container->getSize(), 4) << c.name;
    }
}

// The second argument is the item that the next page gives up to fill the gap at the end.
TEST_F(ContainerTest, RemovingMovesTheNextPagesItemUp)
{
    const ContainerPtr container = open(5, true, 12, 5);
    container->onRemoveItem(2, coins(6));
    // The item moved up goes through the same events as an added one, taking 12 to 13 and the last
    // slot, 0 + 5 - 1 = 4. It was already counted in the 12, so both it and the removed item come
    // off again: 13 - 2 = 11.
    EXPECT_EQ(events(), "size 13, add 4 104:6, size 11, remove 2 104:3");
    EXPECT_EQ(page(container), (std::vector<int>{1, 2, 4, 5, 6}));
    EXPECT_EQ(container->getSize(), 11);

    // the last page has nothing to move up
    run("events = {}");
    // Null means that nothing moves up, so the page shrinks to four and the size falls by one,
    // from 11 to 10.
    container->onRemoveItem(0, nullptr);
    EXPECT_EQ(events(), "size 10, remove 0 104:1");
    EXPECT_EQ(page(container), (std::vector<int>{2, 4, 5, 6}));
}

TEST_F(ContainerTest, RemovingFromAnotherPageOnlyChangesTheSize)
{
    // The page covers slots 5 to 9, so slot 10 belongs to the next one. With pages that is no
    // error, unlike the cases in SlotsOutsideThePageAreNotFound.
    const ContainerPtr container = open(5, true, 12, 5, 5);
    container->onRemoveItem(10, nullptr);
    EXPECT_EQ(events(), "size 11");
    EXPECT_EQ(page(container), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_TRUE(logLines().empty());
}

struct MissingSlotCase {
    bool hasPages;
    int firstIndex;
    int slot;
};

TEST_F(ContainerTest, SlotsOutsideThePageAreNotFound)
{
    // Without pages, a slot past the last item is an error. With pages only a slot before the
    // first index is used here, since one past the page counts as another page's.
    const MissingSlotCase removals[] = {{false, 0, 5}, {false, 0, -1}, {true, 2, 1}, {false, 2, 0}};
    for (const MissingSlotCase& c : removals) {
        const ContainerPtr container = open(5, c.hasPages, 5, 5, c.firstIndex);
        // The spare item must not slip in when the slot is refused, which the unchanged size and
        // page below confirm.
        container->onRemoveItem(c.slot, coins(9));
        EXPECT_EQ(container->getSize(), 5);
        EXPECT_EQ(page(container), (std::vector<int>{1, 2, 3, 4, 5}));
        EXPECT_EQ(events(), "") << c.slot;
    }
    const ContainerPtr container = open(5, false, 5, 5);
    container->onUpdateItem(40, coins(9));
    container->onUpdateItem(-1, coins(9));
    EXPECT_EQ(events(), "");
    EXPECT_EQ(page(container), (std::vector<int>{1, 2, 3, 4, 5}));

    const std::string removal = "ERROR: slot not found\nat:\n\t[C++]: Container::onRemoveItem";
    const std::string update = "ERROR: slot not found\nat:\n\t[C++]: Container::onUpdateItem";
    // Four refused removals and then two refused updates, one line each, in the order of the
    // calls.
    EXPECT_EQ(logLines(), (Lines{removal, removal, removal, removal, update, update}));
}

TEST_F(ContainerTest, AnUpdatedItemTakesTheSlotOfTheOldOne)
{
    const ContainerPtr container = open(20, false, 3, 3, 10);
    const ItemPtr old = container->getItem(1);
    // Slot 11 less the first index of 10 is slot 1 of the page. The event gives the new item first
    // and then the old one.
    container->onUpdateItem(11, coins(7));
    EXPECT_EQ(events(), "update 1 104:7 104:2");
    EXPECT_EQ(page(container), (std::vector<int>{1, 7, 3}));
    EXPECT_EQ(container->getSize(), 3);
    // the old item keeps the position it had
    EXPECT_EQ(old->getPosition(), Position(65535, 0x43, 1));
}

TEST_F(ContainerTest, ItemsAreFoundByIdAndSubType)
{
    const ContainerPtr container = open(20, false, 0, 0);
    const ItemPtr flask = Item::create(Flask), otherFlask = Item::create(Flask), sword = Item::create(Sword);
    flask->setCount(2);
    otherFlask->setCount(5);
    // The order matters for the search: with sub-type -1 any flask will do, and the first in the
    // page is returned. A flask's sub-type is its count, 2 or 5 here, so asking for 3 finds none.
    container->onAddItems({sword, flask, otherFlask});
    EXPECT_EQ(container->findItemById(Flask, -1), flask);
    EXPECT_EQ(container->findItemById(Flask, 5), otherFlask);
    EXPECT_EQ(container->findItemById(Flask, 3), nullptr);
    EXPECT_EQ(container->findItemById(Coins, -1), nullptr);
    // a sword's sub-type is that of the client version
    EXPECT_EQ(container->findItemById(Sword, 1), sword);
}

TEST_F(ContainerTest, ScriptsReadThePage)
{
    const ContainerPtr container = open(20, false, 2, 2);
    // Scripts count slots from 0 as C++ does, so getItem(1) is the second item, with count 2. A
    // slot past the page gives nil, and 67 is 0x43, the container's id with its marking bit.
    EXPECT_EQ(evalString("container:getItem(1):getCount() .. ' ' .. #container:getItems() .. ' ' .. "
                         "container:getItemsCount() .. ' ' .. tostring(container:getItem(5)) .. ' ' .. "
                         "container:getSlotPosition(2).y .. ' ' .. container:getSlotPosition(2).z"),
              "2 2 2 nil 67 2");
}

} // namespace
