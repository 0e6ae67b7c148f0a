/*
 * Draws a creature with its effects through a painter that records each draw, then compares place,
 * source, opacity and order around the outfit with values worked out by hand. A test dresses a
 * creature, sets the clock, starts the effect, moves the clock on and draws; timed effects count
 * from the clock at their start, so that order matters. The fixture picks one picture's draws out
 * of the record and tells those before the outfit from those after it. A few tests instead read
 * textures back from the driver or compare a rendered image with a stored one.
 */
#include "graphics/Texture.h"
#include "support/BackBuffer.h"
#include "support/CaseNames.h"
#include "support/EffectCreatures.h"
#include "tools/fixturegen/EffectPictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

// What circles and falls around a creature: the forge stars with their sparkles, the earth rocks
// and the one thrown at a target, the frost set, and the water suspension's phases.
namespace
{

// The point handed to each recorded draw, in pixels; expected places are offsets from it. It is
// unrelated to the map squares of the same numbers that the thrown rocks aim at.
const Point Dest(100, 100);

class CreatureOrbits : public EffectCreatures
{
protected:
    // the draws of the pictures of one file, and whether each came before the outfit
    struct Placed {
        // Where the picture lands, in the same pixels as the point the creature is drawn at.
        Rect rect;
        // The part of the picture used, which tells the frame of a strip.
        Rect source;
        float opacity;
        // True while the outfit has not been drawn yet, so the outfit covers this draw.
        bool behind;
        // Tells the pictures apart when several were asked for at once, as with whole and half
        // stars.
        const Texture* texture;
    };
    // Keeps the painter's order, so an index in the result is also a place in the drawing order.
    // Draws of other textures are dropped, but the outfit among them still switches the flag: for
    // star, outfit, star the result is one behind and one in front.
    static std::vector<Placed> drawsOf(const RecordingPainter& painter,
                                       const std::vector<CreatureEffectImages::Picture>& pictures)
    {
        std::vector<const Texture*> textures;
        for (const CreatureEffectImages::Picture picture : pictures)
            textures.push_back(imageOf(picture));
        std::vector<Placed> placed;
        bool behind = true;
        for (const RecordingPainter::Draw& draw : painter.draws()) {
            // Stays false from the first outfit draw on. Without an outfit in the record every
            // draw would count as behind, so the creature has to be dressed.
            if (whatDrew(draw) == "outfit") behind = false;
            if (std::find(textures.begin(), textures.end(), draw.texture) != textures.end())
                placed.push_back({draw.rect, draw.source, draw.opacity, behind, draw.texture});
        }
        return placed;
    }
    // the texture's pixels as the driver holds them
    static ImagePtr readBackOf(const TexturePtr& texture)
    {
        // The size the driver holds may exceed the picture's, and glGetTexImage writes the whole
        // level, so the buffer is sized by it; one of the picture's size could be overrun.
        const Size size = texture->getGLSize();
        std::vector<uint8> pixels(size_t(size.width()) * size_t(size.height()) * 4);
        texture->bind();
        // Rows follow each other without padding, which the row offsets below rely on.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        const ImagePtr image(new Image(texture->getSize()));
        // Copied row by row because the two widths may differ: for a picture 54 wide in a texture
        // 64 wide, row 1 would start at byte 256 of the buffer but at byte 216 of the image.
        for (int y = 0; y < image->getHeight(); ++y)
            std::copy_n(&pixels[size_t(y) * size.width() * 4], size_t(image->getWidth()) * 4, image->getPixel(0, y));
        return image;
    }
    static std::vector<Placed> rocksOf(const RecordingPainter& painter)
    {
        return drawsOf(painter, {CreatureEffectImages::EarthRocks});
    }
};

// One expected star: its top left corner as an offset from the ring's centre, whether it uses the
// half picture, and whether the outfit covers it.
struct StarAt {
    int x;
    int y;
    bool half;
    bool behind;
};

struct ForgeCase {
    std::string name;
    // Counted in half stars: 5 gives two whole and one half, 22 gives eleven whole, 20 gives ten.
    int count;
    // Listed in their order around the ring, not in drawing order; the test sorts them into that.
    std::vector<StarAt> stars;
};

class ForgeOrbits : public CreatureOrbits, public testing::WithParamInterface<ForgeCase>
{
};

// The stars are expected although the draw is told not to animate, unlike the rocks, which vanish
// then.
TEST_P(ForgeOrbits, CircleInTheirCountAndRadii)
{
    writeImages();
    const CreaturePtr creature = dressed();
    creature->setForgeOrbit(GetParam().count);
    at(100);
    RecordingPainter painter;
    creature->draw(Dest, 1.0f, false, nullptr);
    const std::vector<Placed> drawn = drawsOf(painter, {CreatureEffectImages::StarOn, CreatureEffectImages::StarHalf});
    // behind first, in order, then in front
    std::vector<StarAt> expected;
    // For the count of 5 this turns the listed order into (-12, -15), then (13, -4) and (-19, 1).
    for (const bool behind : {true, false})
        for (const StarAt& star : GetParam().stars)
            if (star.behind == behind) expected.push_back(star);
    // Stops the test on a mismatch, as the loop below indexes both lists by the same number.
    ASSERT_EQ(drawn.size(), expected.size());
    const Texture* half = imageOf(CreatureEffectImages::StarHalf);
    // For the count of 5 the first draw is the half star behind, its corner at (100 + 14 - 12, 100
    // + 9 - 15) = (102, 94).
    for (size_t i = 0; i < drawn.size(); ++i) {
        // from the ring's centre 14 right and 9 down of the creature's point
        EXPECT_EQ(drawn[i].rect, Rect(Dest + Point(14, 9) + Point(expected[i].x, expected[i].y), Size(13, 13))) << i;
        EXPECT_EQ(drawn[i].behind, expected[i].behind) << i;
        EXPECT_EQ(drawn[i].texture == half, expected[i].half) << i;
    }
}

// 100 ms into the cycle; above 10 stars the even ones take the wider radius of 25
INSTANTIATE_TEST_SUITE_P(
    Forge, ForgeOrbits,
    testing::Values(ForgeCase{"FiveIsThreeTheLastHalf",
                              5,
                              {{13, -4, false, false}, {-19, 1, false, false}, {-12, -15, true, true}}},
                    ForgeCase{"TwentyTwoAlternateRadii",
                              22,
                              {{18, -4, false, false},
                               {8, 0, false, false},
                               {0, 3, false, false},
                               {-12, 2, false, false},
                               {-26, -1, false, false},
                               {-25, -5, false, false},
                               {-28, -10, false, true},
                               {-15, -14, false, true},
                               {-4, -15, false, true},
                               {5, -13, false, true},
                               {17, -9, false, true}}},
                    ForgeCase{"TwentyKeepOneRadius",
                              20,
                              {{13, -4, false, false},
                               {7, 1, false, false},
                               {-4, 3, false, false},
                               {-15, 2, false, false},
                               {-23, -2, false, false},
                               {-25, -8, false, true},
                               {-19, -13, false, true},
                               {-8, -15, false, true},
                               {3, -14, false, true},
                               {11, -10, false, true}}},
                    ForgeCase{"NoneAtZero", 0, {}}),
    CaseByName());

// The star pictures are deliberately not written here, so the sparkles have to appear without
// them; their own picture does not come from those files.
TEST_F(CreatureOrbits, ForgeSparklesRiseAndFade)
{
    const CreaturePtr creature = dressed();
    creature->setForgeOrbit(5);
    at(100);
    RecordingPainter painter;
    painter.setOpacity(0.5f);
    creature->draw(Dest, 1.0f, false, nullptr);
    // the stars are missing: the outfit and the sparkles alone
    const Texture* sparkleTexture = g_creatureEffectImages.getSparkles().get();
    std::vector<RecordingPainter::Draw> sparkles;
    for (const RecordingPainter::Draw& draw : painter.draws())
        if (draw.texture == sparkleTexture) sparkles.push_back(draw);
    // The one draw besides the sparkles is the outfit, so no star was drawn in any other way.
    ASSERT_EQ(painter.draws().size(), sparkles.size() + 1);
    // three stars: sparkles 0 to 6, three of them behind
    ASSERT_EQ(sparkles.size(), 7u);
    for (const RecordingPainter::Draw& sparkle : sparkles) {
        EXPECT_EQ(sparkle.rect.size(), Size(2, 2));
        // their fading is the picture's: all at the opacity given, in one batch
        EXPECT_FLOAT_EQ(sparkle.opacity, 0.5f);
        EXPECT_EQ(sparkle.color, Color::white);
    }
    // the first two in front: a tenth of its life gone at alpha 0.3375, and 0.273 of it at 0.545
    const Point center = Dest + Point(14, 9);
    // Indices 0 to 2 went behind the outfit, so 3 is the first in front. Its corner is (114 + 13,
    // 109 + 1) = (127, 110).
    EXPECT_EQ(sparkles[3].rect.topLeft(), center + Point(13, 1));
    // The alpha is chosen by the cell of the picture, not by the painter's opacity: the fainter
    // sparkle takes level 21, the stronger one level 34.
    EXPECT_EQ(sparkles[3].source, CreatureEffectImages::sparkleSource(21));
    EXPECT_EQ(sparkles[4].rect.topLeft(), center + Point(-13, 2));
    EXPECT_EQ(sparkles[4].source, CreatureEffectImages::sparkleSource(34));
    // The draw has to hand the painter back with the colour and opacity it came with, or whatever
    // is drawn next would be tinted or faded.
    EXPECT_EQ(painter.getColor(), Color::white);
    EXPECT_FLOAT_EQ(painter.getOpacity(), 0.5f);
}

// The picture is a row of cells 4 by 4, one for each alpha level, and a sparkle uses the 2 by 2 in
// the middle of its cell. The border carries the same colour and alpha, so sampling at the edge of
// a sparkle does not pick up the next level.
TEST_F(CreatureOrbits, TheSparklesPictureHoldsItsAlphasInOrder)
{
    const ImagePtr pixels = readBackOf(g_creatureEffectImages.getSparkles());
    ASSERT_EQ(pixels->getSize(), Size(CreatureEffectImages::SparkleLevels * 4, 4));
    // Both ends of the range, the level next to the lowest, and the two levels the sparkle test
    // expects.
    for (const int level : {0, 1, 21, 34, CreatureEffectImages::SparkleLevels - 1}) {
        const Rect source = CreatureEffectImages::sparkleSource(level);
        // the middle and the cell around it alike
        for (const Point& p : {source.topLeft(), source.bottomRight(), source.topLeft() - Point(1, 1)}) {
            const uint8* pixel = pixels->getPixel(p.x, p.y);
            EXPECT_EQ(int(pixel[0]), 242) << level;
            EXPECT_EQ(int(pixel[1]), 191) << level;
            EXPECT_EQ(int(pixel[2]), 104) << level;
            // Alpha grows evenly from 0 at the first level to 255 at the last, rounded down. The
            // colour stays the same even at alpha 0.
            EXPECT_EQ(int(pixel[3]), level * 255 / (CreatureEffectImages::SparkleLevels - 1)) << level;
        }
    }
}

// Each frame's box holds every pixel that is not fully transparent, and each of its edges one.
TEST_F(CreatureOrbits, StarsAndRocksKnowTheBoxesOfTheirPixels)
{
    writeImages();
    struct Case {
        CreatureEffectImages::Picture picture;
        int frameWidth;
    };
    for (const Case& c : {Case{CreatureEffectImages::StarOn, 13}, Case{CreatureEffectImages::StarHalf, 13},
                          Case{CreatureEffectImages::EarthRocks, 18}}) {
        SCOPED_TRACE(int(c.picture));
        const TexturePtr& texture = g_creatureEffectImages.get(c.picture);
        ASSERT_TRUE(texture);
        EXPECT_EQ(texture->getFrameWidth(), c.frameWidth);
        // One box for each frame of the strip, empty frames included, so a frame's number is also
        // its box's index.
        ASSERT_EQ(int(texture->getFrameBoxes().size()), texture->getWidth() / c.frameWidth);
        const ImagePtr pixels = readBackOf(texture);
        for (size_t frame = 0; frame < texture->getFrameBoxes().size(); ++frame) {
            const Rect& box = texture->getFrameBoxes()[frame];
            ASSERT_TRUE(box.isValid()) << frame;
            // These count the visible pixels lying on each edge of the box. A box that is too
            // large leaves at least one of them at 0.
            int left = 0, right = 0, top = 0, bottom = 0;
            for (int y = 0; y < texture->getHeight(); ++y)
                for (int x = 0; x < c.frameWidth; ++x) {
                    if (pixels->getPixel(int(frame) * c.frameWidth + x, y)[3] == 0) continue;
                    // The box is relative to its own frame, while the pixel above is read at the
                    // frame's offset in the strip.
                    EXPECT_TRUE(box.contains(Point(x, y))) << frame << ": " << x << ", " << y;
                    left += x == box.left();
                    // The right and bottom edges are the last column and row inside the box, not
                    // the ones after it.
                    right += x == box.right();
                    top += y == box.top();
                    bottom += y == box.bottom();
                }
            EXPECT_TRUE(left && right && top && bottom) << frame;
        }
    }
}

TEST_F(CreatureOrbits, ARockFrameWithoutPixelsHasAnEmptyBox)
{
    writeImages();
    // Three frames of 18 by 18 side by side, all transparent at first. The index below is the
    // alpha byte of pixel (5, 7): (7 * 54 + 5) * 4 + 3 = 1535.
    fixturegen::Image strip{54, 18, std::vector<std::uint8_t>(54 * 18 * 4, 0)};
    // one pixel in the first frame, the second empty, the third full
    strip.pixels[(7 * 54 + 5) * 4 + 3] = 255;
    // Any alpha above 0 counts as a pixel, so a faint 40 is enough to fill the third frame's box.
    for (int y = 0; y < 18; ++y)
        for (int x = 36; x < 54; ++x)
            strip.pixels[size_t(y * 54 + x) * 4 + 3] = 40;
    // Replaces the strip written above, and has to come before the texture is fetched for the
    // boxes to be taken from it.
    dir.write("images/earth-rock-orbit.png", fixturegen::pngBytes(strip));
    const TexturePtr& rocks = g_creatureEffectImages.get(CreatureEffectImages::EarthRocks);
    ASSERT_TRUE(rocks);
    // The empty frame keeps its place with an invalid box; dropping it would give the third
    // frame's box to the second.
    EXPECT_EQ(rocks->getFrameBoxes(), (std::vector<Rect>{Rect(5, 7, Size(1, 1)), Rect(), Rect(0, 0, Size(18, 18))}));
}

struct RockAt {
    Point topLeft;
    // The rock's number as well as its frame: rock 0 shows the first 18 pixels of the strip, rock
    // 2 those from 36 on.
    int frame;
    bool behind;
};

// Three rocks orbit for 2000 ms with a default position as the target, so nothing is thrown when
// the orbit ends.
TEST_F(CreatureOrbits, RocksCircleAThirdApartTheUpperOnesBehind)
{
    writeImages();
    const CreaturePtr creature = dressed();
    at(1000);
    creature->startRockOrbit(3, 2000, true, Position());
    const Point center = Dest + Point(16, 15);
    struct Case {
        int64 ms;
        std::vector<RockAt> rocks;
    };
    // The path is an ellipse of radii 24 and 10, run through in 1500 ms. Rock 1 starts a third of
    // a turn on, at (24 * cos 120°, 10 * sin 120°) = (-12, 8.7), rounded to (-12, 9). A rock above
    // the centre is drawn before the outfit.
    const Case cases[] = {
        // (24, 0), (-12, 9) and (-12, -9) from the centre, less half a rock
        {1000,
         {{center + Point(-12 - 9, -9 - 9), 2, true},
          {center + Point(24 - 9, 0 - 9), 0, false},
          {center + Point(-12 - 9, 9 - 9), 1, false}}},
        // a quarter turn on: (0, 10), (-21, -5) and (21, -5)
        {1375,
         {{center + Point(-21 - 9, -5 - 9), 1, true},
          {center + Point(21 - 9, -5 - 9), 2, true},
          {center + Point(0 - 9, 10 - 9), 0, false}}},
    };
    for (const Case& c : cases) {
        at(c.ms);
        RecordingPainter painter;
        creature->draw(Dest, 1.0f, true, nullptr);
        const std::vector<Placed> rocks = rocksOf(painter);
        ASSERT_EQ(rocks.size(), c.rocks.size()) << c.ms;
        for (size_t i = 0; i < c.rocks.size(); ++i) {
            EXPECT_EQ(rocks[i].rect, Rect(c.rocks[i].topLeft, Size(18, 18))) << c.ms << " " << i;
            EXPECT_EQ(rocks[i].source, Rect(18 * c.rocks[i].frame, 0, Size(18, 18))) << c.ms << " " << i;
            EXPECT_EQ(rocks[i].behind, c.rocks[i].behind) << c.ms << " " << i;
        }
        // only while animating
        painter.take();
        // The record was emptied just before, so this looks at the second draw alone.
        creature->draw(Dest, 1.0f, false, nullptr);
        EXPECT_TRUE(rocksOf(painter).empty()) << c.ms;
    }
    // 1000 + 2000 is the first moment after the orbit, so the end itself is already excluded.
    at(3000);
    RecordingPainter painter;
    creature->draw(Dest, 1.0f, true, nullptr);
    EXPECT_TRUE(rocksOf(painter).empty()) << "drawn after its end";
}

struct LaunchCase {
    std::string name;
    // Milliseconds since the launch, which starts at once because the orbit's duration is 0.
    int64 afterMs;
    // the trail first when there is one
    std::vector<Point> offsets;
};

class RockLaunches : public CreatureOrbits, public testing::WithParamInterface<LaunchCase>
{
};

// The flight runs from the third rock's place, (-12, -9), to the target three squares of 32 pixels
// east, at x = 96. After 140 of the 280 ms the rock is half way, at x = (-12 + 96) / 2 = 42. The
// height does not follow the straight line: it is still -8 there.
TEST_P(RockLaunches, FlyToTheTargetFor280ms)
{
    writeImages();
    const CreaturePtr creature = dressed();
    at(1000);
    // no orbit: the one rock thrown from where the third stood, three squares east
    creature->startRockOrbit(3, 0, true, Position(103, 100, 7));
    at(1000 + GetParam().afterMs);
    RecordingPainter painter;
    painter.setOpacity(0.5f);
    creature->draw(Dest, 1.0f, true, nullptr);
    const std::vector<Placed> rocks = rocksOf(painter);
    ASSERT_EQ(rocks.size(), GetParam().offsets.size());
    const Point center = Dest + Point(16, 15);
    for (size_t i = 0; i < rocks.size(); ++i) {
        EXPECT_EQ(rocks[i].rect, Rect(center + GetParam().offsets[i] - Point(9, 9), Size(18, 18))) << i;
        // 36 is the third frame, so the thrown rock keeps the look of the one that stood there.
        EXPECT_EQ(rocks[i].source, Rect(36, 0, Size(18, 18))) << i;
        EXPECT_FALSE(rocks[i].behind) << i;
        // With two draws the first is the trail, a faint copy further back on the path and under
        // the rock. At the painter's 0.5 its opacity is 0.065.
        const bool trail = rocks.size() == 2 && i == 0;
        EXPECT_FLOAT_EQ(rocks[i].opacity, trail ? 0.5f * 0.13f : 0.5f) << i;
    }
    EXPECT_FLOAT_EQ(painter.getOpacity(), 0.5f);
}

INSTANTIATE_TEST_SUITE_P(Rocks, RockLaunches,
                         testing::Values(LaunchCase{"AtTheStart", 1, {Point(-12, -9)}},
                                         LaunchCase{"NoTrailYet", 30, {Point(-1, -10)}},
                                         LaunchCase{"HalfWayWithItsTrail", 140, {Point(26, -9), Point(42, -8)}},
                                         LaunchCase{"StillAt279", 279, {Point(80, -3), Point(95, -1)}},
                                         LaunchCase{"GoneAt280", 280, {}}),
                         CaseByName());

TEST_F(CreatureOrbits, AThrownRockShowsOnlyOnItsTargetsFloor)
{
    writeImages();
    const CreaturePtr creature = dressed();
    at(1000);
    creature->startRockOrbit(2, 0, true, Position(103, 100, 7));
    at(1100);
    // Only the creature's floor changes, 100 ms into the flight, when the rock would otherwise be
    // visible.
    creature->setPosition(Position(100, 100, 6));
    RecordingPainter painter;
    creature->draw(Dest, 1.0f, true, nullptr);
    EXPECT_TRUE(rocksOf(painter).empty());
}

TEST_F(CreatureOrbits, RocksPastTheStripsFramesAreLeftOut)
{
    writeImages();
    const CreaturePtr creature = dressed();
    at(1000);
    // The strip has three frames and a rock takes the frame of its own number, so rocks 3 to 6
    // have no picture and are skipped.
    creature->startRockOrbit(7, 1000, true, Position());
    RecordingPainter painter;
    creature->draw(Dest, 1.0f, true, nullptr);
    EXPECT_EQ(rocksOf(painter).size(), 3u);
}

struct FrostAt {
    Point offset;
    // The frame of the frost effect, which the expected texts show after the slash, as in
    // "1054/2".
    int phase;
    // A factor on the painter's opacity: the last flake, at a third, is drawn at 0.5 / 3.
    float alpha;
};

// A cycle lasts 2400 ms and three flakes are spread evenly over it, 800 ms apart. At 600 ms the
// first is at 600 / 2400 = 1/4, the second at 1/4 + 1/3 = 7/12 and the third at 11/12.
TEST_F(CreatureOrbits, FrostFallsInFrontEightHundredMsApart)
{
    const auto player = dressed<Player>();
    player->setFrostSetLevel(3);
    // a quarter, seven twelfths and eleven twelfths through the cycle
    const FrostAt at600[] = {{Point(-10, -11), 2, 1.0f}, {Point(11, 4), 1, 1.0f}, {Point(-7, 18), 0, 1.0f / 3.0f}};
    at(600);
    RecordingPainter painter;
    painter.setOpacity(0.5f);
    player->draw(Dest, 1.0f, true, nullptr);
    // A reference to the painter's own list, so after the next draw it shows the new record
    // without being fetched again.
    const std::vector<RecordingPainter::Draw>& draws = painter.draws();
    ASSERT_EQ(whatDrew(draws), (std::vector<std::string>{"outfit", "1054/2", "1054/1", "1054/0"}));
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(draws[i + 1].rect, placeOf(Frost, at600[i].phase, Dest + at600[i].offset)) << i;
        EXPECT_NEAR(draws[i + 1].opacity, 0.5f * at600[i].alpha, 1e-5f) << i;
    }
    // 800 ms on each flake is where the next one was
    at(1400);
    painter.take();
    player->draw(Dest, 1.0f, true, nullptr);
    ASSERT_EQ(draws.size(), 4u);
    // Heights alone are compared, with the phase one further for each flake. The third has passed
    // the end, 11/12 + 1/3 = 1 1/4, and is back at the first one's height.
    EXPECT_EQ(draws[1].rect.top(), placeOf(Frost, 3, Dest + at600[1].offset).top());
    EXPECT_EQ(draws[2].rect.top(), placeOf(Frost, 2, Dest + at600[2].offset).top());
    EXPECT_EQ(draws[3].rect.top(), placeOf(Frost, 1, Dest + at600[0].offset).top());
}

