#include "game/assets/ThingType.h"
#include "support/CaseNames.h"
#include "support/GameFixture.h"
#include "tools/fixturegen/FramePicture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The eyes of an outfit's frame as its thing type finds them: in the picture its sprites make,
// with the addons over it, once per frame.
namespace
{

using fixturegen::FramePicture;
using fixturegen::Picture;
using fixturegen::Rgba;
using Points = std::vector<Point>;

const Rgba Clear{0, 0, 0, 0}, Grey{100, 100, 100}, Skin{200, 150, 110}, Black{0, 0, 0};

// One sprite: a grey body from (4, 2) to (27, 31), which puts the face search above row 19.
FramePicture body(Rgba colour = Grey)
{
    FramePicture frame(1, 1);
    frame.fill(4, 2, 27, 31, colour);
    return frame;
}

// a face of 14 x 7 pixels whose eyes would sit on row 8
FramePicture& face(FramePicture& frame)
{
    return frame.fill(8, 5, 21, 11, Skin);
}

FramePicture headWithEyes(const Points& eyes)
{
    FramePicture frame = body();
    face(frame);
    for (const Point& eye : eyes)
        frame.set(eye.x, eye.y, Black);
    return frame;
}

fixturegen::Thing outfit(int width, int layers, int patternX, int patternY)
{
    fixturegen::Thing thing;
    thing.width = thing.height = width;
    thing.realSize = 32 * width;
    thing.layers = layers;
    thing.patternX = patternX;
    thing.patternY = patternY;
    thing.withSprites(1);
    return thing;
}

// the sprites of the pictures one after the other
std::vector<Picture> spritesOf(std::initializer_list<FramePicture> frames)
{
    std::vector<Picture> sprites;
    for (const FramePicture& frame : frames) {
        const std::vector<Picture> cut = frame.sprites();
        sprites.insert(sprites.end(), cut.begin(), cut.end());
    }
    return sprites;
}

class ThingTypeEyePoints : public GameFixture
{
};

struct DirectionCase {
    std::string name;
    Points darkPoints;
    int direction;
    Points eyes;
};

class EyesByDirection : public ThingTypeEyePoints, public testing::WithParamInterface<DirectionCase>
{
};

// A face in one of four directions; its anchor is (14, 8), facing east (21, 8).
TEST_P(EyesByDirection, AreFoundInTheFramesPicture)
{
    const DirectionCase& c = GetParam();
    std::vector<Picture> sprites = spritesOf({body(), body(), body(), body()});
    sprites[size_t(c.direction)] = headWithEyes(c.darkPoints).sprites()[0];
    ThingType& type = loadThing(outfit(1, 1, 4, 1), ThingCategoryCreature, sprites);
    EXPECT_EQ(type.getFramePixels(0, c.direction, 0, 0), c.eyes);
    EXPECT_TRUE(type.getFramePixels(0, (c.direction + 1) % 4, 0, 0).empty());
}

INSTANTIATE_TEST_SUITE_P(Outfits, EyesByDirection,
                         testing::Values(
                             // the nearer to the anchor first
                             DirectionCase{"SouthBothDarkPointsFourApart", {{11, 8}, {15, 8}}, 2, {{15, 8}, {11, 8}}},
                             DirectionCase{"SouthDarkPointsOneApartOnlyTheFirst", {{13, 7}, {14, 8}}, 2, {{14, 8}}},
                             // of equal distance the first in rows, then columns
                             DirectionCase{"SouthEqualDistancesInScanOrder", {{12, 8}, {16, 8}}, 2, {{12, 8}, {16, 8}}},
                             // the quarters of the face
                             DirectionCase{"SouthWithoutDarkPoints", {}, 2, {{11, 8}, {18, 8}}},
                             DirectionCase{"EastWithoutDarkPointsNearEightyPercent", {}, 1, {{18, 8}}},
                             DirectionCase{"WestWithoutDarkPointsAtTheMiddle", {}, 3, {{14, 8}}}),
                         CaseByName());

TEST_F(ThingTypeEyePoints, AFrameWithoutEyesIsLookedAtOnce)
{
    // nothing opaque enough: no eyes, and the answer is kept
    ThingType& type = loadThing(outfit(1, 1, 2, 1), ThingCategoryCreature,
                                spritesOf({body(Rgba{100, 100, 100, 127}), body(Rgba{100, 100, 100, 127})}));
    const Points& first = type.getFramePixels(0, 0, 0, 0);
    EXPECT_TRUE(first.empty());
    // other sprites under the same thing type: the kept frame stays as it was, a new one is seen
    const FramePicture head = headWithEyes({});
    ASSERT_TRUE(loadSpr(spritesOf({head, head}), fixturegen::SprLayout{false, true}));
    const Points& again = type.getFramePixels(0, 0, 0, 0);
    EXPECT_EQ(&again, &first);
    EXPECT_TRUE(again.empty());
    EXPECT_EQ(type.getFramePixels(0, 1, 0, 0), (Points{{18, 8}}));
}

TEST_F(ThingTypeEyePoints, AddonsAreDrawnOverTheFrameFromTheFirstFileLayerOnly)
{
    // y pattern 1 adds the face, 2 the eyes; the second layer, the outfit's masks, has a face
    // with eyes in every pattern
    FramePicture faceOnly(1, 1), eyesOnly(1, 1);
    face(faceOnly);
    eyesOnly.set(11, 8, Black).set(15, 8, Black);
    const FramePicture masks = headWithEyes({{11, 8}, {15, 8}});
    ThingType& type = loadThing(outfit(1, 2, 1, 3), ThingCategoryCreature,
                                spritesOf({body(), masks, faceOnly, masks, eyesOnly, masks}));
    const struct {
        int addons;
        Points eyes;
    } cases[] = {
        {0, {}},
        {1, {{14, 8}}},
        // facing north only the nearer eye
        {3, {{15, 8}}},
        // eyes without a face are none
        {2, {}},
        // no y pattern for the third addon
        {4, {}},
        {5, {{14, 8}}},
        {-1, {{15, 8}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(type.getFramePixels(0, 0, 0, c.addons), c.eyes) << c.addons;
}

TEST_F(ThingTypeEyePoints, FramesOutOfRangeHaveNone)
{
    // two directions on two floors, each with a face
    fixturegen::Thing thing = outfit(1, 1, 2, 1);
    thing.patternZ = 2;
    thing.withSprites(1);
    const FramePicture head = headWithEyes({});
    ThingType& type = loadThing(thing, ThingCategoryCreature, spritesOf({head, head, head, head}));
    // direction 2 on the first floor would be read as direction 0 on the second
    const struct {
        int phase, direction, zPattern;
    } outside[] = {{0, 2, 0}, {0, -1, 0}, {1, 0, 0}, {-1, 0, 0}, {0, 0, 2}, {0, 0, -1}};
    for (const auto& c : outside)
        EXPECT_TRUE(type.getFramePixels(c.phase, c.direction, c.zPattern, 0).empty())
            << c.phase << " " << c.direction << " " << c.zPattern;
    EXPECT_EQ(type.getFramePixels(0, 0, 1, 0), (Points{{14, 8}}));
    EXPECT_EQ(type.getFramePixels(0, 1, 0, 0), (Points{{18, 8}}));
    EXPECT_TRUE(g_things.getNullThingType()->getFramePixels(0, 0, 0, 0).empty());
}

// A frame of 2 x 2 sprites: a grey body from (10, 10) to (53, 60), a face high on the left
// and one lower across the two bottom sprites, where the faces of the look types 1065 and 1066
// are sought.
TEST_F(ThingTypeEyePoints, TwoLookTypesSeekTheirFaceInAFixedPart)
{
    FramePicture frame(2, 2);
    frame.fill(10, 10, 53, 60, Grey).fill(12, 12, 22, 17, Skin).fill(28, 36, 36, 41, Skin);
    fixturegen::DatFile file;
    file.things[ThingCategoryCreature].assign(1065, outfit(2, 1, 1, 1));
    ASSERT_TRUE(loadDat(file, fixturegen::Layout::of(860)));
    ASSERT_TRUE(loadSpr(frame.sprites(), fixturegen::SprLayout{false, true}));
    EXPECT_EQ(g_things.getThingType(1, ThingCategoryCreature)->getFramePixels(0, 0, 0, 0), (Points{{17, 15}}));
    // the lower face from x 30 on
    EXPECT_EQ(g_things.getThingType(1065, ThingCategoryCreature)->getFramePixels(0, 0, 0, 0), (Points{{33, 39}}));
}

} // namespace
