#include "game/assets/ThingType.h"
#include "support/GameFixture.h"
#include "support/ThrownBy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Every sprite of a thing type written as one picture for scripts.
namespace
{

using fixturegen::Picture;
using fixturegen::Rgba;

class ThingTypeExport : public GameFixture
{
};

struct Placed {
    // the sprite id
    uint8 id;
    int x, y;
};

TEST_F(ThingTypeExport, LaysLayersAndPatternsSideBySideAndPhasesBelow)
{
    // 2 × 1 cells, 2 layers, 2 x patterns and 2 phases: sprite ids 1 to 16 in file order, each
    // a solid colour of its id
    fixturegen::Thing thing;
    thing.width = 2;
    thing.realSize = 64;
    thing.layers = thing.patternX = thing.phases = 2;
    thing.withSprites(1);
    std::vector<Picture> sprites;
    for (int id = 1; id <= 16; ++id)
        sprites.push_back(fixturegen::solid(Rgba{uint8(id), 0, 0}));
    sprites[5] = {};
    const ThingType& type = loadThing(thing, ThingCategoryItem, sprites);
    type.exportImage("/export.png");

    const ImagePtr image = Image::load("/export.png");
    ASSERT_TRUE(image);
    EXPECT_EQ(image->getSize(), Size(256, 64));
    // column 0 right of column 1; the second layer after both x patterns; the second phase below
    const Placed placed[] = {{1, 32, 0}, {2, 0, 0}, {5, 96, 0}, {3, 160, 0}, {7, 224, 0}, {9, 32, 32}, {16, 192, 32}};
    for (const Placed& p : placed)
        EXPECT_EQ(int(image->getPixel(p.x + 16, p.y + 16)[0]), p.id) << int(p.id);
    // an empty sprite leaves its place transparent: id 6 (column 1 of the second x pattern)
    EXPECT_EQ(int(image->getPixel(64 + 16, 16)[3]), 0);
}

TEST_F(ThingTypeExport, RefusesWhatCannotBeAPicture)
{
    EXPECT_EQ(thrownBy([] { g_things.getNullThingType()->exportImage("/null.png"); }),
              "cannot export null thingtype");
    fixturegen::Thing empty;
    empty.patternX = 0;
    ThingType& none = loadThing(empty, ThingCategoryItem, {});
    EXPECT_EQ(thrownBy([&] { none.exportImage("/none.png"); }), "cannot export thingtype without sprites");
    // 3 layers of 255 x patterns are 24480 pixels wide
    fixturegen::Thing wide;
    wide.layers = 3;
    wide.patternX = 255;
    wide.withSprites(1);
    ThingType& large = loadThing(wide, ThingCategoryItem, {fixturegen::solid(Rgba{1, 2, 3})});
    EXPECT_EQ(thrownBy([&] { large.exportImage("/large.png"); }), "cannot export thingtype, image too large");
    EXPECT_FALSE(dir.exists("large.png"));
}

} // namespace
