/*
 * Reads clothing colours from the palette by index and checks how an Outfit keeps each index next
 * to its colour. A setter stores the index as given and derives the colour through getColor, and
 * resetClothes puts the indexes back to 0, which is white.
 */
#include "game/assets/Outfit.h"

#include <gtest/gtest.h>

// Outfits and the palette of their clothing colours.
namespace
{

struct PaletteCase {
    int index;
    int r, g, b;
};

TEST(Outfit, PaletteColoursInBytes)
{
    // An index is 19 times the row plus the column. Column 0 is grey: 0, 19 and 114 go from white
    // to dark. 94 is 4 * 19 + 18 and 132 is 6 * 19 + 18, the same red hue in two rows. Outside 0
    // to 132 the answer is white.
    const PaletteCase cases[] = {
        {0, 255, 255, 255},
        {1, 255, 212, 191},
        {18, 255, 191, 191},
        {19, 218, 218, 218},
        {94, 255, 0, 0},
        {114, 36, 36, 36},
        {132, 127, 0, 0},
        {133, 255, 255, 255},
        {500, 255, 255, 255},
        {-1, 255, 255, 255},
        // a row of each saturation: sectors 1 to 4 and the single-precision 0.667
        {22, 191, 191, 143},
        {44, 95, 191, 95},
        {67, 63, 148, 191},
        {71, 148, 63, 191},
    };
    for (const PaletteCase& c : cases) {
        const Color color = Outfit::getColor(c.index);
        EXPECT_EQ(color.r(), c.r) << c.index;
        EXPECT_EQ(color.g(), c.g) << c.index;
        EXPECT_EQ(color.b(), c.b) << c.index;
        EXPECT_EQ(color.a(), 255) << c.index;
    }
}

TEST(Outfit, ANewOutfitIsAWhiteCreatureOfLookType128)
{
    const Outfit outfit;
    EXPECT_EQ(outfit.getCategory(), ThingCategoryCreature);
    EXPECT_EQ(outfit.getId(), 128);
    EXPECT_EQ(outfit.getAuxId(), 0);
    EXPECT_EQ(outfit.getAddons(), 0);
    EXPECT_EQ(outfit.getMount(), 0);
    for (const Color& color :
         {outfit.getHeadColor(), outfit.getBodyColor(), outfit.getLegsColor(), outfit.getFeetColor()})
        EXPECT_EQ(color, Color::white);
    EXPECT_EQ(outfit.getHead() + outfit.getBody() + outfit.getLegs() + outfit.getFeet(), 0);
}

TEST(Outfit, EachClothingIndexSetsItsColourAndResettingClearsThem)
{
    Outfit outfit;
    outfit.setHead(94);
    outfit.setBody(114);
    outfit.setLegs(132);
    outfit.setFeet(200);
    outfit.setMount(368);
    EXPECT_EQ(outfit.getHeadColor(), Outfit::getColor(94));
    EXPECT_EQ(outfit.getBodyColor(), Outfit::getColor(114));
    EXPECT_EQ(outfit.getLegsColor(), Outfit::getColor(132));
    // kept as given, coloured as 0
    EXPECT_EQ(outfit.getFeet(), 200);
    EXPECT_EQ(outfit.getFeetColor(), Color::white);

    // Addons are no part of the clothes and survive the reset, whereas the mount is cleared along
    // with the colours.
    outfit.setAddons(3);
    outfit.resetClothes();
    EXPECT_EQ(outfit.getHead(), 0);
    EXPECT_EQ(outfit.getLegs(), 0);
    EXPECT_EQ(outfit.getMount(), 0);
    EXPECT_EQ(outfit.getLegsColor(), Color::white);
    EXPECT_EQ(outfit.getAddons(), 3);
}

} // namespace
