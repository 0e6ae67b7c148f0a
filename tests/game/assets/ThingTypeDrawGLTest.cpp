/*
 * Loads generated thing types and checks what drawing them leaves behind. The placement, offset
 * and light tests draw into a RecordingPainter and compare its lines or the light view, while the
 * picture test reads real pixels back. The atlas tests build textures directly and look them up in
 * the shared SpriteAtlas. The budget tests draw on simulated time, where every clock reading has a
 * cost, so the builds of a frame add up to known sums. Atlas and budget tests also read the
 * counters of the shared g_renderProfile, which loadOver switches on.
 */
#include "foundation/Clock.h"
#include "foundation/RenderProfile.h"
#include "game/assets/LightView.h"
#include "game/assets/ThingType.h"
#include "graphics/SpriteAtlas.h"
#include "graphics/Texture.h"
#include "support/GameFixture.h"
#include "support/GraphicsFixture.h"
#include "support/RecordingPainter.h"
#include "support/SimulatedTime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

// Thing types drawn from their phase textures on llvmpipe: where a frame lands at each scale,
// smoothing and the sprite atlas, the picture itself, and the frame's texture budget.
namespace
{

using fixturegen::Picture;
using fixturegen::Rgba;
using RenderProfile::g_renderProfile;
using Lines = std::vector<std::string>;

constexpr Rgba Clear{0, 0, 0, 0}, Red{255, 0, 0}, Green{0, 255, 0}, Blue{0, 0, 255}, Yellow{255, 255, 0};

// transparent but for the columns 4 to 9
Picture columns()
{
    // The opaque part is the box 4,0-9,31. A draw of the visible box and a draw of the whole cell
    // therefore give different rectangles.
    Picture picture = fixturegen::solid(Clear);
    for (int y = 0; y < 32; ++y)
        for (int x = 4; x < 10; ++x)
            fixturegen::setPixel(picture, x, y, Red);
    return picture;
}

fixturegen::Thing sized(int width, int height, std::vector<fixturegen::Attribute> attributes = {})
{
    fixturegen::Thing thing;
    thing.width = width;
    thing.height = height;
    thing.realSize = 32 * std::max(width, height);
    thing.attributes = std::move(attributes);
    // Sprite ids are laid out for the sizes set so far. A caller that changes patternX afterwards
    // has to call withSprites again, as the creature and item offset tests do.
    thing.withSprites(1);
    return thing;
}

class ThingTypeDrawing : public GameFixtureOn<ScriptFixtureOn<GraphicsFixture>>
{
protected:
    // the file at 860 over one sprite, with the render profile counting
    void loadOver(const fixturegen::DatFile& file, const Picture& sprite)
    {
        g_renderProfile.enabled = true;
        ASSERT_TRUE(loadDat(file, fixturegen::Layout::of(860)));
        ASSERT_TRUE(loadSpr({sprite}, fixturegen::SprLayout{false, true}));
    }

    static Lines drawn(ThingType& type, const Point& dest, float scale, int xPattern = 0, LightView* lights = nullptr)
    {
        // The draw is not handed this painter, so it has to exist before the draw to receive the
        // lines.
        RecordingPainter painter;
        type.draw(dest, scale, 0, xPattern, 0, 0, 0, lights);
        return painter.take();
    }
};

// One thing drawn once at 100,100. The line is all that may be recorded, and the name becomes part
// of the test's name.
struct PlacementCase {
    std::string name;
    fixturegen::Thing thing;
    std::vector<Picture> sprites;
    float scale;
    std::string line;
};

class ThingTypePlacement : public ThingTypeDrawing, public testing::WithParamInterface<PlacementCase>
{
};

TEST_P(ThingTypePlacement, DrawsTheFrameWithItsBottomRightCellAtTheDestination)
{
    const PlacementCase& c = GetParam();
    ThingType& type = loadThing(c.thing, ThingCategoryItem, c.sprites);
    EXPECT_EQ(drawn(type, Point(100, 100), c.scale), (Lines{c.line}));
}

// Four opaque sprites fill a 2 × 2 thing, so its visible box is the whole 64 × 64 frame and only
// the cell and the displacement move the rectangle.
const std::vector<Picture> Solid4(4, fixturegen::solid(Blue));

// For the displaced thing at scale 1, the top left is 100 - 32 for the extra cell - 8 for the
// displacement = 60, and 64 pixels end at 123. At scale 2 both parts double: 100 - 64 - 16 = 20,
// and 128 pixels end at 147.
INSTANTIATE_TEST_SUITE_P(
    Scales, ThingTypePlacement,
    testing::Values(
        // unscaled only the visible box, at its offset
        PlacementCase{"BoxUnscaled", sized(1, 1), {columns()}, 1.0f, "texture 104,100-109,131 from 4,0-9,31"},
        // scaled the whole cell without offset
        PlacementCase{"CellAtScale2", sized(1, 1), {columns()}, 2.0f, "texture 100,100-163,163 from 0,0-31,31"},
        PlacementCase{"CellAtScale1.5", sized(1, 1), {columns()}, 1.5f, "texture 100,100-147,147 from 0,0-31,31"},
        PlacementCase{"DisplacedUnscaled", sized(2, 2, {{24, {8, 8}}}), Solid4, 1.0f,
                      "texture 60,60-123,123 from 0,0-63,63"},
        PlacementCase{"DisplacedAtScale2", sized(2, 2, {{24, {8, 8}}}), Solid4, 2.0f,
                      "texture 20,20-147,147 from 0,0-63,63"}),
    [](const testing::TestParamInfo<PlacementCase>& info) {
        // GoogleTest does not accept a dot in a parameter name, so CellAtScale1.5 becomes
        // CellAtScale1_5.
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), '.', '_');
        return name;
    });

