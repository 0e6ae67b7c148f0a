/*
 * Exercises a minimap widget without drawing it: zoom limits, floor steps, script events, style
 * reading, and child widgets tied to map positions. SetUp publishes the widget to Lua as "minimap"
 * and hooks two handlers that append a line to the global events table, which events() joins into
 * one string. A test changes the widget from C++ or Lua and then reads back its state, the child
 * rects or that string. The event strings therefore check order and number as well as content.
 */
#include "game/widgets/UIMinimap.h"
#include "game/widgets/UIMapAnchorLayout.h"
#include "platform/null/NullWindow.h"
#include "support/Backends.h"
#include "support/WorldFixture.h"
#include "ui/UIVerticalLayout.h"

#include <gtest/gtest.h>

#include <string>

// The minimap widget's zoom and camera with their script events, and children anchored to map
// positions that follow them.
namespace
{

const Position Camera(1000, 1000, 7);

class MinimapWidget : public WorldFixture
{
protected:
    void SetUp() override
    {
        installWindow<NullWindow>();
        WorldFixture::SetUp();
        minimap = UIMinimapPtr(new UIMinimap);
        minimap->setRect(Rect(0, 0, Size(256, 256)));
        // The global has to exist before the script runs, because the handlers are defined on it.
        setGlobalObject("minimap", minimap);
        // Both handlers get the new value first and the old one second. The first camera change
        // has no old position, so the handler writes 'none' for nil.
        run("events = {} "
            "function minimap:onZoomChange(zoom, old) events[#events + 1] = 'zoom ' .. zoom .. ' ' .. old end "
            "function minimap:onCameraPositionChange(pos, old) "
            "events[#events + 1] = 'camera ' .. pos.z .. ' ' .. (old and old.z or 'none') end");
    }
    void TearDown() override
    {
        minimap->destroy();
        minimap = nullptr;
        WorldFixture::TearDown();
    }

    std::string events() { return evalString("table.concat(events, ', ')"); }

