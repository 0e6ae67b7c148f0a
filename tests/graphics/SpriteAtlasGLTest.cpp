/*
 * Tries the shelf packer by itself, then the shared sprite atlas on real GL pages. A test sets the
 * clock, offers sprites through add, and judges by the atlas's entries, the pixels of its pages
 * and the counters in g_renderProfile. The eviction tests share one path: fill takes every large
 * slot, queueWaiting has more sprites refused and queued, the clock moves on, and processPending
 * or the start of a map batch brings them back. Atlas, clock, painter and profile are globals, so
 * the fixture sets them before each test and puts the clocks back after it.
 */
#include "foundation/Clock.h"
#include "foundation/RenderProfile.h"
#include "graphics/SpriteAtlas.h"
#include "graphics/Texture.h"
#include "graphics/gl/PainterOGL.h"
#include "support/GraphicsFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

// The sprite atlas on llvmpipe: packing, the pages' pixels, refusals, eviction on a driven clock
// and the re-adding of sprites that lost their place.
namespace
{

using RenderProfile::g_renderProfile;

TEST(ShelfPacker, FillsShelvesFromTheTopLeft)
{
    ShelfPacker packer(4096);
    // 113 * 36 = 4068, which leaves 28 of the 4096 columns. That is too narrow for another 36, so
    // the slot after the loop opens a second shelf at y = 36.
    for (int i = 0; i < 113; ++i)
        ASSERT_EQ(packer.allocate(36, 36), Point(36 * i, 0)) << i;
    EXPECT_EQ(packer.allocate(36, 36), Point(0, 36));
    // the next shelf starts below the tallest slot of this one
    EXPECT_EQ(packer.allocate(4000, 50), Point(36, 36));
    // Ends exactly at the right edge: 4036 + 60 = 4096. A slot lower than its shelf leaves the
    // shelf's height alone.
    EXPECT_EQ(packer.allocate(60, 10), Point(4036, 36));
    // The shelf was opened 36 high and raised to 50 by the wide slot, so the next one starts at 36
    // + 50 = 86.
    EXPECT_EQ(packer.allocate(1, 1), Point(0, 86));
}

TEST(ShelfPacker, RefusesWhatDoesNotFitAndStaysAsItWas)
{
    ShelfPacker packer(100);
    // A side of zero or less is refused, as is one wider than the whole page, even while the
    // packer is empty.
    EXPECT_EQ(packer.allocate(0, 5), std::nullopt);
    EXPECT_EQ(packer.allocate(5, -1), std::nullopt);
    EXPECT_EQ(packer.allocate(101, 1), std::nullopt);
    EXPECT_EQ(packer.allocate(60, 60), Point(0, 0));
    // a new shelf would reach below the bottom
    EXPECT_EQ(packer.allocate(60, 60), std::nullopt);
    // The refusal just before must not have closed the first shelf: its free columns 60 to 99
    // still take this slot.
    EXPECT_EQ(packer.allocate(40, 40), Point(60, 0));
    // Touching the bottom is allowed: 60 + 40 = 100.
    EXPECT_EQ(packer.allocate(100, 40), Point(0, 60));
}

// an image of size whose pixel (x, y) is (x, y, 100 + x + y, 255), so each place is known
ImagePtr numbered(const Size& size)
{
    ImagePtr image(new Image(size));
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            // The casts wrap at 256: at (255, 255) the third byte is 610 - 512 = 98. Columns and
            // rows stay distinct up to a side of 256, the largest the atlas takes.
            const uint8 pixel[4] = {uint8(x), uint8(y), uint8(100 + x + y), 255};
            image->setPixel(x, y, pixel);
        }
    return image;
}

// Each test starts at 10000 ms with profiling on, since the counters stand still without it. Pages
// filled at that time reach an age of 3000 ms at 13000.
class SpriteAtlasOnX : public GraphicsFixture
{
protected:
    void SetUp() override
    {
        GraphicsFixture::SetUp();
        g_renderProfile.enabled = true;
        setTime(10000);
    }
    void TearDown() override
    {
        // A test's budget clock may refer to a local variable of that test, which is gone by now.
        // The atlas outlives the test, so it must not keep the function.
        atlas.setBudgetClock(nullptr);
        g_clock.update(0);
        GraphicsFixture::TearDown();
    }

    // The clock is fed microseconds, while the tests and a page's lastUsed count milliseconds.
    static void setTime(int64 millis) { g_clock.update(millis * 1000); }

