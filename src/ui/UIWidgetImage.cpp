/*
 * Lays out a widget's image as textured quads and draws them. The setters store a source, rect,
 * clip, colour, flags or borders and mark the layout stale; drawImage has layoutImage rebuild the
 * quads only when that mark is set or the screen rect differs from the one last used. layoutImage
 * then chooses one of four layouts: nine slices, a cropped quad, tiles or a single stretched quad.
 * Rect arithmetic runs in 64 bits and is cut back to int by the clamped helpers at the end.
 */
#include "ui/UIWidget.h"

#include "foundation/Logger.h"
#include "foundation/stdext/format.h"
#include "foundation/stdext/string.h"
#include "graphics/Painter.h"
#include "graphics/Texture.h"
#include "graphics/TextureManager.h"
#include "ui/InlineImage.h"
#include "ui/StyleKeys.h"

#include <string_view>

using Edges = EdgeValues<int>;

namespace
{
// Matched exactly and only at the start of the data; text without it is taken as bare base64.
constexpr std::string_view InlinePrefix = "data:image/png;base64,";

using Rect64 = TRect<int64>;

// src tiled over dest; pieces and destinations of no size add nothing
void addTiles(CoordsBuffer& coords, const Rect64& dest, const Rect64& src)
{
    if (!dest.isValid() || !src.isValid()) return;
    coords.addRepeatedRects(clampedRect(dest.left(), dest.top(), dest.right(), dest.bottom()),
                            clampedRect(src.left(), src.top(), src.right(), src.bottom()));
}

// one quad d showing src
void addQuad(CoordsBuffer& coords, const Rect64& dest, const Rect& src)
{
    if (!dest.isValid() || !src.isValid()) return;
    coords.addRect(clampedRect(dest.left(), dest.top(), dest.right(), dest.bottom()), src);
}

// The corners of a rect are inclusive, hence the - 1: x = 10 and width = 4 span 10 to 13. A width
// of 0 puts the right edge one before the left, which is how empty slices reach the add helpers
// and are dropped there.
Rect64 sized(int64 x, int64 y, int64 width, int64 height)
{
    return Rect64(TPoint<int64>(x, y), TPoint<int64>(x + width - 1, y + height - 1));
}

Rect64 corners(int64 x1, int64 y1, int64 x2, int64 y2)
{
    return Rect64(TPoint<int64>(x1, y1), TPoint<int64>(x2, y2));
}

// Edges and corners are tiled or cut, never stretched; corners keep their size even where the
// destination is smaller than the borders.
void addNineSlice(CoordsBuffer& coords, const Rect64& d, const Rect64& c, const Edges& border)
{
    // Widened first, so that the sums below, such as l + r, cannot overflow an int.
    const int64 t = border.top, r = border.right, b = border.bottom, l = border.left;
    const int64 cx1 = c.left(), cy1 = c.top(), cx2 = c.right(), cy2 = c.bottom();
    const int64 dx = d.left(), dy = d.top();
    // What is left between the borders. It turns negative where the destination is too small: a
    // width of 10 with borders of 8 and 8 gives cw = -6.
    const int64 cw = d.width() - (l + r), ch = d.height() - (t + b);
    if (cw * ch > 0) addTiles(coords, sized(dx + l, dy + t, cw, ch), corners(cx1 + l, cy1 + t, cx2 - r, cy2 - b));
    // Source and destination of a corner have the same size, so it shows exactly one copy. With a
    // clip from 0 to 31 and borders of 8, the columns of the source are 0 to 7, 8 to 23 and 24 to
    // 31.
    addTiles(coords, sized(dx, dy, l, t), corners(cx1, cy1, cx1 + l - 1, cy1 + t - 1));
    addTiles(coords, sized(dx + l, dy, cw, t), corners(cx1 + l, cy1, cx2 - r, cy1 + t - 1));
    // dx + l + cw equals dx + width - r, so the right column stays on the right edge even when cw
    // is negative. At width 10 with borders of 8 it starts at dx + 2 and overlaps the left one.
    addTiles(coords, sized(dx + l + cw, dy, r, t), corners(cx2 - r + 1, cy1, cx2, cy1 + t - 1));
    addTiles(coords, sized(dx, dy + t, l, ch), corners(cx1, cy1 + t, cx1 + l - 1, cy2 - b));
    addTiles(coords, sized(dx + l + cw, dy + t, r, ch), corners(cx2 - r + 1, cy1 + t, cx2, cy2 - b));
    addTiles(coords, sized(dx, dy + t + ch, l, b), corners(cx1, cy2 - b + 1, cx1 + l - 1, cy2));
    addTiles(coords, sized(dx + l, dy + t + ch, cw, b), corners(cx1 + l, cy2 - b + 1, cx2 - r, cy2));
    addTiles(coords, sized(dx + l + cw, dy + t + ch, r, b), corners(cx2 - r + 1, cy2 - b + 1, cx2, cy2));
}

// The middle of the texture with the draw rect's aspect ratio, the whole width or height kept.
Rect croppedSource(const Size& texture, const Rect64& d)
{
    // Cuts whichever side is too long for the target shape. A 100x50 texture on a square keeps its
    // height and gets sw = 50 and x = 25, so columns 25 to 74 show; a 50x100 one keeps its width
    // and shows rows 25 to 74. An empty destination skips the divisions and returns the whole
    // texture, and addQuad then drops the quad.
    const int64 tw = texture.width(), th = texture.height();
    const int64 w = d.width(), h = d.height();
    int64 sw = tw, sh = th;
    if (w > 0 && h > 0) {
        if (th * w / h > tw)
            sh = h * tw / w;
        else
            sw = th * w / h;
    }
    int64 x = 0, y = 0;
    if (sh < th)
        y = (th - sh) / 2;
    else if (sw < tw)
        x = (tw - sw) / 2;
    return clampedRect(x, y, x + sw - 1, y + sh - 1);
}
} // namespace

