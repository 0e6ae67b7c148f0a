/*
 * Feeds generated sprite files to g_sprites and compares the decoded pictures with those they were
 * made from. Loading reads the header and tells the scripts; the sprite table and the pixel runs
 * are read when a sprite is asked for, so a damaged table or sprite shows up in getSpriteImage and
 * not in loadSpr. Well-formed files go through the fixture's loadSpr as "/things.spr", while
 * loadStored writes "/stored.spr" with a wrong count, a wrong size or a cut end. Both the count's
 * width and the bytes per pixel depend on version features, which must match the layout of the
 * file.
 */
#include "game/assets/SpriteManager.h"
#include "support/GameFixture.h"
#include "support/ThrownBy.h"
#include "tools/fixturegen/DatFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The sprite file: loaded whole, decoded sprite by sprite, saved again.
namespace
{

using fixturegen::Picture;
using fixturegen::PixelRun;
using fixturegen::Rgba;
using fixturegen::SprLayout;
using fixturegen::StoredSprite;
using Lines = std::vector<std::string>;

constexpr Rgba Red{255, 0, 0}, Green{0, 255, 0}, HalfBlue{0, 0, 255, 128};

// the decoded picture, empty for none
Picture pictureOf(const ImagePtr& image)
{
    // No image gives an empty picture, which differs from a transparent one with all its pixels,
    // so comparisons keep the two apart.
    return image ? Picture(image->getPixels()) : Picture();
}

// a picture that is transparent but for the first pixels of its first row
Picture firstPixels(Rgba colour, int count)
{
    Picture picture = fixturegen::solid(Rgba{0, 0, 0, 0});
    for (int x = 0; x < count; ++x)
        fixturegen::setPixel(picture, x, 0, colour);
    return picture;
}

class SpriteFiles : public GameFixture
{
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        // The callback collects one name per call, so the tests can see both which loads reached
        // the scripts and that failed ones did not. It is set after the base SetUp, on which run
        // depends.
        run("loaded = {} g_sprites = {onLoadSpr = function(file) loaded[#loaded + 1] = file end}");
    }

    std::string loaded() { return evalString("table.concat(loaded, ', ')"); }

    // the sprites as stored, loaded under the layout's features
    bool loadStored(const std::vector<StoredSprite>& sprites, const SprLayout& layout,
                    std::optional<uint32> count = std::nullopt, size_t keepBytes = std::string::npos)
    {
        // A given count replaces the true one in the header without adding table entries, and
        // keepBytes cuts the end off the file. The default npos keeps it whole.
        dir.write("stored.spr", fixturegen::sprFile(0x5350, sprites, layout, count).substr(0, keepBytes));
        // The features are set before the load, since the header's count is already read by them.
        g_versions.setFeature(Qrv::GameSpriteIdsU32, layout.countU32);
        g_versions.setFeature(Qrv::GameSpriteAlpha, layout.alpha);
        return g_sprites.loadSpr("/stored.spr");
    }
};

TEST_F(SpriteFiles, LoadsTheHeaderAndTellsScriptsTheResolvedName)
{
    ASSERT_TRUE(loadSpr({fixturegen::solid(Red), {}, fixturegen::solid(Green)}, SprLayout{true, false}));
    EXPECT_TRUE(g_sprites.isLoaded());
    EXPECT_EQ(g_sprites.getSprSignature(), 0x5350u);
    EXPECT_EQ(g_sprites.getSpritesCount(), 3u);
    EXPECT_EQ(loaded(), "/things.spr");
    // the extension is added when the name has none
    ASSERT_TRUE(g_sprites.loadSpr("/things"));
    EXPECT_EQ(loaded(), "/things.spr, /things.spr");
    EXPECT_TRUE(logLines().empty());
}

