/*
 * Checks how Image stores, copies, shrinks, loads and saves pixels, mostly with four-byte RGBA
 * images built from small lists of colours. The in-memory tests build a source with the helpers,
 * run one operation and compare single pixels or the whole byte buffer, so that stray writes show
 * up as well. The file tests run inside a scratch resource directory: they write PNG bytes there,
 * go through the global resource manager and look at the returned image, the log lines or the
 * exception. Expected values are worked out by hand, so a change in rounding or clipping fails
 * here.
 */
#include "foundation/Image.h"

#include "foundation/Logger.h"
#include "foundation/ResourceManager.h"
#include "support/LogCapture.h"
#include "support/PngBytes.h"
#include "support/PngFile.h"
#include "support/PngOracle.h"
#include "support/ScratchResources.h"
#include "support/ThrownBy.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace
{

// Reads four bytes from the pointer getPixel returns, so the image needs four bytes per pixel and
// the position must lie inside it. Outside positions give null and would be dereferenced here.
Rgba pixelOf(Image& image, int x, int y)
{
    const uint8* p = image.getPixel(x, y);
    return {p[0], p[1], p[2], p[3]};
}

// The list is row by row from the top and must hold width times height entries, because the
// constructor gets a bare pointer and no length. Rgba is read as four consecutive bytes. The image
// keeps its own copy, so a temporary list is fine.
ImagePtr imageOf(int width, int height, const std::vector<Rgba>& pixels)
{
    return ImagePtr(new Image(Size(width, height), 4, reinterpret_cast<const uint8*>(pixels.data())));
}

ImagePtr filled(int width, int height, Rgba color)
{
    // The cast makes the multiplication run in size_t instead of int.
    return imageOf(width, height, std::vector<Rgba>(size_t(width) * height, color));
}

const Rgba Red{255, 0, 0, 255}, Blue{0, 0, 255, 255}, Clear{0, 0, 0, 0};

using ImageFiles = ScratchResources;

TEST(Image, StartsBlankOrWithACopyOfItsData)
{
    Image blank(Size(3, 2));
    EXPECT_EQ(blank.getBpp(), 4);
    // 3 x 2 pixels of 4 bytes make 24 zero bytes, so a new image is fully transparent.
    EXPECT_EQ(blank.getPixels(), std::vector<uint8>(24, 0));

    std::vector<uint8> data = {1, 2, 3, 4, 5, 6};
    Image grey(Size(3, 2), 1, data.data());
    // Changing the source after construction shows that the image does not point into it.
    data[0] = 9;
    EXPECT_EQ(grey.getPixels(), (std::vector<uint8>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(grey.getPixelCount(), 6);
    // With one byte per pixel, (2, 1) is at index 1 * 3 + 2 = 5, which holds 6.
    EXPECT_EQ(*grey.getPixel(2, 1), 6);
}

TEST(Image, SetPixelCopiesItsBytesPerPixel)
{
    Image image(Size(2, 2));
    const uint8 pixel[4] = {10, 20, 30, 40};
    image.setPixel(1, 1, pixel);
    EXPECT_EQ(pixelOf(image, 1, 1), (Rgba{10, 20, 30, 40}));
    EXPECT_EQ(pixelOf(image, 0, 1), Clear);
    // Rows follow each other without padding: (1 * 2 + 1) * 4 = 12 bytes from the start.
    EXPECT_EQ(image.getPixelData() + 12, image.getPixel(1, 1));
}

TEST(Image, BlitSkipsTransparentPixels)
{
    ImagePtr target = filled(4, 4, Red);
    // The fourth source pixel has alpha 0 but a visible colour value, so a blit that copied it
    // would change (3, 3). The other three land on (2, 2), (3, 2) and (2, 3).
    target->blit(Point(2, 2), imageOf(2, 2, {Blue, Blue, Blue, {9, 9, 9, 0}}));
    int changed = 0;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            changed += !(pixelOf(*target, x, y) == Red);
    EXPECT_EQ(changed, 3);
    EXPECT_EQ(pixelOf(*target, 2, 2), Blue);
    EXPECT_EQ(pixelOf(*target, 3, 3), Red);
}

TEST(Image, PasteCopiesEveryPixelIntoTheCorner)
{
    ImagePtr target = filled(4, 4, Red);
    // Unlike blit, paste overwrites with transparent pixels too: the Clear one at (1, 0) must
    // replace the red there.
    target->paste(imageOf(2, 2, {Blue, Clear, Blue, Blue}));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            Rgba expected = x >= 2 || y >= 2 ? Red : x == 1 && y == 0 ? Clear : Blue;
            EXPECT_EQ(pixelOf(*target, x, y), expected) << x << "," << y;
        }
}

TEST(Image, BlitsOfNothingOrPastTheEdgesChangeOnlyWhatIsInside)
{
    ImagePtr target = filled(3, 3, Red);
    // A null source is accepted by both calls and leaves the target as it was.
    target->blit(Point(0, 0), nullptr);
    target->paste(nullptr);
    // Covers x 2 to 3 and y -1 to 0, so just (2, 0) is inside the 3 x 3 target.
    target->blit(Point(2, -1), filled(2, 2, Blue));
    // Covers x -1 to 0 and y 2 to 4, so just (0, 2) is inside.
    target->blit(Point(-1, 2), filled(2, 3, Blue));
    // Five pixels wide on a target of three: the top row turns blue and the last two pixels must
    // not run on into the second row.
    target->paste(filled(5, 1, Blue));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) {
            bool blue = (x == 2 && y == 0) || (x == 0 && y == 2) || y == 0;
            EXPECT_EQ(pixelOf(*target, x, y), blue ? Blue : Red) << x << "," << y;
        }
}

// Destinations whose sums with the sizes leave the int range: nothing lands, and nothing is
// written anywhere else either.
TEST(Image, BlitsToTheEndsOfTheCoordinateRangeChangeNothing)
{
    constexpr int Min = std::numeric_limits<int>::min();
    constexpr int Max = std::numeric_limits<int>::max();
    // Adding the source size of 4 to Max or Max - 1 overflows int, and so does negating Min to
    // find how much to cut off. The point {-3, Max} mixes a column that would overlap with a row
    // that cannot.
    const Point destinations[] = {{Min, 0}, {0, Min},   {Min, Min},     {Min + 1, 1}, {Max, 0},
                                  {0, Max}, {Max, Max}, {Max - 1, Min}, {-3, Max},    {Min + 2, Max - 1}};
    for (const Point& dest : destinations) {
        // A fresh target for each destination, so one bad blit does not fail the later ones.
        ImagePtr target = filled(3, 3, Red);
        target->blit(dest, filled(4, 4, Blue));
        EXPECT_EQ(target->getPixels(), filled(3, 3, Red)->getPixels()) << dest.x << "," << dest.y;
    }
}

TEST(Image, PixelsOutsideTheImageAreNone)
{
    Image image(Size(2, 3));
    const uint8 pixel[4] = {10, 20, 30, 40};
    // One step outside on each side of a 2 x 3 image, where 2 and 3 are the first invalid x and y,
    // plus the far end of the int range.
    const Point outside[] = {{-1, 0}, {2, 0}, {0, -1}, {0, 3}, {std::numeric_limits<int>::min(), 1}};
    for (const Point& p : outside) {
        EXPECT_EQ(image.getPixel(p.x, p.y), nullptr) << p.x << "," << p.y;
        // Must be ignored. The buffer check after the loop would catch a write that landed on a
        // neighbouring row.
        image.setPixel(p.x, p.y, pixel);
    }
    EXPECT_EQ(image.getPixels(), std::vector<uint8>(24, 0));
    // The last valid position, so that the bounds check is not too strict either.
    EXPECT_NE(image.getPixel(1, 2), nullptr);
}

TEST(Image, ReplaceMaskColorSplitsInsideFromOutside)
{
    const Rgba yellow{255, 255, 0, 255};
    // The third pixel differs from yellow by one step of alpha. The mask is compared with its
    // alpha, so this pixel counts as outside.
    ImagePtr image = imageOf(2, 2, {yellow, Red, {255, 255, 0, 254}, yellow});
    // The arguments are the mask colour, the colour for pixels that match it and the colour for
    // the rest; Color::alpha comes out as four zero bytes.
    image->replaceMaskColor(Color::yellow, Color::white, Color::alpha);
    EXPECT_EQ(pixelOf(*image, 0, 0), (Rgba{255, 255, 255, 255}));
    EXPECT_EQ(pixelOf(*image, 1, 0), Clear);
    EXPECT_EQ(pixelOf(*image, 0, 1), Clear);
    EXPECT_EQ(pixelOf(*image, 1, 1), (Rgba{255, 255, 255, 255}));
}

TEST(Image, MipmapAveragesVisiblePixelsAndKeepsTheirShareOfAlpha)
{
    struct Case {
        const char* name;
        std::vector<Rgba> block;
        Rgba expected;
    };
    // Colour is averaged over the visible pixels, alpha over all four. In the first case red is
    // (200 + 100) / 2 = 150 and alpha is (255 + 255) / 4 = 127, rounded down. In the second, 15 is
    // invisible and 16 is visible, so alpha is 16 / 4 = 4 and the white pixels leave no trace. In
    // the last, red is 7 / 4 = 1 and blue is 34 / 4 = 8.
    const Case cases[] = {
        {"two opaque, two transparent",
         {{200, 0, 0, 255}, {100, 0, 0, 255}, {50, 0, 0, 0}, {50, 0, 0, 0}},
         {150, 0, 0, 127}},
        {"alpha below 16 is ignored",
         {{10, 20, 30, 16}, {255, 255, 255, 15}, {255, 255, 255, 15}, {255, 255, 255, 15}},
         {10, 20, 30, 4}},
        {"nothing visible", {{9, 9, 9, 0}, {9, 9, 9, 15}, {9, 9, 9, 1}, {9, 9, 9, 0}}, Clear},
        {"all opaque", {{0, 4, 8, 255}, {1, 4, 8, 255}, {2, 4, 9, 255}, {4, 4, 9, 255}}, {1, 4, 8, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImagePtr image = imageOf(2, 2, c.block);
        ASSERT_TRUE(image->nextMipmap());
        EXPECT_EQ(image->getSize(), Size(1, 1));
        EXPECT_EQ(pixelOf(*image, 0, 0), c.expected);
    }
}

TEST(Image, MipmapOfALargerImageUsesEachTwoByTwoBlock)
{
    std::vector<Rgba> pixels(16);
    // Red is 10 per column plus 100 per row, so a block taken from the wrong place gives a
    // different average.
    for (int i = 0; i < 16; ++i)
        pixels[i] = {uint8(i % 4 * 10 + i / 4 * 100), 0, 0, 255};
    ImagePtr image = imageOf(4, 4, pixels);
    ASSERT_TRUE(image->nextMipmap());
    ASSERT_EQ(image->getSize(), Size(2, 2));
    // the bottom row's values pass 255 and are stored as 44, 54, 64, 74
    EXPECT_EQ(pixelOf(*image, 0, 0), (Rgba{55, 0, 0, 255}));
    // Columns 2 and 3 of the upper two rows: (20 + 30 + 120 + 130) / 4 = 75.
    EXPECT_EQ(pixelOf(*image, 1, 0), (Rgba{75, 0, 0, 255}));
    EXPECT_EQ(pixelOf(*image, 0, 1), (Rgba{uint8((200 + 210 + 44 + 54) / 4), 0, 0, 255}));
    EXPECT_EQ(pixelOf(*image, 1, 1), (Rgba{uint8((220 + 230 + 64 + 74) / 4), 0, 0, 255}));
}

TEST(Image, MipmapOfAThinImageIsOpaqueWhite)
{
    // With a side of 1 there is no two by two block to average. The long side is halved, the short
    // one stays 1, and the source colour is not used: two pixels of 255 make the 8 bytes checked
    // below.
    const std::pair<Size, Size> cases[] = {{Size(4, 1), Size(2, 1)}, {Size(1, 4), Size(1, 2)}};
    for (const auto& [size, halved] : cases) {
        ImagePtr image = filled(size.width(), size.height(), {1, 2, 3, 4});
        ASSERT_TRUE(image->nextMipmap());
        EXPECT_EQ(image->getSize(), halved);
        EXPECT_EQ(image->getPixels(), std::vector<uint8>(8, 255));
    }
}

TEST(Image, MipmapOfOnePixelChangesNothing)
{
    ImagePtr image = filled(1, 1, {1, 2, 3, 4});
    // False tells the caller that there is no smaller level, and size and pixels stay as they
    // were.
    EXPECT_FALSE(image->nextMipmap());
    EXPECT_EQ(image->getSize(), Size(1, 1));
    EXPECT_EQ(pixelOf(*image, 0, 0), (Rgba{1, 2, 3, 4}));
}

TEST_F(ImageFiles, LoadAddsThePngExtensionOnlyWhenMissing)
{
    dir.write("pic.png", pngOf(1, 1, std::vector{Red}));
    // A decoy: if load added the extension to a name that already has it, the blue image would
    // come back instead of the red one.
    dir.write("pic.png.png", pngOf(1, 1, std::vector{Blue}));
    dir.write("other.png", pngOf(2, 1, std::vector{Blue, Red}));

    ImagePtr guessed = Image::load("other");
    ASSERT_TRUE(guessed);
    EXPECT_EQ(guessed->getSize(), Size(2, 1));
    ImagePtr exact = Image::load("pic.png");
    ASSERT_TRUE(exact);
    EXPECT_EQ(pixelOf(*exact, 0, 0), Red);
}

TEST_F(ImageFiles, LoadOfAMissingFileLogsAndGivesNull)
{
    LogCapture log;
    EXPECT_FALSE(Image::load("missing"));
    std::vector<std::string> lines = log.take();
    ASSERT_EQ(lines.size(), 1u);
    // Searching at position 0 makes this a prefix test, so the reason that follows the file name
    // may vary. The name in the message already carries the added extension.
    EXPECT_EQ(lines[0].rfind("ERROR: unable to load image 'missing.png': unable to open file '/missing.png'", 0), 0u)
        << lines[0];
}

TEST_F(ImageFiles, FileThatIsNoImageGivesNullWithoutALogLine)
{
    // The file exists and opens, so this is a separate path from the missing file: null is the
    // whole answer.
    dir.write("text.png", "not a picture");
    LogCapture log;
    EXPECT_FALSE(Image::load("text.png"));
    EXPECT_FALSE(Image::loadPNG("text.png"));
    EXPECT_TRUE(log.take().empty());
}

TEST_F(ImageFiles, AnimationWithoutADefaultImageLoadsItsFirstFrame)
{
    // first frame blue, second red; nothing precedes the first frame control
    dir.write("anim.png", PngFile()
                              .ihdr(1, 1)
                              .actl(2)
                              .fctl(1, 1, 0, 0)
                              .idat(solid(1, 1, Blue))
                              .fctl(1, 1, 0, 0)
                              .fdat(solid(1, 1, Red))
                              .iend()
                              .bytes);

    // With a frame control ahead of the image data, that data is the first frame, so blue is
    // expected; red would mean the later frame was taken.
    ImagePtr image = Image::loadPNG("anim.png");
    ASSERT_TRUE(image);
    EXPECT_EQ(image->getSize(), Size(1, 1));
    EXPECT_EQ(pixelOf(*image, 0, 0), Blue);
}

TEST_F(ImageFiles, SavedFileHoldsThePixels)
{
    std::vector<Rgba> pixels = {Red, Blue, Clear, {1, 2, 3, 4}, {250, 128, 7, 200}, Red};
    imageOf(3, 2, pixels)->savePNG("saved.png");

    std::vector<uint8> decoded;
    uint32 width, height;
    // Decoded without Image::load first, so that a mistake shared by saving and loading cannot
    // cancel itself out. The transparent and half transparent pixels must keep their exact bytes.
    ASSERT_TRUE(oracle::decode(dir.read("saved.png"), decoded, width, height));
    EXPECT_EQ(width, 3u);
    EXPECT_EQ(height, 2u);
    EXPECT_EQ(decoded, std::vector<uint8>(reinterpret_cast<const uint8*>(pixels.data()),
                                          reinterpret_cast<const uint8*>(pixels.data()) + 24));
    ImagePtr again = Image::load("saved");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->getPixels(), decoded);
}

TEST_F(ImageFiles, SavingWhereNothingCanBeWrittenThrows)
{
    g_resources.terminate();
    // After this restart the manager has nowhere to write, so creating the file fails inside
    // savePNG.
    g_resources.init(nullptr);
    // the resource manager's own error reaches the caller
    EXPECT_TRUE(thrownBy([] {
                    filled(1, 1, Red)->savePNG("nowhere.png");
                }).starts_with("failed to create file 'nowhere.png': "));
}

} // namespace
