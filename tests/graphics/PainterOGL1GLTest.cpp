/*
 * Drives the fixed-function painter through its setters and draw calls and checks the outcome on
 * two sides. One group of tests reads OpenGL's own state back with glGet and compares it with the
 * values worked out by hand; the other reads the back buffer and compares pixels, some of them
 * with golden pictures. The fixture selects the OpenGL 1 engine before each test, as the state
 * checks hold for that painter. Rects are inclusive at both ends throughout, which the expected
 * widths and heights count on.
 */
#include "graphics/CoordsBuffer.h"
#include "graphics/Texture.h"
#include "graphics/gl/PainterOGL.h"
#include "support/GraphicsFixture.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <array>
#include <vector>

// The fixed-function painter on llvmpipe: the OpenGL state it leaves, read back, and what it
// draws into the back buffer.
namespace
{

// For state of at most four values, such as the viewport or the scissor box: glGetIntegerv writes
// as many as the name has and knows nothing of the array's size. Fewer values leave the rest zero.
std::array<GLint, 4> integers4(GLenum name)
{
    std::array<GLint, 4> values{};
    glGetIntegerv(name, values.data());
    return values;
}

// For state of a single value; a name with more would write past the local.
GLint integer(GLenum name)
{
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

// The colour OpenGL holds right now, which shows whether a setter reached it without anything
// being drawn.
std::array<GLfloat, 4> currentColor()
{
    std::array<GLfloat, 4> color{};
    glGetFloatv(GL_CURRENT_COLOR, color.data());
    return color;
}

// The 16 floats come in OpenGL's column order, which embedded() below builds too, so both can be
// compared as plain arrays.
std::array<GLfloat, 16> glMatrix(GLenum name)
{
    std::array<GLfloat, 16> matrix{};
    glGetFloatv(name, matrix.data());
    return matrix;
}

// how the painter embeds a 3 x 3 into OpenGL's 4 x 4: x, y and w, z passed through
std::array<GLfloat, 16> embedded(const Matrix3& m, bool texture = false)
{
    // A translation by 10, 20 sits in s[6] and s[7] and ends up in elements 12 and 13, OpenGL's
    // fourth column. For a texture matrix the two terms that would let x and y change w are zero.
    const float* s = m.data();
    return {s[0], s[1], 0, texture ? 0 : s[2], s[3], s[4], 0, texture ? 0 : s[5], 0, 0, 1, 0, s[6], s[7], 0, s[8]};
}

// The four colours are read as raw bytes, row by row from the top, so Rgba has to stay four packed
// bytes in the order r, g, b, a.
TexturePtr checker2x2(const Rgba& topLeft, const Rgba& topRight, const Rgba& bottomLeft, const Rgba& bottomRight)
{
    const Rgba texels[4] = {topLeft, topRight, bottomLeft, bottomRight};
    ImagePtr image(new Image(Size(2, 2), 4, reinterpret_cast<const uint8*>(texels)));
    return TexturePtr(new Texture(image));
}

constexpr Rgba Red{255, 0, 0, 255}, Green{0, 255, 0, 255}, Blue{0, 0, 255, 255}, White{255, 255, 255, 255},
    Black{0, 0, 0, 255};

// Holds the painter under test in a pointer of its own, so the tests go on with the same object
// that SetUp selected.
class PainterOGL1OnX : public GraphicsFixture
{
protected:
    // the back buffer's alpha too, which draws leave alone unless asked
    void clearOpaque(const Color& color)
    {
        // Alpha writing stays on after this, so the draws that follow in a test write the alpha of
        // the back buffer as well.
        painter->setAlphaWriting(true);
        painter->clear(color);
    }

    void SetUp() override
    {
        GraphicsFixture::SetUp();
        // llvmpipe has OpenGL 2.0: the shader painter is the one chosen
        ASSERT_TRUE(g_graphics.selectPainterEngine(Graphics::EngineOpenGL1));
        // The selection has to switch the global painter, not just report success; the fixture and
        // the tests would otherwise use two different painters.
        ASSERT_EQ(g_painter, g_ogl1Painter);
        painter = g_ogl1Painter;
    }

    // Null until SetUp has run. The fixture does not own it.
    PainterOGL* painter = nullptr;
};

// OpenGL counts the scissor box from the bottom left and gives it as position and size. Rows 20 to
// 69 are 50 high, so with a height of 600 the box starts at 600 - 20 - 50 = 530; columns 10 to 109
// make it 100 wide.
TEST_F(PainterOGL1OnX, ClipRectBecomesTheScissorBoxCountedFromTheBottom)
{
    // Set by hand so that the expected numbers do not depend on the size of the window.
    painter->setResolution(Size(800, 600));
    painter->setClipRect(Rect(Point(10, 20), Point(109, 69)));
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    EXPECT_EQ(integers4(GL_SCISSOR_BOX), (std::array<GLint, 4>{10, 530, 100, 50}));

    // An empty rect means no clip: the test is switched off and the box goes back to the whole
    // resolution.
    painter->setClipRect(Rect());
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
    EXPECT_EQ(integers4(GL_SCISSOR_BOX), (std::array<GLint, 4>{0, 0, 800, 600}));
    EXPECT_EQ(integers4(GL_VIEWPORT), (std::array<GLint, 4>{0, 0, 800, 600}));
}

TEST_F(PainterOGL1OnX, CompositionModesSetTheirBlendFactors)
{
    struct Case {
        Painter::CompositionMode mode;
        GLint srcRgb, dstRgb, srcAlpha, dstAlpha;
    };
    // Each row gives the source and destination factor for the colour, then the same pair for the
    // alpha. Only the normal mode treats the two differently.
    const Case cases[] = {
        {Painter::CompositionMultiply, GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA, GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA},
        {Painter::CompositionAdd, GL_ONE, GL_ONE, GL_ONE, GL_ONE},
        {Painter::CompositionReplace, GL_ONE, GL_ZERO, GL_ONE, GL_ZERO},
        {Painter::CompositionDestBlending, GL_ONE_MINUS_DST_ALPHA, GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA, GL_DST_ALPHA},
        {Painter::CompositionLight, GL_ZERO, GL_SRC_COLOR, GL_ZERO, GL_SRC_COLOR},
        // the destination alpha accumulates
        {Painter::CompositionNormal, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE},
    };
    for (const Case& c : cases) {
        painter->setCompositionMode(c.mode);
        EXPECT_EQ(integer(GL_BLEND_SRC_RGB), c.srcRgb) << "mode " << c.mode;
        EXPECT_EQ(integer(GL_BLEND_DST_RGB), c.dstRgb) << "mode " << c.mode;
        EXPECT_EQ(integer(GL_BLEND_SRC_ALPHA), c.srcAlpha) << "mode " << c.mode;
        EXPECT_EQ(integer(GL_BLEND_DST_ALPHA), c.dstAlpha) << "mode " << c.mode;
    }
    EXPECT_TRUE(glIsEnabled(GL_BLEND));

    // The loop ended in the normal mode. Going to another mode first makes it visible that the
    // unknown one below leaves the factors of the mode before it, and does not fall back to
    // normal.
    painter->setCompositionMode(Painter::CompositionAdd);
    painter->setCompositionMode(Painter::CompositionMode(6));
    // The unknown value is still stored and handed back, although no factors belong to it.
    EXPECT_EQ(painter->getCompositionMode(), 6);
    EXPECT_EQ(integer(GL_BLEND_SRC_RGB), GL_ONE);
    EXPECT_EQ(integer(GL_BLEND_DST_RGB), GL_ONE);
}

TEST_F(PainterOGL1OnX, BlendEquationsAndAlphaWriting)
{
    EXPECT_EQ(integer(GL_BLEND_EQUATION_RGB), GL_FUNC_ADD);
    painter->setBlendEquation(Painter::BlendMax);
    EXPECT_EQ(integer(GL_BLEND_EQUATION_RGB), GL_MAX);
    // An equation outside the known ones changes nothing in OpenGL: the maximum set just before
    // stays.
    painter->setBlendEquation(Painter::BlendEquation(2));
    EXPECT_EQ(integer(GL_BLEND_EQUATION_RGB), GL_MAX);
    painter->setBlendEquation(Painter::BlendAdd);
    EXPECT_EQ(integer(GL_BLEND_EQUATION_RGB), GL_FUNC_ADD);

    GLboolean mask[4] = {};
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    // The fourth entry is the alpha channel, which is masked out until alpha writing is asked for.
    EXPECT_EQ(mask[3], GL_FALSE);
    painter->setAlphaWriting(true);
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    EXPECT_EQ((std::array<GLboolean, 4>{mask[0], mask[1], mask[2], mask[3]}),
              (std::array<GLboolean, 4>{GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE}));
}

// The painter multiplies the two itself, 0.8 * 0.5 = 0.4, and leaves red, green and blue as they
// are.
TEST_F(PainterOGL1OnX, OpacityMultipliesTheAlphaOfTheCurrentColour)
{
    painter->setColor(Color(1.0f, 1.0f, 1.0f, 0.8f));
    painter->setOpacity(0.5f);
    const auto color = currentColor();
    EXPECT_FLOAT_EQ(color[0], 1.0f);
    EXPECT_FLOAT_EQ(color[3], 0.4f);

    // a colour that packs into the same bytes is no change: nothing reaches OpenGL
    glColor4f(0, 0, 0, 0);
    // 0.8 and 0.801 both come to 204 of 255. The painter therefore sends nothing, and the zeros
    // written behind its back are still there to be read.
    painter->setColor(Color(1.0f, 1.0f, 1.0f, 0.801f));
    EXPECT_FLOAT_EQ(currentColor()[0], 0.0f);
    // Red now differs in its byte, so the colour is sent again and replaces the zeros.
    painter->setColor(Color(0.5f, 1.0f, 1.0f, 0.8f));
    EXPECT_NEAR(currentColor()[0], 0.5f, 1e-6);
}

TEST_F(PainterOGL1OnX, MatricesReachOpenGL)
{
    const Size size = g_window->getSize();
    // Maps pixels to OpenGL's range from -1 to 1 with y turned over: x = 0 goes to -1 and x =
    // width to 1, while y = 0 goes to 1 and y = height to -1. The comparison is exact, so the
    // terms are written as the quotients 2 / width and 2 / height.
    const Matrix3 projection(2.0f / size.width(), 0, 0, 0, -2.0f / size.height(), 0, -1, 1, 1);
    EXPECT_EQ(glMatrix(GL_PROJECTION_MATRIX), embedded(projection));

    painter->translate(10, 20);
    EXPECT_EQ(glMatrix(GL_MODELVIEW_MATRIX), embedded(Matrix3(1, 0, 0, 0, 1, 0, 10, 20, 1)));

    // Sides of unequal length, so that swapping width and height in the texture matrix would show.
    // The pixels do not matter here.
    ImagePtr image(new Image(Size(3, 5)));
    TexturePtr texture(new Texture(image));
    painter->setTexture(texture);
    EXPECT_EQ(glMatrix(GL_TEXTURE_MATRIX), embedded(texture->getTransformMatrix(), true));
    EXPECT_EQ(integer(GL_TEXTURE_BINDING_2D), GLint(texture->getId()));
}

// Three steps: give the fields values unlike their defaults, save and reset and check the
// defaults, then disturb the state and restore it. A field left at its default in the first step
// would prove nothing in the last.
TEST_F(PainterOGL1OnX, SaveAndResetThenRestoreBringsBackEveryField)
{
    TexturePtr texture = checker2x2(Red, Green, Blue, White);
    const Rect clip(Point(5, 6), Point(50, 60));
    painter->setResolution(Size(300, 200));
    painter->setColor(Color(0.2f, 0.4f, 0.6f, 0.8f));
    painter->setOpacity(0.5f);
    painter->setCompositionMode(Painter::CompositionAdd);
    painter->setBlendEquation(Painter::BlendMax);
    painter->setClipRect(clip);
    painter->setTexture(texture);
    painter->setAlphaWriting(true);
    painter->translate(7, 8);
    // Copied before the save, as the getters give the reset values afterwards.
    const Matrix3 transform = painter->getTransformMatrix();
    const Matrix3 projection = painter->getProjectionMatrix();

    painter->saveAndResetState();
    EXPECT_EQ(painter->getColor(), Color::white);
    EXPECT_EQ(painter->getOpacity(), 1.0f);
    EXPECT_EQ(painter->getCompositionMode(), Painter::CompositionNormal);
    EXPECT_EQ(painter->getBlendEquation(), Painter::BlendAdd);
    EXPECT_TRUE(painter->getClipRect().isEmpty());
    EXPECT_EQ(painter->getTexture(), nullptr);
    EXPECT_FALSE(painter->getAlphaWriting());
    EXPECT_EQ(painter->getTransformMatrix(), Matrix3());
    // The resolution is the exception: the reset keeps it.
    EXPECT_EQ(painter->getResolution(), Size(300, 200));
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));

