#include "foundation/RenderProfile.h"
#include "graphics/SpriteAtlas.h"
#include "graphics/Texture.h"
#include "graphics/gl/PainterOGL2.h"
#include "support/GLCallLog.h"
#include "support/GraphicsFixture.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

// VORLAN_MAP_BATCH, read once per process: each value the build tries is a run of its own, which
// picks the cases that hold for it. Either way the map looks the same.
namespace
{

using RenderProfile::g_renderProfile;
using Draws = std::vector<std::pair<GLenum, GLsizei>>;

class MapBatchSwitch : public GraphicsFixture
{
protected:
    void SetUp() override
    {
        GraphicsFixture::SetUp();
        g_renderProfile.enabled = true;
    }

    // 65 sprites of the atlas in rows of 13, each in quarters of its own colours; the draws made
    Draws drawMap()
    {
        ImagePtr image(new Image(Size(4, 4)));
        std::vector<TexturePtr> sprites;
        for (int i = 0; i < 65; ++i) {
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x) {
                    const uint8 pixel[4] = {uint8(i * 3 + (x < 2 ? 0 : 60)), uint8(y < 2 ? 200 - i : 40 + i),
                                            uint8(x * 60), 255};
                    image->setPixel(x, y, pixel);
                }
            sprites.emplace_back(new Texture(image));
            SpriteAtlas::instance().addTexture(sprites.back(), image);
        }
        g_painter->setAlphaWriting(true);
        g_painter->clear(Color::black);
        GLCallLog log;
        g_painter->beginMapBatch();
        for (int i = 0; i < 65; ++i)
            g_painter->drawTexturedRect(Rect(Point(i % 13 * 5, i / 13 * 5), Size(4, 4)), sprites[size_t(i)],
                                        Rect(Point(0, 0), Point(3, 3)));
        g_painter->endMapBatch();
        Draws draws;
        for (const GLCallLog::Draw& draw : log.draws)
            draws.emplace_back(draw.mode, draw.count);
        // from the page, batched or not
        EXPECT_EQ(g_renderProfile.stats.atlasHits, 65u);
        EXPECT_EQ(g_renderProfile.stats.batchRects, 65u);
        expectMatchesGolden(readBackBuffer(Rect(0, 0, Size(65, 25))), "map-batch", 0);
        return draws;
    }
};

TEST_F(MapBatchSwitch, OnMergesSixtyFourRectsIntoADraw)
{
    EXPECT_EQ(drawMap(), (Draws{{GL_TRIANGLES, 384}, {GL_TRIANGLE_STRIP, 4}}));
    EXPECT_EQ(g_renderProfile.stats.batches, 1u);
    EXPECT_EQ(g_renderProfile.stats.spriteDraws, 2u);
    EXPECT_TRUE(g_painter->batchesMapDraws()) << "what the render profile reports";
}

TEST_F(MapBatchSwitch, OffDrawsEachRectAlone)
{
    EXPECT_EQ(drawMap(), Draws(65, {GL_TRIANGLE_STRIP, 4}));
    EXPECT_EQ(g_renderProfile.stats.batches, 0u);
    EXPECT_EQ(g_renderProfile.stats.spriteDraws, 65u);
    EXPECT_FALSE(g_painter->batchesMapDraws());
}

} // namespace
