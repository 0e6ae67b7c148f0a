#include "foundation/qvml/QVMLDocument.h"
#include "graphics/CachedText.h"
#include "support/FontFixture.h"
#include "support/RecordingPainter.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// A cached text lays out only after a change of text, font or rect. To see whether a draw laid
// out again, the font's spacing is changed behind the text's back: a draw from the cache keeps
// the old glyph places, a new layout shows the new ones. The recording painter stands in for the
// real one inside each test only, so the graphics shutdown finds its own painter current.
namespace
{

class CachedTextOnX : public FontFixture
{
protected:
    void SetUp() override
    {
        FontFixture::SetUp();
        font = importFont("sheet", sheetKeys());
        writeFont("wide", sheetKeys("  spacing: 11 2\n"));
    }

    // the same font object, loaded again with 11 pixels between glyphs
    void widenFontSpacing()
    {
        font->load(QVMLDocument::parse("/fonts/wide.qvfont")->at("Font"));
        ASSERT_EQ(font->getGlyphSpacing(), Size(11, 2));
    }

    // the glyph rects of each draw so far
    std::vector<std::vector<Rect>> drawnGlyphs(const RecordingPainter& painter) const
    {
        std::vector<std::vector<Rect>> result;
        EXPECT_EQ(painter.calls().size(), painter.coordsDraws().size()) << "only coords drawn";
        for (const RecordingPainter::CoordsDraw& draw : painter.coordsDraws()) {
            EXPECT_EQ(draw.texture, font->getTexture().get());
            result.push_back(rectsOf(draw.vertices));
        }
        return result;
    }

    BitmapFontPtr font;
};

// "AB" centred in a 40 x 20 rect at origin, spacing 1: box 11 x 10, so offsets (14, 5); spacing 11:
// box 21 x 10, offsets (9, 5)
std::vector<Rect> ab(Point origin, int spacing)
{
    const int left = spacing == 1 ? 14 : 9;
    return {Rect(origin + Point(left, 5), Size(6, 10)), Rect(origin + Point(left + 6 + spacing, 5), Size(4, 10))};
}

TEST_F(CachedTextOnX, LaysOutAgainOnlyAfterAChangeOfTextFontOrRect)
{
    struct Case {
        std::string what;
        std::function<void(CachedText&)> change;
        Point secondOrigin;
        int secondSpacing;
    };
    const Case cases[] = {
        {"the same rect again draws the cached glyphs", [](CachedText&) {}, {100, 100}, 1},
        {"a rect moved by one pixel lays out again", [](CachedText&) {}, {101, 100}, 11},
        {"a new text lays out again in the same rect", [](CachedText& text) { text.setText("AB"); }, {100, 100}, 11},
        {"a font set again lays out again", [this](CachedText& text) { text.setFont(font); }, {100, 100}, 11},
    };
    for (const Case& c : cases) {
        font = importFont("sheet", sheetKeys());
        const RecordingPainter painter;
        CachedText text;
        text.setFont(font);
        text.setText("AB");
        text.draw(Rect(100, 100, Size(40, 20)));
        widenFontSpacing();
        c.change(text);
        text.draw(Rect(c.secondOrigin, Size(40, 20)));
        EXPECT_EQ(drawnGlyphs(painter),
                  (std::vector<std::vector<Rect>>{ab({100, 100}, 1), ab(c.secondOrigin, c.secondSpacing)}))
            << c.what;
    }
}

TEST_F(CachedTextOnX, MeasuresAndWrapsInItsFont)
{
    CachedText text;
    EXPECT_EQ(text.getFont(), g_fonts.getDefaultFont());
    text.setFont(font);
    text.setText("AB AB");
    EXPECT_EQ(text.getTextSize(), Size(27, 10));
    text.wrapText(12);
    EXPECT_EQ(text.getText(), "AB\nAB");
    EXPECT_EQ(text.getTextSize(), Size(11, 22));
}

TEST_F(CachedTextOnX, WithoutAFontTheSizeIsTheLastOneMeasured)
{
    CachedText text;
    text.setFont(nullptr);
    text.setText("AB");
    EXPECT_EQ(text.getTextSize(), Size(-1, -1)) << "never measured";
    text.setFont(font);
    text.setText("AB AB");
    text.setFont(nullptr);
    text.setText("AB");
    EXPECT_EQ(text.getTextSize(), Size(27, 10)) << "measured in the font it had";
}

TEST_F(CachedTextOnX, TextInTheNeverLoadedFontDrawsNothing)
{
    const RecordingPainter painter;
    CachedText text;
    ASSERT_EQ(text.getFont()->getName(), "emptyfont");
    text.setText("AB");
    text.draw(Rect(0, 0, Size(40, 20)));
    text.setFont(nullptr);
    text.wrapText(1);
    text.draw(Rect(0, 0, Size(40, 20)));
    EXPECT_TRUE(painter.calls().empty());
    EXPECT_EQ(text.getText(), "AB");
}

} // namespace
