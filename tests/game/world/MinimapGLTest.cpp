#include "game/world/Minimap.h"
#include "graphics/Painter.h"
#include "graphics/Texture.h"
#include "support/GraphicsFixture.h"
#include "support/RecordingPainter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

// The minimap's block textures on llvmpipe: what two blocks look like at scales 1 and 2, where
// their textures go, and that a texture is uploaded again only after a colour changed.
namespace
{

// two blocks side by side, filling 128 x 64 squares from their corner at (1024, 1024)
const Position West(1024, 1024, 7), East(1088, 1024, 7);
// the centre that puts the west block's corner at the screen's
const Position Centre(1087, 1055, 7);
const Color Background(uint8(64), uint8(64), uint8(64));

class MinimapOnX : public GraphicsFixture
{
protected:
    void SetUp() override
    {
        GraphicsFixture::SetUp();
        g_minimap.init();
    }
    void TearDown() override
    {
        g_minimap.terminate();
        GraphicsFixture::TearDown();
    }

    static void paint(const Position& origin, const std::function<int(int, int)>& colour)
    {
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                g_minimap.updateTile(origin.translated(x, y), MinimapTile::seen(uint8(colour(x, y)), true, true, 100));
    }

    // Stripes of palette colours with a clear square of holes in the west; in the east a red and
    // green checker crossed by clear diagonals, a row of index 0 and one of 230, both black.
    static void paintBoth()
    {
        paint(West, [](int x, int y) {
            if (x >= 40 && x < 56 && y >= 8 && y < 24 && (x + y) % 2 == 0) return 255;
            return 1 + (x / 4) * 13 % 215;
        });
        paint(East, [](int x, int y) {
            if (x == y || x == 63 - y) return 255;
            if (y == 50) return 0;
            if (y == 52) return 230;
            return (x / 8 + y / 8) % 2 ? 180 : 30;
        });
    }

    // the colours alone, opaque: the painter leaves the back buffer's alpha alone
    static ImagePtr drawn(const Rect& screen, float scale)
    {
        g_painter->clear(Color::black);
        g_minimap.draw(screen, Centre, scale, Background);
        g_painter->flushBatch();
        const ImagePtr image = readBackBuffer(screen);
        for (int i = 0; i < image->getPixelCount(); ++i)
            image->getPixelData()[i * 4 + 3] = 255;
        return image;
    }
};

TEST_F(MinimapOnX, TwoBlocksMatchTheirPicturesAtScalesOneAndTwo)
{
    paintBoth();
    expectMatchesGolden(drawn(Rect(0, 0, Size(128, 64)), 1.0f), "minimap-scale-1", 2);
    expectMatchesGolden(drawn(Rect(0, 0, Size(256, 128)), 2.0f), "minimap-scale-2", 2);
}

TEST_F(MinimapOnX, DrawsTheBlocksOfTheAreaWhereTheirCornersFall)
{
    paintBoth();
    // a block elsewhere on the floor and one below the area stay undrawn
    paint(Position(1216, 1024, 7), [](int, int) { return 5; });
    paint(Position(1024, 1024, 8), [](int, int) { return 5; });
    RecordingPainter painter;
    // 50 x 50 squares from (1076, 1036) at scale 2
    g_minimap.draw(Rect(0, 0, Size(100, 100)), Position(1100, 1060, 7), 2.0f, Background);
    std::vector<std::string> textures;
    for (const std::string& call : painter.take())
        if (call.rfind("texture", 0) == 0) textures.push_back(call);
    // each the whole texture
    EXPECT_EQ(textures, (std::vector<std::string>{"texture -104,-24-23,103 from 0,0-63,63",
                                                  "texture 24,-24-151,103 from 0,0-63,63"}));
    EXPECT_TRUE(g_minimap.blockAt(Position(1024, 1024, 8))->mustUpdate());
    EXPECT_TRUE(g_minimap.blockAt(Position(1216, 1024, 7))->mustUpdate());
    EXPECT_FALSE(g_minimap.blockAt(East)->mustUpdate());
}

TEST_F(MinimapOnX, UploadsABlockAgainOnlyAfterAColourChange)
{
    paintBoth();
    const Rect screen(0, 0, Size(128, 64));
    drawn(screen, 1.0f);
    const TexturePtr texture = g_minimap.blockAt(West)->getTexture();
    ASSERT_NE(texture, nullptr);
    // pixels the minimap never made: only an upload of its own replaces them
    ImagePtr red(new Image(Size(64, 64)));
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const uint8 pixel[4] = {255, 0, 0, 255};
            red->setPixel(x, y, pixel);
        }
    texture->uploadPixels(red, true);

    // other flags and speed, the same colour
    g_minimap.updateTile(West, MinimapTile::seen(1, false, false, 300));
    EXPECT_EQ(colourAt(drawn(screen, 1.0f), 0, 0), (Rgba{255, 0, 0, 255}));

    g_minimap.updateTile(West.translated(63, 63), MinimapTile::seen(215, true, true, 100));
    const ImagePtr again = drawn(screen, 1.0f);
    EXPECT_EQ(g_minimap.blockAt(West)->getTexture(), texture) << "uploaded in place";
    // palette colours 1, 215 and 14
    EXPECT_EQ(colourAt(again, 0, 0), (Rgba{0, 0, 51, 255}));
    EXPECT_EQ(colourAt(again, 63, 63), (Rgba{255, 255, 255, 255}));
    EXPECT_EQ(colourAt(again, 4, 0), (Rgba{0, 102, 102, 255}));
}

} // namespace
