#include "ui/UIAnchorLayout.h"

#include "foundation/Logger.h"
#include "foundation/stdext/format.h"
#include "ui/UIAnchor.h"
#include "ui/UIWidget.h"

#include <vector>

// A widget on its way through the pass: the anchors applied so far to its rect, kept in 64 bits
// so that margins and offsets pushed to the ends of the int range cannot overflow.
struct UIAnchorLayout::Placement {
    Placement(UIWidgetPtr w, UIAnchorGroupPtr g) : widget(std::move(w)), group(std::move(g))
    {
        const Rect rect = widget->getRect();
        left = rect.left();
        top = rect.top();
        right = rect.right();
        bottom = rect.bottom();
    }

    // On each axis the first anchor moves the rect, its size kept, and a later one on that axis
    // stretches it; a centre always moves.
    void apply(Fw::AnchorEdge edge, int64 point)
    {
        switch (edge) {
        case Fw::AnchorTop:
            place(point + widget->getMarginTop(), top, bottom, verticalPlaced);
            break;
        case Fw::AnchorBottom:
            place(point - widget->getMarginBottom(), bottom, top, verticalPlaced);
            break;
        case Fw::AnchorLeft:
            place(point + widget->getMarginLeft(), left, right, horizontalPlaced);
            break;
        case Fw::AnchorRight:
            place(point - widget->getMarginRight(), right, left, horizontalPlaced);
            break;
        case Fw::AnchorVerticalCenter:
            centre(point + widget->getMarginTop() - widget->getMarginBottom(), top, bottom, verticalPlaced);
            break;
        case Fw::AnchorHorizontalCenter:
            centre(point + widget->getMarginLeft() - widget->getMarginRight(), left, right, horizontalPlaced);
            break;
        default:
            break;
        }
    }

    static void place(int64 point, int64& edge, int64& opposite, bool& placed)
    {
        if (!placed) opposite += point - edge;
        edge = point;
        placed = true;
    }

    static void centre(int64 point, int64& low, int64& high, bool& placed)
    {
        const int64 extent = high - low;
        low = point - extent / 2;
        high = low + extent;
        placed = true;
    }

    Rect rect() const { return clampedRect(left, top, right, bottom); }

    UIWidgetPtr widget;
    UIAnchorGroupPtr group;
    // the next anchor of the group to apply
    std::size_t next = 0;
    int64 left, top, right, bottom;
    bool verticalPlaced = false;
    bool horizontalPlaced = false;
};

UIAnchorLayout::UIAnchorLayout(UIWidgetPtr parentWidget) : UILayout(std::move(parentWidget)) {}

UIAnchorLayout::~UIAnchorLayout() = default;

void UIAnchorLayout::addAnchor(const UIWidgetPtr& anchoredWidget, Fw::AnchorEdge anchoredEdge,
                               const std::string& hookedWidgetId, Fw::AnchorEdge hookedEdge)
{
    addAnchor(anchoredWidget, UIAnchorPtr(new UIAnchor(anchoredEdge, hookedWidgetId, hookedEdge)));
}

void UIAnchorLayout::addAnchor(const UIWidgetPtr& anchoredWidget, const UIAnchorPtr& anchor)
{
    if (!anchoredWidget) return;
    const auto [index, added] = m_groupIndex.try_emplace(anchoredWidget.get(), m_anchorsGroups.size());
    if (added) m_anchorsGroups.emplace_back(anchoredWidget, UIAnchorGroupPtr(new UIAnchorGroup));
    m_anchorsGroups[index->second].second->addAnchor(anchor);
    update();
}

void UIAnchorLayout::removeAnchors(const UIWidgetPtr& anchoredWidget)
{
    const auto index = m_groupIndex.find(anchoredWidget.get());
    if (index != m_groupIndex.end()) {
        // the last entry takes the place of the removed one
        const std::size_t position = index->second;
        m_groupIndex.erase(index);
        if (position + 1 != m_anchorsGroups.size()) {
            m_anchorsGroups[position] = std::move(m_anchorsGroups.back());
            m_groupIndex[m_anchorsGroups[position].first.get()] = position;
        }
        m_anchorsGroups.pop_back();
    }
    update();
}

bool UIAnchorLayout::hasAnchors(const UIWidgetPtr& anchoredWidget) const
{
    return findGroup(anchoredWidget.get()) != nullptr;
}

