/*
 * Checks the shader painter in two ways: its picture against that of the fixed-function painter,
 * and its OpenGL calls, recorded by GLCallLog, together with the render profile's counts. Most
 * tests are about map batching. Between beginMapBatch and endMapBatch textured rects are held back
 * and merged while their texture stays the same, and they are drawn when the batch fills, when the
 * state changes or when the map ends. A log records from the point where it is constructed, so
 * where it stands in a test decides which draws it sees. Batched pictures are compared with the
 * same rects drawn one at a time.
 */
#include "foundation/Clock.h"
#include "foundation/RenderProfile.h"
#include "graphics/CoordsBuffer.h"
#include "graphics/PainterShaderProgram.h"
#include "graphics/PainterShaderSources.h"
#include "graphics/SpriteAtlas.h"
#include "graphics/Texture.h"
#include "graphics/gl/PainterOGL2.h"
#include "support/GLCallLog.h"
#include "support/GraphicsFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

// The shader painter on llvmpipe: the picture it draws against the fixed-function painter's, and
// the draws that map batching makes.
namespace
{

using RenderProfile::g_renderProfile;

constexpr Rgba Red{255, 0, 0, 255}, Green{0, 255, 0, 255}, Blue{0, 0, 255, 255}, White{255, 255, 255, 255},
    Black{0, 0, 0, 255};

// Takes the colours row by row from the top and reads them as raw bytes, which needs Rgba to be
// four packed bytes.
TexturePtr checker2x2(const Rgba& topLeft, const Rgba& topRight, const Rgba& bottomLeft, const Rgba& bottomRight)
{
    const Rgba texels[4] = {topLeft, topRight, bottomLeft, bottomRight};
    ImagePtr image(new Image(Size(2, 2), 4, reinterpret_cast<const uint8*>(texels)));
    return TexturePtr(new Texture(image));
}

// a texture of size whose texel (x, y) is pixel(x, y)
TexturePtr gradient(const Size& size, const std::function<Rgba(int, int)>& pixel)
{
    ImagePtr image(new Image(size));
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            // Copied byte by byte into the order setPixel is given here, so the function may
            // return any colour it likes.
            const Rgba c = pixel(x, y);
            const uint8 bytes[4] = {c.r, c.g, c.b, c.a};
            image->setPixel(x, y, bytes);
        }
    return TexturePtr(new Texture(image));
}

// The shader painter must already be the current one after the base SetUp. The assertion ends
// SetUp before the cast, which is valid for that painter alone.
class PainterOGL2OnX : public GraphicsFixture
{
protected:
    void SetUp() override
    {
        GraphicsFixture::SetUp();
        ASSERT_EQ(g_painter, g_ogl2Painter);
        painter = static_cast<PainterOGL2*>(g_ogl2Painter);
    }

    // Writes the alpha for the clear and then switches it off again, so the draws of a test leave
    // the destination alpha alone. The map tests count on it being off.
    static void clearOpaque(const Color& color)
    {
        g_painter->setAlphaWriting(true);
        g_painter->clear(color);
        g_painter->setAlphaWriting(false);
    }

    PainterOGL2* painter = nullptr;
};