    // as a frame buffer does: another resolution, a draw
    painter->setResolution(Size(64, 32));
    painter->drawFilledRect(Rect(Point(0, 0), Point(3, 3)));
    painter->restoreSavedState();

    EXPECT_EQ(painter->getResolution(), Size(300, 200));
    EXPECT_EQ(painter->getProjectionMatrix(), projection);
    EXPECT_EQ(painter->getTransformMatrix(), transform);
    EXPECT_EQ(painter->getTextureMatrix(), texture->getTransformMatrix());
    EXPECT_EQ(painter->getColor(), Color(0.2f, 0.4f, 0.6f, 0.8f));
    EXPECT_EQ(painter->getOpacity(), 0.5f);
    EXPECT_EQ(painter->getCompositionMode(), Painter::CompositionAdd);
    EXPECT_EQ(painter->getBlendEquation(), Painter::BlendMax);
    EXPECT_EQ(painter->getClipRect(), clip);
    EXPECT_EQ(painter->getTexture(), texture.get());
    EXPECT_TRUE(painter->getAlphaWriting());
    // The restore has to take the entry off again, or saved states would pile up with each pair of
    // calls.
    EXPECT_EQ(painter->getSavedStateCount(), 0);

    // and OpenGL has it all again
    EXPECT_EQ(integers4(GL_VIEWPORT), (std::array<GLint, 4>{0, 0, 300, 200}));
    // The clip is 46 x 55 pixels, and 200 - 6 - 55 = 139 from the bottom. That number needs the
    // restored height of 200; with the height of 32 set in between it would be wrong.
    EXPECT_EQ(integers4(GL_SCISSOR_BOX), (std::array<GLint, 4>{5, 139, 46, 55}));
    EXPECT_EQ(integer(GL_BLEND_SRC_RGB), GL_ONE);
    EXPECT_EQ(integer(GL_BLEND_EQUATION_RGB), GL_MAX);
    EXPECT_EQ(integer(GL_TEXTURE_BINDING_2D), GLint(texture->getId()));
    EXPECT_EQ(glMatrix(GL_MODELVIEW_MATRIX), embedded(transform));
    EXPECT_EQ(glMatrix(GL_PROJECTION_MATRIX), embedded(projection));
    // The alpha is the product of the restored colour and opacity, 0.8 * 0.5.
    EXPECT_NEAR(currentColor()[3], 0.4f, 1e-6);
}

