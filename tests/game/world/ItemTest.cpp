/*
 * Creates items by client id or server id from the appearances and item types the fixture loads,
 * changes them through their setters and compares what they report with tables of expected values.
 * Some tests first load another appearance file, switch the client version or a feature, or
 * register extra item types, as an item's answers depend on those globals as well as on its own
 * fields. Pattern checks go through one helper that starts from -1, so a value left unwritten
 * stays visible. Phase checks set the global clock by hand, and misuse is checked through the
 * captured log lines.
 */
#include "game/world/Item.h"
#include "foundation/Clock.h"
#include "support/WorldFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Items: their two ids, counts and sub-types, the items kept inside them, their attributes, and
// which pattern and phase they show.
namespace
{

using Lines = std::vector<std::string>;

// The three pattern indexes as one value, so that a single comparison covers them and a failing
// one prints them together.
struct Patterns {
    int x, y, z;
    bool operator==(const Patterns&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Patterns& p)
{
    return out << p.x << ", " << p.y << ", " << p.z;
}

class ItemTest : public WorldFixture
{
protected:
    void TearDown() override
    {
        // The clock is global and the phase tests move it; without this the next test would start
        // at the time the last one left.
        g_clock.update(0);
        WorldFixture::TearDown();
    }

    // The start values are copied in and overwritten by reference. None of the tables expects a
    // computed -1, so a -1 in the result means calculatePatterns left that index alone.
    static Patterns patternsOf(const ItemPtr& item, Patterns start = {-1, -1, -1})
    {
        item->calculatePatterns(start.x, start.y, start.z);
        return start;
    }
};

// An expected client id of 0 also stands for an item that is not valid; the loop derives that
// check from it.
struct IdCase {
    int clientId;
    int expectedClientId;
    int expectedServerId;
};

TEST_F(ItemTest, AClientIdOutsideTheItemAppearancesBecomesZero)
{
    // 110 is past the file; 0 has no item type
    const IdCase cases[] = {{Sword, Sword, Sword + ServerIdOffset},
                            {Ground, Ground, Ground + ServerIdOffset},
                            {LastItem + 1, 0, 0},
                            {0, 0, 0},
                            {-1, 0, 0}};
    for (const IdCase& c : cases) {
        const ItemPtr item = Item::create(c.clientId);
        EXPECT_EQ(item->getId(), uint32(c.expectedClientId)) << c.clientId;
        EXPECT_EQ(item->getServerId(), c.expectedServerId) << c.clientId;
        EXPECT_EQ(item->isValid(), c.expectedClientId != 0) << c.clientId;
    }
    // an appearance whose item type has no server id
    ItemTypePtr unnamed(new ItemType);
    // Only the client id is set, so the server id keeps its default of 0. Registered under Bag,
    // this type is the one that creating a bag by client id finds.
    unnamed->setClientId(Bag);
    g_things.addReverseItemType(unnamed);
    EXPECT_EQ(Item::create(Bag)->getServerId(), 0);
    EXPECT_TRUE(logLines().empty());
}

TEST_F(ItemTest, AServerIdTakesItsClientIdFromTheItemList)
{
    const ItemPtr item = Item::createQvb(Torch + ServerIdOffset);
    EXPECT_EQ(item->getServerId(), Torch + ServerIdOffset);
    EXPECT_EQ(item->getId(), uint32(Torch));
    EXPECT_EQ(item->getName(), "item 107");
    EXPECT_TRUE(logLines().empty());

    // an item type whose client id has no appearance, one without a client id
    ItemTypePtr farAway(new ItemType);
    // Both types are registered, so the server id is kept and nothing is logged; only the client
    // id falls back to 0, once for lying past the appearances and once for being absent.
    farAway->setServerId(1500);
    farAway->setClientId(LastItem + 1);
    g_things.addItemType(farAway);
    ItemTypePtr noClient(new ItemType);
    noClient->setServerId(1501);
    g_things.addItemType(noClient);
    for (int serverId : {1500, 1501}) {
        const ItemPtr item = Item::createQvb(serverId);
        EXPECT_EQ(item->getServerId(), serverId);
        EXPECT_EQ(item->getId(), 0u);
    }
    EXPECT_TRUE(logLines().empty());

    // a null slot keeps its id; past the list the id is 0
    EXPECT_EQ(Item::createQvb(500)->getServerId(), 500);
    // 1502 is one past the last id registered above. The id is already 0 when the error is
    // written, which is why the second line names 0 and not 1502.
    EXPECT_EQ(Item::createQvb(1502)->getServerId(), 0);
    EXPECT_EQ(logLines(),
              (Lines{"ERROR: invalid thing type, server id: 500", "ERROR: invalid thing type, server id: 0"}));
}

TEST_F(ItemTest, AppearanceLookupsStayInsideTheList)
{
    const ItemPtr sword = Item::create(Sword);
    EXPECT_EQ(sword->getThingType(), g_things.getThingType(Sword, ThingCategoryItem));
    EXPECT_EQ(sword->getThingTypeRaw(), sword->getThingType().get());
    // a smaller file loaded under the item: the raw lookup answers the null thing type
    fixturegen::DatFile smaller = items();
    // The item list starts at id 100, so two entries leave ids 100 and 101 and the sword's id now
    // lies past the end. The item keeps its id, and the lookup has to notice the shorter list.
    smaller.things[0].resize(2);
    ASSERT_TRUE(loadDat(smaller, fixturegen::Layout::of(860)));
    EXPECT_EQ(sword->getThingTypeRaw(), g_things.getNullThingType().get());
    EXPECT_FALSE(sword->isValid());
    EXPECT_TRUE(logLines().empty());
}

struct SubTypeCase {
    int clientId;
    int version;
    int count;
    int subType;
};

TEST_F(ItemTest, CountsOfStacksAndSubTypesOfFluids)
{
    // An item that neither stacks nor holds fluid answers 1 up to version 862 and 0 from 863 on.
    // Flask and splash answer their count, and coins at 1051 answer 0 even with a count of 30.
    const SubTypeCase cases[] = {
        {Sword, 860, 5, 1},  {Sword, 862, 5, 1},  {Sword, 863, 5, 0},   {Sword, 1051, 5, 0},
        {Flask, 1051, 5, 5}, {Splash, 860, 9, 9}, {Coins, 1051, 30, 0},
    };
    for (const SubTypeCase& c : cases) {
        g_versions.setClientVersion(c.version);
        const ItemPtr item = Item::create(c.clientId);
        item->setCount(c.count);
        EXPECT_EQ(item->getSubType(), c.subType) << c.clientId << " at " << c.version;
    }
    const ItemPtr coins = Item::create(Coins);
    EXPECT_EQ(coins->getCount(), 1);
    // The count is kept in 16 bits, so 70000 wraps to 4464.
    coins->setCount(70000);
    EXPECT_EQ(coins->getCount(), 70000 - 65536);
    const ItemPtr sword = Item::create(Sword);
    // A sword does not stack: it reports 1 whatever count it was given.
    sword->setCount(7);
    EXPECT_EQ(sword->getCount(), 1);
}

TEST_F(ItemTest, ForgeHalfStepsStayWithinTen)
{
    const ItemPtr item = Item::create(Sword);
    // Values are clamped at both ends: -3 becomes 0, while 11 and 300 become 10.
    const int given[] = {-3, 0, 5, 10, 11, 300};
    const int kept[] = {0, 0, 5, 10, 10, 10};
    for (size_t i = 0; i < std::size(given); ++i) {
        item->setForgeHalfSteps(given[i]);
        EXPECT_EQ(item->getForgeHalfSteps(), kept[i]) << given[i];
    }
}

TEST_F(ItemTest, AttributesReadTheirDefaultsUntilSet)
{
    const ItemPtr item = Item::create(Sword);
    EXPECT_EQ(item->getText(), "");
    EXPECT_EQ(item->getDescription(), "");
    EXPECT_EQ(item->getTeleportDestination(), Position());
    item->setActionId(7);
    EXPECT_EQ(item->getActionId(), 7);
    // Setting one attribute must not make another appear: the unique id still reads its default
    // after the action id was set.
    EXPECT_EQ(item->getUniqueId(), 0);
    item->setText("first");
    item->setText("second");
    item->setDescription("plain");
    item->setTeleportDestination(Position(1, 2, 3));
    EXPECT_EQ(item->getText(), "second");
    EXPECT_EQ(item->getDescription(), "plain");
    EXPECT_EQ(item->getTeleportDestination(), Position(1, 2, 3));
    // The action id was set first, so this shows that the later attributes, of other types, left
    // it as it was.
    EXPECT_EQ(item->getActionId(), 7);
}

TEST_F(ItemTest, ContainerItemIndexesOutsideTheListChangeNothing)
{
    const ItemPtr bag = Item::create(Bag);
    const ItemPtr first = Item::create(Sword), second = Item::create(Coins), third = Item::create(Flask);
    bag->addContainerItem(first);
    bag->addContainerItem(second);
    // With two items inside, 2 equals the size and is the first index past the end. Reading
    // outside the list gives null without a log line, while the writes below log an error each.
    for (int index : {-1, 2})
        EXPECT_EQ(bag->getContainerItem(index), nullptr);
    EXPECT_TRUE(logLines().empty());

    // An index equal to the size does not append; addContainerItem is the call that makes the list
    // longer.
    bag->addContainerItemIndexed(third, 2);
    bag->addContainerItemIndexed(third, -1);
    bag->removeContainerItem(5);
    EXPECT_EQ(bag->getContainerItems(), (ItemVector{first, second}));
    const std::string prefix = "ERROR: container item index ";
    EXPECT_EQ(logLines(), (Lines{prefix + "2 out of range\nat:\n\t[C++]: Item::addContainerItemIndexed",
                                 prefix + "-1 out of range\nat:\n\t[C++]: Item::addContainerItemIndexed",
                                 prefix + "5 out of range\nat:\n\t[C++]: Item::removeContainerItem"}));

    bag->addContainerItemIndexed(third, 1);
    // Removing empties the slot and keeps it, so the items behind it hold their indexes: third is
    // still at 1.
    bag->removeContainerItem(0);
    EXPECT_EQ(bag->getContainerItems(), (ItemVector{nullptr, third}));
    EXPECT_EQ(bag->getContainerItem(1), third);
    bag->clearContainerItems();
    EXPECT_TRUE(bag->getContainerItems().empty());
}

TEST_F(ItemTest, ACloneCopiesEveryFieldAndSharesTheItemsInside)
{
    const ItemPtr item = Item::create(Coins);
    item->setPosition(Position(5, 6, 7));
    item->setCount(33);
    item->setForgeHalfSteps(4);
    item->setHumidityPouchWater(12);
    item->setColor(Color::red);
    item->setText("original");
    const ItemPtr inside = Item::create(Sword);
    item->addContainerItem(inside);

    const ItemPtr copy = item->clone();
    ASSERT_NE(copy, item);
    EXPECT_EQ(copy->getId(), uint32(Coins));
    EXPECT_EQ(copy->getServerId(), Coins + ServerIdOffset);
    EXPECT_EQ(copy->getPosition(), Position(5, 6, 7));
    EXPECT_EQ(copy->getCount(), 33);
    EXPECT_EQ(copy->getForgeHalfSteps(), 4);
    EXPECT_EQ(copy->getHumidityPouchWater(), 12);
    EXPECT_EQ(copy->getColor(), Color::red);
    // The list is copied but its pointers are not followed: both bags of coins hold the very same
    // sword.
    EXPECT_EQ(copy->getContainerItem(0), inside);
    // Attributes are copied by value, so a change to the clone must not reach the original.
    copy->setText("changed");
    EXPECT_EQ(item->getText(), "original");
    EXPECT_EQ(copy->getText(), "changed");
    // The reference count belongs to each object and must not be copied with the fields: only this
    // pointer holds the clone.
    EXPECT_EQ(copy->getUseCount(), 1);
}

struct StackCase {
    int count;
    int x, y;
};

TEST_F(ItemTest, StacksShowTheirSize)
{
    // Up to 4 the first row is used, with 1 at column 0 and 4 at column 3; 0 looks like 1. The
    // second row has a column for each of 5 to 9, 10 to 24, 25 to 49, and 50 upwards.
    const StackCase cases[] = {{0, 0, 0},  {1, 0, 0},  {4, 3, 0},  {5, 0, 1},  {7, 0, 1},  {9, 0, 1},
                               {10, 1, 1}, {24, 1, 1}, {25, 2, 1}, {49, 2, 1}, {50, 3, 1}, {65535, 3, 1}};
    const ItemPtr coins = Item::create(Coins);
    coins->setPosition(Position(3, 3, 7));
    for (const StackCase& c : cases) {
        coins->setCount(c.count);
        // z is left as it was
        EXPECT_EQ(patternsOf(coins), (Patterns{c.x, c.y, -1})) << c.count;
    }
}

struct FluidCase {
    int clientId;
    bool fluidSprites;
    int subType;
    int x, y;
};

TEST_F(ItemTest, FluidsShowTheirKind)
{
    // The index is split into column index % 4 and row index / 4. Without the feature the sub-type
    // is the index: 9 gives column 1, row 2, and 18 gives column 2 and row 4, which wraps to 0.
    // With it the sub-type is first mapped to another index: 2 shows index 7, at (3, 1), and 18
    // shows index 0.
    const FluidCase cases[] = {
        {Flask, true, 3, 3, 0},  {Flask, true, 18, 0, 0},  {Flask, true, 0, 0, 0},
        {Flask, true, 2, 3, 1},  {Flask, true, 17, 3, 0},  {Splash, true, 6, 0, 1},
        {Flask, false, 3, 3, 0}, {Flask, false, 18, 2, 0}, {Splash, false, 9, 1, 2},
    };
    for (const FluidCase& c : cases) {
        g_versions.setFeature(Qrv::GameFluidSprites, c.fluidSprites);
        const ItemPtr fluid = Item::create(c.clientId);
        fluid->setCount(c.subType);
        EXPECT_EQ(patternsOf(fluid), (Patterns{c.x, c.y, -1})) << c.clientId << " " << c.subType;
    }
}

struct PositionCase {
    Position pos;
    Patterns patterns;
};

// Each coordinate is taken modulo the pattern count of its axis: (11, 14, 6) gives 11 % 2 = 1, 14
// % 3 = 2 and 6 % 2 = 0. Negative coordinates wrap upwards, so y = -2 gives 1, where the plain C++
// remainder would be -2 and no valid index.
TEST_F(ItemTest, OtherItemsFollowTheirPosition)
{
    // the sword has 2 x 3 x 2 patterns
    const PositionCase cases[] = {
        {{10, 10, 7}, {0, 1, 1}},
        {{11, 14, 6}, {1, 2, 0}},
        {{65535, 0x41, 3}, {1, 2, 1}},
        // off the map, still in range
        {{-1, -2, -1}, {1, 1, 1}},
    };
    const ItemPtr sword = Item::create(Sword);
    for (const PositionCase& c : cases) {
        sword->setPosition(c.pos);
        EXPECT_EQ(patternsOf(sword), c.patterns) << c.pos;
    }
}

TEST_F(ItemTest, ItemsThatAreNotValidOrHangKeepThePatternsGiven)
{
    // a hanging item takes its patterns from the walls of its tile; without one it has none
    EXPECT_EQ(patternsOf(Item::create(Torch)), (Patterns{-1, -1, -1}));
    EXPECT_EQ(patternsOf(Item::create(0)), (Patterns{-1, -1, -1}));
    // The counterpart: a valid item that does not hang overwrites all three start values.
    EXPECT_EQ(patternsOf(Item::create(Ground)), (Patterns{0, 0, 0}));
}

struct PhaseCase {
    int64 millis;
    bool animate;
    int phase;
};

TEST_F(ItemTest, EveryPhaseShowsHalfASecondForAllItemsAlike)
{
    // The sword has three phases, so the phase is (millis / 500) % 3: 1499 gives 2, 1500 wraps to
    // 0 and 3500 gives 7 % 3 = 1. Without animation the last phase, 2, is shown whatever the time.
    const PhaseCase cases[] = {{0, true, 0},    {499, true, 0},  {500, true, 1},  {1499, true, 2},
                               {1500, true, 0}, {3001, true, 0}, {3500, true, 1}, {700, false, 2}};
    const ItemPtr first = Item::create(Sword), second = Item::create(Sword);
    // A different position shows that the phase is not shifted from tile to tile.
    second->setPosition(Position(100, 100, 7));
    for (const PhaseCase& c : cases) {
        // The clock counts in microseconds, hence the factor of 1000.
        g_clock.update(c.millis * 1000);
        EXPECT_EQ(first->calculateAnimationPhase(c.animate), c.phase) << c.millis;
        EXPECT_EQ(second->calculateAnimationPhase(c.animate), c.phase) << c.millis;
    }
    // one phase, or none: always the first
    g_clock.update(1200 * 1000);
    // At 1200 ms an item of three phases would show phase 2, animated or not, so a 0 here cannot
    // come from the time.
    for (int id : {Ground, 0})
        for (bool animate : {true, false})
            EXPECT_EQ(Item::create(id)->calculateAnimationPhase(animate), 0);
}

TEST_F(ItemTest, TheHumidityPouchShowsHowFullItIs)
{
    // the pouch's appearance, with 5 phases, is the last of a file that reaches its id
    fixturegen::DatFile file = items();
    // The list starts at id 100, so the pouch sits at index HumidityPouch - 100 and the size is
    // one more. The gap is filled with copies of the ground.
    file.things[0].resize(Item::HumidityPouch - 100 + 1, file.things[0][Ground - 100]);
    fixturegen::Thing& pouch = file.things[0].back();
    pouch.phases = 5;
    pouch.withSprites(1);
    ASSERT_TRUE(loadDat(file, fixturegen::Layout::of(860)));

    const ItemPtr item = Item::create(Item::HumidityPouch);
    ASSERT_TRUE(item->isValid());
    // Water is a percentage spread over the last phase index, 4: 24 * 4 / 100 rounds down to 0, 25
    // gives 1 and 99 gives 3. Values below 0 and above 100 are held at the end phases, and neither
    // the clock nor the animate flag matters.
    const int water[] = {-1, 0, 24, 25, 50, 99, 100, 150};
    const int phase[] = {0, 0, 0, 1, 2, 3, 4, 4};
    for (size_t i = 0; i < std::size(water); ++i) {
        item->setHumidityPouchWater(water[i]);
        EXPECT_EQ(item->calculateAnimationPhase(true), phase[i]) << water[i];
        EXPECT_EQ(item->calculateAnimationPhase(false), phase[i]) << water[i];
    }
}

} // namespace