// Three ways to have no frost: a monster with a valid count, a player one above the limit of
// eight, and a player whose count was never set.
TEST_F(CreatureOrbits, OnlyAPlayerOfOneToEightFlakesHasFrost)
{
    const CreaturePtr monster = dressed<Monster>();
    monster->setFrostSetLevel(3);
    const auto nine = dressed<Player>();
    nine->setFrostSetLevel(9);
    const auto none = dressed<Player>();
    RecordingPainter painter;
    for (const CreaturePtr& creature : {monster, CreaturePtr(nine.get()), CreaturePtr(none.get())}) {
        creature->draw(Dest, 1.0f, true, nullptr);
        EXPECT_EQ(whatDrew(painter.draws()), (std::vector<std::string>{"outfit"}));
        // Empties the record, or the next creature's check would also see this one's outfit.
        painter.take();
    }
}

struct WaterCase {
    std::string name;
    // Milliseconds since the suspension began; its 2000 ms do not include the 450 ms of leaving.
    int64 afterMs;
    int phase;
};

class WaterSuspensions : public CreatureOrbits, public testing::WithParamInterface<WaterCase>
{
};

// The swaying phases come from the time past 450 ms: at 950 ms that is 500, five steps of 100,
// which wraps around to phase 6. At 1499 ms ten steps have passed, so it is 6 again.
TEST_P(WaterSuspensions, RiseHoldAndLeaveThroughTheirPhases)
{
    const CreaturePtr creature = dressed();
    at(1000);
    creature->suspendInWater(40, 2000);
    at(1000 + GetParam().afterMs);
    RecordingPainter painter;
    painter.setOpacity(0.5f);
    creature->draw(Dest, 1.0f, true, nullptr);
    const std::vector<RecordingPainter::Draw>& draws = painter.draws();
    const std::string phase = "1020/" + std::to_string(GetParam().phase);
    ASSERT_EQ(whatDrew(draws), (std::vector<std::string>{"outfit", phase}));
    // centred on the creature, lifted with it
    const PointF& lift = creature->getJumpOffset();
    // The lift moves the picture up and left, so it is subtracted, after rounding to whole pixels.
    // It is read after the draw, at the same clock time.
    const Point raised = Dest - Point(int(std::round(lift.x)), int(std::round(lift.y)));
    EXPECT_EQ(draws[1].rect, placeOf(WaterSuspension, GetParam().phase, raised));
    // The effect has its own opacity of 0.8 on top of the painter's, 0.4 in all, and the painter's
    // is restored afterwards.
    EXPECT_FLOAT_EQ(draws[1].opacity, 0.5f * 0.8f);
    EXPECT_FLOAT_EQ(painter.getOpacity(), 0.5f);
}

