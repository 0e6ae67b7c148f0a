#pragma once

#include "ui/UIWidget.h"

#include <string>
#include <vector>

class UITextEdit;
using UITextEditPtr = stdext::shared_object_ptr<UITextEdit>;

// A widget for editable text: a cursor, a selection, filtering, a length limit, a masked mode for
// passwords and the clipboard commands. The text is the widget text, so every change raises
// "onTextChange"; the edit lays out every glyph itself to place the cursor, paint the selection,
// find the character under the mouse and scroll a text larger than the widget.
class UITextEdit : public UIWidget
{
public:
    UITextEdit();
    ~UITextEdit() override;

    // a negative position is the end of the text
    void setCursorPos(int pos);
    // one character, from the end to 0 and from 0 to the end
    void moveCursorHorizontally(bool right);
    // there is no vertical movement
    void moveCursorVertically(bool) {}
    // swapped into order first, then an end of -1 is the text end, then both kept in the text
    void setSelection(int start, int end);
    void clearSelection() { setSelection(0, 0); }
    void selectAll() { setSelection(0, static_cast<int>(m_text.length())); }
    // inserts at the cursor, in place of the selection; refused whole when it breaks the maximum
    // length or the valid characters
    void appendText(std::string text);
    void removeCharacter(bool right);
    void del(bool right);
    void paste(const std::string& text);
    // A hidden edit gives nothing to the clipboard: both return "" and change nothing there.
    std::string copy();
    // without a selection the character before the cursor goes
    std::string cut();
    void wrapText();
    void blinkCursor();
    void setTextHidden(bool hidden);
    void setTextVirtualOffset(const Point& offset);

    void setValidCharacters(const std::string& validCharacters) { m_validCharacters = validCharacters; }
    void setMaxLength(uint32 maxLength) { m_maxLength = maxLength; }
    void setEditable(bool editable) { m_editable = editable; }
    void setSelectable(bool selectable) { m_selectable = selectable; }
    void setMultiline(bool multiline) { m_multiline = multiline; }
    void setShiftNavigation(bool enable) { m_shiftNavigation = enable; }
    void setCursorVisible(bool visible) { m_cursorVisible = visible; }
    void setChangeCursorImage(bool enable) { m_changeCursorImage = enable; }
    void setAutoScroll(bool autoScroll) { m_autoScroll = autoScroll; }
    void setSelectionColor(const Color& color) { m_selectionColor = color; }
    void setSelectionBackgroundColor(const Color& color) { m_selectionBackgroundColor = color; }

    // the text as it is shown: asterisks when hidden, wrapped when asked
    std::string getDisplayedText() const;
    std::string getSelection() const;
    // the cursor index for a screen point; -1 for an empty text
    int getTextPos(const Point& pos) const;
    int getCursorPos() const { return m_cursorPos; }
    uint32 getMaxLength() const { return m_maxLength; }
    int getSelectionStart() const { return m_selectionStart; }
    int getSelectionEnd() const { return m_selectionEnd; }
    Color getSelectionColor() const { return m_selectionColor; }
    Color getSelectionBackgroundColor() const { return m_selectionBackgroundColor; }
    Point getTextVirtualOffset() const { return m_textVirtualOffset; }
    Size getTextVirtualSize() const { return m_textVirtualSize; }
    Size getTextTotalSize() const { return m_textTotalSize; }
    bool hasSelection() const { return m_selectionEnd - m_selectionStart > 0; }
    bool isEditable() const { return m_editable; }
    bool isSelectable() const { return m_selectable; }
    bool isCursorVisible() const { return m_cursorVisible; }
    bool isChangingCursorImage() const { return m_changeCursorImage; }
    bool isTextHidden() const { return m_textHidden; }
    bool isShiftNavigation() const { return m_shiftNavigation; }
    bool isMultiline() const { return m_multiline; }
    bool isAutoScroll() const { return m_autoScroll; }

    void drawSelf(Fw::DrawPane drawPane) override;
    void updateText() override;

    void onGeometryChange(const Rect& oldRect, const Rect& newRect) override;
    void onFocusChange(bool focused, Fw::FocusReason reason) override;
    void onHoverChange(bool hovered) override;
    bool onKeyText(const std::string& keyText) override;
    bool onKeyPress(Fw::Key keyCode, int keyboardModifiers, int autoRepeatTicks) override;
    bool onMousePress(const Point& mousePos, Fw::MouseButton button) override;
    bool onMouseMove(const Point& mousePos, const Point& mouseMoved) override;
    bool onDoubleClick(const Point& mousePos) override;
    // raises "onTextAreaUpdate" with the scroll offset, the visible size and the whole size
    virtual void onTextAreaUpdate(const Point& offset, const Size& visibleSize, const Size& totalSize);

protected:
    void onStyleApply(const std::string& styleName, const QVMLNodePtr& styleNode) override;

private:
    int textLength() const { return static_cast<int>(m_text.length()); }
    // the width inside the side paddings, in 64 bits: paddings may lie anywhere in the int range
    int64 visibleWidth() const { return int64(getWidth()) - getPaddingLeft() - getPaddingRight(); }
    // one typed character; Enter in a multi-line edit
    void insertCharacter(char c);
    bool keyPressNoModifier(Fw::Key keyCode);
    bool keyPressCtrl(Fw::Key keyCode);
    bool keyPressShift(Fw::Key keyCode);

    // Lays every glyph out, scrolls to the cursor when asked and auto scroll is on, and tells
    // scripts when the offset or the sizes changed.
    void updateTextArea(bool focusCursor);
    // keeps the cursor glyph in view, as far as the glyphs allow
    void scrollToCursor(const std::vector<Point>& glyphsPositions, int count, const Rect& cursorGlyph);
    void layoutGlyphs(const std::string& text, const std::vector<Point>& glyphsPositions, const Point& alignOffset,
                      const Rect& paddingRect);
    // the glyphs of the text the last completed layout placed
    int drawableGlyphCount() const;
    void drawGlyphs(int begin, int end, const Color& color, bool withBackground);
    void drawCursor(int glyphCount);

    int m_cursorPos = 0;
    Point m_textVirtualOffset;
    Size m_textVirtualSize = Size(-1, -1);
    Size m_textTotalSize = Size(-1, -1);
    int64 m_cursorTicks = 0;
    bool m_textHidden = false;
    bool m_shiftNavigation = false;
    bool m_multiline = false;
    bool m_cursorInRange = true;
    bool m_cursorVisible = true;
    bool m_editable = true;
    bool m_changeCursorImage = true;
    std::string m_validCharacters;
    uint32 m_maxLength = 0;
    bool m_autoScroll = true;
    bool m_selectable = true;
    int m_selectionReference = 0;
    int m_selectionStart = 0;
    int m_selectionEnd = 0;
    Color m_selectionColor = Color::white;
    Color m_selectionBackgroundColor = Color::black;
    // grown to the longest displayed text, never shrunk: typing does not reallocate them
    std::vector<Rect> m_glyphsCoords;
    std::vector<Rect> m_glyphsTextureCoords;
    // the entries that the last completed layout filled
    int m_laidOutGlyphs = 0;
};