    // a sprite texture made of the image, offered to the atlas
    TexturePtr add(const ImagePtr& image)
    {
        TexturePtr texture(new Texture(image));
        atlas.addTexture(texture, image);
        // The atlas is asked about a sprite by its raw pointer, so the caller has to hold this
        // pointer for as long as it asks.
        return texture;
    }

    // Pages of 2048, four at most, each holding 49 sprites of 256 x 256: full after 196.
    std::vector<TexturePtr> fill()
    {
        // With its border of 2 on every side a sprite takes 260 pixels. 2048 / 260 gives 7 a row
        // and 7 rows, so 49 a page and 196 on four pages. The restart has to come first, because
        // the page size follows the driver's limit.
        Graphics::DriverOverrides overrides;
        overrides.maxTextureSize = 2048;
        restartGraphics(overrides);
        // EXPECT and not ASSERT: the fatal checks return without a value, which does not compile
        // in a function that returns one.
        EXPECT_EQ(SpriteAtlas::pageSize(), 2048);
        EXPECT_EQ(SpriteAtlas::maxPageCount(), 4);
        const ImagePtr image = numbered(Size(256, 256));
        std::vector<TexturePtr> sprites;
        for (int i = 0; i < 196; ++i)
            sprites.push_back(add(image));
        EXPECT_EQ(atlas.getPages().size(), 4u);
        EXPECT_EQ(g_renderProfile.stats.atlasAdds, 196u);
        EXPECT_EQ(g_renderProfile.stats.rejectedFull, 0u);
        return sprites;
    }

    // sprites refused for want of room, then asked for by draws, in this order
    std::vector<TexturePtr> queueWaiting(int count)
    {
        // Call it after fill: enqueue takes only sprites that are waiting, and these wait only
        // because no page has a slot of 260 left.
        std::vector<TexturePtr> waiting;
        for (int i = 0; i < count; ++i) {
            waiting.push_back(add(numbered(Size(256, 256))));
            atlas.enqueue(waiting.back());
        }
        return waiting;
    }

    // what the page holds in rect
    static std::vector<uint8> pagePixels(const AtlasPage& page, const Rect& rect)
    {
        std::vector<uint8> pixels(size_t(rect.width()) * rect.height() * 4);
        // Rows follow each other without padding, so pixel (x, y) of the rect starts at byte (y *
        // width + x) * 4.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        // Reads by the texture's name and binds nothing, so the painter's idea of the bound
        // texture stays true.
        glGetTextureSubImage(page.texture->getId(), 0, rect.left(), rect.top(), 0, rect.width(), rect.height(), 1,
                             GL_RGBA, GL_UNSIGNED_BYTE, GLsizei(pixels.size()), pixels.data());
        return pixels;
    }

    // There is one instance for the whole process, so the reference stays good when fill restarts
    // graphics.
    SpriteAtlas& atlas = SpriteAtlas::instance();
};

TEST_F(SpriteAtlasOnX, SpriteLiesInTheMiddleOfItsSlotWithItsEdgesRepeatedTwoDeep)
{
    const ImagePtr image = numbered(Size(32, 32));
    const TexturePtr sprite = add(image);
    const AtlasEntry* entry = atlas.find(sprite.get());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->x, 2);
    EXPECT_EQ(entry->y, 2);
    EXPECT_EQ(entry->width, 32);
    EXPECT_EQ(entry->height, 32);
    EXPECT_EQ(entry->pageIndex, 0);
    ASSERT_EQ(atlas.getPages().size(), 1u);
    EXPECT_EQ(entry->pageTexture, atlas.getPages()[0].texture);
    EXPECT_EQ(entry->pageTexture->getSize(), Size(4096, 4096));
    // drawn pixel for pixel only
    EXPECT_FALSE(entry->pageTexture->isSmooth());
    EXPECT_EQ(g_renderProfile.stats.atlasAdds, 1u);
    EXPECT_EQ(g_renderProfile.atlasPages, 1u);

    const std::vector<uint8> slot = pagePixels(atlas.getPages()[0], Rect(0, 0, Size(36, 36)));
    for (int y = 0; y < 36; ++y)
        for (int x = 0; x < 36; ++x) {
            // The clamp repeats the edges: columns 0, 1 and 2 of the slot all show column 0 of the
            // image, and 33, 34 and 35 all show column 31.
            const uint8* expected = image->getPixel(std::clamp(x - 2, 0, 31), std::clamp(y - 2, 0, 31));
            const uint8* actual = &slot[(size_t(y) * 36 + x) * 4];
            ASSERT_TRUE(std::equal(expected, expected + 4, actual)) << x << ", " << y;
        }
    // the next sprite takes the next slot
    const TexturePtr next = add(numbered(Size(10, 20)));
    // The first slot is 32 + 2 * 2 = 36 wide, and the border of the next one puts its sprite at 36
    // + 2 = 38.
    EXPECT_EQ(atlas.find(next.get())->x, 38);
    EXPECT_EQ(atlas.find(next.get())->y, 2);
}

