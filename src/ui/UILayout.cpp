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
        m_updating = false;
        throw;
    }
    m_updating = false;
}

void UILayout::updateLater()
{
    if (isUpdateDisabled() || m_updateScheduled || !m_parentWidget) return;
    const UILayoutPtr self(this);
    g_dispatcher.addEvent([self] {
        self->m_updateScheduled = false;
        self->update();
    });
    m_updateScheduled = true;
}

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
