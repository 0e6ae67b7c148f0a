/*
 * Draws the information above creatures into a recording painter and compares rectangles, colours
 * and textures with exact pixel values. The fixture loads the name font and two small images; its
 * helpers make a named creature of a given health, draw it at a point and sort the recorded draws
 * into fills and textures. Each kind of bar or tag has a parameterised suite, and single tests
 * cover death, NPC colours, the top edge and a missing image. One feature switch is global, so the
 * fixture puts it back after each test.
 */
#include "game/assets/GameVersions.h"
#include "game/world/LocalPlayer.h"
#include "graphics/TextureManager.h"
#include "support/CaseNames.h"
#include "support/FontFixture.h"
#include "support/RecordingPainter.h"
#include "support/WorldFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

// The name, bars and marks above a creature: what shows at which health, in which colour, where
// the view's edges push them, the second bar of the player and the streamers' tags.
namespace
{

constexpr int Bars = Qrv::DrawFlagBars, Names = Qrv::DrawFlagNames;
const Rect View(0, 0, Size(400, 300));
const Color Orange(uint8(255), uint8(102), uint8(0));
const Color Gray(uint8(96), uint8(96), uint8(96));

class CreatureInformation : public WorldFixtureOn<FontFixture>
{
protected:
    void SetUp() override
    {
        // The base goes first, since the font and the directory written to below come from it.
        WorldFixtureOn<FontFixture>::SetUp();
        importFont(Creature::NameFont, sheetKeys());
        // the skull and the admin tag's frame, told apart by their sizes
        dir.write("skull.png", png(11, 11, [](uint32, uint32) { return ::Rgba{255, 255, 255, 255}; }));
        // Each column has its own blue value, so the columns of the frame can be told apart. Its
        // width of 30 also differs from both tag widths expected below.
        dir.write("images/ui/yrsa_adm_tag.png", png(30, 15, [](uint32 x, uint32) {
                      return ::Rgba{uint8(200), uint8(100), uint8(x), 255};
                  }));
    }
    void TearDown() override
    {
        // The versions object outlives the test, and TearDown runs even after a failed assertion,
        // so the switch cannot leak into the next test.
        g_versions.setFeature(Qrv::GameNoNpcHealthBars, false);
        WorldFixtureOn<FontFixture>::TearDown();
    }

    template <class Kind = Creature> static stdext::shared_object_ptr<Kind> named(const std::string& name, int health)
    {
        const stdext::shared_object_ptr<Kind> creature(new Kind);
        creature->setName(name);
        // The cast keeps 200 as it is, which the cases above 100 need; a value over 255 would
        // wrap.
        creature->setHealthPercent(uint8(health));
        return creature;
    }

    static std::vector<RecordingPainter::Draw> drawn(const CreaturePtr& creature, const Point& point, int flags,
                                                     bool gray = false)
    {
        // A new painter for each call, so the list holds the draws of this one call only.
        RecordingPainter painter;
        creature->drawInformation(point, gray, View, flags);
        return painter.draws();
    }