TEST_F(SpriteAtlasOnX, RefusalsOnlyCount)
{
    struct Case {
        const char* what;
        TexturePtr texture;
        ImagePtr image;
        // A pointer to the counter each case should raise, so that one loop can check them all.
        uint32 RenderProfile::Stats::*counter;
    };
    const ImagePtr small = numbered(Size(8, 8));
    // The textures made from pixels are all 8 x 8. The size refusals therefore come from the image
    // handed in beside them, not from the texture.
    const Case cases[] = {
        {"too wide", TexturePtr(new Texture(small)), numbered(Size(257, 10)), &RenderProfile::Stats::rejectedSize},
        {"too high", TexturePtr(new Texture(small)), numbered(Size(10, 257)), &RenderProfile::Stats::rejectedSize},
        {"no pixels", TexturePtr(new Texture(small)), numbered(Size(0, 0)), &RenderProfile::Stats::rejectedSize},
        {"3 bytes a pixel", TexturePtr(new Texture(small)), ImagePtr(new Image(Size(8, 8), 3)),
         &RenderProfile::Stats::rejectedSize},
        {"no texture", nullptr, small, &RenderProfile::Stats::rejectedOther},
        {"no image", TexturePtr(new Texture(small)), nullptr, &RenderProfile::Stats::rejectedOther},
        {"a texture without GL name", TexturePtr(new Texture), small, &RenderProfile::Stats::rejectedOther},
    };
    for (const Case& c : cases) {
        // Counters start from zero for each case, so a count of 1 belongs to this case alone.
        g_renderProfile.stats = RenderProfile::Stats{};
        atlas.addTexture(c.texture, c.image);
        EXPECT_EQ(g_renderProfile.stats.*c.counter, 1u) << c.what;
        EXPECT_EQ(g_renderProfile.stats.atlasAdds, 0u) << c.what;
        // In the case without a texture both lookups are given a null pointer and have to answer
        // no.
        EXPECT_EQ(atlas.find(c.texture.get()), nullptr) << c.what;
        EXPECT_FALSE(atlas.isWaiting(c.texture.get())) << c.what;
    }
    EXPECT_TRUE(atlas.getPages().empty());

    // the largest sprite fits
    EXPECT_NE(atlas.find(add(numbered(Size(256, 256))).get()), nullptr);
    // and nothing is counted while profiling is off
    g_renderProfile.enabled = false;
    // The same call raised rejectedSize to 1 in the loop above.
    g_renderProfile.stats = RenderProfile::Stats{};
    atlas.addTexture(cases[0].texture, cases[0].image);
    EXPECT_EQ(g_renderProfile.stats.rejectedSize, 0u);
}

TEST_F(SpriteAtlasOnX, FullAtlasRefusesAFifthPageAndTheSpriteWaits)
{
    fill();
    const TexturePtr refused = add(numbered(Size(256, 256)));
    EXPECT_EQ(g_renderProfile.stats.rejectedFull, 1u);
    EXPECT_EQ(atlas.getPages().size(), 4u);
    EXPECT_EQ(atlas.find(refused.get()), nullptr);
    // Unlike a sprite of the wrong size, one refused for want of room is remembered and may come
    // back.
    EXPECT_TRUE(atlas.isWaiting(refused.get()));
    // a smaller one still finds room at the end of a shelf
    const TexturePtr small = add(numbered(Size(8, 8)));
    // Its slot is only 12 x 12, and seven slots of 260 leave 2048 - 1820 = 228 columns free.
    EXPECT_NE(atlas.find(small.get()), nullptr);
}

