/*
 * Builds the image of one animation phase from a thing's sprites and checks where each frame lies
 * in it. gridOf first picks a grid of 32-pixel cells, then build draws the frames into it and
 * measures them: originRects holds the cell, frameRects the box around the visible pixels, and
 * offsets the distance between the two. Creatures also get outfit masks and spans, and a custom
 * image can take the place of the first phase. Sprites are generated with known colours, so single
 * pixels prove the placement. getTextureIndex is the link between a layer and pattern and its
 * frame number.
 */
#include "game/assets/PhaseImage.h"
#include "game/assets/ThingType.h"
#include "support/GameFixture.h"
#include "support/RecordingPainter.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

// The picture of a phase and the places of its frames, made without the graphics library.
namespace
{

using fixturegen::Picture;
using fixturegen::Rgba;
using Lines = std::vector<std::string>;

constexpr Rgba Clear{0, 0, 0, 0}, Red{255, 0, 0}, Green{0, 255, 0}, Blue{0, 0, 255}, Yellow{255, 255, 0},
    White{255, 255, 255};

// Frame and grid sizes are in cells, not pixels; nullopt stands for a thing that no grid can hold.
struct GridCase {
    Size frameCells;
    int frames;
    std::optional<Size> grid;
};

TEST(PhaseImageGrid, TakesTheSmallestGridThatHoldsTheFrames)
{
    // Grid sides are powers of two up to 32, and so is the room a frame takes. Twenty single cells
    // need 32: 4 by 8 beats 2 by 16 on its sides and 8 by 4 on its width. A frame of three cells
    // takes four, so five need 20 cells and again get 4 by 8. 1025 cells exceed 32 by 32, and a
    // frame wider than 32 or without width has no grid. No frames still give one cell.
    const GridCase cases[] = {
        {{1, 1}, 16, Size(4, 4)},
        {{2, 2}, 1, Size(2, 2)},
        // of equal areas the shorter sides, of those the narrower
        {{1, 1}, 20, Size(4, 8)},
        {{1, 1}, 2, Size(1, 2)},
        {{1, 1}, 0, Size(1, 1)},
        // three columns take four, and a row holds one frame
        {{3, 1}, 5, Size(4, 8)},
        {{17, 1}, 1, Size(32, 1)},
        {{1, 1}, 1024, Size(32, 32)},
        {{32, 32}, 1, Size(32, 32)},
        {{1, 1}, 1025, std::nullopt},
        {{32, 32}, 2, std::nullopt},
        {{33, 1}, 1, std::nullopt},
        {{255, 1}, 1, std::nullopt},
        {{0, 1}, 1, std::nullopt},
    };
    for (const GridCase& c : cases)
        EXPECT_EQ(PhaseImage::gridOf(c.frameCells, c.frames), c.grid) << c.frameCells << " " << c.frames;
}

// a picture transparent but where inside(x, y) holds
Picture painted(Rgba colour, bool (*inside)(int, int))
{
    // inside is a plain function pointer, so a lambda passed for it cannot capture anything.
    Picture picture = fixturegen::solid(Clear);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            if (inside(x, y)) fixturegen::setPixel(picture, x, y, colour);
    return picture;
}

class PhaseImages : public GameFixture
{
protected:
    static Rgba colourAt(const PhaseImage& built, int x, int y)
    {
        const uint8* p = built.image->getPixel(x, y);
        return Rgba{p[0], p[1], p[2], p[3]};
    }
};

TEST_F(PhaseImages, FramesOfPatternsShareOneImage)
{
    fixturegen::Thing thing;
    thing.patternX = thing.patternY = 4;
    thing.withSprites(1);
    std::vector<Picture> sprites;
    // Each frame gets a red of its own, from 0 to 240 in steps of 16, so a frame in the wrong cell
    // shows by its colour.
    for (int i = 0; i < 16; ++i)
        sprites.push_back(fixturegen::solid(Rgba{uint8(i * 16), 0, 0}));
    const ThingType& type = loadThing(thing, ThingCategoryItem, sprites);
    const std::optional<PhaseImage> built = PhaseImage::build(type, 0);
    ASSERT_TRUE(built);
    EXPECT_EQ(built->image->getSize(), Size(128, 128));
    ASSERT_EQ(built->frames.frameRects.size(), 16u);
    EXPECT_TRUE(built->frames.spans.empty());
    EXPECT_FALSE(built->customImage);
    // frame x + 4 y at cell (x, y), each filled with its sprite
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            const size_t frame = size_t(type.getTextureIndex(0, x, y, 0));
            const Rect cell(x * 32, y * 32, Size(32, 32));
            EXPECT_EQ(built->frames.originRects[frame], cell);
            EXPECT_EQ(built->frames.frameRects[frame], cell);
            EXPECT_EQ(built->frames.offsets[frame], Point());
            // Pattern x 3, y 2 is frame 11 with a red of 176. The pixel is taken from the cell's
            // last column, where a frame shifted by one pixel to the left would show.
            EXPECT_EQ(colourAt(*built, x * 32 + 31, y * 32 + 5), (Rgba{uint8((x + 4 * y) * 16), 0, 0}));
        }
}

