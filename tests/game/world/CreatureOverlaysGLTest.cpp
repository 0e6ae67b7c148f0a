/*
 * The tests give a creature some state, move the fixture's clock to a chosen millisecond, and then
 * ask hasOverlays or call drawOverlays and compare the draws a RecordingPainter noted. The painter
 * must exist before the draw, and take() empties it between draws. The target aura lives in one
 * global, g_targetAura, so it is ended after each test. Where events due by then matter, the
 * dispatcher is polled once the clock has moved. The last test compares real pixels with a stored
 * picture.
 */
#include "foundation/EventDispatcher.h"
#include "game/world/CreatureVisualsFixture.h"
#include "game/world/IlvraTargetAura.h"
#include "game/world/LocalPlayer.h"
#include "support/CaseNames.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// The pass above everything of a floor: which creatures need it, the target aura over its 1200
// ms, the fire discharge, the effects of the aura bits and the spear's impact.
namespace
{

using Use = RecordingPainter::Draw;

class Overlays : public CreatureVisualsFixture
{
protected:
    void SetUp() override
    {
        CreatureVisualsFixture::SetUp();
        // 8 frames of 80 x 80, 4 a row, each an outline of its own shade
        dir.write("images/eclipse_spear_impact.png", png(320, 160, [](uint32 x, uint32 y) {
                      const uint8 frame = uint8(x / 80 + 4 * (y / 80));
                      const bool edge = x % 80 < 4 || x % 80 >= 76 || y % 80 < 4 || y % 80 >= 76;
                      // The shades tell the frames apart and stay within a byte: frame 7 has red
                      // 60 + 168 = 228 and blue 220 - 140 = 80. Inside the outline alpha is 0, so
                      // what lies beneath an impact still shows.
                      return ::Rgba{uint8(60 + 24 * frame), 40, uint8(220 - 20 * frame), uint8(edge ? 255 : 0)};
                  }));
    }
    void TearDown() override
    {
        // The aura is global and would stay on this test's creature into the next test.
        g_targetAura.terminate();
        CreatureVisualsFixture::TearDown();
    }

    // the phase of the effect a draw took, -1 for another texture
    static int phaseOf(int effect, const Use& use)
    {
        // Textures are compared by address, and the first phase that holds the drawn one is the
        // answer. An effect of no phases gives -1.
        ThingType& type = effectType(effect);
        for (int phase = 0; phase < type.getAnimationPhases(); ++phase)
            if (type.getTexture(phase).get() == use.texture) return phase;
        return -1;
    }
    // the phases of the effect drawn, in order
    static std::vector<int> phasesDrawn(const RecordingPainter& painter, int effect)
    {
        std::vector<int> phases;
        for (const Use& use : painter.draws())
            if (const int phase = phaseOf(effect, use); phase >= 0) phases.push_back(phase);
        return phases;
    }

