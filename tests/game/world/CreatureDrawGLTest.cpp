/*
 * Builds small sprite and type files in memory, dresses creatures in them and checks how they are
 * drawn. Most tests record the draws with a RecordingPainter and use frameOf() to turn a source
 * rect back into a frame, which they compare with getTextureIndex() for the expected layer,
 * direction, addon and riding pattern. The mask tests also read real pixels. Types live in the
 * global g_things, so the files loaded in SetUp decide what each look id means, and the last test
 * loads a smaller file to take some of them away.
 */
#include "foundation/Clock.h"
#include "foundation/RenderProfile.h"
#include "game/assets/LightView.h"
#include "game/world/LocalPlayer.h"
#include "game/world/Map.h"
#include "support/BackBuffer.h"
#include "support/CaseNames.h"
#include "support/DressedCreature.h"
#include "support/GraphicsFixture.h"
#include "support/RecordingPainter.h"
#include "support/SimulatedTime.h"
#include "support/WorldFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Creatures drawn through their outfits: the four masks in the palette's colours, addons, mounts,
// the ghost's opacity, outfits of other categories, the player's light, the widget's fitting, and
// files that lost the types a creature on screen shows.
namespace
{

using fixturegen::Picture;
using fixturegen::Rgba;

// creature looks
constexpr int Dressed = 1, TwoFloors = 2, Horse = 3, Big = 4, OneWay = 5;
// effects
constexpr int SixPhases = 2, Square = 171;

class CreatureDrawing : public WorldFixtureOn<GraphicsFixture>
{
protected:
    void SetUp() override
    {
        WorldFixtureOn<GraphicsFixture>::SetUp();
        // Sprite 1 is plain white and sprite 2 holds the mask bands. look() refers to them by
        // these numbers, counted from 1.
        ASSERT_TRUE(loadSpr({fixturegen::solid(Rgba{255, 255, 255}), fixturegen::outfitMask()},
                            fixturegen::SprLayout{false, true}));
        ASSERT_TRUE(loadDat(things(true), fixturegen::Layout::of(860)));
    }
    void TearDown() override
    {
        g_map.clean();
        // The clock is global and EffectOutfits moves it, so it goes back to 0 for the next test.
        g_clock.update(0);
        WorldFixtureOn<GraphicsFixture>::TearDown();
    }

    // Pattern x holds the directions, y the outfit itself and its two addons, and z the standing
    // and riding forms. Width stands for the height too, so a width of 2 makes a 64-pixel look.
    static fixturegen::Thing look(int layers, int x, int y, int z, int width = 1, int phases = 1)
    {
        fixturegen::Thing thing;
        thing.width = width;
        thing.height = width;
        thing.layers = layers;
        thing.patternX = x;
        thing.patternY = y;
        thing.patternZ = z;
        thing.phases = phases;
        // the base layer white, the second the four bands of the masks
        for (size_t i = 0; i < thing.spriteCount(); ++i)
            thing.sprites.push_back(layers == 2 && i % 2 == 1 ? 2 : 1);
        return thing;
    }

    // With all the looks, or with the dressed one alone, as a smaller file loaded later.
    static fixturegen::DatFile things(bool all)
    {
        fixturegen::DatFile file = items();
        // Ids count from 1 in the order of the list, so the looks must be added in the order of
        // the constants from Dressed to OneWay.
        file.things[1] = {look(2, 4, 3, 1)};
        if (all) {
            file.things[1].push_back(look(1, 4, 1, 2));
            file.things[1].push_back(look(1, 4, 1, 1));
            file.things[1].push_back(look(1, 4, 1, 1, 2));
            file.things[1].push_back(look(1, 1, 1, 1));
        }
        // Effects are filled up to Square because an id is a place in the list. Only SixPhases has
        // more than one phase.
        for (int id = 1; id <= Square; ++id)
            file.things[2].push_back(look(1, 1, 1, 1, 1, id == SixPhases ? 6 : 1));
        return file;
    }

    template <class Kind = Creature> static stdext::shared_object_ptr<Kind> dressed(int lookType, int mount = 0)
    {
        Outfit outfit;
        outfit.setId(lookType);
        outfit.setMount(mount);
        return dressedCreature<Kind>(outfit);
    }

