/*
 * Keeps a text with a cursor and a selection, and turns key and mouse events into changes of them.
 * An insertion or deletion builds a changed copy of the text, moves the cursor and hands the copy
 * to setText; updateText brings cursor and selection back into range. Key presses are sorted by
 * modifier into three handlers, which return false for a key they leave to others. The cursor, the
 * selection's ends and its fixed reference point are indexes into the text, from 0 up to its
 * length, and the key and mouse handlers share them.
 */
#include "ui/UITextEdit.h"

#include "foundation/Clock.h"
#include "graphics/BitmapFont.h"
#include "platform/Mouse.h"
#include "platform/PlatformWindow.h"
#include "ui/GraphicalApplication.h"
#include "ui/StyleKeys.h"

#include <algorithm>
#include <utility>

namespace
{
constexpr const char* TextCursorName = "text";

// Pasted text in the form an edit keeps: no carriage returns, tabs as four blanks, and line
// breaks as blanks where only one line is kept.
std::string cleanInsertion(const std::string& text, bool multiline)
{
    // For a single-line edit, a carriage return, a line break and a tab between two letters become
    // five blanks: none, one and four.
    std::string cleaned;
    cleaned.reserve(text.size());
    for (const char c : text) {
        if (c == '\r') continue;
        if (c == '\t')
            cleaned += "    ";
        else if (c == '\n' && !multiline)
            cleaned += ' ';
        else
            cleaned += c;
    }
    return cleaned;
}
} // namespace

UITextEdit::UITextEdit()
{
    // set directly: the setter would lay the text out before the edit is complete
    m_textAlign = Fw::AlignTopLeft;
    m_cursorTicks = g_clock.millis();
    blinkCursor();
}

UITextEdit::~UITextEdit() = default;

void UITextEdit::setCursorPos(int pos)
{
    // A negative position means the end of the text. Larger ones are cut to the length below, so
    // 10 in a text of four characters gives 4.
    if (pos < 0) pos = textLength();
    if (pos == m_cursorPos) return;
    m_cursorPos = std::min(pos, textLength());
    updateTextArea(true);
}

void UITextEdit::moveCursorHorizontally(bool right)
{
    // The cursor wraps around: in a text of three characters, right from 3 leads to 0 and left
    // from 0 leads to 3.
    if (right)
        m_cursorPos = m_cursorPos + 1 <= textLength() ? m_cursorPos + 1 : 0;
    else
        m_cursorPos = m_cursorPos > 0 ? m_cursorPos - 1 : textLength();
    blinkCursor();
    updateTextArea(true);
}

void UITextEdit::setSelection(int start, int end)
{
    if (start == m_selectionStart && end == m_selectionEnd) return;
    if (start > end) std::swap(start, end);
    if (end == -1) end = textLength();
    // Clamped so that getSelection and del can index the text with both ends: 7 and 2 in a text of
    // five characters become 2 to 5.
    m_selectionStart = std::clamp(start, 0, textLength());
    m_selectionEnd = std::clamp(end, 0, textLength());
}

std::string UITextEdit::getSelection() const
{
    if (!hasSelection()) return std::string();
    // The end is exclusive: a selection from 2 to 5 gives the three characters at 2, 3 and 4.
    return m_text.substr(size_t(m_selectionStart), size_t(m_selectionEnd - m_selectionStart));
}

void UITextEdit::appendText(std::string text)
{
    // Deleted first, so that the length limit below counts the text without the selection it
    // replaces.
    if (hasSelection()) del(false);
    if (m_cursorPos < 0) return;
    text = cleanInsertion(text, m_multiline);
    if (text.empty()) return;
    // All or nothing: with a limit of 10 and eight characters present, three more are refused as a
    // whole. The cleaned text is what counts, so a tab takes four places. A limit of 0 means none.
    if (m_maxLength > 0 && m_text.length() + text.length() > m_maxLength) return;
    if (!m_validCharacters.empty() && text.find_first_not_of(m_validCharacters) != std::string::npos) return;

    std::string edited = m_text;
    edited.insert(size_t(m_cursorPos), text);
    // Moved before setText, because the text update lays the text out around the cursor. Until
    // then it may lie past the end of the old text.
    m_cursorPos += static_cast<int>(text.length());
    setText(edited);
}

