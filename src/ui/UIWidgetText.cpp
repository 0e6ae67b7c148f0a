/*
 * Holds a widget's text, lays it out and draws it. m_text is the text as set, m_drawnText what is
 * measured and drawn, wrapped where that applies. Setters that affect the layout end in
 * updateText, which rebuilds m_drawnText, may resize the widget and marks the cached coordinates
 * stale; drawText refills them when needed. Coloured ranges bypass that cache and are laid out
 * part by part at each draw.
 */
#include "ui/UIWidget.h"

#include "foundation/stdext/math.h"
#include "foundation/stdext/string.h"
#include "graphics/BitmapFont.h"
#include "graphics/FontManager.h"
#include "graphics/Painter.h"
#include "script/LuaInterface.h"
#include "ui/GraphicalApplication.h"
#include "ui/StyleKeys.h"
#include "ui/UITranslator.h"

#include <algorithm>

namespace
{
// the coloured parts are laid out at every draw; one buffer serves every widget (main thread only)
CoordsBuffer s_partCoords;

// a layout property: the text is laid out again
template <typename T> void setLayoutField(UIWidget& widget, T& field, const T& value)
{
    // Stored first, because updateText reads it. There is no check for an equal value, so each
    // call lays the text out again.
    field = value;
    widget.updateText();
}
} // namespace

void UIWidget::setText(const std::string& text, bool dontFireEvent)
{
    std::string newText = text;
    // Before the comparison, so that setting "ok" on an upper-case widget that holds "OK" counts
    // as no change.
    if (m_textOnlyUpperCase) stdext::to_upper(newText);
    if (newText == m_text) return;

    std::string oldText = std::move(m_text);
    m_text = std::move(newText);
    updateText();
    // UIWidget::onTextChange also asks for the repaint, so dontFireEvent leaves that out as well.
    if (!dontFireEvent) onTextChange(m_text, oldText);
}

void UIWidget::setFont(const std::string& fontName)
{
    m_font = g_fonts.getFont(fontName);
    updateText();
    onFontChange(fontName);
}

void UIWidget::setTextAlign(Fw::AlignmentFlag align)
{
    setLayoutField(*this, m_textAlign, align);
}

void UIWidget::setTextOffset(const Point& offset)
{
    setLayoutField(*this, m_textOffset, offset);
}

void UIWidget::setTextWrap(bool textWrap)
{
    setLayoutField(*this, m_textWrap, textWrap);
}

void UIWidget::setTextAutoResize(bool textAutoResize)
{
    // Both flags are set before the one updateText, so no layout sees only half of the change.
    m_textHorizontalAutoResize = textAutoResize;
    m_textVerticalAutoResize = textAutoResize;
    updateText();
}

void UIWidget::setTextHorizontalAutoResize(bool textAutoResize)
{
    setLayoutField(*this, m_textHorizontalAutoResize, textAutoResize);
}

void UIWidget::setTextVerticalAutoResize(bool textAutoResize)
{
    setLayoutField(*this, m_textVerticalAutoResize, textAutoResize);
}

void UIWidget::setTextOnlyUpperCase(bool textOnlyUpperCase)
{
    m_textOnlyUpperCase = textOnlyUpperCase;
    // Runs the current text through setText again to convert it. Switching the option off does not
    // bring lower case back, as m_text holds the converted text.
    setText(m_text);
}

void UIWidget::setMultiColor(bool multiColor)
{
    m_multiColor = multiColor;
    // The ranges go whether the mode is switched on or off, so they have to be set after this
    // call.
    m_multiColorPositions.clear();
    m_multiColorLengths.clear();
    m_multiColorColors.clear();
}

std::string UIWidget::getFont() const
{
    return m_font ? m_font->getName() : std::string();
}

Size UIWidget::getTextSize() const
{
    // Measures the text after wrapping; without a font the size is 0x0.
    return m_font ? m_font->calculateTextRectSize(m_drawnText) : Size(0, 0);
}

void UIWidget::updateText()
{
    const bool hasRect = m_rect.isValid();
    // Wrapping needs a width, so a widget without a valid rect keeps its text unwrapped and takes
    // its size from it below. A width of 200 with an x offset of 10 wraps at 190.
    if (m_textWrap && hasRect && m_font)
        m_drawnText = m_font->wrapText(m_text, m_rect.width() - m_textOffset.x);
    else
        m_drawnText = m_text;

    // With a fixed size only the coordinates need renewing; the rect stays untouched.
    if (hasRect && !m_textHorizontalAutoResize && !m_textVerticalAutoResize) {
        m_textMustRecache = true;
        return;
    }

    resizeToTextBox(getTextSize());
    m_textMustRecache = true;
}

