/*
 * Checks textures by the GL state they leave and by what the painter draws from them. Tests of
 * driver limits restart graphics with overrides before they make a texture, since the limits are
 * applied as it is made. Drawing is judged by clearing the back buffer, drawing, reading it back
 * and comparing single pixels. GL parameters are read from whichever texture is bound, so a test
 * binds its own before it asks.
 */
#include "graphics/Texture.h"
#include "graphics/gl/PainterOGL.h"
#include "support/GraphicsFixture.h"
#include "support/LogCapture.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

// Textures on llvmpipe, and on drivers that pad or limit them.
namespace
{

using Lines = std::vector<std::string>;

constexpr Rgba Red{255, 0, 0, 255}, Green{0, 255, 0, 255}, Blue{0, 0, 255, 255}, White{255, 255, 255, 255},
    Grey{128, 128, 128, 255}, Black{0, 0, 0, 255};

// corners coloured, the rest grey
ImagePtr cornersImage(int width, int height)
{
    ImagePtr image(new Image(Size(width, height)));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Later corners win where they coincide: an image one pixel wide and high ends up
            // white, and a 2 x 2 one has no grey at all.
            Rgba c = Grey;
            if (x == 0 && y == 0) c = Red;
            if (x == width - 1 && y == 0) c = Green;
            if (x == 0 && y == height - 1) c = Blue;
            if (x == width - 1 && y == height - 1) c = White;
            // Passes the address of the first channel as that of the whole pixel, which relies on
            // the four bytes of Rgba lying in order.
            image->setPixel(x, y, &c.r);
        }
    return image;
}

GLint textureParameter(GLenum name)
{
    // GL leaves the value untouched when a query fails, so a bad name gives 0 and not garbage.
    GLint value = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
    return value;
}

using TextureOnX = GraphicsFixture;