// Everything the painters can be asked to draw, in one picture of 160 x 120.
void drawScene()
{
    // Goes through the global painter, so the same calls run on whichever engine was selected
    // last.
    Painter& p = *g_painter;
    const TexturePtr checker = checker2x2(Red, Green, Blue, White);
    const TexturePtr smooth = gradient(Size(8, 8), [](int x, int y) {
        // With coordinates up to 7 the channels stay in range: 7 * 32 = 224, 255 - 7 * 16 = 143,
        // and the alpha goes up to 240.
        return Rgba{uint8(x * 32), uint8(y * 32), uint8(255 - x * 16), uint8(128 + y * 16)};
    });
    smooth->setSmooth(true);
    const Rect texels(Point(0, 0), Point(1, 1));

    p.setAlphaWriting(true);
    p.clear(Color(uint8(20), uint8(40), uint8(60), uint8(200)));
    // a background with an alpha of its own, for the modes that read the destination
    for (int i = 0; i < 8; ++i) {
        p.setColor(Color(uint8(30 * i), uint8(200 - 20 * i), uint8(90), uint8(60 + 24 * i)));
        p.drawFilledRect(Rect(Point(20 * i, 80), Point(20 * i + 19, 119)));
    }
    // From here on the draws change colours only; the alpha of the clear, 200, is still there
    // where the textured rects are probed later.
    p.setAlphaWriting(false);

    p.setColor(Color::white);
    p.drawTexturedRect(Rect(Point(0, 0), Point(15, 15)), checker, texels);
    p.drawUpsideDownTexturedRect(Rect(Point(20, 0), Point(35, 15)), checker, texels);
    p.drawRepeatedTexturedRect(Rect(Point(40, 0), Point(52, 10)), checker, texels);
    // stretched and smoothly filtered, in a colour
    p.setColor(Color(uint8(255), uint8(200), uint8(100)));
    p.drawTexturedRect(Rect(Point(60, 0), Point(99, 29)), smooth, Rect(Point(0, 0), Point(7, 7)));
    p.setOpacity(0.5f);
    p.drawTexturedRect(Rect(Point(100, 0), Point(129, 29)), smooth, Rect(Point(2, 1), Point(6, 5)));
    p.setColor(Color::red);
    p.drawFilledRect(Rect(Point(130, 0), Point(159, 29)));
    p.setOpacity(1.0f);

    p.setColor(Color::green);
    p.drawBoundingRect(Rect(Point(0, 32), Point(29, 61)), 3);
    p.setColor(Color(uint8(250), uint8(250), uint8(0), uint8(170)));
    p.drawFilledTriangle(Point(32, 32), Point(61, 61), Point(32, 61));
    p.pushTransformMatrix();
    // The point 80, 46 is the centre of the 20 x 20 square below, which is turned by 30 degrees.
    p.rotate(80, 46, std::numbers::pi_v<float> / 6);
    p.setColor(Color::blue);
    p.drawFilledRect(Rect(Point(70, 36), Point(89, 55)));
    p.popTransformMatrix();

    p.setClipRect(Rect(Point(100, 40), Point(139, 59)));
    p.setColor(Color::white);
    // Reaches past the clip on all four sides, so 40 x 20 of its 50 x 30 pixels remain.
    p.drawTexturedRect(Rect(Point(95, 35), Point(144, 64)), checker, texels);
    p.setClipRect(Rect());

    // each mode over the background, a strip each, textured and filled
    const Painter::CompositionMode modes[] = {Painter::CompositionNormal,       Painter::CompositionMultiply,
                                              Painter::CompositionAdd,          Painter::CompositionReplace,
                                              Painter::CompositionDestBlending, Painter::CompositionLight};
    // The strips are 22 wide and start 26 apart, from 4 to 25 up to 134 to 155, so the modes do
    // not touch each other.
    for (int i = 0; i < 6; ++i) {
        p.setCompositionMode(modes[i]);
        p.setColor(Color(uint8(220), uint8(120), uint8(40), uint8(150)));
        p.drawFilledRect(Rect(Point(4 + 26 * i, 84), Point(25 + 26 * i, 97)));
        p.setColor(Color(uint8(255), uint8(255), uint8(255), uint8(180)));
        p.drawTexturedRect(Rect(Point(4 + 26 * i, 100), Point(25 + 26 * i, 115)), smooth,
                           Rect(Point(0, 0), Point(7, 7)));
    }
    p.setCompositionMode(Painter::CompositionNormal);
    p.setBlendEquation(Painter::BlendMax);
    p.setColor(Color(uint8(90), uint8(90), uint8(255)));
    p.drawFilledRect(Rect(Point(140, 60), Point(159, 79)));
    p.setBlendEquation(Painter::BlendAdd);
    // The blend equation, mode and colour go back to their defaults, as the scene is drawn once
    // per painter and must start the same each time.
    p.resetColor();
}

TEST_F(PainterOGL2OnX, SameSceneAsTheFixedFunctionPainter)
{
    const Rect area(0, 0, Size(160, 120));
    // The fixed-function picture has to be read back before the second scene is drawn over it in
    // the same back buffer.
    ASSERT_TRUE(g_graphics.selectPainterEngine(Graphics::EngineOpenGL1));
    drawScene();
    const ImagePtr fixedFunction = readBackBuffer(area);
    saveScreenshot(fixedFunction, "scene-fixed-function");

    ASSERT_TRUE(g_graphics.selectPainterEngine(Graphics::EngineOpenGL2));
    drawScene();
    const ImagePtr shaders = readBackBuffer(area);
    saveScreenshot(shaders, "scene-shaders");

    int worst = 0, differing = 0;
    for (size_t i = 0; i < shaders->getPixels().size(); ++i) {
        // Compares the bytes of all channels, alpha included. They are widened to int first, so
        // that the difference can be negative before its absolute value is taken.
        const int difference = std::abs(int(shaders->getPixels()[i]) - int(fixedFunction->getPixels()[i]));
        worst = std::max(worst, difference);
        differing += difference > 0;
    }
    // Allows one step of rounding between the two pipelines; the count of differing channels is
    // there for the message.
    EXPECT_LE(worst, 1) << differing << " channels differ";
    // and it is a picture, not an empty frame
    EXPECT_EQ(pixelAt(shaders, 0, 0), (Rgba{255, 0, 0, 200}));
    // The upside-down checker starts with its bottom left texel, blue.
    EXPECT_EQ(pixelAt(shaders, 20, 0), (Rgba{0, 0, 255, 200}));
}

