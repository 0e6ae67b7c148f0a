/*
 * Loads images from files and inline data into a widget and checks how they are cut, tiled and
 * placed. Most tests call quads(), which draws through a recording painter and returns pairs of
 * destination and texel rects in draw order. Where the picture itself matters, the widget is drawn
 * by the real painter and the pixels are read back. Properties stay on the widget between steps,
 * so the order of the steps within a test is part of what it checks.
 */
#include "api/framework/UiApi.h"
#include "foundation/EventDispatcher.h"
#include "net/Crypt.h"
#include "support/FontFixture.h"
#include "support/FrameworkNames.h"
#include "support/MadeWidgets.h"
#include "support/RecordingPainter.h"
#include "support/ScriptFixture.h"
#include "support/StyleText.h"
#include "ui/UIWidget.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace
{

// reaches what the widget keeps of its laid-out image
class ProbedWidget : public UIWidget
{
public:
    using UIWidget::m_imageBorder;
};

using Quad = std::pair<Rect, Rect>;

// FontFixture's helper, for the rects of a coords draw
struct Rects : FontFixture {
    using FontFixture::rectsOf;
};

// Images are real textures, so the graphics are up; most draws go through a recording painter.
// The scratch directory holds /test/a4.png (4 x 4), /test/b12.png (12 x 12), /test/wide.png
// (100 x 50), found from the style text's source "/test/style.qvui".
class UIWidgetImageGLTest : public ScriptFixtureOn<GraphicsFixture>
{
protected:
    void SetUp() override
    {
        ScriptFixtureOn<GraphicsFixture>::SetUp();
        registerUIWidgetClass();
        g_lua.registerClass<ProbedWidget, UIWidget>();
        // Neighbouring pixels differ, and up to 12 pixels a side the values fit a byte: 11 * 20 =
        // 220. They wrap on wide.png, which the tests use only for its size and rects.
        const auto gradient = [](uint32 x, uint32 y) { return Rgba{uint8(x * 20), uint8(y * 20), 100, 255}; };
        dir.write("test/a4.png", png(4, 4, gradient));
        dir.write("test/b12.png", png(12, 12, gradient));
        dir.write("test/wide.png", png(100, 50, gradient));
        widget = made.make();
    }

    void TearDown() override
    {
        // The test's own reference goes first, then made destroys the widgets it built, all before
        // the base TearDown.
        widget = nullptr;
        made.destroyAll();
        ScriptFixtureOn<GraphicsFixture>::TearDown();
    }

    // the destination and texel rects of the widget's image draw
    static std::vector<Quad> quads(const UIWidgetPtr& w)
    {
        RecordingPainter painter;
        w->draw(w->getRect(), Fw::ForegroundPane);
        std::vector<Quad> result;
        for (const RecordingPainter::CoordsDraw& draw : painter.coordsDraws()) {
            const std::vector<Rect> dest = Rects::rectsOf(draw.vertices);
            const std::vector<Rect> src = Rects::rectsOf(draw.textureCoords);
            // The rects are paired by index and the loop ends with the shorter list, so a quad
            // always has both halves.
            for (size_t i = 0; i < dest.size() && i < src.size(); ++i)
                result.emplace_back(dest[i], src[i]);
        }
        return result;
    }

    static std::string inlinePng(const std::string& file) { return g_crypt.base64Encode(file); }

    UIWidgetPtr widget;
    MadeWidgets made;
};

TEST_F(UIWidgetImageGLTest, InlineDataWithOrWithoutItsPrefixGivesTheSamePicture)
{
    const std::string data = inlinePng(png(4, 4, [](uint32 x, uint32 y) {
        return Rgba{uint8(x * 60), uint8(y * 60), 200, 255};
    }));
    widget->setRect(Rect(0, 0, Size(4, 4)));
    // Clearing to black first keeps a former picture from showing through and making two results
    // look equal.
    const auto drawn = [&] {
        g_painter->clear(Color::black);
        widget->draw(widget->getRect(), Fw::ForegroundPane);
        return readBackBuffer(widget->getRect())->getPixels();
    };
    ASSERT_TRUE(widget->setImageSourceBase64("data:image/png;base64," + data));
    const std::vector<uint8> withPrefix = drawn();
    widget->setImageSource("/test/a4.png");
    // Proves that the file image really replaced the inline one; without it the equality below
    // could come from a picture that never changed.
    ASSERT_NE(drawn(), withPrefix);
    ASSERT_TRUE(widget->setImageSourceBase64(data));
    EXPECT_EQ(drawn(), withPrefix);
    EXPECT_EQ(withPrefix[0], 0);
    // Four bytes a pixel and four pixels a row make this the red of pixel 3,3, which the generator
    // set to 3 * 60 = 180.
    EXPECT_EQ(withPrefix[(3 * 4 + 3) * 4], 180);

    EXPECT_TRUE(widget->setImageSourceBase64(""));
    EXPECT_EQ(widget->getImageTextureWidth(), 0);
    EXPECT_TRUE(widget->setImageSourceBase64("data:image/png;base64,"));
}

TEST_F(UIWidgetImageGLTest, RefusedInlineDataKeepsTheImageAndIsLoggedWithTheWidget)
{
    widget->setId("portrait");
    ASSERT_TRUE(widget->setImageSourceBase64(inlinePng(png(3, 2, [](uint32, uint32) { return Rgba{}; }))));
    // One pixel over the limit of 1024 is enough to be refused, and the 3 x 2 image set before
    // must survive.
    EXPECT_FALSE(widget->setImageSourceBase64(inlinePng(png(1025, 10, [](uint32, uint32) { return Rgba{}; }))));
    EXPECT_EQ(widget->getImageTextureWidth(), 3);
    EXPECT_EQ(widget->getImageTextureHeight(), 2);
    EXPECT_THAT(logLines(),
                ElementsAre("WARNING: widget 'portrait' refused its inline image: 1025x10 pixels, sides of 1 to "
                            "1024 allowed"));
    // inline data never sizes the widget
    EXPECT_FALSE(widget->getRect().isValid());

    setGlobalObject("w", widget);
    // A refusal reaches a script as a plain false, not as an error.
    EXPECT_EQ(evalString("tostring(w:setImageSourceBase64('AAAA'))"), "false");
}

TEST_F(UIWidgetImageGLTest, AFileImageSizesOnlyARectlessOrAutoResizingWidget)
{
    widget->setImageSource("/test/a4.png");
    EXPECT_EQ(widget->getSize(), Size(4, 4));
    // The widget got its 4 x 4 rect from the first image, so it is no longer rectless and the 12 x
    // 12 image leaves the size alone. With auto resize on, it follows each image, growing and
    // shrinking.
    widget->setImageSource("/test/b12.png");
    EXPECT_EQ(widget->getSize(), Size(4, 4));
    widget->setImageAutoResize(true);
    widget->setImageSource("/test/wide.png");
    EXPECT_EQ(widget->getSize(), Size(100, 50));
    widget->setImageSource("/test/a4.png");
    EXPECT_EQ(widget->getSize(), Size(4, 4));
    widget->setImageSource("");
    EXPECT_EQ(widget->getImageTextureWidth(), 0);
    EXPECT_TRUE(quads(widget).empty());
}

TEST_F(UIWidgetImageGLTest, AFixedRatioShowsTheMiddleOfTheTextureInTheRectsRatio)
{
    // The texture is 100 x 50. A square rect shows the largest square of it, 50 x 50, starting at
    // (100 - 50) / 2 = 25. A 100 x 20 rect shows the full width and 20 rows, starting at (50 - 20)
    // / 2 = 15. The last rect has the texture's own ratio and shows all of it.
    const struct {
        Size rect;
        Rect source;
    } cases[] = {
        {Size(50, 50), Rect(Point(25, 0), Point(74, 49))},
        {Size(100, 20), Rect(Point(0, 15), Point(99, 34))},
        {Size(100, 50), Rect(Point(0, 0), Point(99, 49))},
    };
    widget->setImageSource("/test/wide.png");
    widget->setImageFixedRatio(true);
    // the clip has no say in this form
    widget->setImageClip(Rect(0, 0, Size(2, 2)));
    for (const auto& c : cases) {
        widget->setRect(Rect(Point(10, 10), c.rect));
        EXPECT_THAT(quads(widget), ElementsAre(Quad(widget->getRect(), c.source))) << c.rect;
    }
}

TEST_F(UIWidgetImageGLTest, ABorderOfZeroTilesTheImageLikeARepeatedOne)
{
    widget->setRect(Rect(0, 0, Size(10, 9)));
    widget->setImageSource("/test/a4.png");
    widget->setImageRepeated(true);
    const std::vector<Quad> repeated = quads(widget);
    // Tiles of 4 cover 10 x 9 in columns of 4, 4, 2 and rows of 4, 4, 1, which makes 9. The last
    // tile is cut to 2 x 1 and takes the same number of texels from the texture's top left, so
    // tiles are cut and not squeezed.
    ASSERT_EQ(repeated.size(), 9u);
    EXPECT_EQ(repeated.back(), Quad(Rect(Point(8, 8), Point(9, 8)), Rect(Point(0, 0), Point(1, 0))));

    widget->setImageRepeated(false);
    // Neither repeated nor bordered, the image is one stretched quad; this shows that the equal
    // tiling below comes from the border of 0.
    EXPECT_EQ(quads(widget).size(), 1u);
    widget->applyStyle(styleNode("Style\n  image-border: 0\n"));
    EXPECT_TRUE(widget->isImageBordered());
    EXPECT_EQ(quads(widget), repeated);
}

TEST_F(UIWidgetImageGLTest, ANineSliceFrameTilesItsEdgesAndKeepsItsCorners)
{
    widget->setImageSource("/test/b12.png");
    widget->setImageBorder(4);
    const Rect topLeft(0, 0, Size(4, 4)), topRight(8, 0, Size(4, 4));
    const Rect bottomLeft(0, 8, Size(4, 4)), bottomRight(8, 8, Size(4, 4));

    widget->setRect(Rect(0, 0, Size(20, 16)));
    const std::vector<Quad> frame = quads(widget);
    // centre 12 x 8 in tiles of 4 x 4, then the corners, with the edges' tiles between them
    ASSERT_EQ(frame.size(), 6u + 4u + 2 * 3u + 2 * 2u);
    // The indexes follow the draw order: tiles 0 to 5 are the centre, 6 the top left corner, 7 to
    // 9 the top edge, 10 the top right corner, and the bottom right corner comes last.
    EXPECT_EQ(frame[0], Quad(Rect(4, 4, Size(4, 4)), Rect(4, 4, Size(4, 4))));
    EXPECT_EQ(frame[6], Quad(Rect(0, 0, Size(4, 4)), topLeft));
    EXPECT_EQ(frame[10], Quad(Rect(16, 0, Size(4, 4)), topRight));
    EXPECT_EQ(frame.back(), Quad(Rect(16, 12, Size(4, 4)), bottomRight));

    // smaller than its borders: no centre, no edges, the corners whole and overlapping
    widget->setRect(Rect(0, 0, Size(6, 6)));
    // The right and bottom corners start at 6 - 4 = 2 and so lie over the left and top ones, which
    // end at 3.
    EXPECT_THAT(quads(widget),
                ElementsAre(Quad(Rect(0, 0, Size(4, 4)), topLeft), Quad(Rect(2, 0, Size(4, 4)), topRight),
                            Quad(Rect(0, 2, Size(4, 4)), bottomLeft), Quad(Rect(2, 2, Size(4, 4)), bottomRight)));
}

TEST_F(UIWidgetImageGLTest, TheImageRectAndClipPlaceAndCutTheImage)
{
    widget->setRect(Rect(10, 20, Size(30, 30)));
    widget->setImageSource("/test/b12.png");
    // The cases build on each other, since each style is applied to the same widget. The zero
    // image-rect of the second case undoes the first one's rect. The fourth sets only a size and
    // still expects the third one's offset 2,3 and clip 1,1 with 5 x 5.
    const struct {
        const char* style;
        Quad quad;
    } cases[] = {
        {"image-rect: 1 2 3 4", Quad(Rect(11, 22, Size(3, 4)), Rect(0, 0, Size(12, 12)))},
        // an offset alone moves the whole widget rect
        {"image-rect: 0 0 0 0\n  image-offset-x: 5\n  image-offset-y: 6",
         Quad(Rect(15, 26, Size(30, 30)), Rect(0, 0, Size(12, 12)))},
        {"image-offset: 2 3\n  image-size: 8 9\n  image-clip: 1 1 5 5",
         Quad(Rect(12, 23, Size(8, 9)), Rect(1, 1, Size(5, 5)))},
        {"image-width: 4\n  image-height: 5", Quad(Rect(12, 23, Size(4, 5)), Rect(1, 1, Size(5, 5)))},
    };
    for (const auto& c : cases) {
        widget->applyStyle(styleNode(std::string("Style\n  ") + c.style + "\n"));
        EXPECT_THAT(quads(widget), ElementsAre(c.quad)) << c.style;
    }
    widget->applyStyle(styleNode("Style\n  image-color: red\n  image-smooth: true\n  image-fixed-ratio: true\n"));
    EXPECT_EQ(widget->getImageColor(), Color::red);
    EXPECT_TRUE(widget->isImageSmooth());
    EXPECT_TRUE(widget->isImageFixedRatio());
    setGlobalObject("w", widget);
    // The texture keeps its 12, while the image width 4 and the offset 2 are left from the cases
    // above; the style just applied changes none of them.
    EXPECT_EQ(evalString("w:getImageTextureWidth() .. ' ' .. w:getImageSize().width .. ' ' .. w:getImageOffsetX()"),
              "12 4 2");
}

TEST_F(UIWidgetImageGLTest, TheQuadsAreLaidOutOnlyForANewRectOrProperty)
{
    const stdext::shared_object_ptr<ProbedWidget> probed = made.make<ProbedWidget>();
    probed->setRect(Rect(0, 0, Size(20, 20)));
    probed->setImageSource("/test/b12.png");
    probed->setImageBorder(4);
    // A 20 x 20 frame has 3 x 3 centre tiles, 4 corners and 4 edges of 3 tiles, so 25 quads. That
    // is far from the 4 tiles of 12 x 12 a border of 0 gives, and the count alone tells which
    // layout was drawn.
    const size_t framed = quads(probed).size();
    // a change behind the widget's back shows whether the second draw laid out again
    probed->m_imageBorder.set(0);
    EXPECT_EQ(quads(probed).size(), framed);
    // The new rect forces a fresh layout, which now picks up the border of 0.
    probed->move(1, 1);
    EXPECT_EQ(quads(probed).size(), 4u);
    probed->m_imageBorder.set(4);
    // Any colour would do here: it is the call of the setter that makes the next draw lay out
    // again and find the border of 4.
    probed->setImageColor(Color::red);
    EXPECT_EQ(quads(probed).size(), framed);
}

TEST_F(UIWidgetImageGLTest, ANineSliceFrameHasTheSameCornersAtEverySize)
{
    // corners of four colours around a grey middle, so a stretched corner shows
    dir.write("test/frame.png", png(12, 12, [](uint32 x, uint32 y) {
                  // The grey cross covers columns and rows 4 to 7, just the part outside the 4 x 4
                  // corners. Red marks the left corners, green the top ones, and the blue of x *
                  // 20 tells the columns apart, so a sideways stretch shows too.
                  if ((x >= 4 && x < 8) || (y >= 4 && y < 8)) return Rgba{128, 128, 128, 255};
                  return Rgba{uint8(x < 4 ? 255 : 0), uint8(y < 4 ? 255 : 0), uint8(x * 20), 255};
              }));
    widget->setImageSource("/test/frame.png");
    widget->setImageBorder(4);
    const auto framed = [&](const Size& size) {
        widget->setRect(Rect(Point(0, 0), size));
        g_painter->clear(Color::black);
        widget->draw(widget->getRect(), Fw::ForegroundPane);
        const ImagePtr image = readBackBuffer(widget->getRect());
        saveScreenshot(image,
                       "widget_nine_slice_" + std::to_string(size.width()) + "x" + std::to_string(size.height()));
        return image;
    };
    const ImagePtr small = framed(Size(20, 16));
    // 53 and 37 are not multiples of 4, so the edge and centre tiles have to be cut while the
    // corners stay whole.
    const ImagePtr large = framed(Size(53, 37));
    const auto corner = [](const ImagePtr& image, int x0, int y0) {
        std::vector<Rgba> pixels;
        for (int y = y0; y < y0 + 4; ++y)
            for (int x = x0; x < x0 + 4; ++x)
                pixels.push_back(pixelAt(image, x, y));
        return pixels;
    };
    // The corners are compared at the far ends of each size: 20 - 4 = 16 and 53 - 4 = 49 across,
    // 16 - 4 = 12 and 37 - 4 = 33 down.
    EXPECT_EQ(corner(small, 0, 0), corner(large, 0, 0));
    EXPECT_EQ(corner(small, 16, 0), corner(large, 49, 0));
    EXPECT_EQ(corner(small, 0, 12), corner(large, 0, 33));
    EXPECT_EQ(corner(small, 16, 12), corner(large, 49, 33));
    // the window keeps no alpha
    const auto rgb = [&](int x, int y) {
        // Alpha is set to 0 on this side and in the expected values, so only the three colours are
        // compared.
        const Rgba p = pixelAt(large, x, y);
        return Rgba{p.r, p.g, p.b, 0};
    };
    EXPECT_EQ(rgb(0, 0), (Rgba{255, 255, 0, 0}));
    // This is texel 11,11 of the frame: neither left nor top, so no red or green, and 11 * 20 =
    // 220 blue.
    EXPECT_EQ(rgb(52, 36), (Rgba{0, 0, 220, 0}));
    // the middle is tiled grey, never a corner's colour
    EXPECT_EQ(rgb(26, 18), (Rgba{128, 128, 128, 0}));
}

TEST_F(UIWidgetImageGLTest, ScriptsReachEveryImageAndTextName)
{
    // the image's names and then the text's close the widget's names
    const std::vector<std::string>& names = FrameworkNames::get().of("UIWidget");
    const auto image = std::find(names.begin(), names.end(), "setImageSource");
    // Without this stop an unknown name would leave the list empty, and the check for missing
    // names would pass with nothing checked.
    ASSERT_NE(image, names.end());
    std::string imageAndText;
    for (auto name = image; name != names.end(); ++name)
        imageAndText += *name + " ";
    setGlobalObject("w", widget);
    // The names go into a Lua long string and are split at the spaces. Each one the widget does
    // not offer as a function is collected, so a failure lists the names themselves.
    run("missing = {} for name in string.gmatch([[" + imageAndText +
        "]], '%S+') do "
        "if type(w[name]) ~= 'function' then table.insert(missing, name) end end");
    EXPECT_EQ(evalString("table.concat(missing, ' ')"), "");
    run("w:setImageBorderLeft(3) w:setImageBorderTop(2)");
    // The right border still reads 0, so setting one side leaves the others alone.
    EXPECT_EQ(evalString("w:getImageBorderLeft() .. ' ' .. w:getImageBorderTop() .. ' ' .. w:getImageBorderRight()"),
              "3 2 0");
}

} // namespace
