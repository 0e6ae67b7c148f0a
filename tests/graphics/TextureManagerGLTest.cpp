/*
 * Follows textures from PNG files to the pixels they show. The helpers build small PNGs, a test
 * writes them into the fixture's directory, asks g_textures for them by name and checks the colour
 * with shown. Time moves only when a test says so: setTime sets the clock and runs the dispatcher,
 * which carries the live reload checks, while animations advance in g_textures.poll, which the
 * test calls itself.
 */
#include "foundation/Clock.h"
#include "foundation/EventDispatcher.h"
#include "graphics/AnimatedTexture.h"
#include "graphics/TextureManager.h"
#include "support/GraphicsFixture.h"
#include "support/LogCapture.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

// The texture cache, animations on a driven clock and live reload on driven file times.
namespace
{

using Lines = std::vector<std::string>;

constexpr Rgba Red{255, 0, 0, 255}, Green{0, 255, 0, 255}, Blue{0, 0, 255, 255};

std::string solidPng(Rgba color)
{
    return PngFile().ihdr(4, 4).idat(solid(4, 4, color)).iend().bytes;
}

// frames of 4 x 4 pixels, each delay in hundredths of a second; the first frame is the image
std::string animatedPng(const std::vector<std::pair<Rgba, uint16>>& frames)
{
    PngFile png;
    // The chunk order matters: the animation control has to precede the image data, and each frame
    // control the data of its frame.
    png.ihdr(4, 4).actl(uint32(frames.size()));
    for (size_t i = 0; i < frames.size(); ++i) {
        // The delay is a fraction over 100, so 10 means 100 ms and 5 means 50 ms.
        png.fctl(4, 4, 0, 0, 0, 0, frames[i].second, 100);
        if (i == 0)
            png.idat(solid(4, 4, frames[i].first));
        else
            png.fdat(solid(4, 4, frames[i].first));
    }
    return png.iend().bytes;
}

void setModificationTime(const std::string& path, int64 seconds)
{
    // Sets access and modification time alike, in whole seconds. Files rewritten within the same
    // second could otherwise look unchanged.
    const timespec times[2] = {{time_t(seconds), 0}, {time_t(seconds), 0}};
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

class TextureManagerOnX : public GraphicsFixture
{
protected:
    void SetUp() override
    {
        GraphicsFixture::SetUp();
        setTime(1000);
    }
    void TearDown() override
    {
        // nothing of one test's clock reaches the next
        g_clock.update(0);
        GraphicsFixture::TearDown();
    }

    static void setTime(int64 millis)
    {
        // The clock moves first, so that events due by the new time run in this very call.
        g_clock.update(millis * 1000);
        g_dispatcher.poll();
    }

    // what the texture shows now, drawn at the top left
    static Rgba shown(const TexturePtr& texture)
    {
        g_painter->setAlphaWriting(true);
        // Cleared first, so a texture that draws nothing gives black and not the colour of an
        // earlier call.
        g_painter->clear(Color::black);
        g_painter->drawTexturedRect(Rect(Point(0, 0), Point(3, 3)), texture);
        return pixelAt(readBackBuffer(Rect(0, 0, Size(4, 4))), 1, 1);
    }
};

TEST_F(TextureManagerOnX, CacheIsKeyedByTheNameBeforeItsExtension)
{
    const std::string file = dir.write("ui/icon.png", solidPng(Red));
    const TexturePtr bare = g_textures.getTexture("ui/icon");
    const TexturePtr full = g_textures.getTexture("ui/icon.png");
    // The two names are separate keys and give two textures from one file. A leading slash, as
    // below, makes no new key.
    EXPECT_NE(bare, full);
    EXPECT_EQ(g_textures.getTexture("ui/icon"), bare);
    EXPECT_EQ(g_textures.getTexture("/ui/icon.png"), full);
    for (const TexturePtr& texture : {bare, full}) {
        EXPECT_EQ(texture->getSize(), Size(4, 4));
        EXPECT_TRUE(texture->isSmooth());
        EXPECT_EQ(texture->getTime(), g_resources.getFileTime("ui/icon.png"));
        EXPECT_EQ(shown(texture), Red);
    }
}

TEST_F(TextureManagerOnX, FilesThatDoNotLoadLogOnceAndGiveTheEmptyTexture)
{
    dir.write("broken.png", "no image in here");
    LogCapture log;
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(g_textures.getTexture("missing"), g_textures.getEmptyTexture());
        EXPECT_EQ(g_textures.getTexture("broken.png"), g_textures.getEmptyTexture());
    }
    const Lines lines = log.take();
    // Four requests but two lines: the second round finds each failure in the cache and does not
    // try the file again.
    ASSERT_EQ(lines.size(), 2u);
    // rfind with position 0 tests for a prefix, since the rest of this message is left open.
    EXPECT_EQ(lines[0].rfind("ERROR: Unable to load texture 'missing': ", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1], "ERROR: Unable to load texture 'broken.png': not a PNG image");
    ASSERT_NE(g_textures.getEmptyTexture(), nullptr);
    EXPECT_EQ(g_textures.getEmptyTexture()->getId(), 0u);
}

// a script may pass megabytes of inline data as a file name: the log quotes its start only
TEST_F(TextureManagerOnX, AHugeNameIsLoggedByItsPrefix)
{
    LogCapture log;
    // 1 << 20 is 1048576 bytes, the count the message gives after the first 256 characters.
    EXPECT_EQ(g_textures.getTexture(std::string(1 << 20, 'A')), g_textures.getEmptyTexture());
    const Lines lines = log.take();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_LT(lines[0].size(), 1024u);
    EXPECT_EQ(lines[0].rfind("ERROR: Unable to load texture '" + std::string(256, 'A') + "... (1048576 bytes)': ", 0),
              0u)
        << lines[0].substr(0, 1024);
}

TEST_F(TextureManagerOnX, OneFrameAnimationShowsItsFrame)
{
    // the frame control comes first, so the decoder leaves its first slot empty
    dir.write("one.png", animatedPng({{Green, 10}}));
    const TexturePtr texture = g_textures.getTexture("one");
    // A single frame needs no animation, so an ordinary texture is made of it.
    EXPECT_FALSE(texture->isAnimatedTexture());
    EXPECT_EQ(shown(texture), Green);
}

TEST_F(TextureManagerOnX, AnimationAdvancesAtTheFirstPollAfterEachDelay)
{
    dir.write("blink.png", animatedPng({{Red, 10}, {Green, 10}, {Blue, 5}}));
    const TexturePtr texture = g_textures.getTexture("blink");
    ASSERT_TRUE(texture->isAnimatedTexture());
    auto* animated = static_cast<AnimatedTexture*>(texture.get());
    ASSERT_EQ(animated->getFrameCount(), 3);
    const Rgba colors[] = {Red, Green, Blue};

    struct Change {
        int64 time;
        int frame;
    };
    std::vector<Change> changes;
    for (int64 time = 1000; time <= 1400; time += 20) {
        setTime(time);
        const int before = animated->getCurrentFrame();
        // setTime runs only the dispatcher; the frame changes here.
        g_textures.poll();
        if (animated->getCurrentFrame() != before) changes.push_back({time, animated->getCurrentFrame()});
        // the same texture object drawn again shows its new frame
        EXPECT_EQ(shown(texture), colors[animated->getCurrentFrame()]) << time;
    }
    // Polls come every 20 ms. Red and Green last 100 ms each and end at 1100 and 1200. Blue's 50
    // ms are over at 1250, between two polls, so it ends at 1260, and Red follows until 1360.
    const std::vector<std::pair<int64, int>> expected = {{1100, 1}, {1200, 2}, {1260, 0}, {1360, 1}};
    std::vector<std::pair<int64, int>> actual;
    for (const Change& c : changes)
        actual.emplace_back(c.time, c.frame);
    EXPECT_EQ(actual, expected);
}

TEST_F(TextureManagerOnX, AnimationTooLargeForTheDriverHasNoFrames)
{
    Graphics::DriverOverrides overrides;
    // Less than the 4 x 4 of the frames, so none of them can become a texture.
    overrides.maxTextureSize = 2;
    restartGraphics(overrides);
    dir.write("big.png", animatedPng({{Red, 10}, {Green, 10}}));
    LogCapture log;
    const TexturePtr texture = g_textures.getTexture("big");
    // One line for the file, although both of its frames are too large.
    EXPECT_EQ(log.take().size(), 1u);
    ASSERT_TRUE(texture->isAnimatedTexture());
    EXPECT_EQ(static_cast<AnimatedTexture*>(texture.get())->getFrameCount(), 0);
    EXPECT_EQ(texture->getId(), 0u);
    // Runs past both delays of 100 ms, because advancing must also cope with an empty list of
    // frames.
    for (int64 time = 1000; time <= 1200; time += 50) {
        setTime(time);
        g_textures.poll();
    }
    EXPECT_EQ(texture->getId(), 0u);
}

TEST_F(TextureManagerOnX, LiveReloadTakesAChangedFileOnceAndOnlyOneCheckRuns)
{
    const std::string file = dir.write("icon.png", solidPng(Red));
    const TexturePtr texture = g_textures.getTexture("icon");
    // File times are in seconds, and the changes below are set one and two seconds after this one.
    const int64 loaded = texture->getTime();
    ASSERT_GT(loaded, 0);

    // Started at 1000, so the checks fall at 2000, 3000 and so on. A second series started at 1500
    // would fall at 2500.
    g_textures.liveReload();
    setTime(1500);
    // a second start would check half a second after the first
    g_textures.liveReload();

    // the file changes; the first check after the change takes it, not the one before
    struct Change {
        Rgba color;
        int64 fileTime;
        int64 checkBefore, checkAfter;
    };
    // Green is not yet seen at 1999 and is taken at 2000. Blue is still not seen at 2500, which
    // shows that no second series runs, and is taken at 3000.
    const Change changes[] = {{Green, loaded + 1, 1999, 2000}, {Blue, loaded + 2, 2500, 3000}};
    Rgba before = Red;
    for (const Change& change : changes) {
        dir.write("icon.png", solidPng(change.color));
        // Has to follow the write, which stamps the file with the present time.
        setModificationTime(file, change.fileTime);
        setTime(change.checkBefore);
        EXPECT_EQ(shown(texture), before);
        setTime(change.checkAfter);
        EXPECT_EQ(shown(texture), change.color);
        EXPECT_EQ(texture->getTime(), change.fileTime);
        before = change.color;
    }

    // new bytes under an old time are never decoded again
    dir.write("icon.png", solidPng(Red));
    // The same time the texture already carries, so the four checks from 4000 to 7000 find nothing
    // newer.
    setModificationTime(file, loaded + 2);
    for (int64 time = 4000; time <= 7000; time += 1000)
        setTime(time);
    EXPECT_EQ(shown(texture), Blue);
    EXPECT_EQ(texture->getTime(), loaded + 2);
}

TEST_F(TextureManagerOnX, LiveReloadLeavesTheEmptyTextureAlone)
{
    LogCapture log;
    const TexturePtr missing = g_textures.getTexture("late.png");
    ASSERT_EQ(missing, g_textures.getEmptyTexture());
    g_textures.liveReload();
    dir.write("late.png", solidPng(Red));
    // One check has now run with the file in place. The empty texture stands in for every name
    // that failed, so loading one file into it would show that image for all of them.
    setTime(2000);
    EXPECT_EQ(g_textures.getEmptyTexture()->getId(), 0u);
    // The failure stays cached under the name, even though the file exists by now.
    EXPECT_EQ(g_textures.getTexture("late.png"), missing);
}

TEST_F(TextureManagerOnX, ClearedCacheLoadsAgainWhileHeldTexturesLiveOn)
{
    dir.write("icon.png", solidPng(Red));
    const TexturePtr held = g_textures.getTexture("icon");
    // Drops only the cache's own references; a texture held elsewhere keeps its pixels and can
    // still be drawn.
    g_textures.clearCache();
    const TexturePtr again = g_textures.getTexture("icon");
    EXPECT_NE(again, held);
    EXPECT_EQ(shown(held), Red);
    // The test wrote no such file, so this checks only that preload gets through a name it cannot
    // load.
    g_textures.preload("other");
}

} // namespace
