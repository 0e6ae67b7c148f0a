#include "ui/UIHorizontalLayout.h"

#include "ui/UIWidget.h"

UIHorizontalLayout::UIHorizontalLayout(UIWidgetPtr parentWidget) : UIBoxLayout(std::move(parentWidget)) {}

UIHorizontalLayout::~UIHorizontalLayout() = default;

void UIHorizontalLayout::applyStyle(const QVMLNodePtr& styleNode)
{
    UIBoxLayout::applyStyle(styleNode);
    for (const QVMLNodePtr& node : styleNode->children())
        if (node->tag() == "align-right") setAlignRight(node->valueAs<bool>());
}

void UIHorizontalLayout::setAlignRight(bool alignRight)
{
    m_alignRight = alignRight;
    update();
}

bool UIHorizontalLayout::internalUpdate()
{
    return placeInLine(true, m_alignRight, Fw::AlignTop, Fw::AlignBottom);
}
