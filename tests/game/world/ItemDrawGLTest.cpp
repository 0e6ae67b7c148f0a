/*
 * Draws items with the global painter replaced by one that records its calls as text, then
 * compares those lines in full, so a wrong frame, a wrong place or a stray colour change fails the
 * test. The fixture loads the sprites, `placed` makes an item at a position and `drawn` returns
 * what drawing it recorded. Pattern and phase depend on the item's position or count and on the
 * global clock, so a test sets these before it draws. One test reads real pixels from the back
 * buffer instead.
 */
#include "foundation/Clock.h"
#include "game/assets/LightView.h"
#include "game/world/Item.h"
#include "graphics/TextureManager.h"
#include "support/BackBuffer.h"
#include "support/CaseNames.h"
#include "support/GraphicsFixture.h"
#include "support/RecordingPainter.h"
#include "support/SimulatedTime.h"
#include "support/WorldFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Items drawn through their thing types: the pattern and phase each shows, its tint, the stars
// of a forged item and the energy of the eclipse spear, each with the painter's colour put back.
namespace
{

using fixturegen::Picture;
using fixturegen::Rgba;
using Lines = std::vector<std::string>;

// Sprite s is opaque from (s - 1, s - 1) on, so the box drawn of a frame tells which sprite it
// shows: a frame of sprite s has the offset (s - 1, s - 1) in its cell.
std::vector<Picture> offsetSprites()
{
    // The red value 7 * s tells the sprites apart in read pixels as well: sprite 1 has red 7, and
    // 7 * 36 = 252 still fits a uint8.
    std::vector<Picture> sprites;
    for (int s = 1; s <= 36; ++s) {
        Picture sprite = fixturegen::solid(Rgba{0, 0, 0, 0});
        // Sprite 6 is opaque from (5, 5) to (31, 31), a box of 27 pixels. From sprite 33 on the
        // loops do not run, so those sprites stay clear and cannot serve as an expected frame.
        for (int y = s - 1; y < 32; ++y)
            for (int x = s - 1; x < 32; ++x)
                fixturegen::setPixel(sprite, x, y, Rgba{uint8(7 * s), 90, 200});
        sprites.push_back(sprite);
    }
    return sprites;
}

// Base of the drawing tests: the world fixture over a graphics one, with the sprites swapped for
// those whose offsets name them.
class ItemDrawing : public WorldFixtureOn<GraphicsFixture>
{
protected:
    void SetUp() override
    {
        WorldFixtureOn<GraphicsFixture>::SetUp();
        // A fatal failure here ends the set-up, and gtest then skips the test's body, so no test
        // draws without its sprites.
        ASSERT_TRUE(loadSpr(offsetSprites(), fixturegen::SprLayout{false, true}));
    }
    void TearDown() override
    {
        // The clock is global and tests move it forward; tests that never set it expect the first
        // frame, so it goes back to 0.
        g_clock.update(0);
        WorldFixtureOn<GraphicsFixture>::TearDown();
    }

    static ItemPtr placed(int clientId, const Position& position)
    {
        // The position matters even though drawing takes its own point: the pattern is picked from
        // it, and the forge stars depend on it.
        const ItemPtr item = Item::create(clientId);
        item->setPosition(position);
        return item;
    }

    static Lines drawn(const ThingPtr& thing, float scale = 1.0f, bool animate = true, LightView* lights = nullptr)
    {
        // The painter is not handed to the draw call; it records what is drawn while it exists, so
        // it has to be made first. As the point is fixed at (100, 100), a recorded target minus
        // 100 is the offset within the item.
        RecordingPainter painter;
        thing->draw(Point(100, 100), scale, animate, lights);
        return painter.take();
    }

    // The images of the forge stars, told apart by their size: a star with a clear column on
    // its right, a half star clear on its right half.
    void writeStars()
    {
        // The leading :: picks the global Rgba that the png helper works with, since the plain
        // name means the fixture's own type here.
        const auto yellowLeftOf = [](uint32 edge) {
            return [edge](uint32 x, uint32) { return x < edge ? ::Rgba{255, 220, 0, 255} : ::Rgba{0, 0, 0, 0}; };
        };
        // The widths 7 and 6 give the source boxes 0,0-6,7 and 0,0-5,7, by which the recorded
        // lines tell a star from a half star.
        dir.write("game_vorlanforge/star-on.png", png(7, 8, yellowLeftOf(6)));
        dir.write("game_vorlanforge/star-half.png", png(6, 8, yellowLeftOf(3)));
    }

