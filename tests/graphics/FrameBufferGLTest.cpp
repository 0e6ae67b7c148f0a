/*
 * Draws into frame buffers and reads pixels back from the window to see what arrived. Every test
 * runs once per pair of route and painter: SetUp restarts the graphics with overrides that leave
 * only the wanted route, then selects the painter. The usual path is bindCleared, some filled
 * rects, release, and then shown, which draws the picture to the screen and reads it back for
 * expectEvery. Bind and release must pair up, with the inner frame buffer released before the
 * outer one, because release returns to the target and painter state from before the bind.
 */
#include "graphics/FrameBuffer.h"
#include "graphics/FrameBufferManager.h"
#include "graphics/Texture.h"
#include "graphics/gl/PainterOGL.h"
#include "support/GraphicsFixture.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

// Frame buffers on llvmpipe, through frame buffer objects (ARB or EXT) and through copies of the
// back buffer, under both painters.
namespace
{

using Lines = std::vector<std::string>;

// What a pixel read back must equal. The drawing itself uses the Color constants.
constexpr Rgba Red{255, 0, 0, 255}, Green{0, 255, 0, 255}, Blue{0, 0, 255, 255}, Black{0, 0, 0, 255},
    Yellow{255, 255, 0, 255};

// The values index the name table in routeName, so a new route needs its name at the same place
// there.
enum class Route { Objects, ExtObjects, Copies };

class FrameBufferOnX : public GraphicsFixture,
                       public testing::WithParamInterface<std::tuple<Route, Graphics::PainterEngine>>
{
protected:
    void SetUp() override
    {
        GraphicsFixture::SetUp();
        Graphics::DriverOverrides overrides;
        overrides.extFramebufferOnly = route() == Route::ExtObjects;
        overrides.withoutFramebufferObjects = route() == Route::Copies;
        // Restarting comes before the painter is selected, since a restart makes its own choice of
        // painter and would undo the selection.
        restartGraphics(overrides);
        // The EXT route counts as frame buffer objects too. Without this check a route the
        // overrides failed to force would pass while testing another one.
        ASSERT_EQ(g_graphics.canUseFBO(), route() != Route::Copies);
        ASSERT_TRUE(g_graphics.selectPainterEngine(std::get<1>(GetParam())));
        fillScreen(Color::black);
    }

    static Route route() { return std::get<0>(GetParam()); }

    static void fillScreen(const Color& color)
    {
        g_painter->setAlphaWriting(true);
        g_painter->clear(color);
        g_painter->setAlphaWriting(false);
    }

    // Bound and cleared, alpha included: the picture's alpha is what draws it later.
    static void bindCleared(const FrameBufferPtr& frameBuffer, const Color& color)
    {
        frameBuffer->bind();
        // Left on, unlike in fillScreen, so that what the test draws next writes its alpha as
        // well.
        g_painter->setAlphaWriting(true);
        g_painter->clear(color);
    }

    // the frame buffer's picture drawn to the screen's top left and read back
    static ImagePtr shown(const FrameBufferPtr& frameBuffer)
    {
        // The frame buffer must be released by now, or this would clear and draw into it. The
        // colour is reset because a colour left on the painter would tint the picture, and the
        // batch is flushed so that the drawing is done before the read. The top left of the screen
        // is lost.
        fillScreen(Color::black);
        g_painter->resetColor();
        frameBuffer->draw(Rect(Point(0, 0), frameBuffer->getSize()));
        g_painter->flushBatch();
        return readBackBuffer(Rect(Point(0, 0), frameBuffer->getSize()));
    }

    static void expectEvery(const ImagePtr& image, const Rect& rect, const Rgba& color, const std::string& what)
    {
        // Corners are inclusive, hence <=. The ASSERT leaves this helper at the first wrong pixel,
        // which keeps one bad area from printing a message per pixel, but the calling test goes
        // on.
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x)
                ASSERT_EQ(pixelAt(image, x, y), color) << what << " at " << x << ", " << y;
    }
};

TEST_P(FrameBufferOnX, ResizeToTheSameSizeKeepsTheTexture)
{
    const FrameBufferPtr frameBuffer = g_framebuffers.createFrameBuffer();
    frameBuffer->resize(Size(64, 32));
    const TexturePtr texture = frameBuffer->getTexture();
    ASSERT_TRUE(texture);
    const uint32 name = texture->getId();
    EXPECT_TRUE(texture->isSmooth());
    EXPECT_TRUE(texture->isUpsideDown());
    frameBuffer->resize(Size(64, 32));
    EXPECT_EQ(frameBuffer->getTexture(), texture);
    // The pointer alone is not enough: the same Texture object could have been given a new OpenGL
    // texture.
    EXPECT_EQ(frameBuffer->getTexture()->getId(), name);
    frameBuffer->setSmooth(false);
    frameBuffer->resize(Size(32, 32));
    // The old texture is still held here, so its address cannot be reused, and a different pointer
    // does mean a new object.
    EXPECT_NE(frameBuffer->getTexture(), texture);
    // Smoothing set on the frame buffer carries over to the texture the new size brings.
    EXPECT_FALSE(frameBuffer->getTexture()->isSmooth());
    EXPECT_EQ(frameBuffer->getSize(), Size(32, 32));
}