TEST_F(PhaseImages, TheFirstSpriteIsTheBottomRightOfItsFrame)
{
    fixturegen::Thing thing;
    thing.width = thing.height = 2;
    thing.realSize = 64;
    thing.withSprites(1);
    // Sprites run from right to left and then upwards: red is bottom right, green to its left,
    // blue above red, and yellow top left.
    const ThingType& type = loadThing(
        thing, ThingCategoryItem,
        {fixturegen::solid(Red), fixturegen::solid(Green), fixturegen::solid(Blue), fixturegen::solid(Yellow)});
    const std::optional<PhaseImage> built = PhaseImage::build(type, 0);
    ASSERT_TRUE(built);
    EXPECT_EQ(built->image->getSize(), Size(64, 64));
    EXPECT_EQ(colourAt(*built, 40, 40), Red);
    EXPECT_EQ(colourAt(*built, 8, 40), Green);
    EXPECT_EQ(colourAt(*built, 40, 8), Blue);
    EXPECT_EQ(colourAt(*built, 8, 8), Yellow);
    EXPECT_EQ(built->frames.frameRects, (std::vector<Rect>{Rect(0, 0, Size(64, 64))}));
}

TEST_F(PhaseImages, LaterLayersCoverEarlierOnesInOneFrame)
{
    fixturegen::Thing thing;
    thing.layers = 2;
    thing.phases = 2;
    thing.withSprites(1);
    const Picture corner = painted(Green, [](int x, int y) { return x < 3 && y == 0; });
    // The sprites go layer by layer within a phase: red and corner make the first phase, the blue
    // stripe and an empty sprite the second. The corner is three pixels wide, so (3, 0) still
    // shows the red below it: transparent pixels of a later layer erase nothing.
    const ThingType& type =
        loadThing(thing, ThingCategoryEffect,
                  {fixturegen::solid(Red), corner, painted(Blue, [](int x, int) { return x >= 4 && x < 10; }), {}});
    const std::optional<PhaseImage> first = PhaseImage::build(type, 0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->image->getSize(), Size(32, 32));
    EXPECT_EQ(colourAt(*first, 2, 0), Green);
    EXPECT_EQ(colourAt(*first, 3, 0), Red);
    // the second phase: a box from (4, 0), of the exact size 32
    const std::optional<PhaseImage> second = PhaseImage::build(type, 1);
    ASSERT_TRUE(second);
    // The stripe covers columns 4 to 9 over the full height. Its exact size of 32 therefore comes
    // from the height, the stripe being six pixels wide. A frame number past the last has the size
    // 0.
    EXPECT_EQ(second->frames.frameRects[0], Rect(Point(4, 0), Point(9, 31)));
    EXPECT_EQ(second->frames.offsets[0], Point(4, 0));
    EXPECT_EQ(second->frames.exactSize(0), 32);
    EXPECT_EQ(second->frames.exactSize(1), 0);
}

TEST_F(PhaseImages, ATransparentFrameHasAnEmptyBox)
{
    fixturegen::Thing thing;
    thing.patternX = 2;
    thing.withSprites(1);
    const ThingType& type = loadThing(thing, ThingCategoryItem, {fixturegen::solid(Red), {}});
    const std::optional<PhaseImage> built = PhaseImage::build(type, 0);
    ASSERT_TRUE(built);
    // two frames lie one above the other
    EXPECT_TRUE(built->frames.frameRects[1].isEmpty());
    // The empty box has its corners swapped: left and top are at the last pixel of the cell, right
    // and bottom at the first. Code that takes its width or height must ask isEmpty beforehand.
    EXPECT_EQ(built->frames.frameRects[1], Rect(Point(31, 63), Point(0, 32)));
    EXPECT_EQ(built->frames.originRects[1], Rect(0, 32, Size(32, 32)));
}

// whiteRow lies in the band of the layer's own outfit part and clearRow in the band of another
// part, so a mask that took in the wrong colour fails.
struct MaskCase {
    int textureLayer;
    // rows of the outfit mask picture: yellow 0-7, red 8-15, green 16-23, blue 24-31
    int whiteRow;
    int clearRow;
};

