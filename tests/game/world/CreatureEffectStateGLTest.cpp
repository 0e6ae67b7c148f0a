/*
 * Draws creatures wearing visual effects and checks both the draws a recording painter noted and
 * the state that painter is left in. The fixture's static makers dress a creature, give it visuals
 * and leave the shared clock at the moment to draw, so a draw must follow its maker before the
 * clock moves again. One parameterised suite checks opacity, colour, composition and program
 * around the outfit; another compares the whole list of draws under effect files that lack phases
 * or types. The last test follows one rock thrown over a very long distance.
 */
#include "support/CaseNames.h"
#include "support/EffectCreatures.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// Every visual leaves the painter as it found it, on each of its ways out; and what a file or
// the server may send that makes no sense (effects of no phases or missing, a throw at the far
// end of the map) draws what it can without a fault.
namespace
{

const Point Dest(100, 100);

class CreatureEffectState : public EffectCreatures
{
public:
    // creatures showing one visual or all, the clock at the moment to draw them
    static CreaturePtr doubleAura()
    {
        const CreaturePtr creature = dressed();
        // The clock is set before the effect is given and again before the draw, so the gap
        // between them is the effect's age: here 1700 - 1400 = 300 ms.
        at(1400);
        creature->setAuraFlags(AuraElementFirst | AuraElementSecond);
        creature->setAuraEffect(DoubleAuraOpening);
        at(1700);
        return creature;
    }
    static CreaturePtr firstAuraEnding()
    {
        const CreaturePtr creature = dressed();
        at(1000);
        creature->setAuraFlags(AuraElementFirst);
        creature->setAuraEffect(FirstOpening);
        at(1420);
        return creature;
    }
    static CreaturePtr forge(int count)
    {
        const CreaturePtr creature = dressed();
        creature->setForgeOrbit(count);
        at(1234);
        return creature;
    }
    static CreaturePtr rocks()
    {
        const CreaturePtr creature = dressed();
        at(1000);
        creature->startRockOrbit(3, 2000, true, Position(102, 101, 7));
        at(1200);
        return creature;
    }
    static CreaturePtr frost()
    {
        const auto player = dressed<Player>();
        player->setFrostSetLevel(8);
        at(777);
        // The local pointer is released on return, but the CreaturePtr built from the raw pointer
        // is made first and keeps the player alive. This relies on the reference count living in
        // the object itself.
        return CreaturePtr(player.get());
    }
    static CreaturePtr sheet(uint8 auraFlags)
    {
        const auto player = dressed<Player>();
        player->setAuraFlags(auraFlags);
        player->setGifAuraMode(2);
        player->setVocationEmblem(3);
        at(1013);
        return CreaturePtr(player.get());
    }
    static CreaturePtr water()
    {
        const CreaturePtr creature = dressed();
        at(1000);
        creature->suspendInWater(30, 1500);
        at(1600);
        return creature;
    }
    static CreaturePtr everything()
    {
        const auto player = dressed<Player>();
        at(1000);
        player->setAuraFlags(AuraVocation | AuraElementFirst | AuraElementSecond);
        player->setAuraEffect(DoubleAuraOpening);
        player->setForgeOrbit(9);
        player->startRockOrbit(3, 2000, true, Position(98, 99, 7));
        player->setFrostSetLevel(5);
        player->setGifAuraMode(1);
        player->setVocationEmblem(2);
        player->suspendInWater(30, 1500);
        // Drawn 250 ms after the timed visuals began, well inside the 2000 given to the rocks and
        // the 1500 given to the water, so all of them are still running together.
        at(1250);
        return CreaturePtr(player.get());
    }
};

struct StateCase {
    std::string name;
    bool images;
    // A function rather than a ready creature: the parameters are built when the tests are
    // registered, before a fixture has set up the things and the clock that a creature needs.
    std::function<CreaturePtr()> creature;
    // draws besides the outfit, at least
    size_t visuals;
};

class VisualsPutThePainterBack : public CreatureEffectState, public testing::WithParamInterface<StateCase>
{
};

TEST_P(VisualsPutThePainterBack, AsTheyFoundIt)
{
    // The files must be there before the creature is made and drawn. Without them the same forge
    // orbit has to give only 8 draws instead of 13.
    if (GetParam().images) writeImages();
    const CreaturePtr creature = GetParam().creature();
    // The painter is not handed to draw(), so constructing it here is what makes it the one drawn
    // to.
    RecordingPainter painter;
    // Opacity and composition are set to values other than the usual ones, so that a visual which
    // resets them to defaults instead of restoring them is caught.
    painter.setOpacity(0.6f);
    painter.setCompositionMode(Painter::CompositionAdd);
    creature->draw(Dest, 1.5f, true, nullptr);
    const std::vector<RecordingPainter::Draw>& draws = painter.draws();
    // The extra one is the outfit itself. The count is a lower bound, so a visual may use more
    // draws without failing the case.
    EXPECT_GE(draws.size(), GetParam().visuals + 1);
    bool outfitSeen = false;
    for (const RecordingPainter::Draw& draw : draws) {
        // never more than the opacity given, nor in another composition or program
        EXPECT_LE(draw.opacity, 0.6f + 1e-6f) << draw.line;
        EXPECT_EQ(draw.compositionMode, Painter::CompositionAdd) << draw.line;
        EXPECT_EQ(draw.shaderProgram, nullptr) << draw.line;
        if (whatDrew(draw) != "outfit") continue;
        // what the visuals behind it did is undone
        outfitSeen = true;
        EXPECT_FLOAT_EQ(draw.opacity, 0.6f);
        EXPECT_EQ(draw.color, Color::white);
    }
    // Without this the outfit checks in the loop would pass unnoticed if no outfit had been drawn
    // at all.
    EXPECT_TRUE(outfitSeen);
    EXPECT_EQ(painter.getColor(), Color::white);
    EXPECT_FLOAT_EQ(painter.getOpacity(), 0.6f);
    EXPECT_EQ(painter.getCompositionMode(), Painter::CompositionAdd);
    EXPECT_EQ(painter.getShaderProgram(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Visuals, VisualsPutThePainterBack,
    testing::Values(StateCase{"DoubleAuraOpening", false, [] { return CreatureEffectState::doubleAura(); }, 4},
                    StateCase{"OpeningAtItsEnd", false, [] { return CreatureEffectState::firstAuraEnding(); }, 1},
                    StateCase{"SparklesWithoutStars", false, [] { return CreatureEffectState::forge(9); }, 8},
                    StateCase{"StarsAndSparkles", true, [] { return CreatureEffectState::forge(9); }, 13},
                    StateCase{"RocksWithoutTheirStrip", false, [] { return CreatureEffectState::rocks(); }, 0},
                    StateCase{"RocksAndAThrow", true, [] { return CreatureEffectState::rocks(); }, 5},
                    StateCase{"Frost", false, [] { return CreatureEffectState::frost(); }, 8},
                    StateCase{"SheetBlending", true, [] { return CreatureEffectState::sheet(0); }, 4},
                    StateCase{"SheetMissing", false, [] { return CreatureEffectState::sheet(AuraVocation); }, 1},
                    StateCase{"WaterSuspension", false, [] { return CreatureEffectState::water(); }, 1},
                    StateCase{"Everything", true, [] { return CreatureEffectState::everything(); }, 30}),
    CaseByName());

struct BrokenFileCase {
    std::string name;
    // the last effect of the file, and the phases of the visuals' own (-1: theirs)
    int lastEffect;
    int phases;
    // The draws of all the creatures of the test in one list, in drawing order.
    std::vector<std::string> drawn;
};

class BrokenEffectFiles : public CreatureEffectState, public testing::WithParamInterface<BrokenFileCase>
{
};

TEST_P(BrokenEffectFiles, DrawWhatTheyHave)
{
    // An ASSERT, because with a failed load the rest would be judged against the wrong set of
    // types.
    ASSERT_TRUE(loadDat(things(GetParam().lastEffect, GetParam().phases), fixturegen::Layout::of(860)));
    RecordingPainter painter;
    // The list works because these makers share one type, a function without arguments; forge and
    // sheet take one and would not fit. Four creatures drawn twice make at least eight draws, one
    // outfit each.
    for (const auto& make : {doubleAura, firstAuraEnding, frost, water}) {
        const CreaturePtr creature = make();
        for (const bool animate : {true, false})
            creature->draw(Dest, 1.0f, animate, nullptr);
    }
    EXPECT_EQ(whatDrew(painter.draws()), GetParam().drawn);
}

// In the second case the first aura is drawn behind the outfit and only when animated, while the
// water comes after the outfit in both draws: eight outfits, one aura and two waters, eleven
// entries.
INSTANTIATE_TEST_SUITE_P(Files, BrokenEffectFiles,
                         testing::Values(
                             // phase 0 of a type of no phases draws nothing
                             BrokenFileCase{
                                 "NoPhases",
                                 EffectCreatures::Frost,
                                 0,
                                 {"outfit", "outfit", "outfit", "outfit", "outfit", "outfit", "outfit", "outfit"}},
                             // the double aura, the openings and the frost are not in the file; the first aura and the
                             // water are
                             BrokenFileCase{"EndingBeforeTheirIds",
                                            EffectCreatures::SecondAura,
                                            -1,
                                            {"outfit", "outfit", "1042/10", "outfit", "outfit", "outfit", "outfit",
                                             "outfit", "1020/7", "outfit", "1020/7"}}),
                         CaseByName());

TEST_F(CreatureEffectState, ARockThrownAtTheMapsFarCornerFliesOffScreen)
{
    writeImages();
    const CreaturePtr creature = dressed();
    at(1000);
    // From column 100 to 65535 is 65435 tiles; at 32 pixels a tile, half the way and scale 2 that
    // is 2093920 pixels.
    creature->startRockOrbit(3, 1000, true, Position(65535, 65535, 7));
    at(1140);
    RecordingPainter painter;
    creature->draw(Dest, 2.0f, true, nullptr);
    std::vector<Rect> far;
    for (const RecordingPainter::Draw& draw : painter.draws())
        if (draw.rect.left() > 1000000) far.push_back(draw.rect);
    // the trail and the rock, halfway there
    ASSERT_EQ(far.size(), 2u);
    // The trail is drawn before the rock and lags behind it, so the second rectangle lies farther
    // out.
    EXPECT_GT(far[1].left(), far[0].left());
    // The 200 pixels of tolerance leave room for the draw point and the rock's own offset, which
    // are tiny beside two million.
    EXPECT_NEAR(double(far[1].left()), (65535.0 - 100.0) * 32.0 * 0.5 * 2.0, 200.0);
}

} // namespace