// Texturing is switched per draw by whether the buffer has texture coordinates, not by whether a
// texture is set. The plain buffer turns it off without forgetting the texture, so the last draw,
// which names none, can turn it on again.
TEST_F(PainterOGL1OnX, TexturingFollowsWhatTheBufferCarries)
{
    TexturePtr texture = checker2x2(Red, Green, Blue, White);
    CoordsBuffer textured, plain;
    textured.addRect(Rect(Point(0, 0), Point(1, 1)), Rect(Point(0, 0), Point(1, 1)));
    plain.addRect(Rect(Point(0, 0), Point(1, 1)));

    painter->drawTextureCoords(textured, texture);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
    painter->drawCoords(plain);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
    EXPECT_EQ(painter->getTexture(), texture.get());
    painter->drawCoords(textured);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
}

// Both corners belong to the rect, so 10 to 19 has to colour 10 x 10 pixels; one row too many or
// too few fails at the edge.
TEST_F(PainterOGL1OnX, FilledRectColoursExactlyItsPixels)
{
    clearOpaque(Color::black);
    painter->setColor(Color::red);
    painter->drawFilledRect(Rect(Point(10, 10), Point(19, 19)));
    const ImagePtr shot = readBackBuffer(Rect(0, 0, Size(30, 30)));
    saveScreenshot(shot, "filled-rect");
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x) {
            const bool inside = x >= 10 && x <= 19 && y >= 10 && y <= 19;
            ASSERT_EQ(pixelAt(shot, x, y), inside ? Red : Black) << x << ", " << y;
        }
}