TEST_F(PhaseImages, CreaturesOfTwoLayersGetAMaskPerOutfitPart)
{
    fixturegen::Thing thing;
    thing.layers = 2;
    thing.patternX = 4;
    thing.withSprites(1);
    std::vector<Picture> sprites;
    for (int x = 0; x < 4; ++x) {
        sprites.push_back(fixturegen::solid(Rgba{10, 20, uint8(30 + x)}));
        sprites.push_back(fixturegen::outfitMask());
    }
    const ThingType& type = loadThing(thing, ThingCategoryCreature, sprites);
    // Two layers become five: the picture itself, then one mask for each of the four mask colours.
    // With four patterns that makes 20 frames, which need a grid of 4 by 8 cells, or 128 by 256
    // pixels.
    EXPECT_EQ(type.getTextureLayers(), 5);
    const std::optional<PhaseImage> built = PhaseImage::build(type, 0);
    ASSERT_TRUE(built);
    ASSERT_EQ(built->frames.frameRects.size(), 20u);
    EXPECT_EQ(built->image->getSize(), Size(128, 256));
    const MaskCase cases[] = {{1, 12, 4}, {2, 20, 12}, {3, 28, 20}, {4, 4, 28}};
    for (int x = 0; x < 4; ++x) {
        // The frames are found through getTextureIndex and their cells through originRects, so the
        // checks do not rely on the order in which the layers are laid out.
        const Point cell = built->frames.originRects[size_t(type.getTextureIndex(0, x, 0, 0))].topLeft();
        EXPECT_EQ(colourAt(*built, cell.x + 16, cell.y + 16), (Rgba{10, 20, uint8(30 + x)})) << x;
        for (const MaskCase& c : cases) {
            const Rect mask = built->frames.originRects[size_t(type.getTextureIndex(c.textureLayer, x, 0, 0))];
            SCOPED_TRACE(testing::Message() << "layer " << c.textureLayer << " x " << x);
            EXPECT_EQ(colourAt(*built, mask.left() + 16, mask.top() + c.whiteRow), White);
            EXPECT_EQ(colourAt(*built, mask.left() + 16, mask.top() + c.clearRow), Clear);
            // the mask picture's border columns are transparent
            EXPECT_EQ(colourAt(*built, mask.left(), mask.top() + c.whiteRow), Clear);
        }
    }
}

TEST_F(PhaseImages, CreatureFramesOfTheFirstRowKeepTheirSpans)
{
    fixturegen::Thing thing;
    thing.patternY = 2;
    thing.withSprites(1);
    // a solid triangle below the diagonal with a faint fringe right of it
    Picture triangle = painted(Red, [](int x, int y) { return x <= y; });
    // Ends at row 28, because y + 3 would pass the last column 31 after that.
    for (int y = 0; y < 29; ++y)
        for (int x = y + 1; x <= y + 3; ++x)
            fixturegen::setPixel(triangle, x, y, Rgba{255, 0, 0, 100});
    const ThingType& type = loadThing(thing, ThingCategoryCreature, {triangle, triangle});
    EXPECT_EQ(type.getTextureLayers(), 1);
    const std::optional<PhaseImage> built = PhaseImage::build(type, 0);
    ASSERT_TRUE(built);
    ASSERT_EQ(built->frames.spans.size(), 2u);
    EXPECT_EQ(built->frames.frameRects[0], Rect(0, 0, Size(32, 32)));
    // the rows at 37 ... 87 % of the box's height, rounded
    const CreatureSpans expected = {FrameSpan{0, 11}, FrameSpan{0, 15}, FrameSpan{0, 19}, FrameSpan{0, 23},
                                    FrameSpan{0, 27}};
    // Row y is solid from 0 to y, so the end of a span tells its row: 37 % of 31 is 11.47, hence
    // 11, and 87 % gives 27. Counting the faint fringe would have made the first end 14.
    EXPECT_EQ(built->frames.spans[0], expected);
    // Spans has an entry for each frame, but this one belongs to the second pattern row and keeps
    // its default.
    EXPECT_EQ(built->frames.spans[1], CreatureSpans{});
}