// An empty source removes the image. A loaded texture may also resize the widget: with auto resize
// both sides follow the texture, otherwise only a side without a size does. A widget of 200x0 with
// a 64x32 texture becomes 200x32.
void UIWidget::setImageSource(const std::string& source)
{
    m_imageTexture = source.empty() ? nullptr : g_textures.getTexture(source);
    if (m_imageTexture && (!m_rect.isValid() || m_imageAutoResize)) {
        const int width = m_rect.width() <= 0 || m_imageAutoResize ? m_imageTexture->getWidth() : m_rect.width();
        const int height = m_rect.height() <= 0 || m_imageAutoResize ? m_imageTexture->getHeight() : m_rect.height();
        setRect(clampedResize(m_rect, width, height));
    }
    m_imageMustRecache = true;
}

// Returns true when the image was set or, for empty data, removed. Unlike setImageSource it leaves
// the widget's rect alone.
bool UIWidget::setImageSourceBase64(const std::string& data)
{
    const std::string text = data.starts_with(InlinePrefix) ? data.substr(InlinePrefix.size()) : data;
    if (text.empty()) {
        setImageSource(std::string());
        return true;
    }
    std::string refusal;
    const ImagePtr image = InlineImage::read(text, refusal);
    // No member has been touched yet, so a refused image leaves the previous one showing.
    if (!image) {
        g_logger.warning(stdext::format("widget '%s' refused its inline image: %s", m_id, refusal));
        return false;
    }
    // the widget's own: never entered in the texture cache
    m_imageTexture = TexturePtr(new Texture(image, false, false));
    m_imageTexture->setSmooth(false);
    m_imageMustRecache = true;
    return true;
}

// The setters of offset, size and rect all end here, so none of them can forget to mark the layout
// stale.
void UIWidget::changeImageRect(const Rect& rect)
{
    m_imageRect = rect;
    m_imageMustRecache = true;
}

// Replaces the left edge and keeps the right one, so the width changes too: a rect from 0 to 9
// with x = 4 becomes 4 to 9, six wide. setImageOffsetY does the same with the top edge.
void UIWidget::setImageOffsetX(int x)
{
    changeImageRect(clampedRect(x, m_imageRect.top(), m_imageRect.right(), m_imageRect.bottom()));
}

