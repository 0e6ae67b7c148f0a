#include "ui/UIAnchorLayout.h"

#include "ui/UIWidget.h"

UIAnchorLayout::UIAnchorLayout(UIWidgetPtr parentWidget) : UILayout(std::move(parentWidget)) {}

void UIAnchorLayout::addWidget(const UIWidgetPtr&)
{
    update();
}

void UIAnchorLayout::removeWidget(const UIWidgetPtr&)
{
    update();
}
