#pragma once

#include "foundation/Const.h"
#include "foundation/Image.h"
#include "foundation/Point.h"
#include "foundation/Rect.h"
#include "foundation/Size.h"
#include "foundation/qvml/QVMLNode.h"
#include "graphics/Texture.h"

#include <array>
#include <string>
#include <vector>

// A font drawn from one texture: a grid of glyph cells for the bytes from the first glyph up to
// 255. Each byte of a text is one glyph; byte 10 breaks the line, other bytes below 32 take no
// room and draw nothing. Main thread only: layouts go into buffers shared by all fonts.
class BitmapFont : public stdext::shared_object
{
public:
    explicit BitmapFont(const std::string& name) : m_name(name) {}

    // Reads a "Font" node; throws stdext::exception for a missing or bad key, a glyph sheet that
    // does not load or is narrower than one cell. Nothing is logged here: the caller reports.
    void load(const QVMLNodePtr& fontNode);

    // The top left of each byte's glyph inside the text box, one per byte. The buffer is shared
    // by all fonts and overwritten by the next call; it only grows, so entries past the text are
    // stale.
    const std::vector<Point>& calculateGlyphsPositions(const std::string& text,
                                                       Fw::AlignmentFlag align = Fw::AlignTopLeft,
                                                       Size* textBoxSize = nullptr) const;
    // Where a text box of that size sits inside an area by the alignment, from the area's corner.
    static Point alignmentOffset(Fw::AlignmentFlag align, const Size& textBoxSize, const Size& area);
    // The text box laid out from the top left; an empty text is (0, glyph height).
    Size calculateTextRectSize(const std::string& text) const;
    // Appends the screen and texture rects of bytes startIndex .. startIndex + length - 1 (to the
    // end for a negative length), laid out inside screenCoords and cut at its edges.
    void fillTextCoords(CoordsBuffer& coords, const std::string& text, const Rect& screenCoords,
                        Fw::AlignmentFlag align = Fw::AlignTopLeft, int startIndex = 0, int length = -1) const;
    // Through g_painter, with a coords buffer shared by all fonts.
    void drawText(const std::string& text, const Rect& screenCoords, Fw::AlignmentFlag align = Fw::AlignTopLeft) const;
    // Line breaks between words, and hyphens inside words wider than maxWidth, so that no line is
    // wider than maxWidth where that can be helped.
    std::string wrapText(const std::string& text, int maxWidth) const;

    const std::string& getName() const { return m_name; }
    int getGlyphHeight() const { return m_glyphHeight; }
    int getFirstGlyph() const { return m_firstGlyph; }
    int getYOffset() const { return m_yOffset; }
    const Size& getGlyphSpacing() const { return m_glyphSpacing; }
    const TexturePtr& getTexture() const { return m_texture; }
    const Rect* getGlyphsTextureCoords() const { return m_glyphsTextureCoords.data(); }
    const Size* getGlyphsSize() const { return m_glyphsSize.data(); }

private:
    // Widths of the glyphs from the first one, one past each cell's rightmost visible column.
    void measureGlyphs(const ImagePtr& image, const Size& glyphSize);

    std::string m_name;
    // never-loaded fonts (the "emptyfont" placeholder) measure zero
    int m_glyphHeight = 0;
    int m_firstGlyph = 0;
    int m_yOffset = 0;
    Size m_glyphSpacing;
    TexturePtr m_texture;
    std::array<Rect, 256> m_glyphsTextureCoords;
    std::array<Size, 256> m_glyphsSize;
};
