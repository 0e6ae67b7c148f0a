/*
 * Builds small worlds of things that log their own drawing, runs a real map view over them and
 * compares sizes, positions, floors and drawing order with literal values. A frame leaves two
 * records: calls() returns what went to the painter, while taken() gives the lines the placed
 * things wrote themselves. Tests of a frame therefore place the things, size the view, set the
 * camera, draw, and then look in the record that holds their subject. Tests of change flags first
 * bring the tile cache up to date, so that a flag set afterwards can come just from the call under
 * test.
 */
#include "game/assets/GameConst.h"
#include "game/assets/ShaderManager.h"
#include "game/render/MapView.h"
#include "game/world/StaticText.h"
#include "graphics/FrameBuffer.h"
#include "graphics/PainterShaderProgram.h"
#include "support/CaseNames.h"
#include "support/DrawnWorld.h"
#include "support/LogCapture.h"
#include "support/RecordingPainter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

// A map view: the tile size and detail it fits into a size, the floors it shows, how points and
// positions convert, the order it gathers tiles in, and what one frame draws in which order.
namespace
{

const Position Camera(100, 100, 7);

class MapViewTest : public DrawnWorld
{
protected:
    static MapViewPtr view() { return MapViewPtr(new MapView); }
    // Matches part of a line, so an expectation need not spell out the rest of the message.
    static bool said(LogCapture& capture, const std::string& text)
    {
        // The poll comes before the read, so that lines still waiting in the logger can reach the
        // capture.
        g_logger.poll();
        const auto& lines = capture.all();
        return std::any_of(lines.begin(), lines.end(),
                           [&](const auto& line) { return line.text.find(text) != std::string::npos; });
    }
    // grounds and a plain item on the tiles around the camera, by rows
    void groundsAround(const Position& center, int radius, int item = 0)
    {
        // A radius r covers (2r + 1) squared tiles: radius 1 gives 9, radius 0 the centre alone.
        // With an item of 0 just the ground is placed; otherwise the item goes on after its
        // ground, which gives the stack its order.
        for (int y = -radius; y <= radius; ++y)
            for (int x = -radius; x <= radius; ++x) {
                place(logged(Ground), center.translated(x, y));
                if (item) place(logged(item), center.translated(x, y));
            }
    }
    // The painter has to exist before the draw to record it, and it is gone on return, so each
    // call reports one frame alone. The default destination is 15 by 11 tiles of 32 pixels.
    static Lines calls(const MapViewPtr& mapView, const Rect& dest = Rect(0, 0, Size(480, 352)))
    {
        RecordingPainter painter;
        mapView->draw(dest);
        return painter.take();
    }
};

// The visible size counts tiles, the optimized size and the tile size count pixels. The view mode
// is the plain number of the view's enum, from 0 for the nearest to 3 for the huge view.
struct GeometryCase {
    std::string name;
    Size visible;
    Size optimized;
    int tileSize;
    int viewMode;
    bool multifloor;
};

class MapViewGeometry : public MapViewTest, public testing::WithParamInterface<GeometryCase>
{
};

TEST_P(MapViewGeometry, TakesTheLargestTileThatFitsAndTheDetailOfTheArea)
{
    const GeometryCase& c = GetParam();
    const MapViewPtr mapView = view();
    mapView->updateGeometry(c.visible, c.optimized);
    EXPECT_EQ(mapView->getTileSize(), c.tileSize);
    EXPECT_EQ(mapView->getViewMode(), c.viewMode);
    EXPECT_EQ(mapView->isMultifloor(), c.multifloor);
    // Three tiles more than visible in each direction are drawn: 15 by 11 becomes 18 by 14, which
    // at 32 pixels a tile needs a frame buffer of 576 by 448.
    const Size draw(c.visible.width() + 3, c.visible.height() + 3);
    EXPECT_EQ(mapView->getDrawDimension(), draw);
    EXPECT_EQ(mapView->getFrameBuffer()->getSize(), Size(draw.width() * c.tileSize, draw.height() * c.tileSize));
}

// At 16 pixels 15 by 11 tiles span 240 by 176, past 200 by 150 both ways, while 8 pixels would
// give just 120 by 88. The last case lies one pixel under 8 a tile both ways and still takes 8.
// Detail depends on both values: 165 tiles are mode 0 at 32 pixels but mode 1 at 16, and 1025
// tiles are mode 1 even at 32.
INSTANTIATE_TEST_SUITE_P(Views, MapViewGeometry,
                         testing::Values(GeometryCase{"FifteenByElevenIn480x352", {15, 11}, {480, 352}, 32, 0, true},
                                         GeometryCase{"FifteenByElevenIn200x150", {15, 11}, {200, 150}, 16, 1, true},
                                         GeometryCase{"A1025TileAreaAt32", {41, 25}, {2000, 2000}, 32, 1, true},
                                         GeometryCase{
                                             "A16385TileAreaAt8", {113, 145}, {113 * 8 - 1, 145 * 8 - 1}, 8, 3, false}),
                         CaseByName());

TEST_F(MapViewTest, CentresTheCameraOneTileLeftAndUpOfTheDrawAreasMiddle)
{
    const MapViewPtr mapView = view();
    // No visible dimension is set here: a new view starts at 15 by 11, hence the 18 by 14 below.
    mapView->optimizeForSize(Size(480, 352));
    EXPECT_EQ(mapView->getDrawDimension(), Size(18, 14));
    // Half the draw area less one: 18 / 2 - 1 = 8 and 14 / 2 - 1 = 6. Times 32 this is the
    // camera's point, 256,192.
    EXPECT_EQ(mapView->getVisibleCenterOffset(), Point(8, 6));
    EXPECT_EQ(mapView->getFrameBuffer()->getSize(), Size(576, 448));
    EXPECT_EQ(mapView->positionToPoint(Camera, Camera), Point(256, 192));
    // one floor deeper, one tile further right and down
    EXPECT_EQ(mapView->positionToPoint(Position(100, 100, 8), Camera), Point(288, 224));
}

TEST_F(MapViewTest, RefusesEvenAndTooSmallDimensionsAndIgnoresAnUnchangedOne)
{
    const MapViewPtr mapView = view();
    // A new view may already want its cache rebuilt; once that is done, the flag tells whether a
    // later call changed anything.
    mapView->updateVisibleTilesCache(0);
    ASSERT_FALSE(mapView->mustUpdateCache());
    mapView->setVisibleDimension(Size(15, 11));
    EXPECT_FALSE(mapView->mustUpdateCache());
    {
        // Each refusal gets a capture of its own, so that the message of one cannot satisfy the
        // check of the other.
        LogCapture capture;
        mapView->setVisibleDimension(Size(14, 11));
        EXPECT_TRUE(said(capture, "visible dimension must be odd"));
    }
    {
        LogCapture capture;
        // Both numbers are odd, so this size passes the first check and is refused for being too
        // small.
        mapView->setVisibleDimension(Size(1, 1));
        EXPECT_TRUE(said(capture, "reach max zoom in"));
    }
    EXPECT_EQ(mapView->getVisibleDimension(), Size(15, 11));
    EXPECT_FALSE(mapView->mustUpdateCache());
}

TEST_F(MapViewTest, ChangesNothingWhenNotEvenOneTileAPixelFitsTheDriver)
{
    const MapViewPtr mapView = view();
    mapView->optimizeForSize(Size(480, 352));
    Graphics::DriverOverrides overrides;
    // 17 by 13 visible tiles mean 20 by 16 drawn ones. Even at one pixel a tile the width of 20
    // exceeds 16, so no tile size is left to choose.
    overrides.maxTextureSize = 16;
    restartGraphics(overrides);
    // Done after the restart and before the refused call, so that the flag checked at the end
    // speaks for that call alone. The sizes checked with it are those set up before the limit
    // shrank.
    mapView->updateVisibleTilesCache(0);
    LogCapture capture;
    mapView->setVisibleDimension(Size(17, 13));
    EXPECT_TRUE(said(capture, "reached max zoom out"));
    EXPECT_EQ(mapView->getVisibleDimension(), Size(15, 11));
    EXPECT_EQ(mapView->getTileSize(), 32);
    EXPECT_EQ(mapView->getDrawDimension(), Size(18, 14));
    EXPECT_FALSE(mapView->mustUpdateCache());
}

// Floors count downwards, so a smaller number lies higher and first is the topmost floor shown.
struct FloorCase {
    std::string name;
    Position camera;
    bool roofAbove;
    int first;
    int last;
};

class MapViewFloors : public MapViewTest, public testing::WithParamInterface<FloorCase>
{
};

TEST_P(MapViewFloors, ShowTheFloorsAroundTheCameraThatNothingHides)
{
    const FloorCase& c = GetParam();
    place(logged(Ground), c.camera);
    // One floor up is z - 1, straight above the camera.
    if (c.roofAbove) place(logged(Roof), c.camera.translated(0, 0, -1));
    const MapViewPtr mapView = view();
    mapView->setCameraPosition(c.camera);
    EXPECT_EQ(mapView->computeFirstVisibleFloor(), c.first);
    EXPECT_EQ(mapView->computeLastVisibleFloor(), c.last);
}

// Floor 7 under an open sky shows everything from 0 down to itself. Below ground the range is two
// floors either way, kept within 8 and 15: camera 9 gives 8 to 11 instead of 7 to 11, camera 14
// gives 12 to 15 instead of 12 to 16. A roof on floor 6 leaves floor 7 alone.
INSTANTIATE_TEST_SUITE_P(Views, MapViewFloors,
                         testing::Values(FloorCase{"GroundFloorOpenSky", {100, 100, 7}, false, 0, 7},
                                         FloorCase{"Underground", {100, 100, 9}, false, 8, 11},
                                         FloorCase{"DeepDown", {100, 100, 14}, false, 12, 15},
                                         FloorCase{"UnderARoof", {100, 100, 7}, true, 7, 7}),
                         CaseByName());

TEST_F(MapViewTest, ScrollsTheCustomCameraAWholeTileAtATime)
{
    const MapViewPtr mapView = view();
    mapView->setCameraPosition(Camera);
    mapView->updateVisibleTilesCache(0);
    // Less than a tile of 32 pixels, so it is kept as an offset and neither the camera nor the
    // cache is touched.
    mapView->movePixels(10, -10);
    EXPECT_EQ(mapView->getCameraPosition(), Camera);
    EXPECT_FALSE(mapView->mustUpdateCache());
    // Together with the first move this makes 40 pixels each way: one whole tile of 32, which
    // moves the camera, and 8 left over as the offset. The sign carries through, so y goes from
    // 100 to 99 and keeps -8.
    mapView->movePixels(30, -30);
    EXPECT_EQ(mapView->getCameraPosition(), Position(101, 99, 7));
    EXPECT_EQ(mapView->getMoveOffset(), Point(8, -8));
    EXPECT_TRUE(mapView->mustUpdateCache());
}

TEST_F(MapViewTest, ConvertsPointsAndTilesBothWays)
{
    const MapViewPtr mapView = view();
    const Size area(480, 352);
    mapView->optimizeForSize(area);
    // Without a camera position there is nothing to convert against: the answers are a default
    // position and an empty rectangle.
    EXPECT_EQ(mapView->getPosition(Point(240, 176), area), Position());
    EXPECT_EQ(mapView->getTileRect(Camera, area), Rect());
    mapView->setCameraPosition(Camera);
    // The middle of the area lies in column 240 / 32 = 7 and row 176 / 32 = 5, which is the
    // camera's tile. The top left corner is therefore 100 - 7 = 93 and 100 - 5 = 95, and the
    // camera's rectangle starts at 7 * 32 = 224 and 5 * 32 = 160.
    EXPECT_EQ(mapView->getPosition(Point(240, 176), area), Camera);
    EXPECT_EQ(mapView->getPosition(Point(0, 0), area), Position(93, 95, 7));
    EXPECT_EQ(mapView->getTileRect(Camera, area), Rect(224, 160, Size(32, 32)));
    // twice the size, twice the tile
    EXPECT_EQ(mapView->getTileRect(Camera.translated(1, 0), Size(960, 704)), Rect(512, 320, Size(64, 64)));
    // A tile of another floor than the camera's gets an empty rectangle, though its column and row
    // are in view.
    EXPECT_EQ(mapView->getTileRect(Position(100, 100, 6), area), Rect());
}

TEST_F(MapViewTest, TheSpiralHoldsEveryCellOnceNearestRingsFirst)
{
    // An even size, a narrow one with an odd side, and the 104 by 104 of the huge view tested
    // below.
    for (const Size draw : {Size(18, 14), Size(7, 20), Size(104, 104)}) {
        const std::vector<Point> order = MapView::spiralOrder(draw);
        ASSERT_EQ(order.size(), size_t(draw.width() * draw.height()));
        std::set<std::pair<int, int>> cells;
        int ring = 0;
        // The same cell on which the view puts its camera, (8, 6) for 18 by 14, so that gathering
        // starts at the camera's tile.
        const Point first(draw.width() / 2 - 1, draw.height() / 2 - 1);
        EXPECT_EQ(order.front(), first);
        for (const Point& cell : order) {
            ASSERT_TRUE(cell.x >= 0 && cell.x < draw.width() && cell.y >= 0 && cell.y < draw.height());
            cells.insert({cell.x, cell.y});
            // A ring is the larger of the two axis distances, so diagonal neighbours belong to
            // ring 1 as well.
            const int distance = std::max(std::abs(cell.x - first.x), std::abs(cell.y - first.y));
            // The distance may stay or grow but not fall back: a ring is finished before the next
            // one begins.
            EXPECT_GE(distance, ring);
            ring = distance;
        }
        // The list is as long as the area and each cell lies within it, so finding no duplicate
        // proves that none is left out.
        EXPECT_EQ(cells.size(), order.size());
    }
}

TEST_F(MapViewTest, AHugeViewFillsOverSeveralFramesWithoutClearingBetween)
{
    const MapViewPtr mapView = view();
    // 101 tiles on 100 pixels leave one pixel a tile, and the draw area becomes 104 by 104, or
    // 10816 cells.
    mapView->updateGeometry(Size(101, 101), Size(100, 100));
    ASSERT_EQ(mapView->getViewMode(), MapView::HugeView);
    ASSERT_EQ(mapView->getTileSize(), 1);
    // A radius of 52 gives 105 by 105 grounds. The draw area reaches 51 tiles left and 52 right of
    // the camera, so each cell of it finds a tile.
    groundsAround(Camera, 52);
    mapView->setCameraPosition(Camera);
    // The frame buffer's full clear, with both corners inclusive: 0 to 103 is 104 pixels. Counting
    // this line tells whether a frame started afresh or added to the last one.
    const std::string clean = "fill 0,0-103,103";
    const auto cleaned = [&](const Lines& lines) { return std::count(lines.begin(), lines.end(), clean); };

    EXPECT_EQ(cleaned(calls(mapView)), 1);
    // A pass ends one tile beyond the limit, and the resume index then names the cell at which the
    // next frame goes on.
    EXPECT_EQ(mapView->getCachedVisibleTiles().size(), size_t(MapView::MaxTilesPerPass + 1));
    EXPECT_EQ(mapView->getResumeIndex(), MapView::MaxTilesPerPass + 1);
    // the nearest tiles came first
    EXPECT_EQ(mapView->getCachedVisibleTiles().front()->getPosition(), Camera);

    EXPECT_EQ(cleaned(calls(mapView)), 0);
    // The cache holds the tiles of the latest pass, not the sum of both: here the cells the first
    // pass left. With the area finished the index returns to 0.
    EXPECT_EQ(mapView->getCachedVisibleTiles().size(), size_t(104 * 104 - MapView::MaxTilesPerPass - 1));
    EXPECT_EQ(mapView->getResumeIndex(), 0);
    EXPECT_FALSE(mapView->mustCleanFrameBuffer());
}

struct FlagsCase {
    std::string name;
    int viewMode;
    int flags;
};

class MapViewFlags : public MapViewTest, public testing::WithParamInterface<FlagsCase>
{
};

TEST_P(MapViewFlags, OfAFrameFollowTheViewMode)
{
    const MapViewPtr mapView = view();
    // Set directly, without a size or a camera: the flags depend on the mode alone.
    mapView->setViewMode(MapView::ViewMode(GetParam().viewMode));
    EXPECT_EQ(mapView->frameDrawFlags(), GetParam().flags);
}

// The three farther modes share one value. The near mode has those bits too, since 0x80FF contains
// 0x1F, and adds more.
INSTANTIATE_TEST_SUITE_P(Views, MapViewFlags,
                         testing::Values(FlagsCase{"Near", 0, 0x80FF | 0x800}, FlagsCase{"Medium", 1, 0x1F | 0x800},
                                         FlagsCase{"Far", 2, 0x1F | 0x800}, FlagsCase{"Huge", 3, 0x1F | 0x800}),
                         CaseByName());

TEST_F(MapViewTest, DrawsEveryGroundOfAFloorBeforeAnyItemOfIt)
{
    groundsAround(Camera, 1, Plain);
    const MapViewPtr mapView = view();
    mapView->optimizeForSize(Size(480, 352));
    mapView->setCameraPosition(Camera);
    calls(mapView);
    const Lines drawn = taken();
    // Nine grounds and nine items, one of each for the three by three tiles.
    ASSERT_EQ(drawn.size(), 18u);
    // Ground lines start with 100 and item lines with 107, so the third character tells them
    // apart. The first item at index 9 means that the nine grounds came before it.
    const auto firstItem = std::find_if(drawn.begin(), drawn.end(), [](const std::string& l) { return l[2] == '7'; });
    EXPECT_EQ(firstItem - drawn.begin(), 9);
    // in the diagonal order from the top left
    EXPECT_EQ(drawn.front(), "100 224,160");
    // The last tile starts at 288,224, and its item is drawn 8 pixels further left and up, on top
    // of its ground.
    EXPECT_EQ(drawn.back(), "107 280,216");
}

TEST_F(MapViewTest, AFarViewDrawsNoCreaturesEffectsOrTexts)
{
    groundsAround(Camera, 0);
    place(loggedCreature("someone"), Camera);
    const StaticTextPtr text = StaticText::create();
    text->addMessage("someone", 1, "hello");
    // A colour nothing else in the scene is expected to use, so that finding it among the
    // painter's calls stands for the text. The alpha is full, hence the ff at the end.
    text->setColor(Color(uint8(1), uint8(2), uint8(3)));
    place(text, Camera);
    const MapViewPtr mapView = view();
    mapView->setCameraPosition(Camera);
    mapView->optimizeForSize(Size(480, 352));
    const Lines nearCalls = calls(mapView);
    EXPECT_NE(std::find(nearCalls.begin(), nearCalls.end(), "color #010203ff"), nearCalls.end());
    EXPECT_EQ(taken(), (Lines{"100 256,192", "someone 248,184"}));
    // The automatic choice is switched off before the mode is set by hand. Size, camera and things
    // stay the same, so the two frames differ in their view mode alone.
    mapView->setAutoViewMode(false);
    mapView->setViewMode(MapView::FarView);
    const Lines farCalls = calls(mapView);
    EXPECT_EQ(std::find(farCalls.begin(), farCalls.end(), "color #010203ff"), farCalls.end());
    EXPECT_EQ(taken(), (Lines{"100 256,192"}));
}

struct DoubledCase {
    std::string name;
    Position camera;
    size_t draws;
};

class MapViewDoubledGround : public MapViewTest, public testing::WithParamInterface<DoubledCase>
{
};

TEST_P(MapViewDoubledGround, IsDrawnTwiceInsideItsArea)
{
    const DoubledCase& c = GetParam();
    place(logged(DoubledGround), c.camera);
    const MapViewPtr mapView = view();
    mapView->optimizeForSize(Size(480, 352));
    mapView->setCameraPosition(c.camera);
    calls(mapView);
    // The expected list is the same line repeated: the second drawing falls on exactly the same
    // point as the first.
    EXPECT_EQ(taken(), Lines(c.draws, "1128 256,192"));
}

// The first two cameras differ in x alone and the third differs from the first in its floor alone,
// so each failure points to one condition.
INSTANTIATE_TEST_SUITE_P(Views, MapViewDoubledGround,
                         testing::Values(DoubledCase{"Inside", {1400, 900, 7}, 2},
                                         DoubledCase{"Outside", {1300, 900, 7}, 1},
                                         DoubledCase{"AnotherFloor", {1400, 900, 8}, 1}),
                         CaseByName());

TEST_F(MapViewTest, DrawsACreatureInTheAirOnceAfterAllTilesOfItsFloor)
{
    groundsAround(Camera, 1);
    const CreaturePtr flyer = loggedCreature("flyer");
    place(flyer, Camera);
    flyer->suspendInAir(20, 1000);
    ASSERT_TRUE(flyer->isSuspendedInAir());
    // it also walks past the tile below, which offers it again
    g_map.getTile(Camera.translated(1, 1))->addWalkingCreature(flyer);
    const MapViewPtr mapView = view();
    mapView->optimizeForSize(Size(480, 352));
    mapView->setCameraPosition(Camera);
    calls(mapView);
    const Lines drawn = taken();
    // Nine grounds and one creature: although two tiles offer the flyer, it appears once, and
    // being last it follows the grounds of the tiles behind it too.
    ASSERT_EQ(drawn.size(), 10u);
    EXPECT_EQ(drawn.back(), "flyer 248,184");
}

TEST_F(MapViewTest, DrawsTheOverlaysOfAFloorAfterItsCreatures)
{
    // the painter's textures join the world's log: the overlay's effect is the first of them
    class LoggingPainter : public RecordingPainter
    {
    public:
        explicit LoggingPainter(Lines& log) : m_log(log) {}
        // Only the top left corner is logged, in the form the things use for theirs, so that
        // painter calls and things can be compared by their order in one list.
        void drawTexturedRect(const Rect& dest, const TexturePtr&, const Rect&) override
        {
            m_log.push_back("texture " + point(dest.topLeft()));
        }

    private:
        // Borrowed from the fixture, whose log outlives the block in which the painter works.
        Lines& m_log;
    };
    groundsAround(Camera, 1);
    const CreaturePtr marked = loggedCreature("marked");
    // aura bit 3 draws effect 135 above its floor
    marked->setAuraFlags(0x08);
    place(marked, Camera);
    place(loggedCreature("neighbour"), Camera.translated(1, 1));
    const MapViewPtr mapView = view();
    mapView->optimizeForSize(Size(480, 352));
    mapView->setCameraPosition(Camera);
    {
        LoggingPainter painter(log);
        mapView->draw(Rect(0, 0, Size(480, 352)));
    }
    const Lines drawn = taken();
    // the mark a tile right and down of the creature, lifted as it by its ground: over the neighbour
    const auto overlay = std::find(drawn.begin(), drawn.end(), "texture 280,216");
    // The neighbour one tile right and down stands at 288 - 8 and 224 - 8, the very point of the
    // overlay, so their order decides which one is seen.
    const auto neighbour = std::find(drawn.begin(), drawn.end(), "neighbour 280,216");
    ASSERT_NE(overlay, drawn.end());
    ASSERT_NE(neighbour, drawn.end());
    EXPECT_LT(neighbour - drawn.begin(), overlay - drawn.begin());
}

TEST_F(MapViewTest, DrawsAStaticTextOfAnotherFloorOnlyWhenItHasAMode)
{
    groundsAround(Camera, 0);
    // The blue value marks the text: 1 and 2 become the colours ending in 01 and 02 that are
    // looked for in the painter's calls.
    const auto textOn = [](const Position& pos, int mode, uint8 blue) {
        const StaticTextPtr text = StaticText::create();
        text->addMessage("someone", mode, "hello");
        text->setColor(Color(uint8(9), uint8(9), blue));
        place(text, pos);
    };
    // Both texts lie one floor below the camera. Mode 0 is expected to stay unseen there, mode 1
    // to be drawn.
    textOn(Camera.translated(0, 0, 1), 0, 1);
    textOn(Camera.translated(1, 0, 1), 1, 2);
    const MapViewPtr mapView = view();
    mapView->optimizeForSize(Size(480, 352));
    mapView->setCameraPosition(Camera);
    const Lines drawn = calls(mapView);
    EXPECT_EQ(std::find(drawn.begin(), drawn.end(), "color #090901ff"), drawn.end());
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), "color #090902ff"), drawn.end());
}