// 14 phases: rising through 0 to 5 in 450 ms, then 6 to 10 every 100 ms, 11 for the last 500 ms of
// the 2000, and leaving 12 and 13 over 450 ms more
INSTANTIATE_TEST_SUITE_P(Water, WaterSuspensions,
                         testing::Values(WaterCase{"Starting", 0, 0}, WaterCase{"Rising", 225, 3},
                                         WaterCase{"RisenAlmost", 449, 5}, WaterCase{"Risen", 450, 6},
                                         WaterCase{"Swaying", 550, 7}, WaterCase{"SwayingOn", 850, 10},
                                         WaterCase{"SwayingAgain", 950, 6}, WaterCase{"LastSway", 1499, 6},
                                         WaterCase{"Falling", 1500, 11}, WaterCase{"Fallen", 1999, 11},
                                         WaterCase{"Leaving", 2000, 12}, WaterCase{"LeavingLater", 2225, 13},
                                         WaterCase{"LeftAlmost", 2449, 13}),
                         CaseByName());

// 150 ms into an orbit of 2000 the rocks are still circling, so the target given does not show in
// the picture yet.
TEST_F(CreatureOrbits, AnOrbitOfStarsAndRocksLooksRight)
{
    writeImages();
    const CreaturePtr creature = dressed();
    creature->setForgeOrbit(5);
    at(1000);
    creature->startRockOrbit(3, 2000, true, Position(102, 99, 7));
    at(1150);
    expectMatchesGolden(drawnOnBlack(creature, Point(40, 40), Size(112, 96)), "forge-stars-rock-orbit", 2);
}

// Eight is the highest count that still shows frost, so this is the fullest set.
TEST_F(CreatureOrbits, FallingFrostLooksRight)
{
    const auto player = dressed<Player>();
    player->setFrostSetLevel(8);
    at(700);
    expectMatchesGolden(drawnOnBlack(player, Point(40, 40), Size(112, 96)), "frost-set", 2);
}

} // namespace