// The copy of a texture draws what the textured program draws in white at opacity 1; in another
// colour or under a program of the caller's it is the textured draw itself.
TEST_F(PainterOGL2OnX, ATextureCopyDrawsWhatTheTexturedProgramDraws)
{
    // The alpha runs from 0 in column 0 to 15 * 17 = 255 in column 15, so the comparison covers
    // transparent, blended and opaque texels.
    const TexturePtr texture = gradient(Size(16, 16), [](int x, int y) {
        return Rgba{uint8(x * 16), uint8(y * 16), uint8(255 - x * 8), uint8(x * 17)};
    });
    // Turns the texture over, so the copy has to apply the texture's own matrix just as the
    // textured program does.
    texture->setUpsideDown(true);
    const Rect texels(0, 0, Size(16, 16));
    for (const Color& color : {Color::white, Color(uint8(255), uint8(128), uint8(0), uint8(200))}) {
        clearOpaque(Color(uint8(90), uint8(40), uint8(200)));
        // Draws the same 16 x 16 texels either way. The two results lie 20 pixels apart, which
        // leaves columns 16 to 19 showing the background between them.
        const auto draw = [&](bool copy, int left) {
            CoordsBuffer coords;
            coords.addRect(Rect(left, 0, Size(16, 16)), texels);
            g_painter->setColor(color);
            if (copy)
                g_painter->drawTextureCopy(coords, texture);
            else
                g_painter->drawTextureCoords(coords, texture);
        };
        draw(false, 0);
        draw(true, 20);
        const ImagePtr drawn = readBackBuffer(Rect(0, 0, Size(36, 16)));
        saveScreenshot(drawn, "texture-copy");
        int differing = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                differing += !(colourAt(drawn, x, y) == colourAt(drawn, x + 20, y));
        EXPECT_EQ(differing, 0);
        // and the texture is seen, blended over the background
        EXPECT_NE(colourAt(drawn, 8, 8), colourAt(drawn, 18, 8));
    }
}

// Adds two 4 x 4 textures with unlike corners, a black background and the enabled profile that the
// counts below need. The helpers place rects on a grid and reduce a call log to the mode and
// vertex count of each draw.
class MapBatchOnX : public PainterOGL2OnX
{
protected:
    void SetUp() override
    {
        PainterOGL2OnX::SetUp();
        g_renderProfile.enabled = true;
        clearOpaque(Color::black);
        a = quadrants(Red, Green, Blue, White);
        b = quadrants(White, Blue, Green, Red);
    }

    // Cells are 5 pixels apart and 4 wide by default, which leaves a black line between
    // neighbours: column 2 covers x from 10 to 13.
    static Rect at(int column, int row = 0, int side = 4) { return Rect(Point(column * 5, row * 5), Size(side, side)); }

    static std::vector<std::pair<GLenum, GLsizei>> draws(const GLCallLog& log)
    {
        std::vector<std::pair<GLenum, GLsizei>> result;
        for (const GLCallLog::Draw& draw : log.draws)
            result.emplace_back(draw.mode, draw.count);
        return result;
    }

    using Draws = std::vector<std::pair<GLenum, GLsizei>>;
    // 4 x 4, in quarters of one colour each
    static TexturePtr quadrants(Rgba topLeft, Rgba topRight, Rgba bottomLeft, Rgba bottomRight)
    {
        // Evaluated inside the call, before the parameters go; they are captured by value all the
        // same.
        return gradient(Size(4, 4), [=](int x, int y) {
            return y < 2 ? (x < 2 ? topLeft : topRight) : (x < 2 ? bottomLeft : bottomRight);
        });
    }

    // The source rect of a whole 4 x 4 texture, drawn without scaling into a default cell.
    const Rect whole = Rect(Point(0, 0), Point(3, 3));
    // made once graphics is up
    TexturePtr a, b;
};

TEST_F(MapBatchOnX, SixtyFiveRectsOfOneTextureAreOneDrawOf64AndAStrip)
{
    const TexturePtr texture = gradient(Size(4, 4), [](int x, int y) {
        return Rgba{uint8(60 * x), uint8(60 * y), 90, 255};
    });
    GLCallLog log;
    painter->beginMapBatch();
    EXPECT_TRUE(painter->isBatching());
    for (int i = 0; i < 65; ++i)
        painter->drawTexturedRect(at(i % 13, i / 13), texture, whole);
    // The first 64 rects have gone out by now, at six vertices each: 64 * 6 = 384. The 65th is
    // still held back.
    EXPECT_EQ(draws(log), (Draws{{GL_TRIANGLES, 384}}));
    painter->endMapBatch();
    // A rect left on its own goes out as a strip of four vertices, and does not count as a batch
    // further down.
    EXPECT_EQ(draws(log), (Draws{{GL_TRIANGLES, 384}, {GL_TRIANGLE_STRIP, 4}}));
    EXPECT_FALSE(painter->isMapDrawing());

    const RenderProfile::Stats& stats = g_renderProfile.stats;
    EXPECT_EQ(stats.batchRects, 65u);
    EXPECT_EQ(stats.spriteDraws, 2u);
    EXPECT_EQ(stats.batches, 1u);
    // the texture is no sprite of the atlas
    EXPECT_EQ(stats.notInAtlasDraws, 65u);

    // the same picture as one rect after the other
    const Rect area(0, 0, Size(65, 25));
    const ImagePtr batched = readBackBuffer(area);
    clearOpaque(Color::black);
    for (int i = 0; i < 65; ++i)
        painter->drawTexturedRect(at(i % 13, i / 13), texture, whole);
    // Outside a batch each rect is drawn by itself, which gives the picture to compare with.
    EXPECT_EQ(readBackBuffer(area)->getPixels(), batched->getPixels());
    // The last rect, number 64, lies in column 12 and row 4. Its bottom right pixel is texel 3, 3,
    // so red and green are 3 * 60 = 180.
    EXPECT_EQ(pixelAt(batched, 5 * 12 + 3, 5 * 4 + 3), (Rgba{180, 180, 90, 255}));
}

