/*
 * Checks what a world object answers with no appearance behind it, and what its position and
 * appearance then add. Positions carry two meanings here: x 65535 marks a container slot, where y
 * holds the container id together with the bit 0x40 and z is the slot, while other tests use plain
 * map coordinates. Small subclasses of Thing record a callback or override one kind check.
 * Container lookups go through the installed GameLink, which a test supplies by building
 * OpenContainers and loses again when that object leaves its scope.
 */
#include "game/world/Thing.h"
#include "game/world/Container.h"
#include "game/world/GameLink.h"
#include "game/world/Item.h"
#include "support/WorldFixture.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

// The base of world objects: position changes, the kind, the stack order and place, the parent
// container, and the flags of the appearance.
namespace
{

using Lines = std::vector<std::string>;

class ThingTest : public WorldFixture
{
};

// a thing that writes down its position changes
class MovedThing : public Thing
{
public:
    void onPositionChange(const Position& now, const Position& old) override { moves.push_back({now, old}); }

    std::vector<std::pair<Position, Position>> moves;
};

// Overriding this one check is enough for getStackPriority() to answer 4 instead of the 5 of a
// plain Thing.
class CreatureLike : public Thing
{
public:
    bool isCreature() override { return true; }
};

// the session's open containers, as a test sets them
class OpenContainers : public GameLink
{
public:
    // The destructor installs null and not the link that stood before, so two of these must not
    // overlap: the end of the inner one would take the outer one out as well.
    OpenContainers() { install(this); }
    ~OpenContainers() override { install(nullptr); }

    bool isOnline() const override { return true; }
    int getServerBeat() const override { return 100; }
    std::string getWorldName() const override { return "test"; }
    ContainerPtr getContainer(int id) const override
    {
        // An id that is not in the map gives null. The index operator would not compile in a const
        // method, and would otherwise add an empty entry.
        const auto found = containers.find(id);
        return found != containers.end() ? found->second : nullptr;
    }
    bool canPerformGameAction() const override { return true; }
    void stop() override {}
    void autoWalk(const std::vector<Qrv::Direction>&) override {}

