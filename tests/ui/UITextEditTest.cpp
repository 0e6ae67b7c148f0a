/*
 * Checks how a UITextEdit changes its text, cursor and selection, and which input it consumes,
 * without looking at anything drawn. The shared fixture puts a new edit into a form beside a plain
 * widget and makes both known to Lua, so a test can act through C++ calls, through the form's
 * focus, or through scripts. Two tables drive parameterized tests, one for single edits and one
 * for selection ranges; longer sequences have tests of their own. Script events are noted by
 * record() and read back with takeEvents(), so recording has to start before the action whose
 * events are compared.
 */
#include "ui/UITextEdit.h"
#include "foundation/stdext/format.h"
#include "platform/PlatformWindow.h"
#include "support/CaseNames.h"
#include "support/StyleText.h"
#include "support/WidgetFixture.h"

#include <functional>

namespace
{

constexpr int NoMod = Fw::KeyboardNoModifier, Ctrl = Fw::KeyboardCtrlModifier, Shift = Fw::KeyboardShiftModifier;

// An edit inside "form", next to a plain widget "next", with its text events recorded.
class UITextEditTest : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        form = tree("form");
        edit = UITextEditPtr(new UITextEdit);
        edit->setId("edit");
        form->addChild(edit);
        // A second child gives the focus somewhere to go: the Tab test leaves the edit for this
        // widget and comes back.
        form->addChild(widget("next"));
        // The global names are what the Lua snippets use, and they also appear as the prefix in
        // recorded events such as "edit.onTextChange(...)".
        setGlobalObject("edit", edit);
        setGlobalObject("form", form);
        // A known starting value lets a test prove that a refused copy or cut wrote nothing, and
        // gives Ctrl+V a fixed text to insert.
        g_window->setClipboardText("clip");
    }

    // Not the gtest hook SetUp above, despite the near-identical name. The text must go in first,
    // because setting it moves the cursor too: the style test sets only "hello" and finds the
    // cursor at 5.
    void setUp(const std::string& text, int cursor)
    {
        edit->setText(text);
        edit->setCursorPos(cursor);
    }

    // Calls the edit's handler directly instead of going through the form, and returns whether the
    // key was consumed.
    bool key(Fw::Key key, int modifiers = NoMod) { return edit->onKeyPress(key, modifiers, 0); }

    UIWidgetPtr form;
    UITextEditPtr edit;
};

// One row of the editing table: a starting state, one action and the state it must leave. The what
// text serves as failure message and as the source of the test's name, so it has to differ between
// rows.
struct EditCase {
    const char* what;
    const char* text;
    int cursor;
    // May be nullptr, in which case the edit keeps its defaults.
    std::function<void(UITextEdit&)> configure;
    // the key's consumed flag, true for a script call
    std::function<bool(UITextEdit&)> act;
    const char* expectedText;
    int expectedCursor;
    bool consumed;
};

class UITextEditEditingTest : public UITextEditTest, public ::testing::WithParamInterface<EditCase>
{
};

// The text and cursor are in place before configure runs, so a row's length limit, character
// filter or read-only flag governs the action and not the setup. No row may end with a selection,
// the cut and the refused edits included.
TEST_P(UITextEditEditingTest, EditsTheTextAndMovesTheCursor)
{
    const EditCase& c = GetParam();
    setUp(c.text, c.cursor);
    if (c.configure) c.configure(*edit);
    EXPECT_EQ(c.act(*edit), c.consumed) << c.what;
    EXPECT_EQ(edit->getText(), c.expectedText) << c.what;
    EXPECT_EQ(edit->getCursorPos(), c.expectedCursor) << c.what;
    EXPECT_FALSE(edit->hasSelection()) << c.what;
}