    // the fills, in order
    static std::vector<RecordingPainter::Draw> fills(const std::vector<RecordingPainter::Draw>& draws)
    {
        // The recorded line starts with the kind of draw; rfind with position 0 matches at the
        // very start and nowhere else.
        std::vector<RecordingPainter::Draw> found;
        for (const RecordingPainter::Draw& draw : draws)
            if (draw.line.rfind("fill", 0) == 0) found.push_back(draw);
        return found;
    }
    static std::vector<RecordingPainter::Draw> textures(const std::vector<RecordingPainter::Draw>& draws)
    {
        std::vector<RecordingPainter::Draw> found;
        for (const RecordingPainter::Draw& draw : draws)
            if (draw.line.rfind("texture", 0) == 0) found.push_back(draw);
        return found;
    }
};

struct HealthCase {
    std::string name;
    int percent;
    // the width of the fill, 0 for none
    int fill;
};

// The share is cut down to whole pixels: 25 * 50 / 100 = 12.5 gives 12, 4 percent gives exactly 1,
// and 3 percent gives 0.75 and so no fill. A health of 200 is held at the full 25.
class HealthBars : public CreatureInformation, public testing::WithParamInterface<HealthCase>
{
};

TEST_P(HealthBars, FillTheirShareOf25Pixels)
{
    const auto fillsOf = fills(drawn(named<Monster>("Rat", GetParam().percent), Point(100, 100), Bars));
    // The frame is drawn even when the fill is empty, hence one fill instead of none.
    ASSERT_EQ(fillsOf.size(), GetParam().fill > 0 ? 2u : 1u);
    // the dark frame, 27 × 4, centred on the point
    EXPECT_EQ(fillsOf[0].rect, Rect(86, 100, Size(27, 4)));
    EXPECT_EQ(fillsOf[0].color, Color::black);
    if (GetParam().fill > 0) {
        // The fill starts one pixel inside the frame on both axes: 27 - 2 = 25 wide at most, and 4
        // - 2 = 2 high.
        EXPECT_EQ(fillsOf[1].rect, Rect(87, 101, Size(GetParam().fill, 2)));
    }
}

INSTANTIATE_TEST_SUITE_P(Creatures, HealthBars,
                         testing::Values(HealthCase{"Full", 100, 25}, HealthCase{"Half", 50, 12},
                                         HealthCase{"FourPercent", 4, 1}, HealthCase{"ThreePercentNone", 3, 0},
                                         HealthCase{"MoreThanTheServerMayStaysInside", 200, 25}),
                         CaseByName());

TEST_F(CreatureInformation, ADeadCreatureShowsNothingNotEvenItsSkull)
{
    const CreaturePtr creature = named<Player>("Someone", 100);
    creature->setSkull(3);
    creature->setSkullTexture("/skull");
    // Flags of 0 ask for neither bar nor name, yet the skull is drawn. This also shows that the
    // emptiness checked next comes from the health and not from a skull that never loaded.
    EXPECT_EQ(textures(drawn(creature, Point(100, 100), 0)).size(), 1u);
    creature->setHealthPercent(0);
    EXPECT_TRUE(drawn(creature, Point(100, 100), Bars | Names).empty());
    // the stored value keeps what the server sent
    creature->setHealthPercent(200);
    EXPECT_EQ(creature->getHealthPercent(), 200);
}

TEST_F(CreatureInformation, AnNpcIsOrangeAndGrayUnderAFloor)
{
    const CreaturePtr npc = named<Npc>("Trader", 100);
    // Index 0 is the black frame, index 1 the fill that carries the creature's colour.
    EXPECT_EQ(fills(drawn(npc, Point(100, 100), Bars))[1].color, Orange);
    EXPECT_EQ(fills(drawn(npc, Point(100, 100), Bars, true))[1].color, Gray);
    // the name in the same colour
    RecordingPainter painter;
    npc->drawInformation(Point(100, 100), true, View, Names);
    // Text leaves its colour set on the painter, so the colour is read from there. Drawing again
    // with the gray flag off must bring orange back on the same painter.
    EXPECT_EQ(painter.getColor(), Gray);
    npc->drawInformation(Point(100, 100), false, View, Names);
    EXPECT_EQ(painter.getColor(), Orange);
}

TEST_F(CreatureInformation, TheFeatureHidesTheBarsOfNpcsOnly)
{
    g_versions.setFeature(Qrv::GameNoNpcHealthBars, true);
    EXPECT_TRUE(fills(drawn(named<Npc>("Trader", 100), Point(100, 100), Bars)).empty());
    EXPECT_EQ(fills(drawn(named<Monster>("Rat", 100), Point(100, 100), Bars)).size(), 2u);
}

TEST_F(CreatureInformation, ANameAtTheTopIsPushedDownWithItsBar)
{
    const CreaturePtr rat = named<Monster>("Rat", 100);
    RecordingPainter painter;
    // With the point at 5 the name would start at 5 - 12 = -7, so it is moved to 0 and the bar to
    // 0 + 12 = 12. At 50 the name starts at 38 and the bar stays at 50.
    rat->drawInformation(Point(100, 5), false, View, Bars | Names);
    // the name's 12 pixels above the point would leave the view: it starts at its top, the bar
    // 12 pixels below
    ASSERT_FALSE(painter.coordsDraws().empty());
    EXPECT_EQ(int(painter.coordsDraws()[0].vertices[1]), 0);
    EXPECT_EQ(fills(painter.draws())[0].rect, Rect(86, 12, Size(27, 4)));
    // lower down nothing moves
    painter.take();
    rat->drawInformation(Point(100, 50), false, View, Bars | Names);
    EXPECT_EQ(int(painter.coordsDraws()[0].vertices[1]), 38);
    EXPECT_EQ(fills(painter.draws())[0].rect, Rect(86, 50, Size(27, 4)));
}

struct SecondBarCase {
    std::string name;
    int value;
    int fill;
};

// A value of 1 is only 0.44 of a pixel but still shows one, unlike the health bar, where a share
// below one pixel shows nothing. Zero leaves the frame alone.
class SecondBars : public CreatureInformation, public testing::WithParamInterface<SecondBarCase>
{
};

TEST_P(SecondBars, FillTheirShareOf44Pixels)
{
    const LocalPlayerPtr player = named<LocalPlayer>("Me", 100);
    player->setSecondStatusBar(GetParam().value);
    // This bar comes with the names flag, not the bars flag; without the latter no health bar
    // mixes into the fills.
    const auto fillsOf = fills(drawn(player, Point(100, 100), Names));
    ASSERT_EQ(fillsOf.size(), GetParam().fill > 0 ? 2u : 1u);
    EXPECT_EQ(fillsOf[0].rect.size(), Size(46, 5));
    EXPECT_EQ(fillsOf[0].color, Color(uint8(12), uint8(24), uint8(43)));
    if (GetParam().fill > 0) {
        EXPECT_EQ(fillsOf[1].rect.size(), Size(GetParam().fill, 3));
    }
}

INSTANTIATE_TEST_SUITE_P(LocalPlayer, SecondBars,
                         testing::Values(SecondBarCase{"One", 1, 1}, SecondBarCase{"Zero", 0, 0},
                                         SecondBarCase{"Half", 50, 22}, SecondBarCase{"Full", 100, 44}),
                         CaseByName());

TEST_F(CreatureInformation, NoSecondBarWithoutAValue)
{
    // A value never set is not the same as 0, which still draws the frame.
    EXPECT_TRUE(fills(drawn(named<LocalPlayer>("Me", 100), Point(100, 100), Names)).empty());
}

struct TagCase {
    std::string name;
    uint8 auraFlags;
    int width;
};

class StreamerTags : public CreatureInformation, public testing::WithParamInterface<TagCase>
{
};

// Without a skull the name starts at 100 - 12 = 88 and the tag ends at 85. With one, the skull's
// row starts at 70 and the tag ends at 67, again 3 above what is below it.
TEST_P(StreamerTags, AreMadeToTheWordAndSitAboveTheSkullRow)
{
    const CreaturePtr player = named<Player>("Streamer", 100);
    player->setAuraFlags(GetParam().auraFlags);
    const auto tags = textures(drawn(player, Point(100, 100), Names));
    ASSERT_EQ(tags.size(), 1u);
    EXPECT_EQ(tags[0].rect.size(), Size(GetParam().width, 15));
    const int nameTop = 100 - 12;
    EXPECT_EQ(tags[0].rect.bottom(), nameTop - 3);
    // with a skull the tag goes above the skull's row, 30 above the bar
    player->setSkull(1);
    player->setSkullTexture("/skull");
    const auto withSkull = textures(drawn(player, Point(100, 100), Names));
    // The tag is drawn first and the skull second, which the two indexes below depend on.
    ASSERT_EQ(withSkull.size(), 2u);
    EXPECT_EQ(withSkull[0].rect.bottom(), 100 - 30 - 3);
    // the skull, at its own size
    EXPECT_EQ(withSkull[1].rect, Rect(91, 70, Size(11, 11)));
}

INSTANTIATE_TEST_SUITE_P(Players, StreamerTags,
                         testing::Values(TagCase{"Twitch", 0x10, 43}, TagCase{"Youtube", 0x20, 49}), CaseByName());

TEST_F(CreatureInformation, AMissingTagFrameLeavesTheTagOut)
{
    // Removed before the player gets the flag that asks for the tag, so the frame is already gone
    // when it is first wanted.
    std::filesystem::remove(dir.path() + "images/ui/yrsa_adm_tag.png");
    const CreaturePtr player = named<Player>("Streamer", 100);
    player->setAuraFlags(0x10);
    EXPECT_TRUE(textures(drawn(player, Point(100, 100), Names)).empty());
    EXPECT_FALSE(player->getNameTagTexture());
}

} // namespace