TEST_F(SpriteAtlasOnX, PageUnusedFor3000MsGivesWayToAWaitingSprite)
{
    // Pages fill in order, 49 sprites each: sprites[0] lies on page 0, sprites[49] on page 1 and
    // sprites[98] on page 2.
    const std::vector<TexturePtr> sprites = fill();
    const TexturePtr waiting = queueWaiting(1)[0];
    ASSERT_EQ(atlas.getQueue(), std::vector<Texture*>{waiting.get()});
    // the first page drawn from since: the second is the one unused longest
    setTime(11000);
    atlas.markUsed(0);

    // Pages 1 to 3 were last used at 10000 and are 2999 ms old, one short of the limit, so the
    // sprite stays queued.
    setTime(12999);
    atlas.processPending();
    EXPECT_EQ(g_renderProfile.stats.evictions, 0u);
    EXPECT_EQ(atlas.getQueue(), std::vector<Texture*>{waiting.get()});

    // Exactly 3000 ms is enough. Page 0 is only 2000 ms old, and of the three equally old pages
    // the first gives way.
    setTime(13000);
    atlas.processPending();
    EXPECT_EQ(g_renderProfile.stats.evictions, 1u);
    EXPECT_EQ(g_renderProfile.stats.readds, 1u);
    EXPECT_TRUE(atlas.getQueue().empty());
    const AtlasEntry* entry = atlas.find(waiting.get());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->pageIndex, 1);
    EXPECT_EQ(entry->x, 2);
    EXPECT_EQ(entry->y, 2);
    EXPECT_FALSE(atlas.isWaiting(waiting.get()));
    // the second page's sprites wait now, the others stay
    EXPECT_EQ(atlas.find(sprites[49].get()), nullptr);
    EXPECT_TRUE(atlas.isWaiting(sprites[49].get()));
    EXPECT_NE(atlas.find(sprites[0].get()), nullptr);
    EXPECT_NE(atlas.find(sprites[98].get()), nullptr);
    EXPECT_EQ(atlas.getPages()[1].sprites.size(), 1u);
    EXPECT_EQ(atlas.getPages()[1].lastUsed, 13000);
    // and it was read back whole from its own texture
    const std::vector<uint8> corner = pagePixels(atlas.getPages()[1], Rect(2, 2, Size(256, 256)));
    EXPECT_EQ(corner, numbered(Size(256, 256))->getPixels());
}

TEST_F(SpriteAtlasOnX, OnePassReaddsAtMost32AndTheRestKeepTheirOrder)
{
    fill();
    const std::vector<TexturePtr> waiting = queueWaiting(40);
    // Queued already, so the second request adds nothing and the count stays at 40.
    atlas.enqueue(waiting[0]);
    ASSERT_EQ(atlas.getQueue().size(), 40u);
    // A clock that stands still never uses up the time budget, which leaves the cap as the only
    // thing that can end the pass.
    atlas.setBudgetClock([] { return int64(0); });

    setTime(13000);
    atlas.processPending();
    // one page freed, room for 49: the cap stops the pass
    EXPECT_EQ(g_renderProfile.stats.readds, 32u);
    EXPECT_EQ(g_renderProfile.stats.evictions, 1u);
    std::vector<Texture*> rest;
    for (int i = 32; i < 40; ++i)
        rest.push_back(waiting[size_t(i)].get());
    EXPECT_EQ(atlas.getQueue(), rest);
    EXPECT_NE(atlas.find(waiting[31].get()), nullptr);
    EXPECT_EQ(atlas.find(waiting[32].get()), nullptr);
}

TEST_F(SpriteAtlasOnX, PassEndsWhenItsTwoMillisecondsAreSpent)
{
    fill();
    const std::vector<TexturePtr> waiting = queueWaiting(3);
    int64 now = 0;
    // a millisecond passes at every look at the clock: the start, then one look a sprite
    atlas.setBudgetClock([&now] { return now += 1000000; });
    // The budget clock counts nanoseconds. The start reads 1 ms; the look before the first sprite
    // reads 2, so 1 is spent and it is placed; the next reads 3, so 2 are spent and the pass ends.
    setTime(13000);
    atlas.processPending();
    EXPECT_EQ(g_renderProfile.stats.readds, 1u);
    EXPECT_EQ(atlas.getQueue().size(), 2u);
}

TEST_F(SpriteAtlasOnX, OnlyWaitingSpritesAreQueued)
{
    // Never offered to the atlas, so it is neither placed nor waiting, and enqueue passes over it.
    const TexturePtr stranger(new Texture(numbered(Size(8, 8))));
    atlas.enqueue(stranger);
    EXPECT_TRUE(atlas.getQueue().empty());

    fill();
    const TexturePtr placed = add(numbered(Size(8, 8)));
    const TexturePtr waiting = add(numbered(Size(256, 256)));
    atlas.enqueue(placed);
    atlas.enqueue(stranger);
    atlas.enqueue(waiting);
    atlas.enqueue(waiting);
    EXPECT_EQ(atlas.getQueue(), std::vector<Texture*>{waiting.get()});
}