// Limits the edit to five characters: "abc" has room for "de" (3 + 2 = 5) but not for "def" (3 + 3
// = 6), and then nothing of the paste goes in.
const auto maxLength5 = [](UITextEdit& e) { e.setMaxLength(5); };
const auto digitsOnly = [](UITextEdit& e) { e.setValidCharacters("0123456789"); };
const auto multiline = [](UITextEdit& e) { e.setMultiline(true); };
const auto readOnly = [](UITextEdit& e) { e.setEditable(false); };
// The lambda keeps the pointer and not the characters, so the text must outlive the table; string
// literals do. It returns true merely to fill the consumed column.
std::function<bool(UITextEdit&)> paste(const char* text)
{
    return [text](UITextEdit& e) {
        e.paste(text);
        return true;
    };
}
// Passes on the handler's own result, so here the consumed column is a real check.
std::function<bool(UITextEdit&)> press(Fw::Key key, int modifiers = NoMod)
{
    return [key, modifiers](UITextEdit& e) { return e.onKeyPress(key, modifiers, 0); };
}
// Hands over the whole string in one onKeyText call, so "bc" arrives as a single insertion that
// moves the cursor from 1 to 3.
std::function<bool(UITextEdit&)> type(const char* text)
{
    return [text](UITextEdit& e) { return e.onKeyText(text); };
}

// Expected cursors count the characters that really go in: a tab pasted at 1 becomes four blanks
// and ends at 5, and "ab\r\ncd" loses its carriage return and ends at 5, not 6.
INSTANTIATE_TEST_SUITE_P(
    Cases, UITextEditEditingTest,
    ::testing::Values(
        EditCase{"a paste that fits the max length", "abc", 3, maxLength5, paste("de"), "abcde", 5, true},
        EditCase{"a paste past the max length is refused whole", "abc", 3, maxLength5, paste("def"), "abc", 3, true},
        EditCase{"a typed character past the max length", "abcde", 5, maxLength5, type("f"), "abcde", 5, true},
        EditCase{"valid characters only", "", 0, digitsOnly, paste("12"), "12", 2, true},
        EditCase{"one invalid character refuses all", "", 0, digitsOnly, paste("12a"), "", 0, true},
        EditCase{"a line break in one line is a blank", "", 0, nullptr, paste("ab\ncd"), "ab cd", 5, true},
        EditCase{"carriage returns go in every mode", "", 0, multiline, paste("ab\r\ncd"), "ab\ncd", 5, true},
        EditCase{"a tab is four blanks", "xy", 1, nullptr, paste("\t"), "x    y", 5, true},
        EditCase{"insertion at the cursor", "ad", 1, nullptr, type("bc"), "abcd", 3, true},
        EditCase{"Right at the end wraps to 0", "abc", 3, nullptr, press(Fw::KeyRight), "abc", 0, true},
        EditCase{"Left at 0 wraps to the end", "abc", 0, nullptr, press(Fw::KeyLeft), "abc", 3, true},
        EditCase{"Backspace at 0 is consumed and changes nothing", "abc", 0, nullptr, press(Fw::KeyBackspace),
                 "abc", 0, true},
        EditCase{"Backspace in an empty edit is not consumed", "", 0, nullptr, press(Fw::KeyBackspace), "", 0,
                 false},
        EditCase{"Backspace deletes before the cursor", "abc", 2, nullptr, press(Fw::KeyBackspace), "ac", 1, true},
        EditCase{"Delete deletes at the cursor", "abc", 1, nullptr, press(Fw::KeyDelete), "ac", 1, true},
        EditCase{"a read-only edit deletes nothing", "abc", 1, readOnly, press(Fw::KeyDelete), "abc", 1, false},
        EditCase{"a read-only edit takes no key text", "abc", 1, readOnly, type("x"), "abc", 1, false},
        EditCase{"removeCharacter(true) at the end deletes the last character", "abc", 3, nullptr,
                 [](UITextEdit& e) {
                     // With nothing to the right of the cursor, the character before it goes
                     // instead, so the cursor steps from 3 to 2.
                     e.removeCharacter(true);
                     return true;
                 },
                 "ab", 2, true},
        EditCase{"cut without a selection deletes before the cursor", "abc", 2, nullptr,
                 [](UITextEdit& e) { return e.cut().empty(); }, "ac", 1, true},
        EditCase{"Enter breaks the line of a multi-line edit", "ab", 1, multiline, press(Fw::KeyEnter), "a\nb", 2,
                 true},
        EditCase{"Enter in one line is not consumed", "ab", 1, nullptr, press(Fw::KeyEnter), "ab", 1, false},
        EditCase{"Ctrl+V pastes the clipboard", "ab", 1, nullptr, press(Fw::KeyV, Ctrl), "aclipb", 5, true},
        EditCase{"Home", "abc", 2, nullptr, press(Fw::KeyHome), "abc", 0, true},
        EditCase{"Home at 0 is not consumed", "abc", 0, nullptr, press(Fw::KeyHome), "abc", 0, false},
        EditCase{"End", "abc", 1, nullptr, press(Fw::KeyEnd), "abc", 3, true},
        EditCase{"Up in one line is not consumed", "abc", 1, nullptr, press(Fw::KeyUp), "abc", 1, false},
        EditCase{"Down in a multi-line edit is consumed without effect", "a\nb", 1, multiline, press(Fw::KeyDown),
                 "a\nb", 1, true},
        EditCase{"Ctrl with Shift handles no key", "abc", 1, nullptr, press(Fw::KeyA, Ctrl | Shift), "abc", 1,
                 false},
        EditCase{"a negative cursor position is the end", "abc", 1, nullptr,
                 [](UITextEdit& e) {
                     e.setCursorPos(-1);
                     return true;
                 },
                 "abc", 3, true}), caseNamesBy([](const EditCase& c) { return c.what; }));