    // the dressed look in the four palette colours of its masks
    static CreaturePtr coloured(int head, int body, int legs, int feet, int addons = 0)
    {
        const CreaturePtr creature = dressed(Dressed);
        Outfit outfit = creature->getOutfit();
        outfit.setHead(head);
        outfit.setBody(body);
        outfit.setLegs(legs);
        outfit.setFeet(feet);
        outfit.setAddons(addons);
        creature->setOutfit(outfit);
        return creature;
    }

    // the frame of the type's phase texture a draw took, -1 for none of its frames
    static int frameOf(const ThingTypePtr& type, int phase, const Rect& source)
    {
        // Without a texture for the phase there are no rects to search, so a type that was not
        // drawn in that phase also gives -1.
        const PhaseTexture* texture = type->getPhaseTexture(phase);
        if (!texture) return -1;
        const std::vector<Rect>& rects = texture->frames.originRects;
        for (size_t i = 0; i < rects.size(); ++i)
            if (rects[i] == source) return int(i);
        return -1;
    }

    static const ThingTypePtr& creatureType(int id)
    {
        return g_things.rawGetThingType(uint16(id), ThingCategoryCreature);
    }

    SimulatedTime time;
};

TEST_F(CreatureDrawing, TheMasksTakeTheirPaletteColours)
{
    // Legs and feet share colour 0, so their bands can be compared with each other without naming
    // the shade.
    const CreaturePtr creature = coloured(94, 19, 0, 0);
    const Rect screen(0, 0, Size(64, 64));
    g_painter->clear(Color::black);
    creature->draw(Point(16, 16), 1.0f, false, nullptr);
    g_painter->flushBatch();
    const ImagePtr image = readBackBuffer(screen);
    for (int i = 0; i < image->getPixelCount(); ++i)
        image->getPixelData()[i * 4 + 3] = 255;
    // bands of 8 rows from the frame's top: head, body, legs, feet; the border columns stay white
    EXPECT_EQ(colourAt(image, 32, 19), (::Rgba{255, 0, 0, 255}));
    EXPECT_EQ(colourAt(image, 32, 27), (::Rgba{218, 218, 218, 255}));
    EXPECT_EQ(colourAt(image, 32, 35), colourAt(image, 32, 43));
    // Column 16 is the left border of the frame, which the masks do not cover.
    EXPECT_EQ(colourAt(image, 16, 20), (::Rgba{255, 255, 255, 255}));
    expectMatchesGolden(image, "outfit-masks", 2);
}

// In the map the four masks of each drawn layer are one draw, and the picture is the one drawn
// outside it.
TEST_F(CreatureDrawing, MasksInTheMapAreOneDrawOfTheSamePicture)
{
    const CreaturePtr creature = coloured(94, 19, 52, 113, 1);
    // Both pictures come from the same steps, and only the map batch around the draw differs.
    const auto drawn = [&](bool inTheMap) {
        g_painter->clear(Color::black);
        if (inTheMap) g_painter->beginMapBatch();
        creature->draw(Point(16, 16), 1.0f, false, nullptr);
        if (inTheMap) g_painter->endMapBatch();
        g_painter->flushBatch();
        return readBackBuffer(Rect(0, 0, Size(64, 64)));
    };
    // Drawn before the profile is switched on, so the count below holds the draws of the map
    // picture alone.
    const ImagePtr alone = drawn(false);
    RenderProfile::g_renderProfile.enabled = true;
    const ImagePtr inTheMap = drawn(true);
    // The pixels must be equal exactly, with no tolerance: merging the masks may not change how
    // they blend.
    EXPECT_EQ(inTheMap->getPixels(), alone->getPixels());
    // the base and the masks of the first addon's layer after the outfit's own
    EXPECT_EQ(RenderProfile::g_renderProfile.stats.spriteDraws, 4u);
    EXPECT_EQ(colourAt(inTheMap, 32, 19), (::Rgba{255, 0, 0, 255}));
}

TEST_F(CreatureDrawing, TheMasksAreMultipliedInTheirColoursAndThePainterIsPutBack)
{
    const CreaturePtr creature = dressed(Dressed);
    RecordingPainter painter;
    creature->draw(Point(100, 100), 2.0f, false, nullptr);
    const std::vector<RecordingPainter::Draw>& draws = painter.draws();
    // The base and its four masks; without addons no other layer is drawn.
    ASSERT_EQ(draws.size(), 5u);
    EXPECT_EQ(draws[0].compositionMode, Painter::CompositionNormal);
    const Outfit& outfit = creature->getOutfit();
    const Color masks[] = {outfit.getHeadColor(), outfit.getBodyColor(), outfit.getLegsColor(), outfit.getFeetColor()};
    // The masks are drawn as head, body, legs and feet, but the texture keeps the head's as layer
    // 4, after body 1, legs 2 and feet 3. Layer 0 is the base.
    const int layers[] = {4, 1, 2, 3};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(draws[i + 1].compositionMode, Painter::CompositionMultiply);
        EXPECT_EQ(draws[i + 1].color, masks[i]);
        EXPECT_EQ(frameOf(creatureType(Dressed), 0, draws[i + 1].source),
                  creatureType(Dressed)->getTextureIndex(layers[i], Qrv::South, 0, 0));
    }
    // The last mask leaves neither its blending mode nor its colour behind, which would tint
    // whatever is drawn next.
    EXPECT_EQ(painter.getCompositionMode(), Painter::CompositionNormal);
    EXPECT_EQ(painter.getColor(), Color::white);
}

