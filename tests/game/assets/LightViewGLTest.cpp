/*
 * Collects light sources, renders them into a light map and multiplies that map over what is
 * already drawn. addLightSource turns a light's intensity and palette colour into a radius and a
 * brightness; draw then fills the map with the ambient light, lays a glow for each source on it
 * and draws the map to the destination. The map is kept between draws, so the tests count GL draws
 * to see when it is made again. resize has to come before the first draw, as it gives the map its
 * size.
 */
#include "game/assets/LightView.h"
#include "graphics/Painter.h"
#include "support/GLCallLog.h"
#include "support/GraphicsFixture.h"

#include <gtest/gtest.h>

#include <string>

// The light map of a map view on llvmpipe: the glow, the sources, the picture, and drawing it
// again only when what it is made of changed.
namespace
{

struct GlowPoint {
    int x, y;
    uint8 value;
};

TEST(LightGlow, IsWhiteNearTheCentreAndFallsToBlackAtTheEdge)
{
    const ImagePtr glow = LightView::buildLightImage(0.1f);
    ASSERT_EQ(glow->getSize(), Size(512, 512));
    // The radius is 256 and 0.1 of it, cut to 25 pixels, stays white. At (384, 256) the distance
    // is 128: (256 - 128) / (256 - 25) squared is 0.307, and 0.307 of 255 gives 78. The corners
    // lie farther out than 256 and are held at black.
    const GlowPoint points[] = {{256, 256, 255},
                                {281, 256, 255},
                                {256, 231, 255},
                                {270, 270, 255},
                                // past 25 pixels it falls with the square of what is left
                                {282, 256, 252},
                                {274, 274, 253},
                                {384, 256, 78},
                                {0, 256, 0},
                                {256, 0, 0},
                                {0, 0, 0},
                                {511, 511, 0}};
    for (const GlowPoint& p : points) {
        const uint8* pixel = glow->getPixel(p.x, p.y);
        EXPECT_EQ(int(pixel[0]), p.value) << p.x << "," << p.y;
        EXPECT_EQ(int(pixel[1]), p.value);
        EXPECT_EQ(int(pixel[2]), p.value);
        EXPECT_EQ(int(pixel[3]), 255);
    }
}

class LightViewOnX : public GraphicsFixture
{
protected:
    // an opaque white background, which the light map multiplies
    static void whiteBackground()
    {
        // With alpha writing on, the clear also makes the buffer's alpha opaque; it is switched
        // off again so that later draws leave that alpha alone.
        g_painter->setAlphaWriting(true);
        g_painter->clear(Color::white);
        g_painter->setAlphaWriting(false);
    }

