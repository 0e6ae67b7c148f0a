/*
 * Checks how a widget measures, wraps, colours, aligns and draws its text, and which script events
 * that raises. The fixture imports a small sheet font and makes a widget that starts with it; the
 * tests then change that widget through setters, style nodes or script. Results are read back from
 * getters, from a Lua table or counter filled by event handlers, or from a recording painter that
 * turns a draw into colours, glyph counts and rectangles. The last test draws with the real
 * painter instead and compares pixels.
 */
#include "api/framework/UiApi.h"
#include "foundation/EventDispatcher.h"
#include "support/FontFixture.h"
#include "support/MadeWidgets.h"
#include "support/RecordingPainter.h"
#include "support/ScriptFixture.h"
#include "support/StyleText.h"
#include "ui/UIWidget.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <string>
#include <vector>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace
{

// reaches what the widget keeps of its laid-out text
class ProbedWidget : public UIWidget
{
public:
    using UIWidget::m_drawnText;
};

// The sheet font of the fixture is the default font ('A' is 6 wide, glyph height 10, spacing 1
// between glyphs and 2 between lines), so every new widget starts with it.
class UIWidgetTextGLTest : public ScriptFixtureOn<FontFixture>
{
protected:
    void SetUp() override
    {
        // The order matters: the base fixture comes first, the UIWidget class is registered before
        // ProbedWidget, which names it as its base, and the default font is imported before the
        // widget is made, since a new widget takes the default font.
        ScriptFixtureOn<FontFixture>::SetUp();
        registerUIWidgetClass();
        g_lua.registerClass<ProbedWidget, UIWidget>();
        font = importFont("sheet", sheetKeys("  default: true\n"));
        widget = made.make();
    }

    void TearDown() override
    {
        // Undoes SetUp in reverse: the fixture's own reference goes first, then the made widgets,
        // and the base fixture last, so the widgets are gone before what they were built on is
        // torn down.
        widget = nullptr;
        made.destroyAll();
        ScriptFixtureOn<FontFixture>::TearDown();
    }

    // Measures in the sheet font whatever font a widget uses, so expected sizes follow the font's
    // own metrics instead of fixed numbers.
    Size box(const std::string& text) const { return font->calculateTextRectSize(text); }

    // each coloured draw of the widget as "<colour> <glyphs>"
    static std::vector<std::string> textDraws(const UIWidgetPtr& w)
    {
        // The painter is not passed to draw; it records while it exists, so it has to be
        // constructed before the draw.
        RecordingPainter painter;
        w->draw(w->getRect(), Fw::ForegroundPane);
        std::vector<std::string> draws;
        // Kept across lines, because a colour stays in force until the next one: two draws after a
        // single colour line both get that colour.
        std::string color;
        for (const std::string& line : painter.calls()) {
            if (line.starts_with("color "))
                color = line.substr(6);
            else if (line.starts_with("coords "))
                draws.push_back(color + " " + std::to_string(std::stoi(line.substr(7)) / 6));
        }
        return draws;
    }

    // the glyph rects of the widget's one text draw
    static std::vector<Rect> glyphRects(const UIWidgetPtr& w)
    {
        RecordingPainter painter;
        w->draw(w->getRect(), Fw::ForegroundPane);
        std::vector<Rect> rects;
        for (const RecordingPainter::CoordsDraw& draw : painter.coordsDraws()) {
            // Rects are appended in drawing order, so two results can be compared glyph by glyph.
            const std::vector<Rect> part = rectsOf(draw.vertices);
            rects.insert(rects.end(), part.begin(), part.end());
        }
        return rects;
    }

    BitmapFontPtr font;
    UIWidgetPtr widget;
    MadeWidgets made;
};

TEST_F(UIWidgetTextGLTest, TheWidgetTakesItsSizeFromTheTextWhereAsked)
{
    const Size ab = box("AB");
    struct Case {
        const char* name;
        Rect rect;
        bool horizontal, vertical;
        Size expected;
    } cases[] = {
        // paddings 1 2 3 4 and offset (5, 6) are added to the text box
        {"no rect", Rect(), false, false, Size(ab.width() + 2 + 4 + 5, ab.height() + 1 + 3 + 6)},
        {"sized", Rect(0, 0, Size(50, 40)), false, false, Size(50, 40)},
        {"horizontal", Rect(0, 0, Size(50, 40)), true, false, Size(ab.width() + 11, 40)},
        {"vertical", Rect(0, 0, Size(50, 40)), false, true, Size(50, ab.height() + 10)},
        {"both", Rect(0, 0, Size(50, 40)), true, true, Size(ab.width() + 11, ab.height() + 10)},
    };
    for (const Case& c : cases) {
        // A new widget per case keeps the size, padding and flags of one case out of the next.
        const UIWidgetPtr w = made.make();
        w->setPaddingTop(1), w->setPaddingRight(2), w->setPaddingBottom(3), w->setPaddingLeft(4);
        w->setTextOffset(Point(5, 6));
        w->setTextHorizontalAutoResize(c.horizontal);
        w->setTextVerticalAutoResize(c.vertical);
        // the setters sized a rect-less widget to the empty text already
        w->setRect(c.rect);
        // The text comes last, so that its own resize is what gets measured. With "no rect" the
        // width grows by 2 + 4 + 5 = 11 and the height by 1 + 3 + 6 = 10, while a sized widget
        // keeps any side whose flag is off.
        w->setText("AB");
        EXPECT_EQ(w->getSize(), c.expected) << c.name;
    }
}

TEST_F(UIWidgetTextGLTest, WrappingBreaksTheDrawnTextToTheWidth)
{
    // Counts line breaks plus one, so an empty text still counts as one line.
    const auto lines = [](const std::string& text) { return std::count(text.begin(), text.end(), '\n') + 1; };
    // The width fits exactly two of the four words, so wrapping must give 2 lines; at the width of
    // one word it gives 4.
    widget->setRect(Rect(0, 0, Size(box("AA AA").width(), 40)));
    widget->setText("AA AA AA AA");
    EXPECT_EQ(widget->getDrawText(), "AA AA AA AA");
    widget->setTextWrap(true);
    // Wrapping puts its line breaks into the drawn text alone; the text that was set stays as it
    // was.
    EXPECT_EQ(widget->getText(), "AA AA AA AA");
    EXPECT_EQ(lines(widget->getDrawText()), 2);

    // a narrower widget wraps again once its geometry event runs
    widget->setWidth(box("AA").width());
    g_dispatcher.poll();
    EXPECT_EQ(lines(widget->getDrawText()), 4);

    // with both auto-resize flags the width stays and the height follows the lines
    widget->setTextAutoResize(true);
    EXPECT_EQ(widget->getWidth(), box("AA").width());
    EXPECT_EQ(widget->getHeight(), box(widget->getDrawText()).height());
}

TEST_F(UIWidgetTextGLTest, SetTextRaisesItsEventOnlyForANewText)
{
    setGlobalObject("w", widget);
    run("changes = {} function w:onTextChange(text, old) table.insert(changes, old .. '>' .. text) end");
    widget->setText("ab");
    const Size size = widget->getSize();
    // Setting the same text again adds no entry to changes.
    widget->setText("ab");
    // The second argument replaces the text silently: there is no "ab>cd" entry, and the next one
    // starts from "cd". The size stays as well.
    widget->setText("cd", true);
    EXPECT_EQ(widget->getSize(), size);
    EXPECT_EQ(widget->getText(), "cd");
    run("w:setText('ef')");
    run("w:clearText()");
    EXPECT_EQ(evalString("table.concat(changes, ' ')"), ">ab cd>ef ef>");
}

TEST_F(UIWidgetTextGLTest, UpperCaseTextStaysSoWhenTheFlagGoesOff)
{
    widget->setTextOnlyUpperCase(true);
    widget->setText("abc\xe9");
    // The accented letter is a single byte, 0xe9, and becomes 0xc9, so upper-casing reaches beyond
    // ASCII.
    EXPECT_EQ(widget->getText(), "ABC\xc9");
    widget->setTextOnlyUpperCase(false);
    EXPECT_EQ(widget->getText(), "ABC\xc9");

    // the flag after the text upper-cases it with an event; before it, it applies to the text
    setGlobalObject("w", widget);
    run("changes = 0 function w:onTextChange() changes = changes + 1 end");
    // Style keys apply in the order written: "xy" raises the first event and the flag, turning it
    // into "XY", the second. With the keys the other way round the text is upper-cased as it is
    // set.
    widget->applyStyle(styleNode("Style\n  text: xy\n  text-only-upper-case: true\n"));
    EXPECT_EQ(widget->getText(), "XY");
    EXPECT_EQ(evalString("tostring(changes)"), "2");
    const UIWidgetPtr other = made.make();
    other->applyStyle(styleNode("Style\n  text-only-upper-case: true\n  text: xy\n"));
    EXPECT_EQ(other->getText(), "XY");
}

TEST_F(UIWidgetTextGLTest, AnUnknownFontGivesTheDefaultAndStillRaisesItsEvent)
{
    setGlobalObject("w", widget);
    run("fonts = {} function w:onFontChange(name) table.insert(fonts, name) end");
    // Imported without the default key, so "sheet" remains the font to fall back on.
    importFont("other", sheetKeys());
    widget->setFont("other");
    EXPECT_EQ(widget->getFont(), "other");
    widget->setFont("nosuchfont");
    EXPECT_EQ(widget->getFont(), "sheet");
    // The event carries the name that was asked for, not that of the font in use: the handler sees
    // "nosuchfont" while getFont gives "sheet".
    EXPECT_EQ(evalString("table.concat(fonts, ' ')"), "other nosuchfont");
    EXPECT_THAT(logLines(), ElementsAre("ERROR: font 'nosuchfont' not found"));
}

TEST_F(UIWidgetTextGLTest, TheOffsetMovesOnlyTheTopLeftOfTheTextRect)
{
    widget->setRect(Rect(10, 10, Size(100, 40)));
    widget->setText("AB");
    // The offset shifts the left and top edges of the text rect and leaves the right and bottom
    // ones. Right-aligned glyphs hang on the right edge, so an x offset of 5 moves them by 0;
    // top-left ones follow the full offset.
    const struct {
        Fw::AlignmentFlag align;
        Point offset;
        Point moved;
    } cases[] = {
        {Fw::AlignRight, Point(5, 0), Point(0, 0)},
        {Fw::AlignTopLeft, Point(0, 3), Point(0, 3)},
        {Fw::AlignTopLeft, Point(4, 0), Point(4, 0)},
    };
    for (const auto& c : cases) {
        widget->setTextAlign(c.align);
        // The reference rects are taken with the case's alignment but no offset, which also clears
        // the offset of the case before.
        widget->setTextOffset(Point());
        std::vector<Rect> expected = glyphRects(widget);
        // Without this check two empty lists would compare equal and the case would pass with
        // nothing drawn.
        ASSERT_EQ(expected.size(), 2u);
        for (Rect& rect : expected)
            rect.translate(c.moved);
        widget->setTextOffset(c.offset);
        EXPECT_THAT(glyphRects(widget), ElementsAreArray(expected)) << c.align;
    }
}

TEST_F(UIWidgetTextGLTest, AColourWithoutAlphaDrawsNoText)
{
    widget->setRect(Rect(0, 0, Size(100, 20)));
    widget->setText("AB");
    EXPECT_THAT(textDraws(widget), ElementsAre("#ffffffff 2"));
    widget->setColor(Color(uint8(255), uint8(255), uint8(255), uint8(0)));
    // No draw call is recorded at all, as opposed to one made with a transparent colour.
    EXPECT_TRUE(textDraws(widget).empty());
}

TEST_F(UIWidgetTextGLTest, ColouredRangesAreCutToTheDrawnText)
{
    struct Range {
        int position, length;
    };
    // The glyph counts of a case always add up to the 11 letters. "past the end" cuts 50 down to
    // 11 - 6 = 5 and drops the range at 40. "inside the previous" gives 2 + 4 + 2 + 3: the inner
    // range still takes two glyphs of its own, after the four of the first. "no length" splits the
    // plain text at 2 and 4 without colouring anything, and a range without a colour of its own,
    // as in "fewer colours", stays in the plain text.
    const struct {
        const char* name;
        std::vector<Range> ranges;
        int colours;
        std::vector<std::string> draws;
    } cases[] = {
        {"last five", {{6, 5}}, 1, {"#ffffffff 6", "#ff0000ff 5"}},
        {"past the end", {{6, 50}, {40, 3}}, 2, {"#ffffffff 6", "#ff0000ff 5"}},
        {"inside the previous", {{2, 4}, {3, 2}}, 2, {"#ffffffff 2", "#ff0000ff 4", "#00ff00ff 2", "#ffffffff 3"}},
        {"no length", {{2, 0}, {4, -3}}, 2, {"#ffffffff 2", "#ffffffff 2", "#ffffffff 7"}},
        {"fewer colours", {{1, 1}, {5, 1}}, 1, {"#ffffffff 1", "#ff0000ff 1", "#ffffffff 9"}},
        {"before the start", {{-5, 2}}, 1, {"#ff0000ff 2", "#ffffffff 9"}},
    };
    widget->setRect(Rect(0, 0, Size(200, 20)));
    widget->setText("AAAAAAAAAAA");
    for (const auto& c : cases) {
        // Nothing else is reset between cases, so each one relies on this call to start without
        // the ranges and colours of the last.
        widget->setMultiColor(true);
        for (const Range& range : c.ranges) {
            widget->addMultiColorTextPosition(range.position);
            widget->addMultiColorTextLength(range.length);
        }
        const Color colours[] = {Color::red, Color::green};
        for (int i = 0; i < c.colours; ++i)
            widget->addColor(colours[i]);
        EXPECT_THAT(textDraws(widget), ElementsAreArray(c.draws)) << c.name;
    }
    // turning it off empties the ranges and draws the text in one piece
    widget->setMultiColor(false);
    EXPECT_THAT(textDraws(widget), ElementsAre("#ffffffff 11"));
}

TEST_F(UIWidgetTextGLTest, GlyphsAreLaidOutOnlyForANewRectOrText)
{
    const stdext::shared_object_ptr<ProbedWidget> probed = made.make<ProbedWidget>();
    probed->setRect(Rect(0, 0, Size(100, 20)));
    probed->setText("AB");
    EXPECT_THAT(textDraws(probed), ElementsAre("#ffffffff 2"));
    // a change behind the widget's back shows whether the second draw laid out again
    probed->m_drawnText = "ABAB";
    EXPECT_THAT(textDraws(probed), ElementsAre("#ffffffff 2"));
    probed->move(5, 5);
    EXPECT_THAT(textDraws(probed), ElementsAre("#ffffffff 4"));
    probed->m_drawnText = "A";
    // Changing the alignment rebuilds the drawn text from the widget's own "AB", which is why 2
    // glyphs appear and not the 1 of the planted "A".
    probed->setTextAlign(Fw::AlignLeft);
    EXPECT_THAT(textDraws(probed), ElementsAre("#ffffffff 2"));
}

TEST_F(UIWidgetTextGLTest, StyleKeysAndScriptNamesReachTheText)
{
    widget->applyStyle(styleNode("Style\n  size: 80 30\n  text-align: right\n  text-offset: 2 3\n"
                                 "  text-wrap: true\n  font: sheet\n  text: AB\n"));
    // The style word "right" also centres the text vertically.
    EXPECT_EQ(widget->getTextAlign(), Fw::AlignRightCenter);
    EXPECT_EQ(widget->getTextOffset(), Point(2, 3));
    EXPECT_TRUE(widget->getTextWrap());
    setGlobalObject("w", widget);
    EXPECT_EQ(evalString("w:getText() .. ' ' .. w:getDrawText() .. ' ' .. w:getFont()"), "AB AB sheet");
    EXPECT_EQ(evalString("w:getTextSize().width .. 'x' .. w:getTextSize().height"),
              std::to_string(box("AB").width()) + "x" + std::to_string(box("AB").height()));
    // Fits the widget to the bare text box: the text offset of 2 3 is still set but is not added,
    // unlike in the automatic sizing after setText.
    run("w:resizeToText()");
    EXPECT_EQ(widget->getSize(), box("AB"));
    widget->applyStyle(styleNode("Style\n  text-auto-resize: true\n"));
    EXPECT_TRUE(widget->isTextHorizontalAutoResize());
    EXPECT_TRUE(widget->isTextVerticalAutoResize());
}

TEST_F(UIWidgetTextGLTest, ATextWidgetShowsOkInTheSampleFont)
{
    // the sample work directory of the build, with the font drawn from a TrueType file
    ASSERT_TRUE(g_resources.addSearchPath(std::string(QRV_BINARY_DIR) + "/data"));
    ASSERT_TRUE(g_fonts.importFont("/fonts/sans-mono-14"));
    const BitmapFontPtr sample = g_fonts.getFont("sans-mono-14");
    widget->setFont("sans-mono-14");
    widget->setRect(Rect(0, 0, Size(40, 24)));
    widget->setText("OK");

    g_painter->clear(Color::black);
    widget->draw(widget->getRect(), Fw::ForegroundPane);
    // Read before the second clear below, which wipes the back buffer for the reference drawing.
    const ImagePtr drawn = readBackBuffer(widget->getRect());
    saveScreenshot(drawn, "widget_text_ok");

    // the font's own drawing of the text in the same rect
    g_painter->clear(Color::black);
    g_painter->setColor(Color::white);
    sample->drawText("OK", widget->getRect(), Fw::AlignCenter);
    // Equal pixels show that the widget's default alignment is centred and its default colour
    // white, as in the font's own call.
    EXPECT_EQ(readBackBuffer(widget->getRect())->getPixels(), drawn->getPixels());

    // two glyphs of 8 columns side by side, centred: each cell lit, and not alike
    const Size text = sample->calculateTextRectSize("OK");
    // The cells below assume two glyphs 8 wide, so another width stops the test here. The text
    // then starts at column (40 - 16) / 2 = 12, and the second cell at 20.
    ASSERT_EQ(text.width(), 16);
    const int left = (40 - 16) / 2, top = (24 - text.height()) / 2;
    const auto cell = [&](int x0) {
        std::vector<uint8> alpha;
        for (int y = top; y < top + text.height(); ++y)
            for (int x = x0; x < x0 + 8; ++x)
                alpha.push_back(drawn->getPixel(x, y)[0]);
        return alpha;
    };
    const auto lit = [](const std::vector<uint8>& pixels) {
        return std::count_if(pixels.begin(), pixels.end(), [](uint8 v) { return v > 128; });
    };
    EXPECT_GT(lit(cell(left)), 10);
    EXPECT_GT(lit(cell(left + 8)), 10);
    // Guards against the same shape, such as a placeholder box, being drawn for both letters,
    // which the lit counts alone would accept.
    EXPECT_NE(cell(left), cell(left + 8));
}

} // namespace
