#include "graphics/BitmapFont.h"

#include "foundation/PngCodec.h"
#include "foundation/ResourceManager.h"
#include "foundation/qvml/QVMLException.h"
#include "foundation/stdext/format.h"
#include "foundation/stdext/math.h"
#include "foundation/stdext/string.h"
#include "graphics/CoordsBuffer.h"
#include "graphics/Painter.h"
#include "graphics/TextureManager.h"

#include <algorithm>
#include <utility>

namespace
{

// No cell, glyph or gap of a font that can load is larger than the largest image we read; the
// bound keeps a hostile file from overflowing the layout's sums.
constexpr int MaxMeasure = int(ApngMaxSide);

constexpr uint8 LineBreak = '\n';
constexpr uint8 FirstPrintable = 32;

// The layouts of every font, grown to the longest text seen and never shrunk.
std::vector<Point> s_glyphsPositions(1);
std::vector<int> s_lineWidths(1);
CoordsBuffer s_drawCoords;

} // namespace

void BitmapFont::load(const QVMLNodePtr& fontNode)
{
    const QVMLNodePtr textureNode = fontNode->at("texture");
    const std::string textureFile = stdext::resolve_path(textureNode->valueAs<std::string>(), textureNode->source());
    const Size glyphSize = fontNode->childValueAs<Size>("glyph-size");
    const int glyphHeight = fontNode->childValueAs<int>("height");
    const int yOffset = fontNode->childValueAs<int>("y-offset", 0);
    const int firstGlyph = fontNode->childValueAs<int>("first-glyph", 32);
    const Size spacing = fontNode->childValueAs<Size>("spacing", Size(0, 0));
    const int spaceWidth = fontNode->childValueAs<int>("space-width", glyphSize.width());
    const QVMLNodePtr fixedWidthNode = fontNode->get("fixed-glyph-width");
    const int fixedGlyphWidth = fixedWidthNode ? fixedWidthNode->valueAs<int>() : 0;

    const auto fail = [&](const std::string& key, const std::string& what) {
        throw QVMLException(*fontNode->at(key), stdext::format("%s %s", key, what));
    };
    // the cell is divided by and indexes the 256-entry tables: checked before anything is read
    if (glyphSize.width() <= 0 || glyphSize.height() <= 0) fail("glyph-size", "must be positive");
    if (firstGlyph < 0 || firstGlyph > 255) fail("first-glyph", "must be 0 to 255");
    const std::pair<const char*, int> measures[] = {
        {"glyph-size", glyphSize.width()}, {"glyph-size", glyphSize.height()},
        {"height", glyphHeight},           {"y-offset", yOffset},
        {"spacing", spacing.width()},      {"spacing", spacing.height()},
        {"space-width", spaceWidth},       {"fixed-glyph-width", fixedGlyphWidth}};
    for (const auto& [key, value] : measures)
        if (value < -MaxMeasure || value > MaxMeasure) fail(key, stdext::format("is beyond %d pixels", MaxMeasure));

    // Read here first, so a sheet that does not load fails with one message, ours, and the
    // texture cache is only asked for sheets that are images.
    const ImagePtr image = Image::loadPNG(g_resources.guessFilePath(textureFile, "png"));
    if (!image) throw QVMLException(*textureNode, stdext::format("'%s' is not a PNG image", textureFile));
    TexturePtr texture = g_textures.getTexture(textureFile);
    // a sheet the driver cannot hold keeps its name but has no size
    if (!texture || texture->getId() == 0 || texture->getWidth() <= 0)
        throw QVMLException(*textureNode, stdext::format("the glyph sheet '%s' did not load", textureFile));
    if (std::min(texture->getWidth(), image->getWidth()) < glyphSize.width())
        fail("glyph-size", stdext::format("is wider than the glyph sheet '%s'", textureFile));

    m_glyphHeight = glyphHeight;
    m_firstGlyph = firstGlyph;
    m_yOffset = yOffset;
    m_glyphSpacing = spacing;
    m_texture = std::move(texture);

    if (fixedWidthNode) {
        for (int i = m_firstGlyph; i < 256; ++i)
            m_glyphsSize[i] = Size(fixedGlyphWidth, m_glyphHeight);
    } else {
        measureGlyphs(image, glyphSize);
    }

    m_glyphsSize[127].setWidth(1);
    m_glyphsSize[LineBreak] = Size(1, m_glyphHeight);
    m_glyphsSize[32].setWidth(spaceWidth);
    m_glyphsSize[160].setWidth(spaceWidth);

    // a glyph's texture rect is its own width and the glyph height, not the whole cell
    const int columns = m_texture->getWidth() / glyphSize.width();
    for (int i = m_firstGlyph; i < 256; ++i) {
        const int k = i - m_firstGlyph;
        const Point cell((k % columns) * glyphSize.width(), (k / columns) * glyphSize.height());
        m_glyphsTextureCoords[i] = Rect(cell, Size(m_glyphsSize[i].width(), m_glyphHeight));
    }
}