// The map's draws go to the driver 200 at a time; other draws wait for the frame's end.
TEST_F(MapBatchOnX, EveryTwoHundredMapDrawsAreHandedOver)
{
    struct Case {
        const char* what;
        int draws;
        bool inTheMap;
        int flushes;
    };
    // With 401 draws the calls fall after the 200th and the 400th. The same number outside a map
    // gives none, which shows that the count belongs to the map and not to the painter as a whole.
    const Case cases[] = {
        {"199 in the map", 199, true, 0},
        {"401 in the map", 401, true, 2},
        {"401 outside it", 401, false, 0},
    };
    for (const Case& c : cases) {
        // Made anew for each case, so draws and flushes are counted from zero.
        GLCallLog log;
        if (c.inTheMap) painter->beginMapBatch();
        // of two textures in turn, each rect a draw of its own
        for (int i = 0; i < c.draws; ++i)
            painter->drawTexturedRect(at(i % 13, i / 13 % 5), i % 2 ? b : a, whole);
        if (c.inTheMap) painter->endMapBatch();
        EXPECT_EQ(log.draws.size(), size_t(c.draws)) << c.what;
        EXPECT_EQ(log.flushes, c.flushes) << c.what;
    }
    // the count starts again with each map
    GLCallLog log;
    // Two maps of 150 draws make 300: a count carried over from the first would reach 200 in the
    // second.
    for (int map = 0; map < 2; ++map) {
        painter->beginMapBatch();
        for (int i = 0; i < 150; ++i)
            painter->drawTexturedRect(at(i % 13), i % 2 ? b : a, whole);
        painter->endMapBatch();
    }
    EXPECT_EQ(log.flushes, 0);
}

// The third rect has the texture of the first but may not join it, as that would move it in front
// of the second. Rects merge with their direct predecessors, so this order gives three strips and
// no batch.
TEST_F(MapBatchOnX, RunsOfAnotherTextureAreBatchesOfTheirOwn)
{
    GLCallLog log;
    painter->beginMapBatch();
    painter->drawTexturedRect(at(0), a, whole);
    painter->drawTexturedRect(at(1), b, whole);
    painter->drawTexturedRect(at(2), a, whole);
    painter->endMapBatch();
    EXPECT_EQ(draws(log), (Draws{{GL_TRIANGLE_STRIP, 4}, {GL_TRIANGLE_STRIP, 4}, {GL_TRIANGLE_STRIP, 4}}));
    EXPECT_EQ(g_renderProfile.stats.batches, 0u);
    EXPECT_EQ(g_renderProfile.stats.textureChanges, 3u);
    const ImagePtr shot = readBackBuffer(Rect(0, 0, Size(15, 4)));
    EXPECT_EQ(pixelAt(shot, 0, 0), Red);
    EXPECT_EQ(pixelAt(shot, 5, 0), White);
    // The pixel 13, 3 is the bottom right of the third rect, back in the first texture.
    EXPECT_EQ(pixelAt(shot, 13, 3), White);
}

