#include "foundation/Clock.h"
#include "foundation/EventDispatcher.h"
#include "foundation/stdext/format.h"
#include "support/CaseNames.h"
#include "support/FontFixture.h"
#include "support/FrameworkApiFixture.h"
#include "support/RecordingPainter.h"
#include "ui/UIManager.h"
#include "ui/UITextEdit.h"

#include <limits>
#include <string>
#include <vector>

namespace
{

// An edit of 50 x 12 at (10, 10) in the test font, focused in its parent "form", with its
// text-area events noted in "events". In the font, 'A' is 6 wide, 'B' 4, and the letters
// without a drawn glyph (a to z) 8, each followed by a gap of 1; a line is 10 high, the next
// starts 12 lower.
class UITextEditGLTest : public FrameworkApiFixtureOn<FontFixture>
{
protected:
    void SetUp() override
    {
        FrameworkApiFixtureOn<FontFixture>::SetUp();
        importFont("edit", sheetKeys());
        form = UIWidgetPtr(new UIWidget);
        form->setRect(Rect(0, 0, Size(400, 300)));
        edit = UITextEditPtr(new UITextEdit);
        form->addChild(edit);
        edit->setFont("edit");
        edit->setRect(Rect(10, 10, Size(50, 12)));
        form->focusChild(edit, Fw::MouseFocusReason);
        g_lua.pushObject(edit);
        g_lua.setGlobal("edit");
        run("events = {} function edit:onTextAreaUpdate(offset, size, total) "
            "table.insert(events, offset.x .. ':' .. offset.y .. ' ' .. size.width .. 'x' .. size.height .. ' ' .. "
            "total.width .. 'x' .. total.height) end");
    }

    void TearDown() override
    {
        form->destroy();
        form = nullptr;
        edit = nullptr;
        g_ui.terminate();
        g_dispatcher.poll();
        FrameworkApiFixtureOn<FontFixture>::TearDown();
    }

    std::string takeEvents()
    {
        const std::string text = evalString("table.concat(events, ', ')");
        run("events = {}");
        return text;
    }

    // the painter calls of one frame of the edit that start with the word
    std::vector<std::string> drawn(const std::string& word)
    {
        RecordingPainter painter;
        edit->drawSelf(Fw::ForegroundPane);
        std::vector<std::string> lines;
        for (const std::string& line : painter.take())
            if (line.rfind(word + " ", 0) == 0) lines.push_back(line);
        return lines;
    }

    void type(const std::string& text)
    {
        for (const char c : text)
            edit->onKeyText(std::string(1, c));
    }

    static void at(int64 millis) { g_clock.update(millis * 1000); }