void UITextEdit::insertCharacter(char c)
{
    if ((c == '\n' && !m_multiline) || c == '\r') return;
    if (hasSelection()) del(false);
    if (m_cursorPos < 0) return;
    if (m_maxLength > 0 && m_text.length() >= m_maxLength) return;
    // A line break must pass this test too: a multiline edit with a list of valid characters takes
    // Enter only if the list contains it.
    if (!m_validCharacters.empty() && m_validCharacters.find(c) == std::string::npos) return;

    std::string edited = m_text;
    edited.insert(size_t(m_cursorPos), 1, c);
    ++m_cursorPos;
    setText(edited);
}

void UITextEdit::removeCharacter(bool right)
{
    if (m_text.empty() || m_cursorPos < 0) return;
    std::string edited = m_text;
    if (m_cursorPos >= textLength()) {
        // at the end only the character before the cursor can go, whichever side was asked
        edited.erase(edited.length() - 1, 1);
        // m_text is still the old text here, so a length of 5 puts the cursor at 4, the end of the
        // shortened one.
        m_cursorPos = textLength() - 1;
    } else if (right) {
        edited.erase(size_t(m_cursorPos), 1);
    } else if (m_cursorPos > 0) {
        edited.erase(size_t(m_cursorPos - 1), 1);
        --m_cursorPos;
    } else {
        return;
    }
    setText(edited);
}

void UITextEdit::del(bool right)
{
    // The side matters only without a selection; a selection goes as a whole, whichever key asked.
    if (!hasSelection()) {
        removeCharacter(right);
        return;
    }
    std::string edited = m_text;
    edited.erase(size_t(m_selectionStart), size_t(m_selectionEnd - m_selectionStart));
    m_cursorPos = m_selectionStart;
    // Cleared before setText, so the text update does not meet a range that belongs to the old
    // text.
    clearSelection();
    setText(edited);
}

void UITextEdit::paste(const std::string& text)
{
    if (hasSelection()) del(false);
    appendText(text);
}

std::string UITextEdit::copy()
{
    // Returns before the clipboard is touched, so what it held stays there.
    if (m_textHidden || !hasSelection()) return std::string();
    const std::string selection = getSelection();
    g_window->setClipboardText(selection);
    return selection;
}

std::string UITextEdit::cut()
{
    if (m_textHidden) return std::string();
    // Copied before the deletion, which clears the selection.
    const std::string copied = copy();
    del(false);
    return copied;
}

void UITextEdit::wrapText()
{
    // The wrapped result becomes the edit's text itself, so getters and later edits work on it and
    // not on the text as it was typed.
    setText(m_font->wrapText(m_text, getPaddingRect().width() - m_textOffset.x));
}

void UITextEdit::blinkCursor()
{
    // Restarts the blink period from now, so that the cursor's phase follows the latest action.
    m_cursorTicks = g_clock.millis();
    g_app.repaint();
}

void UITextEdit::setTextHidden(bool hidden)
{
    m_textHidden = hidden;
    updateTextArea(true);
}

void UITextEdit::setTextVirtualOffset(const Point& offset)
{
    m_textVirtualOffset = offset;
    updateTextArea(false);
}

void UITextEdit::updateText()
{
    // Indexes are brought into range before the layout uses them: when a text shrinks from eight
    // characters to three, a cursor at 6 moves to 3.
    m_cursorPos = std::clamp(m_cursorPos, 0, textLength());
    // an edit that cannot select may still hold a selection set by keys or scripts: kept in the text
    if (m_selectable) {
        m_selectionStart = m_selectionEnd = 0;
    } else {
        m_selectionStart = std::clamp(m_selectionStart, 0, textLength());
        m_selectionEnd = std::clamp(m_selectionEnd, 0, textLength());
    }
    m_selectionReference = std::clamp(m_selectionReference, 0, textLength());
    blinkCursor();
    updateTextArea(true);
}

bool UITextEdit::onKeyText(const std::string& keyText)
{
    // the script event is not raised: the edit is the one that takes key text
    if (!m_editable) return false;
    // Key text counts as taken even when appendText refuses it, so characters that are not valid
    // here do not go on to other widgets.
    appendText(keyText);
    return true;
}

bool UITextEdit::onKeyPress(Fw::Key keyCode, int keyboardModifiers, int autoRepeatTicks)
{
    // The base class sees the key first, and an edit acts only on keys it leaves.
    if (UIWidget::onKeyPress(keyCode, keyboardModifiers, autoRepeatTicks)) return true;
    // the modifiers match exactly: Ctrl with Shift handles no key
    switch (keyboardModifiers) {
    case Fw::KeyboardNoModifier:
        return keyPressNoModifier(keyCode);
    case Fw::KeyboardCtrlModifier:
        return keyPressCtrl(keyCode);
    case Fw::KeyboardShiftModifier:
        return keyPressShift(keyCode);
    default:
        return false;
    }
}