TEST_P(FrameBufferOnX, WhatWasDrawnShowsUpright)
{
    const FrameBufferPtr frameBuffer = g_framebuffers.createFrameBuffer();
    frameBuffer->resize(Size(40, 20));
    bindCleared(frameBuffer, Color::black);
    EXPECT_EQ(g_painter->getResolution(), Size(40, 20));
    g_painter->setColor(Color::red);
    g_painter->drawFilledRect(Rect(Point(0, 0), Point(39, 9)));
    g_painter->setColor(Color::blue);
    // Red across the top, blue at the bottom left and nothing at the bottom right: a picture
    // flipped either way would show.
    g_painter->drawFilledRect(Rect(Point(0, 10), Point(19, 19)));
    frameBuffer->release();
    // Blue was the last colour set while bound, so white shows that release put the earlier colour
    // back.
    EXPECT_EQ(g_painter->getColor(), Color::white);
    EXPECT_EQ(g_painter->getResolution(), g_window->getSize());

    const ImagePtr image = shown(frameBuffer);
    saveScreenshot(image, "frame-buffer-upright");
    expectEvery(image, Rect(Point(0, 0), Point(39, 9)), Red, "top");
    expectEvery(image, Rect(Point(0, 10), Point(19, 19)), Blue, "bottom left");
    expectEvery(image, Rect(Point(20, 10), Point(39, 19)), Black, "bottom right");
}

TEST_P(FrameBufferOnX, DrawIntoADestAloneStretchesTheWholePicture)
{
    const FrameBufferPtr frameBuffer = g_framebuffers.createFrameBuffer();
    // Without smoothing each of the 4 x 4 texels becomes a sharp block of 4 x 4 pixels, so the
    // yellow texels 2 to 3 land on exactly 8 to 15. Smoothing would blend the colours at the
    // edges.
    frameBuffer->setSmooth(false);
    frameBuffer->resize(Size(4, 4));
    bindCleared(frameBuffer, Color::green);
    g_painter->setColor(Color::yellow);
    g_painter->drawFilledRect(Rect(Point(2, 2), Point(3, 3)));
    frameBuffer->release();

    fillScreen(Color::black);
    frameBuffer->draw(Rect(Point(0, 0), Point(15, 15)));
    g_painter->flushBatch();
    const ImagePtr image = readBackBuffer(Rect(0, 0, Size(16, 16)));
    expectEvery(image, Rect(Point(0, 0), Point(7, 7)), Green, "top left");
    expectEvery(image, Rect(Point(8, 8), Point(15, 15)), Yellow, "bottom right");
}

// Copies of the one back buffer do not nest: frame buffer objects only.
class NestedFrameBuffersOnX : public FrameBufferOnX
{
};

TEST_P(NestedFrameBuffersOnX, LandWhereTheyWereMadeAndRestoreTheOuterTarget)
{
    const FrameBufferPtr outer = g_framebuffers.createFrameBuffer(), inner = g_framebuffers.createFrameBuffer();
    outer->resize(Size(30, 30));
    inner->resize(Size(20, 10));

    bindCleared(outer, Color::black);
    // Kept to compare with after the inner release. Name 0 is the window's own frame buffer, so it
    // cannot stand for an object.
    const uint32 outerName = FrameBuffer::getBoundFramebuffer();
    EXPECT_NE(outerName, 0u);
    bindCleared(inner, Color::black);
    EXPECT_EQ(g_painter->getResolution(), Size(20, 10));
    g_painter->setColor(Color::green);
    g_painter->drawFilledRect(Rect(Point(0, 0), Point(9, 9)));
    inner->release();
    EXPECT_EQ(FrameBuffer::getBoundFramebuffer(), outerName);
    EXPECT_EQ(g_painter->getResolution(), Size(30, 30));
    g_painter->setColor(Color::red);
    // Placed clear of the inner green at 0 to 9, so that drawing which reached the wrong target
    // can be told from this.
    g_painter->drawFilledRect(Rect(Point(10, 10), Point(19, 19)));
    outer->release();
    EXPECT_EQ(FrameBuffer::getBoundFramebuffer(), 0u);
    EXPECT_EQ(g_painter->getResolution(), g_window->getSize());

    // and now on the back buffer
    fillScreen(Color::black);
    g_painter->setColor(Color::blue);
    g_painter->drawFilledRect(Rect(Point(0, 0), Point(4, 4)));
    EXPECT_EQ(pixelAt(readBackBuffer(Rect(0, 0, Size(5, 5))), 4, 4), Blue);

    const ImagePtr innerImage = shown(inner);
    expectEvery(innerImage, Rect(Point(0, 0), Point(9, 9)), Green, "inner");
    expectEvery(innerImage, Rect(Point(10, 0), Point(19, 9)), Black, "inner, right");
    const ImagePtr outerImage = shown(outer);
    expectEvery(outerImage, Rect(Point(10, 10), Point(19, 19)), Red, "outer");
    // nothing of the inner drawing reached the outer one
    expectEvery(outerImage, Rect(Point(0, 0), Point(9, 9)), Black, "outer, top left");
}

