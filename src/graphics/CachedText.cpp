/*
 * Keeps a text's laid-out glyph rects between draws and its measured size between queries. Changes
 * to text or font only mark both as stale through update; draw and getTextSize redo the work when
 * next asked.
 */
#include "graphics/CachedText.h"

#include "graphics/BitmapFont.h"
#include "graphics/FontManager.h"
#include "graphics/Painter.h"

CachedText::CachedText() : m_font(g_fonts.getDefaultFont()) {}

CachedText::CachedText(const BitmapFontPtr& font) : m_font(font)
{
    update();
}

void CachedText::draw(const Rect& rect)
{
    if (!m_font) return;
    // The cached rects are in screen coordinates, so a moved rect needs a new layout just as a
    // resized one does.
    if (m_textMustRecache || m_textCachedScreenCoords != rect) {
        m_textMustRecache = false;
        m_textCachedScreenCoords = rect;
        if (!m_textCoordsBuffer) m_textCoordsBuffer.emplace();
        m_textCoordsBuffer->clear();
        m_font->fillTextCoords(*m_textCoordsBuffer, m_text, rect, Fw::AlignCenter, 0, -1);
    }
    if (m_font->getTexture() && g_painter) g_painter->drawTextureCoords(*m_textCoordsBuffer, m_font->getTexture());
}

void CachedText::wrapText(int maxWidth)
{
    if (!m_font) return;
    // The wrapped text replaces the stored one, so wrapping again at a larger width keeps the
    // earlier breaks.
    m_text = m_font->wrapText(m_text, maxWidth);
    update();
}

void CachedText::setText(const std::string& text)
{
    m_text = text;
    update();
}

void CachedText::setFont(const BitmapFontPtr& font)
{
    // without a font the size stays as the last one measured it
    if (!font) getTextSize();
    m_font = font;
    update();
}

const Size& CachedText::getTextSize() const
{
    if (m_textSizeMustMeasure) {
        m_textSize = m_font->calculateTextRectSize(m_text);
        m_textSizeMustMeasure = false;
    }
    return m_textSize;
}

void CachedText::update()
{
    // Raised only with a font, because getTextSize goes through m_font whenever this flag is set.
    if (m_font) m_textSizeMustMeasure = true;
    m_textMustRecache = true;
}