TEST_F(TextureOnX, WithoutNonPowerOfTwoSupportTheImageIsPaddedAndDrawnWhole)
{
    Graphics::DriverOverrides overrides;
    overrides.withoutNonPowerOfTwoTextures = true;
    restartGraphics(overrides);
    const ImagePtr image = cornersImage(100, 60);
    TexturePtr texture(new Texture(image));
    EXPECT_EQ(texture->getSize(), Size(100, 60));
    // Each side goes up to the next power of two, 100 to 128 and 60 to 64, while getSize keeps
    // reporting the image's own size.
    EXPECT_EQ(texture->getGLSize(), Size(128, 64));
    // The matrix divides by the padded size: the right edge at 100 maps to 100 / 128 = 0.78125, so
    // the padding is never sampled.
    EXPECT_EQ(texture->getTransformMatrix(), Matrix3(1.0f / 128, 0, 0, 0, 1.0f / 64, 0, 0, 0, 1));
    // The padding is done on a copy; the caller's image keeps its size.
    EXPECT_EQ(image->getSize(), Size(100, 60));
    texture->bind();
    EXPECT_EQ(textureParameter(GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
    GLint width = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    EXPECT_EQ(width, 128);

    g_painter->setAlphaWriting(true);
    g_painter->clear(Color::black);
    g_painter->drawTexturedRect(Rect(Point(0, 0), Point(99, 59)), texture, Rect(Point(0, 0), Point(99, 59)));
    // One column and one row more than was drawn, so that padding spilling over the edge would
    // show at (100, 30) or (50, 60).
    const ImagePtr shot = readBackBuffer(Rect(0, 0, Size(101, 61)));
    saveScreenshot(shot, "padded");
    EXPECT_EQ(pixelAt(shot, 0, 0), Red);
    EXPECT_EQ(pixelAt(shot, 99, 0), Green);
    EXPECT_EQ(pixelAt(shot, 0, 59), Blue);
    EXPECT_EQ(pixelAt(shot, 99, 59), White);
    EXPECT_EQ(pixelAt(shot, 50, 30), Grey);
    EXPECT_EQ(pixelAt(shot, 100, 30), Black);
    EXPECT_EQ(pixelAt(shot, 50, 60), Black);

    texture->setUpsideDown(true);
    // The flip turns about the image's height, not the padded one: y = 0 maps to 60 / 64 and y =
    // 60 to 0.
    EXPECT_EQ(texture->getTransformMatrix(), Matrix3(1.0f / 128, 0, 0, 0, -1.0f / 64, 0, 0, 60.0f / 64, 1));
}

TEST_F(TextureOnX, TooLargeForTheDriverStaysBlank)
{
    Graphics::DriverOverrides overrides;
    overrides.maxTextureSize = 4096;
    restartGraphics(overrides);
    const std::string message = "ERROR: loading texture with size 5000x10 failed, the maximum size allowed by the "
                                "graphics card is 4096x4096,to prevent crashes the texture will be displayed as a "
                                "blank texture";
    LogCapture log;
    TexturePtr fromImage(new Texture(ImagePtr(new Image(Size(5000, 10)))));
    // Taking the lines also empties the capture, so the next check sees only the message of the
    // second constructor.
    EXPECT_EQ(log.take(), Lines{message});
    EXPECT_EQ(fromImage->getSize(), Size(-1, -1));
    EXPECT_EQ(fromImage->getGLSize(), Size(-1, -1));

    TexturePtr fromSize(new Texture(Size(5000, 10)));
    EXPECT_EQ(log.take(), Lines{message});
    EXPECT_EQ(fromSize->getId(), 0u);

    // both draw nothing
    g_painter->setAlphaWriting(true);
    g_painter->clear(Color::black);
    g_painter->drawTexturedRect(Rect(Point(0, 0), Point(9, 9)), fromImage);
    g_painter->drawTexturedRect(Rect(Point(0, 0), Point(9, 9)), fromSize, Rect(Point(0, 0), Point(9, 9)));
    EXPECT_EQ(pixelAt(readBackBuffer(Rect(0, 0, Size(10, 10))), 5, 5), Black);

    // The limit itself is still allowed, and nothing is logged for it.
    TexturePtr fits(new Texture(Size(4096, 10)));
    EXPECT_NE(fits->getId(), 0u);
    EXPECT_EQ(log.take(), Lines{});
}

TEST_F(TextureOnX, FiltersAndWrapChangeOnlyWhenAsked)
{
    TexturePtr texture(new Texture(cornersImage(4, 4)));
    texture->bind();
    EXPECT_EQ(textureParameter(GL_TEXTURE_MIN_FILTER), GL_NEAREST);
    EXPECT_EQ(textureParameter(GL_TEXTURE_MAG_FILTER), GL_NEAREST);
    // The texture is still bound from above, so the queries that follow read its parameters.
    texture->setSmooth(true);
    EXPECT_EQ(textureParameter(GL_TEXTURE_MIN_FILTER), GL_LINEAR);
    EXPECT_EQ(textureParameter(GL_TEXTURE_MAG_FILTER), GL_LINEAR);

    // smooth already: no OpenGL call undoes what was set behind its back
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    texture->setSmooth(true);
    EXPECT_EQ(textureParameter(GL_TEXTURE_MIN_FILTER), GL_NEAREST);

    texture->setRepeat(true);
    EXPECT_EQ(textureParameter(GL_TEXTURE_WRAP_S), GL_REPEAT);
    EXPECT_EQ(textureParameter(GL_TEXTURE_WRAP_T), GL_REPEAT);
    EXPECT_TRUE(texture->isRepeat());
}

TEST_F(TextureOnX, MipmapsAreBuiltDownToOnePixel)
{
    TexturePtr texture(new Texture(cornersImage(100, 60), true));
    EXPECT_TRUE(texture->hasMipmaps());
    // Mipmaps bring the padding to powers of two even though this driver was not told to lack
    // other sizes.
    EXPECT_EQ(texture->getGLSize(), Size(128, 64));
    texture->bind();
    EXPECT_EQ(textureParameter(GL_TEXTURE_MIN_FILTER), GL_NEAREST_MIPMAP_NEAREST);
    GLint width = 0, height = 0;
    // Level 7 is the last: 128 halved seven times is 1, and the height, 1 from level 6 on, stays
    // there.
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 7, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 7, GL_TEXTURE_HEIGHT, &height);
    EXPECT_EQ(width, 1);
    EXPECT_EQ(height, 1);

    TexturePtr later(new Texture(cornersImage(8, 8)));
    // Mipmaps can also be added to a texture made without them, and its filter has to change along
    // with that.
    EXPECT_TRUE(later->buildHardwareMipmaps());
    EXPECT_TRUE(later->hasMipmaps());
    later->bind();
    EXPECT_EQ(textureParameter(GL_TEXTURE_MIN_FILTER), GL_NEAREST_MIPMAP_NEAREST);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(TextureOnX, CopiesFromTheScreenIntoItsCorner)
{
    g_painter->setAlphaWriting(true);
    g_painter->clear(Color::black);
    g_painter->setColor(Color::green);
    // Covers columns 2 and 3 of the top four rows, so the copy should be black on the left and
    // green on the right.
    g_painter->drawFilledRect(Rect(Point(2, 0), Point(3, 3)));
    TexturePtr texture(new Texture(Size(4, 4)));
    // window coordinates count from the bottom: the top 4 rows of the back buffer
    texture->copyFromScreen(Rect(Point(0, g_window->getHeight() - 4), Point(3, g_window->getHeight() - 1)));
    // The copy's first row is the lowest one on the screen, so the texture has to be turned over
    // to be drawn upright.
    texture->setUpsideDown(true);

    g_painter->resetColor();
    // Wipes the original, so that any green found afterwards came out of the texture.
    g_painter->clear(Color::black);
    g_painter->drawTexturedRect(Rect(Point(10, 10), Point(13, 13)), texture);
    const ImagePtr shot = readBackBuffer(Rect(Point(10, 10), Point(13, 13)));
    EXPECT_EQ(pixelAt(shot, 0, 0), Black);
    EXPECT_EQ(pixelAt(shot, 2, 0), Green);
    EXPECT_EQ(pixelAt(shot, 3, 3), Green);
    EXPECT_EQ(pixelAt(shot, 1, 3), Black);
}

// A later texture may get the same address and GL name: the painter must not take it for the
// one it had.
TEST_F(TextureOnX, DroppedTextureLeavesThePainterNothingStale)
{
    auto* painter = static_cast<PainterOGL*>(g_painter);
    TexturePtr texture(new Texture(cornersImage(2, 2)));
    painter->setTexture(texture);
    // Now the painter has the texture twice, as the current one and in the saved state, and both
    // must let go of it.
    painter->saveState();
    // Taken while the texture lives, because afterwards there is no object left to ask.
    const GLuint name = texture->getId();
    texture = nullptr;
    EXPECT_EQ(painter->getTexture(), nullptr);
    // The GL name is freed at once, which shows that the painter's use of the texture did not keep
    // it alive.
    EXPECT_FALSE(glIsTexture(name));

    // Restoring must not bring back the pointer that was saved before the texture died.
    painter->restoreSavedState();
    EXPECT_EQ(painter->getTexture(), nullptr);
}

} // namespace