bool UITextEdit::keyPressNoModifier(Fw::Key keyCode)
{
    const bool canDelete = m_editable && (hasSelection() || !m_text.empty());
    switch (keyCode) {
    case Fw::KeyDelete:
    case Fw::KeyBackspace:
        // Only an empty text without a selection lets the key go on. Backspace at position 0 of a
        // longer text is still taken, though removeCharacter finds nothing to remove.
        if (!canDelete) return false;
        del(keyCode == Fw::KeyDelete);
        return true;
    case Fw::KeyRight:
    case Fw::KeyLeft:
        // With shift navigation the plain arrows are left to others, and keyPressShift moves the
        // cursor instead.
        if (m_shiftNavigation) return false;
        clearSelection();
        moveCursorHorizontally(keyCode == Fw::KeyRight);
        return true;
    case Fw::KeyHome:
    case Fw::KeyEnd: {
        const int target = keyCode == Fw::KeyHome ? 0 : textLength();
        // A key that would not move the cursor is left to others, and the selection stays as it
        // is.
        if (m_cursorPos == target) return false;
        clearSelection();
        setCursorPos(target);
        return true;
    }
    case Fw::KeyTab:
        if (m_shiftNavigation) return false;
        clearSelection();
        // The key is taken even without a parent, when there is no sibling to focus.
        if (const UIWidgetPtr parent = getParent()) parent->focusNextChild(Fw::KeyboardFocusReason, true);
        return true;
    case Fw::KeyEnter:
        if (!m_multiline || !m_editable) return false;
        insertCharacter('\n');
        return true;
    case Fw::KeyUp:
    case Fw::KeyDown:
        return !m_shiftNavigation && m_multiline;
    default:
        return false;
    }
}

bool UITextEdit::keyPressCtrl(Fw::Key keyCode)
{
    // a hidden edit's Ctrl+C and Ctrl+X go on to others: its text never reaches the clipboard
    const bool canCopy = m_selectable && hasSelection() && !m_textHidden;
    switch (keyCode) {
    case Fw::KeyV:
        if (!m_editable) return false;
        paste(g_window->getClipboardText());
        return true;
    case Fw::KeyX:
        if (!m_editable || !canCopy) return false;
        cut();
        return true;
    case Fw::KeyC:
        if (!canCopy) return false;
        copy();
        return true;
    case Fw::KeyA:
        if (!m_selectable || m_text.empty()) return false;
        selectAll();
        return true;
    default:
        return false;
    }
}

bool UITextEdit::keyPressShift(Fw::Key keyCode)
{
    switch (keyCode) {
    case Fw::KeyTab:
        if (m_shiftNavigation) return false;
        if (const UIWidgetPtr parent = getParent()) parent->focusPreviousChild(Fw::KeyboardFocusReason, true);
        return true;
    case Fw::KeyRight:
    case Fw::KeyLeft: {
        // The position before the step becomes the fixed end of a new selection. From 2,
        // Shift+Right selects 2 to 3; pressed again, it keeps the reference at 2 and selects 2 to
        // 4.
        const int oldCursor = m_cursorPos;
        moveCursorHorizontally(keyCode == Fw::KeyRight);
        if (m_shiftNavigation) {
            clearSelection();
        } else {
            if (!hasSelection()) m_selectionReference = oldCursor;
            setSelection(m_selectionReference, m_cursorPos);
        }
        return true;
    }
    case Fw::KeyHome:
    case Fw::KeyEnd: {
        const int target = keyCode == Fw::KeyHome ? 0 : textLength();
        if (m_cursorPos == target) return false;
        // Selected before the cursor moves, as its old position is one of the ends: from 3 in a
        // text of eight characters, Shift+End selects 3 to 8.
        setSelection(m_cursorPos, target);
        setCursorPos(target);
        return true;
    }
    default:
        return false;
    }
}

bool UITextEdit::onMousePress(const Point& mousePos, Fw::MouseButton button)
{
    if (UIWidget::onMousePress(mousePos, button)) return true;
    if (button != Fw::MouseLeftButton) return false;
    const int pos = getTextPos(mousePos);
    // A negative position means that no place in the text was hit. The press is taken all the
    // same, but cursor and selection stay.
    if (pos >= 0) {
        setCursorPos(pos);
        if (m_selectable) {
            // The reference anchors a selection drawn by moving the mouse. The range from pos to
            // pos is empty and so drops the old selection.
            m_selectionReference = pos;
            setSelection(pos, pos);
        }
    }
    return true;
}

