/*
 * Loads a font from a glyph sheet and checks the stages a text goes through, from measured widths
 * to pixels in the back buffer. Widths feed the layout, and the layout feeds the cutting and the
 * drawing, so a wrong width shows in the later tables too. The same numbers run through them
 * unless a case fixes the width: A is 6 wide, B 4, G 8 and the blank 3, glyphs are 10 high, with 1
 * between glyphs and 2 between lines.
 */
#include "graphics/BitmapFont.h"
#include "graphics/CoordsBuffer.h"
#include "support/FontFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Glyph widths measured from the sheet, text layout with alignment and line breaks, cutting at
// the target rect, wrapping, and the glyphs drawn where the layout puts them.
namespace
{

class BitmapFontOnX : public FontFixture
{
protected:
    // the sheet font with more keys below the usual ones
    BitmapFontPtr font(const std::string& more = std::string()) { return importFont("sheet", sheetKeys(more)); }
};

const std::string Fixed7 = "  fixed-glyph-width: 7\n";

// A measured width is the rightmost visible column plus one: column 5 gives A its 6. Rows below
// the glyph height do not count, and a cell with nothing visible keeps its full 8. A fixed width
// replaces the measuring, but not the widths of the blank and of byte 127.
TEST_F(BitmapFontOnX, GlyphWidthsComeFromTheSheetOrTheFixedWidth)
{
    struct Case {
        std::string more;
        uint8 glyph;
        int width;
        std::string what;
    };
    const Case cases[] = {
        {"", 'A', 6, "rightmost visible column 5"},
        {"", 'B', 4, "rightmost visible column 3"},
        {"", 'E', 5, "a gap inside does not shorten it"},
        {"", 'G', 8, "visible up to the cell's edge"},
        {"", 'D', 8, "a pixel below the glyph height is not part of it"},
        {"", 'Z', 8, "an empty cell keeps the cell width"},
        {"", ' ', 3, "the blank has the space width"},
        {"", 160, 3, "so has the non-breaking blank"},
        {"", 127, 1, "byte 127"},
        {"", '\n', 1, "the line break"},
        {Fixed7, 'A', 7, "fixed width"},
        {Fixed7, '!', 7, "fixed width from the first glyph on"},
        {Fixed7, 255, 7, "fixed width up to 255"},
        {Fixed7, ' ', 3, "the blank keeps the space width"},
        {Fixed7, 127, 1, "byte 127 keeps width 1"},
    };
    for (const Case& c : cases) {
        const BitmapFontPtr f = font(c.more);
        ASSERT_TRUE(f->getTexture());
        EXPECT_EQ(f->getGlyphsSize()[c.glyph].width(), c.width) << c.what;
        EXPECT_EQ(f->getGlyphsSize()[c.glyph].height(), 10) << c.what;
    }
}

// The rect starts at the glyph's cell and takes its width from the measuring, so A covers 6 of the
// 8 columns, while 255 covers all 8.
TEST_F(BitmapFontOnX, GlyphTextureRectsAreTheGlyphHeightTall)
{
    struct Case {
        std::string more;
        uint8 glyph;
        Size size;
    };
    const Case cases[] = {
        {"", 'A', Size(6, 10)}, {"", 'G', Size(8, 10)},     {"", ' ', Size(3, 10)},
        {"", 255, Size(8, 10)}, {Fixed7, 'A', Size(7, 10)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(font(c.more)->getGlyphsTextureCoords()[c.glyph], Rect(cellOf(c.glyph), c.size)) << int(c.glyph);
}

// In "A B" the blank starts at 6 + 1 = 7 and B at 7 + 3 + 1 = 11, so the box is 11 + 4 = 15 wide.
// In the aligned cases the lines are 11 and 6 wide, so the second starts at 5 on the right and at
// 5 / 2 = 2 when centred. A line break has a position as well, the start of the line it opens.
TEST_F(BitmapFontOnX, LaysTextOutInLinesWithItsSpacing)
{
    struct Case {
        std::string what;
        std::string more;
        std::string text;
        Fw::AlignmentFlag align;
        Size box;
        std::vector<Point> positions;
    };
    const Case cases[] = {
        {"an empty text is one glyph high", "", "", Fw::AlignTopLeft, Size(0, 10), {}},
        {"spacing between two letters, none after the last",
         "",
         "AB",
         Fw::AlignTopLeft,
         Size(11, 10),
         {{0, 0}, {7, 0}}},
        {"a line break makes two lines, no spacing after the first letter",
         "",
         "A\nB",
         Fw::AlignTopLeft,
         Size(6, 22),
         {{0, 0}, {0, 12}, {0, 12}}},
        {"the blank takes its width and spacing", "", "A B", Fw::AlignTopLeft, Size(15, 10), {{0, 0}, {7, 0}, {11, 0}}},
        {"other bytes below 32 take no room",
         "",
         "A\x01"
         "B",
         Fw::AlignTopLeft,
         Size(11, 10),
         {{0, 0}, {7, 0}, {7, 0}}},
        {"right aligned lines start at widest - line width",
         "",
         "AB\nA",
         Fw::AlignRight,
         Size(11, 22),
         {{0, 0}, {7, 0}, {5, 12}, {5, 12}}},
        {"centred lines start half-way there",
         "",
         "AB\nA",
         Fw::AlignHorizontalCenter,
         Size(11, 22),
         {{0, 0}, {7, 0}, {2, 12}, {2, 12}}},
        {"the y-offset moves every line and the box",
         "  y-offset: 3\n",
         "A\nB",
         Fw::AlignTopLeft,
         Size(6, 25),
         {{0, 3}, {0, 15}, {0, 15}}},
    };
    for (const Case& c : cases) {
        const BitmapFontPtr f = font(c.more);
        Size box;
        const std::vector<Point>& positions = f->calculateGlyphsPositions(c.text, c.align, &box);
        EXPECT_EQ(box, c.box) << c.what;
        // The vector may be longer than the text, so just its beginning is compared. The assert
        // has to come first, or the range below could reach past the end.
        ASSERT_GE(positions.size(), c.positions.size()) << c.what;
        EXPECT_EQ(std::vector<Point>(positions.begin(), positions.begin() + long(c.positions.size())), c.positions)
            << c.what;
        if (c.align == Fw::AlignTopLeft) {
            EXPECT_EQ(f->calculateTextRectSize(c.text), c.box) << c.what;
        }
    }
}

TEST_F(BitmapFontOnX, CutsGlyphsAtTheRectAndTheirTextureAlike)
{
    const Point g = cellOf('G');
    // Both corners belong to the rect: (0, 0) to (7, 9) is the whole glyph of 8 x 10.
    const auto tex = [&](int x1, int y1, int x2, int y2) { return Rect(g + Point(x1, y1), g + Point(x2, y2)); };
    struct Case {
        std::string what;
        std::string text;
        Rect screen;
        Fw::AlignmentFlag align;
        int startIndex, length;
        std::vector<Rect> glyphs, textures;
    };
    // A rect of 12 x 6 at 100 ends at column 111 and row 105. From the top left the second G
    // starts at 109 and keeps 3 columns, texture 0 to 2. From the bottom right the text, 17 x 10,
    // starts 5 columns left of the rect and 4 rows above it, so the first G shows texture columns
    // 5 to 7 and rows 4 to 9. Screen and texture must lose the same amount on the same side, or
    // the glyph would be stretched or shifted.
    const Case cases[] = {
        {"nothing to cut",
         "GG",
         Rect(100, 100, Size(40, 20)),
         Fw::AlignTopLeft,
         0,
         -1,
         {Rect(Point(100, 100), Point(107, 109)), Rect(Point(109, 100), Point(116, 109))},
         {tex(0, 0, 7, 9), tex(0, 0, 7, 9)}},
        {"cut at the right and bottom edges",
         "GG",
         Rect(100, 100, Size(12, 6)),
         Fw::AlignTopLeft,
         0,
         -1,
         {Rect(Point(100, 100), Point(107, 105)), Rect(Point(109, 100), Point(111, 105))},
         {tex(0, 0, 7, 5), tex(0, 0, 2, 5)}},
        {"cut at the left and top edges",
         "GG",
         Rect(100, 100, Size(12, 6)),
         Fw::AlignBottomRight,
         0,
         -1,
         {Rect(Point(100, 100), Point(102, 105)), Rect(Point(104, 100), Point(111, 105))},
         {tex(5, 4, 7, 9), tex(0, 4, 7, 9)}},
        {"centred in both directions",
         "G",
         Rect(0, 0, Size(20, 20)),
         Fw::AlignCenter,
         0,
         -1,
         {Rect(Point(6, 5), Point(13, 14))},
         {tex(0, 0, 7, 9)}},
        {"a glyph wholly outside is left out",
         "GGG",
         Rect(0, 0, Size(8, 10)),
         Fw::AlignTopLeft,
         0,
         -1,
         {Rect(Point(0, 0), Point(7, 9))},
         {tex(0, 0, 7, 9)}},
        {"a range of the text, laid out with the rest",
         "AB",
         Rect(10, 10, Size(40, 20)),
         Fw::AlignTopLeft,
         1,
         1,
         {Rect(Point(17, 10), Point(20, 19))},
         {Rect(cellOf('B'), Size(4, 10))}},
        {"a negative start counts from the first byte",
         "AB",
         Rect(0, 0, Size(40, 20)),
         Fw::AlignTopLeft,
         -3,
         1,
         {Rect(Point(0, 0), Point(5, 9))},
         {Rect(cellOf('A'), Size(6, 10))}},
        {"no rect, no glyphs", "GG", Rect(), Fw::AlignTopLeft, 0, -1, {}, {}},
    };
    const BitmapFontPtr f = font();
    for (const Case& c : cases) {
        CoordsBuffer coords;
        f->fillTextCoords(coords, c.text, c.screen, c.align, c.startIndex, c.length);
        EXPECT_EQ(rectsOf(coords.vertices()), c.glyphs) << c.what;
        EXPECT_EQ(rectsOf(coords.textureCoords()), c.textures) << c.what;
    }
}

// A line may be exactly as wide as the limit: "abc-" takes 4 * 7 + 3 = 31, and "ab c" takes 27, so
// it breaks at 26. A glyph with its hyphen needs 7 + 1 + 7 = 15; at 14 no split could fit. The
// line break takes the place of the blank.
TEST_F(BitmapFontOnX, WrapsBetweenWordsAndHyphenatesWordsTooWide)
{
    struct Case {
        std::string text;
        int maxWidth;
        std::string wrapped;
    };
    // every glyph 7 wide with 1 between, the blank 3
    const Case cases[] = {
        {"abcdefgh", 31, "abc-\ndef-\ngh"},
        {"ab cd", 31, "ab\ncd"},
        {"ab c", 27, "ab c"},
        {"ab c", 26, "ab\nc"},
        {"", 10, ""},
        // narrower than a glyph and its hyphen: words stay whole, lines still break between them
        {"abcdefgh", 14, "abcdefgh"},
        {"ab cd", 0, "ab\ncd"},
        {"abc", -5, "abc"},
    };
    const BitmapFontPtr f = font(Fixed7);
    for (const Case& c : cases)
        EXPECT_EQ(f->wrapText(c.text, c.maxWidth), c.wrapped) << c.text << " in " << c.maxWidth;
}

// A text edit's wrap replaces its text by the wrapped one, and scripts may wrap again and again.
TEST_F(BitmapFontOnX, WrappingAWrappedTextAgainChangesNothing)
{
    const BitmapFontPtr f = font(Fixed7);
    // 14 and 15 lie on the two sides of the narrowest width at which a word can be split.
    for (const int width : {-5, 0, 14, 15, 31}) {
        const std::string once = f->wrapText("abcdefgh ij klmnop", width);
        std::string again = once;
        // A wrap that added hyphens to its own result would make the text grow with each round.
        // The size limit ends the loop in that case, and the comparison below then fails.
        for (int round = 0; round < 64 && again.size() < 4096; ++round)
            again = f->wrapText(again, width);
        EXPECT_EQ(again, once) << width;
    }
}

TEST_F(BitmapFontOnX, DrawsGlyphsWhereTheLayoutPutsThem)
{
    // Each glyph drawn: its screen rect and the texel of its cell that the rect's top left shows.
    struct Placed {
        uint8 glyph;
        Rect screen;
        // Differs from (0, 0) where the cut took columns off the left or rows off the top: the
        // first G of font-cut lost 5 and 4.
        Point texel;
    };
    struct Scene {
        std::string name;
        std::string text;
        Rect rect;
        Fw::AlignmentFlag align;
        std::vector<Placed> glyphs;
    };
    // In font-right-lines the rect ends before column 60, so AB, 11 wide, starts at 49 and G, 8
    // wide, at 52, with G 12 rows lower.
    const Scene scenes[] = {
        {"font-line",
         "ABG",
         Rect(20, 20, Size(100, 30)),
         Fw::AlignTopLeft,
         {{'A', Rect(20, 20, Size(6, 10)), {0, 0}},
          {'B', Rect(27, 20, Size(4, 10)), {0, 0}},
          {'G', Rect(32, 20, Size(8, 10)), {0, 0}}}},
        {"font-right-lines",
         "AB\nG",
         Rect(20, 20, Size(40, 30)),
         Fw::AlignRight,
         {{'A', Rect(49, 20, Size(6, 10)), {0, 0}},
          {'B', Rect(56, 20, Size(4, 10)), {0, 0}},
          {'G', Rect(52, 32, Size(8, 10)), {0, 0}}}},
        {"font-cut",
         "GG",
         Rect(30, 30, Size(12, 6)),
         Fw::AlignBottomRight,
         {{'G', Rect(30, 30, Size(3, 6)), {5, 4}}, {'G', Rect(34, 30, Size(8, 6)), {0, 4}}}},
    };
    const BitmapFontPtr f = font();
    // Holds the glyphs of all scenes, though the first scene's rect is wider. A glyph outside this
    // area would go unchecked.
    const Rect area(0, 0, Size(80, 60));
    for (const Scene& scene : scenes) {
        g_painter->setAlphaWriting(true);
        g_painter->clear(Color::black);
        f->drawText(scene.text, scene.rect, scene.align);
        const ImagePtr shot = readBackBuffer(area);
        // Saved before the comparison, so the picture is there when an assert ends the test.
        saveScreenshot(shot, scene.name);

        ImagePtr expected(new Image(area.size()));
        for (int y = 0; y < area.height(); ++y)
            for (int x = 0; x < area.width(); ++x) {
                Rgba want{0, 0, 0, 255};
                for (const Placed& p : scene.glyphs)
                    if (p.screen.contains(Point(x, y))) {
                        const Rgba texel =
                            glyphPixel(p.glyph, p.texel.x + x - p.screen.left(), p.texel.y + y - p.screen.top());
                        // A texel with alpha 0 leaves the black, and one with any other alpha is
                        // expected in its full colour, with no blending between the two.
                        if (texel.a) want = {texel.r, texel.g, texel.b, 255};
                    }
                const Rgba got = pixelAt(shot, x, y);
                // The alpha read back is replaced by 255, so just the colours count. The assert
                // stops at the first wrong pixel instead of reporting up to 4800 of them.
                ASSERT_EQ((Rgba{got.r, got.g, got.b, 255}), want) << scene.name << " at " << x << ", " << y;
            }
    }
}

} // namespace