// The selection hangs on a fixed reference, here 2, while the cursor is its moving end.
TEST_F(UITextEditTest, ShiftArrowsGrowAndShrinkTheSelectionFromItsReference)
{
    setUp("abcdefghij", 2);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(key(Fw::KeyRight, Shift));
    EXPECT_EQ(edit->getSelectionStart(), 2);
    EXPECT_EQ(edit->getSelectionEnd(), 5);
    EXPECT_EQ(edit->getCursorPos(), 5);
    // Four steps left take the cursor from 5 across the reference to 1. The range turns over to
    // 1..2, so the start stays below the end and only "b" is selected.
    for (int i = 0; i < 4; ++i)
        key(Fw::KeyLeft, Shift);
    EXPECT_EQ(edit->getCursorPos(), 1);
    EXPECT_EQ(edit->getSelectionStart(), 1);
    EXPECT_EQ(edit->getSelectionEnd(), 2);
    EXPECT_EQ(edit->getSelection(), "b");

    // with shift navigation the arrows move and leave no selection
    edit->setShiftNavigation(true);
    // Starts from the cursor at 1 with "b" still selected: the move must also drop that selection.
    EXPECT_TRUE(key(Fw::KeyRight, Shift));
    EXPECT_FALSE(edit->hasSelection());
    // In this mode an arrow without Shift is not consumed.
    EXPECT_FALSE(key(Fw::KeyRight));
}

TEST_F(UITextEditTest, ShiftHomeAndEndSelectToTheTextEdges)
{
    setUp("abcdef", 2);
    EXPECT_TRUE(key(Fw::KeyEnd, Shift));
    EXPECT_EQ(edit->getSelection(), "cdef");
    EXPECT_EQ(edit->getCursorPos(), 6);
    // Selects from the cursor's present place, 6, back to 0. Had the first reference at 2 been
    // kept, the result would be "ab".
    EXPECT_TRUE(key(Fw::KeyHome, Shift));
    EXPECT_EQ(edit->getSelection(), "abcdef");
    EXPECT_EQ(edit->getCursorPos(), 0);
    // The cursor is already at 0, so the key is not consumed, as with Home without Shift.
    EXPECT_FALSE(key(Fw::KeyHome, Shift));
}

// The range passed to setSelection and the range it must yield on a text of ten characters.
struct SelectionCase {
    int start, end;
    int expectedStart, expectedEnd;
};

class UITextEditSelectionTest : public UITextEditTest, public ::testing::WithParamInterface<SelectionCase>
{
};

