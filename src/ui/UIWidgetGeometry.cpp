#include "ui/UIWidget.h"

#include "foundation/EventDispatcher.h"
#include "foundation/stdext/exception.h"
#include "platform/PlatformWindow.h"
#include "script/LuaInterface.h"
#include "ui/GraphicalApplication.h"
#include "ui/UILayout.h"
#include "ui/UIManager.h"

#include <algorithm>

// Scripts place widgets anywhere: every rect made here goes through clampedRect, so huge
// positions, sizes, margins and paddings give edges, widths and heights that are ints.
namespace
{
// Each edge moved outwards by its value (inwards for direction -1).
Rect movedEdges(const Rect& rect, const EdgeValues<int>& by, int64 direction)
{
    return clampedRect(rect.left() - direction * by.left, rect.top() - direction * by.top,
                       rect.right() + direction * by.right, rect.bottom() + direction * by.bottom);
}
} // namespace

bool UIWidget::setRect(const Rect& rect)
{
    if (rect == m_rect) return false;
    const Rect oldRect = m_rect;
    m_rect = rect;
    const UIWidgetPtr keep = self();
    // the own children are laid out at once, the parent's layout at the next poll
    updateLayout();
    scheduleGeometryUpdate(oldRect);
    if (rect.contains(g_window->getMousePosition())) g_ui.updateHoveredWidget();
    g_app.repaint();
    return true;
}

void UIWidget::scheduleGeometryUpdate(const Rect& oldRect)
{
    if (m_geometryUpdateScheduled) return;
    m_geometryUpdateScheduled = true;
    // the rect from before the first change of this poll against the one after the last
    g_dispatcher.addEvent([widget = self(), oldRect] {
        widget->m_geometryUpdateScheduled = false;
        if (widget->m_rect != oldRect) widget->onGeometryChange(oldRect, widget->m_rect);
    });
}

void UIWidget::onGeometryChange(const Rect& oldRect, const Rect& newRect)
{
    followGeometry(oldRect, newRect);
    callLuaField("onGeometryChange", oldRect, newRect);
    g_app.repaint();
}

void UIWidget::keepChildrenInside()
{
    forEachChild(false, [](UIWidget& child) {
        if (!child.hasState(Fw::HiddenState) && !child.isAnchored()) child.bindRectToParent();
        return true;
    });
}

Rect UIWidget::getPaddingRect() const
{
    return movedEdges(m_rect, m_padding, -1);
}

Rect UIWidget::getMarginRect() const
{
    return movedEdges(m_rect, m_margin, 1);
}

Rect UIWidget::getChildrenRect() const
{
    const Rect padding = getPaddingRect();
    bool any = false;
    int64 left = 0, top = 0, right = 0, bottom = 0;
    for (const UIWidgetPtr& child : m_children) {
        if (!child->m_visible || !child->m_rect.isValid()) continue;
        const Rect margins = child->getMarginRect();
        left = any ? std::min<int64>(left, margins.left()) : margins.left();
        top = any ? std::min<int64>(top, margins.top()) : margins.top();
        right = any ? std::max<int64>(right, margins.right()) : margins.right();
        bottom = any ? std::max<int64>(bottom, margins.bottom()) : margins.bottom();
        any = true;
    }
    if (!any) return padding;
    // at least as wide and as high as the padding rect, from the children's top-left corner
    right = std::max(right, left + padding.width() - 1);
    bottom = std::max(bottom, top + padding.height() - 1);
    return clampedRect(left, top, right, bottom);
}

void UIWidget::bindRectToParent()
{
    if (m_destroyed) return;
    Rect rect = m_rect;
    if (m_parent) {
        const Rect bounds = m_parent->getPaddingRect();
        if (!rect.isNull() && !bounds.isNull()) {
            // right and bottom first: a widget larger than the bounds ends on their left and top
            int64 left = rect.left();
            int64 top = rect.top();
            if (rect.right() > bounds.right()) left -= static_cast<int64>(rect.right()) - bounds.right();
            if (rect.bottom() > bounds.bottom()) top -= static_cast<int64>(rect.bottom()) - bounds.bottom();
            left = std::max<int64>(left, bounds.left());
            top = std::max<int64>(top, bounds.top());
            rect = clampedMove(rect, left, top);
        }
    }
    setRect(rect);
}

void UIWidget::move(int x, int y)
{
    setRect(clampedMove(m_rect, x, y));
}

void UIWidget::resize(int width, int height)
{
    setRect(clampedResize(m_rect, width, height));
}

void UIWidget::setVirtualOffset(const Point& offset)
{
    m_virtualOffset = offset;
    if (const UILayoutPtr layout = m_layout) layout->update();
}

void UIWidget::setFixedSize(bool fixed)
{
    m_fixedSize = fixed;
    updateParentLayout();
}

void UIWidget::setLayout(const UILayoutPtr& layout)
{
    if (!layout) throw stdext::exception("attempt to set a nil layout to a widget");
    // the same layout again would be taken from the widget below; a destroyed widget would never
    // let go of a new one
    if (layout == m_layout || m_destroyed) return;

    const UIWidgetPtr keep = self();
    const UILayoutPtr oldLayout = m_layout;
    if (oldLayout) oldLayout->disableUpdates();
    layout->setParent(keep);
    layout->disableUpdates();
    for (const UIWidgetPtr& child : ChildList(m_children)) {
        if (oldLayout) oldLayout->removeWidget(child);
        layout->addWidget(child);
    }
    if (oldLayout) {
        oldLayout->enableUpdates();
        oldLayout->setParent(nullptr);
    }
    layout->enableUpdates();
    m_layout = layout;
}

void UIWidget::updateLayout()
{
    if (m_destroyed) return;
    const UIWidgetPtr keep = self();
    if (const UILayoutPtr layout = m_layout) layout->update();
    if (m_parent && m_parent->m_layout) m_parent->m_layout->updateLater();
}

void UIWidget::updateParentLayout()
{
    if (m_destroyed) return;
    if (m_parent)
        m_parent->updateLayout();
    else
        updateLayout();
}

void UIWidget::grabMouse()
{
    if (!m_destroyed) g_ui.setMouseReceiver(self());
}

void UIWidget::ungrabMouse()
{
    if (g_ui.getMouseReceiver().get() == this) g_ui.setMouseReceiver(g_ui.getRootWidget());
}

void UIWidget::grabKeyboard()
{
    if (!m_destroyed) g_ui.setKeyboardReceiver(self());
}

void UIWidget::ungrabKeyboard()
{
    if (g_ui.getKeyboardReceiver().get() == this) g_ui.setKeyboardReceiver(g_ui.getRootWidget());
}
