/*
 * Runs g_shaders against a live graphics context. Tests write fragment sources into the test
 * directory, create programs from them by name, and check either the program itself (linked or
 * not, uniform locations) or the pixels that drawnWith reads back after drawing with it. Failures
 * are checked through the log, which errors() narrows to the manager's lines. The manager is
 * global, so its programs stay registered until it is terminated, at the latest in TearDown. The
 * last test restarts graphics without shader support and expects null programs.
 */
#include "game/assets/ShaderManager.h"
#include "graphics/Painter.h"
#include "graphics/PainterShaderProgram.h"
#include "graphics/Texture.h"
#include "support/GraphicsFixture.h"
#include "support/LogCapture.h"
#include "support/ScriptFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The game's shader programs on llvmpipe, and what is left of them without shader support.
namespace
{

using Lines = std::vector<std::string>;

// what the painter's own texture piece does, with the map's zoom on red and nothing on the rest
const char MapFragment[] =
    "varying mediump vec2 v_TexCoord;\n"
    "uniform lowp vec4 u_Color;\n"
    "uniform sampler2D u_Tex0;\n"
    "uniform float u_MapZoom;\n"
    "uniform vec2 u_MapCenterCoord;\n"
    "uniform vec2 u_MapGlobalCoord;\n"
    "void main()\n"
    "{\n"
    "    gl_FragColor = texture2D(u_Tex0, v_TexCoord) * u_Color * vec4(u_MapZoom, 1.0, 1.0, 1.0)\n"
    "        + vec4(0.0, u_MapCenterCoord.x + u_MapGlobalCoord.y, 0.0, 0.0);\n"
    "}\n";
// The uniform has to feed the output: a linker may drop one that is not used, and its location
// would then be -1.
const char ItemFragment[] = "uniform float u_ItemId;\n"
                            "void main() { gl_FragColor = vec4(u_ItemId / 255.0, 0.0, 1.0, 1.0); }\n";
// Green 0.2 reads back as 0.2 * 255 = 51. The texture is ignored, so a red result would mean that
// another program drew the square.
const char FixedColourFragment[] = "void main() { gl_FragColor = vec4(0.0, 0.2, 1.0, 1.0); }\n";

class ShaderManagerOnX : public ScriptFixtureOn<GraphicsFixture>
{
protected:
    void TearDown() override
    {
        // The stored programs go first, before the base fixtures take down what they were made on.
        g_shaders.terminate();
        ScriptFixtureOn<GraphicsFixture>::TearDown();
    }

    // the lines logged so far that start so (the driver's and the compiler's words aside)
    Lines errors(const std::string& start = "ERROR: ")
    {
        Lines found;
        // rfind with position 0 matches at the start of the line only, so a line that has the text
        // further on is not taken.
        for (const std::string& line : logLines())
            if (line.rfind(start, 0) == 0) found.push_back(line);
        return found;
    }