TEST_F(MapBatchOnX, RectUnderAShaderProgramIsDrawnAtOnceWithoutTheAtlas)
{
    // A plain textured program, so the rect drawn under it looks as usual and the pixel check at
    // the end can expect the texture's own red.
    PainterShaderProgramPtr program(new PainterShaderProgram);
    program->addShaderFromSourceCode(Shader::VertexShader,
                                     std::string(kVertexMainWithTexCoordsSource) + kVertexPositionSource);
    program->addShaderFromSourceCode(Shader::FragmentShader, std::string(kFragmentMainSource) + kFragmentTextureSource);
    ASSERT_TRUE(program->link());
    GLCallLog log;
    painter->beginMapBatch();
    painter->drawTexturedRect(at(0), a, whole);
    painter->drawTexturedRect(at(1), a, whole);
    // Setting the program draws the two held back rects first, 2 * 6 = 12 vertices; otherwise they
    // would be drawn under a program they were not added for.
    painter->setShaderProgram(program);
    EXPECT_EQ(draws(log), (Draws{{GL_TRIANGLES, 12}}));
    painter->drawTexturedRect(at(2), a, whole);
    // Nothing ended the map or changed the state since, so the strip shows that the rect did not
    // wait.
    EXPECT_EQ(draws(log), (Draws{{GL_TRIANGLES, 12}, {GL_TRIANGLE_STRIP, 4}}));
    EXPECT_EQ(log.programs.back(), program->getProgramId());
    painter->resetShaderProgram();
    painter->endMapBatch();
    EXPECT_EQ(g_renderProfile.stats.shaderDraws, 1u);
    // looked up for the first two only
    EXPECT_EQ(g_renderProfile.stats.notInAtlasDraws, 2u);
    EXPECT_EQ(pixelAt(readBackBuffer(Rect(0, 0, Size(15, 4))), 10, 0), Red);
}

// Source 16 x 16, destination 32 x 32. Such rects are counted as scaled and never looked up in the
// atlas, hence no misses either; they share the texture's own name, which is enough to merge them.
TEST_F(MapBatchOnX, ScaledRectsSkipTheAtlasAndStillBatch)
{
    const TexturePtr texture = gradient(Size(16, 16), [](int x, int y) {
        return Rgba{uint8(16 * x), uint8(16 * y), 0, 255};
    });
    const Rect source(Point(0, 0), Point(15, 15));
    GLCallLog log;
    painter->beginMapBatch();
    painter->drawTexturedRect(Rect(Point(0, 0), Point(31, 31)), texture, source);
    painter->drawTexturedRect(Rect(Point(40, 0), Point(71, 31)), texture, source);
    painter->endMapBatch();
    EXPECT_EQ(draws(log), (Draws{{GL_TRIANGLES, 12}}));
    EXPECT_EQ(g_renderProfile.stats.scaledDraws, 2u);
    EXPECT_EQ(g_renderProfile.stats.notInAtlasDraws, 0u);
    EXPECT_EQ(g_renderProfile.stats.batches, 1u);
}

// The atlas pages sample the nearest texel: a sprite that the transform moves off the pixel grid,
// turns or scales is drawn from its own smooth texture, and looks as it does outside the batch.
TEST_F(MapBatchOnX, SpritesMovedOffThePixelGridSkipTheAtlas)
{
    struct Case {
        const char* what;
        std::function<void()> transform;
        bool fromAtlas;
    };
    // The rotation and the scale change the size or direction of the texels, while the half pixel
    // shifts where they are sampled. The move by whole pixels is the one that keeps texels on
    // pixels.
    const Case cases[] = {
        {"moved by whole pixels", [] { g_painter->translate(3, 2); }, true},
        {"moved by half a pixel", [] { g_painter->translate(0.5f, 0.25f); }, false},
        {"turned", [] { g_painter->rotate(8, 8, 0.3f); }, false},
        {"scaled", [] { g_painter->scale(1.5f, 1.5f); }, false},
    };
    ImagePtr image(new Image(Size(8, 8)));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            // The blue channel jumps between 0 and 200 from texel to texel, so nearest and smooth
            // sampling give clearly different pictures off the grid.
            const uint8 texel[4] = {uint8(30 * x), uint8(255 - 30 * y), uint8((x + y) % 2 * 200), 255};
            image->setPixel(x, y, texel);
        }
    const TexturePtr sprite(new Texture(image));
    sprite->setSmooth(true);
    SpriteAtlas::instance().addTexture(sprite, image);
    const Rect dest(Point(4, 4), Size(8, 8)), source(Point(0, 0), Size(8, 8)), area(0, 0, Size(32, 32));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The counts are expected per case, so they start from zero each time.
        g_renderProfile.stats = RenderProfile::Stats{};
        painter->pushTransformMatrix();
        c.transform();
        clearOpaque(Color::black);
        painter->beginMapBatch();
        painter->drawTexturedRect(dest, sprite, source);
        painter->endMapBatch();
        const ImagePtr batched = readBackBuffer(area);
        clearOpaque(Color::black);
        painter->drawTexturedRect(dest, sprite, source);
        // Popped after the second draw, as both the batched and the single draw need the same
        // transform.
        painter->popTransformMatrix();
        // Two draws were made but one is counted: the rect outside the batch adds to neither
        // number.
        EXPECT_EQ(g_renderProfile.stats.atlasHits, c.fromAtlas ? 1u : 0u);
        EXPECT_EQ(g_renderProfile.stats.scaledDraws, c.fromAtlas ? 0u : 1u);
        EXPECT_EQ(batched->getPixels(), readBackBuffer(area)->getPixels());
    }
}