bool UITextEdit::onMouseMove(const Point& mousePos, const Point& mouseMoved)
{
    if (!m_selectable || !isPressed()) return UIWidget::onMouseMove(mousePos, mouseMoved);
    const int pos = getTextPos(mousePos);
    if (pos >= 0) {
        // Grows from the place of the press in either direction: pressed at 5 and moved back to 2,
        // it selects 2 to 5 and leaves the cursor at 2.
        setSelection(m_selectionReference, pos);
        setCursorPos(pos);
    }
    return true;
}

bool UITextEdit::onDoubleClick(const Point& mousePos)
{
    if (UIWidget::onDoubleClick(mousePos)) return true;
    if (!m_selectable || m_text.empty()) return false;
    selectAll();
    return true;
}

void UITextEdit::onHoverChange(bool hovered)
{
    // the script event is not raised
    if (!m_changeCursorImage) return;
    if (hovered && !g_mouse.isCursorChanged())
        g_mouse.pushCursor(TextCursorName);
    else
        g_mouse.popCursor(TextCursorName);
}

void UITextEdit::onFocusChange(bool focused, Fw::FocusReason reason)
{
    if (focused) {
        // Focus from the keyboard puts the cursor at the end. With a mouse press it stays for now,
        // since UIManager gives the focus before onMousePress, which then places the cursor.
        if (reason == Fw::KeyboardFocusReason)
            setCursorPos(textLength());
        else
            blinkCursor();
        updateTextArea(true);
    } else {
        // An edit that loses the focus gives up its selection but keeps its cursor position.
        clearSelection();
    }
    UIWidget::onFocusChange(focused, reason);
}

void UITextEdit::onGeometryChange(const Rect& oldRect, const Rect& newRect)
{
    // Laid out before the base class is told, so that its handlers meet a text that already fits
    // the new rect.
    updateTextArea(true);
    UIWidget::onGeometryChange(oldRect, newRect);
}

void UITextEdit::onStyleApply(const std::string& styleName, const QVMLNodePtr& styleNode)
{
    static const StyleKeys<UITextEdit> keys = {
        {"text",
         [](UITextEdit& e, const QVMLNode& n) {
             e.setText(n.valueAs<std::string>());
             // A text update only clamps the cursor to the new length, so it is moved to the end
             // explicitly.
             e.setCursorPos(e.textLength());
         }},
        {"text-hidden", [](UITextEdit& e, const QVMLNode& n) { e.setTextHidden(n.valueAs<bool>()); }},
        {"shift-navigation", [](UITextEdit& e, const QVMLNode& n) { e.setShiftNavigation(n.valueAs<bool>()); }},
        {"multiline", [](UITextEdit& e, const QVMLNode& n) { e.setMultiline(n.valueAs<bool>()); }},
        {"max-length", [](UITextEdit& e, const QVMLNode& n) { e.setMaxLength(static_cast<uint32>(n.valueAs<int>())); }},
        {"editable", [](UITextEdit& e, const QVMLNode& n) { e.setEditable(n.valueAs<bool>()); }},
        {"selectable", [](UITextEdit& e, const QVMLNode& n) { e.setSelectable(n.valueAs<bool>()); }},
        {"selection-color", [](UITextEdit& e, const QVMLNode& n) { e.setSelectionColor(n.valueAs<Color>()); }},
        {"selection-background-color",
         [](UITextEdit& e, const QVMLNode& n) { e.setSelectionBackgroundColor(n.valueAs<Color>()); }},
        {"selection",
         [](UITextEdit& e, const QVMLNode& n) {
             const Point selection = n.valueAs<Point>();
             // The pair holds the start as x and the end as y.
             e.setSelection(selection.x, selection.y);
         }},
        {"cursor-visible", [](UITextEdit& e, const QVMLNode& n) { e.setCursorVisible(n.valueAs<bool>()); }},
        {"change-cursor-image", [](UITextEdit& e, const QVMLNode& n) { e.setChangeCursorImage(n.valueAs<bool>()); }},
        {"auto-scroll", [](UITextEdit& e, const QVMLNode& n) { e.setAutoScroll(n.valueAs<bool>()); }},
    };
    // The base class's keys are applied first, so the edit's own keys work on a widget that
    // already has its general style.
    UIWidget::onStyleApply(styleName, styleNode);
    readStyleKeys(*this, styleNode, keys);
}
