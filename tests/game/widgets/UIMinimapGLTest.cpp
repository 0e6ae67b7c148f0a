/*
 * Renders the minimap widget into a real back buffer and compares the pixels with a direct
 * g_minimap.draw call given the widget's own padding rect, camera and scale. SetUp fills the
 * shared g_minimap with a pattern of squares around the camera. The test then alters zoom, camera
 * and one square in turn, comparing both pictures after each step.
 */
#include "game/widgets/UIMinimap.h"
#include "game/world/Minimap.h"
#include "support/GraphicsFixture.h"
#include "support/WorldFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

// The minimap widget on llvmpipe: its kept picture is what the minimap draws into the same rect,
// and it follows the camera, the zoom and every change of the squares.
namespace
{

const Position Camera(1000, 1000, 7);
const Rect Area(40, 30, Size(128, 96));

class MinimapWidgetOnX : public WorldFixtureOn<GraphicsFixture>
{
protected:
    void SetUp() override
    {
        WorldFixtureOn<GraphicsFixture>::SetUp();
        // Division truncates toward zero, so the squares next to the camera have an even sum and
        // take the ramp: at (2, 2) the value is 30 + 62 = 92. Odd sums, negative ones included,
        // take 180.
        for (int y = -40; y < 40; ++y)
            for (int x = -60; x < 60; ++x)
                g_minimap.updateTile(
                    Camera.translated(x, y),
                    MinimapTile::seen(uint8((x / 3 + y / 5) % 2 ? 180 : 30 + (x + 60) % 100), true, true, 100));
        minimap = UIMinimapPtr(new UIMinimap);
        minimap->setRect(Area);
        minimap->setCameraPosition(Camera);
        minimap->setColor(Color::blue);
    }
    void TearDown() override
    {
        minimap->destroy();
        minimap = nullptr;
        // g_minimap is global, so squares left in it would reach the next test.
        g_minimap.clean();
        WorldFixtureOn<GraphicsFixture>::TearDown();
    }

    static ImagePtr screen(const std::function<void()>& draw)
    {
        g_painter->clear(Color::black);
        draw();
        g_painter->flushBatch();
        const ImagePtr image = readBackBuffer(Rect(0, 0, Size(256, 160)));
        // Alpha is levelled because expectSame compares every byte, and only the colours matter
        // here.
        for (int i = 0; i < image->getPixelCount(); ++i)
            image->getPixelData()[i * 4 + 3] = 255;
        return image;
    }
    ImagePtr byWidget()
    {
        return screen([this] { minimap->draw(Area, Fw::ForegroundPane); });
    }
    ImagePtr byMinimap()
    {
        return screen([this] {
            // The blue has to be the one SetUp gives the widget, or squares without data would
            // differ.
            g_minimap.draw(minimap->getPaddingRect(), minimap->getCameraPosition(), minimap->getScale(), Color::blue);
        });
    }
    // Both pictures must have the same size, since b is read by the indices of a.
    static void expectSame(const ImagePtr& a, const ImagePtr& b)
    {
        int worst = 0;
        for (size_t i = 0; i < a->getPixels().size(); ++i)
            worst = std::max(worst, std::abs(int(a->getPixels()[i]) - int(b->getPixels()[i])));
        EXPECT_LE(worst, 1);
    }

    UIMinimapPtr minimap;
};

TEST_F(MinimapWidgetOnX, ShowsWhatTheMinimapDrawsAndFollowsItsChanges)
{
    const ImagePtr first = byWidget();
    saveScreenshot(first, "minimap-widget");
    expectSame(first, byMinimap());
    // drawn again from the kept picture
    expectSame(byWidget(), first);

    minimap->setZoom(1);
    expectSame(byWidget(), byMinimap());
    minimap->setCameraPosition(Camera.translated(7, -3));
    expectSame(byWidget(), byMinimap());

    // a square that changes colour shows at the next frame
    const Point square = minimap->getTilePoint(Camera.translated(2, 2));
    const Rgba before = colourAt(byWidget(), square.x, square.y);
    g_minimap.updateTile(Camera.translated(2, 2), MinimapTile::seen(215, true, true, 100));
    const ImagePtr after = byWidget();
    expectSame(after, byMinimap());
    // Guards against a point where the change from 92 to 215 would not show.
    EXPECT_NE(colourAt(after, square.x, square.y), before);
}

} // namespace
