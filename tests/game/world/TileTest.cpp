/*
 * Puts things on tiles of the global map at one fixed place and compares the tiles' answers with
 * worked tables. The helper that takes a list of ids gives each thing an explicit index, so the
 * stack comes out just as listed; tests of the ordering itself pass 255, -1 or -2 instead. Loops
 * over cases create the tile anew, which keeps one case's things and overlay out of the next. Log
 * lines pile up within a test, so a later check repeats the earlier lines.
 */
#include "game/world/Tile.h"
#include "foundation/RenderProfile.h"
#include "support/MapFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// One square of the map: the order of its stack, its limits, which thing answers each action,
// whether it can be walked on, its minimap colour, the lava overlay and the light it lets down.
namespace
{

using Lines = std::vector<std::string>;

// a thing that counts how often it appears and disappears
class Watched : public Thing
{
public:
    void onAppear() override { ++appeared; }
    void onDisappear() override { ++disappeared; }

    int appeared = 0;
    int disappeared = 0;
};

// Answering true to isEffect sends it to the tile's effect list instead of the stack, so it takes
// none of the ten stack places. Its id is what getEffect looks for.
class TestEffect : public Watched
{
public:
    explicit TestEffect(uint32 id = 1) : m_id(id) {}
    bool isEffect() override { return true; }
    uint32 getId() override { return m_id; }

private:
    uint32 m_id;
};

// A plain player but for isLocalPlayer, the answer that makes getTopCreature prefer another
// creature on the stack.
class LocalLike : public Player
{
public:
    bool isLocalPlayer() override { return true; }
};

class TileTest : public MapFixture
{
protected:
    // The floor matters to the last test: a translucent thing on floor 7 lights floor 8, while one
    // on floor 6 lights nothing below it.
    const Position here{100, 100, 7};

    TilePtr tile() { return g_map.getOrCreateTile(here); }

    // the stack as it is, bottom up: client ids, "c" for a creature
    static std::string stack(const TilePtr& tile)
    {
        std::string text;
        for (const ThingPtr& thing : tile->getThings())
            text +=
                (text.empty() ? "" : " ") + (thing->isCreature() ? std::string("c") : std::to_string(thing->getId()));
        return text;
    }