TEST_F(SpriteFiles, AMissingOrShortFileIsLoggedAndLoadsNothing)
{
    // A good load comes first, so that the failed one has something to clear: the flag, the count
    // and sprite 1 must all be gone after it.
    ASSERT_TRUE(loadSpr({fixturegen::solid(Red)}, SprLayout{false, false}));
    EXPECT_FALSE(g_sprites.loadSpr("/missing"));
    EXPECT_FALSE(g_sprites.isLoaded());
    EXPECT_EQ(g_sprites.getSpritesCount(), 0u);
    EXPECT_EQ(pictureOf(g_sprites.getSpriteImage(1)), Picture());
    // Four bytes of signature and one byte of the count, so reading the count runs out of data.
    dir.write("short.spr", std::string("\x50\x53\x00\x00\x01", 5));
    EXPECT_FALSE(g_sprites.loadSpr("/short.spr"));
    const Lines lines = logLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].rfind("ERROR: Failed to load sprites from '/missing.spr': ", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1], "ERROR: Failed to load sprites from '/short.spr': in file '/short.spr': read failed");
    // Neither failed load reached the script callback.
    EXPECT_EQ(loaded(), "/things.spr");
}

TEST_F(SpriteFiles, NoSpriteWithoutAWordForIdsWithoutOne)
{
    // id 2 is empty, id 3 transparent (a data size of 0)
    ASSERT_TRUE(loadSpr({fixturegen::solid(Red), {}, fixturegen::solid(Rgba{0, 0, 0, 0})}, SprLayout{false, false}));
    // Ids 0 and -1 are below the first sprite, 2 is stored as empty and 4 is one past the last.
    // None of them is an error, so the log stays clean.
    for (int id : {0, 2, 4, -1})
        EXPECT_EQ(g_sprites.getSpriteImage(id), nullptr) << id;
    const ImagePtr transparent = g_sprites.getSpriteImage(3);
    ASSERT_TRUE(transparent);
    EXPECT_EQ(transparent->getSize(), Size(32, 32));
    EXPECT_EQ(pictureOf(transparent), fixturegen::solid(Rgba{0, 0, 0, 0}));
    EXPECT_EQ(pictureOf(g_sprites.getSpriteImage(1)), fixturegen::solid(Red));
    EXPECT_TRUE(logLines().empty());
}

// With alpha a coloured pixel takes four bytes, without it three. The half transparent blue then
// loses its 128 and comes back as opaque.
struct PixelCase {
    std::string name;
    bool alpha;
    // HalfBlue decoded
    Rgba decoded;
};

class SpritePixels : public SpriteFiles, public testing::WithParamInterface<PixelCase>
{
};

TEST_P(SpritePixels, ColouredPixelsTakeTheirSizeAndAlphaFromTheFeature)
{
    const PixelCase& c = GetParam();
    Picture picture = fixturegen::checkers(Red, HalfBlue, 3);
    fixturegen::setPixel(picture, 31, 31, Rgba{0, 0, 0, 0});
    ASSERT_TRUE(loadSpr({picture, fixturegen::solid(Green)}, SprLayout{false, c.alpha}));
    // Pixels other than HalfBlue must come back as they were in both cases, the transparent corner
    // included.
    Picture expected = picture;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            if (fixturegen::pixelAt(picture, x, y) == HalfBlue) fixturegen::setPixel(expected, x, y, c.decoded);
    EXPECT_EQ(pictureOf(g_sprites.getSpriteImage(1)), expected);
    // the runs of the first are read to their end: the second follows at once
    EXPECT_EQ(pictureOf(g_sprites.getSpriteImage(2)), fixturegen::solid(Green));
}

INSTANTIATE_TEST_SUITE_P(Features, SpritePixels,
                         testing::Values(PixelCase{"Rgb", false, Rgba{0, 0, 255, 255}},
                                         PixelCase{"Rgba", true, HalfBlue}),
                         [](const testing::TestParamInfo<PixelCase>& info) { return info.param.name; });

