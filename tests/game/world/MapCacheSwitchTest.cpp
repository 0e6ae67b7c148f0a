#include "game/world/Effect.h"
#include "game/world/Map.h"
#include "game/world/Minimap.h"
#include "support/MapFixture.h"
#include "support/TileUpdateLog.h"

#include <gtest/gtest.h>

#include <vector>

// The two switches that spare the views rebuilding their tile lists, as this run's environment
// sets them: one run per value.
namespace
{

using Update = TileUpdateLog::Update;

class MapCacheSwitchTest : public MapFixture
{
protected:
    void TearDown() override
    {
        g_map.clean();
        g_minimap.clean();
        MapFixture::TearDown();
    }

    // what the views hear when an effect and then a small item land on a drawn tile
    std::vector<Update> landOnADrawnTile()
    {
        g_map.addThing(item(Ground), pos, -1);
        log.updates.clear();
        const EffectPtr effect = Effect::create();
        effect->setId(1);
        g_map.addThing(effect, pos, -1);
        g_map.addThing(item(Plain), pos, -1);
        return log.updates;
    }

    const Position pos{100, 100, 7};
    TileUpdateLog log;
};

TEST_F(MapCacheSwitchTest, OnKeepsTheViewsTileLists)
{
    EXPECT_EQ(landOnADrawnTile(), (std::vector<Update>{{pos, false}, {pos, false}}));
}

TEST_F(MapCacheSwitchTest, OffRebuildsThemForEffects)
{
    EXPECT_EQ(landOnADrawnTile(), (std::vector<Update>{{pos, true}, {pos, false}}));
}

TEST_F(MapCacheSwitchTest, OffRebuildsThemForItems)
{
    EXPECT_EQ(landOnADrawnTile(), (std::vector<Update>{{pos, false}, {pos, true}}));
}

TEST_F(MapCacheSwitchTest, OffRebuildsThemForBoth)
{
    EXPECT_EQ(landOnADrawnTile(), (std::vector<Update>{{pos, true}, {pos, true}}));
}

} // namespace