// The addon bits of an outfit and the y patterns they should bring, in drawing order.
struct AddonCase {
    std::string name;
    int addons;
    std::vector<int> yPatterns;
};

class CreatureAddons : public CreatureDrawing, public testing::WithParamInterface<AddonCase>
{
};

TEST_P(CreatureAddons, ShowOnlyWithTheirBits)
{
    const CreaturePtr creature = dressed(Dressed);
    Outfit outfit = creature->getOutfit();
    outfit.setAddons(GetParam().addons);
    creature->setOutfit(outfit);
    creature->setDirection(Qrv::NorthEast);
    RecordingPainter painter;
    creature->draw(Point(100, 100), 2.0f, false, nullptr);
    std::vector<int> drawn;
    // Masks are drawn multiplied, so keeping the normal draws leaves one base for each y pattern
    // shown.
    for (const RecordingPainter::Draw& draw : painter.draws())
        if (draw.compositionMode == Painter::CompositionNormal)
            drawn.push_back(frameOf(creatureType(Dressed), 0, draw.source));
    std::vector<int> expected;
    // north-east faces east
    for (int y : GetParam().yPatterns)
        expected.push_back(creatureType(Dressed)->getTextureIndex(0, Qrv::East, y, 0));
    EXPECT_EQ(drawn, expected);
}

// Pattern 0 is the outfit itself and always shows. Bit 1 adds pattern 1 and bit 2 adds pattern 2,
// so the second addon can show without the first.
INSTANTIATE_TEST_SUITE_P(Outfits, CreatureAddons,
                         testing::Values(AddonCase{"None", 0, {0}}, AddonCase{"First", 1, {0, 1}},
                                         AddonCase{"SecondAlone", 2, {0, 2}}, AddonCase{"Both", 3, {0, 1, 2}}),
                         CaseByName());

struct MountCase {
    std::string name;
    int lookType;
    int zPattern;
};

class CreatureMounts : public CreatureDrawing, public testing::WithParamInterface<MountCase>
{
};

// A mounted creature takes z pattern 1, but only from a look that has two of them. The dressed
// look has one, so its rider is drawn in the standing pattern 0.
TEST_P(CreatureMounts, TakeTheRidingPatternWhereTheLookHasOne)
{
    const CreaturePtr creature = dressed(GetParam().lookType, Horse);
    RecordingPainter painter;
    creature->draw(Point(100, 100), 2.0f, false, nullptr);
    // At least two, not exactly: the dressed look adds its four masks after the rider's base.
    ASSERT_GE(painter.draws().size(), 2u);
    // the mount first, then the rider
    EXPECT_EQ(frameOf(creatureType(Horse), 0, painter.draws()[0].source),
              creatureType(Horse)->getTextureIndex(0, Qrv::South, 0, 0));
    EXPECT_EQ(frameOf(creatureType(GetParam().lookType), 0, painter.draws()[1].source),
              creatureType(GetParam().lookType)->getTextureIndex(0, Qrv::South, 0, GetParam().zPattern));
}