TEST_F(ThingTypeDrawing, CreaturesTakeTheDrawOffsetOfTheirDirection)
{
    fixturegen::Thing outfit = sized(1, 1);
    outfit.patternX = 4;
    outfit.withSprites(1);
    ThingType& type = loadThing(outfit, ThingCategoryCreature, std::vector<Picture>(4, fixturegen::solid(Green)));
    type.setDrawOffset(1, Point(5, -3));
    type.setDrawOffset(3, Point(-2, 1));
    // four frames in 2 × 2 cells: x pattern 1 right of 0, 3 below 1
    EXPECT_EQ(drawn(type, Point(100, 100), 1.0f, 1), (Lines{"texture 105,97-136,128 from 32,0-63,31"}));
    // The offset grows with the scale: -2,1 becomes -4,2, which moves 100,100 to 96,102.
    EXPECT_EQ(drawn(type, Point(100, 100), 2.0f, 3), (Lines{"texture 96,102-159,165 from 32,32-63,63"}));
    // a pattern past the last draws nothing
    EXPECT_TRUE(drawn(type, Point(100, 100), 1.0f, 4).empty());
}

TEST_F(ThingTypeDrawing, ItemsIgnoreDrawOffsetsOtherThanTheFirst)
{
    fixturegen::Thing item = sized(1, 1);
    item.patternX = 2;
    item.withSprites(1);
    ThingType& type = loadThing(item, ThingCategoryItem, std::vector<Picture>(2, fixturegen::solid(Green)));
    type.setDrawOffset(0, Point(1, 2));
    type.setDrawOffset(1, Point(50, 50));
    // The source rectangle is that of pattern 1, yet the destination moved by the 1,2 of offset 0.
    // Offset 1 would have put it at 150,150.
    EXPECT_EQ(drawn(type, Point(100, 100), 1.0f, 1), (Lines{"texture 101,102-132,133 from 0,32-31,63"}));
}

TEST_F(ThingTypeDrawing, ATranslucentThingPutsThePaintersColourBack)
{
    ThingType& type = loadThing(sized(1, 1), ThingCategoryItem, {fixturegen::solid(Red)});
    dir.write("half.qvml", "items\n  100\n    opacity: 0.5\n");
    ASSERT_TRUE(g_things.loadQvml("/half.qvml"));
    RecordingPainter painter;
    painter.setColor(Color::green);
    // Throws away the line of the green set just above, so that the lines compared below come from
    // the draw alone.
    painter.take();
    type.draw(Point(10, 10), 1.0f, 0, 0, 0, 0, 0);
    // Half of 255 is cut to 127, or 7f. Green as the colour before the draw shows that the old
    // colour comes back and not merely white.
    EXPECT_EQ(painter.take(), (Lines{"color #ffffff7f", "texture 10,10-41,41 from 0,0-31,31", "color #00ff00ff"}));
}