Size UIWidget::resizeToTextBox(const Size& textBox)
{
    // in 64 bits: paddings and offsets from scripts may lie anywhere in the int range
    const int64 boxWidth = int64(textBox.width()) + m_padding.left + m_padding.right + m_textOffset.x;
    const int64 boxHeight = int64(textBox.height()) + m_padding.top + m_padding.bottom + m_textOffset.y;
    const int width = m_rect.width();
    const int height = m_rect.height();
    // With wrapping on, horizontal auto resize is ignored, since the lines were broken to fit the
    // present width. A text of 80x14 with paddings of 4 makes a box of 88x22; a wrapped widget 60
    // wide stays 60 and only its height may follow the box.
    const int64 newWidth = width <= 0 || (m_textHorizontalAutoResize && !m_textWrap) ? boxWidth : width;
    const int64 newHeight = height <= 0 || m_textVerticalAutoResize ? boxHeight : height;
    setRect(clampedResize(m_rect, newWidth, newHeight));
    // The box with paddings and offset, even where the widget kept its own size.
    return Size(stdext::clamp_to_int(boxWidth), stdext::clamp_to_int(boxHeight));
}

void UIWidget::onTextChange(const std::string& text, const std::string& oldText)
{
    g_app.repaint();
    callLuaField("onTextChange", text, oldText);
}

void UIWidget::onFontChange(const std::string& font)
{
    callLuaField("onFontChange", font);
}

void UIWidget::drawText(const Rect& screenRect)
{
    // A fully transparent base colour hides the coloured ranges too.
    if (m_drawnText.empty() || m_color.a() == 0 || !m_font) return;

    // The offset moves the left and top edges only, so the area shrinks: 0 to 99 with an offset of
    // 5 becomes 5 to 99, and the text is aligned within that.
    const Rect textRect =
        clampedRect(int64(screenRect.left()) + m_textOffset.x, int64(screenRect.top()) + m_textOffset.y,
                    screenRect.right(), screenRect.bottom());
    if (screenRect != m_textCachedScreenCoords || m_textMustRecache) {
        m_textCachedScreenCoords = screenRect;
        m_textMustRecache = false;
        m_textCoordsBuffer.clear();
        m_font->fillTextCoords(m_textCoordsBuffer, m_drawnText, textRect, m_textAlign);
    }

    const TexturePtr& texture = m_font->getTexture();
    if (!texture) return;
    if (!m_multiColor || m_multiColorColors.empty()) {
        g_painter->setColor(m_color);
        g_painter->drawTextureCoords(m_textCoordsBuffer, texture);
        return;
    }

    // ranges from scripts are cut to the drawn text; a range starting inside the previous one
    // starts at its end
    const int64 length = int64(m_drawnText.size());
    // Scripts may fill the three lists unevenly; the shortest one decides, so no index runs past
    // an end.
    const size_t ranges =
        std::min({m_multiColorPositions.size(), m_multiColorLengths.size(), m_multiColorColors.size()});
    const auto drawPart = [&](int64 start, int64 end, const Color& color) {
        if (end <= start) return;
        // Still holds the last part drawn, perhaps by another widget.
        s_partCoords.clear();
        m_font->fillTextCoords(s_partCoords, m_drawnText, textRect, m_textAlign, int(start), int(end - start));
        g_painter->setColor(color);
        g_painter->drawTextureCoords(s_partCoords, texture);
    };
    // The end of what has been drawn. Ten characters with ranges (2, 3) and (4, 4) give 0 to 2 in
    // the base colour, 2 to 5 in the first, 5 to 9 in the second, whose start moved from 4 to 5,
    // and 9 to 10 in the base colour again.
    int64 position = 0;
    for (size_t i = 0; i < ranges; ++i) {
        // std::clamp needs position <= length, which holds because end is cut to length below.
        const int64 start = std::clamp<int64>(m_multiColorPositions[i], position, length);
        const int64 end = std::min<int64>(start + std::max(m_multiColorLengths[i], 0), length);
        drawPart(position, start, m_color);
        drawPart(start, end, m_multiColorColors[i]);
        position = end;
    }
    drawPart(position, length, m_color);
}

// Keys are compared exactly and applied in their order; other tags belong to other readers.
void UIWidget::readTextStyle(const QVMLNodePtr& styleNode)
{
    // The keys go through the setters, so one style may lay the text out several times.
    static const StyleKeys<UIWidget> keys = {
        {"text", [](UIWidget& w, const QVMLNode& n) { w.setText(n.valueAs<std::string>()); }},
        {"text-align",
         [](UIWidget& w, const QVMLNode& n) { w.setTextAlign(Fw::parseAlignment(n.valueAs<std::string>())); }},
        {"text-offset", [](UIWidget& w, const QVMLNode& n) { w.setTextOffset(n.valueAs<Point>()); }},
        {"text-wrap", [](UIWidget& w, const QVMLNode& n) { w.setTextWrap(n.valueAs<bool>()); }},
        {"text-auto-resize", [](UIWidget& w, const QVMLNode& n) { w.setTextAutoResize(n.valueAs<bool>()); }},
        {"text-horizontal-auto-resize",
         [](UIWidget& w, const QVMLNode& n) { w.setTextHorizontalAutoResize(n.valueAs<bool>()); }},
        {"text-vertical-auto-resize",
         [](UIWidget& w, const QVMLNode& n) { w.setTextVerticalAutoResize(n.valueAs<bool>()); }},
        {"text-only-upper-case", [](UIWidget& w, const QVMLNode& n) { w.setTextOnlyUpperCase(n.valueAs<bool>()); }},
        {"font", [](UIWidget& w, const QVMLNode& n) { w.setFont(n.valueAs<std::string>()); }},
    };
    readStyleKeys(*this, styleNode, keys);
}
