/*
 * Runs layout passes for one parent widget, at once through update or at a later poll through
 * updateLater. Both do nothing while the disable counter is above zero or no parent is set. A pass
 * asked for while another runs is queued, so passes of one layout do not nest. The placement
 * itself comes from internalUpdate, which places nothing here and is there to be overridden.
 */
#include "ui/UILayout.h"

#include "foundation/EventDispatcher.h"
#include "ui/UIWidget.h"

UILayout::UILayout(UIWidgetPtr parentWidget) : m_parentWidget(std::move(parentWidget)) {}

UILayout::~UILayout() = default;

void UILayout::update()
{
    if (!m_parentWidget || isUpdateDisabled()) return;
    if (m_updating) {
        updateLater();
        return;
    }
    // the pass may run scripts that destroy the widget, which lets go of its layout
    const UILayoutPtr keep(this);
    const UIWidgetPtr parentWidget = m_parentWidget;
    m_updating = true;
    try {
        internalUpdate();
        parentWidget->onLayoutUpdate();
    } catch (...) {
        // Without this reset a throwing pass would leave the layout marked as updating, and later
        // updates would only queue themselves.
        m_updating = false;
        throw;
    }
    m_updating = false;
}

void UILayout::updateLater()
{
    if (isUpdateDisabled() || m_updateScheduled || !m_parentWidget) return;
    const UILayoutPtr self(this);
    // The event keeps the layout alive and carries its request's ticket: once a drop raises the
    // ticket from 4 to 5, the event holding 4 returns and leaves a newer request's flag alone.
    g_dispatcher.addEvent([self, ticket = m_updateTicket] {
        if (ticket != self->m_updateTicket) return;
        // Cleared before the pass, so that a request made during it can queue again.
        self->m_updateScheduled = false;
        self->update();
    });
    m_updateScheduled = true;
}

void UILayout::dropUpdateLater()
{
    if (!m_updateScheduled) return;
    m_updateScheduled = false;
    ++m_updateTicket;
}

void UILayout::resizeParentLater(bool horizontal, int64 size)
{
    const Rect rect = m_parentWidget->getRect();
    if (size == (horizontal ? rect.width() : rect.height())) return;
    g_dispatcher.addEvent([parentWidget = m_parentWidget, horizontal, size] {
        // the rect the parent has by then, one edge kept
        const Rect rect = parentWidget->getRect();
        if (horizontal)
            parentWidget->setRect(clampedRect(rect.left(), rect.top(), rect.left() + size - 1, rect.bottom()));
        else
            parentWidget->setRect(clampedRect(rect.left(), rect.top(), rect.right(), rect.top() + size - 1));
    });
}

void UILayout::applyStyle(const QVMLNodePtr&) {}

void UILayout::addWidget(const UIWidgetPtr&) {}

void UILayout::removeWidget(const UIWidgetPtr&) {}

void UILayout::enableUpdates()
{
    if (m_updateDisabled > 0) --m_updateDisabled;
}

void UILayout::setParent(UIWidgetPtr parentWidget)
{
    m_parentWidget = std::move(parentWidget);
}

UIWidgetPtr UILayout::getParentWidget() const
{
    return m_parentWidget;
}

bool UILayout::internalUpdate()
{
    return false;
}
