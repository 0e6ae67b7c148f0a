/*
 * Checks how the global map stores, replaces and drops its tiles, and what it passes on when told
 * that a tile changed. A position picks a block and a slot in it, and positions outside the map
 * reach neither. Things put straight on a tile are announced by hand through notifyTileUpdate,
 * whose flag tells a change of content from a change of look. The minimap is global too, so the
 * fixture empties it after each test.
 */
#include "game/world/Map.h"
#include "foundation/RenderProfile.h"
#include "game/world/Minimap.h"
#include "support/MapFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Where the map keeps its tiles: blocks of 32 × 32 tiles per floor, found by position.
namespace
{

class MapTest : public MapFixture
{
protected:
    void TearDown() override
    {
        g_minimap.clean();
        MapFixture::TearDown();
    }
};

struct BlockCase {
    Position pos;
    uint32 key;
    int index;
};

TEST_F(MapTest, ATileLivesInTheBlockOfItsSquare)
{
    // The key is x / 32 + y / 32 * 2048 and the index is x % 32 + y % 32 * 32; the floor is in
    // neither. Position (33, 34) gives 1 + 2048 = 2049 and 1 + 2 * 32 = 65. The last valid column
    // and row, 65534, give block 2047 both ways and slot 990.
    const BlockCase cases[] = {
        {Position(0, 0, 7), 0, 0},       {Position(31, 31, 7), 0, 1023},
        {Position(32, 0, 7), 1, 0},      {Position(0, 32, 7), 2048, 0},
        {Position(33, 34, 7), 2049, 65}, {Position(65534, 65534, 0), 2047 * 2048 + 2047, 30 + 30 * 32}};
    for (const BlockCase& c : cases) {
        EXPECT_EQ(TileBlock::keyOf(c.pos), c.key) << c.pos;
        EXPECT_EQ(TileBlock::indexOf(c.pos), c.index) << c.pos;
    }
    // tiles of one block and of blocks side by side are each their own
    std::vector<TilePtr> made;
    for (const BlockCase& c : cases)
        made.push_back(g_map.createTile(c.pos));
    for (size_t i = 0; i < made.size(); ++i) {
        EXPECT_EQ(g_map.getTile(cases[i].pos), made[i]) << cases[i].pos;
        EXPECT_EQ(made[i]->getPosition(), cases[i].pos);
    }
    // A free slot in an existing block, the same square on another floor, and a block in which no
    // tile was made each answer with no tile.
    EXPECT_FALSE(g_map.getTile(Position(1, 0, 7)));
    EXPECT_FALSE(g_map.getTile(Position(0, 0, 8)));
    EXPECT_FALSE(g_map.getTile(Position(64, 64, 7)));
}

TEST_F(MapTest, OnlyMapPositionsHaveTiles)
{
    for (const Position& off :
         {Position(65535, 65535, 7), Position(10, 10, 16), Position(-1, 10, 7), Position(10, 10, -1), Position()}) {
        EXPECT_FALSE(g_map.createTile(off)) << off;
        EXPECT_FALSE(g_map.getOrCreateTile(off)) << off;
        EXPECT_FALSE(g_map.getTile(off)) << off;
    }
}

TEST_F(MapTest, ANewTileReplacesTheOldOne)
{
    const Position pos(200, 300, 7);
    TilePtr first = g_map.createTile(pos);
    first->addThing(item(Ground), 255);
    const TilePtr second = g_map.createTile(pos);
    EXPECT_NE(first, second);
    // The one reference left is the handle held here, so the map has let go of the replaced tile.
    EXPECT_EQ(first->ref_count(), 1);
    EXPECT_EQ(g_map.getTile(pos), second);
    EXPECT_EQ(g_map.getOrCreateTile(pos), second);
    EXPECT_TRUE(g_map.getTile(pos)->isEmpty());
}

TEST_F(MapTest, CleaningATileDropsItUnlessSomethingKeepsIt)
{
    const Position pos(200, 300, 7), flagged(201, 300, 7);
    const ItemPtr ground = item(Ground);
    g_map.createTile(pos)->addThing(ground, 255);
    // The flag keeps this tile in the map: cleaning takes its item but leaves the empty tile,
    // while the unflagged one goes altogether.
    g_map.createTile(flagged)->setFlag(TileProtectionZone);
    g_map.getTile(flagged)->addThing(item(Plain), 255);
    g_map.cleanTile(pos);
    g_map.cleanTile(flagged);
    // Cleaning a square without a tile, or one off the map, must do nothing.
    g_map.cleanTile(Position(5, 5, 5));
    g_map.cleanTile(Position(65535, 65535, 7));
    EXPECT_FALSE(g_map.getTile(pos));
    EXPECT_FALSE(ground->getTile());
    ASSERT_TRUE(g_map.getTile(flagged));
    EXPECT_TRUE(g_map.getTile(flagged)->isEmpty());
}

TEST_F(MapTest, OnlyALookChangeOnTheMapCountsAsACacheSkip)
{
    RenderProfile::g_renderProfile.enabled = true;
    RenderProfile::g_renderProfile.stats.effectCacheSkips = 0;
    // Of the four calls only this one counts: the second reports a content change, the third lies
    // off the map and the fourth comes with profiling off.
    g_map.notifyTileUpdate(Position(1, 1, 7), false);
    g_map.notifyTileUpdate(Position(1, 1, 7), true);
    g_map.notifyTileUpdate(Position(65535, 1, 7), false);
    RenderProfile::g_renderProfile.enabled = false;
    g_map.notifyTileUpdate(Position(1, 1, 7), false);
    EXPECT_EQ(RenderProfile::g_renderProfile.stats.effectCacheSkips, 1u);
}

TEST_F(MapTest, AChangeOfWhatLiesOnATileIsRecordedOnTheMinimap)
{
    const Position pos(300, 300, 7), blocked(301, 300, 7), bare(302, 300, 7);
    g_map.createTile(pos)->addThing(item(Ground), 255);
    g_map.createTile(blocked)->addThing(item(Mud), 255);
    g_map.getTile(blocked)->addThing(creature<Monster>("Rat"), 255);
    // The third position has no tile, so its record must stay the default one.
    for (const Position& p : {pos, blocked, bare})
        g_map.notifyTileUpdate(p, true);
    const MinimapTile seen = g_minimap.getTile(pos);
    EXPECT_EQ(seen.color, GroundMinimapColor);
    EXPECT_EQ(seen.flags, MinimapTileWasSeen);
    EXPECT_EQ(seen.speed, GroundSpeed / 10);
    EXPECT_TRUE(g_minimap.getTile(blocked).hasFlag(MinimapTileNotWalkable));
    EXPECT_EQ(g_minimap.getTile(bare), MinimapTile());
    // a look change leaves the record; so does a tile that went
    g_map.getTile(pos)->overwriteMinimapColor(5);
    g_map.notifyTileUpdate(pos, false);
    EXPECT_EQ(g_minimap.getTile(pos).color, GroundMinimapColor);
    g_map.getTile(pos)->overwriteMinimapColor(0);
    g_map.cleanTile(pos);
    EXPECT_FALSE(g_map.getTile(pos));
    EXPECT_EQ(g_minimap.getTile(pos).color, GroundMinimapColor);
}

TEST_F(MapTest, TerminatingReleasesEveryTile)
{
    TilePtr kept = g_map.createTile(Position(1, 2, 3));
    g_map.createTile(Position(4, 5, 15));
    g_map.terminate();
    EXPECT_EQ(kept->ref_count(), 1);
    EXPECT_FALSE(g_map.getTile(Position(4, 5, 15)));
}

} // namespace
