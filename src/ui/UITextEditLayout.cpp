/*
 * Lays out the displayed text as one screen rectangle and one texture rectangle per byte, then
 * paints the text and finds the character under a point from those stored rectangles.
 * updateTextArea drives the layout: it fetches glyph positions, settles the scroll offset, has
 * layoutGlyphs fill the entries and then notifies scripts. drawSelf, drawCursor and getTextPos
 * read the entries without computing positions again, so a new scroll offset or text shows
 * properly only after another layout. drawableGlyphCount bounds what they may read, and an invalid
 * rectangle marks a glyph that is out of view.
 */
#include "ui/UITextEdit.h"

#include "foundation/Clock.h"
#include "graphics/BitmapFont.h"
#include "graphics/Painter.h"
#include "script/LuaInterface.h"
#include "ui/GraphicalApplication.h"

#include <algorithm>

namespace
{
// the cursor's blink: shown up to this, hidden up to the next, then a new cycle
constexpr int32 CursorShownMillis = 333;
constexpr int32 CursorCycleMillis = 665;

using Rect64 = TRect<int64>;

// Edges are inclusive, and for upright rectangles two opposite corners inside mean the whole glyph
// is inside.
bool containsGlyph(const Rect& area, const Rect& glyph)
{
    return area.contains(glyph.topLeft()) && area.contains(glyph.bottomRight());
}

// the part of the text in view from the scroll offset
Rect visibleArea(const Point& offset, int64 width, int64 height)
{
    // Inclusive edges: offset 10 with width 100 covers 10 to 109. The 64-bit width keeps the sum
    // from overflowing before it is clamped.
    return clampedRect(offset.x, offset.y, offset.x + width - 1, offset.y + height - 1);
}

Rect64 rect64(const Rect& rect)
{
    return Rect64(TPoint<int64>(rect.left(), rect.top()), TPoint<int64>(rect.right(), rect.bottom()));
}
} // namespace

std::string UITextEdit::getDisplayedText() const
{
    // One asterisk replaces each byte, so cursor and selection indexes mean the same in the masked
    // text.
    std::string text = m_textHidden ? std::string(m_text.length(), '*') : m_text;
    if (m_textWrap && getRect().isValid()) text = m_font->wrapText(text, getPaddingRect().width() - m_textOffset.x);
    return text;
}