    UIMinimapPtr minimap;
};

// The scale is 2 to the power of the zoom: 3 gives 8, -1 gives 0.5 and 5 gives 32. A refused zoom
// returns false and leaves the present one in place.
TEST_F(MinimapWidget, ZoomsByPowersOfTwoWithinItsLimits)
{
    EXPECT_FLOAT_EQ(minimap->getScale(), 1.0f);
    EXPECT_TRUE(minimap->setZoom(3));
    EXPECT_FLOAT_EQ(minimap->getScale(), 8.0f);
    EXPECT_TRUE(minimap->setZoom(-1));
    EXPECT_FLOAT_EQ(minimap->getScale(), 0.5f);
    EXPECT_EQ(events(), "zoom 3 0, zoom -1 3");

    EXPECT_TRUE(minimap->setZoom(5));
    // The limits before any are set are -5 and 5, so 6 is one step too far.
    EXPECT_FALSE(minimap->setZoom(6));
    EXPECT_EQ(minimap->getZoom(), 5);
    EXPECT_FLOAT_EQ(minimap->getScale(), 32.0f);
    EXPECT_FALSE(minimap->zoomIn());
    // the zoom it has: true, and no event
    run("events = {}");
    EXPECT_TRUE(minimap->setZoom(5));
    EXPECT_EQ(events(), "");

    EXPECT_TRUE(minimap->setZoom(-5));
    EXPECT_FALSE(minimap->zoomOut());
    EXPECT_EQ(minimap->getZoom(), -5);
    // the limits leave the zoom alone; the minimum through the name scripts know
    run("minimap:setMixZoom(-2) minimap:setMaxZoom(2)");
    EXPECT_EQ(minimap->getMinZoom(), -2);
    EXPECT_EQ(minimap->getMaxZoom(), 2);
    EXPECT_EQ(minimap->getZoom(), -5);
    // below the new minimum a step up is still refused
    EXPECT_FALSE(minimap->zoomIn());
    // The limit itself is allowed, and this brings the zoom back into range from -5; one more step
    // down is then refused.
    EXPECT_TRUE(minimap->setZoom(-2));
    EXPECT_FALSE(minimap->zoomOut());
}

TEST_F(MinimapWidget, TheCameraRaisesItsEventAlsoWhenItStays)
{
    minimap->setCameraPosition(Camera);
    minimap->setCameraPosition(Camera);
    EXPECT_EQ(events(), "camera 7 none, camera 7 7");
    EXPECT_EQ(minimap->getCameraPosition(), Camera);
}

// Floors run from 0 at the top to 15 at the bottom, so going up lowers z. A refused step returns
// false.
TEST_F(MinimapWidget, FloorsStayWithinTheMap)
{
    minimap->setCameraPosition(Position(1000, 1000, 0));
    EXPECT_FALSE(minimap->floorUp());
    EXPECT_TRUE(minimap->floorDown());
    EXPECT_EQ(minimap->getCameraPosition().z, 1);
    minimap->setCameraPosition(Position(1000, 1000, 15));
    EXPECT_FALSE(minimap->floorDown());
    EXPECT_TRUE(minimap->floorUp());
    EXPECT_EQ(minimap->getCameraPosition().z, 14);
    // the unset camera has no floor to go to
    const UIMinimapPtr fresh(new UIMinimap);
    EXPECT_FALSE(fresh->floorUp());
    EXPECT_FALSE(fresh->floorDown());
    fresh->destroy();
}

TEST_F(MinimapWidget, AChildFilledToATileFollowsTheZoomAndTheCamera)
{
    const UIWidgetPtr marker(new UIWidget);
    minimap->addChild(marker);
    minimap->setCameraPosition(Camera);
    ASSERT_TRUE(minimap->setZoom(2));
    const Position tile(1002, 999, 7);
    minimap->fillPosition(marker, tile);
    // A tile's rect is 32 pixels times the scale: zoom 2 gives 32 * 4 = 128, and zoom 0 further
    // down gives 32.
    EXPECT_EQ(marker->getRect().size(), Size(128, 128));
    EXPECT_EQ(marker->getRect().center(), minimap->getTilePoint(tile));
    EXPECT_EQ(marker->getRect(), minimap->getTileRect(tile));
    // the camera moves it at once
    minimap->setCameraPosition(Position(1001, 999, 7));
    EXPECT_EQ(marker->getRect(), minimap->getTileRect(tile));
    minimap->setZoom(0);
    EXPECT_EQ(marker->getRect().size(), Size(32, 32));

    // centred, a smaller child keeps its size about the tile's point
    const UIWidgetPtr label(new UIWidget);
    label->setRect(Rect(0, 0, Size(10, 6)));
    minimap->addChild(label);
    minimap->centerInPosition(label, tile);
    const Rect r = minimap->getTileRect(tile);
    // Edges are inclusive, so the 32-pixel tile has its centre at left + 31 / 2 = left + 15. The
    // label's own centre lies 9 / 2 = 4 across and 5 / 2 = 2 down, which puts its corner at left +
    // 11, top + 13.
    EXPECT_EQ(label->getRect(),
              Rect(r.left() + (r.right() - r.left()) / 2 - 4, r.top() + (r.bottom() - r.top()) / 2 - 2, Size(10, 6)));
    // on another floor its edges go to 0
    minimap->setCameraPosition(Position(1001, 999, 8));
    EXPECT_EQ(marker->getRect().topLeft(), Point(0, 0));
}

// With a vertical layout in place of the map's own, the three anchoring calls leave the child
// where the layout put it, and so does a later zoom.
TEST_F(MinimapWidget, PositionAnchorsNeedTheMapLayout)
{
    minimap->setLayout(UILayoutPtr(new UIVerticalLayout(minimap)));
    const UIWidgetPtr marker(new UIWidget);
    marker->setRect(Rect(3, 4, Size(5, 6)));
    minimap->addChild(marker);
    minimap->setCameraPosition(Camera);
    // Taken after the camera is set and before any anchoring call, so that a move by one of those
    // calls would show.
    const Rect placed = marker->getRect();
    minimap->fillPosition(marker, Camera);
    minimap->anchorPosition(marker, Fw::AnchorLeft, Camera, Fw::AnchorLeft);
    minimap->centerInPosition(marker, Camera);
    minimap->setZoom(2);
    EXPECT_EQ(marker->getRect(), placed);
    // Without this check the test would also pass if the layout happened to put the marker on the
    // tile's rect.
    EXPECT_NE(placed, minimap->getTileRect(Camera));
}

TEST_F(MinimapWidget, APositionAnchorOnAnotherWidgetGivesZero)
{
    const UIWidgetPtr plain(new UIWidget);
    plain->setRect(Rect(50, 50, Size(100, 100)));
    // The anchor is asked directly, without a layout. Its hooked widget is the parent it is
    // handed, and its point is a tile edge only when that parent is a minimap.
    UIPositionAnchor anchor(Fw::AnchorLeft, Camera, Fw::AnchorLeft);
    EXPECT_EQ(anchor.getHookedPoint(plain, plain), 0);
    EXPECT_EQ(anchor.getHookedWidget(nullptr, plain), plain);
    minimap->setCameraPosition(Camera);
    EXPECT_EQ(anchor.getHookedPoint(minimap, minimap), minimap->getTileRect(Camera).left());
}

TEST_F(MinimapWidget, TheStyleReadsZoomAgainstTheLimitsInForce)
{
    const QVMLNodePtr style = QVMLNode::create("Minimap");
    // The order of the nodes is the point of the test: 4 is read while the maximum is still 5, and
    // the maximum of 3 that follows does not pull it down.
    for (const auto& [tag, value] : {std::pair{"zoom", "4"}, {"max-zoom", "3"}, {"min-zoom", "-1"}}) {
        const QVMLNodePtr node = QVMLNode::create(tag);
        node->setValue(value);
        style->addChild(node);
    }
    minimap->applyStyle(style);
    // the zoom met the limits of its moment, not the later ones
    EXPECT_EQ(minimap->getZoom(), 4);
    EXPECT_EQ(minimap->getMaxZoom(), 3);
    EXPECT_EQ(minimap->getMinZoom(), -1);
}

} // namespace