void BitmapFont::measureGlyphs(const ImagePtr& image, const Size& glyphSize)
{
    const int imageWidth = image->getWidth(), imageHeight = image->getHeight();
    const int cellWidth = glyphSize.width(), cellHeight = glyphSize.height();
    const int columns = imageWidth / cellWidth;
    const int bpp = image->getBpp();
    // an image without an alpha channel shows every pixel
    const int alpha = bpp == 4 ? 3 : bpp == 2 ? 1 : -1;
    const uint8* pixels = image->getPixels().data();
    const auto columnVisible = [&](int x, int top) {
        if (alpha < 0) return m_glyphHeight > 0;
        for (int y = top; y < top + m_glyphHeight; ++y)
            if (pixels[(size_t(y) * imageWidth + x) * bpp + alpha] != 0) return true;
        return false;
    };

    for (int i = m_firstGlyph; i < 256; ++i) {
        const int k = i - m_firstGlyph;
        const int x = (k % columns) * cellWidth, y = (k / columns) * cellHeight;
        // a cell without a visible pixel keeps the whole cell width
        int width = cellWidth;
        if (x + cellWidth - 1 < imageWidth && y + m_glyphHeight - 1 < imageHeight) {
            for (int column = x + cellWidth - 1; column >= x; --column) {
                if (columnVisible(column, y)) {
                    width = column - x + 1;
                    break;
                }
            }
        }
        m_glyphsSize[i] = Size(width, m_glyphHeight);
    }
}

const std::vector<Point>& BitmapFont::calculateGlyphsPositions(const std::string& text, Fw::AlignmentFlag align,
                                                               Size* textBoxSize) const
{
    const size_t length = text.size();
    if (length == 0) {
        if (textBoxSize) *textBoxSize = Size(0, m_glyphHeight);
        return s_glyphsPositions;
    }
    if (s_glyphsPositions.size() < length) s_glyphsPositions.resize(length);

    const auto glyph = [&](size_t i) { return uint8(text[i]); };
    int widest = 0;
    if ((align & Fw::AlignRight) || (align & Fw::AlignHorizontalCenter) || textBoxSize) {
        size_t line = 0;
        s_lineWidths[0] = 0;
        for (size_t i = 0; i < length; ++i) {
            const uint8 c = glyph(i);
            if (c == LineBreak) {
                if (s_lineWidths.size() <= ++line) s_lineWidths.resize(line + 1);
                s_lineWidths[line] = 0;
            } else if (c >= FirstPrintable) {
                s_lineWidths[line] += m_glyphsSize[c].width();
                // no gap after a line's last glyph
                if (i + 1 < length && glyph(i + 1) != LineBreak) s_lineWidths[line] += m_glyphSpacing.width();
            }
            widest = std::max(widest, s_lineWidths[line]);
        }
    }

    Point pen(0, m_yOffset);
    size_t line = 0;
    for (size_t i = 0; i < length; ++i) {
        const uint8 c = glyph(i);
        if (c == LineBreak || i == 0) {
            if (c == LineBreak) {
                pen.y += m_glyphHeight + m_glyphSpacing.height();
                ++line;
            }
            if (align & Fw::AlignRight)
                pen.x = widest - s_lineWidths[line];
            else if (align & Fw::AlignHorizontalCenter)
                pen.x = (widest - s_lineWidths[line]) / 2;
            else
                pen.x = 0;
        }
        s_glyphsPositions[i] = pen;
        if (c >= FirstPrintable) pen.x += m_glyphsSize[c].width() + m_glyphSpacing.width();
    }

    if (textBoxSize) *textBoxSize = Size(widest, pen.y + m_glyphHeight);
    return s_glyphsPositions;
}