// The order matters: auto resize can change the padding rect, the scroll offset depends on that
// rect, and the glyph entries depend on both.
void UITextEdit::updateTextArea(bool focusCursor)
{
    m_drawnText = getDisplayedText();
    const std::string& text = m_drawnText;
    const int count = static_cast<int>(text.length());
    // Without a valid rect only m_drawnText is renewed; offset, sizes and glyph entries stay as
    // the last layout left them.
    if (!getRect().isValid()) return;

    Size textBoxSize;
    const std::vector<Point>* positions = &m_font->calculateGlyphsPositions(text, m_textAlign, &textBoxSize);
    if (m_textHorizontalAutoResize || m_textVerticalAutoResize) {
        // from here on the text box counts the paddings and the offset too
        textBoxSize = resizeToTextBox(textBoxSize);
        // the positions live in a buffer every layout shares, and the resize may have used it
        positions = &m_font->calculateGlyphsPositions(text, m_textAlign);
    }
    const std::vector<Point>& glyphsPositions = *positions;

    // Entries past count may hold glyphs of a longer, earlier text, so readers must stop at
    // m_laidOutGlyphs and not at the vector size.
    if (m_glyphsCoords.size() < size_t(count)) {
        m_glyphsCoords.resize(size_t(count));
        m_glyphsTextureCoords.resize(size_t(count));
    }

    const Rect paddingRect = getPaddingRect();
    const Point oldOffset = m_textVirtualOffset;
    // An axis on which the whole text fits is never left scrolled, even with auto scroll off. Text
    // 80 wide in a 100 wide area goes back to x 0.
    if (textBoxSize.width() <= paddingRect.width()) m_textVirtualOffset.x = 0;
    if (textBoxSize.height() <= paddingRect.height()) m_textVirtualOffset.y = 0;

    // the glyph before the cursor, never past the displayed text
    const int cursorGlyphIndex = std::min(m_cursorPos, count) - 1;
    Rect cursorGlyph;
    if (cursorGlyphIndex >= 0) {
        // Through uint8, because a plain char may be signed and a byte above 127 would index the
        // size table negatively.
        const uint8 c = static_cast<uint8>(text[size_t(cursorGlyphIndex)]);
        cursorGlyph = Rect(glyphsPositions[size_t(cursorGlyphIndex)], m_font->getGlyphsSize()[c]);
    }

    m_cursorInRange = false;
    if (focusCursor && m_autoScroll) {
        if (cursorGlyphIndex < 0) {
            // With the cursor before the first glyph, following it means going back to the start
            // of the text.
            m_textVirtualOffset = Point(0, 0);
        } else {
            const Rect visible = visibleArea(m_textVirtualOffset, visibleWidth(), getHeight());
            // Scrolls only when the glyph is not wholly in view, so moving the cursor inside the
            // view does not shift the text.
            if (!containsGlyph(visible, cursorGlyph)) scrollToCursor(glyphsPositions, count, cursorGlyph);
        }
        m_cursorInRange = true;
    } else if (cursorGlyphIndex < 0) {
        // Position 0 needs no test: drawCursor puts that cursor at the padding corner, whatever
        // the scroll offset is.
        m_cursorInRange = true;
    } else {
        // twice the left padding, as scripts have always measured it
        const Rect visible = visibleArea(m_textVirtualOffset, visibleWidth() - getPaddingLeft(), getHeight());
        m_cursorInRange = containsGlyph(visible, cursorGlyph);
    }

    bool changed = m_textVirtualOffset != oldOffset;
    if (m_textVirtualSize != paddingRect.size()) {
        m_textVirtualSize = paddingRect.size();
        changed = true;
    }
    // The total is never below the visible size: text 40 wide in a 100 wide view reports 100,
    // which leaves nothing to scroll.
    const Size totalSize(std::max(textBoxSize.width(), m_textVirtualSize.width()),
                         std::max(textBoxSize.height(), m_textVirtualSize.height()));
    if (m_textTotalSize != totalSize) {
        m_textTotalSize = totalSize;
        changed = true;
    }

    const Point alignOffset = BitmapFont::alignmentOffset(m_textAlign, textBoxSize, paddingRect.size());
    layoutGlyphs(text, glyphsPositions, alignOffset, paddingRect);

    // Last, so that a script handler runs when offset, sizes and glyph entries already agree.
    if (changed) onTextAreaUpdate(m_textVirtualOffset, m_textVirtualSize, m_textTotalSize);
    g_app.repaint();
}

// The new offset is the start of a glyph, so the view does not begin in the middle of one. With no
// spacing, a cursor glyph ending at 250 and a visible width of 100 need at least 150; glyphs every
// 8 pixels give 152. A cursor glyph ending at 40 needs only 0, so the view returns to the line
// start. If no glyph reaches both minimums, the offset stays.
void UITextEdit::scrollToCursor(const std::vector<Point>& glyphsPositions, int count, const Rect& cursorGlyph)
{
    const int64 wantedX = std::max<int64>(0, cursorGlyph.right() - visibleWidth());
    const int64 wantedY = std::max<int64>(0, int64(cursorGlyph.bottom()) - getHeight());
    const Size& spacing = m_font->getGlyphSpacing();
    const int yOffset = m_font->getYOffset();
    for (int i = 0; i < count; ++i) {
        const Point& position = glyphsPositions[size_t(i)];
        // Raised to 0 so that the first glyph still qualifies when the minimum is 0 and the
        // spacing would make it negative.
        const int x = std::max(0, position.x - spacing.width());
        const int y = std::max(0, position.y - yOffset - spacing.height());
        if (x >= wantedX && y >= wantedY) {
            m_textVirtualOffset = Point(position.x, position.y - yOffset);
            return;
        }
    }
}