TEST_F(PainterOGL1OnX, TexelsShowStretchedUpsideDownAndRepeated)
{
    TexturePtr texture = checker2x2(Red, Green, Blue, White);
    const Rect texels(Point(0, 0), Point(1, 1));
    clearOpaque(Color::black);
    // Each texel grows to 4 x 4 pixels: columns 0 to 3 show the left texels and 4 to 7 the right
    // ones, with the step at 4.
    painter->drawTexturedRect(Rect(Point(0, 0), Point(7, 7)), texture, texels);
    painter->drawUpsideDownTexturedRect(Rect(Point(10, 0), Point(17, 7)), texture, texels);
    // three columns and three rows of the 2 x 2 texture, the last ones cut to one texel
    painter->drawRepeatedTexturedRect(Rect(Point(0, 10), Point(4, 14)), texture, texels);
    // the rect of the whole texture, drawn four times larger
    painter->drawTexturedRect(Rect(Point(20, 0), Point(27, 7)), texture);
    const ImagePtr shot = readBackBuffer(Rect(0, 0, Size(32, 16)));

    struct Probe {
        int x, y;
        Rgba color;
    };
    // The probes sit on both sides of the steps and just outside the rects. In the repeated rect,
    // columns 0 to 4 hold red, green, red, green, red in the top row, and 5, 10 is black again.
    // Upside down, the bottom row of the texture comes first, so 10, 0 is blue.
    const Probe probes[] = {
        {0, 0, Red},   {3, 3, Red},    {4, 0, Green},  {7, 3, Green},  {0, 4, Blue},   {7, 7, White},
        {10, 0, Blue}, {17, 0, White}, {10, 4, Red},   {17, 7, Green}, {0, 10, Red},   {1, 10, Green},
        {2, 10, Red},  {4, 10, Red},   {0, 11, Blue},  {3, 11, White}, {4, 12, Red},   {4, 13, Blue},
        {0, 14, Red},  {5, 10, Black}, {0, 15, Black}, {20, 0, Red},   {27, 7, White}, {8, 0, Black},
    };
    for (const Probe& probe : probes)
        EXPECT_EQ(pixelAt(shot, probe.x, probe.y), probe.color) << probe.x << ", " << probe.y;
    expectMatchesGolden(shot, "texels", 0);
}

