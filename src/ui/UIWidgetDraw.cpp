#include "ui/UIWidget.h"

#include "graphics/Painter.h"
#include "graphics/Texture.h"
#include "ui/UIManager.h"

namespace
{
// below this a widget is not drawn at all, and a background not filled
constexpr float MinimumOpacity = 0.003f;
constexpr float DegreesToRadians = 0.017453293f;
} // namespace

void UIWidget::draw(const Rect& visibleRect, Fw::DrawPane drawPane)
{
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
    // by index, each child held: an overridden draw may change the list
    for (size_t i = 0; i < m_children.size(); ++i) {
        const UIWidgetPtr child = m_children[i];
        if (!child->m_visible || !child->m_rect.isValid() || child->m_opacity < MinimumOpacity) continue;
        const Rect childVisibleRect = visibleRect.intersection(child->m_rect);
        if (!childVisibleRect.isValid()) continue;

        // the smaller of the two, not their product
        const float oldOpacity = g_painter->getOpacity();
        if (child->m_opacity < oldOpacity) g_painter->setOpacity(child->m_opacity);
        child->draw(childVisibleRect, drawPane);
        if (debugBoxes) {
            g_painter->setColor(Color::green);
            g_painter->drawBoundingRect(child->m_rect, 1);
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
    const int64 x1 = screenRect.left();
    const int64 y1 = screenRect.top();
    const int64 x2 = screenRect.right();
    const int64 y2 = screenRect.bottom();
    const EdgeValues<int>& w = m_borderWidth;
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
