/*
 * Finds what an anchor hooks and the coordinate it yields, and keeps a widget's anchors to one per
 * edge. A layout pass asks getHookedWidget first and hands its result, when there is one, to
 * getHookedPoint. Both look afresh on each call, so a changed child order or scroll offset counts
 * from the next pass.
 */
#include "ui/UIAnchor.h"

#include "foundation/stdext/math.h"
#include "ui/UIWidget.h"

UIAnchor::UIAnchor(Fw::AnchorEdge anchoredEdge, const std::string& hookedWidgetId, Fw::AnchorEdge hookedEdge)
    : m_anchoredEdge(anchoredEdge), m_hookedEdge(hookedEdge), m_hookedWidgetId(hookedWidgetId)
{
}

UIAnchor::~UIAnchor() = default;

UIWidgetPtr UIAnchor::getHookedWidget(const UIWidgetPtr& widget, const UIWidgetPtr& parentWidget)
{
    if (!parentWidget) return nullptr;
    // The three words are tested before the ids, so a child whose id is one of them cannot be
    // hooked by it.
    if (m_hookedWidgetId == "parent") return parentWidget;
    if (m_hookedWidgetId == "next") return parentWidget->getChildAfter(widget);
    if (m_hookedWidgetId == "prev") return parentWidget->getChildBefore(widget);
    return parentWidget->getChildById(m_hookedWidgetId);
}

int UIAnchor::getHookedPoint(const UIWidgetPtr& hookedWidget, const UIWidgetPtr& parentWidget)
{
    const bool hooksParent = hookedWidget == parentWidget;
    const Rect rect = hooksParent ? parentWidget->getPaddingRect() : hookedWidget->getRect();
    const Point offset = hooksParent ? parentWidget->getVirtualOffset() : Point();
    int64 point = 0;
    switch (m_hookedEdge) {
    case Fw::AnchorTop:
        point = static_cast<int64>(rect.top()) - offset.y;
        break;
    case Fw::AnchorBottom:
        point = static_cast<int64>(rect.bottom()) - offset.y;
        break;
    case Fw::AnchorLeft:
        point = static_cast<int64>(rect.left()) - offset.x;
        break;
    case Fw::AnchorRight:
        point = static_cast<int64>(rect.right()) - offset.x;
        break;
    case Fw::AnchorVerticalCenter:
        // Integer halving rounds towards the top: edges 10 and 19 give 10 + 4 = 14 before the
        // offset.
        point = rect.top() + (static_cast<int64>(rect.bottom()) - rect.top()) / 2 - offset.y;
        break;
    case Fw::AnchorHorizontalCenter:
        point = rect.left() + (static_cast<int64>(rect.right()) - rect.left()) / 2 - offset.x;
        break;
    default:
        return 0;
    }
    // scripts may scroll a parent to the ends of the int range
    return stdext::clamp_to_int(point);
}

void UIAnchorGroup::addAnchor(const UIAnchorPtr& anchor)
{
    for (UIAnchorPtr& other : m_anchors) {
        if (other->getAnchoredEdge() == anchor->getAnchoredEdge()) {
            // Replaced in its slot, because the order decides which anchor moves the rect and
            // which stretches it.
            other = anchor;
            return;
        }
    }
    m_anchors.push_back(anchor);
}