    UIWidgetPtr form;
    UITextEditPtr edit;
};

using Lines = std::vector<std::string>;

TEST_F(UITextEditGLTest, TypingPastTheWidthKeepsTheEndInViewAndHomeScrollsBack)
{
    type("abcdefghij");
    // the last glyph ends at 88: the view starts at the first glyph whose left edge less the gap
    // reaches 88 - 50
    EXPECT_EQ(edit->getTextVirtualOffset(), Point(45, 0));
    const Lines textures = drawn("texture");
    ASSERT_EQ(textures.size(), 5u);
    // the glyphs' cells of the sheet: 16 a row, 8 by 12, 'a' the second of the fifth row
    EXPECT_EQ(textures.front(), "texture 10,10-17,19 from 48,48-55,57");
    EXPECT_EQ(textures.back(), "texture 46,10-53,19 from 80,48-87,57");

    EXPECT_TRUE(edit->onKeyPress(Fw::KeyHome, Fw::KeyboardNoModifier, 0));
    EXPECT_EQ(edit->getTextVirtualOffset(), Point(0, 0));
    // the sixth glyph is cut at the right edge, the rest are out of view
    EXPECT_EQ(drawn("texture"),
              (Lines{"texture 10,10-17,19 from 8,48-15,57", "texture 19,10-26,19 from 16,48-23,57",
                     "texture 28,10-35,19 from 24,48-31,57", "texture 37,10-44,19 from 32,48-39,57",
                     "texture 46,10-53,19 from 40,48-47,57", "texture 55,10-59,19 from 48,48-52,57"}));
}

TEST_F(UITextEditGLTest, AnOffsetBeyondTheTextStaysWhileTheTextIsLarger)
{
    edit->setText("abcdefghij");
    edit->setTextVirtualOffset(Point(100, 7));
    // the text is wider than the view but not higher
    EXPECT_EQ(edit->getTextVirtualOffset(), Point(100, 0));
    EXPECT_EQ(edit->getTextTotalSize(), Size(89, 12));
    EXPECT_TRUE(drawn("texture").empty());

    edit->setText("ab");
    EXPECT_EQ(edit->getTextVirtualOffset(), Point(0, 0));
    // a text that fits is as large as the view
    EXPECT_EQ(edit->getTextTotalSize(), edit->getTextVirtualSize());
    EXPECT_EQ(edit->getTextVirtualSize(), Size(50, 12));
}

TEST_F(UITextEditGLTest, OnTextAreaUpdateIsRaisedOnlyWhenTheAreaChanges)
{
    edit->setText("ab");
    takeEvents();
    edit->setCursorPos(1);
    edit->setText("ba");
    EXPECT_EQ(takeEvents(), "");
    edit->setText("abcdefghij");
    EXPECT_EQ(takeEvents(), "0:0 50x12 89x12");
    edit->setPaddingLeft(2);
    edit->setCursorPos(0);
    EXPECT_EQ(takeEvents(), "0:0 48x12 89x12");
}

TEST_F(UITextEditGLTest, AHiddenTextDrawsAsterisksWhereTheRealTextsCursorAndSelectionAre)
{
    edit->setText("AB");
    edit->setCursorPos(1);
    at(1000);
    edit->blinkCursor();
    EXPECT_EQ(drawn("texture"), (Lines{"texture 10,10-15,19 from 8,24-13,33", "texture 17,10-20,19 from 16,24-19,33"}));
    EXPECT_EQ(drawn("fill"), (Lines{"fill 15,10-15,19"}));

    edit->setTextHidden(true);
    edit->setSelection(1, 2);
    EXPECT_EQ(edit->getDisplayedText(), "**");
    EXPECT_EQ(edit->getText(), "AB");
    EXPECT_EQ(drawn("texture"), (Lines{"texture 10,10-17,19 from 80,0-87,9", "texture 19,10-26,19 from 80,0-87,9"}));
    // the selected glyph's background, then the cursor after the first asterisk
    EXPECT_EQ(drawn("fill"), (Lines{"fill 19,10-26,19", "fill 17,10-17,19"}));
    // a click on the second asterisk puts the cursor before the second character
    edit->setCursorPos(0);
    edit->onMousePress(Point(19, 15), Fw::MouseLeftButton);
    EXPECT_EQ(edit->getCursorPos(), 1);
}

struct TextPosCase {
    Point point;
    int expected;
};

class UITextEditTextPosTest : public UITextEditGLTest, public ::testing::WithParamInterface<TextPosCase>
{
};

TEST_P(UITextEditTextPosTest, FindsTheCursorIndexUnderAPoint)
{
    EXPECT_EQ(edit->getTextPos(GetParam().point), -1) << "an empty text";
    edit->setMultiline(true);
    edit->setRect(Rect(10, 10, Size(100, 40)));
    edit->setText("abc\ndef");
    EXPECT_EQ(edit->getTextPos(GetParam().point), GetParam().expected);
}

// the glyphs: a 10-17, b 19-26, c 28-35 at rows 10-19; the line break 10-10, d 10-17, e 19-26,
// f 28-35 at rows 22-31
INSTANTIATE_TEST_SUITE_P(
    Points, UITextEditTextPosTest,
    ::testing::Values(TextPosCase{Point(5, 15), 0}, TextPosCase{Point(50, 15), 3},
                      // the line break's glyph opens the second line
                      TextPosCase{Point(5, 25), 3}, TextPosCase{Point(50, 25), 7}, TextPosCase{Point(21, 25), 5},
                      TextPosCase{Point(20, 60), 7}, TextPosCase{Point(20, 2), 0}),
    caseNamesBy([](const TextPosCase& c) { return stdext::format("%d %d", c.point.x, c.point.y); }));

TEST_F(UITextEditGLTest, TheCursorBlinksOnTheDrivenClockOnlyWhileActive)
{
    edit->setText("ab");
    edit->setCursorPos(2);
    at(5000);
    edit->blinkCursor();
    const struct {
        int64 millis;
        bool shown;
    } frames[] = {{5000, true},
                  {5333, true},
                  {5334, false},
                  {5665, false},
                  // a new cycle starts at the first frame after 665 ms
                  {5666, false},
                  {5999, true},
                  {6000, false}};
    for (const auto& frame : frames) {
        at(frame.millis);
        EXPECT_EQ(drawn("fill").size(), frame.shown ? 1u : 0u) << frame.millis;
    }

    at(7000);
    edit->blinkCursor();
    ASSERT_EQ(drawn("fill"), (Lines{"fill 26,10-26,19"}));
    form->addChild(UIWidgetPtr(new UIWidget));
    form->focusNextChild(Fw::KeyboardFocusReason, true);
    ASSERT_FALSE(edit->isActive());
    EXPECT_TRUE(drawn("fill").empty());
}

TEST_F(UITextEditGLTest, WrappedTextWithHyphensStaysWithinItsGlyphs)
{
    edit->setRect(Rect(10, 10, Size(30, 200)));
    edit->setTextWrap(true);
    edit->setMultiline(true);
    edit->setText("abcdefghijklmnop");
    ASSERT_GT(edit->getDisplayedText().size(), edit->getText().size()) << edit->getDisplayedText();
    edit->selectAll();
    at(9000);
    edit->blinkCursor();
    // the whole wrapped text is in view, but only the text's own count of glyphs is drawn: one
    // background per drawn glyph, and the cursor
    const size_t textures = drawn("texture").size();
    EXPECT_GT(textures, 0u);
    EXPECT_LE(textures, edit->getText().size());
    EXPECT_EQ(drawn("fill").size(), textures + 1);
    EXPECT_EQ(edit->getTextPos(Point(20, 200)), static_cast<int>(edit->getText().size()));
}

TEST_F(UITextEditGLTest, DrawsTheSelectionBehindItsGlyphsOnTheScreen)
{
    edit->setText("AE");
    edit->setCursorVisible(false);
    edit->setSelectionBackgroundColor(Color(uint8(250), 220, 0));
    edit->setSelection(1, 2);
    g_painter->clear(Color::black);
    edit->draw(edit->getRect(), Fw::ForegroundPane);
    const ImagePtr picture = readBackBuffer(Rect(0, 0, Size(70, 30)));
    saveScreenshot(picture, "ui-text-edit-selection");
    EXPECT_EQ(colourAt(picture, 10, 12), (Rgba{255, 0, 0, 255})) << "the unselected A in the widget's colour";
    EXPECT_EQ(colourAt(picture, 17, 12), (Rgba{0, 0, 255, 255})) << "the selected E's stroke";
    EXPECT_EQ(colourAt(picture, 19, 12), (Rgba{250, 220, 0, 255})) << "the selection's background between its strokes";
    EXPECT_EQ(colourAt(picture, 12, 25), (Rgba{0, 0, 0, 255})) << "below the line";
}

// A plain widget and an edit follow one auto-resize rule: the text box grown by the paddings and
// the text offset, worked in 64 bits. Paddings of 2^31 - 10 clamp both to the widest rect that
// starts at (10, 10), whatever the alignment, and the edit lays out and draws no glyph in the
// padding area they leave empty.
TEST_F(UITextEditGLTest, TextAutoResizeAddsThePaddingsAndClampsAtTheIntLimit)
{
    const Size ab = g_fonts.getFont("edit")->calculateTextRectSize("AB");
    const int limit = std::numeric_limits<int>::max();
    const struct {
        const char* name;
        int padding;
        Fw::AlignmentFlag align;
        Size expected;
        std::size_t glyphsDrawn;
    } cases[] = {
        {"small", 3, Fw::AlignTopLeft, Size(ab.width() + 6 + 1, ab.height() + 6 + 2), 2},
        {"extreme top left", limit - 9, Fw::AlignTopLeft, Size(limit - 9, limit - 9), 0},
        {"extreme centred", limit - 9, Fw::AlignCenter, Size(limit - 9, limit - 9), 0},
        {"extreme bottom right", limit - 9, Fw::AlignBottomRight, Size(limit - 9, limit - 9), 0},
    };
    for (const auto& c : cases) {
        const UIWidgetPtr label(new UIWidget);
        form->addChild(label);
        for (const UIWidgetPtr& w : {label, UIWidgetPtr(edit)}) {
            w->setRect(Rect(10, 10, Size(50, 12)));
            w->setFont("edit");
            w->setTextAlign(c.align);
            w->setTextOffset(Point(1, 2));
            w->setPadding(c.padding);
            w->setTextAutoResize(true);
            w->setText("AB");
            EXPECT_EQ(w->getSize(), c.expected) << c.name << " " << w->getClassName();
        }
        EXPECT_EQ(drawn("texture").size(), c.glyphsDrawn) << c.name;
        edit->setText("");
        edit->setTextAutoResize(false);
        label->destroy();
    }
}

} // namespace