TEST_F(ThingTypeDrawing, ALightGoesToTheLightViewAtTheFramesCentre)
{
    ThingType& lamp = loadThing(sized(1, 1, {{21, {3, 180}}}), ThingCategoryItem, {columns()});
    LightView lights;
    drawn(lamp, Point(100, 100), 1.0f, 0, &lights);
    drawn(lamp, Point(100, 100), 2.0f, 0, &lights);
    ASSERT_EQ(lights.getLightSources().size(), 2u);
    // The centre is that of the drawn rectangle, cut to whole pixels: 104 to 109 gives 106 and 100
    // to 131 gives 115. At scale 2 the whole cell is drawn, so 100 to 163 gives 131 both ways. The
    // radius is 32 per step of intensity times the scale: 3 × 32 = 96, then 192.
    EXPECT_EQ(lights.getLightSources()[0].center, Point(106, 115));
    EXPECT_EQ(lights.getLightSources()[0].radius, 96);
    EXPECT_EQ(lights.getLightSources()[1].center, Point(131, 131));
    EXPECT_EQ(lights.getLightSources()[1].radius, 192);
    // a light of intensity 0 adds nothing
    ThingType& dark = loadThing(sized(1, 1, {{21, {0, 180}}}), ThingCategoryItem, {columns()});
    drawn(dark, Point(100, 100), 1.0f, 0, &lights);
    EXPECT_EQ(lights.getLightSources().size(), 2u);
}

TEST_F(ThingTypeDrawing, TheExactSizeIsTheLargerSideFromTheBoxsTopLeft)
{
    ThingType& type = loadThing(sized(1, 1), ThingCategoryItem, {columns()});
    EXPECT_EQ(type.getExactSize(), 32);
    // An index past what the thing holds gives size 0, as the null type does below.
    EXPECT_EQ(type.getExactSize(0, 0, 0, 0, 1), 0);
    EXPECT_EQ(g_things.getNullThingType()->getExactSize(), 0);
}

class ThingTypeAtlas : public ThingTypeDrawing
{
protected:
    void SetUp() override
    {
        ThingTypeDrawing::SetUp();
        // items 100 to 18240, an effect, an outfit and a missile, all of one sprite
        fixturegen::DatFile file;
        // The list has to reach this far so that the three special ids exist with an ordinary
        // neighbour on each side.
        file.things[0].assign(18141, sized(1, 1));
        // Ids in these categories start at 1, not at 100 as for items.
        for (int category = 1; category < 4; ++category)
            file.things[size_t(category)] = {sized(1, 1)};
        loadOver(file, fixturegen::disc(Yellow, 10));
    }

    static const TexturePtr& textureOf(uint16 id, ThingCategory category)
    {
        return g_things.getThingType(id, category)->getTexture(0);
    }
};

TEST_F(ThingTypeAtlas, ThreeItemsStaySharpAndOutOfTheAtlas)
{
    for (uint16 id : {18236, 18237, 18238, 18239, 18240}) {
        const TexturePtr& texture = textureOf(id, ThingCategoryItem);
        ASSERT_TRUE(texture);
        const bool special = id >= 18237 && id <= 18239;
        EXPECT_EQ(texture->isSmooth(), !special) << id;
        EXPECT_EQ(SpriteAtlas::instance().find(texture.get()) == nullptr, special) << id;
        EXPECT_TRUE(texture->hasMipmaps());
    }
    // The three sharp items are counted as kept out of the atlas, but they are built like the
    // others, hence five builds.
    EXPECT_EQ(g_renderProfile.stats.skippedCustom, 3u);
    EXPECT_EQ(g_renderProfile.stats.texturesBuilt, 5u);
}

TEST_F(ThingTypeAtlas, ItemsAndEffectsShareTheAtlasCreaturesAndMissilesDoNot)
{
    EXPECT_NE(SpriteAtlas::instance().find(textureOf(1, ThingCategoryEffect).get()), nullptr);
    EXPECT_NE(SpriteAtlas::instance().find(textureOf(100, ThingCategoryItem).get()), nullptr);
    EXPECT_EQ(SpriteAtlas::instance().find(textureOf(1, ThingCategoryCreature).get()), nullptr);
    EXPECT_EQ(SpriteAtlas::instance().find(textureOf(1, ThingCategoryMissile).get()), nullptr);
    // The creature has a counter of its own, so the one skippedCustom below is the missile.
    EXPECT_EQ(g_renderProfile.stats.skippedCreature, 1u);
    EXPECT_EQ(g_renderProfile.stats.skippedCustom, 1u);
    EXPECT_EQ(g_renderProfile.stats.creatureTexturesBuilt, 1u);
    // what a new file replaces is built again, the atlas with it
    const TexturePtr old = textureOf(100, ThingCategoryItem);
    // The pointer held in old keeps the replaced texture alive, so no new texture can take its
    // address and the lookup below stays meaningful.
    fixturegen::DatFile again;
    again.things[0] = {sized(1, 1)};
    ASSERT_TRUE(loadDat(again, fixturegen::Layout::of(860)));
    EXPECT_EQ(SpriteAtlas::instance().find(old.get()), nullptr);
    EXPECT_TRUE(SpriteAtlas::instance().getPages().empty());
}