    // builds take no time, so no draw waits for the texture budget
    SimulatedTime time;
};

// One item at one moment and the single line it must draw. The corners in a line are inclusive:
// 105,105-131,131 is 27 pixels wide.
struct FrameCase {
    std::string name;
    int clientId;
    Position position;
    int count;
    int64 millis;
    bool animate;
    std::string line;
};

// WithParamInterface adds only the parameter, since the fixture is already a gtest test;
// TestWithParam would bring in a second Test base.
class ItemFrames : public ItemDrawing, public testing::WithParamInterface<FrameCase>
{
};

TEST_P(ItemFrames, ShowTheirPatternAndPhase)
{
    const FrameCase& c = GetParam();
    // The clock counts microseconds, so 700 ms are 700000.
    g_clock.update(c.millis * 1000);
    const ItemPtr item = placed(c.clientId, c.position);
    item->setCount(c.count);
    EXPECT_EQ(drawn(item, 1.0f, c.animate), (Lines{c.line}));
}

// The sword has 2 x 3 x 2 patterns and 3 phases in cells of 4 x 4, its sprites 1 to 36 in file
// order; the coins 4 x 2 patterns in cells of 2 x 4.
INSTANTIATE_TEST_SUITE_P(
    Items, ItemFrames,
    testing::Values(
        // patterns (1, 2, 0) in cell 5; sprite 6 in phase 0, 18 in phase 1, 30 in phase 2
        FrameCase{"SwordPhase0", 108, {11, 14, 6}, 1, 1600, true, "texture 105,105-131,131 from 37,37-63,63"},
        FrameCase{"SwordPhase1", 108, {11, 14, 6}, 1, 700, true, "texture 117,117-131,131 from 49,49-63,63"},
        FrameCase{
            "SwordStillShowsTheLastPhase", 108, {11, 14, 6}, 1, 700, false, "texture 129,129-131,131 from 61,61-63,63"},
        // patterns (0, 1, 1) in cell 8, sprite 21 in phase 1
        FrameCase{"SwordElsewhere", 108, {10, 10, 7}, 1, 700, true, "texture 120,120-131,131 from 20,84-31,95"},
        // a stack of 7 shows (0, 1) in cell 4, sprite 5; one of 50 (3, 1) in cell 7, sprite 8
        FrameCase{"SevenCoins", 104, {10, 10, 7}, 7, 0, true, "texture 104,104-131,131 from 4,68-31,95"},
        FrameCase{"FiftyCoins", 104, {10, 10, 7}, 50, 0, true, "texture 107,107-131,131 from 39,103-63,127"},
        // one pattern and phase: the first frame wherever it lies
        FrameCase{"GroundInAContainer", 100, {65535, 0x41, 3}, 1, 700, true, "texture 100,100-131,131 from 0,0-31,31"}),
    CaseByName());

// Textures are made per phase at the first draw that needs them; at 700 ms the sword shows phase
// 1, so phases 0 and 2 must remain unbuilt.
TEST_F(ItemDrawing, OnlyThePhaseShownIsBuilt)
{
    g_clock.update(700 * 1000);
    const ItemPtr sword = placed(Sword, Position(11, 14, 6));
    // The recorded lines are dropped; only the texture built by drawing matters.
    drawn(sword);
    const ThingTypePtr& type = sword->getThingType();
    EXPECT_FALSE(type->hasTexture(0));
    EXPECT_TRUE(type->hasTexture(1));
    EXPECT_FALSE(type->hasTexture(2));
}

// Neither an item of id 0 nor a bare Thing may reach the painter, not even with a colour change.
TEST_F(ItemDrawing, NothingWithoutAnAppearance)
{
    EXPECT_TRUE(drawn(Item::create(0)).empty());
    EXPECT_TRUE(drawn(ThingPtr(new Thing)).empty());
}

TEST_F(ItemDrawing, ATintIsThePaintersColourWhileTheItemDraws)
{
    const ItemPtr ground = placed(Ground, Position(10, 10, 7));
    ground->setColor(Color::red);
    RecordingPainter painter;
    // Green rather than the default white shows that the painter's former colour is put back, not
    // a fixed one. The take after it empties the record, so this call is not among the lines
    // compared.
    painter.setColor(Color::green);
    painter.take();
    ground->draw(Point(100, 100), 1.0f, true, nullptr);
    EXPECT_EQ(painter.take(), (Lines{"color #ff0000ff", "texture 100,100-131,131 from 0,0-31,31", "color #00ff00ff"}));
    // no tint leaves the colour alone
    ground->setColor(Color::alpha);
    ground->draw(Point(100, 100), 1.0f, true, nullptr);
    EXPECT_EQ(painter.take(), (Lines{"texture 100,100-131,131 from 0,0-31,31"}));
}

TEST_F(ItemDrawing, ItsLightGoesToTheLightView)
{
    fixturegen::DatFile file = items();
    // The lamp copies the first item, so it has a sprite to show, and its attributes are replaced
    // by the light alone. Added at the end, it gets the id after LastItem; the item can only be
    // made once the changed file is loaded.
    fixturegen::Thing lamp = file.things[0][0];
    lamp.attributes = {{21, {3, 180}}};
    file.things[0].push_back(lamp);
    ASSERT_TRUE(loadDat(file, fixturegen::Layout::of(860)));
    LightView lights;
    drawn(placed(LastItem + 1, Position(10, 10, 7)), 2.0f, true, &lights);
    ASSERT_EQ(lights.getLightSources().size(), 1u);
    // At scale 2 the item covers 100 to 163, whose middle is 131 in whole numbers. The radius 192
    // is 3 * 32 * 2, the 3 coming from the lamp's attribute.
    EXPECT_EQ(lights.getLightSources()[0].center, Point(131, 131));
    EXPECT_EQ(lights.getLightSources()[0].radius, 192);
}

TEST_F(ItemDrawing, TheExactSizeIsOfThePatternAndPhaseShown)
{
    // the arguments but the layer are not the item's to choose
    g_clock.update(700 * 1000);
    // At (10, 10, 7) the patterns are 10 % 2 = 0, 10 % 3 = 1 and 7 % 2 = 1, cell 0 + 1 * 2 + 1 * 6
    // = 8. Phase 1 adds 12, which makes it sprite 21 with offset 20, so 12 pixels remain.
    const ItemPtr sword = placed(Sword, Position(10, 10, 7));
    EXPECT_EQ(sword->getExactSize(), 32 - 20);
    // Taken at their word, patterns (1, 1, 0) in phase 2 would show sprite 28 and give 5; the
    // answer stays 12.
    EXPECT_EQ(sword->getExactSize(0, 1, 1, 0, 2), 32 - 20);
    const ItemPtr coins = placed(Coins, Position(10, 10, 7));
    coins->setCount(7);
    // The count picks the coins' pattern: 7 shows sprite 5 with 28 pixels, 50 shows sprite 8 with
    // 25.
    EXPECT_EQ(coins->getExactSize(), 32 - 4);
    coins->setCount(50);
    EXPECT_EQ(coins->getExactSize(), 32 - 7);
    // a thing's own is its appearance's
    EXPECT_EQ(Item::create(0)->getExactSize(), 0);
    EXPECT_EQ(ThingPtr(new Thing)->getExactSize(), 0);
    // Asked through a pointer to the base class, the item's own override must still answer, with
    // the pattern of its count.
    const ThingPtr asThing = coins;
    EXPECT_EQ(asThing->getExactSize(), 32 - 7);
}

// Two half steps make a star and an odd one left over a half star, so 5 draws three images.
struct StarsCase {
    std::string name;
    int halfSteps;
    float scale;
    // the item's line, then the stars'
    Lines lines;
};

class ForgeStars : public ItemDrawing, public testing::WithParamInterface<StarsCase>
{
};

// "from 0,0-6,7" is the star, "from 0,0-5,7" the half star
TEST_P(ForgeStars, ShowTheHalfStepsBelowTheItem)
{
    const StarsCase& c = GetParam();
    // The images have to be in place before the first draw, or the stars would be left out and an
    // error logged.
    writeStars();
    const ItemPtr ground = placed(Ground, Position(10, 10, 7));
    ground->setForgeHalfSteps(c.halfSteps);
    RecordingPainter painter;
    painter.setColor(Color::green);
    painter.take();
    ground->draw(Point(100, 100), c.scale, true, nullptr);
    Lines expected = c.lines;
    // The stars are drawn in white after the item, and green returns last, so the full order is
    // item, white, stars, green. The item's line is the first in every case, hence the insertion
    // at index 1.
    expected.insert(expected.begin() + 1, "color #ffffffff");
    expected.push_back("color #00ff00ff");
    EXPECT_EQ(painter.take(), expected);
    EXPECT_TRUE(logLines().empty());
}

// With n images the row starts at 16 - 3 * n from the item's left and goes on in steps of 6, at
// height 25. Five half steps give n = 3: 100 + 7 = 107, then 113 and 119. A half star fills the
// same 7 x 8 box as a star, though its image is 6 wide. At scale 1.5 and n = 2, 10 * 1.5 = 15
// gives 115, while 25 * 1.5 = 37.5 is cut to 137 and the width 10.5 to 10.
INSTANTIATE_TEST_SUITE_P(
    HalfSteps, ForgeStars,
    testing::Values(StarsCase{"OneIsAHalfStar",
                              1,
                              1.0f,
                              {"texture 100,100-131,131 from 0,0-31,31", "texture 113,125-119,132 from 0,0-5,7"}},
                    StarsCase{"FiveAreTwoStarsAndAHalf",
                              5,
                              1.0f,
                              {"texture 100,100-131,131 from 0,0-31,31", "texture 107,125-113,132 from 0,0-6,7",
                               "texture 113,125-119,132 from 0,0-6,7", "texture 119,125-125,132 from 0,0-5,7"}},
                    StarsCase{"SixAreThreeStars",
                              6,
                              1.0f,
                              {"texture 100,100-131,131 from 0,0-31,31", "texture 107,125-113,132 from 0,0-6,7",
                               "texture 113,125-119,132 from 0,0-6,7", "texture 119,125-125,132 from 0,0-6,7"}},
                    StarsCase{"TenAreFiveStars",
                              10,
                              1.0f,
                              {"texture 100,100-131,131 from 0,0-31,31", "texture 101,125-107,132 from 0,0-6,7",
                               "texture 107,125-113,132 from 0,0-6,7", "texture 113,125-119,132 from 0,0-6,7",
                               "texture 119,125-125,132 from 0,0-6,7", "texture 125,125-131,132 from 0,0-6,7"}},
                    StarsCase{"FiveAtScale2",
                              5,
                              2.0f,
                              {"texture 100,100-163,163 from 0,0-31,31", "texture 114,150-127,165 from 0,0-6,7",
                               "texture 126,150-139,165 from 0,0-6,7", "texture 138,150-151,165 from 0,0-5,7"}},
                    // every product cut on its own
                    StarsCase{"ThreeAtScale1.5",
                              3,
                              1.5f,
                              {"texture 100,100-147,147 from 0,0-31,31", "texture 115,137-124,148 from 0,0-6,7",
                               "texture 124,137-133,148 from 0,0-5,7"}}),
    CaseByName());

TEST_F(ItemDrawing, StarsOnlyOnTheMap)
{
    writeStars();
    // Six half steps would show three stars on the map. Here the item lies in a container, has the
    // default position, has x 65535 alone, or lies on floor 16; none of these may even touch the
    // colour.
    for (const Position& position : {Position(65535, 0x41, 2), Position(), Position(65535, 5, 7), Position(5, 5, 16)}) {
        const ItemPtr ground = placed(Ground, position);
        ground->setForgeHalfSteps(6);
        EXPECT_EQ(drawn(ground), (Lines{"texture 100,100-131,131 from 0,0-31,31"})) << position;
    }
}

TEST_F(ItemDrawing, StarsWhoseImagesAreMissingAreLeftOutSaidOnce)
{
    const ItemPtr ground = placed(Ground, Position(10, 10, 7));
    // Three half steps need both a star and a half star, so both missing images are met in one
    // draw.
    ground->setForgeHalfSteps(3);
    // The colour is still set to white and put back around the missing stars; the painter was
    // white before, so both lines are alike.
    const Lines alone{"texture 100,100-131,131 from 0,0-31,31", "color #ffffffff", "color #ffffffff"};
    EXPECT_EQ(drawn(ground), alone);
    EXPECT_EQ(drawn(ground), alone);
    const Lines logged = logLines();
    // Two draws with two missing images give two lines, not four.
    ASSERT_EQ(logged.size(), 2u);
    // rfind with position 0 tests only the start of the line, so the reason that follows the name
    // may differ.
    EXPECT_EQ(logged[0].rfind("ERROR: Unable to load texture '/game_vorlanforge/star-on'", 0), 0u) << logged[0];
    EXPECT_EQ(logged[1].rfind("ERROR: Unable to load texture '/game_vorlanforge/star-half'", 0), 0u) << logged[1];
}

TEST_F(ItemDrawing, APictureOfAPlainATintedAndAForgedItem)
{
    writeStars();
    // Alpha is written only while clearing, which makes the back buffer opaque; the expected
    // colours all have alpha 255. Drawing over it afterwards leaves that alpha alone.
    g_painter->setAlphaWriting(true);
    g_painter->clear(Color(uint8(60), uint8(60), uint8(60)));
    g_painter->setAlphaWriting(false);
    const ItemPtr plain = placed(Ground, Position(10, 10, 7));
    const ItemPtr tinted = placed(Ground, Position(11, 10, 7));
    tinted->setColor(Color(uint8(255), uint8(255), uint8(0)));
    const ItemPtr forged = placed(Ground, Position(12, 10, 7));
    forged->setForgeHalfSteps(5);
    plain->draw(Point(8, 8), 1.0f, true, nullptr);
    tinted->draw(Point(48, 8), 1.0f, true, nullptr);
    forged->draw(Point(88, 8), 1.0f, true, nullptr);
    const ImagePtr picture = readBackBuffer(Rect(0, 0, Size(128, 48)));
    // The ground shows sprite 1, red 7 * 1. The yellow tint multiplies the colour, so in the next
    // check only the blue falls to 0.
    EXPECT_EQ(colourAt(picture, 20, 20), (::Rgba{7, 90, 200, 255}));
    EXPECT_EQ(colourAt(picture, 60, 20), (::Rgba{7, 90, 0, 255}));
    // stars from x 95, 101 and 107, each 7 pixels wide, the last one half; 8 pixels high from
    // y 33, over the item's bottom and below it
    for (int x : {95, 100, 101, 106, 107, 108})
        EXPECT_EQ(colourAt(picture, x, 36), (::Rgba{255, 220, 0, 255})) << x;
    // Columns 109 to 111 are not checked: the half star's 6 columns are stretched over 7, so its
    // yellow ends near 107 + 3.5, at a place that depends on sampling.
    for (int x : {94, 112, 113})
        EXPECT_EQ(colourAt(picture, x, 36), (::Rgba{7, 90, 200, 255})) << x;
    EXPECT_EQ(colourAt(picture, 100, 32), (::Rgba{7, 90, 200, 255}));
    EXPECT_EQ(colourAt(picture, 100, 33), (::Rgba{255, 220, 0, 255}));
    // The item's rows end at 8 + 31 = 39, so row 40 shows a star over the bare background and row
    // 41 the background itself.
    EXPECT_EQ(colourAt(picture, 100, 40), (::Rgba{255, 220, 0, 255}));
    EXPECT_EQ(colourAt(picture, 100, 41), (::Rgba{60, 60, 60, 255}));
    expectMatchesGolden(picture, "item-forged", 2);
}

// The eclipse spear, last of a file of items, two by two tiles with a displacement of (8, 8)
// over four opaque sprites; its energy a sheet of 4 x 2 frames of 64 pixels.
class EclipseSpear : public ItemDrawing
{
protected:
    void SetUp() override
    {
        ItemDrawing::SetUp();
        // Replaces the offset sprites of the base set-up. Fully opaque ones make the recorded box
        // the whole 64 x 64 frame.
        ASSERT_TRUE(
            loadSpr(std::vector<Picture>(4, fixturegen::solid(Rgba{40, 200, 90})), fixturegen::SprLayout{false, true}));
        loadSpear(2);
    }