// A frame of a texture with frame boxes, drawn whole and pixel for pixel in normal blending, is
// cut to its box, where the transparent pixels around it would change nothing; drawn otherwise,
// it is drawn whole. The boxes here are smaller than the opaque frames, so that the cut shows.
TEST_F(MapBatchOnX, FramesDrawnWholeInNormalBlendingAreCutToTheirBoxes)
{
    const TexturePtr strip = gradient(Size(8, 4), [](int x, int y) {
        return Rgba{200, uint8(50 + 20 * x), uint8(100 + 30 * y), 255};
    });
    ImagePtr image(new Image(Size(8, 4)));
    // glGetTexImage reads from the bound texture. The image has room for the 8 x 4 texels of four
    // bytes, 128 in all, and receives the texels that go into the atlas.
    strip->bind();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, image->getPixelData());
    SpriteAtlas::instance().addTexture(strip, image);
    // Frames are 4 pixels wide, so the strip has two. The first keeps its inner 2 x 2 pixels and
    // the second has an empty box, meaning that nothing of it is to be seen.
    strip->setFrameBoxes(4, {Rect(1, 1, Size(2, 2)), Rect()});
    struct Case {
        const char* what;
        Painter::CompositionMode mode;
        Rect dest;
        Rect source;
        // what shows over the black
        Rect drawn;
    };
    const Rect frame(0, 0, Size(4, 4)), dest(4, 4, Size(4, 4));
    // The box starts at 1, 1 within the frame, so for a destination at 4, 4 the cut rect begins at
    // 5, 5. The other cases each break one condition, the mode, the whole frame or the scale, and
    // must show the full destination.
    const Case cases[] = {
        {"a whole frame", Painter::CompositionNormal, dest, frame, Rect(5, 5, Size(2, 2))},
        {"a frame without pixels", Painter::CompositionNormal, dest, Rect(4, 0, Size(4, 4)), Rect()},
        {"added", Painter::CompositionAdd, dest, frame, dest},
        {"a part of a frame", Painter::CompositionNormal, Rect(4, 4, Size(3, 4)), Rect(0, 0, Size(3, 4)),
         Rect(4, 4, Size(3, 4))},
        {"scaled", Painter::CompositionNormal, Rect(4, 4, Size(8, 8)), frame, Rect(4, 4, Size(8, 8))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clearOpaque(Color::black);
        painter->beginMapBatch();
        painter->setCompositionMode(c.mode);
        painter->drawTexturedRect(c.dest, strip, c.source);
        // Happens while the rect may still be held back. It must be drawn in the case's mode
        // first, which the added case would show by its picture.
        painter->setCompositionMode(Painter::CompositionNormal);
        painter->endMapBatch();
        const ImagePtr shot = readBackBuffer(Rect(0, 0, Size(16, 16)));
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                EXPECT_EQ(pixelAt(shot, x, y) != Black, c.drawn.contains(Point(x, y))) << x << ", " << y;
    }
}

// Rects keep the colour they were added in: a run of several colours is one draw with the
// picture of each rect drawn alone, in any mode; colours equal to 8 bits are one colour.
TEST_F(MapBatchOnX, RectsOfSeveralColoursAreOneDrawInTheirOwnColours)
{
    struct Case {
        const char* what;
        Painter::CompositionMode mode;
        std::vector<Color> colours;
        bool ownProgram;
    };
    // In the first case 0.3925 * 255 is about 100.1, the same byte as 100, so the rects count as
    // one colour and the textured program does. The others differ in their bytes and need a
    // program of their own that takes a colour per rect.
    const Case cases[] = {
        {"below one step",
         Painter::CompositionNormal,
         {Color(uint8(100), uint8(100), uint8(100)), Color(0.3925f, 0.3925f, 0.3925f)},
         false},
        {"four colours",
         Painter::CompositionNormal,
         {Color::red, Color(uint8(30), uint8(200), uint8(90)), Color::white, Color(uint8(250), uint8(250), uint8(0))},
         true},
        {"translucent",
         Painter::CompositionNormal,
         {Color(uint8(220), uint8(120), uint8(40), uint8(150)), Color(uint8(255), uint8(255), uint8(255), uint8(60))},
         true},
        {"masks multiplied",
         Painter::CompositionMultiply,
         {Color(uint8(255), uint8(0), uint8(0)), Color(uint8(218), uint8(218), uint8(218)),
          Color(uint8(0), uint8(96), uint8(255)), Color(uint8(127), uint8(64), uint8(32), uint8(200))},
         true},
    };
    const Rect area(0, 0, Size(20, 4));
    // Set after the last rect and before the batch is drawn. Rects that took the current colour at
    // drawing time would all come out in this one.
    const Color after(uint8(10), uint8(120), uint8(230));
    for (const Case& c : cases) {
        // Used twice, outside and inside a batch. The clear and the mode come before the first
        // rect, so in a batch they find nothing held back.
        const auto drawRects = [&] {
            clearOpaque(Color(uint8(200), uint8(150), uint8(100)));
            painter->setCompositionMode(c.mode);
            for (size_t i = 0; i < c.colours.size(); ++i) {
                painter->setColor(c.colours[i]);
                painter->drawTexturedRect(at(int(i)), a, whole);
            }
            painter->setColor(after);
        };
        // Runs before the log is made, so its single draws and programs are not recorded.
        drawRects();
        const ImagePtr alone = readBackBuffer(area);

        GLCallLog log;
        painter->beginMapBatch();
        drawRects();
        // The colour changes between the rects, and after them, have drawn nothing yet.
        EXPECT_EQ(draws(log), Draws{}) << c.what;
        painter->endMapBatch();
        // Six vertices for each rect: four colours make one draw of 24.
        EXPECT_EQ(draws(log), (Draws{{GL_TRIANGLES, GLsizei(6 * c.colours.size())}})) << c.what;
        // the rects drawn alone left the textured program in use
        const bool ownProgram = std::any_of(log.programs.begin(), log.programs.end(), [&](GLuint program) {
            return program != painter->getTexturedProgram()->getProgramId();
        });
        EXPECT_EQ(ownProgram, c.ownProgram) << c.what;
        EXPECT_EQ(readBackBuffer(area)->getPixels(), alone->getPixels()) << c.what;
        EXPECT_EQ(painter->getColor(), after) << c.what;
        painter->setCompositionMode(Painter::CompositionNormal);
        painter->resetColor();
    }
}