INSTANTIATE_TEST_SUITE_P(Outfits, CreatureMounts,
                         testing::Values(MountCase{"OneFloorOfPatterns", Dressed, 0},
                                         MountCase{"TwoFloorsOfPatterns", TwoFloors, 1}),
                         CaseByName());

// The look has a single x pattern, so a direction must not be used as an index without a check.
// InvalidDirection is included for the same reason.
TEST_F(CreatureDrawing, ALookOfOneDirectionShowsItWhereverItFaces)
{
    const CreaturePtr creature = dressed(OneWay);
    RecordingPainter painter;
    for (const Qrv::Direction direction : {Qrv::North, Qrv::East, Qrv::South, Qrv::NorthWest, Qrv::InvalidDirection}) {
        creature->setDirection(direction);
        creature->draw(Point(100, 100), 2.0f, false, nullptr);
        ASSERT_EQ(painter.draws().size(), 1u) << int(direction);
        EXPECT_EQ(frameOf(creatureType(OneWay), 0, painter.draws()[0].source), 0);
        painter.take();
    }
    EXPECT_EQ(creature->getExactSize(), 32);
}

TEST_F(CreatureDrawing, AGhostPlayerFadesButNotItsSquares)
{
    // TwoFloors has one layer and no masks, so the outfit is a single draw and the square can be
    // told from it by its place.
    const LocalPlayerPtr player = dressed<LocalPlayer>(TwoFloors);
    player->setGhostTransparent(true);
    player->showStaticSquare(Color::red);
    RecordingPainter painter;
    player->draw(Point(100, 100), 1.0f, true, nullptr);
    ASSERT_EQ(painter.draws().size(), 2u);
    // The square comes first and at full opacity, so the fading must begin after it and end with
    // the outfit.
    EXPECT_EQ(painter.draws()[0].color, Color::red);
    EXPECT_FLOAT_EQ(painter.draws()[0].opacity, 1.0f);
    EXPECT_FLOAT_EQ(painter.draws()[1].opacity, 0.21f);
    EXPECT_FLOAT_EQ(painter.getOpacity(), 1.0f);

    // another creature is drawn as it is
    const CreaturePtr other = dressed(TwoFloors);
    other->setGhostTransparent(true);
    painter.take();
    other->draw(Point(100, 100), 1.0f, true, nullptr);
    ASSERT_EQ(painter.draws().size(), 1u);
    EXPECT_FLOAT_EQ(painter.draws()[0].opacity, 1.0f);
}

struct PhaseCase {
    std::string name;
    int64 millis;
    bool animate;
    int phase;
};

class EffectOutfits : public CreatureDrawing, public testing::WithParamInterface<PhaseCase>
{
};

// An effect worn as an outfit skips its first and last phase. Of six phases the middle four take
// 500 ms each, a round of 2000: at 1999 ms 1999 / 500 = 3, plus 1, is phase 4, and at 2000 it
// starts again at phase 1. Without animation phase 4 stays.
TEST_P(EffectOutfits, ShowTheirMiddlePhasesHalfASecondEach)
{
    const CreaturePtr creature = dressed(Dressed);
    Outfit outfit;
    outfit.setCategory(ThingCategoryEffect);
    outfit.setAuxId(SixPhases);
    creature->setOutfit(outfit);
    // The clock counts in microseconds.
    g_clock.update(GetParam().millis * 1000);
    RecordingPainter painter;
    creature->draw(Point(100, 100), 1.0f, GetParam().animate, nullptr);
    const ThingTypePtr& effect = g_things.rawGetThingType(SixPhases, ThingCategoryEffect);
    EXPECT_EQ(painter.draws().size(), 1u);
    // A phase gets its texture when it is first drawn, so the one phase that has a texture is the
    // one that was shown.
    for (int phase = 0; phase < 6; ++phase)
        EXPECT_EQ(effect->hasTexture(phase), phase == GetParam().phase) << phase;
}

INSTANTIATE_TEST_SUITE_P(Outfits, EffectOutfits,
                         testing::Values(PhaseCase{"AtTheStart", 0, true, 1}, PhaseCase{"After499", 499, true, 1},
                                         PhaseCase{"After500", 500, true, 2}, PhaseCase{"After1000", 1000, true, 3},
                                         PhaseCase{"After1999", 1999, true, 4},
                                         PhaseCase{"AgainAfter2000", 2000, true, 1},
                                         PhaseCase{"StillShowsTheLast", 700, false, 4}),
                         CaseByName());