TEST_F(SpriteFiles, RunsStopAtTheLastPixel)
{
    // 1000 transparent pixels, then 30 red of which 24 fit; the bytes of the other 6 and the run
    // after them are not there, and not read
    std::string runs = fixturegen::runBytes({PixelRun{1000, std::vector<Rgba>(30, Red)}, PixelRun{0, {Green}}}, false);
    // Two 16-bit run lengths take 4 bytes, and the 1024 - 1000 = 24 pixels that fit take 3 bytes
    // each, 76 in all. The size of 200 stored with them promises more, so it is the full picture
    // that must end the reading.
    runs.resize(4 + 24 * 3);
    const std::vector<StoredSprite> sprites = {
        StoredSprite{runs, 200, false},
        // so many transparent pixels that nothing is left to colour
        StoredSprite{fixturegen::runBytes({PixelRun{5000, {Red}}}, false), std::nullopt, false}};
    ASSERT_TRUE(loadStored(sprites, SprLayout{false, false}));
    Picture expected = fixturegen::solid(Rgba{0, 0, 0, 0});
    // Pixel 1000 is at x = 1000 % 32 = 8, y = 1000 / 32 = 31, so the red part is the last row from
    // x 8 on.
    for (int pixel = 1000; pixel < 1024; ++pixel)
        fixturegen::setPixel(expected, pixel % 32, pixel / 32, Red);
    const ImagePtr cut = g_sprites.getSpriteImage(1);
    ASSERT_TRUE(cut);
    // The buffer keeps its 32 * 32 * 4 = 4096 bytes, even though the run asked for more pixels
    // than that.
    EXPECT_EQ(cut->getPixels().size(), 4096u);
    EXPECT_EQ(pictureOf(cut), expected);
    EXPECT_EQ(pictureOf(g_sprites.getSpriteImage(2)), fixturegen::solid(Rgba{0, 0, 0, 0}));
    EXPECT_TRUE(logLines().empty());
}

TEST_F(SpriteFiles, ASpriteReadPastTheEndFailsAloneWithItsId)
{
    const std::vector<StoredSprite> sprites = {fixturegen::storedSprite(fixturegen::solid(Red), false),
                                               fixturegen::storedSprite(firstPixels(Green, 3), false)};
    // the second sprite's last pixel is cut off
    const std::string file = fixturegen::sprFile(0x5350, sprites, SprLayout{false, false});
    // The load succeeds because the pixel data is not read yet.
    ASSERT_TRUE(loadStored(sprites, SprLayout{false, false}, std::nullopt, file.size() - 1));
    // The broken sprite is asked for first, to show that its failed read does not spoil the next
    // one.
    EXPECT_EQ(g_sprites.getSpriteImage(2), nullptr);
    EXPECT_EQ(pictureOf(g_sprites.getSpriteImage(1)), fixturegen::solid(Red));
    EXPECT_EQ(logLines(), (Lines{"ERROR: Failed to get sprite id 2: in file '/stored.spr': read failed"}));
}

TEST_F(SpriteFiles, ATableShorterThanItsCountFailsOnlyTheSpritesPastIt)
{
    const std::vector<StoredSprite> sprites = {fixturegen::storedSprite(fixturegen::solid(Red), false),
                                               fixturegen::storedSprite(firstPixels(Green, 2), false)};
    // The table entry of sprite 1000 would be 999 * 4 = 3996 bytes after the first one. The file
    // holds little more than the 3072 bytes of red pixels, so the seek goes past its end.
    ASSERT_TRUE(loadStored(sprites, SprLayout{false, false}, 1000));
    EXPECT_EQ(g_sprites.getSpritesCount(), 1000u);
    EXPECT_EQ(g_sprites.getSpriteImage(1000), nullptr);
    EXPECT_EQ(pictureOf(g_sprites.getSpriteImage(1)), fixturegen::solid(Red));
    EXPECT_EQ(pictureOf(g_sprites.getSpriteImage(2)), firstPixels(Green, 2));
    EXPECT_EQ(logLines(), (Lines{"ERROR: Failed to get sprite id 1000: in file '/stored.spr': seek failed"}));
}

TEST_F(SpriteFiles, TablePositionsPastThirtyTwoBitsDoNotWrapAround)
{
    // an entry at 6 + 2^32 would be the first sprite's in 32 bits
    ASSERT_TRUE(
        loadStored({fixturegen::storedSprite(fixturegen::solid(Red), false)}, SprLayout{true, false}, 0xFFFFFFFFu));
    // Entries take 4 bytes, so this id lies 0x40000000 * 4 = 2^32 bytes after the first entry.
    // Computed in 32 bits, that distance is 0 and the call would return the red sprite.
    EXPECT_EQ(g_sprites.getSpriteImage(0x40000001), nullptr);
    EXPECT_EQ(logLines(), (Lines{"ERROR: Failed to get sprite id 1073741825: in file '/stored.spr': seek failed"}));
}