    // an opaque red square of 16 pixels drawn with the program at (x, y) of a black background
    static ImagePtr drawnWith(const PainterShaderProgramPtr& program, const Point& at)
    {
        ImagePtr red(new Image(Size(16, 16)));
        const uint8 pixel[4] = {255, 0, 0, 255};
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                red->setPixel(x, y, pixel);
        const TexturePtr texture(new Texture(red));
        // Alpha is written around the clear so that the background becomes opaque, which is why
        // the tests expect 255 there as well.
        g_painter->setAlphaWriting(true);
        g_painter->clear(Color::black);
        g_painter->setAlphaWriting(false);
        // The saved state is restored after the draw, so the program and the translation do not
        // carry over into the next drawing.
        g_painter->saveAndResetState();
        g_painter->setShaderProgram(program);
        // The rectangle itself stays at the origin and the translation alone moves it. A program
        // that did not apply the painter's transform would draw the square in the corner instead.
        g_painter->translate(float(at.x), float(at.y));
        g_painter->drawTexturedRect(Rect(0, 0, Size(16, 16)), texture);
        g_painter->restoreSavedState();
        return readBackBuffer(Rect(0, 0, Size(64, 64)));
    }
};

TEST_F(ShaderManagerOnX, TheDefaultsLinkAndDrawAsThePainterDoes)
{
    g_shaders.init();
    const PainterShaderProgramPtr item = g_shaders.getDefaultItemShader();
    const PainterShaderProgramPtr map = g_shaders.getDefaultMapShader();
    ASSERT_TRUE(item && map);
    EXPECT_TRUE(item->isLinked());
    EXPECT_TRUE(map->isLinked());
    EXPECT_EQ(g_shaders.getShader("Item"), item);
    EXPECT_EQ(g_shaders.getShader("Map"), map);
    // Setting up the defaults must not leave one of them bound.
    EXPECT_EQ(ShaderProgram::getCurrentProgram(), 0u);
    // the default map program has no map uniforms bound
    EXPECT_EQ(map->getUniformLocation(ShaderManager::MapZoomUniform), -1);
    // The square covers x 20 to 35 and y 10 to 25, so (25, 15) is inside it and (5, 5) is
    // background.
    const ImagePtr shot = drawnWith(map, Point(20, 10));
    EXPECT_EQ(colourAt(shot, 25, 15), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(colourAt(shot, 5, 5), (Rgba{0, 0, 0, 255}));
    EXPECT_TRUE(logLines().empty());
}

TEST_F(ShaderManagerOnX, AFragmentFileWithoutExtensionGetsFrag)
{
    dir.write("fade.frag", FixedColourFragment);
    const PainterShaderProgramPtr fade = g_shaders.createFragmentShader("fade", "/fade");
    ASSERT_TRUE(fade);
    EXPECT_TRUE(fade->isLinked());
    EXPECT_EQ(g_shaders.getShader("fade"), fade);
    EXPECT_EQ(colourAt(drawnWith(fade, Point(0, 0)), 8, 8), (Rgba{0, 51, 255, 255}));
}

TEST_F(ShaderManagerOnX, AMapProgramDrawsInPlaceWithItsUniformsApartFromThePaintersOwn)
{
    dir.write("map.frag", MapFragment);
    const PainterShaderProgramPtr map = g_shaders.createMapShader("zoom", "/map.frag");
    ASSERT_TRUE(map);
    // A location of -1 means that the slot has no uniform in the linked program. All three are
    // used by MapFragment, so each must be found.
    for (int slot : {int(ShaderManager::MapCenterCoordUniform), int(ShaderManager::MapGlobalCoordUniform),
                     int(ShaderManager::MapZoomUniform)})
        EXPECT_NE(map->getUniformLocation(slot), -1) << slot;
    // The map's slots share one table with the painter's own. If their numbers overlapped, binding
    // the map uniforms would replace the transform's location and the square would land in the
    // wrong place.
    EXPECT_NE(map->getUniformLocation(PainterShaderProgram::TransformMatrixUniform), -1);
    // Uniform values go to the program that is current, so it is bound before they are set. They
    // are kept in the program object and still hold after the release, when drawnWith binds it
    // again.
    ASSERT_TRUE(map->bind());
    map->setUniformValue(ShaderManager::MapZoomUniform, 1.0f);
    // The shader adds the centre's x and the global coordinate's y to green: 0.1 + 0.1 = 0.2, or
    // 51 of 255. Zoom 1.0 leaves red at 255. The components set to 0.0 are not read by the shader,
    // so swapped ones would show as missing green.
    map->setUniformValue(ShaderManager::MapCenterCoordUniform, 0.1f, 0.0f);
    map->setUniformValue(ShaderManager::MapGlobalCoordUniform, 0.0f, 0.1f);
    ShaderProgram::release();
    const ImagePtr shot = drawnWith(map, Point(30, 20));
    EXPECT_EQ(colourAt(shot, 37, 27), (Rgba{255, 51, 0, 255}));
    // The square starts at (30, 20), so this is its first pixel and (29, 27) lies just left of its
    // edge.
    EXPECT_EQ(colourAt(shot, 30, 20), (Rgba{255, 51, 0, 255}));
    EXPECT_EQ(colourAt(shot, 29, 27), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(colourAt(shot, 8, 8), (Rgba{0, 0, 0, 255}));
}

TEST_F(ShaderManagerOnX, AnItemProgramBindsTheItemId)
{
    dir.write("item.frag", ItemFragment);
    const PainterShaderProgramPtr item = g_shaders.createItemShader("item", "/item");
    ASSERT_TRUE(item);
    EXPECT_NE(item->getUniformLocation(ShaderManager::ItemIdUniform), -1);
    // An item program gets the item uniform without the map ones.
    EXPECT_EQ(item->getUniformLocation(ShaderManager::MapZoomUniform), -1);
}

TEST_F(ShaderManagerOnX, ProgramsThatFailAreLoggedAndStayStoredUnlinked)
{
    dir.write("bad.frag", "void main() { gl_FragColor = nothing; }\n");
    dir.write("nomain.frag", "lowp vec4 calculatePixel() { return vec4(1.0); }\n");
    // Four ways to fail: a source that does not compile, one that compiles but has no main to
    // link, code passed directly, and the first source again through the map path. The message
    // differs by stage, and for code passed directly it names no file.
    EXPECT_EQ(g_shaders.createFragmentShader("bad", "/bad"), nullptr);
    EXPECT_EQ(g_shaders.createFragmentShader("nomain", "/nomain"), nullptr);
    EXPECT_EQ(g_shaders.createFragmentShaderFromCode("code", "void main() {"), nullptr);
    EXPECT_EQ(g_shaders.createMapShader("badmap", "/bad"), nullptr);
    EXPECT_EQ(errors("ERROR: unable"),
              (Lines{"ERROR: unable to load fragment shader 'bad' from source file '/bad.frag'",
                     "ERROR: unable to link shader 'nomain' from file '/nomain.frag'",
                     "ERROR: unable to load fragment shader 'code'",
                     "ERROR: unable to load fragment shader 'badmap' from source file '/bad.frag'"}));
    // The name is registered although the creating call returned null, so finding a program by
    // name does not show that it can be used. isLinked tells that.
    ASSERT_TRUE(g_shaders.getShader("bad"));
    EXPECT_FALSE(g_shaders.getShader("bad")->isLinked());
    EXPECT_FALSE(g_shaders.getShader("nomain")->isLinked());
}

TEST_F(ShaderManagerOnX, ANameMadeAgainHoldsTheNewProgram)
{
    const PainterShaderProgramPtr first = g_shaders.createShader("x");
    const PainterShaderProgramPtr second = g_shaders.createShader("x");
    ASSERT_TRUE(first && second);
    // Both pointers are held here, so the first program is still alive and the second cannot have
    // been given its address.
    EXPECT_NE(first, second);
    EXPECT_EQ(g_shaders.getShader("x"), second);
    EXPECT_EQ(g_shaders.getShader("y"), nullptr);
    // TearDown terminates the manager again after this, so a second call must do no harm.
    g_shaders.terminate();
    EXPECT_EQ(g_shaders.getShader("x"), nullptr);
}

TEST_F(ShaderManagerOnX, WithoutShaderSupportNothingIsMade)
{
    Graphics::DriverOverrides overrides;
    overrides.withoutShaders = true;
    // The restart comes before init, because the defaults are made there and depend on what the
    // driver is said to support.
    restartGraphics(overrides);
    g_shaders.init();
    EXPECT_EQ(g_shaders.getDefaultItemShader(), nullptr);
    EXPECT_EQ(g_shaders.getDefaultMapShader(), nullptr);
    dir.write("fade.frag", FixedColourFragment);
    EXPECT_EQ(g_shaders.createShader("x"), nullptr);
    EXPECT_EQ(g_shaders.createFragmentShader("fade", "/fade"), nullptr);
    EXPECT_EQ(g_shaders.createMapShader("map", "/fade"), nullptr);
    EXPECT_EQ(g_shaders.getShader("x"), nullptr);
    // There is one line for each create call and none from init, so the defaults are skipped
    // without an error. The files are not reported either: creation stops at the missing support.
    EXPECT_EQ(errors(), (Lines{"ERROR: unable to create shader 'x', shaders are not supported",
                               "ERROR: unable to create shader 'fade', shaders are not supported",
                               "ERROR: unable to create shader 'map', shaders are not supported"}));
}

} // namespace