void UIWidget::setImageOffsetY(int y)
{
    changeImageRect(clampedRect(m_imageRect.left(), y, m_imageRect.right(), m_imageRect.bottom()));
}

void UIWidget::setImageOffset(const Point& offset)
{
    changeImageRect(clampedMove(m_imageRect, offset.x, offset.y));
}

// Needs a height as well to take effect: while the rect is not valid, layoutImage uses the size of
// the screen rect.
void UIWidget::setImageWidth(int width)
{
    changeImageRect(clampedResize(m_imageRect, width, m_imageRect.height()));
}

void UIWidget::setImageHeight(int height)
{
    changeImageRect(clampedResize(m_imageRect, m_imageRect.width(), height));
}

void UIWidget::setImageSize(const Size& size)
{
    changeImageRect(clampedResize(m_imageRect, size.width(), size.height()));
}

void UIWidget::setImageRect(const Rect& rect)
{
    changeImageRect(rect);
}

// In texture pixels. A rect that is not valid stands for the whole texture, and the fixed ratio
// layout does not look at the clip.
void UIWidget::setImageClip(const Rect& clipRect)
{
    m_imageClipRect = clipRect;
    m_imageMustRecache = true;
}

void UIWidget::setImageColor(const Color& color)
{
    m_imageColor = color;
    m_imageMustRecache = true;
}

void UIWidget::setImageFixedRatio(bool fixedRatio)
{
    m_imageFixedRatio = fixedRatio;
    m_imageMustRecache = true;
}

void UIWidget::setImageRepeated(bool repeated)
{
    m_imageRepeated = repeated;
    m_imageMustRecache = true;
}

// the quads depend on the borders as much as on the flag
void UIWidget::changeImageBorder(int edges, int border)
{
    m_imageBorder.set(edges, border);
    // Nothing here resets this flag, so a border of 0 still selects the nine slice layout; the
    // centre then covers the whole destination, tiled.
    m_imageBordered = true;
    m_imageMustRecache = true;
}

void UIWidget::setImageBorderTop(int border)
{
    changeImageBorder(Edges::Top, border);
}

void UIWidget::setImageBorderRight(int border)
{
    changeImageBorder(Edges::Right, border);
}

void UIWidget::setImageBorderBottom(int border)
{
    changeImageBorder(Edges::Bottom, border);
}

void UIWidget::setImageBorderLeft(int border)
{
    changeImageBorder(Edges::Left, border);
}

void UIWidget::setImageBorder(int border)
{
    changeImageBorder(Edges::All, border);
}

int UIWidget::getImageTextureWidth() const
{
    return m_imageTexture ? m_imageTexture->getWidth() : 0;
}

int UIWidget::getImageTextureHeight() const
{
    return m_imageTexture ? m_imageTexture->getHeight() : 0;
}