TEST_F(MapViewTest, FadesTheOldShaderOutThenTheNewOneIn)
{
    g_shaders.init();
    const PainterShaderProgramPtr first = g_shaders.createShader("first");
    const PainterShaderProgramPtr second = g_shaders.createShader("second");
    const MapViewPtr mapView = view();
    mapView->setCameraPosition(Camera);
    // With no fade times the shader is in place at once and the view is fully opaque.
    mapView->setShader(first, 0, 0);
    // The fade moves on as frames are drawn, so a frame is drawn at each moment before the opacity
    // is read. The clock takes microseconds.
    const auto opacityAt = [&](int64 ms) {
        g_clock.update(ms * 1000);
        calls(mapView);
        return mapView->getFadeOpacity();
    };
    EXPECT_FLOAT_EQ(opacityAt(0), 1.0f);
    mapView->setShader(second, 0.5f, 0.5f);
    EXPECT_EQ(mapView->getShader(), first);
    // Half of the 500 ms fade is over. The old shader stays in use while it fades out.
    EXPECT_FLOAT_EQ(opacityAt(250), 0.5f);
    // the same program again changes nothing
    mapView->setShader(second, 0.5f, 0.5f);
    // 1 - 300 / 500 = 0.4. Had the repeated call at 250 started the fade again, the view would be
    // at 0.9.
    EXPECT_FLOAT_EQ(opacityAt(300), 0.4f);
    EXPECT_FLOAT_EQ(opacityAt(500), 0.0f);
    EXPECT_EQ(mapView->getShader(), first);
    // The change takes a frame of its own after the one that reached 0, and the fade in counts
    // from here: 250 ms later, at 751, it is at 0.5.
    EXPECT_FLOAT_EQ(opacityAt(501), 0.0f);
    EXPECT_EQ(mapView->getShader(), second);
    EXPECT_EQ(mapView->getNextShader(), nullptr);
    EXPECT_FLOAT_EQ(opacityAt(751), 0.5f);
    // 599 ms after the change, beyond the 500 of the fade: the opacity stops at 1.
    EXPECT_FLOAT_EQ(opacityAt(1100), 1.0f);
    g_shaders.terminate();
}

} // namespace