namespace
{

InputEvent mouseEvent(Fw::InputEventType type, const Point& position)
{
    InputEvent event;
    event.reset(type);
    event.mouseButton = Fw::MouseLeftButton;
    event.mousePosition = position;
    return event;
}

TEST_F(UITextEditGLTest, DraggingThePressedPointerSelectsFromWhereThePressWas)
{
    g_ui.init();
    g_ui.getRootWidget()->setRect(Rect(0, 0, Size(400, 300)));
    g_ui.getRootWidget()->addChild(form);
    edit->setText("abcdef");
    // on the second glyph, then right of the fifth: the text from 1 to 5 is selected
    g_ui.inputEvent(mouseEvent(Fw::MousePressInputEvent, Point(21, 15)));
    EXPECT_EQ(edit->getCursorPos(), 1);
    g_ui.inputEvent(mouseEvent(Fw::MouseMoveInputEvent, Point(54, 15)));
    EXPECT_EQ(edit->getSelection(), "bcde");
    EXPECT_EQ(edit->getCursorPos(), 5);
    // back before the press: the other side of the reference
    g_ui.inputEvent(mouseEvent(Fw::MouseMoveInputEvent, Point(12, 15)));
    EXPECT_EQ(edit->getSelection(), "a");
    g_ui.inputEvent(mouseEvent(Fw::MouseReleaseInputEvent, Point(12, 15)));
    // a move after the release only moves
    g_ui.inputEvent(mouseEvent(Fw::MouseMoveInputEvent, Point(54, 15)));
    EXPECT_EQ(edit->getSelection(), "a");
    EXPECT_EQ(edit->getCursorPos(), 0);
}

} // namespace
