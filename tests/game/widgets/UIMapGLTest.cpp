/*
 * Checks how a map widget turns its rect, zoom and camera into a map rect, tile positions and
 * draws. The fixtures all build on UIMapTest and share its one widget. A new rect takes effect
 * only at a dispatcher poll, so resize() comes before anything that depends on geometry; then
 * follow the camera or a followed creature, drawSelf() for a pane, and a look at the result. That
 * result is either the calls kept by a RecordingPainter or, in the closing test, pixels of the
 * back buffer compared with a golden image.
 */
#include "foundation/EventDispatcher.h"
#include "game/assets/LightView.h"
#include "game/widgets/UIMap.h"
#include "support/BackBuffer.h"
#include "support/CaseNames.h"
#include "support/DrawnWorld.h"
#include "support/RecordingPainter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

// The map widget: its zoom and the map rect it letter-boxes into its area, the panes it draws,
// the spell-aim rings and, on the real painter, the world it shows around a followed creature.
namespace
{

// Things are placed and positions expected relative to this one; a roof one floor up is on floor
// 6.
const Position Camera(100, 100, 7);

class UIMapTest : public DrawnWorld
{
protected:
    void SetUp() override
    {
        DrawnWorld::SetUp();
        map = UIMapPtr(new UIMap);
    }
    void TearDown() override
    {
        // Destroying the widget does not release it: the fixture's reference and the one in a
        // queued event have to go as well, before the world is torn down.
        map->destroy();
        map = nullptr;
        // the geometry event holds the widget
        g_dispatcher.poll();
        DrawnWorld::TearDown();
    }

    // the geometry change comes at the next poll
    void resize(const Rect& rect)
    {
        map->setRect(rect);
        g_dispatcher.poll();
    }

    static std::string hex(const Color& color)
    {
        // Writes a colour the way the recorder writes its colour lines, so the two compare as
        // text. The buffer fits exactly: 7 characters of prefix, 8 hex digits and the closing zero
        // make 16, so a longer prefix would be cut off.
        char text[16];
        std::snprintf(text, sizeof(text), "color #%08x", color.rgba());
        return text;
    }

