/*
 * Draws creatures into a RecordingPainter and checks which aura frames come before and after the
 * outfit, with their places and opacities. The simulated clock drives everything: at() sets the
 * time, a setter starts an effect at that moment, and a later at() fixes how old it is when draw()
 * runs. One group covers the element auras with their short openings, the other the elemental
 * sheets chosen by a player's mode and vocation. Two tests compare real pixels with stored
 * pictures instead of recorded draws.
 */
#include "game/world/LocalPlayer.h"
#include "support/CaseNames.h"
#include "support/EffectCreatures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The auras of the element bits with their openings, and the elemental sheets of players: which
// frames each pass draws, where, at what opacity, and the sheet's fallback while it is missing.
namespace
{

// tick 12 of 140 ms: the first part's phase 12 lies behind, the second part's phase 4 in front
constexpr int64 AuraFrameMs = 1700;
const Point Dest(100, 100);

class CreatureAuras : public EffectCreatures
{
protected:
    // the opacity of an opening ms into its 420
    static float openingOpacity(int64 ms)
    {
        const float a = std::min({(420.0f - float(ms)) / 220.0f, float(ms) / 100.0f, 1.0f});
        return (3.0f - 2.0f * a) * a * a;
    }
};

// One creature drawn at AuraFrameMs, its aura having been set sinceMs earlier. Each entry of drawn
// is an effect id and a phase, or "outfit"; what stands before "outfit" lies behind the creature
// and what follows lies in front.
struct AuraCase {
    std::string name;
    uint8 flags;
    uint16 auraEffect;
    int64 sinceMs;
    bool animate;
    std::vector<std::string> drawn;
    // the opening that sways beside its aura, 0 for none
    int swaying;
};

class AuraPasses : public CreatureAuras, public testing::WithParamInterface<AuraCase>
{
};

TEST_P(AuraPasses, DrawEachFrameInItsPass)
{
    const AuraCase& c = GetParam();
    const CreaturePtr creature = dressed();
    // The clock is put back before the aura is set, because the age of an opening counts from that
    // call. With 300 ms the aura starts at 1400 and is drawn at 1700.
    at(AuraFrameMs - c.sinceMs);
    creature->setAuraFlags(c.flags);
    creature->setAuraEffect(c.auraEffect);
    at(AuraFrameMs);
    RecordingPainter painter;
    // A painter that is already half transparent shows that an aura multiplies the opacity it
    // finds, and that draw() puts it back afterwards.
    painter.setOpacity(0.5f);
    constexpr float s = 2.0f;
    creature->draw(Dest, s, c.animate, nullptr);
    const std::vector<RecordingPainter::Draw>& draws = painter.draws();
    // The lists must match before the loop, which reads c.drawn by the index of a draw.
    ASSERT_EQ(whatDrew(draws), c.drawn);

    const Point q = Dest + Point(30, 28);
    for (size_t i = 0; i < draws.size(); ++i) {
        const std::string& what = c.drawn[i];
        // The outfit entry carries no id or phase, and std::stoi would throw on it.
        if (what == "outfit") continue;
        const int id = std::stoi(what.substr(0, 4)), phase = std::stoi(what.substr(5));
        const bool opening = id == FirstOpening || id == SecondOpening;
        // phases 4 and 12 sway by 1 pixel
        const Point sway(id == c.swaying ? int(s) : 0, 0);
        EXPECT_EQ(draws[i].rect, placeOf(id, phase, q + sway, s)) << what;
        // A lasting aura keeps the painter's 0.5, while an opening at 300 ms has 0.5 * 0.568 =
        // 0.284.
        EXPECT_FLOAT_EQ(draws[i].opacity, opening ? 0.5f * openingOpacity(c.sinceMs) : 0.5f) << what;
    }
    EXPECT_FLOAT_EQ(painter.getOpacity(), 0.5f);
}

// Flag 2 brings the first element's aura, 4 the second's and 6 both, while 1 holds no element. At
// 500 ms the openings, which last 420, are gone. Without animation the double aura shows phase 8
// in front and nothing behind.
INSTANTIATE_TEST_SUITE_P(
    Auras, AuraPasses,
    testing::Values(
        AuraCase{"DoubleOpening", 6, 1046, 300, true, {"1042/12", "1044/12", "outfit", "1043/4", "1045/4"}, 1044},
        AuraCase{"DoubleOpeningOver", 6, 1046, 500, true, {"1042/12", "outfit", "1043/4"}, 0},
        AuraCase{"DoubleLasting", 6, 1046, 1200, true, {"1042/12", "outfit", "1043/4"}, 0},
        AuraCase{"DoubleStill", 6, 1046, 300, false, {"outfit", "1043/8", "1045/8"}, 0},
        AuraCase{"FirstOpeningSways", 2, 1044, 300, true, {"1042/12", "1044/12", "outfit"}, 1044},
        AuraCase{"SecondOpeningStaysPut", 4, 1045, 300, true, {"1043/12", "1045/12", "outfit"}, 0},
        AuraCase{"FirstAlone", 2, 0, 0, true, {"1042/12", "outfit"}, 0},
        AuraCase{"OpeningJustBegun", 2, 1044, 0, true, {"1042/12", "1044/12", "outfit"}, 1044},
        AuraCase{"NoElement", 1, 0, 0, true, {"outfit"}, 0}),
    CaseByName());

TEST_F(CreatureAuras, ASingleAurasOpeningEndsItsEffectAfter420ms)
{
    const CreaturePtr creature = dressed();
    at(1000);
    creature->setAuraFlags(AuraElementFirst);
    creature->setAuraEffect(FirstOpening);
    RecordingPainter painter;
    // One millisecond short of its 420, the opening is still drawn beside the aura and the outfit.
    at(1419);
    creature->draw(Dest, 1.0f, true, nullptr);
    EXPECT_EQ(creature->getAuraEffect(), FirstOpening);
    EXPECT_EQ(whatDrew(painter.draws()).size(), 3u);
    painter.take();
    at(1420);
    creature->draw(Dest, 1.0f, true, nullptr);
    EXPECT_EQ(creature->getAuraEffect(), 0);
    // 1420 / 140: phase 10, behind
    EXPECT_EQ(whatDrew(painter.draws()), (std::vector<std::string>{"1042/10", "outfit"}));
}

TEST_F(CreatureAuras, TheDoubleAuraTakesItsLastingLookAfter1199ms)
{
    // without effect 1047 the lasting look draws nothing, which tells it from the opening's
    ASSERT_TRUE(loadDat(things(DoubleAuraOpening, -1), fixturegen::Layout::of(860)));
    const CreaturePtr creature = dressed();
    at(500);
    creature->setAuraFlags(AuraElementFirst | AuraElementSecond);
    creature->setAuraEffect(DoubleAuraOpening);
    RecordingPainter painter;
    // 1199 ms after the start the opening's own look still draws; one millisecond later the
    // lasting look takes over.
    at(1699);
    creature->draw(Dest, 1.0f, true, nullptr);
    EXPECT_EQ(whatDrew(painter.draws()), (std::vector<std::string>{"1042/12", "outfit", "1043/4"}));
    painter.take();
    at(1700);
    creature->draw(Dest, 1.0f, true, nullptr);
    EXPECT_EQ(whatDrew(painter.draws()), (std::vector<std::string>{"outfit"}));
    // the effect stays: only the element bits end it
    EXPECT_EQ(creature->getAuraEffect(), DoubleAuraOpening);
}

TEST_F(CreatureAuras, AnOpeningDoubleAuraLooksRight)
{
    const CreaturePtr creature = dressed();
    at(AuraFrameMs - 300);
    creature->setAuraFlags(AuraElementFirst | AuraElementSecond);
    creature->setAuraEffect(DoubleAuraOpening);
    at(AuraFrameMs);
    // red behind the grey creature, blue in front, each under its half-faded opening
    expectMatchesGolden(drawnOnBlack(creature, Point(32, 32), Size(96, 96)), "aura-double-opening", 2);
}

struct SheetCase {
    std::string name;
    uint8 mode;
    uint8 emblem;
    CreatureEffectImages::Picture sheet;
};

class ElementalSheets : public CreatureAuras, public testing::WithParamInterface<SheetCase>
{
};

// The same sheet is drawn before and after the outfit, its back layer first and its front layer
// last. The creature is not animated, so each layer is a single frame.
TEST_P(ElementalSheets, AreChosenByVocationAndMode)
{
    writeImages();
    const auto player = dressed<Player>();
    player->setGifAuraMode(GetParam().mode);
    player->setVocationEmblem(GetParam().emblem);
    RecordingPainter painter;
    player->draw(Dest, 1.0f, false, nullptr);
    const Texture* sheet = imageOf(GetParam().sheet);
    ASSERT_EQ(painter.draws().size(), 3u);
    EXPECT_EQ(painter.draws()[0].texture, sheet);
    EXPECT_EQ(whatDrew(painter.draws()[1]), "outfit");
    EXPECT_EQ(painter.draws()[2].texture, sheet);
}

// Vocations 5 and 6 show the sheets of 1 and 2. Mode 2 picks the redrawn look, and a mode of 7
// falls back to the look of mode 1.
INSTANTIATE_TEST_SUITE_P(
    Sheets, ElementalSheets,
    testing::Values(SheetCase{"Fire", 1, 1, CreatureEffectImages::FireSheet},
                    SheetCase{"Water", 1, 2, CreatureEffectImages::WaterSheet},
                    SheetCase{"Air", 1, 3, CreatureEffectImages::AirSheet},
                    SheetCase{"Earth", 1, 4, CreatureEffectImages::EarthSheet},
                    SheetCase{"FifthVocationIsFire", 1, 5, CreatureEffectImages::FireSheet},
                    SheetCase{"RedrawnFire", 2, 1, CreatureEffectImages::RedrawnFireSheet},
                    SheetCase{"RedrawnWaterOfTheSixth", 2, 6, CreatureEffectImages::RedrawnWaterSheet},
                    SheetCase{"AnyOtherModeIsTheFirstLook", 7, 4, CreatureEffectImages::EarthSheet}),
    CaseByName());

struct SheetFrameCase {
    int64 ms;
    // the frames shown, the second blending in
    std::vector<Rect> back;
    float blend;
};

TEST_F(CreatureAuras, ASheetBlendsEachFrameIntoTheNext)
{
    writeImages();
    const auto player = dressed<Player>();
    // three frames on from the others
    player->setId(19);
    player->setGifAuraMode(1);
    player->setVocationEmblem(1);
    const Size frame(64, 48);
    // Frames last 65 ms and stand eight to a row, sixteen in all. At 1000 ms 15 have passed with
    // 25 ms over; three more for the id make 18, which wraps to frame 2 at x 128, and frame 3
    // blends in by 25 / 65. At 790 ms frame 12 + 3 = 15 ends the second row and blends into frame
    // 0.
    const SheetFrameCase cases[] = {
        {65, {Rect(Point(256, 0), frame)}, 0.0f},
        {1000, {Rect(Point(128, 0), frame), Rect(Point(192, 0), frame)}, 25.0f / 65.0f},
        {790, {Rect(Point(448, 48), frame), Rect(Point(0, 0), frame)}, 10.0f / 65.0f},
    };
    for (const SheetFrameCase& c : cases) {
        at(c.ms);
        RecordingPainter painter;
        painter.setOpacity(0.8f);
        player->draw(Dest, 2.0f, true, nullptr);
        const std::vector<RecordingPainter::Draw>& draws = painter.draws();
        // Each layer draws one frame, or two while blending, with the outfit between the layers: 3
        // draws or 5.
        ASSERT_EQ(draws.size(), 2 * c.back.size() + 1) << c.ms;
        for (size_t i = 0; i < c.back.size(); ++i) {
            const RecordingPainter::Draw& back = draws[i];
            const RecordingPainter::Draw& front = draws[c.back.size() + 1 + i];
            EXPECT_EQ(back.source, c.back[i]) << c.ms;
            // the front layer's frames lie 192 pixels down
            Rect frontSource = c.back[i];
            frontSource.translate(0, 192);
            EXPECT_EQ(front.source, frontSource) << c.ms;
            EXPECT_EQ(back.rect, Rect(68, 80, Size(128, 96))) << c.ms;
            // The two shares add up to 1. At 1000 ms the first frame gets 0.8 * 40 / 65 = 0.49 and
            // the second 0.8 * 25 / 65 = 0.31.
            const float share = c.back.size() == 1 ? 1.0f : i == 0 ? 1.0f - c.blend : c.blend;
            EXPECT_NEAR(back.opacity, 0.8f * share, 1e-5f) << c.ms;
            EXPECT_NEAR(front.opacity, 0.8f * share, 1e-5f) << c.ms;
        }
        EXPECT_FLOAT_EQ(painter.getOpacity(), 0.8f);
    }
}

TEST_F(CreatureAuras, AMissingSheetLeavesTheVocationAuraUntilItIsThere)
{
    const auto player = dressed<Player>();
    player->setAuraFlags(AuraVocation);
    player->setGifAuraMode(1);
    player->setVocationEmblem(1);
    at(10);
    RecordingPainter painter;
    player->draw(Dest, 1.0f, false, nullptr);
    EXPECT_EQ(whatDrew(painter.draws()), (std::vector<std::string>{"outfit", "157/0"}));

    // looked for once a frame: the file is found in the next
    writeImages();
    painter.take();
    // The clock has not moved since the failed search, so this draw still shows the vocation's own
    // aura.
    player->draw(Dest, 1.0f, false, nullptr);
    EXPECT_EQ(whatDrew(painter.draws()), (std::vector<std::string>{"outfit", "157/0"}));
    at(11);
    painter.take();
    player->draw(Dest, 1.0f, false, nullptr);
    const Texture* sheet = imageOf(CreatureEffectImages::FireSheet);
    // Once the sheet is there it replaces the vocation's aura, although the AuraVocation flag is
    // still set.
    ASSERT_EQ(painter.draws().size(), 3u);
    EXPECT_EQ(painter.draws()[0].texture, sheet);
    EXPECT_EQ(painter.draws()[2].texture, sheet);
}

TEST_F(CreatureAuras, OnlyPlayersShowSheets)
{
    // The sheet files are in place, so a sheet that does not show is down to the creature and not
    // to a missing file.
    writeImages();
    const CreaturePtr monster = dressed<Monster>();
    monster->setGifAuraMode(1);
    monster->setVocationEmblem(1);
    const auto noVocation = dressed<Player>();
    noVocation->setGifAuraMode(1);
    const auto noMode = dressed<Player>();
    noMode->setVocationEmblem(2);
    RecordingPainter painter;
    // The three creatures are a monster with both settings, a player without a vocation and a
    // player without a mode.
    for (const CreaturePtr& creature : {monster, CreaturePtr(noVocation.get()), CreaturePtr(noMode.get())}) {
        creature->draw(Dest, 1.0f, true, nullptr);
        EXPECT_EQ(whatDrew(painter.draws()), (std::vector<std::string>{"outfit"}));
        painter.take();
    }
}

TEST_F(CreatureAuras, AFireSheetLooksRight)
{
    writeImages();
    const auto player = dressed<Player>();
    player->setGifAuraMode(1);
    player->setVocationEmblem(1);
    // frame 5 with a third of frame 6
    at(5 * 65 + 22);
    expectMatchesGolden(drawnOnBlack(player, Point(32, 32), Size(96, 96)), "elemental-sheet-fire", 2);
}

} // namespace