    static std::string bytes(const Color& color)
    {
        return std::to_string(color.r()) + "," + std::to_string(color.g()) + "," + std::to_string(color.b()) + "," +
               std::to_string(color.a());
    }
};

struct SourceCase {
    Light light;
    float scale;
    int radius;
    std::string color;
};

TEST_F(LightViewOnX, ASourceTakesItsRadiusAndBrightnessFromItsIntensity)
{
    // The radius is 32 pixels for each step of intensity, times the scale: 3 gives 96. Brightness
    // runs from one half at 0 to full at 8, so 3 gives 0.5 + 3/16, or 175 of 255. A colour outside
    // the palette turns black but keeps its radius.
    const SourceCase cases[] = {
        // at most 8: full brightness and 256 pixels a scale
        {{12, 215}, 1.0f, 256, "255,255,255,255"},
        {{8, 215}, 2.0f, 512, "255,255,255,255"},
        {{0, 215}, 1.0f, 0, "127,127,127,255"},
        {{3, 180}, 1.0f, 96, "175,0,0,255"},
        {{2, 30}, 1.5f, 96, "0,159,0,255"},
        // outside the palette's 1 to 215
        {{4, 0}, 1.0f, 128, "0,0,0,255"},
        {{4, 216}, 1.0f, 128, "0,0,0,255"},
    };
    for (const SourceCase& c : cases) {
        LightView lights;
        lights.addLightSource(Point(10, 20), c.scale, c.light);
        ASSERT_EQ(lights.getLightSources().size(), 1u);
        const LightSource& source = lights.getLightSources()[0];
        EXPECT_EQ(source.radius, c.radius) << int(c.light.intensity) << " " << int(c.light.color);
        EXPECT_EQ(bytes(source.color), c.color) << int(c.light.intensity) << " " << int(c.light.color);
        EXPECT_EQ(source.center, Point(10, 20));
    }
}

TEST_F(LightViewOnX, TheSameLightTwiceInARowCountsOnceWhenAdded)
{
    LightView lights;
    EXPECT_EQ(lights.getBlendMethod(), LightView::BlendAdd);
    const Light light{3, 180};
    lights.addLightSource(Point(5, 5), 1.0f, light);
    lights.addLightSource(Point(5, 5), 1.0f, light);
    EXPECT_EQ(lights.getLightSources().size(), 1u);
    // not in a row
    lights.addLightSource(Point(6, 5), 1.0f, light);
    // A new source is compared with the last one alone. The light at (5, 5) is in the list
    // already, but (6, 5) came between, so it counts again. With BlendMax, below, no comparison is
    // made.
    lights.addLightSource(Point(5, 5), 1.0f, light);
    EXPECT_EQ(lights.getLightSources().size(), 3u);
    lights.clearSources();
    lights.setBlendMethod(LightView::BlendMax);
    lights.addLightSource(Point(5, 5), 1.0f, light);
    lights.addLightSource(Point(5, 5), 1.0f, light);
    EXPECT_EQ(lights.getLightSources().size(), 2u);
}

TEST_F(LightViewOnX, WithoutLightsTheAmbientOfAnUndergroundFloorIsBlack)
{
    LightView lights;
    // Colour 215 is white, so it is the intensity of 0 that makes the ambient, and with it the
    // multiplied picture, black.
    EXPECT_EQ(lights.getAmbientLight(), (Light{0, 215}));
    lights.resize(Size(32, 32));
    whiteBackground();
    lights.draw(Rect(0, 0, Size(32, 32)), Rect(0, 0, Size(32, 32)));
    const ImagePtr shot = readBackBuffer(Rect(0, 0, Size(40, 40)));
    EXPECT_EQ(colourAt(shot, 16, 16), (Rgba{0, 0, 0, 255}));
    // outside the destination the picture stays
    EXPECT_EQ(colourAt(shot, 36, 36), (Rgba{255, 255, 255, 255}));
    EXPECT_EQ(g_painter->getCompositionMode(), Painter::CompositionNormal);
}

TEST_F(LightViewOnX, TwoLightsOverAGreyAmbient)
{
    LightView lights;
    lights.resize(Size(128, 96));
    lights.setAmbientLight(Light{40, 215});
    lights.addLightSource(Point(44, 48), 1.0f, Light{2, 180});
    lights.addLightSource(Point(84, 30), 1.0f, Light{2, 30});
    whiteBackground();
    lights.draw(Rect(0, 0, Size(128, 96)), Rect(0, 0, Size(128, 96)));
    const ImagePtr shot = readBackBuffer(Rect(0, 0, Size(128, 96)));
    // the ambient alone far from both; at each centre its glow at 5/8 brightness, added to the
    // ambient and the other's edge
    EXPECT_EQ(colourAt(shot, 0, 95), (Rgba{40, 40, 40, 255}));
    // Intensity 2 gives a radius of 64 and red at 159, plus the ambient 40 makes 199. The green
    // light is about 44 pixels away and adds some 19 to the 40, giving 59. Blue has the ambient
    // alone.
    EXPECT_EQ(colourAt(shot, 44, 48), (Rgba{199, 59, 40, 255}));
    EXPECT_EQ(colourAt(shot, 84, 30), (Rgba{58, 199, 40, 255}));
    expectMatchesGolden(shot, "light-map", 2);
}

TEST_F(LightViewOnX, TheLightMapIsRenderedAgainOnlyWhenWhatItIsMadeOfChanged)
{
    LightView lights;
    lights.resize(Size(64, 64));
    const auto sources = [&lights](int x) {
        lights.clearSources();
        lights.addLightSource(Point(x, 20), 1.0f, Light{2, 180});
        lights.addLightSource(Point(40, 40), 1.0f, Light{3, 30});
    };
    // the draws of one frame: the ambient fill and a glow each, then the map itself, or that alone
    const auto draws = [&lights] {
        GLCallLog log;
        lights.draw(Rect(0, 0, Size(64, 64)), Rect(0, 0, Size(64, 64)));
        return log.draws.size();
    };
    // Four draws are the ambient fill, two glows and the map.
    sources(20);
    EXPECT_EQ(draws(), 4u);
    EXPECT_EQ(draws(), 1u);
    // Clearing and adding equal sources leaves the map as it is: what counts is whether the
    // sources differ, not whether they were set again. Likewise a resize to the same size costs
    // nothing.
    sources(20);
    EXPECT_EQ(draws(), 1u);
    sources(21);
    EXPECT_EQ(draws(), 4u);
    lights.setBlendMethod(LightView::BlendMax);
    EXPECT_EQ(draws(), 4u);
    EXPECT_EQ(draws(), 1u);
    lights.setAmbientLight(Light{10, 215});
    EXPECT_EQ(draws(), 4u);
    lights.resize(Size(64, 64));
    EXPECT_EQ(draws(), 1u);
    lights.resize(Size(80, 64));
    EXPECT_EQ(draws(), 4u);
}

TEST_F(LightViewOnX, NothingIsDrawnBeforeTheFirstResize)
{
    LightView lights;
    GLCallLog log;
    lights.draw(Rect(0, 0, Size(64, 64)), Rect(0, 0, Size(64, 64)));
    EXPECT_TRUE(log.draws.empty());
}

} // namespace
