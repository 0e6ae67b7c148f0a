#include "foundation/EventDispatcher.h"
#include "game/widgets/UIMap.h"
#include "game/world/LocalPlayer.h"
#include "support/BackBuffer.h"
#include "support/DrawnWorld.h"

#include <gtest/gtest.h>

// The map widget's scene with a real player: its outfit drawn at the centre of the map, its
// name bar above it.
namespace
{

const Position Camera(100, 100, 7);

class UIMapCreatures : public DrawnWorld
{
protected:
    void SetUp() override
    {
        DrawnWorld::SetUp();
        map = UIMapPtr(new UIMap);
    }
    void TearDown() override
    {
        map->destroy();
        map = nullptr;
        g_dispatcher.poll();
        DrawnWorld::TearDown();
    }

    UIMapPtr map;
};

TEST_F(UIMapCreatures, ThePlayerShowsItsOutfitAtTheCentre)
{
    for (int y = -9; y <= 9; ++y)
        for (int x = -9; x <= 9; ++x)
            place(Item::create(Ground), Camera.translated(x, y));
    const LocalPlayerPtr player(new LocalPlayer);
    player->setName("Player");
    Outfit outfit;
    outfit.setId(Look);
    player->setOutfit(outfit);
    place(player, Camera);
    map->setRect(Rect(10, 10, Size(482, 354)));
    g_dispatcher.poll();
    map->followCreature(player);
    g_painter->clear(Color::black);
    map->drawSelf(Fw::BothPanes);
    g_painter->flushBatch();
    ImagePtr image = readBackBuffer(Rect(0, 0, Size(502, 374)));
    for (int i = 0; i < image->getPixelCount(); ++i)
        image->getPixelData()[i * 4 + 3] = 255;
    saveScreenshot(image, "ui_map_player");
    const ::Rgba outfitColour{ThingColour.r, ThingColour.g, ThingColour.b, 255};
    // the camera's tile holds the map rect's centre (32 pixels a tile), and the player's outfit,
    // lifted by the ground, covers it
    const Point centre = map->getMapRect().center();
    EXPECT_EQ(map->getPosition(centre), Camera);
    EXPECT_EQ(colourAt(image, centre.x, centre.y), outfitColour);
    // two tiles to the side only the ground shows
    const ::Rgba ground{GroundColour.r, GroundColour.g, GroundColour.b, 255};
    EXPECT_EQ(colourAt(image, centre.x + 2 * 32, centre.y), ground);
}

} // namespace