void UITextEdit::layoutGlyphs(const std::string& text, const std::vector<Point>& glyphsPositions,
                              const Point& alignOffset, const Rect& paddingRect)
{
    const Rect* textureCoords = m_font->getGlyphsTextureCoords();
    const Size* glyphsSize = m_font->getGlyphsSize();
    const Point& offset = m_textVirtualOffset;
    // in 64 bits: the padding rect, the scroll offset and the alignment may lie anywhere in the
    // int range; what is kept lies inside the padding rect
    const Rect64 area = rect64(paddingRect);
    // Maps the first visible text pixel to the corner of the padding rect: area left 50 and offset
    // 13 give a shift of 37, and 13 lands on 50.
    const TPoint<int64> toScreen(area.left() - offset.x, area.top() - offset.y);
    const int count = static_cast<int>(text.length());
    // nothing is drawn from the entries of a layout that did not finish
    m_laidOutGlyphs = 0;
    for (int i = 0; i < count; ++i) {
        Rect& glyphScreen = m_glyphsCoords[size_t(i)];
        Rect& glyphTexture = m_glyphsTextureCoords[size_t(i)];
        // Blank entries first: every skip below then leaves an invalid rectangle, which drawing
        // and hit testing pass over.
        glyphScreen = Rect();
        glyphTexture = Rect();
        const uint8 c = static_cast<uint8>(text[size_t(i)]);
        if (c < 32 && c != '\n') continue;

        const Point& position = glyphsPositions[size_t(i)];
        Rect64 screen(int64(position.x) + alignOffset.x, int64(position.y) + alignOffset.y,
                      TSize<int64>(glyphsSize[c].width(), glyphsSize[c].height()));
        Rect texture = textureCoords[c];
        // scrolled out above or to the left
        if (screen.bottom() < offset.y || screen.right() < offset.x) continue;
        if (screen.top() < offset.y) {
            texture.setTop(texture.top() + int(offset.y - screen.top()));
            screen.setTop(offset.y);
        }
        // Screen and texture lose the same number of columns, so the rest is not stretched. A
        // glyph from 10 to 17 with offset 13 loses 3 on the left of both.
        if (screen.left() < offset.x) {
            texture.setLeft(texture.left() + int(offset.x - screen.left()));
            screen.setLeft(offset.x);
        }
        screen.translate(toScreen);
        if (!area.isValid() || !screen.isValid() || !area.intersects(screen)) continue;
        // Only bottom and right need cutting here; the cuts at the scroll offset already put top
        // and left inside the area.
        if (screen.bottom() > area.bottom()) {
            texture.setBottom(texture.bottom() - int(screen.bottom() - area.bottom()));
            screen.setBottom(area.bottom());
        }
        if (screen.right() > area.right()) {
            texture.setRight(texture.right() - int(screen.right() - area.right()));
            screen.setRight(area.right());
        }
        glyphScreen = clampedRect(screen.left(), screen.top(), screen.right(), screen.bottom());
        glyphTexture = texture;
    }
    m_laidOutGlyphs = count;
}

void UITextEdit::onTextAreaUpdate(const Point& offset, const Size& visibleSize, const Size& totalSize)
{
    callLuaField("onTextAreaUpdate", offset, visibleSize, totalSize);
}

// The text may have changed since the last layout: 10 entries with 6 characters left give 6, and
// 10 entries with 12 characters give 10.
int UITextEdit::drawableGlyphCount() const
{
    return std::min(textLength(), m_laidOutGlyphs);
}

void UITextEdit::drawSelf(Fw::DrawPane drawPane)
{
    if (!(drawPane & Fw::ForegroundPane)) return;
    // the border under the image and the icon, unlike other widgets
    const Rect rect = getRect();
    drawBackground(rect);
    drawBorder(rect);
    drawIcon(rect);
    if (!m_font->getTexture()) return;

    const int glyphCount = drawableGlyphCount();
    if (!hasSelection()) {
        drawGlyphs(0, glyphCount, getColor(), false);
    } else {
        // Clamped ends keep the three runs adjoining and inside the entries. Selection 3 to 6 of
        // 10 glyphs draws 0 to 2, 3 to 5 and 6 to 9.
        const int start = std::min(m_selectionStart, glyphCount);
        const int end = std::min(m_selectionEnd, glyphCount);
        drawGlyphs(0, start, getColor(), false);
        drawGlyphs(start, end, m_selectionColor, true);
        drawGlyphs(end, glyphCount, getColor(), false);
    }
    drawCursor(glyphCount);
    g_painter->setColor(Color::white);
}