TEST_F(SpriteAtlasOnX, SpriteDrawnWhileWaitingReturnsAtTheNextMapDraw)
{
    fill();
    const ImagePtr image = numbered(Size(256, 256));
    const TexturePtr waiting = add(image);
    const TexturePtr stranger(new Texture(numbered(Size(8, 8))));
    // A Rect made of two points includes both, so this one is 256 x 256.
    const Rect dest(Point(0, 0), Point(255, 255)), whole(Point(0, 0), Point(255, 255));
    ASSERT_EQ(g_painter, g_ogl2Painter);

    g_painter->beginMapBatch();
    g_painter->drawTexturedRect(dest, waiting, whole);
    g_painter->drawTexturedRect(Rect(Point(0, 0), Point(7, 7)), stranger, Rect(Point(0, 0), Point(7, 7)));
    g_painter->endMapBatch();
    EXPECT_EQ(g_renderProfile.stats.notInAtlasDraws, 2u);
    // the one never refused or evicted is not asked for
    EXPECT_EQ(atlas.getQueue(), std::vector<Texture*>{waiting.get()});

    setTime(13000);
    g_painter->beginMapBatch();
    // Checked before anything is drawn: it is the start of the batch that runs the pass over the
    // queue.
    EXPECT_EQ(g_renderProfile.stats.readds, 1u);
    g_painter->setAlphaWriting(true);
    g_painter->clear(Color::black);
    g_painter->drawTexturedRect(dest, waiting, whole);
    g_painter->endMapBatch();
    EXPECT_EQ(g_renderProfile.stats.atlasHits, 1u);
    const AtlasEntry* entry = atlas.find(waiting.get());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(atlas.getPages()[size_t(entry->pageIndex)].lastUsed, 13000);
    // drawn from the page, it looks as drawn from its own texture
    const ImagePtr shot = readBackBuffer(Rect(0, 0, Size(256, 256)));
    EXPECT_EQ(shot->getPixels(), image->getPixels());
}

TEST_F(SpriteAtlasOnX, SourceReachingPastItsPlaceIsDrawnFromTheSpritesOwnTexture)
{
    const TexturePtr sprite = add(numbered(Size(8, 8)));
    ASSERT_EQ(g_painter, g_ogl2Painter);
    g_painter->beginMapBatch();
    // Both corners count, so this source is 9 pixels wide and reaches one past the sprite's last
    // column, 7. The second draw fits exactly, and the third starts one column too far left.
    g_painter->drawTexturedRect(Rect(Point(0, 0), Point(8, 8)), sprite, Rect(Point(0, 0), Point(8, 8)));
    g_painter->drawTexturedRect(Rect(Point(0, 0), Point(7, 7)), sprite, Rect(Point(0, 0), Point(7, 7)));
    g_painter->drawTexturedRect(Rect(Point(0, 0), Point(7, 7)), sprite, Rect(Point(-1, 0), Point(6, 7)));
    g_painter->endMapBatch();
    EXPECT_EQ(g_renderProfile.stats.notInAtlasDraws, 2u);
    EXPECT_EQ(g_renderProfile.stats.atlasHits, 1u);
    // three draws: the page's rect between two of the sprite's own texture
    EXPECT_EQ(g_renderProfile.stats.spriteDraws, 3u);
    EXPECT_EQ(g_renderProfile.stats.textureChanges, 3u);
}

TEST_F(SpriteAtlasOnX, ClearDropsEverything)
{
    const TexturePtr sprite = add(numbered(Size(8, 8)));
    // The test still holds the sprite, so its entry goes because of the clear and not because the
    // texture died.
    atlas.clear();
    EXPECT_EQ(atlas.find(sprite.get()), nullptr);
    EXPECT_TRUE(atlas.getPages().empty());
    EXPECT_EQ(g_renderProfile.atlasPages, 0u);
    // and it starts again on a fresh page
    const TexturePtr again = add(numbered(Size(8, 8)));
    EXPECT_EQ(atlas.find(again.get())->x, 2);
    EXPECT_EQ(g_renderProfile.atlasPages, 1u);
}

} // namespace