// Outline, triangle, a half transparent band, a clipped fill, a rotated square and an additive
// fill together.
TEST_F(PainterOGL1OnX, SceneMatchesItsGolden)
{
    // An eighth of a turn, 45 degrees.
    const float eighth = 3.14159265f / 4;
    clearOpaque(Color::black);
    painter->setColor(Color::red);
    painter->drawBoundingRect(Rect(Point(2, 2), Point(21, 21)), 2);
    painter->setColor(Color::green);
    painter->drawFilledTriangle(Point(30, 2), Point(45, 20), Point(30, 20));
    painter->setColor(Color::blue);
    painter->setOpacity(0.5f);
    painter->drawFilledRect(Rect(Point(10, 10), Point(40, 15)));
    painter->setOpacity(1.0f);
    painter->setClipRect(Rect(Point(50, 0), Point(59, 9)));
    painter->setColor(Color::white);
    painter->drawFilledRect(Rect(Point(45, 0), Point(63, 20)));
    painter->setClipRect(Rect());
    painter->pushTransformMatrix();
    // The point 16, 36 is the centre of the 12 x 12 square drawn next, so it turns in place.
    painter->rotate(16, 36, eighth);
    painter->setColor(Color::yellow);
    painter->drawFilledRect(Rect(Point(10, 30), Point(21, 41)));
    painter->popTransformMatrix();
    painter->setCompositionMode(Painter::CompositionAdd);
    painter->setColor(Color(uint8(0), uint8(0), uint8(200)));
    painter->drawFilledRect(Rect(Point(12, 34), Point(50, 37)));
    painter->setCompositionMode(Painter::CompositionNormal);

    const ImagePtr shot = readBackBuffer(Rect(0, 0, Size(64, 48)));
    // The golden comparison is backed by a few pixels whose colour follows from the calls: the
    // outline's corner, the hollow just inside its two pixels, and the white fill inside, below
    // and left of the clip.
    EXPECT_EQ(pixelAt(shot, 2, 2), Red);
    EXPECT_EQ(pixelAt(shot, 4, 4), Black);
    EXPECT_EQ(pixelAt(shot, 55, 5), White);
    EXPECT_EQ(pixelAt(shot, 55, 12), Black);
    EXPECT_EQ(pixelAt(shot, 45, 5), Black);
    expectMatchesGolden(shot, "scene", 1);
}

