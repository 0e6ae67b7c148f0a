#include "ui/UIWidget.h"

#include "graphics/Painter.h"
#include "graphics/Texture.h"
#include "ui/UIManager.h"

#include <algorithm>
#include <vector>

namespace
{
// below this a widget is not drawn at all, and a background not filled
constexpr float MinimumOpacity = 0.003f;
constexpr float DegreesToRadians = 0.017453293f;
// how far ahead of the walk the children are fetched
constexpr std::size_t PrefetchedChildren = 4;

// The draw walks visit the children without holding them. A draw that changes the tree may take
// a child out of its list while the walk still stands on it: until the outermost walk ends, the
// lists hand what they let go of to s_heldWhileDrawing instead of dropping it.
int s_drawWalks = 0;
std::vector<UIWidgetPtr> s_heldWhileDrawing;

class DrawWalk
{
public:
    DrawWalk() { ++s_drawWalks; }
    ~DrawWalk()
    {
        if (--s_drawWalks > 0 || s_heldWhileDrawing.empty()) return;
        // dropped outside the walk count: a widget dying here may be drawn by nobody
        std::vector<UIWidgetPtr> held;
        held.swap(s_heldWhileDrawing);
    }
    DrawWalk(const DrawWalk&) = delete;
    DrawWalk& operator=(const DrawWalk&) = delete;
};
} // namespace

// In a large tree the widgets are rarely in the cache, and their pages rarely in the address
// cache: the first lines of the children a walk comes to next are asked for while it draws what
// comes before them.
void UIWidget::prefetchChildren(std::size_t from, std::size_t count) const
{
    const std::size_t end = std::min(m_children.size(), from + count);
    for (std::size_t i = from; i < end; ++i) {
        const char* bytes = reinterpret_cast<const char*>(m_children[i].get());
        // what a draw reads first spans the first 208 bytes
        for (int offset = 0; offset < 256; offset += 64)
            __builtin_prefetch(bytes + offset);
    }
}

void UIWidget::holdWhileDrawing(UIWidgetPtr widget)
{
    if (s_drawWalks > 0) s_heldWhileDrawing.push_back(std::move(widget));
}

void UIWidget::draw(const Rect& visibleRect, Fw::DrawPane drawPane)
{
    prefetchChildren(0, PrefetchedChildren);
    // a drawSelf that changes these must not unbalance the painter's clip or transform stack
    const bool clipping = m_clipping;
    const bool rotated = m_rotation != 0.0f;
    Rect oldClipRect;
    if (clipping) {
        oldClipRect = g_painter->getClipRect();
        g_painter->setClipRect(visibleRect);
    }
    if (rotated) {
        g_painter->pushTransformMatrix();
        const long long centerX = (static_cast<long long>(m_rect.left()) + m_rect.right()) / 2;
        const long long centerY = (static_cast<long long>(m_rect.top()) + m_rect.bottom()) / 2;
        g_painter->rotate(static_cast<float>(centerX), static_cast<float>(centerY), m_rotation * DegreesToRadians);
    }

    drawSelf(drawPane);
    if (!m_children.empty()) {
        // the children get the whole visible rect; only the scissor keeps them in the padding
        if (clipping) g_painter->setClipRect(visibleRect.intersection(getPaddingRect()));
        drawChildren(visibleRect, drawPane);
    }

    if (rotated) g_painter->popTransformMatrix();
    if (clipping) g_painter->setClipRect(oldClipRect);
}

void UIWidget::drawSelf(Fw::DrawPane drawPane)
{
    if (!(drawPane & Fw::ForegroundPane)) return;
    if (m_backgroundColor.aF() > MinimumOpacity) drawBackground(m_rect);
    drawImage(m_rect);
    drawIcon(m_rect);
    drawText(m_rect);
    drawBorder(m_rect);
}

