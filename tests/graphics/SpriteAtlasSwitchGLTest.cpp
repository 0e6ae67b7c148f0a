#include "foundation/RenderProfile.h"
#include "graphics/SpriteAtlas.h"
#include "graphics/Texture.h"
#include "support/GraphicsFixture.h"

#include <gtest/gtest.h>

// VORLAN_SPRITE_ATLAS, read once per process: each value the build tries is a run of its own,
// which picks the cases that hold for it.
namespace
{

using RenderProfile::g_renderProfile;

class SpriteAtlasSwitch : public GraphicsFixture
{
protected:
    void SetUp() override
    {
        GraphicsFixture::SetUp();
        g_renderProfile.enabled = true;
        image = ImagePtr(new Image(Size(8, 8)));
        sprite = TexturePtr(new Texture(image));
        SpriteAtlas::instance().addTexture(sprite, image);
        // a map draw of it
        g_painter->beginMapBatch();
        g_painter->drawTexturedRect(Rect(Point(0, 0), Point(7, 7)), sprite, Rect(Point(0, 0), Point(7, 7)));
        g_painter->endMapBatch();
    }

    ImagePtr image;
    TexturePtr sprite;
};

TEST_F(SpriteAtlasSwitch, OnPlacesSprites)
{
    EXPECT_EQ(g_renderProfile.stats.atlasAdds, 1u);
    EXPECT_NE(SpriteAtlas::instance().find(sprite.get()), nullptr);
    EXPECT_EQ(g_renderProfile.stats.atlasHits, 1u);
}

TEST_F(SpriteAtlasSwitch, OffRefusesEverySprite)
{
    EXPECT_EQ(g_renderProfile.stats.rejectedOther, 1u);
    EXPECT_EQ(g_renderProfile.stats.atlasAdds, 0u);
    EXPECT_EQ(SpriteAtlas::instance().find(sprite.get()), nullptr);
    EXPECT_TRUE(SpriteAtlas::instance().getPages().empty());
    EXPECT_EQ(g_renderProfile.stats.notInAtlasDraws, 1u);
}

} // namespace