// Every operation that could change how held back rects look draws them first; what changes
// nothing keeps them.
TEST_F(MapBatchOnX, StateChangesDrawWhatIsHeldBackFirst)
{
    struct Case {
        const char* what;
        std::function<void(PainterOGL2&)> operation;
        bool flushes;
    };
    const TexturePtr other = checker2x2(Green, Green, Green, Green);
    PainterShaderProgramPtr program(new PainterShaderProgram);
    CoordsBuffer coords;
    // Placed at row 20, away from the two held back rects in row 0.
    coords.addRect(Rect(Point(0, 20), Point(3, 23)));
    // The last value says whether the operation has to draw the two rects. Setters given the value
    // they already have keep them, and so does a new colour, as each rect carries its own. The
    // matrix and resolution calls draw them even when nothing changes.
    const Case cases[] = {
        {"the same colour", [](PainterOGL2& p) { p.setColor(Color::white); }, false},
        {"a colour", [](PainterOGL2& p) { p.setColor(Color::red); }, false},
        {"the same opacity", [](PainterOGL2& p) { p.setOpacity(1.0f); }, false},
        {"the same clip", [](PainterOGL2& p) { p.setClipRect(Rect()); }, false},
        {"the same mode", [](PainterOGL2& p) { p.setCompositionMode(Painter::CompositionNormal); }, false},
        {"the same blend equation", [](PainterOGL2& p) { p.setBlendEquation(Painter::BlendAdd); }, false},
        {"the same alpha writing", [](PainterOGL2& p) { p.setAlphaWriting(false); }, false},
        {"no program again", [](PainterOGL2& p) { p.resetShaderProgram(); }, false},
        {"an empty rect", [&](PainterOGL2& p) { p.drawTexturedRect(Rect(), a, whole); }, false},
        {"an opacity", [](PainterOGL2& p) { p.setOpacity(0.5f); }, true},
        {"a clip", [](PainterOGL2& p) { p.setClipRect(Rect(Point(0, 0), Point(99, 99))); }, true},
        {"a mode", [](PainterOGL2& p) { p.setCompositionMode(Painter::CompositionAdd); }, true},
        {"a blend equation", [](PainterOGL2& p) { p.setBlendEquation(Painter::BlendMax); }, true},
        {"alpha writing", [](PainterOGL2& p) { p.setAlphaWriting(true); }, true},
        {"a program", [&](PainterOGL2& p) { p.setShaderProgram(program); }, true},
        {"a texture", [&](PainterOGL2& p) { p.setTexture(other); }, true},
        {"the same resolution", [](PainterOGL2& p) { p.setResolution(p.getResolution()); }, true},
        {"a translation by nothing", [](PainterOGL2& p) { p.translate(0, 0); }, true},
        {"a pop",
         [](PainterOGL2& p) {
             p.pushTransformMatrix();
             p.popTransformMatrix();
         },
         true},
        {"a clear", [](PainterOGL2& p) { p.clear(Color::black); }, true},
        {"a filled rect", [](PainterOGL2& p) { p.drawFilledRect(Rect(Point(0, 20), Point(3, 23))); }, true},
        {"a triangle", [](PainterOGL2& p) { p.drawFilledTriangle(Point(0, 20), Point(3, 20), Point(0, 23)); }, true},
        {"coords", [&](PainterOGL2& p) { p.drawCoords(coords); }, true},
        {"texture coords", [&](PainterOGL2& p) { p.drawTextureCoords(coords, a); }, true},
        {"an upside-down rect", [&](PainterOGL2& p) { p.drawUpsideDownTexturedRect(at(3), a, whole); }, true},
        {"a repeated rect", [&](PainterOGL2& p) { p.drawRepeatedTexturedRect(at(3), a, whole); }, true},
        {"a bounding rect", [](PainterOGL2& p) { p.drawBoundingRect(Rect(Point(0, 20), Point(3, 23))); }, true},
        {"the same projection", [](PainterOGL2& p) { p.setProjectionMatrix(p.getProjectionMatrix()); }, true},
        {"the same texture matrix", [](PainterOGL2& p) { p.setTextureMatrix(p.getTextureMatrix()); }, true},
        {"a scale by one", [](PainterOGL2& p) { p.scale(1, 1); }, true},
        {"a rotation by nothing", [](PainterOGL2& p) { p.rotate(0); }, true},
        {"an unbind",
         [](PainterOGL2& p) {
             // Bound again at once, as the rest of the loop goes on using the painter.
             p.unbind();
             p.bind();
         },
         true},
        {"the end of the map", [](PainterOGL2& p) { p.endMapBatch(); }, true},
        {"a saved state",
         [](PainterOGL2& p) {
             p.saveAndResetState();
             p.restoreSavedState();
         },
         true},
    };
    for (const Case& c : cases) {
        painter->beginMapBatch();
        painter->drawTexturedRect(at(0), a, whole);
        painter->drawTexturedRect(at(1), a, whole);
        // Made after the two rects, so whatever it records comes from the operation itself.
        GLCallLog log;
        c.operation(*painter);
        // Looks at the first draw: the two rects are one draw of 2 * 6 = 12 vertices. An operation
        // that draws something of its own must do so after them, or this would see its draw
        // instead.
        const bool flushed = !log.draws.empty() && log.draws[0].mode == GL_TRIANGLES && log.draws[0].count == 12;
        EXPECT_EQ(flushed, c.flushes) << c.what;
        painter->endMapBatch();
        // From here to the end of the loop the state goes back to its defaults. The cases that set
        // the same value again are true only from there, so each case has to start with it
        // whatever the one before did.
        painter->saveAndResetState();
        painter->restoreSavedState();
        painter->resetShaderProgram();
        painter->resetColor();
        painter->setOpacity(1.0f);
        painter->setClipRect(Rect());
        painter->setCompositionMode(Painter::CompositionNormal);
        painter->setBlendEquation(Painter::BlendAdd);
        painter->setAlphaWriting(false);
    }
}