    // Moves the clock first and polls after, so that events due by then have run before the test
    // draws. The time is absolute, not a step: 500 and then 1500 lets 1000 ms pass between them.
    void runUntil(int64 millis)
    {
        advanceTo(millis);
        g_dispatcher.poll();
    }
};

struct NeedCase {
    std::string name;
    bool player;
    uint8 flags;
    std::function<void(Creature&)> setUp;
    bool needed;
};

class OverlayNeed : public Overlays, public testing::WithParamInterface<NeedCase>
{
};

// State is set at 0 ms and asked for at 100. That separates the discharge of 300 ms, still
// running, from the one of 100 ms, which counts as over at exactly its end.
TEST_P(OverlayNeed, ComesFromHitsAurasAndTheBitsThatDrawAbove)
{
    const CreaturePtr creature = GetParam().player ? CreaturePtr(dressed<Player>(Pet)) : CreaturePtr(dressed(Pet));
    creature->setAuraFlags(GetParam().flags);
    if (GetParam().setUp) GetParam().setUp(*creature);
    advanceTo(100);
    EXPECT_EQ(creature->hasOverlays(), GetParam().needed);
}

const auto spearHit = [](Creature& creature) { creature.markSpearHit(); };

// 0x58 holds 0x40, 0x10 and 0x08. On a creature that is no player the 0x10 makes the other two
// need nothing, though each alone would. A player with the same bits needs the pass, and so does a
// pet hit by the spear.
INSTANTIATE_TEST_SUITE_P(
    Creatures, OverlayNeed,
    testing::Values(
        NeedCase{"Plain", false, 0, nullptr, false}, NeedCase{"FirstElement", false, 0x02, nullptr, true},
        NeedCase{"SecondElementDrawsBelow", false, 0x04, nullptr, false}, NeedCase{"Mark", false, 0x08, nullptr, true},
        NeedCase{"Splash", false, 0x40, nullptr, true}, NeedCase{"APetsBitsAreItsOwn", false, 0x58, nullptr, false},
        NeedCase{"APlayersAreNot", true, 0x58, nullptr, true}, NeedCase{"APetHitBySpear", false, 0x58, spearHit, true},
        NeedCase{"ATarget", false, 0, [](Creature& creature) { g_targetAura.start(CreaturePtr(&creature)); }, true},
        NeedCase{"ADischarge", false, 0, [](Creature& creature) { creature.startFireDischarge(300); }, true},
        NeedCase{"ADischargeOfNoTime", false, 0, [](Creature& creature) { creature.startFireDischarge(0); }, false},
        NeedCase{"AnEndedDischarge", false, 0, [](Creature& creature) { creature.startFireDischarge(100); }, false}),
    CaseByName());

// Four phases over 1200 ms are 300 ms each: 299 is still phase 0, 899 / 300 is 2 and 1199 / 300 is
// 3. The end is exclusive, so at 1200 nothing is left.
TEST_F(Overlays, TheTargetAuraSpreadsItsPhasesOver1200MsAndHoldsTheLast)
{
    const CreaturePtr target = dressed(Pet);
    g_targetAura.start(target);
    RecordingPainter painter;
    std::vector<int> phases;
    // the last of 4 phases from 900 ms
    for (const int64 millis : {0, 299, 300, 899, 900, 1199}) {
        runUntil(millis);
        painter.take();
        target->drawOverlays(Point(100, 100), 1.0f, true);
        const std::vector<int> drawn = phasesDrawn(painter, TargetEffect);
        ASSERT_EQ(drawn.size(), 1u) << millis;
        phases.push_back(drawn[0]);
    }
    EXPECT_EQ(phases, (std::vector<int>{0, 0, 1, 2, 3, 3}));
    // a 1 x 1 effect a half tile up
    EXPECT_EQ(painter.draws()[0].rect.topLeft(), Point(100, 100 - 16));
    runUntil(1200);
    painter.take();
    target->drawOverlays(Point(100, 100), 1.0f, true);
    EXPECT_TRUE(painter.draws().empty());
    EXPECT_FALSE(target->hasOverlays());
}

// The second mark counts from its own start at 500 ms and ends at 1700, not at the first one's
// 1200. At 1500 its age is 1000, and 1000 / 300 gives phase 3.
TEST_F(Overlays, AMarkAgainKeepsTheAuraFor1200MsMore)
{
    const CreaturePtr target = dressed(Pet);
    g_targetAura.start(target);
    runUntil(500);
    g_targetAura.start(target);
    RecordingPainter painter;
    // the first mark's end erased nothing: 1000 ms into the second, its last phase
    runUntil(1500);
    target->drawOverlays(Point(100, 100), 1.0f, true);
    EXPECT_EQ(phasesDrawn(painter, TargetEffect), std::vector<int>{3});
    runUntil(1700);
    EXPECT_FALSE(target->hasOverlays());
}

// The bits 0x58 alone draw nothing on a pet. The hit lets their effects through as long as it
// lasts, here from 980 ms until 1700.
TEST_F(Overlays, APetHitBySpearDrawsTheEffectsOfItsBitsToo)
{
    const CreaturePtr pet = dressed(Pet);
    pet->setAuraFlags(0x58);
    advanceTo(140 * 7);
    pet->markSpearHit();
    RecordingPainter painter;
    pet->drawOverlays(Point(100, 100), 1.0f, true);
    // the mark's phase of the 140-ms tick; the splash in its phases 6 to 10
    EXPECT_EQ(phasesDrawn(painter, MarkEffect), std::vector<int>{7 % MarkPhases});
    // Tick 7 gives 7 % 5 = 2, so the splash is in phase 6 + 2 = 8.
    EXPECT_EQ(phasesDrawn(painter, SplashEffect), std::vector<int>{6 + 7 % 5});
    // still: the first of each
    painter.take();
    pet->drawOverlays(Point(100, 100), 1.0f, false);
    EXPECT_EQ(phasesDrawn(painter, MarkEffect), std::vector<int>{0});
    EXPECT_EQ(phasesDrawn(painter, SplashEffect), std::vector<int>{6});
    // without the hit nothing
    advanceTo(140 * 7 + 720);
    painter.take();
    pet->drawOverlays(Point(100, 100), 1.0f, true);
    EXPECT_TRUE(painter.draws().empty());
}

struct ImpactCase {
    std::string name;
    int64 millis;
    bool animate;
    // -1: nothing
    int frame;
};

class SpearImpact : public Overlays, public testing::WithParamInterface<ImpactCase>
{
};

// Eight frames over 720 ms are 90 ms each: 200 / 90 is frame 2, 450 / 90 frame 5 and 719 / 90
// frame 7. A still map keeps frame 0, yet the impact ends at the same 720 ms.
TEST_P(SpearImpact, PlaysItsEightFramesOrHoldsTheFirstOnAStillMap)
{
    const CreaturePtr creature = dressed(Pet);
    creature->markSpearHit();
    advanceTo(GetParam().millis);
    RecordingPainter painter;
    creature->drawOverlays(Point(100, 100), 2.0f, GetParam().animate);
    if (GetParam().frame < 0) {
        EXPECT_TRUE(painter.draws().empty());
        return;
    }
    ASSERT_EQ(painter.draws().size(), 1u);
    const int frame = GetParam().frame;
    // Frame 5 is 5 % 4 = 1 across and 5 / 4 = 1 down, so its source starts at (80, 80).
    EXPECT_EQ(painter.draws()[0].source, Rect(frame % 4 * 80, frame / 4 * 80, Size(80, 80)));
    // (16, 16) into the tile, its anchor (40, 64) of the frame
    EXPECT_EQ(painter.draws()[0].rect, Rect(100 + 32 - 80, 100 + 32 - 128, Size(160, 160)));
}

INSTANTIATE_TEST_SUITE_P(Times, SpearImpact,
                         testing::Values(ImpactCase{"First", 0, true, 0}, ImpactCase{"Third", 200, true, 2},
                                         ImpactCase{"SecondRow", 450, true, 5}, ImpactCase{"Last", 719, true, 7},
                                         ImpactCase{"Over", 720, true, -1}, ImpactCase{"StillAtOnce", 0, false, 0},
                                         ImpactCase{"StillLater", 500, false, 0},
                                         ImpactCase{"StillOver", 720, false, -1}),
                         CaseByName());

// A duration of 500 ms gives phases of 100 ms here: 99 is still phase 0, 100 is phase 1 and 499 is
// phase 4.
TEST_F(Overlays, TheFireDischargeRunsItsPhasesOverItsDuration)
{
    const CreaturePtr creature = dressed(Pet);
    creature->startFireDischarge(500);
    RecordingPainter painter;
    std::vector<int> phases;
    for (const int64 millis : {0, 99, 100, 499}) {
        advanceTo(millis);
        painter.take();
        creature->drawOverlays(Point(100, 100), 1.0f, true);
        const std::vector<int> drawn = phasesDrawn(painter, FireEffect);
        ASSERT_EQ(drawn.size(), 1u);
        phases.push_back(drawn[0]);
    }
    EXPECT_EQ(phases, (std::vector<int>{0, 0, 1, 4}));
    EXPECT_EQ(painter.draws()[0].rect.topLeft(), Point(132, 132));
}

// At scale 2 the mark lies 2 x 32 = 64 right and down, less the jump. The jump is scaled before it
// is rounded, so one of 10.3 moves the mark by 21 pixels, not 20.
TEST_F(Overlays, FollowTheCreaturesJumpAndHideWithIt)
{
    const CreaturePtr creature = dressed(Pet);
    creature->setAuraFlags(0x08);
    creature->suspendInAir(40, 2000);
    advanceTo(300);
    g_dispatcher.poll();
    const PointF jump = creature->getJumpOffset();
    // Without a jump the place checked below would also fit an overlay that ignored it.
    ASSERT_NE(jump, PointF(0, 0));
    RecordingPainter painter;
    creature->drawOverlays(Point(100, 100), 2.0f, true);
    ASSERT_EQ(painter.draws().size(), 1u);
    EXPECT_EQ(painter.draws()[0].rect.topLeft(),
              Point(100 + 64, 100 + 64) - Point(int(std::round(2 * jump.x)), int(std::round(2 * jump.y))));
    // an invisible monster has none
    Outfit invisible;
    invisible.setCategory(ThingCategoryEffect);
    invisible.setAuxId(13);
    creature->setOutfit(invisible);
    painter.take();
    creature->drawOverlays(Point(100, 100), 2.0f, true);
    EXPECT_TRUE(painter.draws().empty());
}

// Tick 3 shows phase 3, which is in front and drawn by this pass; tick 10 is past the front phases
// and adds nothing. So four calls leave two draws, one for each creature.
TEST_F(Overlays, TheFirstElementsAuraShowsItsFrontFramesHereAndAGhostFaintly)
{
    const CreaturePtr creature = dressed(Pet);
    const LocalPlayerPtr ghost = dressed<LocalPlayer>(Pet);
    ghost->setGhostTransparent(true);
    RecordingPainter painter;
    for (const CreaturePtr& one : {creature, CreaturePtr(ghost)}) {
        one->setAuraFlags(0x02);
        // phases 0 to 9 are in front, the rest behind
        for (const int tick : {3, 10}) {
            // The clock goes back from 1400 to 420 ms when the ghost's turn comes, so both
            // creatures are drawn at the same ticks.
            advanceTo(140 * tick);
            one->drawOverlays(Point(100, 100), 1.0f, true);
        }
    }
    EXPECT_EQ(phasesDrawn(painter, FirstAuraEffect), (std::vector<int>{3, 3}));
    ASSERT_EQ(painter.draws().size(), 2u);
    EXPECT_EQ(painter.draws()[0].rect.topLeft(), Point(115, 114));
    EXPECT_FLOAT_EQ(painter.draws()[0].opacity, 1.0f);
    EXPECT_FLOAT_EQ(painter.draws()[1].opacity, 0.21f);
    EXPECT_FLOAT_EQ(painter.getOpacity(), 1.0f);
}

TEST_F(Overlays, EffectsWithoutPhasesAndDischargesWithoutTimeDrawNoFault)
{
    fixturegen::DatFile file = things();
    // Effect ids start at 1 and the list at 0, hence the id - 1.
    for (const int id : {TargetEffect, MarkEffect, SplashEffect, FireEffect, FirstAuraEffect})
        file.things[2][size_t(id - 1)] = effect(0);
    ASSERT_TRUE(loadDat(file, fixturegen::Layout::of(860)));
    const CreaturePtr creature = dressed(Pet);
    creature->setAuraFlags(0x4A);
    creature->startFireDischarge(0);
    g_targetAura.start(creature);
    // Two zeros could end up as the divisor when a phase is picked: the first creature's discharge
    // has no time, while this one has 1 ms but an effect without phases.
    const CreaturePtr burning = dressed(Pet);
    burning->startFireDischarge(1);
    RecordingPainter painter;
    for (const bool animate : {true, false}) {
        creature->drawOverlays(Point(100, 100), 1.0f, animate);
        burning->drawOverlays(Point(100, 100), 1.0f, animate);
    }
    EXPECT_TRUE(painter.draws().empty());
    EXPECT_FLOAT_EQ(painter.getOpacity(), 1.0f);
}

// At 300 ms the aura is in phase 1 and the impact in frame 300 / 90 = 3, so a change to either
// timing changes the picture. The body is drawn first, as the overlays lie above it.
TEST_F(Overlays, TheTargetAuraAndTheImpactLookRight)
{
    const CreaturePtr target = dressed(Pet);
    target->setAuraFlags(0x08);
    target->markSpearHit();
    g_targetAura.start(target);
    advanceTo(300);
    g_painter->clear(Color::black);
    target->draw(Point(64, 80), 1.0f, true, nullptr);
    target->drawOverlays(Point(64, 80), 1.0f, true);
    expectMatchesGolden(drawnCorner(128), "creature-overlays", 2);
}

} // namespace