    std::map<int, ContainerPtr> containers;
};

TEST_F(ThingTest, APlainThingIsNoKindWithIdZeroAndTheNullAppearance)
{
    const ThingPtr thing(new Thing);
    EXPECT_EQ(thing->getId(), 0u);
    thing->setId(55);
    // The base class keeps no id: 55 is dropped and the answer stays 0.
    EXPECT_EQ(thing->getId(), 0u);
    EXPECT_EQ(thing->getStackPriority(), 5);
    const bool kinds[] = {thing->isItem(),         thing->isEffect(),    thing->isMissile(), thing->isCreature(),
                          thing->isNpc(),          thing->isMonster(),   thing->isPlayer(),  thing->isLocalPlayer(),
                          thing->isAnimatedText(), thing->isStaticText()};
    for (bool kind : kinds)
        EXPECT_FALSE(kind);
    EXPECT_EQ(thing->getThingType(), g_things.getNullThingType());
    EXPECT_EQ(thing->getThingTypeRaw(), g_things.getNullThingType().get());
    EXPECT_FALSE(thing->isGround() || thing->isStackable() || thing->isContainer() || thing->isPickupable());
    EXPECT_EQ(thing->getAnimationPhases(), 0);
    EXPECT_EQ(thing->getPosition(), Position());
}

TEST_F(ThingTest, SettingThePositionItHasRaisesNothing)
{
    const stdext::shared_object_ptr<MovedThing> thing(new MovedThing);
    // A new thing already stands at Position(), so this call changes nothing. Of the next three
    // calls the second repeats (10, 20, 7), which leaves two recorded moves out of four calls.
    thing->setPosition(Position());
    EXPECT_TRUE(thing->moves.empty());
    thing->setPosition(Position(10, 20, 7));
    thing->setPosition(Position(10, 20, 7));
    thing->setPosition(Position(10, 20, 6));
    ASSERT_EQ(thing->moves.size(), 2u);
    EXPECT_EQ(thing->moves[0], std::make_pair(Position(10, 20, 7), Position()));
    EXPECT_EQ(thing->moves[1], std::make_pair(Position(10, 20, 6), Position(10, 20, 7)));
    EXPECT_EQ(thing->getPosition(), Position(10, 20, 6));
}

struct PriorityCase {
    int clientId;
    int priority;
};

TEST_F(ThingTest, StackPriorityFollowsTheFirstFlagOfTheAppearance)
{
    // Sword and Bag carry none of the four flags and fall through to 5. The gap at 4 belongs to
    // creatures, checked apart below because Item::create() cannot make one.
    const PriorityCase cases[] = {{Ground, 0}, {Border, 1}, {Bottom, 2}, {Top, 3}, {Sword, 5}, {Bag, 5}};
    for (const PriorityCase& c : cases)
        EXPECT_EQ(Item::create(c.clientId)->getStackPriority(), c.priority) << c.clientId;
    EXPECT_EQ(ThingPtr(new CreatureLike)->getStackPriority(), 4);
}

TEST_F(ThingTest, AnItemInAContainerSlotStacksAtItsSlot)
{
    const ItemPtr item = Item::create(Sword);
    item->setPosition(Position(65535, 0x41, 3));
    EXPECT_EQ(item->getStackPos(), 3);
    EXPECT_TRUE(logLines().empty());
}

TEST_F(ThingTest, AThingWithNeitherSlotNorTileHasNoStackPos)
{
    const ItemPtr onMap = Item::create(Sword);
    onMap->setPosition(Position(100, 100, 7));
    // only an item takes its slot from the position
    const ThingPtr notItem(new Thing);
    notItem->setPosition(Position(65535, 0x41, 3));
    // Three ways to fail: an item on a map position where no tile was placed, a plain thing at a
    // slot position, and a thing at the default position. Each logs the error once, hence three
    // equal lines.
    for (const ThingPtr& thing : {ThingPtr(onMap), notItem, ThingPtr(new Thing)})
        EXPECT_EQ(thing->getStackPos(), -1);
    const std::string error = "ERROR: got a thing with invalid stackpos\nat:\n\t[C++]: Thing::getStackPos";
    EXPECT_EQ(logLines(), (Lines{error, error, error}));
}

TEST_F(ThingTest, TheParentContainerIsTheOpenOneOfTheSlotsId)
{
    const ItemPtr item = Item::create(Sword);
    item->setPosition(Position(65535, 0x41, 0));
    // none is installed: the session has not logged in
    EXPECT_EQ(item->getParentContainer(), nullptr);

    OpenContainers game;
    const ContainerPtr bag(new Container(1, 20, "bag", Item::create(Bag), false, true, false, 0, 0));
    game.containers[1] = bag;
    EXPECT_EQ(item->getParentContainer(), bag);
    // Each position breaks one condition while container 1 stays open: y 1 lacks the bit 0x40, x
    // 65534 and x 1 are not the slot marker, and 0x42 means id 2, which is not open. The accepted
    // 0x41 is 0x40 + 1.
    const Position noParent[] = {{65535, 1, 0}, {65534, 0x41, 0}, {65535, 0x42, 0}, {1, 0x41, 0}};
    for (const Position& pos : noParent) {
        item->setPosition(pos);
        EXPECT_EQ(item->getParentContainer(), nullptr) << pos;
    }
}

TEST_F(ThingTest, WithoutASessionTheWorldSeesOneThatHasNotLoggedIn)
{
    // Kept as a reference so that its address can be compared after the block, where the
    // destructor of OpenContainers must bring this same object back.
    GameLink& offline = GameLink::installed();
    EXPECT_FALSE(offline.isOnline());
    EXPECT_FALSE(offline.canPerformGameAction());
    EXPECT_EQ(offline.getServerBeat(), 50);
    EXPECT_EQ(offline.getWorldName(), "");
    EXPECT_EQ(offline.getContainer(0), nullptr);
    {
        OpenContainers game;
        EXPECT_EQ(&GameLink::installed(), &game);
    }
    EXPECT_EQ(&GameLink::installed(), &offline);
}

TEST_F(ThingTest, FlagsAndCountsComeFromTheAppearance)
{
    const ItemPtr sword = Item::create(Sword);
    EXPECT_TRUE(sword->isPickupable());
    EXPECT_FALSE(sword->isStackable());
    EXPECT_EQ(sword->getClothSlot(), 6);
    EXPECT_TRUE(sword->isMarketable());
    EXPECT_EQ(sword->getMarketData().name, "sword");
    EXPECT_EQ(sword->getNumPatternX(), 2);
    EXPECT_EQ(sword->getNumPatternY(), 3);
    EXPECT_EQ(sword->getLayers(), 1);
    EXPECT_EQ(sword->getAnimationPhases(), 3);
    EXPECT_TRUE(Item::create(Coins)->isStackable());
    EXPECT_TRUE(Item::create(Flask)->isFluidContainer());
    EXPECT_TRUE(Item::create(Splash)->isSplash());
    EXPECT_TRUE(Item::create(Bag)->isContainer());
    EXPECT_TRUE(Item::create(Ground)->isGround());
}

} // namespace
