/*
 * Adds the bottom flag to the line placement of UIBoxLayout, and reads that flag from styles.
 */
#include "ui/UIVerticalLayout.h"

#include "ui/StyleKeys.h"
#include "ui/UIWidget.h"

UIVerticalLayout::UIVerticalLayout(UIWidgetPtr parentWidget) : UIBoxLayout(std::move(parentWidget)) {}

UIVerticalLayout::~UIVerticalLayout() = default;

void UIVerticalLayout::applyStyle(const QVMLNodePtr& styleNode)
{
    static const StyleKeys<UIVerticalLayout> keys = {
        {"align-bottom", [](UIVerticalLayout& v, const QVMLNode& n) { v.setAlignBottom(n.valueAs<bool>()); }},
    };
    // The base takes its own keys first; the table then adds align-bottom.
    UIBoxLayout::applyStyle(styleNode);
    readStyleKeys(*this, styleNode, keys);
}

void UIVerticalLayout::setAlignBottom(bool alignBottom)
{
    m_alignBottom = alignBottom;
    // Asked for after the store, so that the placement reads the new flag.
    update();
}

bool UIVerticalLayout::internalUpdate()
{
    // the right flag is not looked at: a fixed-size child aligned right is centred
    return placeInLine(false, m_alignBottom, Fw::AlignLeft, Fw::AlignNone);
}