TEST_F(PainterOGL1OnX, TextureWithoutGLNameDrawsAndBindsNothing)
{
    TexturePtr bound = checker2x2(Red, Green, Blue, White);
    // A texture that does have a name is set first. A draw that went ahead with it would leave its
    // colours on the black, and a stray bind would change the binding read below.
    painter->setTexture(bound);
    TexturePtr empty(new Texture);
    CoordsBuffer coords;
    coords.addRect(Rect(Point(0, 0), Point(9, 9)), Rect(Point(0, 0), Point(1, 1)));
    const Rect dest(Point(0, 0), Point(9, 9)), src(Point(0, 0), Point(1, 1));

    clearOpaque(Color::black);
    painter->drawTexturedRect(dest, empty, src);
    painter->drawUpsideDownTexturedRect(dest, empty, src);
    painter->drawRepeatedTexturedRect(dest, empty, src);
    painter->drawTextureCoords(coords, empty);
    // A null texture is skipped in the same way as one without a name.
    painter->drawTexturedRect(dest, nullptr, src);
    EXPECT_EQ(integer(GL_TEXTURE_BINDING_2D), GLint(bound->getId()));
    EXPECT_EQ(painter->getTexture(), bound.get());
    const ImagePtr shot = readBackBuffer(Rect(0, 0, Size(10, 10)));
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            ASSERT_EQ(pixelAt(shot, x, y), Black) << x << ", " << y;
}

} // namespace
