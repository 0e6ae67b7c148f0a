#include "ui/UIManager.h"

#include "ui/UIWidget.h"

UIManager g_ui;

void UIManager::init()
{
    m_rootWidget = UIWidgetPtr(new UIWidget);
    m_rootWidget->setId("root");
}

void UIManager::terminate()
{
    if (m_rootWidget) m_rootWidget->destroy();
    m_rootWidget = nullptr;
    m_draggingWidget = nullptr;
    m_hoveredWidget = nullptr;
    m_pressedWidget = nullptr;
}

void UIManager::updatePressedWidget(const UIWidgetPtr& newPressedWidget, const Point& clickedPos, bool fireClicks)
{
    const UIWidgetPtr oldPressedWidget = m_pressedWidget;
    m_pressedWidget = newPressedWidget;
    if (fireClicks && oldPressedWidget && !oldPressedWidget->isDisabled() &&
        oldPressedWidget->containsPoint(clickedPos))
        oldPressedWidget->onClick(clickedPos);
    if (newPressedWidget) newPressedWidget->refreshState(Fw::PressedState);
    if (oldPressedWidget) oldPressedWidget->refreshState(Fw::PressedState);
}

bool UIManager::updateDraggingWidget(const UIWidgetPtr& draggingWidget, const Point& clickedPos)
{
    const UIWidgetPtr oldDraggingWidget = m_draggingWidget;
    m_draggingWidget = nullptr;
    bool accepted = false;
    if (oldDraggingWidget) {
        UIWidgetPtr droppedWidget;
        if (clickedPos != Point() && m_rootWidget) {
            for (const UIWidgetPtr& widget : m_rootWidget->recursiveGetChildrenByPos(clickedPos)) {
                if (widget->onDrop(oldDraggingWidget, clickedPos)) {
                    droppedWidget = widget;
                    break;
                }
            }
        }
        accepted = oldDraggingWidget->onDragLeave(droppedWidget, clickedPos);
        oldDraggingWidget->refreshState(Fw::DraggingState);
    }
    if (draggingWidget && draggingWidget->onDragEnter(clickedPos)) {
        m_draggingWidget = draggingWidget;
        draggingWidget->refreshState(Fw::DraggingState);
        accepted = true;
    }
    return accepted;
}

void UIManager::refreshHoveredWidget(const Point& mousePos)
{
    if (!m_rootWidget) return;
    UIWidgetPtr hoveredWidget = m_rootWidget->recursiveGetChildByPos(mousePos, false);
    if (hoveredWidget && hoveredWidget->isDisabled()) hoveredWidget = nullptr;
    if (hoveredWidget == m_hoveredWidget) return;

    const UIWidgetPtr oldHoveredWidget = m_hoveredWidget;
    m_hoveredWidget = hoveredWidget;
    if (oldHoveredWidget) {
        oldHoveredWidget->refreshState(Fw::HoverState);
        oldHoveredWidget->onHoverChange(false);
    }
    if (hoveredWidget) {
        hoveredWidget->refreshState(Fw::HoverState);
        hoveredWidget->onHoverChange(true);
    }
}

void UIManager::onWidgetDestroy(const UIWidgetPtr& widget)
{
    if (widget == m_pressedWidget) updatePressedWidget(nullptr);
    if (widget == m_draggingWidget) updateDraggingWidget(nullptr);
}