TEST_F(CreatureDrawing, ThePlayerSeesAroundItselfUnderground)
{
    const LocalPlayerPtr player = dressed<LocalPlayer>(TwoFloors);
    player->setPosition(Position(100, 100, 8));
    // The map's light is bright here, so the player's light comes from being on floor 8, below the
    // ground, and not from darkness.
    g_map.setLight(Light{250, 215});
    LightView lights;
    RecordingPainter painter;
    player->draw(Point(100, 100), 1.0f, false, &lights);
    ASSERT_EQ(lights.getLightSources().size(), 1u);
    // The light sits in the middle of the player's square, 100 + 16, and reaches three squares of
    // 32 pixels.
    EXPECT_EQ(lights.getLightSources()[0].center, Point(116, 116));
    EXPECT_EQ(lights.getLightSources()[0].radius, 3 * 32);

    // above ground in daylight a player without a light adds none, nor does another creature
    LightView day;
    player->setPosition(Position(100, 100, 7));
    player->draw(Point(100, 100), 1.0f, false, &day);
    dressed(TwoFloors)->draw(Point(100, 100), 1.0f, false, &day);
    EXPECT_TRUE(day.getLightSources().empty());
    // in the dark it does
    g_map.setLight(Light{40, 215});
    player->draw(Point(100, 100), 1.0f, false, &day);
    // The same view was empty a moment ago, so the one source in it comes from the last draw, with
    // the map's light down to 40.
    EXPECT_EQ(day.getLightSources().size(), 1u);
}

TEST_F(CreatureDrawing, TheWidgetFitsALargeOutfitIntoItsRect)
{
    const CreaturePtr creature = dressed(Big);
    // Two cells of 32 pixels on each side. Fitting the look into a rect of 32 therefore scales it
    // by 32 / 64 = 0.5.
    EXPECT_EQ(creature->getExactSize(), 64);
    RecordingPainter painter;
    creature->drawOutfit(Rect(10, 20, Size(32, 32)), true);
    ASSERT_EQ(painter.draws().size(), 1u);
    // the 64-pixel cell at half its size fills the rect about its centre, which for an even side
    // is the pixel left of and above the middle
    EXPECT_EQ(painter.draws()[0].rect, Rect(9, 19, Size(32, 32)));
    // without resizing a 48-pixel frame fits
    painter.take();
    creature->drawOutfit(Rect(10, 20, Size(48, 48)), false);
    ASSERT_EQ(painter.draws().size(), 1u);
    // Here the rect is measured against 48 pixels whatever the look's size, so 48 / 48 leaves the
    // scale at 1 and the 64-pixel look reaches past its rect.
    EXPECT_EQ(painter.draws()[0].rect.size(), Size(64, 64));
    // a reversed rect draws nothing
    painter.take();
    // The right edge, 10, lies left of the left edge, 40, so the rect has no area to fit anything
    // into.
    creature->drawOutfit(Rect(Point(40, 20), Point(10, 50)), true);
    EXPECT_TRUE(painter.draws().empty());
}

TEST_F(CreatureDrawing, TypesGoneFromAReloadedFileDrawNothing)
{
    // The creatures are dressed while their types exist, and the reload then takes looks 2 to 5
    // away beneath them, the mount among them.
    const CreaturePtr rider = dressed(TwoFloors, Horse);
    const CreaturePtr big = dressed(Big);
    Outfit effect;
    effect.setCategory(ThingCategoryEffect);
    effect.setAuxId(Square);
    const CreaturePtr shown = dressed(Dressed);
    shown->setOutfit(effect);
    ASSERT_TRUE(loadDat(things(false), fixturegen::Layout::of(860)));
    RecordingPainter painter;
    for (const CreaturePtr& creature : {rider, big, shown}) {
        creature->draw(Point(100, 100), 1.0f, true, nullptr);
        creature->drawOutfit(Rect(0, 0, Size(32, 32)), true);
    }
    // the effects are still there; the looks and the mount are not
    EXPECT_EQ(painter.draws().size(), 2u);
}

} // namespace
