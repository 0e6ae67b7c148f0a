/*
 * The tests draw a creature with a RecordingPainter in place and sort the draws by the shader
 * program each one used. makeShader provides a program under the name the drawing looks up, and
 * uniformOf reads afterwards what the draw left in its uniforms; a uniform keeps its last value,
 * so with several layers it tells of the last one. Tests that make no program check what is drawn
 * instead: a plain effect, a disc, single pixels or nothing. The built-in glow is compared as real
 * pixels, and one test restarts the graphics without shaders.
 */
#include "game/world/CreatureVisualsFixture.h"
#include "game/world/LocalPlayer.h"
#include "support/CaseNames.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

// The visuals drawn through the scripts' programs and the pet's glow: where their quads lie, what
// their uniforms hold, what each draws without its program, and the painter as it was after them.
namespace
{

using Use = RecordingPainter::Draw;

// Both are bits of the aura flags. The first brings out the eyes and the archer's arrow, the
// second puts a pet's outfit through the program whose index is in bits 5 and 6.
constexpr uint8 Overlays = 0x80, PetOutfit = 0x10;

class ShaderVisuals : public CreatureVisualsFixture
{
protected:
    // the draws of a program, or of none for a null one
    static std::vector<Use> drawnWith(const RecordingPainter& painter, const PainterShaderProgramPtr& shader)
    {
        std::vector<Use> uses;
        // A null program gives a null get(), which is also how a draw without a program is
        // recorded, so one comparison serves both.
        for (const Use& use : painter.draws())
            if (use.shaderProgram == shader.get()) uses.push_back(use);
        return uses;
    }

    // The numbers are the float counts of the uniforms, the same ones the tests hand to uniformOf.
    // Drawing finds the program by this name, and without it armour is left out.
    static PainterShaderProgramPtr armorShader()
    {
        return makeShader("Vorlan Armor Volume", {{"u_ArmorFrame", 4},
                                                  {"u_ArmorTexel", 2},
                                                  {"u_ArmorReveal", 1},
                                                  {"u_ArmorMetal", 1},
                                                  {"u_ArmorRevealRange", 2},
                                                  {"u_EarthGround", 2},
                                                  {"u_ArmorUpper", 4},
                                                  {"u_ArmorLower", 4},
                                                  {"u_ArmorShins", 2}});
    }

