#pragma once

#include "foundation/Rect.h"
#include "foundation/Size.h"
#include "graphics/CoordsBuffer.h"
#include "graphics/GraphicsDeclarations.h"

#include <optional>
#include <string>

// A text drawn every frame at a place that rarely changes (names, static and animated texts): it
// keeps the glyph coordinates of its last layout and lays out again only after a change of
// text, font or rect, so a draw is one painter call. The text is centred in the rect. Its size
// is measured when first asked for: most creatures' names are never drawn.
class CachedText
{
public:
    // In the default font of g_fonts.
    CachedText();
    // as if the font were set after the default one
    explicit CachedText(const BitmapFontPtr& font);

    void draw(const Rect& rect);
    // Line breaks and hyphens so that it fits maxWidth; nothing without a font.
    void wrapText(int maxWidth);

    void setText(const std::string& text);
    // Without a font nothing is measured or drawn.
    void setFont(const BitmapFontPtr& font);

    const std::string& getText() const { return m_text; }
    const BitmapFontPtr& getFont() const { return m_font; }
    // The text box in the font; -1 x -1 before there was a font to measure with.
    const Size& getTextSize() const;

private:
    void update();

    std::string m_text;
    mutable Size m_textSize;
    // set only while there is a font to measure with
    mutable bool m_textSizeMustMeasure = false;
    bool m_textMustRecache = true;
    // made at the first draw
    std::optional<CoordsBuffer> m_textCoordsBuffer;
    Rect m_textCachedScreenCoords;
    BitmapFontPtr m_font;
};