Point BitmapFont::alignmentOffset(Fw::AlignmentFlag align, const Size& textBoxSize, const Size& area)
{
    // in 64 bits: a widget's paddings can make either size reach the ends of the int range
    const int64 roomY = int64(area.height()) - textBoxSize.height();
    const int64 roomX = int64(area.width()) - textBoxSize.width();
    Point offset;
    if (align & Fw::AlignBottom)
        offset.y = stdext::clamp_to_int(roomY);
    else if (align & Fw::AlignVerticalCenter)
        offset.y = stdext::clamp_to_int(roomY / 2);
    if (align & Fw::AlignRight)
        offset.x = stdext::clamp_to_int(roomX);
    else if (align & Fw::AlignHorizontalCenter)
        offset.x = stdext::clamp_to_int(roomX / 2);
    return offset;
}

Size BitmapFont::calculateTextRectSize(const std::string& text) const
{
    Size size;
    calculateGlyphsPositions(text, Fw::AlignTopLeft, &size);
    return size;
}

void BitmapFont::fillTextCoords(CoordsBuffer& coords, const std::string& text, const Rect& screenCoords,
                                Fw::AlignmentFlag align, int startIndex, int length) const
{
    if (!screenCoords.isValid() || !m_texture) return;

    Size box;
    const std::vector<Point>& positions = calculateGlyphsPositions(text, align, &box);

    // the whole box inside the screen rect
    const Point offset = alignmentOffset(align, box, screenCoords.size());

    const int64 textLength = int64(text.size());
    const int64 first = std::max(startIndex, 0);
    const int64 end = length < 0 ? textLength : std::min(textLength, first + length);
    for (int64 i = first; i < end; ++i) {
        const uint8 c = uint8(text[size_t(i)]);
        if (c < FirstPrintable) continue;

        Rect glyph(positions[size_t(i)] + offset, m_glyphsSize[c]);
        Rect texture = m_glyphsTextureCoords[c];
        // a glyph the font does not hold has no size and draws nothing
        if (!glyph.isValid() || glyph.bottom() < 0 || glyph.right() < 0) continue;

        // cut at the top and left edges, showing the matching part of the cell
        if (glyph.top() < 0) {
            texture.setTop(texture.top() - glyph.top());
            glyph.setTop(0);
        }
        if (glyph.left() < 0) {
            texture.setLeft(texture.left() - glyph.left());
            glyph.setLeft(0);
        }

        glyph.translate(screenCoords.topLeft());
        if (!screenCoords.intersects(glyph)) continue;
        if (glyph.bottom() > screenCoords.bottom()) {
            texture.setBottom(texture.bottom() - (glyph.bottom() - screenCoords.bottom()));
            glyph.setBottom(screenCoords.bottom());
        }
        if (glyph.right() > screenCoords.right()) {
            texture.setRight(texture.right() - (glyph.right() - screenCoords.right()));
            glyph.setRight(screenCoords.right());
        }
        coords.addRect(glyph, texture);
    }
}

void BitmapFont::drawText(const std::string& text, const Rect& screenCoords, Fw::AlignmentFlag align) const
{
    if (!m_texture || !g_painter) return;
    s_drawCoords.clear();
    fillTextCoords(s_drawCoords, text, screenCoords, align, 0, -1);
    g_painter->drawTextureCoords(s_drawCoords, m_texture);
}

std::string BitmapFont::wrapText(const std::string& text, int maxWidth) const
{
    const auto tooWide = [&](const std::string& piece) { return calculateTextRectSize(piece).width() > maxWidth; };

    std::vector<std::string> words;
    for (const std::string& word : stdext::split(text, " ")) {
        // where not even its first character fits with a hyphen, cutting a word would only add
        // hyphens, and wrapping the result again would add more: it stays whole
        if (!tooWide(word) || tooWide(word.substr(0, 1) + '-')) {
            words.push_back(word);
            continue;
        }
        // cut into pieces that fit with their hyphen
        std::string piece;
        for (size_t i = 0; i < word.size(); ++i) {
            std::string candidate = piece + word[i];
            if (i + 1 != word.size()) candidate += '-';
            if (tooWide(candidate)) {
                words.push_back(piece + '-');
                piece.clear();
            }
            piece += word[i];
        }
        words.push_back(piece);
    }

    std::string wrapped;
    std::string line;
    for (const std::string& word : words) {
        if (tooWide(line + word)) {
            if (!line.empty()) {
                wrapped.append(line, 0, line.size() - 1);
                wrapped += '\n';
            }
            line.clear();
        }
        line += word;
        line += ' ';
    }
    wrapped += line;
    // the last line's blank
    if (!wrapped.empty()) wrapped.pop_back();
    return wrapped;
}