void UIWidget::drawChildren(const Rect& visibleRect, Fw::DrawPane drawPane)
{
    const bool debugBoxes = g_ui.isDrawingDebugBoxes() && (drawPane & Fw::ForegroundPane);
    // by index: an overridden draw may change the list
    const DrawWalk walk;
    for (size_t i = 0; i < m_children.size(); ++i) {
        prefetchChildren(i + PrefetchedChildren, 1);
        UIWidget& child = *m_children[i];
        if (!child.m_visible || !child.m_rect.isValid() || child.m_opacity < MinimumOpacity) continue;
        const Rect childVisibleRect = visibleRect.intersection(child.m_rect);
        if (!childVisibleRect.isValid()) continue;

        // the smaller of the two, not their product
        const float oldOpacity = g_painter->getOpacity();
        if (child.m_opacity < oldOpacity) g_painter->setOpacity(child.m_opacity);
        child.draw(childVisibleRect, drawPane);
        if (debugBoxes) {
            g_painter->setColor(Color::green);
            g_painter->drawBoundingRect(child.m_rect, 1);
        }
        g_painter->setOpacity(oldOpacity);
    }
}

void UIWidget::drawBackground(const Rect& screenRect)
{
    if (m_backgroundColor.aF() <= 0.0f) return;
    // moved by the background rect's corner, and given its size when it has one
    const Point offset = m_backgroundRect.topLeft();
    const int64 left = static_cast<int64>(screenRect.left()) + offset.x;
    const int64 top = static_cast<int64>(screenRect.top()) + offset.y;
    const bool sized = m_backgroundRect.isValid();
    const int64 right = sized ? left + m_backgroundRect.width() - 1 : static_cast<int64>(screenRect.right()) + offset.x;
    const int64 bottom =
        sized ? top + m_backgroundRect.height() - 1 : static_cast<int64>(screenRect.bottom()) + offset.y;
    g_painter->setColor(m_backgroundColor);
    g_painter->drawFilledRect(clampedRect(left, top, right, bottom));
}

void UIWidget::drawIcon(const Rect& screenRect)
{
    if (!m_icon) return;
    // in 64 bits: offsets, sizes and clips from scripts may lie anywhere in the int range
    using Rect64 = TRect<int64>;
    const Rect64 widget(TPoint<int64>(screenRect.left(), screenRect.top()),
                        TPoint<int64>(screenRect.right(), screenRect.bottom()));
    Rect64 dest;
    if (m_iconRect.isValid()) {
        dest = Rect64(widget.left() + m_iconRect.left(), widget.top() + m_iconRect.top(),
                      TSize<int64>(m_iconRect.width(), m_iconRect.height()));
    } else {
        // the clip's size, centred by integer halves unless an alignment places it
        dest = Rect64(0, 0, TSize<int64>(m_iconClipRect.width(), m_iconClipRect.height()));
        if (m_iconAlign == Fw::AlignNone)
            dest.moveCenter(widget.center());
        else
            dest.alignInside(widget, m_iconAlign);
    }
    dest.translate(m_iconOffset.x, m_iconOffset.y);
    g_painter->setColor(m_iconColor);
    g_painter->drawTexturedRect(clampedRect(dest.left(), dest.top(), dest.right(), dest.bottom()), m_icon,
                                m_iconClipRect);
}

void UIWidget::drawBorder(const Rect& screenRect)
{
    const EdgeValues<int>& w = m_borderWidth;
    // most widgets have none: nothing to work out
    if (w.top <= 0 && w.right <= 0 && w.bottom <= 0 && w.left <= 0) return;
    const int64 x1 = screenRect.left();
    const int64 y1 = screenRect.top();
    const int64 x2 = screenRect.right();
    const int64 y2 = screenRect.bottom();
    const struct {
        int width;
        const Color& color;
        Rect strip;
    } sides[] = {
        {w.top, m_borderColor.top, clampedRect(x1, y1, x2, y1 + w.top - 1)},
        {w.right, m_borderColor.right, clampedRect(x2 - w.right + 1, y1, x2, y2)},
        {w.bottom, m_borderColor.bottom, clampedRect(x1, y2 - w.bottom + 1, x2, y2)},
        {w.left, m_borderColor.left, clampedRect(x1, y1, x1 + w.left - 1, y2)},
    };
    // every strip spans its whole side: the corners are covered twice, the later strip on top
    for (const auto& side : sides) {
        if (side.width <= 0) continue;
        g_painter->setColor(side.color);
        g_painter->drawFilledRect(side.strip);
    }
}