class CustomImages : public PhaseImages
{
protected:
    // a thing of two phases and patterns 2 × 1 (frames one above the other) whose sprites are red,
    // its custom image of the size
    const ThingType& customThing(const Size& imageSize)
    {
        // The image is transparent except for one green pixel, which sets it apart from the red
        // sprites and gives a box of a single pixel.
        ImagePtr custom(new Image(imageSize));
        const uint8 green[4] = {0, 255, 0, 255};
        custom->setPixel(5, 6, green);
        custom->savePNG("/custom.png");
        fixturegen::Thing thing;
        thing.patternX = 2;
        thing.phases = 2;
        thing.withSprites(1);
        const ThingType& type = loadThing(thing, ThingCategoryItem, std::vector<Picture>(4, fixturegen::solid(Red)));
        // 100 is the id under which loadThing puts the thing. The image is named without its
        // extension, and its pixels are read later, when build runs.
        dir.write("custom.qvml", "items\n  100\n    image: /custom\n");
        EXPECT_TRUE(g_things.loadQvml("/custom.qvml"));
        return type;
    }
};

TEST_F(CustomImages, TheFirstPhaseIsTheCustomImage)
{
    const ThingType& type = customThing(Size(32, 64));
    const std::optional<PhaseImage> first = PhaseImage::build(type, 0);
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->customImage);
    EXPECT_EQ(colourAt(*first, 5, 6), Green);
    EXPECT_EQ(colourAt(*first, 5, 40), Clear);
    EXPECT_EQ(first->frames.frameRects[0], Rect(5, 6, Size(1, 1)));
    EXPECT_TRUE(first->frames.frameRects[1].isEmpty());
    // The custom image stands for phase 0 alone; phase 1 is made from the sprites as usual.
    const std::optional<PhaseImage> second = PhaseImage::build(type, 1);
    ASSERT_TRUE(second);
    EXPECT_FALSE(second->customImage);
    EXPECT_EQ(colourAt(*second, 5, 6), Red);
    EXPECT_EQ(colourAt(*second, 5, 40), Red);
    EXPECT_TRUE(logLines().empty());
}

TEST_F(CustomImages, FramesOutsideASmallCustomImageAreEmpty)
{
    const ThingType& type = customThing(Size(40, 20));
    const std::optional<PhaseImage> built = PhaseImage::build(type, 0);
    ASSERT_TRUE(built);
    EXPECT_EQ(built->image->getSize(), Size(40, 20));
    // the first frame's cell as far as the image reaches, the second wholly outside
    EXPECT_EQ(built->frames.originRects, (std::vector<Rect>{Rect(0, 0, Size(32, 20)), Rect()}));
    // A box is measured inside the clipped cell, so the missing twelve rows do no harm. The second
    // cell would start at row 32, below an image of 20 rows, and gets an empty box and the exact
    // size 0.
    EXPECT_EQ(built->frames.frameRects[0], Rect(5, 6, Size(1, 1)));
    EXPECT_TRUE(built->frames.frameRects[1].isEmpty());
    EXPECT_EQ(built->frames.exactSize(1), 0);
}

TEST_F(CustomImages, ACustomImageThatDoesNotLoadLeavesTheSprites)
{
    const ThingType& type = customThing(Size(32, 64));
    // Overwritten after the item has taken the name of the image, so the failure comes in build.
    // The image size would be the same either way; the red pixel tells that the sprites were used.
    dir.write("custom.png", "not a picture");
    const std::optional<PhaseImage> built = PhaseImage::build(type, 0);
    ASSERT_TRUE(built);
    EXPECT_FALSE(built->customImage);
    EXPECT_EQ(built->image->getSize(), Size(32, 64));
    EXPECT_EQ(colourAt(*built, 5, 40), Red);
}

TEST_F(PhaseImages, AThingTooLargeForAnyGridIsSaidOnceAndNeverDrawn)
{
    fixturegen::Thing thing;
    // 255 cells exceed the widest grid of 32, so build has no image to give.
    thing.width = 255;
    thing.realSize = 255;
    thing.withSprites(1);
    ThingType& type = loadThing(thing, ThingCategoryItem, {fixturegen::solid(Red)});
    EXPECT_FALSE(PhaseImage::build(type, 0));
    RecordingPainter painter;
    // Three draws and the questions about the texture after them still leave a single error in the
    // log: the failure is remembered and not repeated for each frame. The painter is in place
    // before the loop, so that a draw call would be caught.
    for (int frame = 0; frame < 3; ++frame)
        type.draw(Point(100, 100), 1.0f, 0, 0, 0, 0, 0);
    EXPECT_EQ(type.getTexture(0), nullptr);
    EXPECT_FALSE(type.hasTexture(0));
    EXPECT_EQ(type.getExactSize(), 0);
    EXPECT_TRUE(painter.take().empty());
    EXPECT_EQ(logLines(), (Lines{"ERROR: thing type 100 phase 0 does not fit the texture grid"}));
}

} // namespace
