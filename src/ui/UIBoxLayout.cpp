/*
 * Lays a widget's visible children out in one line and can ask for the parent to be sized to them.
 * Style keys and child changes end in update(), while placeInLine does the placing and takes the
 * direction as arguments, so row and column share one walk. LineView turns each rect into along
 * and across, and one running position carries over from child to child.
 */
#include "ui/UIBoxLayout.h"

#include "ui/StyleKeys.h"
#include "ui/UIWidget.h"

#include <algorithm>

namespace
{
// A rect seen along a line and across it, in 64 bits: margins and sizes that scripts push to the
// ends of the int range add up without overflowing.
struct LineView {
    // For a row the cross pair is top and bottom; for a column the pairs swap. Ends are inclusive,
    // so start 10 and end 19 make a length of 10.
    int64 start, end, crossStart, crossEnd;

    LineView(const Rect& rect, bool horizontal)
        : start(horizontal ? rect.left() : rect.top()), end(horizontal ? rect.right() : rect.bottom()),
          crossStart(horizontal ? rect.top() : rect.left()), crossEnd(horizontal ? rect.bottom() : rect.right())
    {
    }

    int64 length() const { return end - start + 1; }
    int64 crossLength() const { return crossEnd - crossStart + 1; }
};
} // namespace

UIBoxLayout::UIBoxLayout(UIWidgetPtr parentWidget) : UILayout(std::move(parentWidget)) {}

UIBoxLayout::~UIBoxLayout() = default;

void UIBoxLayout::applyStyle(const QVMLNodePtr& styleNode)
{
    // Built once and shared by all box layouts; the lambdas capture nothing, since a reader is a
    // plain function pointer.
    static const StyleKeys<UIBoxLayout> keys = {
        {"spacing", [](UIBoxLayout& b, const QVMLNode& n) { b.setSpacing(n.valueAs<int>()); }},
        {"fit-children", [](UIBoxLayout& b, const QVMLNode& n) { b.setFitChildren(n.valueAs<bool>()); }},
    };
    readStyleKeys(*this, styleNode, keys);
}

void UIBoxLayout::addWidget(const UIWidgetPtr&)
{
    update();
}

void UIBoxLayout::removeWidget(const UIWidgetPtr&)
{
    update();
}

void UIBoxLayout::setSpacing(int spacing)
{
    m_spacing = spacing;
    update();
}

void UIBoxLayout::setFitChildren(bool fitChildren)
{
    m_fitChildren = fitChildren;
    update();
}

bool UIBoxLayout::placeInLine(bool horizontal, bool alignEnd, int crossStartFlag, int crossEndFlag)
{
    const UIWidgetPtr parentWidget = getParentWidget();
    if (!parentWidget) return false;
    const LineView padding(parentWidget->getPaddingRect(), horizontal);
    const Point offset = parentWidget->getVirtualOffset();
    const int64 spacing = m_spacing;

    int64 position = alignEnd ? padding.end : padding.start;
    int64 preferred = 0;
    bool changed = false;
    parentWidget->forEachChild(alignEnd, [&](UIWidget& child) {
        if (!child.isExplicitlyVisible()) return true;
        const LineView rect(child.getRect(), horizontal);
        const int64 marginBefore = horizontal ? child.getMarginLeft() : child.getMarginTop();
        const int64 marginAfter = horizontal ? child.getMarginRight() : child.getMarginBottom();
        const int64 crossMarginBefore = horizontal ? child.getMarginTop() : child.getMarginLeft();
        const int64 crossMarginAfter = horizontal ? child.getMarginBottom() : child.getMarginRight();
        const int64 length = rect.length();
        int64 crossLength = rect.crossLength();

        // From the start, only the margin lies between the position and the child; from the end,
        // its own length does too. Either way the position is then the child's low edge, as the
        // rect below needs.
        const int64 stepIn = alignEnd ? length + marginAfter : marginBefore;
        position += alignEnd ? -stepIn : stepIn;
        preferred += stepIn;

        int64 cross = 0;
        if (child.isFixedSize()) {
            const int align = child.getTextAlign();
            // The start flag wins when both are set. The other two cases are held at the padding's
            // start: a child of 140 centred in 100 would begin at -20 and begins at 0.
            if (align & crossStartFlag)
                cross = padding.crossStart + crossMarginBefore;
            else if (align & crossEndFlag)
                cross = std::max(padding.crossEnd - crossLength - crossMarginAfter, padding.crossStart);
            else
                cross = std::max(padding.crossStart +
                                     (padding.crossLength() - (crossMarginBefore + crossLength + crossMarginAfter)) / 2,
                                 padding.crossStart);
        } else {
            crossLength = padding.crossLength() - (crossMarginBefore + crossMarginAfter);
            // The margins are pooled and half is left on each side: 4 and 10 put 7 before the
            // child.
            cross = padding.crossStart + (crossMarginBefore + crossMarginAfter) / 2;
        }
        const int64 x = (horizontal ? position : cross) - offset.x;
        const int64 y = (horizontal ? cross : position) - offset.y;
        const int64 width = horizontal ? length : crossLength;
        const int64 height = horizontal ? crossLength : length;
        // setRect stands first in the || so that it runs for each child, also after one has
        // changed.
        changed = child.setRect(clampedRect(x, y, x + width - 1, y + height - 1)) || changed;

        // the extent as the child has it now
        const int64 stepOn =
            alignEnd ? marginBefore + spacing : LineView(child.getRect(), horizontal).length() + marginAfter + spacing;
        position += alignEnd ? -stepOn : stepOn;
        preferred += stepOn;
        return true;
    });

    if (m_fitChildren) {
        const int64 paddings = horizontal ? int64(parentWidget->getPaddingLeft()) + parentWidget->getPaddingRight()
                                          : int64(parentWidget->getPaddingTop()) + parentWidget->getPaddingBottom();
        // Each child added a spacing after itself, so one is taken off: two children of 20 with
        // spacing 5 add up to 50 and ask for 45 plus the paddings.
        resizeParentLater(horizontal, preferred - spacing + paddings);
    }
    return changed;
}