    // Loads the item file with a spear of side x side tiles, replacing the one loaded before; a
    // spear must be created after this call.
    void loadSpear(int side)
    {
        fixturegen::DatFile file = items();
        // The list starts at id 100, so filling it to this length with copies of the first item
        // makes the next one added have the spear's id.
        file.things[0].resize(Item::EclipseSpear - 100, file.things[0][0]);
        fixturegen::Thing spear;
        spear.width = spear.height = side;
        spear.realSize = 32 * side;
        // The displacement moves the drawing up and left, as does each tile beyond the first: 100
        // - 8 - 32 = 60 for two tiles, 100 - 8 = 92 for one.
        spear.attributes = {{24, {8, 8}}};
        spear.withSprites(1);
        file.things[0].push_back(spear);
        ASSERT_TRUE(loadDat(file, fixturegen::Layout::of(860)));
    }
    void writeEnergy()
    {
        dir.write("images/eclipse_spear_energy.png", png(256, 128, [](uint32 x, uint32 y) {
                      return ::Rgba{uint8(x), uint8(y), 255, 255};
                  }));
    }

    static ItemPtr spear() { return placed(Item::EclipseSpear, Position(10, 10, 7)); }
};

// Holds only the energy's line; the item's own depends on the scale alone and is worked out in the
// loop.
struct EnergyCase {
    int64 millis;
    bool animate;
    float scale;
    std::string energy;
};

// The frame is millis / 90 % 8, four to a row. At 460 ms it is frame 5, column 1 of row 1, from
// 64,64; at 1000 ms 11 % 8 = 3, from 192,0. At 720 ms the sheet starts again.
TEST_F(EclipseSpear, DrawsOverItsEnergyAFrameEvery90Ms)
{
    writeEnergy();
    const EnergyCase cases[] = {
        {0, true, 1.0f, "texture 60,60-123,123 from 0,0-63,63"},
        {89, true, 1.0f, "texture 60,60-123,123 from 0,0-63,63"},
        {90, true, 1.0f, "texture 60,60-123,123 from 64,0-127,63"},
        {460, true, 1.0f, "texture 60,60-123,123 from 64,64-127,127"},
        {719, true, 1.0f, "texture 60,60-123,123 from 192,64-255,127"},
        {720, true, 1.0f, "texture 60,60-123,123 from 0,0-63,63"},
        {1000, true, 1.0f, "texture 60,60-123,123 from 192,0-255,63"},
        // still: the first frame
        {460, false, 1.0f, "texture 60,60-123,123 from 0,0-63,63"},
        {460, true, 2.0f, "texture 20,20-147,147 from 64,64-127,127"},
    };
    for (const EnergyCase& c : cases) {
        g_clock.update(c.millis * 1000);
        const std::string item =
            c.scale == 1.0f ? "texture 60,60-123,123 from 0,0-63,63" : "texture 20,20-147,147 from 0,0-63,63";
        // The energy comes before the item, so it lies beneath it, and shares its target box at
        // both scales.
        EXPECT_EQ(drawn(spear(), c.scale, c.animate), (Lines{"color #ffffffff", c.energy, "color #ffffffff", item}))
            << c.millis << (c.animate ? "" : " still") << " at " << c.scale;
    }
}

TEST_F(EclipseSpear, TheEnergyIsDrawnInWhiteUnderATint)
{
    writeEnergy();
    const ItemPtr tinted = spear();
    tinted->setColor(Color::blue);
    // The tint is set first, then lifted for the energy, set again for the item and finally
    // replaced by the painter's own white.
    EXPECT_EQ(drawn(tinted), (Lines{"color #0000ffff", "color #ffffffff", "texture 60,60-123,123 from 0,0-63,63",
                                    "color #0000ffff", "texture 60,60-123,123 from 0,0-63,63", "color #ffffffff"}));
}

TEST_F(EclipseSpear, NoEnergyWithoutItsImageOrAtAnotherSize)
{
    EXPECT_EQ(drawn(spear()), (Lines{"texture 60,60-123,123 from 0,0-63,63"}));
    // The second draw shows that the missing image is logged once, not at each draw.
    EXPECT_EQ(drawn(spear()), (Lines{"texture 60,60-123,123 from 0,0-63,63"}));
    const std::string logged = onlyLogLine();
    EXPECT_EQ(logged.rfind("ERROR: Unable to load texture '/images/eclipse_spear_energy'", 0), 0u) << logged;

    writeEnergy();
    // With the image written and the cache emptied, an earlier failed load cannot be what keeps
    // the energy away; only the spear's size of one tile is left as the reason.
    g_textures.clearCache();
    loadSpear(1);
    EXPECT_EQ(drawn(spear()), (Lines{"texture 92,92-123,123 from 0,0-31,31"}));
}

} // namespace
