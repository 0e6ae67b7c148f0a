/*
 * Imports font files through g_fonts and checks what comes of it: the returned bool, the lines
 * logged and the fonts held afterwards. Most inputs are small font files written into the
 * fixture's directory beside a PNG glyph sheet, and the last test takes the built sample font as
 * far as pixels on the back buffer. The fonts and the default font are state that one import
 * leaves to the next, so the order of calls inside a test matters. Emptying the log between steps
 * ties each line to the call that wrote it.
 */
#include "graphics/FontManager.h"
#include "support/FontFixture.h"
#include "support/LogCapture.h"
#include "support/PngBytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Importing font files (good, replaced, broken), looking fonts up and the default font.
namespace
{

using Lines = std::vector<std::string>;

class FontManagerOnX : public FontFixture
{
protected:
    // The base set-up comes first because it starts the graphics, and its lines have to be in the
    // log before take() can drop them. Tests here compare the whole log, so one line left over
    // would fail them.
    void SetUp() override
    {
        FontFixture::SetUp();
        // what the graphics start-up logs is not the test's
        log.take();
    }

    LogCapture log;
};

TEST_F(FontManagerOnX, BrokenFontFilesLogOnceAndGiveFalse)
{
    // Tiny is a real image, 4 x 4 pixels of four bytes each, but narrower than the 8-pixel cells
    // asked of it. Garbage exists as a file and fails only when it is decoded.
    dir.write("fonts/tiny.png", pngOf(4, 4, std::vector<uint8>(4 * 4 * 4, 255)));
    dir.write("fonts/garbage.png", "not an image at all");

    struct Case {
        std::string what;
        std::string file;
        std::string reason;
    };
    // Stops short of glyph-size, so each case that builds on it adds that key itself and breaks
    // one thing only.
    const std::string sheetHead = "Font\n  name: bad\n  texture: sheet\n  height: 10\n";
    // Numbers sit just outside what is allowed: 256 and -1 around 0 to 255, and a cell width of 0.
    // The height 2147483647 is the largest 32-bit int, so adding anything to it would overflow if
    // it got past the check.
    const Case cases[] = {
        {"a cell width of 0", sheetHead + "  glyph-size: 0 12\n", "glyph-size must be positive"},
        {"a negative cell height", sheetHead + "  glyph-size: 8 -1\n", "glyph-size must be positive"},
        {"a first glyph past 255", sheetHead + "  glyph-size: 8 12\n  first-glyph: 256\n",
         "first-glyph must be 0 to 255"},
        {"a negative first glyph", sheetHead + "  glyph-size: 8 12\n  first-glyph: -1\n",
         "first-glyph must be 0 to 255"},
        {"a height no sheet holds", "Font\n  name: bad\n  texture: sheet\n  height: 2147483647\n  glyph-size: 8 12\n",
         "height is beyond 16384 pixels"},
        {"a sheet that is not there", "Font\n  name: bad\n  texture: missing\n  height: 10\n  glyph-size: 8 12\n",
         "unable to open file '/fonts/missing.png'"},
        {"a sheet that is no image", "Font\n  name: bad\n  texture: garbage\n  height: 10\n  glyph-size: 8 12\n",
         "'/fonts/garbage' is not a PNG image"},
        {"a sheet narrower than one cell", "Font\n  name: bad\n  texture: tiny\n  height: 10\n  glyph-size: 8 12\n",
         "glyph-size is wider than the glyph sheet '/fonts/tiny'"},
        {"no Font node", "Typeface\n  name: bad\n", "child node with tag 'Font' not found"},
        {"no name", "Font\n  texture: sheet\n", "child node with tag 'name' not found"},
        {"a size that is no size", sheetHead + "  glyph-size: wide\n", "failed to cast node value 'wide'"},
        {"broken markup", "Font\n   name: bad\n", "must indent every 2 spaces"},
    };
    for (const Case& c : cases) {
        // Every case overwrites the same file and imports it again, so a failed import must not
        // stand in the way of the next one.
        dir.write("fonts/bad.qvfont", c.file);
        EXPECT_FALSE(g_fonts.importFont("fonts/bad.qvfont")) << c.what;
        const Lines lines = log.take();
        // Stops here when nothing was logged, since lines[0] would then be read out of range. It
        // ends the whole test, not only this case.
        ASSERT_EQ(lines.size(), 1u) << c.what;
        EXPECT_TRUE(lines[0].starts_with("ERROR: Unable to load font from file 'fonts/bad.qvfont': ")) << lines[0];
        EXPECT_NE(lines[0].find(c.reason), std::string::npos) << c.what << ": " << lines[0];
        EXPECT_FALSE(g_fonts.fontExists("bad")) << c.what;
    }
}

// The image reads, but the driver cannot hold it: the texture is the empty one.
TEST_F(FontManagerOnX, SheetThatDidNotBecomeATextureFailsTheImport)
{
    Graphics::DriverOverrides overrides;
    // The limit is set to half the sheet's width, so the PNG still decodes but is too wide to
    // become a texture. Overrides are handed over at start-up, hence the restart.
    overrides.maxTextureSize = SheetWidth / 2;
    restartGraphics(overrides);
    g_fonts.clearFonts();
    writeFont("sheet", sheetKeys());
    log.take();

    EXPECT_FALSE(g_fonts.importFont("/fonts/sheet"));
    const Lines errors = log.take();
    ASSERT_FALSE(errors.empty());
    // Other lines may come before it, so only the last is taken for the font manager's own.
    EXPECT_TRUE(errors.back().starts_with("ERROR: Unable to load font from file '/fonts/sheet': ")) << errors.back();
    EXPECT_NE(errors.back().find("the glyph sheet '/fonts/sheet' did not load"), std::string::npos) << errors.back();
    EXPECT_FALSE(g_fonts.fontExists("sheet"));
    EXPECT_EQ(g_fonts.getDefaultFont()->getName(), "emptyfont");
}

TEST_F(FontManagerOnX, ASecondImportReplacesTheFirstAndAFailedOneLeavesNeither)
{
    writeFont("first", "  texture: sheet\n  height: 10\n  glyph-size: 8 12\n");
    // The name inside the file decides what is replaced: same.qvfont and broken.qvfont both call
    // their font first.
    dir.write("fonts/same.qvfont", "Font\n  name: first\n" + sheetKeys("  spacing: 5 5\n"));
    dir.write("fonts/broken.qvfont", "Font\n  name: first\n  texture: sheet\n  height: 10\n  glyph-size: 0 0\n");

    ASSERT_TRUE(g_fonts.importFont("/fonts/first"));
    ASSERT_TRUE(g_fonts.importFont("/fonts/same"));
    ASSERT_EQ(g_fonts.getFonts().size(), 1u);
    // Only the second file asks for a spacing of 5 5, so this tells which of the two fonts is
    // held.
    EXPECT_EQ(g_fonts.getFont("first")->getGlyphSpacing(), Size(5, 5));

    EXPECT_FALSE(g_fonts.importFont("/fonts/broken"));
    // A failed import also takes away the working font of that name. Callers cannot count on the
    // older one staying.
    EXPECT_FALSE(g_fonts.fontExists("first"));
    EXPECT_TRUE(g_fonts.getFonts().empty());
}

TEST_F(FontManagerOnX, AnUnknownNameLogsAndGivesTheDefault)
{
    const BitmapFontPtr placeholder = g_fonts.getDefaultFont();
    // A failed lookup gives the default font and not null, so the log line is the only sign that
    // the name was wrong.
    EXPECT_EQ(g_fonts.getFont("nope"), placeholder);
    EXPECT_EQ(log.take(), Lines{"ERROR: font 'nope' not found"});

    g_fonts.setDefaultFont("nope");
    // An unknown name leaves the default as it was.
    EXPECT_EQ(g_fonts.getDefaultFont(), placeholder);
    EXPECT_EQ(log.take(), Lines{"ERROR: font 'nope' not found"});
}

TEST_F(FontManagerOnX, TheDefaultIsThePlaceholderUntilAFileOrACallSaysOtherwise)
{
    const BitmapFontPtr placeholder = g_fonts.getDefaultFont();
    ASSERT_TRUE(placeholder);
    EXPECT_EQ(placeholder->getName(), "emptyfont");
    EXPECT_EQ(placeholder->getGlyphHeight(), 0);
    EXPECT_EQ(placeholder->getFirstGlyph(), 0);
    EXPECT_EQ(placeholder->getYOffset(), 0);
    // The placeholder is a font without a texture, so a non-null font does not promise a texture
    // to draw from.
    EXPECT_FALSE(placeholder->getTexture());

    const BitmapFontPtr plain = importFont("plain", sheetKeys());
    // Importing a font is not enough to push the placeholder out. It takes the default key in the
    // file, or a call to setDefaultFont.
    EXPECT_EQ(g_fonts.getDefaultFont(), placeholder);
    const BitmapFontPtr chosen = importFont("chosen", sheetKeys("  default: true\n"));
    EXPECT_EQ(g_fonts.getDefaultFont(), chosen);
    g_fonts.setDefaultFont("plain");
    EXPECT_EQ(g_fonts.getDefaultFont(), plain);

    // with no default at all, the next import becomes it
    g_fonts.terminate();
    // After terminate() there is not even a placeholder, and getDefaultFont gives null until the
    // next import.
    EXPECT_FALSE(g_fonts.getDefaultFont());
    const BitmapFontPtr next = importFont("next", sheetKeys());
    EXPECT_EQ(g_fonts.getDefaultFont(), next);

    g_fonts.clearFonts();
    EXPECT_TRUE(g_fonts.getFonts().empty());
    // Unlike terminate(), clearFonts() leaves a placeholder as the default.
    EXPECT_EQ(g_fonts.getDefaultFont()->getName(), "emptyfont");
    EXPECT_TRUE(log.take().empty());
}

TEST_F(FontManagerOnX, ReadsTheSheetNextToTheFontFileWithTheExtensionAdded)
{
    dir.write("deep/down/sheet.png", dir.read("fonts/sheet.png"));
    dir.write("deep/down/here.qvfont", "Font\n  name: here\n  texture: sheet\n  height: 10\n  glyph-size: 8 12\n");
    EXPECT_TRUE(g_fonts.importFont("/deep/down/here"));
    // Sizes are indexed by character code. The A is 6 wide in a cell of 8, and its height is the
    // 10 of the height key, not the 12 of the cell.
    EXPECT_EQ(g_fonts.getFont("here")->getGlyphsSize()[int('A')], Size(6, 10));
    EXPECT_TRUE(log.take().empty());
}

// The font the build draws for the sample work directory, imported as the sample does.
TEST_F(FontManagerOnX, TheSampleFontImportsWithAWidthForEveryGlyph)
{
    ASSERT_TRUE(g_resources.addSearchPath(QRV_BINARY_DIR "/data"));
    ASSERT_TRUE(g_fonts.importFont("/fonts/sans-mono-14"));
    const BitmapFontPtr font = g_fonts.getDefaultFont();
    // The name also shows that this import set the default, as the placeholder would answer
    // emptyfont.
    ASSERT_EQ(font->getName(), "sans-mono-14");
    const Size o = font->calculateTextRectSize("O"), ok = font->calculateTextRectSize("OK");
    EXPECT_GT(o.width(), 0);
    EXPECT_GT(ok.width(), o.width());
    EXPECT_EQ(ok.height(), o.height());

    // drawn white on black, each glyph lights pixels in its own columns
    const Rect area(0, 0, Size(60, 40));
    const Point origin(10, 10);
    g_painter->setAlphaWriting(true);
    g_painter->clear(Color::black);
    g_painter->setColor(Color::white);
    font->drawText("OK", Rect(origin, ok));
    const ImagePtr shot = readBackBuffer(area);
    saveScreenshot(shot, "sample-font-ok");
    int litO = 0, litK = 0;
    for (int y = 0; y < area.height(); ++y)
        for (int x = 0; x < area.width(); ++x) {
            // White on black gives equal channels, so red alone will do. Below half brightness
            // counts as unlit, which leaves out faint edge pixels.
            if (pixelAt(shot, x, y).r < 128) continue;
            if (x >= origin.x && x < origin.x + o.width()) ++litO;
            // The K's columns start where the O's width ends, so a wrong advance or a missing
            // glyph leaves one of the two counts low.
            if (x >= origin.x + o.width() && x < origin.x + ok.width()) ++litK;
            EXPECT_TRUE(Rect(origin, ok).contains(Point(x, y))) << "lit outside the text at " << x << ", " << y;
        }
    EXPECT_GT(litO, 10);
    EXPECT_GT(litK, 10);
}

} // namespace