void UITextEdit::drawGlyphs(int begin, int end, const Color& color, bool withBackground)
{
    // Transparent glyphs are skipped only without a background, since a selection must still paint
    // its rectangles.
    if (begin >= end || (!withBackground && color.a() == 0)) return;
    const TexturePtr& texture = m_font->getTexture();
    if (!withBackground) g_painter->setColor(color);
    for (int i = begin; i < end; ++i) {
        const Rect& screen = m_glyphsCoords[size_t(i)];
        // scrolled out or cut away: nothing to draw
        if (!screen.isValid()) continue;
        if (withBackground) {
            g_painter->setColor(m_selectionBackgroundColor);
            g_painter->drawFilledRect(screen);
            g_painter->setColor(color);
        }
        g_painter->drawTexturedRect(screen, texture, m_glyphsTextureCoords[size_t(i)]);
    }
}

void UITextEdit::drawCursor(int glyphCount)
{
    if (!isExplicitlyEnabled() || !m_cursorVisible || !m_cursorInRange || !isActive() || m_cursorPos < 0) return;
    // Unsigned 32-bit subtraction stays right when the counter wraps: from 4294967290 to 4 is 10
    // milliseconds.
    const int32 elapsed =
        static_cast<int32>(static_cast<uint32>(g_clock.millis()) - static_cast<uint32>(m_cursorTicks));
    // This frame only restarts the cycle; the cursor shows again on the next one.
    if (elapsed > CursorCycleMillis) {
        m_cursorTicks = g_clock.millis();
        return;
    }
    if (elapsed > CursorShownMillis) return;

    TPoint<int64> topLeft;
    if (m_cursorPos == 0) {
        topLeft = TPoint<int64>(int64(getX()) + getPaddingLeft(), int64(getY()) + getPaddingTop());
    } else {
        // no entry, or one scrolled out of sight: there is nowhere to draw it
        if (m_cursorPos > glyphCount) return;
        // The cursor stands on the right edge of the glyph before it: position 3 reads entry 2.
        const Rect& glyph = m_glyphsCoords[size_t(m_cursorPos - 1)];
        if (!glyph.isValid()) return;
        topLeft = TPoint<int64>(glyph.right(), glyph.top());
    }
    const bool inSelection = hasSelection() && m_selectionStart <= m_cursorPos && m_cursorPos <= m_selectionEnd;
    g_painter->setColor(inSelection ? m_selectionColor : getColor());
    g_painter->drawFilledRect(clampedRect(topLeft.x, topLeft.y, topLeft.x, topLeft.y + m_font->getGlyphHeight() - 1));
}

// A point on a glyph gives the index before it. Right of a glyph the candidate is the next index
// and the search goes on, so a click past a single row of three glyphs ends at 3.
int UITextEdit::getTextPos(const Point& pos) const
{
    const int glyphCount = drawableGlyphCount();
    const Size& spacing = m_font->getGlyphSpacing();
    const int yOffset = m_font->getYOffset();
    int candidate = -1;
    Rect firstGlyph;
    int lastBottom = -1;
    for (int i = 0; i < glyphCount; ++i) {
        const Rect& glyph = m_glyphsCoords[size_t(i)];
        if (!glyph.isValid()) continue;
        if (!firstGlyph.isValid()) firstGlyph = glyph;
        // before the tests: a point beside the glyph that ends the search is not below the text
        lastBottom = glyph.bottom();
        Rect clickArea = glyph;
        clickArea.setLeft(glyph.left() - spacing.width() - 1);
        clickArea.setTop(glyph.top() - yOffset - spacing.height());
        if (clickArea.contains(pos)) {
            candidate = i;
            break;
        }
        if (pos.y >= clickArea.top() && pos.y <= glyph.bottom()) {
            if (pos.x <= clickArea.left()) {
                candidate = i;
                break;
            }
            if (pos.x >= glyph.right()) candidate = i + 1;
        }
    }
    if (m_text.empty()) return candidate;
    // Points above or below the text override the candidate with the start or the end.
    if (pos.y < firstGlyph.top()) return 0;
    if (pos.y > lastBottom) return textLength();
    return candidate;
}