TEST_F(ThingTypeAtlas, ACustomImageStaysOutOfTheAtlas)
{
    dir.write("custom.png", png(32, 32, [](uint32, uint32) { return ::Rgba{0, 0, 255, 255}; }));
    dir.write("custom.qvml", "items\n  101\n    image: /custom\n");
    ASSERT_TRUE(g_things.loadQvml("/custom.qvml"));
    EXPECT_EQ(SpriteAtlas::instance().find(textureOf(101, ThingCategoryItem).get()), nullptr);
    // A custom image shares this counter with the sharp items and the missiles.
    EXPECT_EQ(g_renderProfile.stats.skippedCustom, 1u);
}

// Sprites of four colours in the corners, each with a transparent rim, over a grey background.
class ThingTypePicture : public ThingTypeDrawing
{
};

TEST_F(ThingTypePicture, ATwoByTwoItemAtScalesOneAndTwo)
{
    const Rgba colours[] = {Red, Green, Blue, Yellow};
    std::vector<Picture> sprites;
    for (const Rgba& colour : colours)
        sprites.push_back(fixturegen::disc(colour, 13));
    ThingType& type = loadThing(sized(2, 2), ThingCategoryItem, sprites);
    // an opaque background, which the draws leave opaque
    g_painter->setAlphaWriting(true);
    g_painter->clear(Color(uint8(60), uint8(60), uint8(60)));
    g_painter->setAlphaWriting(false);
    // At scale 1 the frame covers 8,8 to 71,71 and at scale 2 it covers 96,8 to 223,135. The two
    // do not overlap, and both fit the 232 × 144 read back with a margin of 8.
    type.draw(Point(40, 40), 1.0f, 0, 0, 0, 0, 0);
    type.draw(Point(160, 72), 2.0f, 0, 0, 0, 0, 0);
    const ImagePtr picture = readBackBuffer(Rect(0, 0, Size(232, 144)));
    // the first sprite is the bottom right one
    EXPECT_EQ(colourAt(picture, 56, 56), (::Rgba{255, 0, 0, 255}));
    // The second sprite lies left of the first, in the cell from 8,40 to 39,71, whose middle is
    // 24,56.
    EXPECT_EQ(colourAt(picture, 24, 56), (::Rgba{0, 255, 0, 255}));
    expectMatchesGolden(picture, "thing-2x2", 2);
}

class ThingTypeBudget : public ThingTypeDrawing
{
protected:
    void SetUp() override
    {
        ThingTypeDrawing::SetUp();
        // items 100 to 109, two grounds and a border after them, effects, outfits and missiles
        fixturegen::DatFile file;
        file.things[0].assign(10, sized(1, 1));
        file.things[0].push_back(sized(1, 1, {{0, {100}}}));
        file.things[0].push_back(sized(1, 1, {{0, {100}}}));
        file.things[0].push_back(sized(1, 1, {{1}}));
        for (int category = 1; category < 4; ++category)
            file.things[size_t(category)].assign(4, sized(1, 1));
        loadOver(file, fixturegen::solid(Red));
        // Taken after the load, whose clock readings may have moved the time already.
        m_start = time.now();
        frameAt(1000000);
    }

    // a frame at that time since the set-up
    void frameAt(int64 micros)
    {
        // Builds move the time too, so only what is left up to the target is added. The clock
        // update has to follow, because the budget sees a new frame only through g_clock.
        time.advance(m_start + micros - time.now());
        g_clock.update();
    }

    // how many of the things were drawn; a build costs 1.5 ms (two readings while profiling)
    int drawAll(ThingCategory category, std::initializer_list<uint16> ids)
    {
        RecordingPainter painter;
        for (uint16 id : ids)
            g_things.getThingType(id, category)->draw(Point(0, 0), 1.0f, 0, 0, 0, 0, 0);
        // A plain thing records one texture line, so lines equal things drawn. A translucent thing
        // would add colour lines and break the count.
        return int(painter.take().size());
    }

    // Each reading moves the time on by 750 microseconds.
    SimulatedTime time{0, 750};

private:
    int64 m_start = 0;
};