TEST_P(FrameBufferOnX, ScreenLooksAsBeforeOnceReleased)
{
    // This matters most for the copying route, where the frame buffer's drawing passes through the
    // back buffer and the screen under it has to be put back.
    const Rect area(0, 0, g_window->getSize());
    g_painter->setColor(Color::green);
    g_painter->drawFilledRect(Rect(Point(0, 0), Point(99, 99)));
    g_painter->setColor(Color::blue);
    // A second mark at the bottom left, because OpenGL counts rows from the bottom. Mixing up the
    // two origins would damage one of the marks.
    g_painter->drawFilledRect(Rect(Point(0, g_window->getHeight() - 30), Point(49, g_window->getHeight() - 1)));
    g_painter->resetColor();
    const ImagePtr before = readBackBuffer(area);

    const FrameBufferPtr frameBuffer = g_framebuffers.createFrameBuffer();
    frameBuffer->resize(Size(64, 48));
    bindCleared(frameBuffer, Color::red);
    g_painter->setColor(Color::yellow);
    g_painter->drawFilledRect(Rect(Point(0, 0), Point(31, 23)));
    frameBuffer->release();
    g_painter->flushBatch();
    // Compared inside EXPECT_TRUE so that a failure prints one short message and not both pixel
    // arrays.
    EXPECT_TRUE(readBackBuffer(area)->getPixels() == before->getPixels()) << "the screen changed";

    const ImagePtr image = shown(frameBuffer);
    expectEvery(image, Rect(Point(0, 0), Point(31, 23)), Yellow, "drawn");
    expectEvery(image, Rect(Point(32, 24), Point(63, 47)), Red, "cleared");
}

TEST_P(FrameBufferOnX, NothingToDrawIntoBeforeTheFirstSize)
{
    const FrameBufferPtr frameBuffer = g_framebuffers.createFrameBuffer();
    LogCapture log;
    frameBuffer->bind();
    frameBuffer->release();
    frameBuffer->resize(Size(0, 10));
    EXPECT_EQ(frameBuffer->getTexture(), nullptr);
    // A refused bind must not leave a saved painter state behind, as no release would take it off
    // again.
    EXPECT_EQ(static_cast<PainterOGL*>(g_painter)->getSavedStateCount(), 0);
    // The size reads as width 0 by height 10, not as a hexadecimal number.
    EXPECT_EQ(log.texts(Fw::LogError),
              (Lines{"ERROR: frame buffer bound before it was given a size\nat:\n\t[C++]: FrameBuffer::bind",
                     "ERROR: frame buffer released before it was given a size\nat:\n\t[C++]: FrameBuffer::release",
                     "ERROR: invalid frame buffer size 0x10\nat:\n\t[C++]: FrameBuffer::resize"}));

    // a size the driver cannot hold keeps what was there
    frameBuffer->resize(Size(8, 8));
    const TexturePtr texture = frameBuffer->getTexture();
    frameBuffer->resize(Size(100000, 8));
    EXPECT_EQ(frameBuffer->getTexture(), texture);
}

TEST_P(FrameBufferOnX, TerminateDropsWhatOnlyTheManagerHeld)
{
    const FrameBufferPtr held = g_framebuffers.createFrameBuffer();
    held->resize(Size(8, 8));
    // No pointer is kept, so the manager holds the only lasting reference to this one.
    g_framebuffers.createFrameBuffer()->resize(Size(8, 8));
    // One reference is the test's and the other the manager's, which terminate() gives up.
    EXPECT_EQ(held->ref_count(), 2);
    g_framebuffers.terminate();
    EXPECT_EQ(held->ref_count(), 1);
}

std::string routeName(const testing::TestParamInfo<std::tuple<Route, Graphics::PainterEngine>>& info)
{
    static const char* routes[] = {"Objects", "ExtObjects", "Copies"};
    // The name becomes part of the test's name, so googletest wants it unique and made of letters,
    // digits or underscores: ExtObjectsFixedFunction, for one.
    return std::string(routes[int(std::get<0>(info.param))]) +
           (std::get<1>(info.param) == Graphics::EngineOpenGL2 ? "Shaders" : "FixedFunction");
}

INSTANTIATE_TEST_SUITE_P(Routes, FrameBufferOnX,
                         testing::Combine(testing::Values(Route::Objects, Route::ExtObjects, Route::Copies),
                                          testing::Values(Graphics::EngineOpenGL2, Graphics::EngineOpenGL1)),
                         routeName);
// Two routes by two painters, four runs. Tests written for the base fixture are not repeated here,
// since googletest ties a TEST_P to the suite it names.
INSTANTIATE_TEST_SUITE_P(Routes, NestedFrameBuffersOnX,
                         testing::Combine(testing::Values(Route::Objects, Route::ExtObjects),
                                          testing::Values(Graphics::EngineOpenGL2, Graphics::EngineOpenGL1)),
                         routeName);

} // namespace
