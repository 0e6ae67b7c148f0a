/*
 * Lays the children out in one row by handing the pass to the inherited line placement, and reads
 * the one style key that flips the row's direction.
 */
#include "ui/UIHorizontalLayout.h"

#include "ui/StyleKeys.h"
#include "ui/UIWidget.h"

UIHorizontalLayout::UIHorizontalLayout(UIWidgetPtr parentWidget) : UIBoxLayout(std::move(parentWidget)) {}

UIHorizontalLayout::~UIHorizontalLayout() = default;

void UIHorizontalLayout::applyStyle(const QVMLNodePtr& styleNode)
{
    static const StyleKeys<UIHorizontalLayout> keys = {
        {"align-right", [](UIHorizontalLayout& h, const QVMLNode& n) { h.setAlignRight(n.valueAs<bool>()); }},
    };
    UIBoxLayout::applyStyle(styleNode);
    readStyleKeys(*this, styleNode, keys);
}

void UIHorizontalLayout::setAlignRight(bool alignRight)
{
    // Stored before the update, since the pass it starts reads this member.
    m_alignRight = alignRight;
    update();
}

bool UIHorizontalLayout::internalUpdate()
{
    return placeInLine(true, m_alignRight, Fw::AlignTop, Fw::AlignBottom);
}