    // the frame's box and its texture's size
    static Rect boxOf(int look, int xPattern, int yPattern)
    {
        // frameRects holds the trimmed boxes, unlike originRects, which holds the whole cells. The
        // y pattern picks the layer of the outfit: 0 is the body, 1 the hat.
        const PhaseFrames& frames = framesOf(look);
        return frames.frameRects[size_t(lookType(look).getTextureIndex(0, xPattern, yPattern, 0))];
    }
    static Size textureSize(int look) { return lookType(look).getTexture(0)->getSize(); }
};

// The glow's opacity over its pulse, which the fallback disc adds at 5.8 radians a second.
float pulse(int64 ageMillis)
{
    // Swings between 0.88 - 0.12 = 0.76 and 1. At 220 ms the angle is 5.8 x 0.22 = 1.276, its sine
    // 0.957 and the pulse 0.995.
    return 0.88f + 0.12f * std::sin(5.8f * float(ageMillis) / 1000.0f);
}

struct GlowCase {
    std::string name;
    int64 millis;
    // -1: no glow
    float alpha;
};

class PetGlowFade : public ShaderVisuals, public testing::WithParamInterface<GlowCase>
{
};

// The glow lasts 1000 ms, so its fade-out starts at 350. At 100 ms the alpha is 100 / 220 =
// 0.4545; at 500 the 500 ms left give 500 / 650 = 0.769; at 999 there is 1 / 650 left.
TEST_P(PetGlowFade, FadesInOver220MsAndOutOverTheLast650)
{
    const CreaturePtr pet = dressed(Pet);
    pet->setPetPassive(2, 1000);
    advanceTo(GetParam().millis);
    RecordingPainter painter;
    pet->draw(Point(100, 100), 1.0f, true, nullptr);
    const std::vector<Use> glows = drawnWith(painter, nullptr);
    // the body is the last draw
    ASSERT_FALSE(glows.empty());
    // At age 0 the alpha is 0 and at 1000 the time is up. In both cases the glow must be left out,
    // not drawn at opacity 0, so the body is the one draw.
    if (GetParam().alpha < 0) {
        EXPECT_EQ(glows.size(), 1u);
        return;
    }
    ASSERT_EQ(glows.size(), 2u);
    // The disc's opacity is the fade times the pulse; dividing by the pulse leaves the fade.
    EXPECT_NEAR(glows[0].opacity / pulse(GetParam().millis), GetParam().alpha, 1e-3);
    EXPECT_EQ(glows[0].color, Color::white);
    // over the frame's box of 24 x 30 at (4, 2), its centre at (16, 17)
    EXPECT_EQ(glows[0].rect, Rect(116 - 19, 117 - 22, Size(39, 44)));
    EXPECT_FLOAT_EQ(painter.getOpacity(), 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Ages, PetGlowFade,
                         testing::Values(GlowCase{"AtTheStartNothing", 0, -1}, GlowCase{"After100", 100, 0.4545f},
                                         GlowCase{"After220Whole", 220, 1.0f}, GlowCase{"After500", 500, 0.769f},
                                         GlowCase{"After999", 999, 1.0f / 650}, GlowCase{"After1000Nothing", 1000, -1}),
                         CaseByName());

// From 300 ms the fade-in is over and the end at 12000 is far off, so the opacity is the pulse
// alone. Steps of 7 ms turn its angle by 0.04, fine enough to come within 0.002 of both extremes.
TEST_F(ShaderVisuals, TheFallbackDiscPulsesBetween076And1OfItsAlpha)
{
    const CreaturePtr pet = dressed(Pet);
    pet->setPetPassive(2, 12000);
    float lowest = 2, highest = 0;
    RecordingPainter painter;
    // two turns of the pulse, at whole alpha
    for (int64 millis = 300; millis < 300 + 2 * 1084; millis += 7) {
        advanceTo(millis);
        painter.take();
        pet->draw(Point(100, 100), 1.0f, true, nullptr);
        ASSERT_EQ(painter.draws().size(), 2u);
        lowest = std::min(lowest, painter.draws()[0].opacity);
        highest = std::max(highest, painter.draws()[0].opacity);
    }
    EXPECT_NEAR(lowest, 0.76f, 2e-3);
    EXPECT_NEAR(highest, 1.0f, 2e-3);
    // one turn is 2 pi / 5.8 s
    advanceTo(1000);
    painter.take();
    pet->draw(Point(100, 100), 1.0f, true, nullptr);
    advanceTo(1000 + 1083);
    pet->draw(Point(100, 100), 1.0f, true, nullptr);
    // Nothing was taken between the two draws, so indices 0 and 2 are the glows, 1 and 3 the
    // bodies.
    ASSERT_EQ(painter.draws().size(), 4u);
    EXPECT_NEAR(painter.draws()[0].opacity, painter.draws()[2].opacity, 2e-3);
}

// The glow's centre is 100 + 6 + 16 x 1.6 = 131.6 across and 100 + 6 + 17 x 1.6 = 133.2 down,
// rounded to 132 and 133. Half of its 58 x 68 is then taken off to get the corner.
TEST_F(ShaderVisuals, TheReducedLooksGlowSmallerAndShifted)
{
    const CreaturePtr pet = dressed(Small);
    pet->setPetPassive(3, 2000);
    advanceTo(400);
    RecordingPainter painter;
    pet->draw(Point(100, 100), 2.0f, true, nullptr);
    ASSERT_FALSE(painter.draws().empty());
    // at 0.8: the size offset of a 1 x 1 look at scale 2 is 6, the centre (16, 17) x 1.6
    EXPECT_EQ(painter.draws()[0].rect, Rect(132 - 29, 133 - 34, Size(58, 68)));
}

// No RecordingPainter here, as the program has to run and leave pixels. Element 3 sets u_PetAir to
// 1, and the age is handed over in seconds, 700 ms as 0.7.
TEST_F(ShaderVisuals, TheBuiltInGlowCompilesAndTakesItsAgeAndElement)
{
    const CreaturePtr pet = dressed(Pet);
    pet->setPetPassive(3, 2000);
    advanceTo(700);
    g_painter->clear(Color::black);
    pet->draw(Point(16, 16), 1.0f, true, nullptr);
    const ImagePtr air = drawnCorner(64);
    const PainterShaderProgramPtr glow = g_shaders.getShader("Pet Passive Glow");
    ASSERT_TRUE(glow);
    ASSERT_TRUE(glow->isLinked());
    EXPECT_FLOAT_EQ(uniformOf(glow, "u_PetAge", 1)[0], 0.7f);
    EXPECT_FLOAT_EQ(uniformOf(glow, "u_PetAir", 1)[0], 1.0f);
    EXPECT_EQ(g_painter->getShaderProgram(), nullptr);
    expectMatchesGolden(air, "pet-glow-air", 3);

    // a fire glow where the graphics should not use shaders is the disc
    g_graphics.setShouldUseShaders(false);
    // This glow starts at 700 ms and is drawn at 1400, so the disc is pictured at the same age of
    // 700 ms as the air glow above.
    pet->setPetPassive(2, 2000);
    advanceTo(1400);
    g_painter->clear(Color::black);
    pet->draw(Point(16, 16), 1.0f, true, nullptr);
    const ImagePtr fire = drawnCorner(64);
    // The setting is global, so it is switched back before the comparison and does not reach later
    // tests.
    g_graphics.setShouldUseShaders(true);
    expectMatchesGolden(fire, "pet-glow-fire-disc", 3);
}

// The reveal has reached 1 at 1400 ms; the earth armour below is at 0.5 after 700. Metal stays
// within the outfit's box, so its source is the box itself and it lies exactly over the body.
TEST_F(ShaderVisuals, MetalArmourAtFullRevealHasNoMargins)
{
    const PainterShaderProgramPtr armor = armorShader();
    const CreaturePtr knight = dressed(Pet);
    knight->setArmor(2, 5000);
    advanceTo(1400);
    RecordingPainter painter;
    knight->draw(Point(100, 100), 1.0f, true, nullptr);
    const std::vector<Use> layers = drawnWith(painter, armor);
    ASSERT_EQ(layers.size(), 1u);
    const Rect box = boxOf(Pet, Qrv::South, 0);
    EXPECT_EQ(layers[0].source, box);
    EXPECT_EQ(layers[0].rect, drawnWith(painter, nullptr).back().rect);
    EXPECT_EQ(uniformOf(armor, "u_ArmorMetal", 1), std::vector<float>{1.0f});
    EXPECT_EQ(uniformOf(armor, "u_ArmorReveal", 1), std::vector<float>{1.0f});
    const Size texture = textureSize(Pet);
    // The box is given as fractions of the texture, the coordinates a shader samples with: a left
    // edge of 64 in a texture 256 wide would be 0.25.
    EXPECT_EQ(
        uniformOf(armor, "u_ArmorFrame", 4),
        (std::vector<float>{float(box.left()) / float(texture.width()), float(box.top()) / float(texture.height()),
                            24.0f / float(texture.width()), 30.0f / float(texture.height())}));
    EXPECT_EQ(uniformOf(armor, "u_ArmorTexel", 2),
              (std::vector<float>{1.0f / float(texture.width()), 1.0f / float(texture.height())}));
    EXPECT_EQ(painter.getShaderProgram(), nullptr);
}

// Armour 1 is drawn beyond the outfit, so each layer gets a margin. Source and target grow by the
// same amount and nothing is stretched. The second argument of dressed adds the hat, which makes
// the second layer.
TEST_F(ShaderVisuals, RisingEarthArmourReachesDownToTheFeet)
{
    const PainterShaderProgramPtr armor = armorShader();
    const CreaturePtr knight = dressed(Pet, 1);
    knight->setArmor(1, 5000);
    advanceTo(700);
    RecordingPainter painter;
    knight->draw(Point(100, 100), 1.0f, true, nullptr);
    const std::vector<Use> layers = drawnWith(painter, armor);
    ASSERT_EQ(layers.size(), 2u);
    // the feet: the middle of the body's lowest span, at its bottom (15, 32) of the cell
    const Rect body = boxOf(Pet, Qrv::South, 0), hat = boxOf(Pet, Qrv::South, 1);
    EXPECT_EQ(layers[0].source, Rect(body.left() - 10, body.top() - 10, Size(24 + 20, 30 + 20)));
    // The body's box starts at (4, 2) of the cell and ends at row 2 + 30 = 32, level with the
    // feet, so it has a margin of 10 on each side.
    EXPECT_EQ(layers[0].rect, Rect(104 - 10, 102 - 10, Size(44, 50)));
    // the hat of 12 x 6 at (10, 0) reaches 34 rows down
    EXPECT_EQ(layers[1].source, Rect(hat.left() - 10, hat.top() - 34, Size(12 + 20, 6 + 68)));
    // The hat ends at row 6, 26 rows above the feet. Its margin of 34 is taken above as well as
    // below, which makes 6 + 2 x 34 = 74 rows.
    EXPECT_EQ(layers[1].rect, Rect(110 - 10, 100 - 34, Size(32, 74)));
    EXPECT_EQ(uniformOf(armor, "u_ArmorMetal", 1), std::vector<float>{0.0f});
    EXPECT_EQ(uniformOf(armor, "u_ArmorReveal", 1), std::vector<float>{0.5f});
    // the last layer's: the hat's ground and place in the outfit's rows 0 to 32
    EXPECT_EQ(uniformOf(armor, "u_EarthGround", 2), (std::vector<float>{5.0f, 32.0f}));
    // Both uniforms count from the hat's box at (10, 0): the feet at (15, 32) become (5, 32), and
    // its top is row 0 of 32, so the range starts at 0 and a row is 1 / 32.
    EXPECT_EQ(uniformOf(armor, "u_ArmorRevealRange", 2), (std::vector<float>{0.0f, 1.0f / 32}));
    EXPECT_EQ(uniformOf(armor, "u_ArmorShins", 2), (std::vector<float>{-1.0f, -1.0f}));
}

// The two draws left are the body and the hat.
TEST_F(ShaderVisuals, ArmourWithoutItsProgramIsLeftOut)
{
    const CreaturePtr knight = dressed(Pet, 1);
    knight->setArmor(2, 5000);
    RecordingPainter painter;
    knight->draw(Point(100, 100), 1.0f, true, nullptr);
    EXPECT_EQ(painter.draws().size(), 2u);
}

struct EyesCase {
    std::string name;
    float scale;
    bool shader;
    int side;
};

class Eyes : public ShaderVisuals, public testing::WithParamInterface<EyesCase>
{
};

// The sides are odd, so the eye's own pixel is the middle of its square. They do not shrink in
// step with the scale: 9 at scale 2, 5 at 1 and still 3 at 0.2.
TEST_P(Eyes, AreSquaresOfTheirProgramOrSinglePixels)
{
    const PainterShaderProgramPtr shader = GetParam().shader ? makeShader("Vorlan Eyes", {}) : nullptr;
    const CreaturePtr creature = dressed(Pet);
    creature->setAuraFlags(Overlays);
    const float s = GetParam().scale;
    RecordingPainter painter;
    creature->draw(Point(100, 100), s, true, nullptr);
    const std::vector<Point>& eyes = lookType(Pet).getFramePixels(0, Qrv::South, 0, 0);
    ASSERT_EQ(eyes.size(), 2u);
    std::vector<Rect> drawn;
    // Without the eyes' program both the body and the eyes are recorded with a null one, and the
    // width of 1 tells the eyes apart.
    for (const Use& use : painter.draws())
        if (use.shaderProgram == shader.get() && use.rect.width() == GetParam().side) drawn.push_back(use.rect);
    std::vector<Rect> expected;
    // Half the side, rounded down. An eye at (10, 8) drawn at scale 2 has side 9 and k = 4, so its
    // corner is (100 + 20 - 4, 100 + 16 - 4) = (116, 112).
    const int k = GetParam().side / 2;
    for (const Point& eye : eyes)
        expected.push_back(Rect(Point(100, 100) + eye * s - Point(k, k), Size(GetParam().side, GetParam().side)));
    EXPECT_EQ(drawn, expected);
    EXPECT_EQ(painter.draws().size(), 1 + eyes.size());
    EXPECT_EQ(painter.draws().back().color, Color::white);
}

INSTANTIATE_TEST_SUITE_P(Scales, Eyes,
                         testing::Values(EyesCase{"AtScale1", 1.0f, true, 5}, EyesCase{"AtScale02", 0.2f, true, 3},
                                         EyesCase{"AtScale2", 2.0f, true, 9},
                                         EyesCase{"WithoutTheirProgram", 1.0f, false, 1}),
                         CaseByName());

TEST_F(ShaderVisuals, AProgramThatFailedCountsAsMissing)
{
    LogCapture log;
    // the manager keeps what failed, unlinked: drawing with it would only log the failure again
    EXPECT_FALSE(g_shaders.createFragmentShaderFromCode("Vorlan Eyes", "void main() {"));
    const PainterShaderProgramPtr failed = g_shaders.getShader("Vorlan Eyes");
    ASSERT_TRUE(failed);
    ASSERT_FALSE(failed->isLinked());
    const CreaturePtr creature = dressed(Pet);
    creature->setAuraFlags(Overlays);
    RecordingPainter painter;
    // Counted after the failed compile has had its say, so a further line could come from the draw
    // alone.
    const size_t said = log.all().size();
    creature->draw(Point(100, 100), 1.0f, true, nullptr);
    // the body and two single pixels
    ASSERT_EQ(painter.draws().size(), 3u);
    EXPECT_EQ(painter.draws()[1].rect.size(), Size(1, 1));
    EXPECT_EQ(painter.draws()[2].shaderProgram, nullptr);
    EXPECT_EQ(log.all().size(), said);
}

struct FacingCase {
    std::string name;
    Qrv::Direction direction;
    bool arrow;
    bool eyes;
};

class ArcherFacing : public ShaderVisuals, public testing::WithParamInterface<FacingCase>
{
};

// Both creatures get the same bit and direction and go to one painter. The archer's look brings
// the arrow and the other look the eyes, so one arrow at most and the eye pixels of the Pet look
// are expected.
TEST_P(ArcherFacing, HasTheArrowWhereItsLookHasTheDirectionAndEyesOnlyEastOrSouth)
{
    const PainterShaderProgramPtr arrow = makeShader("Vorlan Arrow", {{"u_ArrowTexel", 2}});
    const PainterShaderProgramPtr eyes = makeShader("Vorlan Eyes", {});
    const CreaturePtr archer = dressed(Archer), other = dressed(Pet);
    RecordingPainter painter;
    for (const CreaturePtr& creature : {archer, other}) {
        creature->setAuraFlags(Overlays);
        creature->setDirection(GetParam().direction);
        creature->draw(Point(100, 100), 1.0f, true, nullptr);
    }
    const std::vector<Use> arrows = drawnWith(painter, arrow);
    // the other look of four directions: facing east one eye, south two
    const int facing = Creature::facingOf(GetParam().direction);
    const size_t seen = lookType(Pet).getFramePixels(0, facing, 0, 0).size();
    // The look has eye pixels in each direction tried, so their absence facing north or west comes
    // from the drawing, not from a look without any.
    EXPECT_GT(seen, 0u);
    EXPECT_EQ(drawnWith(painter, eyes).size(), GetParam().eyes ? seen : 0u);
    if (!GetParam().arrow) {
        EXPECT_TRUE(arrows.empty());
        return;
    }
    ASSERT_EQ(arrows.size(), 1u);
    const PhaseFrames& frames = framesOf(Archer);
    // The whole cell, not the trimmed box: the arrow's offset of (29, 30) counts from the cell's
    // corner, as does its place at (129, 130).
    const Rect& cell = frames.originRects[size_t(lookType(Archer).getTextureIndex(0, facing, 0, 0))];
    EXPECT_EQ(arrows[0].source, Rect(cell.left() + 29, cell.top() + 30, Size(16, 15)));
    EXPECT_EQ(arrows[0].rect, Rect(129, 130, Size(16, 15)));
    const Size texture = textureSize(Archer);
    EXPECT_EQ(uniformOf(arrow, "u_ArrowTexel", 2),
              (std::vector<float>{1.0f / float(texture.width()), 1.0f / float(texture.height())}));
}

// The diagonals turn to east or west first. The archer's look has no pattern for south or west, so
// no arrow is drawn there, while the other look still shows its eyes facing south.
INSTANTIATE_TEST_SUITE_P(Directions, ArcherFacing,
                         testing::Values(FacingCase{"North", Qrv::North, true, false},
                                         FacingCase{"East", Qrv::East, true, true},
                                         FacingCase{"SouthEastFacesEast", Qrv::SouthEast, true, true},
                                         FacingCase{"SouthBeyondTheArchersPatterns", Qrv::South, false, true},
                                         FacingCase{"West", Qrv::West, false, false},
                                         FacingCase{"NorthWestFacesWest", Qrv::NorthWest, false, false}),
                         CaseByName());

// Facing north there are no eyes to draw, so once the arrow drops out the body is the single draw.
TEST_F(ShaderVisuals, AnArrowWithoutItsProgramIsLeftOut)
{
    const CreaturePtr archer = dressed(Archer);
    archer->setAuraFlags(Overlays);
    archer->setDirection(Qrv::North);
    RecordingPainter painter;
    archer->draw(Point(100, 100), 1.0f, true, nullptr);
    EXPECT_EQ(painter.draws().size(), 1u);
}

TEST_F(ShaderVisuals, APetsOutfitTakesTheProgramItsBitsName)
{
    const PainterShaderProgramPtr rainbow = makeShader("Pet Rainbow", {{"u_PetFrame", 4}, {"u_PetFrameSize", 2}});
    const CreaturePtr pet = dressed(Pet, 1);
    // index 2 in bits 5 and 6
    pet->setAuraFlags(PetOutfit | 0x40);
    RecordingPainter painter;
    pet->draw(Point(100, 100), 1.0f, true, nullptr);
    // the body and the hat, each with the program
    ASSERT_EQ(drawnWith(painter, rainbow).size(), 2u);
    // This is the size of the hat, 12 x 6: it is drawn after the body with the same program, so
    // its values are the ones that stay.
    EXPECT_EQ(uniformOf(rainbow, "u_PetFrameSize", 2), (std::vector<float>{12.0f, 6.0f}));
    EXPECT_EQ(painter.getShaderProgram(), nullptr);

    // a player's bits are its own; a missing program draws the outfit plain
    const auto player = dressed<Player>(Pet);
    player->setAuraFlags(PetOutfit | 0x40);
    const CreaturePtr heat = dressed(Pet);
    // 0x60 is index 3, for which this test has made no program. Neither creature wears a hat, so
    // the count below is one plain body each.
    heat->setAuraFlags(PetOutfit | 0x60);
    painter.take();
    player->draw(Point(100, 100), 1.0f, true, nullptr);
    heat->draw(Point(100, 100), 1.0f, true, nullptr);
    EXPECT_EQ(drawnWith(painter, nullptr).size(), 2u);
}

TEST_F(ShaderVisuals, TheAirSuspensionProgramFadesInItsSquareAndStandsInForItsEffect)
{
    const CreaturePtr creature = dressed(Pet);
    creature->suspendInAir(20, 1000);
    advanceTo(80);
    RecordingPainter painter;
    creature->draw(Point(100, 100), 1.0f, true, nullptr);
    // without the programs the effect, in its first phase of 100 ms
    ASSERT_EQ(painter.draws().size(), 2u);
    // At 80 ms the effect is still in phase 80 / 100 = 0. It comes after the body.
    EXPECT_EQ(painter.draws()[1].texture, effectType(AirEffect).getTexture(0).get());

    const PainterShaderProgramPtr front = makeShader("Vorlan Air Suspension", {});
    const PainterShaderProgramPtr back = makeShader("Vorlan Air Suspension Back", {});
    painter.take();
    creature->draw(Point(100, 100), 1.0f, true, nullptr);
    // The order is back, body, front, which puts the creature between the two halves of the
    // suspension.
    ASSERT_EQ(painter.draws().size(), 3u);
    EXPECT_EQ(painter.draws()[0].shaderProgram, back.get());
    EXPECT_EQ(painter.draws()[2].shaderProgram, front.get());
    // The offset is subtracted, so the square rises with the creature. Its centre is (116, 112)
    // less the lift, and half of 108 is 54.
    const Point lift(int(std::round(creature->getJumpOffset().x)), int(std::round(creature->getJumpOffset().y)));
    EXPECT_EQ(painter.draws()[2].rect, Rect(116 - lift.x - 54, 112 - lift.y - 54, Size(108, 108)));
    // 80 of the 160 ms it fades in over
    EXPECT_FLOAT_EQ(painter.draws()[2].opacity, 0.5f);
    EXPECT_FLOAT_EQ(painter.getOpacity(), 1.0f);

    // none in water
    const CreaturePtr swimmer = dressed(Pet);
    swimmer->suspendInWater(20, 1000);
    painter.take();
    swimmer->draw(Point(100, 100), 1.0f, true, nullptr);
    EXPECT_TRUE(drawnWith(painter, front).empty());
}

// A creature with visuals of every kind, each set up by the case.
struct StateCase {
    std::string name;
    std::function<void(Creature&)> setUp;
    bool withPrograms;
};

class PainterState : public ShaderVisuals, public testing::WithParamInterface<StateCase>
{
};

// The visuals change the program, opacity or blending and must put back what they found, not the
// defaults. That is why the painter starts at opacity 0.5, additive and with an outer program: a
// plain reset would fail here.
TEST_P(PainterState, IsWhatItWasAfterEveryVisual)
{
    if (GetParam().withPrograms) {
        armorShader();
        makeShader("Vorlan Eyes", {});
        makeShader("Vorlan Arrow", {{"u_ArrowTexel", 2}});
        makeShader("Vorlan Air Suspension", {});
        makeShader("Vorlan Air Suspension Back", {});
        makeShader("Pet Circle White", {{"u_PetFrame", 4}, {"u_PetFrameSize", 2}});
    }
    const PainterShaderProgramPtr outer = makeShader("outer", {});
    const CreaturePtr creature = dressed(Archer, 1);
    creature->setDirection(Qrv::East);
    GetParam().setUp(*creature);
    advanceTo(300);
    for (const bool shaderPainter : {false, true}) {
        // A RecordingPainter stands in for g_painter while it lives. The first round runs with
        // one, the second with none and so on the real painter, and the pointer drops it at the
        // end of its round.
        std::unique_ptr<RecordingPainter> recording(shaderPainter ? nullptr : new RecordingPainter);
        g_painter->setOpacity(0.5f);
        g_painter->setCompositionMode(Painter::CompositionAdd);
        g_painter->setShaderProgram(outer);
        creature->draw(Point(100, 100), 1.0f, true, nullptr);
        EXPECT_FLOAT_EQ(g_painter->getOpacity(), 0.5f) << shaderPainter;
        EXPECT_EQ(g_painter->getCompositionMode(), Painter::CompositionAdd) << shaderPainter;
        EXPECT_EQ(g_painter->getShaderProgram(), outer.get()) << shaderPainter;
        EXPECT_EQ(g_painter->getColor(), Color::white) << shaderPainter;
        // Put back by hand, so the values set for this round do not leak into the next test
        // through the real painter.
        g_painter->setOpacity(1.0f);
        g_painter->setCompositionMode(Painter::CompositionNormal);
        g_painter->resetShaderProgram();
    }
}

const std::function<void(Creature&)> everything = [](Creature& creature) {
    creature.setAuraFlags(Overlays | PetOutfit);
    creature.setArmor(1, 5000);
    creature.setPetPassive(3, 2000);
    creature.suspendInAir(30, 2000);
};

INSTANTIATE_TEST_SUITE_P(Visuals, PainterState,
                         testing::Values(StateCase{"EveryOneWithItsProgram", everything, true},
                                         StateCase{"EveryOneWithoutItsProgram", everything, false},
                                         StateCase{"MetalArmour",
                                                   [](Creature& creature) { creature.setArmor(2, 5000); }, true},
                                         StateCase{"AGlowOfTheReducedLook",
                                                   [](Creature& creature) {
                                                       // The outfit is changed on a copy and set again, so
                                                       // the id alone differs. This happens before the glow
                                                       // starts, which then belongs to the reduced look.
                                                       Outfit outfit = creature.getOutfit();
                                                       outfit.setId(CreatureVisualsFixture::Small);
                                                       creature.setOutfit(outfit);
                                                       creature.setPetPassive(2, 1000);
                                                   },
                                                   false}),
                         CaseByName());

TEST_F(ShaderVisuals, NothingIsDrawnThroughProgramsTheGraphicsCannotUse)
{
    armorShader();
    makeShader("Vorlan Eyes", {});
    makeShader("Vorlan Air Suspension", {});
    Graphics::DriverOverrides overrides;
    overrides.withoutShaders = true;
    restartGraphics(overrides);
    const CreaturePtr creature = dressed(Pet);
    creature->setAuraFlags(Overlays);
    creature->setArmor(2, 5000);
    creature->suspendInAir(30, 2000);
    advanceTo(300);
    RecordingPainter painter;
    creature->draw(Point(100, 100), 1.0f, true, nullptr);
    // the body, the eyes' single pixels and the suspension's effect
    for (const Use& use : painter.draws())
        EXPECT_EQ(use.shaderProgram, nullptr);
    EXPECT_EQ(painter.draws().size(), 1u + 2u + 1u);
}

} // namespace