    UIMapPtr map;
};

// The zoom to start from and the step to repeat: zoom and result are what the first step leaves
// and returns, again is what the second one returns.
struct ZoomCase {
    std::string name;
    int start;
    // 'i' zoomIn, 'o' zoomOut
    char step;
    int zoom;
    bool result;
    bool again;
};

class UIMapZoom : public UIMapTest, public testing::WithParamInterface<ZoomCase>
{
};

TEST_P(UIMapZoom, StepsByTwoWithinItsLimitsThenByOne)
{
    const ZoomCase& c = GetParam();
    map->setZoom(c.start);
    // Each call moves the map, so the zoom has to be read between the two calls; of the second
    // step only the answer is checked.
    const auto step = [&] { return c.step == 'i' ? map->zoomIn() : map->zoomOut(); };
    EXPECT_EQ(step(), c.result);
    EXPECT_EQ(map->getZoom(), c.zoom);
    EXPECT_EQ(step(), c.again);
}

// From 4 a step of two would reach 2, below the limit of 3, so the step shrinks to one and still
// succeeds; the next has no room and answers false. From 512 the same happens at the upper limit
// of 513.
INSTANTIATE_TEST_SUITE_P(Widgets, UIMapZoom,
                         testing::Values(ZoomCase{"InToTheLimit", 4, 'i', 3, true, false},
                                         ZoomCase{"InByTwo", 11, 'i', 9, true, true},
                                         ZoomCase{"OutToTheLimit", 512, 'o', 513, true, false},
                                         ZoomCase{"OutByTwo", 11, 'o', 13, true, true}),
                         CaseByName());

TEST_F(UIMapTest, SetZoomClampsToTheLimitsAndAnswersFalse)
{
    EXPECT_EQ(map->getZoom(), 11);
    EXPECT_FALSE(map->setZoom(1000));
    EXPECT_EQ(map->getZoom(), 513);
    // 12 lies within the limits and is applied, as the visible size shows, yet the answer is false
    // as it was for 1000. The result therefore does not tell whether the zoom was taken.
    EXPECT_FALSE(map->setZoom(12));
    // an even height is made odd, the width follows the ratio of 15 to 11
    EXPECT_EQ(map->getVisibleDimension(), Size(17, 13));
    // The lower clamp is the same 3 at which zoomIn() stops.
    map->setZoom(1);
    EXPECT_EQ(map->getZoom(), 3);
}

TEST_F(UIMapTest, LetterBoxesTheMapRectInItsAreaAtTheRatio)
{
    resize(Rect(0, 0, Size(302, 226)));
    // The outline takes a pixel on each side, leaving 300 × 224. At 15 to 11 a width of 300 allows
    // a height of 220, and the 4 rows left over are split, so the rect starts at y = 1 + 2 = 3.
    EXPECT_EQ(map->getMapRect(), Rect(1, 3, Size(300, 220)));
    // The view keeps tiles of 32 pixels although 15 tiles across 300 pixels leave only 20 for each
    // on the screen.
    EXPECT_EQ(map->getMapView()->getTileSize(), 32);
    map->setKeepAspectRatio(false);
    EXPECT_EQ(map->getMapRect(), Rect(1, 1, Size(300, 224)));
    // the visible width then follows the rect: 300 / 224 of 11 tiles
    EXPECT_EQ(map->getVisibleDimension(), Size(15, 11));
}

TEST_F(UIMapTest, ConvertsWindowPointsOnlyInsideTheMapRect)
{
    // Without its outline this area is 480 × 352, exactly 15 × 11 tiles of 32 pixels, so nothing
    // is letter-boxed and a map pixel is a screen pixel. Other tests use the same rect for their
    // numbers.
    resize(Rect(10, 10, Size(482, 354)));
    map->setCameraPosition(Camera);
    EXPECT_EQ(map->getPosition(Point(251, 187)), Camera);
    // The widget's corner pixel belongs to the outline, outside the map rect, and so gives a
    // default position.
    EXPECT_EQ(map->getPosition(Point(10, 10)), Position());
    // The camera's tile has 7 tiles to its left and 5 above it: 11 + 7 * 32 = 235 and 11 + 5 * 32
    // = 171.
    EXPECT_EQ(map->getSpellTileRect(Camera), Rect(235, 171, Size(32, 32)));
    EXPECT_FALSE(map->getSpellTileRect(Camera.translated(0, 0, 1)).isValid());
}

TEST_F(UIMapTest, FindsTheClickableTileFromTheHighestFloorDown)
{
    resize(Rect(10, 10, Size(482, 354)));
    map->setCameraPosition(Camera);
    place(logged(Ground), Camera);
    RecordingPainter painter;
    map->drawSelf(Fw::BackgroundPane);
    EXPECT_EQ(map->getTile(Point(251, 187)), g_map.getTile(Camera));
    // a roof above shows instead, one tile up the diagonal
    place(logged(Roof), Camera.translated(1, 1, -1));
    // Each floor up is drawn shifted one tile up and left, so the roof at +1, +1 lands on the
    // camera's own screen tile. With floor 6 the topmost visible, the same point then finds the
    // roof; the map is drawn again before asking.
    map->lockVisibleFloor(6);
    map->drawSelf(Fw::BackgroundPane);
    EXPECT_EQ(map->getTile(Point(251, 187)), g_map.getTile(Camera.translated(1, 1, -1)));
}

struct RadiusCase {
    std::string name;
    float radius;
    float stored;
};

class UIMapSpellAimRadius : public UIMapTest, public testing::WithParamInterface<RadiusCase>
{
};

TEST_P(UIMapSpellAimRadius, StaysBetweenHalfATileAndEight)
{
    map->setSpellAimRadius(GetParam().radius);
    EXPECT_FLOAT_EQ(map->getSpellAimRadius(), GetParam().stored);
}

// NaN ends at the lower limit just like a radius that is too small, so the stored radius is a
// usable number in every case.
INSTANTIATE_TEST_SUITE_P(Widgets, UIMapSpellAimRadius,
                         testing::Values(RadiusCase{"TooLarge", 20, 8}, RadiusCase{"TooSmall", 0.1f, 0.5f},
                                         RadiusCase{"Within", 3.25f, 3.25f},
                                         RadiusCase{"NotANumber", std::numeric_limits<float>::quiet_NaN(), 0.5f}),
                         CaseByName());

// The elements switched on together and the colour expected of the ring drawn last.
struct RingCase {
    std::string name;
    bool earth, fire, water;
    Color inner;
};

class UIMapSpellAimRings : public UIMapTest, public testing::WithParamInterface<RingCase>
{
};

TEST_P(UIMapSpellAimRings, TakeTheColoursOfTheFirstElementOfEarthFireAndWater)
{
    const RingCase& c = GetParam();
    resize(Rect(10, 10, Size(482, 354)));
    map->setCameraPosition(Camera);
    map->setSpellAim(Camera);
    map->setSpellAimEarth(c.earth);
    map->setSpellAimFire(c.fire);
    map->setSpellAimWater(c.water);
    RecordingPainter painter;
    // A colour that none of the expectations uses, so the white found at the end of the record
    // must have been set by the map.
    painter.setColor(Color(uint8(1), uint8(1), uint8(1)));
    map->drawSelf(Fw::BackgroundPane);
    ASSERT_FALSE(painter.coordsDraws().empty());
    // Copied before take(), which empties the record. The last shape drawn is the innermost ring.
    const std::vector<float> ring = painter.coordsDraws().back().vertices;
    const Lines calls = painter.take();
    std::vector<std::string> ringColours;
    // A ring is recognised by the size of its draw, and its colour is the call just before it;
    // starting at 1 keeps calls[i - 1] in range. Another number of segments would change that size
    // and leave the list empty.
    for (size_t i = 1; i < calls.size(); ++i)
        if (calls[i] == "coords 1152") ringColours.push_back(calls[i - 1]);
    ASSERT_EQ(ringColours.size(), 3u);
    EXPECT_EQ(ringColours.back(), hex(c.inner));
    // around the tile's centre, 2.5 tiles out, inside the map rect
    // the tile 235..266 x 171..202, its centre (250, 186); 80.8 pixels out at angle 0
    EXPECT_FLOAT_EQ(ring[0], 250 + 81);
    // The first vertex lies straight to the right of the centre, so its y is the centre's own.
    EXPECT_FLOAT_EQ(ring[1], 186);
    EXPECT_EQ(calls.back(), hex(Color::white));
    // The rings are clipped to the map rect, one pixel inside the widget on each side, so a wide
    // radius cannot paint over the outline or neighbouring widgets.
    EXPECT_NE(std::find(calls.begin(), calls.end(), "clip 11,11-490,362"), calls.end());
}

// Earth is tested with fire also on, and fire with water also on, so these cases prove the order
// of precedence and not just the colours.
INSTANTIATE_TEST_SUITE_P(
    Widgets, UIMapSpellAimRings,
    testing::Values(RingCase{"EarthOverFire", true, true, false, Color(uint8(80), uint8(255), uint8(125), uint8(220))},
                    RingCase{"Fire", false, true, true, Color(uint8(255), uint8(75), uint8(50), uint8(220))},
                    RingCase{"Water", false, false, true, Color(uint8(70), uint8(175), uint8(255), uint8(220))},
                    RingCase{"Default", false, false, false, Color(uint8(255), uint8(255), uint8(255), uint8(220))}),
    CaseByName());

TEST_F(UIMapTest, OutlinesTheMapRectAndLeavesItClearInTheForeground)
{
    resize(Rect(10, 10, Size(482, 354)));
    RecordingPainter painter;
    map->drawSelf(Fw::ForegroundPane);
    ASSERT_EQ(painter.draws().size(), 2u);
    EXPECT_EQ(painter.draws()[0].line, "outline 10,10-491,363 1");
    EXPECT_EQ(painter.draws()[0].color, Color::black);
    EXPECT_EQ(painter.draws()[1].line, "fill 11,11-490,362");
    EXPECT_EQ(painter.draws()[1].color, Color::alpha);
    // Replacing is what makes the hole: blending a transparent colour would leave the pixels as
    // they were. The mode has to be back to normal afterwards, or later draws would replace
    // instead of blend.
    EXPECT_EQ(painter.draws()[1].compositionMode, Painter::CompositionReplace);
    EXPECT_EQ(painter.getCompositionMode(), Painter::CompositionNormal);
    painter.take();
    // both panes at once need no hole
    map->setCameraPosition(Camera);
    // Map and outline now go into the same pass, where a clearing fill would wipe out the map just
    // drawn.
    map->drawSelf(Fw::BothPanes);
    EXPECT_EQ(painter.draws()[0].line, "outline 10,10-491,363 1");
    for (const RecordingPainter::Draw& draw : painter.draws())
        EXPECT_NE(draw.line, "fill 11,11-490,362");
}

TEST_F(UIMapTest, ScriptsMakeMapsAndReachTheirVirtualDraw)
{
    // This widget belongs to the script and not to the fixture, so TearDown does not destroy it;
    // the test does so itself at its end and clears the global that refers to it.
    run("scripted = UIMap.create() scripted:setRect({x = 10, y = 10, width = 482, height = 354})");
    EXPECT_EQ(evalString("tostring(scripted:setZoom(1000))"), "false");
    EXPECT_EQ(evalString("scripted:getZoom()"), "513");
    EXPECT_EQ(evalString("tostring(scripted:getMapPosition({x = 0, y = 0}))"), "nil");
    // The rect set by the script also waits for a poll before it shapes the drawing.
    g_dispatcher.poll();
    RecordingPainter painter;
    run("scripted:drawSelf(1)");
    // the foreground's outline and the map rect's hole
    ASSERT_EQ(painter.draws().size(), 2u);
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(painter.draws()[0].line.rfind("outline", 0), 0u);
    EXPECT_EQ(painter.draws()[0].color, Color::black);
    run("scripted:destroy() scripted = nil");
}

TEST_F(UIMapTest, ChangesTheLightBlendOnlyWhileThereAreLights)
{
    // Without lights there is no light view to receive the method, so the call has to do nothing,
    // and it must not create one.
    map->setAddLightMethod(false);
    EXPECT_FALSE(map->getMapView()->getLightView());
    map->setDrawLights(true);
    ASSERT_TRUE(map->getMapView()->getLightView());
    map->setAddLightMethod(false);
    EXPECT_EQ(map->getMapView()->getLightView()->getBlendMethod(), LightView::BlendMax);
    map->setAddLightMethod(true);
    EXPECT_EQ(map->getMapView()->getLightView()->getBlendMethod(), LightView::BlendAdd);
}

TEST_F(UIMapTest, ShowsTheGroundAroundTheFollowedCreatureInsideABlackOutline)
{
    // 19 × 19 tiles cover the 15 × 11 visible ones with a margin, so no gap in the ground can show
    // inside the map rect.
    for (int y = -9; y <= 9; ++y)
        for (int x = -9; x <= 9; ++x)
            place(Item::create(Ground), Camera.translated(x, y));
    const CreaturePtr walker = loggedCreature("walker");
    place(walker, Camera);
    resize(Rect(10, 10, Size(482, 354)));
    map->followCreature(walker);
    // Neither black nor the ground's colour, so pixels the widget leaves untouched can be told
    // from its outline and its map.
    g_painter->clear(Color(uint8(90), uint8(90), uint8(90)));
    map->drawSelf(Fw::BothPanes);
    // The area reaches 10 pixels beyond the widget on each side: 10 + 482 + 10 = 502 and 10 + 354
    // + 10 = 374.
    const ImagePtr image = readBackBuffer(Rect(0, 0, Size(502, 374)));
    // the camera's tile (lifted by the ground) holds the map rect's centre
    EXPECT_EQ(taken(), Lines{"walker 248,184"});
    EXPECT_EQ(map->getPosition(Point(251, 187)), Camera);
    const ::Rgba green{GroundColour.r, GroundColour.g, GroundColour.b, 255};
    // The centre and a point one pixel inside each corner of the map rect. The walker's draw is
    // only logged and leaves no pixels, so the centre shows ground too.
    for (const Point p : {Point(251, 187), Point(12, 12), Point(489, 361), Point(12, 361), Point(489, 12)})
        EXPECT_EQ(colourAt(image, p.x, p.y), green) << p.x << "," << p.y;
    // Points on the one-pixel frame, which runs from 10,10 to 491,363.
    for (const Point p : {Point(10, 10), Point(250, 10), Point(491, 363), Point(10, 200)})
        EXPECT_EQ(colourAt(image, p.x, p.y), (::Rgba{0, 0, 0, 255})) << p.x << "," << p.y;
    EXPECT_EQ(colourAt(image, 5, 5), (::Rgba{90, 90, 90, 255}));
    // the painter leaves the back buffer's alpha alone: the colours are compared
    for (int y = 0; y < image->getHeight(); ++y)
        for (int x = 0; x < image->getWidth(); ++x) {
            const uint8* p = image->getPixel(x, y);
            const uint8 opaque[4] = {p[0], p[1], p[2], 255};
            image->setPixel(x, y, opaque);
        }
    expectMatchesGolden(image, "ui_map_followed_creature", 2);
}

} // namespace