TEST_F(MapBatchOnX, UnchangedStateReachesTheProgramOnce)
{
    painter->setColor(Color::blue);
    painter->drawFilledRect(Rect(Point(0, 0), Point(3, 3)));
    // Made after the first fill, which brought the program and the colour to OpenGL. The next two
    // fills differ in their position alone.
    GLCallLog log;
    painter->drawFilledRect(Rect(Point(5, 0), Point(8, 3)));
    painter->drawFilledRect(Rect(Point(10, 0), Point(13, 3)));
    EXPECT_EQ(log.uploads, std::vector<std::string>{});
    EXPECT_EQ(log.programs, std::vector<GLuint>{});
    EXPECT_EQ(log.draws.size(), 2u);
    painter->setOpacity(0.5f);
    painter->drawFilledRect(Rect(Point(15, 0), Point(18, 3)));
    // One changed value is one upload; the colour is not sent a second time.
    EXPECT_EQ(log.uploads, std::vector<std::string>{"glUniform1f"});
    painter->setOpacity(1.0f);
    painter->resetColor();
}

TEST_F(MapBatchOnX, TextureWithoutGLNameDrawsNothingAndUntexturedDrawsKeepTheTexture)
{
    const TexturePtr empty(new Texture);
    GLCallLog log;
    painter->beginMapBatch();
    painter->drawTexturedRect(at(0), empty, whole);
    painter->drawTexturedRect(at(1), nullptr, whole);
    painter->endMapBatch();
    // Neither the buffer nor the texture has anything to draw here, and the call must still go
    // through.
    painter->drawTextureCoords(*std::make_unique<CoordsBuffer>(), empty);
    EXPECT_EQ(draws(log), Draws{});
    // The skipped rects are not counted as batched either.
    EXPECT_EQ(g_renderProfile.stats.batchRects, 0u);

    painter->setTexture(a);
    painter->drawFilledRect(Rect(Point(0, 0), Point(3, 3)));
    EXPECT_EQ(painter->getTexture(), a.get());
    // White is the current colour. Had the fill sampled the texture that is still set, its top
    // left quarter would show red here.
    EXPECT_EQ(pixelAt(readBackBuffer(Rect(0, 0, Size(4, 4))), 0, 0), White);
}

} // namespace