// The order of the steps decides what -1 means. For (5, -1) the swap comes first and gives (-1,
// 5); the -1 is now the start and is raised to 0, so the result is 0..5 and not 5..10. For (-1,
// -1) the end is still negative after ordering and becomes 10, which selects everything.
TEST_P(UITextEditSelectionTest, IsOrderedThenEndedThenKeptInTheText)
{
    setUp("0123456789", 0);
    edit->setSelection(GetParam().start, GetParam().end);
    EXPECT_EQ(edit->getSelectionStart(), GetParam().expectedStart);
    EXPECT_EQ(edit->getSelectionEnd(), GetParam().expectedEnd);
    // the selection moves neither the cursor nor anything else
    EXPECT_EQ(edit->getCursorPos(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, UITextEditSelectionTest,
                         ::testing::Values(SelectionCase{7, 3, 3, 7}, SelectionCase{5, -1, 0, 5},
                                           SelectionCase{-1, -1, 0, 10}, SelectionCase{2, 40, 2, 10},
                                           SelectionCase{-5, 3, 0, 3}),
                         caseNamesBy([](const SelectionCase& c) { return stdext::format("%d %d", c.start, c.end); }));

TEST_F(UITextEditTest, ATextChangeKeepsCursorAndSelectionInTheText)
{
    setUp("0123456789", 8);
    // A selectable edit would clear its selection when the text changes, and there would be no
    // range left to bring back into the shorter text.
    edit->setSelectable(false);
    edit->setSelection(4, 10);
    edit->setText("abc");
    EXPECT_EQ(edit->getCursorPos(), 3);
    EXPECT_LE(edit->getSelectionStart(), edit->getSelectionEnd());
    EXPECT_LE(edit->getSelectionEnd(), 3);
    // what is left of it still deletes cleanly
    edit->del(false);
    EXPECT_LE(edit->getCursorPos(), static_cast<int>(edit->getText().length()));

    // a selectable edit drops its selection on every change
    edit->setSelectable(true);
    setUp("abcdef", 0);
    edit->setSelection(1, 4);
    edit->setText("abcdefg");
    EXPECT_FALSE(edit->hasSelection());
}

// Replacing a selection is two changes, a deletion and then an insertion, and each raises its own
// event with the new text before the old one.
TEST_F(UITextEditTest, TypingReplacesTheSelectionAndRaisesOnTextChange)
{
    run("record('onTextChange', edit)");
    setUp("hello world", 0);
    // Throws away the events of the setup, so only those of the typing are compared.
    takeEvents();
    edit->setSelection(6, 11);
    EXPECT_TRUE(edit->onKeyText("there"));
    EXPECT_EQ(edit->getText(), "hello there");
    EXPECT_EQ(edit->getCursorPos(), 11);
    EXPECT_EQ(takeEvents(), "edit.onTextChange(hello ,hello world) edit.onTextChange(hello there,hello )");
}

TEST_F(UITextEditTest, CopyAndCutPutTheSelectionOnTheClipboard)
{
    setUp("hello world", 0);
    // without a selection Ctrl+C goes on and the clipboard stays
    EXPECT_FALSE(key(Fw::KeyC, Ctrl));
    EXPECT_FALSE(key(Fw::KeyX, Ctrl));
    EXPECT_EQ(g_window->getClipboardText(), "clip");

    EXPECT_TRUE(key(Fw::KeyA, Ctrl));
    EXPECT_EQ(edit->getSelection(), "hello world");
    edit->setSelection(0, 5);
    EXPECT_TRUE(key(Fw::KeyC, Ctrl));
    EXPECT_EQ(g_window->getClipboardText(), "hello");
    // The range includes the blank at 5, so the cut leaves "hello" without a trailing blank.
    edit->setSelection(5, 11);
    EXPECT_TRUE(key(Fw::KeyX, Ctrl));
    EXPECT_EQ(g_window->getClipboardText(), " world");
    EXPECT_EQ(edit->getText(), "hello");
    EXPECT_EQ(edit->getCursorPos(), 5);

    // an edit that cannot select copies nothing by keys
    edit->setSelectable(false);
    edit->setSelection(0, 5);
    EXPECT_FALSE(key(Fw::KeyC, Ctrl));
    EXPECT_FALSE(key(Fw::KeyA, Ctrl));
}

// Hiding guards the direct calls as well as the keys. A refused cut must leave text and selection
// alone, and must not fall back to deleting the character before the cursor as a cut without a
// selection does.
TEST_F(UITextEditTest, AHiddenEditNeverPutsItsTextOnTheClipboard)
{
    setUp("secret", 6);
    edit->setTextHidden(true);
    EXPECT_EQ(edit->getDisplayedText(), "******");
    edit->selectAll();
    EXPECT_FALSE(key(Fw::KeyC, Ctrl));
    EXPECT_FALSE(key(Fw::KeyX, Ctrl));
    EXPECT_EQ(edit->copy(), "");
    EXPECT_EQ(edit->cut(), "");
    EXPECT_EQ(g_window->getClipboardText(), "clip");
    EXPECT_EQ(edit->getText(), "secret");
    EXPECT_TRUE(edit->hasSelection());
    // pasting works as anywhere
    EXPECT_TRUE(key(Fw::KeyV, Ctrl));
    // The refused cut left all of "secret" selected, so the paste replaces it whole.
    EXPECT_EQ(edit->getText(), "clip");

    edit->setTextHidden(false);
    EXPECT_EQ(edit->getDisplayedText(), "clip");
}

TEST_F(UITextEditTest, KeyboardFocusPutsTheCursorAtTheEndAndAClickDoesNot)
{
    setUp("abc", 1);
    form->focusChild(edit, Fw::MouseFocusReason);
    EXPECT_EQ(edit->getCursorPos(), 1);
    // Takes the focus away, so that the edit can gain it anew by keyboard.
    form->focusChild(form->getChildById("next"), Fw::MouseFocusReason);
    edit->setCursorPos(1);
    // Tab from the other widget comes round to the edit
    form->focusNextChild(Fw::KeyboardFocusReason, true);
    ASSERT_EQ(form->getFocusedChild(), edit);
    EXPECT_EQ(edit->getCursorPos(), 3);
    // and Tab in the edit moves the focus on, with its selection dropped
    edit->selectAll();
    EXPECT_TRUE(key(Fw::KeyTab));
    EXPECT_EQ(form->getFocusedChild()->getId(), "next");
    EXPECT_FALSE(edit->hasSelection());
    // Sent to the edit although "next" has the focus: the handler moves the focus within the
    // parent, here back to the edit.
    EXPECT_TRUE(key(Fw::KeyTab, Shift));
    EXPECT_EQ(form->getFocusedChild(), edit);
}

TEST_F(UITextEditTest, KeyTextGoesToTheParentOnlyWhenTheEditRefusesIt)
{
    run("record('onKeyText', edit, form)");
    form->focusChild(edit, Fw::MouseFocusReason);
    // Goes in through the form, which offers the text to its focused child first.
    EXPECT_TRUE(form->sendKeyText("a"));
    EXPECT_EQ(edit->getText(), "a");
    // the edit's own script event is never raised
    EXPECT_EQ(takeEvents(), "");
    edit->setEditable(false);
    form->sendKeyText("b");
    EXPECT_EQ(edit->getText(), "a");
    EXPECT_EQ(takeEvents(), "form.onKeyText(b)");
}

TEST_F(UITextEditTest, HoverRaisesNoScriptEvent)
{
    run("record('onHoverChange', edit)");
    edit->onHoverChange(true);
    // The second hover call runs with the cursor image switched off, so both settings are covered.
    edit->setChangeCursorImage(false);
    edit->onHoverChange(false);
    EXPECT_EQ(takeEvents(), "");
    // a plain widget does raise it
    run("record('onHoverChange', form)");
    form->onHoverChange(true);
    EXPECT_EQ(takeEvents(), "form.onHoverChange(true)");
}

// The script handler runs first, and its true result ends the handling. It claims just the key
// numbered 3, which is Backspace: that press counts as consumed yet changes nothing. Delete passes
// through and, with the cursor at the end, removes the last character.
TEST_F(UITextEditTest, AHandledScriptKeyPressStopsTheEditsOwnHandling)
{
    setUp("abc", 3);
    run("function edit:onKeyPress(key, mods) return key == 3 end");
    EXPECT_TRUE(key(Fw::KeyBackspace));
    EXPECT_EQ(edit->getText(), "abc");
    EXPECT_TRUE(key(Fw::KeyDelete));
    EXPECT_EQ(edit->getText(), "ab");
}

TEST_F(UITextEditTest, ADoubleClickSelectsAllOfANonEmptyText)
{
    EXPECT_FALSE(edit->onDoubleClick(Point(1, 1)));
    setUp("word", 0);
    EXPECT_TRUE(edit->onDoubleClick(Point(1, 1)));
    EXPECT_EQ(edit->getSelection(), "word");
    edit->setSelectable(false);
    // Clears what the first double click selected, so the last check shows only what the second
    // one does.
    edit->clearSelection();
    EXPECT_FALSE(edit->onDoubleClick(Point(1, 1)));
    EXPECT_FALSE(edit->hasSelection());
}

TEST_F(UITextEditTest, ALeftPressIsConsumedAndOthersAreNot)
{
    // Gives the edit an area that contains the pressed point.
    edit->setRect(Rect(0, 0, Size(50, 20)));
    EXPECT_TRUE(edit->onMousePress(Point(5, 5), Fw::MouseLeftButton));
    EXPECT_FALSE(edit->onMousePress(Point(5, 5), Fw::MouseRightButton));
}

TEST_F(UITextEditTest, StyleKeysSetTheEditsFields)
{
    edit->applyStyle(styleNode("TextEdit\n"
                               "  text: hello\n"
                               "  text-hidden: true\n"
                               "  multiline: true\n"
                               "  max-length: 12\n"
                               "  editable: false\n"
                               "  selectable: false\n"
                               "  shift-navigation: true\n"
                               "  selection-color: #ff0000\n"
                               "  selection-background-color: #00ff00\n"
                               "  selection: 1 3\n"
                               "  cursor-visible: false\n"
                               "  change-cursor-image: false\n"
                               "  auto-scroll: false\n"));
    EXPECT_EQ(edit->getText(), "hello");
    EXPECT_EQ(edit->getCursorPos(), 5);
    EXPECT_TRUE(edit->isTextHidden());
    EXPECT_TRUE(edit->isMultiline());
    EXPECT_EQ(edit->getMaxLength(), 12u);
    EXPECT_FALSE(edit->isEditable());
    EXPECT_FALSE(edit->isSelectable());
    EXPECT_TRUE(edit->isShiftNavigation());
    EXPECT_EQ(edit->getSelectionColor(), Color::red);
    EXPECT_EQ(edit->getSelectionBackgroundColor(), Color::green);
    // The style's range is held even though the same style makes the edit unselectable.
    EXPECT_EQ(edit->getSelection(), "el");
    EXPECT_FALSE(edit->isCursorVisible());
    EXPECT_FALSE(edit->isChangingCursorImage());
    EXPECT_FALSE(edit->isAutoScroll());
}

// Traced: "x" goes in at 1 and gives "axbc" with the cursor at 2, the range 0..2 copies "ax", and
// the horizontal move ends at 3, the vertical one adding nothing.
TEST_F(UITextEditTest, ScriptsReachEveryNameAndTheWidgetsOwn)
{
    run("e = UITextEdit.create() e:setText('abc') e:setCursorPos(1) e:appendText('x') "
        "e:setSelection(0, 2) copied = e:copy() e:setMaxLength(7) "
        "e:moveCursorVertically(true) e:moveCursorHorizontally(true)");
    EXPECT_EQ(evalString("e:getText()"), "axbc");
    EXPECT_EQ(evalString("copied"), "ax");
    EXPECT_EQ(evalString("tostring(e:getMaxLength())"), "7");
    EXPECT_EQ(evalString("tostring(e:getCursorPos())"), "3");
    EXPECT_EQ(evalString("e:getClassName()"), "UITextEdit");
    // The edit's methods must not leak into the plain widget's Lua class.
    EXPECT_EQ(evalString("tostring(UIWidget.create().getCursorPos)"), "nil");
    run("e:destroy()");
}

TEST_F(UITextEditTest, MarkupOfTheClassMakesAnEditWithItsKeys)
{
    const UIWidgetPtr made =
        g_ui.createWidgetFromQVML(styleNode("UITextEdit\n  id: password\n  text: abc\n  text-hidden: true\n"), form);
    // The cast gives null if the markup made another class of widget, so the assertion has to come
    // before the first use.
    const UITextEditPtr password(dynamic_cast<UITextEdit*>(made.get()));
    ASSERT_TRUE(password);
    EXPECT_EQ(password->getParent(), form);
    EXPECT_EQ(password->getDisplayedText(), "***");
    EXPECT_EQ(password->getCursorPos(), 3);
}

} // namespace