UIAnchorGroup* UIAnchorLayout::findGroup(const UIWidget* widget) const
{
    const auto index = m_groupIndex.find(widget);
    return index == m_groupIndex.end() ? nullptr : m_anchorsGroups[index->second].second.get();
}

void UIAnchorLayout::centerIn(const UIWidgetPtr& anchoredWidget, const std::string& hookedWidgetId)
{
    addAnchor(anchoredWidget, Fw::AnchorHorizontalCenter, hookedWidgetId, Fw::AnchorHorizontalCenter);
    addAnchor(anchoredWidget, Fw::AnchorVerticalCenter, hookedWidgetId, Fw::AnchorVerticalCenter);
}

void UIAnchorLayout::fill(const UIWidgetPtr& anchoredWidget, const std::string& hookedWidgetId)
{
    addAnchor(anchoredWidget, Fw::AnchorLeft, hookedWidgetId, Fw::AnchorLeft);
    addAnchor(anchoredWidget, Fw::AnchorRight, hookedWidgetId, Fw::AnchorRight);
    addAnchor(anchoredWidget, Fw::AnchorTop, hookedWidgetId, Fw::AnchorTop);
    addAnchor(anchoredWidget, Fw::AnchorBottom, hookedWidgetId, Fw::AnchorBottom);
}

void UIAnchorLayout::addWidget(const UIWidgetPtr&)
{
    update();
}

void UIAnchorLayout::removeWidget(const UIWidgetPtr& widget)
{
    removeAnchors(widget);
}

bool UIAnchorLayout::internalUpdate()
{
    // scripts run by the children's rect changes may add or drop anchors: the pass walks a copy
    const std::vector<AnchoredWidget> groups = m_anchorsGroups;
    for (const auto& [widget, group] : groups) {
        group->setUpdated(false);
        group->setPlacing(false);
    }
    m_recursionFound = false;
    bool changed = false;
    for (const auto& [widget, group] : groups)
        if (!group->isUpdated()) changed = updateWidget(widget, group) || changed;
    // every widget of a cycle is placed against what it hooks as it stood, so a further pass
    // would move it again, and again at every poll
    if (m_recursionFound) dropUpdateLater();
    return changed;
}

bool UIAnchorLayout::updateWidget(const UIWidgetPtr& widget, const UIAnchorGroupPtr& group)
{
    const UIWidgetPtr parentWidget = getParentWidget();
    if (!parentWidget) return false;

    // The chain of hooked widgets waiting for the one on top: a list, not the call stack, so a
    // long chain of siblings cannot exhaust it. Its buffer is kept from one call to the next.
    std::vector<Placement> chain = std::move(m_chain);
    chain.clear();
    group->setPlacing(true);
    chain.emplace_back(widget, group);
    bool changed = false;
    while (!chain.empty()) {
        Placement& placement = chain.back();
        const std::vector<UIAnchorPtr>& anchors = placement.group->getAnchors();
        if (placement.next >= anchors.size()) {
            placement.group->setPlacing(false);
            placement.group->setUpdated(true);
            const Placement placed = std::move(placement);
            chain.pop_back();
            changed = placed.widget->setRect(placed.rect()) || changed;
            continue;
        }
        const UIAnchorPtr anchor = anchors[placement.next];
        const UIWidgetPtr hooked = anchor->getHookedEdge() == Fw::AnchorNone
                                       ? nullptr
                                       : anchor->getHookedWidget(placement.widget, parentWidget);
        if (!hooked) {
            ++placement.next;
            continue;
        }
        if (hooked != parentWidget) {
            UIAnchorGroup* const hookedGroup = findGroup(hooked.get());
            if (hookedGroup && !hookedGroup->isUpdated()) {
                if (!hookedGroup->isPlacing()) {
                    // placed first; this anchor is applied once it is
                    hookedGroup->setPlacing(true);
                    chain.emplace_back(hooked, UIAnchorGroupPtr(hookedGroup));
                    continue;
                }
                g_logger.error(stdext::format(
                    "child '%s' of parent widget '%s' is recursively anchored to itself, please fix this",
                    hooked->getId(), parentWidget->getId()));
                m_recursionFound = true;
            }
        }
        placement.apply(anchor->getAnchoredEdge(), anchor->getHookedPoint(hooked, parentWidget));
        ++placement.next;
    }
    m_chain = std::move(chain);
    return changed;
}