TEST_F(ThingTypeBudget, ItemsAndEffectsWaitOnceTheFramesBuildsReachTheBudget)
{
    // three builds of 1.5 ms reach 4 ms; the fourth item waits, drawn items go on
    EXPECT_EQ(drawAll(ThingCategoryItem, {100, 101, 102, 103, 100}), 4);
    // The budget is checked before a build: after two builds 3 ms are spent and the third may
    // start, after it 4.5 ms are spent and item 103 waits. Item 100 has its texture and needs no
    // budget.
    EXPECT_EQ(g_renderProfile.stats.deferredDraws, 1u);
    EXPECT_EQ(drawAll(ThingCategoryEffect, {1}), 0);
    EXPECT_EQ(g_renderProfile.stats.deferredDraws, 2u);
    EXPECT_FALSE(g_things.getThingType(103, ThingCategoryItem)->hasTexture(0));
    EXPECT_FALSE(g_things.getThingType(1, ThingCategoryEffect)->hasTexture(0));
    // grounds, their borders, outfits and missiles are built all the same
    EXPECT_EQ(drawAll(ThingCategoryItem, {110, 111, 112}), 3);
    EXPECT_EQ(drawAll(ThingCategoryCreature, {1, 2}), 2);
    EXPECT_EQ(drawAll(ThingCategoryMissile, {1, 2}), 2);
    EXPECT_EQ(g_renderProfile.stats.deferredDraws, 2u);
    // Three items before the budget ran out, then two grounds, a border, two outfits and two
    // missiles.
    EXPECT_EQ(g_renderProfile.stats.texturesBuilt, 10u);

    // the next frame starts at nothing
    frameAt(1016000);
    // Item 103, put off in the last frame, is built now along with 104 and 105. Item 106 and the
    // effect find 4.5 ms spent.
    EXPECT_EQ(drawAll(ThingCategoryItem, {103, 104, 105, 106}), 3);
    EXPECT_EQ(drawAll(ThingCategoryEffect, {1}), 0);
}

TEST_F(ThingTypeBudget, WhileHeldOffEverythingIsBuilt)
{
    ThingType::suspendTextureBudget(1000);
    EXPECT_EQ(drawAll(ThingCategoryItem, {100, 101, 102, 103, 104, 105}), 6);
    // The hold-off began at 1000000 and ends at 2000000. The builds of this frame carry the
    // simulated time past that end, yet none waits, because the hold-off goes by the frame clock.
    frameAt(1999000);
    EXPECT_EQ(drawAll(ThingCategoryItem, {106, 107, 108}), 3);
    EXPECT_EQ(drawAll(ThingCategoryEffect, {1, 2, 3, 4}), 4);
    EXPECT_EQ(g_renderProfile.stats.deferredDraws, 0u);
    // past the hold-off the budget holds again
    frameAt(2001000);
    // Outfits do not wait for the budget but do use it up. Their 4.5 ms leave nothing for item
    // 109, while item 100 is built already and still drawn.
    drawAll(ThingCategoryCreature, {1, 2, 3});
    EXPECT_EQ(drawAll(ThingCategoryItem, {100, 109}), 1);
    EXPECT_EQ(g_renderProfile.stats.deferredDraws, 1u);
}

TEST_F(ThingTypeBudget, TheSlowestBuildIsNamedForTheProfile)
{
    // A reference, so the checks after each build see the entry as it is by then.
    const RenderProfile::SlowestEntry& slowest = g_renderProfile.intervalSlowest[RenderProfile::SlowestTextureBuild];
    drawAll(ThingCategoryItem, {100});
    EXPECT_EQ(slowest.duration, 1500000);
    // The duration is in nanoseconds. Its 1.5 ms are two steps of 0.75 ms, pix and up, each shown
    // rounded as 0.8.
    EXPECT_STREQ(slowest.name, "item id=100 1x1 pat=1x1x1 l=1 ph=0/1 tex=32x32 pix=0.8 up=0.8");
    // a build asked for outside drawing is told apart
    time.setCostPerReading(1000);
    // At 1 ms a reading this build takes 2 ms, which beats the 1.5 ms of the item and replaces its
    // entry.
    g_things.getThingType(2, ThingCategoryCreature)->getTexture(0);
    EXPECT_EQ(slowest.duration, 2000000);
    EXPECT_STREQ(slowest.name, "creature id=2 1x1 pat=1x1x1 l=1 ph=0/1 tex=32x32 pix=1.0 up=1.0 other");
}

} // namespace