// Keys are compared exactly and applied in their order; other tags belong to other readers.
void UIWidget::readImageStyle(const QVMLNodePtr& styleNode)
{
    // Built once, at the first call, and shared by all widgets; the lambdas capture nothing and
    // reach the widget through their argument.
    static const StyleKeys<UIWidget> keys = {
        {"image-source",
         [](UIWidget& w, const QVMLNode& n) {
             w.setImageSource(stdext::resolve_path(n.valueAs<std::string>(), n.source()));
         }},
        {"image-offset-x", [](UIWidget& w, const QVMLNode& n) { w.setImageOffsetX(n.valueAs<int>()); }},
        {"image-offset-y", [](UIWidget& w, const QVMLNode& n) { w.setImageOffsetY(n.valueAs<int>()); }},
        {"image-offset", [](UIWidget& w, const QVMLNode& n) { w.setImageOffset(n.valueAs<Point>()); }},
        {"image-width", [](UIWidget& w, const QVMLNode& n) { w.setImageWidth(n.valueAs<int>()); }},
        {"image-height", [](UIWidget& w, const QVMLNode& n) { w.setImageHeight(n.valueAs<int>()); }},
        {"image-size", [](UIWidget& w, const QVMLNode& n) { w.setImageSize(n.valueAs<Size>()); }},
        {"image-rect", [](UIWidget& w, const QVMLNode& n) { w.setImageRect(n.valueAs<Rect>()); }},
        {"image-clip", [](UIWidget& w, const QVMLNode& n) { w.setImageClip(n.valueAs<Rect>()); }},
        {"image-fixed-ratio", [](UIWidget& w, const QVMLNode& n) { w.setImageFixedRatio(n.valueAs<bool>()); }},
        {"image-repeated", [](UIWidget& w, const QVMLNode& n) { w.setImageRepeated(n.valueAs<bool>()); }},
        {"image-smooth", [](UIWidget& w, const QVMLNode& n) { w.setImageSmooth(n.valueAs<bool>()); }},
        {"image-color", [](UIWidget& w, const QVMLNode& n) { w.setImageColor(n.valueAs<Color>()); }},
        {"image-border-top", [](UIWidget& w, const QVMLNode& n) { w.setImageBorderTop(n.valueAs<int>()); }},
        {"image-border-right", [](UIWidget& w, const QVMLNode& n) { w.setImageBorderRight(n.valueAs<int>()); }},
        {"image-border-bottom", [](UIWidget& w, const QVMLNode& n) { w.setImageBorderBottom(n.valueAs<int>()); }},
        {"image-border-left", [](UIWidget& w, const QVMLNode& n) { w.setImageBorderLeft(n.valueAs<int>()); }},
        {"image-border", [](UIWidget& w, const QVMLNode& n) { w.setImageBorder(n.valueAs<int>()); }},
        {"image-auto-resize", [](UIWidget& w, const QVMLNode& n) { w.setImageAutoResize(n.valueAs<bool>()); }},
    };
    readStyleKeys(*this, styleNode, keys);
}

void UIWidget::drawImage(const Rect& screenRect)
{
    // Leaves the stale mark as it is, so a change made meanwhile is laid out at the next draw that
    // gets past this line.
    if (!m_imageTexture || !screenRect.isValid()) return;
    if (screenRect != m_imageCachedScreenCoords || m_imageMustRecache) layoutImage(screenRect);
    // The colour is not part of the cached quads; it is handed to the painter at each draw.
    g_painter->setColor(m_imageColor);
    g_painter->drawTextureCoords(m_imageCoordsBuffer, m_imageTexture);
}

void UIWidget::layoutImage(const Rect& screenRect)
{
    // The helpers append to the buffer, so without this the quads of the last layout would be
    // drawn again.
    m_imageCoordsBuffer.clear();
    m_imageCachedScreenCoords = screenRect;
    m_imageMustRecache = false;

    // in 64 bits: offsets and sizes from scripts may lie anywhere in the int range
    const int64 left = int64(screenRect.left()) + m_imageRect.left();
    const int64 top = int64(screenRect.top()) + m_imageRect.top();
    // The offset counts even when the image rect has no size: a screen rect starting at 100 and 50
    // wide, with an offset of 5, gives an image from 105 to 154.
    const Rect64 d = m_imageRect.isValid() ? sized(left, top, m_imageRect.width(), m_imageRect.height())
                                           : sized(left, top, screenRect.width(), screenRect.height());
    const Size& texture = m_imageTexture->getSize();
    const Rect64 c = m_imageClipRect.isValid() ? corners(m_imageClipRect.left(), m_imageClipRect.top(),
                                                         m_imageClipRect.right(), m_imageClipRect.bottom())
                                               : sized(0, 0, texture.width(), texture.height());

    // The order is the precedence: borders win over the fixed ratio, and that wins over repeating.
    if (m_imageBordered)
        addNineSlice(m_imageCoordsBuffer, d, c, m_imageBorder);
    else if (m_imageFixedRatio)
        addQuad(m_imageCoordsBuffer, d, croppedSource(texture, d));
    else if (m_imageRepeated)
        addTiles(m_imageCoordsBuffer, d, c);
    else
        addQuad(m_imageCoordsBuffer, d, clampedRect(c.left(), c.top(), c.right(), c.bottom()));
}
