#include "ui/UIVerticalLayout.h"

#include "ui/UIWidget.h"

UIVerticalLayout::UIVerticalLayout(UIWidgetPtr parentWidget) : UIBoxLayout(std::move(parentWidget)) {}

UIVerticalLayout::~UIVerticalLayout() = default;

void UIVerticalLayout::applyStyle(const QVMLNodePtr& styleNode)
{
    UIBoxLayout::applyStyle(styleNode);
    for (const QVMLNodePtr& node : styleNode->children())
        if (node->tag() == "align-bottom") setAlignBottom(node->valueAs<bool>());
}

void UIVerticalLayout::setAlignBottom(bool alignBottom)
{
    m_alignBottom = alignBottom;
    update();
}

bool UIVerticalLayout::internalUpdate()
{
    // the right flag is not looked at: a fixed-size child aligned right is centred
    return placeInLine(false, m_alignBottom, Fw::AlignLeft, Fw::AlignNone);
}