    // a tile holding the ids in this order, whatever their priority
    TilePtr stacked(const std::vector<int>& ids)
    {
        const TilePtr made = g_map.createTile(here);
        // The current size as the index means append, so {Ground, Plain, Border} keeps the border
        // above the plain item, which priority would not allow. A list has to stay within ten ids,
        // as an eleventh thing would leave at once.
        for (const int id : ids)
            made->addThing(item(id), made->getThings().size());
        return made;
    }
};

// From the bottom up the kinds rank ground, border, bottom, top, creature, common item. They are
// added in a mixed order, so that arrival alone cannot give the expected stack.
TEST_F(TileTest, ThingsStackByPriorityWhenNoPlaceIsGiven)
{
    const TilePtr t = tile();
    const ItemPtr itemA = item(Plain);
    t->addThing(itemA, 255);
    t->addThing(creature(), 255);
    t->addThing(item(Border), 255);
    t->addThing(item(Ground), -1);
    EXPECT_EQ(stack(t), "100 102 c 105");
    // Of two common items the newer lies lower: in 100 102 c 105 it takes index 3 and moves 105 up
    // to 4.
    const ItemPtr newer = item(Fixed);
    t->addThing(newer, 255);
    EXPECT_EQ(t->getThingStackPos(newer), 3);
    // borders, bottoms and tops keep their order of arrival; items go newest first
    const ItemPtr secondBorder = item(Border);
    t->addThing(secondBorder, 255);
    EXPECT_EQ(t->getThingStackPos(secondBorder), 2);
    t->addThing(item(Top), 255);
    t->addThing(item(Bottom), 255);
    EXPECT_EQ(stack(t), "100 102 102 103 104 c 106 105");
    EXPECT_EQ(itemA->getPosition(), here);
    EXPECT_EQ(itemA->getStackPos(), 7);
}

struct CreatureOrderCase {
    int version;
    int stackPos;
    bool newcomerFirst;
};

// The places 255 and -1 leave the order to the client version: up to 853 the newcomer goes in at
// index 1, below the creature already there, from 854 on above it at 2. The place -2 puts it above
// in old and new versions alike.
TEST_F(TileTest, ANewCreatureGoesBelowOthersOnlyUpTo853)
{
    const CreatureOrderCase cases[] = {{853, 255, true},  {854, 255, false}, {853, -2, false},
                                       {1051, -2, false}, {740, -1, true},   {1051, -1, false}};
    for (const CreatureOrderCase& c : cases) {
        g_versions.setClientVersion(c.version);
        const TilePtr t = g_map.createTile(here);
        t->addThing(item(Ground), 255);
        const CreaturePtr first = creature(), second = creature();
        t->addThing(first, c.stackPos);
        t->addThing(second, c.stackPos);
        EXPECT_EQ(t->getThingStackPos(second), c.newcomerFirst ? 1 : 2) << c.version << " at " << c.stackPos;
        EXPECT_TRUE(t->hasCreature());
    }
}

TEST_F(TileTest, AGivenPlaceIsTakenAsFarAsTheStackGoes)
{
    // An index past the end is cut to the end: the stack holds 3, so 50 becomes 3, and the insert
    // at 1 then moves the lever to 4. Priority has no say once an index is given.
    const TilePtr t = stacked({Ground, Plain, Fixed});
    const ItemPtr far = item(Lever), middle = item(Top);
    t->addThing(far, 50);
    t->addThing(middle, 1);
    EXPECT_EQ(stack(t), "100 104 105 106 108");
    EXPECT_EQ(t->getThingStackPos(far), 4);
}

TEST_F(TileTest, TheEleventhThingLeavesTheStack)
{
    const TilePtr t = tile();
    std::vector<stdext::shared_object_ptr<Watched>> things;
    for (int i = 0; i < 10; ++i) {
        things.emplace_back(new Watched);
        t->addThing(things.back(), 255);
    }
    // An effect pushes nothing out of the full stack, yet getThingCount includes it, hence 11
    // things with a stack of 10.
    t->addThing(ThingPtr(new TestEffect), 255);
    // the newest common thing goes to the bottom of its kind, pushing the oldest out at the top
    const stdext::shared_object_ptr<Watched> eleventh(new Watched);
    t->addThing(eleventh, 255);
    EXPECT_EQ(t->getThings().size(), 10u);
    EXPECT_EQ(t->getThingCount(), 11);
    EXPECT_EQ(things[0]->disappeared, 1);
    EXPECT_FALSE(t->hasThing(things[0]));
    EXPECT_EQ(t->getThingStackPos(eleventh), 0);
    // one that ends up eleventh itself leaves at once, without appearing where it is not
    const stdext::shared_object_ptr<Watched> last(new Watched);
    // Index 10 is one past a full stack, so the new thing is itself the one cut off. It must end
    // without a valid position, or it would point to a tile that does not hold it.
    t->addThing(last, 10);
    EXPECT_FALSE(t->hasThing(last));
    EXPECT_EQ(last->disappeared, 1);
    EXPECT_EQ(last->appeared, 0);
    EXPECT_FALSE(last->getPosition().isValid());
}

TEST_F(TileTest, RemovingAnAbsentThingSaysSoButStillMakesItDisappear)
{
    const TilePtr t = stacked({Ground});
    const stdext::shared_object_ptr<Watched> absent(new Watched), effect(new TestEffect);
    EXPECT_FALSE(t->removeThing(absent));
    EXPECT_EQ(absent->disappeared, 1);
    EXPECT_FALSE(t->removeThing(nullptr));
    t->addThing(effect, 255);
    EXPECT_TRUE(t->removeThing(effect));
    EXPECT_FALSE(t->removeThing(effect));
    // One call for the removal that worked and one for the second try that found nothing. The
    // return value, not the callback, tells whether something left the tile.
    EXPECT_EQ(effect->disappeared, 2);
    const CreaturePtr c = creature();
    t->addThing(c, 255);
    EXPECT_TRUE(t->removeThing(c));
    EXPECT_FALSE(t->hasCreature());
}

TEST_F(TileTest, AThingOnNoTileHasNoStackPosition)
{
    const ItemPtr item = MapFixture::item(Plain);
    // A position alone does not put a thing on a tile. Nothing was created at 5, 5, so the search
    // for its place ends in -1 and a logged error.
    item->setPosition(Position(5, 5, 7));
    EXPECT_EQ(item->getStackPos(), -1);
    EXPECT_EQ(logLines(), Lines{"ERROR: got a thing with invalid stackpos\nat:\n\t[C++]: Thing::getStackPos"});
    const TilePtr t = stacked({Ground, Plain});
    EXPECT_EQ(t->getThing(1)->getStackPos(), 1);
    EXPECT_EQ(t->getThing(1)->getTile(), t);
    EXPECT_EQ(logLines().size(), 1u);
}

struct HangCase {
    int wall;
    int hanging;
    int xPattern;
};

// The hook of the wall picks the pattern and the item type limits it: the picture gets 1 on the
// south hook and 2 on the east one, the rug 1 and 0, and the banner 0 already on the south hook.
TEST_F(TileTest, AHangingItemFacesTheWallOfItsTile)
{
    // -1: the x pattern the caller gave stays
    const HangCase cases[] = {{HookSouthWall, Picture, 1}, {HookEastWall, Picture, 2}, {HookSouthWall, Rug, 1},
                              {HookEastWall, Rug, 0},      {HookSouthWall, Banner, 0}, {Plain, Picture, -1}};
    for (const HangCase& c : cases) {
        const TilePtr t = stacked({Ground, c.wall});
        const ItemPtr hanging = item(c.hanging);
        t->addThing(hanging, 255);
        // Starting from -1 tells an output left alone from one that was set to 0.
        int x = -1, y = -1, z = -1;
        hanging->calculatePatterns(x, y, z);
        EXPECT_EQ(x, c.xPattern) << c.wall << " " << c.hanging;
        EXPECT_EQ(y, -1);
        EXPECT_EQ(z, -1);
    }
    int x = -1, y = -1, z = -1;
    item(Picture)->calculatePatterns(x, y, z);
    EXPECT_EQ(x, -1);
}

// The order counts: from InvisibleMonster on, the test dresses the walker in the unseen outfit, so
// a visible kind has to be listed before it.
enum class Walker { None, Monster, PassableMonster, InvisibleMonster, InvisiblePlayer, InvisibleTarget };

struct WalkCase {
    std::string name;
    std::vector<int> ids;
    Walker walker;
    bool walkable;
    bool ignoringCreatures;
};

TEST_F(TileTest, WalkingNeedsAGroundAndNothingInTheWay)
{
    const WalkCase cases[] = {
        {"ground", {Ground}, Walker::None, true, true},
        {"no ground", {Plain}, Walker::None, false, false},
        {"mud", {Mud}, Walker::None, false, false},
        {"empty", {}, Walker::None, false, false},
        {"monster", {Ground}, Walker::Monster, false, true},
        {"passable", {Ground}, Walker::PassableMonster, true, true},
        {"invisible", {Ground}, Walker::InvisibleMonster, true, true},
        {"invisible player", {Ground}, Walker::InvisiblePlayer, false, true},
        {"target", {Ground}, Walker::InvisibleTarget, false, true},
    };
    for (const WalkCase& w : cases) {
        const TilePtr t = stacked(w.ids);
        CreaturePtr c;
        // Being unseen lets others walk through a monster but not through a player, nor through
        // the monster named Target. Rat and Target differ here in nothing but the name.
        if (w.walker == Walker::InvisiblePlayer)
            c = creature<Player>("Anna");
        else if (w.walker != Walker::None)
            c = creature<Monster>(w.walker == Walker::InvisibleTarget ? "Target" : "Rat");
        if (c) {
            c->setPassable(w.walker == Walker::PassableMonster);
            if (w.walker >= Walker::InvisibleMonster) {
                Outfit unseen;
                unseen.setCategory(ThingCategoryEffect);
                unseen.setAuxId(Invisible);
                c->setOutfit(unseen);
            }
            t->addThing(c, 255);
        }
        EXPECT_EQ(t->isWalkable(), w.walkable) << w.name;
        EXPECT_EQ(t->isWalkable(true), w.ignoringCreatures) << w.name;
    }
}

enum class Query { Top, Look, Move, Use, MultiUse };

struct TopCase {
    std::string name;
    Query query;
    std::vector<int> ids;
    // the index in the stack, -1 for none
    int answer;
};

// With {Ground, Fixed, Plain} a move meets Fixed first and answers what lies below it, index 0,
// not the plain item above. Multi-use steps down from a splash in the same way, while use goes
// past it: {Ground, Splash, Plain} gives 0 for the one and 2 for the other. For multi-use a forced
// item wins even from above a plain one.
TEST_F(TileTest, EachActionFindsItsThingOnTheStack)
{
    const TopCase cases[] = {
        {"move below a fixed thing", Query::Move, {Ground, Fixed, Plain}, 0},
        {"move", Query::Move, {Ground, Plain, Fixed}, 1},
        {"move a fixed thing on the bottom", Query::Move, {Fixed}, 0},
        {"move only grounds", Query::Move, {Ground, Border}, 0},
        {"use past a splash", Query::Use, {Ground, Splash, Plain}, 2},
        {"use a splash only", Query::Use, {Ground, Splash}, 0},
        {"use the forced", Query::Use, {Ground, Lever, Plain}, 1},
        {"use a top", Query::Use, {Ground, Top}, 1},
        {"top", Query::Top, {Ground, Border, Plain, Fixed}, 2},
        {"top of grounds", Query::Top, {Ground, Border}, 1},
        {"look past the unseen", Query::Look, {Ground, Unseen, Plain}, 2},
        {"look at the ground", Query::Look, {Ground, Border, Unseen}, 0},
        {"multi-use a forced one", Query::MultiUse, {Ground, Plain, Lever}, 2},
        {"multi-use below a splash", Query::MultiUse, {Ground, Splash, Plain}, 0},
        {"multi-use", Query::MultiUse, {Ground, Plain}, 1},
        {"multi-use of grounds and tops", Query::MultiUse, {Ground, Top}, 0},
        {"empty", Query::Use, {}, -1},
    };
    for (const TopCase& c : cases) {
        const TilePtr t = stacked(c.ids);
        ThingPtr found;
        switch (c.query) {
        case Query::Top:
            found = t->getTopThing();
            break;
        case Query::Look:
            found = t->getTopLookThing();
            break;
        case Query::Move:
            found = t->getTopMoveThing();
            break;
        case Query::Use:
            found = t->getTopUseThing();
            break;
        case Query::MultiUse:
            found = t->getTopMultiUseThing();
            break;
        }
        EXPECT_EQ(found, t->getThing(c.answer)) << c.name;
        // Catches a wrong index in the table: getThing would then give null, and a null answer
        // would pass the comparison above.
        EXPECT_EQ(!found, c.answer < 0) << c.name;
    }
}

TEST_F(TileTest, TheTopCreatureIsAnotherBeforeTheLocalPlayerThenAWalker)
{
    g_lua.registerClass<LocalLike, Player>();
    const TilePtr t = stacked({Ground});
    EXPECT_FALSE(t->getTopCreature());
    const CreaturePtr walker = creature(), other = creature();
    // Walking creatures are kept in a list beside the stack, and getTopCreature turns to it when
    // the stack holds no creature. That is why even the local player, once on the stack, goes
    // before the walker.
    t->addWalkingCreature(walker);
    EXPECT_EQ(t->getTopCreature(), walker);
    const CreaturePtr me(new LocalLike);
    t->addThing(me, 255);
    EXPECT_EQ(t->getTopCreature(), me);
    t->addThing(other, 255);
    EXPECT_EQ(t->getTopCreature(), other);
    // a creature is what multi-use answers first
    EXPECT_EQ(t->getTopMultiUseThing(), other);
    t->removeWalkingCreature(walker);
    EXPECT_TRUE(t->getWalkingCreatures().empty());
}

TEST_F(TileTest, TheMinimapColourIsTheTopmostOfTheGroundsUnlessOverwritten)
{
    // 255 is the answer when nothing on the way up gives a colour. Where several do, the highest
    // wins, so the border's 40 hides the ground's colour.
    EXPECT_EQ(stacked({Stone})->getMinimapColorByte(), 255);
    EXPECT_EQ(stacked({Ground, Plain})->getMinimapColorByte(), GroundMinimapColor);
    EXPECT_EQ(stacked({Ground, Border})->getMinimapColorByte(), 40);
    EXPECT_EQ(stacked({Stone, Border, Bottom})->getMinimapColorByte(), 40);
    // the walk up stops at the first common thing
    const TilePtr t = stacked({Ground, Plain, Border});
    EXPECT_EQ(t->getMinimapColorByte(), GroundMinimapColor);
    t->overwriteMinimapColor(5);
    EXPECT_EQ(t->getMinimapColorByte(), 5);
    EXPECT_FALSE(t->canErase());
    // 0 means no overwritten colour, so it brings the ground's own back instead of showing colour
    // 0.
    t->overwriteMinimapColor(0);
    EXPECT_EQ(t->getMinimapColorByte(), GroundMinimapColor);
}

TEST_F(TileTest, ItsPropertiesComeFromWhatLiesOnIt)
{
    const TilePtr plain = stacked({Ground, Plain});
    EXPECT_EQ(plain->getGroundSpeed(), GroundSpeed);
    EXPECT_EQ(plain->getGround(), plain->getThing(0));
    EXPECT_TRUE(plain->isClickable());
    EXPECT_TRUE(plain->isPathable());
    EXPECT_TRUE(plain->isLookPossible());
    EXPECT_FALSE(plain->isFullGround());
    EXPECT_TRUE(plain->blocksFloorView(false));
    EXPECT_TRUE(plain->isSingleDimension());
    EXPECT_FALSE(plain->hasElevation());
    EXPECT_FALSE(plain->mustHookSouth());

    const TilePtr loose = stacked({Plain});
    // Without a ground the speed falls back to 100.
    EXPECT_EQ(loose->getGroundSpeed(), 100);
    EXPECT_FALSE(loose->getGround());
    EXPECT_FALSE(loose->isClickable());
    EXPECT_FALSE(loose->blocksFloorView(true));

    const TilePtr full = stacked({Stone});
    EXPECT_TRUE(full->isFullGround());
    EXPECT_TRUE(full->isFullyOpaque());
    const TilePtr wall = stacked({HookEastWall});
    EXPECT_TRUE(wall->mustHookEast());
    EXPECT_TRUE(wall->blocksFloorView(true));
    // The argument changes what blocks: a ground blocks with false, this wall without a ground
    // blocks with true alone, and a loose plain item does not even with true.
    EXPECT_FALSE(wall->blocksFloorView(false));
}

TEST_F(TileTest, FlagsHouseAndSelection)
{
    const TilePtr t = tile();
    EXPECT_TRUE(t->canErase());
    t->setFlag(TileProtectionZone | TileHouse);
    EXPECT_TRUE(t->hasFlag(TileHouse));
    EXPECT_FALSE(t->hasFlag(TileHouse | TilePvpZone));
    // A house tile needs both the flag and a house id. Here the flag is set without an id; after
    // remFlag the id 7 is left without the flag.
    EXPECT_FALSE(t->isHouseTile());
    t->setHouseId(7);
    EXPECT_TRUE(t->isHouseTile());
    t->remFlag(TileHouse);
    EXPECT_FALSE(t->isHouseTile());
    EXPECT_EQ(t->getFlags(), uint32(TileProtectionZone));
    EXPECT_FALSE(t->canErase());
    t->select();
    EXPECT_TRUE(t->isSelected());
    t->unselect();
    EXPECT_FALSE(t->isSelected());
}

TEST_F(TileTest, EffectsAndWalkersStopAt255)
{
    const TilePtr t = tile();
    const int limit = 255;
    // Effects and walkers have a limit each, so both lists fill up in one loop. The ids run from 0
    // to 254, which leaves 999 free to show that the refused effect did not get in.
    for (int i = 0; i < limit; ++i) {
        t->addThing(ThingPtr(new TestEffect(uint32(i))), 255);
        t->addWalkingCreature(creature());
    }
    const stdext::shared_object_ptr<TestEffect> refused(new TestEffect(999));
    t->addThing(refused, 255);
    t->addWalkingCreature(creature());
    EXPECT_EQ(t->getThingCount(), limit);
    EXPECT_EQ(t->getWalkingCreatures().size(), limit);
    EXPECT_FALSE(t->getEffect(999));
    EXPECT_EQ(t->getEffect(7)->getId(), 7u);
    EXPECT_EQ(refused->appeared, 0);
    EXPECT_FALSE(refused->getPosition().isValid());
    EXPECT_EQ(logLines(), (Lines{"ERROR: too many effects on tile 100 100 7",
                                 "ERROR: too many walking creatures on tile 100 100 7"}));
    // cleaning takes the stack and leaves effects and walkers
    t->addThing(item(Ground), 255);
    t->clean();
    // isEmpty asks about the stack alone, so it is true although 255 effects are still there, and
    // the tile stays drawable.
    EXPECT_TRUE(t->isEmpty());
    EXPECT_TRUE(t->isDrawable());
    EXPECT_FALSE(t->isSingleDimension());
}

// A server may send hundreds of effects to a tile at once: the full list is told of once, and
// again only after it took one more.
TEST_F(TileTest, AFullListIsLoggedOnceUntilItTakesOneAgain)
{
    const TilePtr t = tile();
    const Position there{101, 100, 7};
    // The second tile shows that the mark for having told belongs to the tile: its first refusal
    // is logged even though the other tile's was logged before it.
    const TilePtr other = g_map.getOrCreateTile(there);
    for (int i = 0; i < 255; ++i) {
        t->addThing(ThingPtr(new TestEffect(uint32(i))), 255);
        other->addThing(ThingPtr(new TestEffect(uint32(i))), 255);
        t->addWalkingCreature(creature());
    }
    for (int i = 0; i < 45; ++i) {
        t->addThing(ThingPtr(new TestEffect(999)), 255);
        t->addWalkingCreature(creature());
        other->addThing(ThingPtr(new TestEffect(999)), 255);
    }
    EXPECT_EQ(logLines(),
              (Lines{"ERROR: too many effects on tile 100 100 7", "ERROR: too many walking creatures on tile 100 100 7",
                     "ERROR: too many effects on tile 101 100 7"}));
    // one effect gone, one taken: the next refusal is news again; the walkers stayed full
    t->removeThing(t->getEffect(7));
    // The removal leaves 254 effects and 1000 makes it 255, so 1001 is refused. Taking 1000 is
    // what lets the message come again; the walker list took none in between and stays silent.
    t->addThing(ThingPtr(new TestEffect(1000)), 255);
    t->addThing(ThingPtr(new TestEffect(1001)), 255);
    t->addWalkingCreature(creature());
    EXPECT_TRUE(t->getEffect(1000));
    EXPECT_FALSE(t->getEffect(1001));
    EXPECT_EQ(logLines(),
              (Lines{"ERROR: too many effects on tile 100 100 7", "ERROR: too many walking creatures on tile 100 100 7",
                     "ERROR: too many effects on tile 101 100 7", "ERROR: too many effects on tile 100 100 7"}));
}

struct LavaCase {
    int id;
    int duration;
    bool taken;
};

// Cells are the ids 60000 to 60059, and other ids have to be item types that exist; itemTypes is
// the first one past the last. Durations run from 1 to 3000 milliseconds. A refused call leaves
// the new tile with id 0, which means no overlay.
TEST_F(TileTest, ALavaOverlayIsACellOrAnItemForUpToThreeSeconds)
{
    const int itemTypes = LastItem + 1;
    const LavaCase cases[] = {{60059, 3000, true}, {60000, 1, true},        {60060, 3000, false},
                              {Plain, 3000, true}, {itemTypes, 100, false}, {60059, 3001, false},
                              {60059, 0, false},   {0, 100, false},         {65536, 100, false}};
    for (const LavaCase& c : cases) {
        const TilePtr t = g_map.createTile(here);
        t->showLavaVisual(c.id, c.duration);
        EXPECT_EQ(t->getLavaVisualId(), c.taken ? c.id : 0) << c.id << " " << c.duration;
    }
}

TEST_F(TileTest, ANewerOverlayOutlivesTheEndOfTheOlder)
{
    const TilePtr t = tile();
    t->showLavaVisual(60000, 1000);
    runUntil(500);
    t->showLavaVisual(60001, 1000);
    EXPECT_EQ(t->getLavaVisualEnd(), 1500);
    // The end of the first overlay, shown at 0 for 1000, comes due here. It has to leave the newer
    // one alone, or 60001 would vanish 500 milliseconds early.
    runUntil(1000);
    EXPECT_EQ(t->getLavaVisualId(), 60001);
    runUntil(1500);
    EXPECT_EQ(t->getLavaVisualId(), 0);
    // a tile the map has let go keeps its overlay
    t->showLavaVisual(60002, 100);
    // A new tile takes the place on the map while t lives on through its pointer. The end due at
    // 1600 does not reach t, so clean is what takes the overlay away.
    g_map.createTile(here);
    runUntil(1600);
    EXPECT_EQ(t->getLavaVisualId(), 60002);
    t->clean();
    EXPECT_EQ(t->getLavaVisualId(), 0);
}

TEST_F(TileTest, EachOverlayChangeRedrawsTheTileWithoutRebuildingViews)
{
    // The profile is shared by the whole program, so the test starts its counter at 0 and turns it
    // off again when done.
    RenderProfile::g_renderProfile.enabled = true;
    RenderProfile::g_renderProfile.stats.effectCacheSkips = 0;
    const TilePtr t = tile();
    // Three moments could redraw: this call, the one with duration 0 and the end at 100. Two of
    // them change the overlay, and a redraw without a change would make the count 3.
    t->showLavaVisual(60000, 100);
    t->showLavaVisual(60000, 0);
    runUntil(100);
    RenderProfile::g_renderProfile.enabled = false;
    EXPECT_EQ(RenderProfile::g_renderProfile.stats.effectCacheSkips, 2u);
}

TEST_F(TileTest, ATranslucentThingOnTheGroundFloorLightsTheTileBelow)
{
    const Position below(here.x, here.y, 8);
    const TilePtr t = stacked({Ground});
    const ItemPtr glass = item(Glass);
    t->addThing(glass, 255);
    // Nothing in the test makes a tile on floor 8, so adding the glass has to. The assert stops
    // the test if it did not, because the next line uses the pointer.
    ASSERT_TRUE(g_map.getTile(below));
    EXPECT_TRUE(g_map.getTile(below)->hasFlag(TileTranslucentLight));
    t->removeThing(glass);
    EXPECT_FALSE(g_map.getTile(below)->hasFlag(TileTranslucentLight));
    // a lens keeps the light on while the glass goes
    t->addThing(item(Lens), 255);
    t->addThing(glass, 255);
    // The lens is translucent too, so the tile has to look at what is left on it before it takes
    // the light away from the floor below.
    t->removeThing(glass);
    EXPECT_TRUE(g_map.getTile(below)->hasFlag(TileTranslucentLight));

    // From floor 6 no light comes down: the tile on 7 keeps flags 0 under a glass. Floor 9 has no
    // tile either, so the light from 7 goes one floor down and stops.
    const Position upper(here.x, here.y, 6);
    g_map.createTile(upper)->addThing(item(Glass), 255);
    EXPECT_EQ(g_map.getTile(here)->getFlags(), 0u);
    EXPECT_FALSE(g_map.getTile(Position(here.x, here.y, 9)));
}

} // namespace