TEST_F(SpriteFiles, UnloadDropsTheSpritesAndKeepsTheLoadedFlag)
{
    ASSERT_TRUE(loadSpr({fixturegen::solid(Red)}, SprLayout{false, false}));
    g_sprites.unload();
    // The flag tells of the last load and not of sprites being there. After an unload the count is
    // what shows that nothing is left.
    EXPECT_TRUE(g_sprites.isLoaded());
    EXPECT_EQ(g_sprites.getSpritesCount(), 0u);
    EXPECT_EQ(g_sprites.getSprSignature(), 0u);
    EXPECT_EQ(g_sprites.getSpriteImage(1), nullptr);
}

TEST_F(SpriteFiles, SavingNeedsTheLastLoadToHaveSucceeded)
{
    ASSERT_TRUE(loadSpr({fixturegen::solid(Red)}, SprLayout{false, false}));
    EXPECT_FALSE(g_sprites.loadSpr("/missing.spr"));
    // Saving without a loaded file throws, unlike a failed load, which logs and returns false. The
    // check comes before the target is created, so no file is left behind.
    EXPECT_EQ(thrownBy([] { g_sprites.saveSpr("/saved.spr"); }), "failed to save, spr is not loaded");
    EXPECT_FALSE(dir.exists("saved.spr"));
}

TEST_F(SpriteFiles, ASavedFileDecodesToTheSameSprites)
{
    const std::vector<Picture> sprites = {fixturegen::noise(Rgba{90, 120, 60}, 40, 3),
                                          {},
                                          fixturegen::disc(HalfBlue, 9),
                                          fixturegen::solid(Rgba{0, 0, 0, 0}),
                                          fixturegen::outfitMask()};
    // The second layout changes both the count's width and the pixel size, so each is written in
    // its two forms.
    for (const SprLayout& layout : {SprLayout{false, false}, SprLayout{true, true}}) {
        SCOPED_TRACE(layout.alpha);
        ASSERT_TRUE(loadSpr(sprites, layout));
        // The pictures are decoded before saving and serve as the reference. The originals would
        // not do: without alpha the HalfBlue disc comes back opaque.
        std::vector<Picture> decoded;
        for (int id = 1; id <= 5; ++id)
            decoded.push_back(pictureOf(g_sprites.getSpriteImage(id)));
        g_sprites.saveSpr("/saved.spr");
        // The features still match the layout just loaded, so the saved file is read the way it
        // was written.
        ASSERT_TRUE(g_sprites.loadSpr("/saved.spr"));
        EXPECT_EQ(g_sprites.getSprSignature(), 0x5350u);
        ASSERT_EQ(g_sprites.getSpritesCount(), 5u);
        for (int id = 1; id <= 5; ++id)
            EXPECT_EQ(pictureOf(g_sprites.getSpriteImage(id)), decoded[size_t(id - 1)]) << id;
        // what was written is the generator's own file again, colour keys included
        EXPECT_EQ(dir.read("saved.spr"), fixturegen::sprFile(0x5350, sprites, layout));
    }
    EXPECT_TRUE(logLines().empty());
}

TEST_F(SpriteFiles, AShortTableIsNotSaved)
{
    // The count of 2^30 entries needs a table of 2^32 bytes, a size that becomes 0 in 32 bits and
    // would then seem to fit. Loading accepts the count, as it does not measure the table.
    ASSERT_TRUE(
        loadStored({fixturegen::storedSprite(fixturegen::solid(Red), false)}, SprLayout{true, false}, 0x40000000u));
    g_sprites.saveSpr("/saved.spr");
    // Here the file is loaded, so the failure is logged and does not throw.
    EXPECT_EQ(logLines(), (Lines{"ERROR: Failed to save '/saved.spr': the sprite table of '/stored.spr' is "
                                 "shorter than its 1073741824 sprites"}));
}

} // namespace
