/*
 * Ties widgets to map positions on a minimap instead of to other widgets. The layout adds position
 * anchors for the wanted edges; each names the parent as its hooked widget and then reads a
 * coordinate from the position's tile rect there, so the parent has to be a UIMinimap for the
 * anchors to follow the map.
 */
#include "game/widgets/UIMapAnchorLayout.h"

#include "game/widgets/UIMinimap.h"

// The widget id stays empty because getHookedWidget answers with the parent and looks no id up.
UIPositionAnchor::UIPositionAnchor(Fw::AnchorEdge anchoredEdge, const Position& hookedPosition,
                                   Fw::AnchorEdge hookedEdge)
    : UIAnchor(anchoredEdge, std::string(), hookedEdge), m_hookedPosition(hookedPosition)
{
}

UIWidgetPtr UIPositionAnchor::getHookedWidget(const UIWidgetPtr&, const UIWidgetPtr& parentWidget)
{
    return parentWidget;
}

int UIPositionAnchor::getHookedPoint(const UIWidgetPtr& hookedWidget, const UIWidgetPtr&)
{
    const auto minimap = hookedWidget ? hookedWidget->self_dynamic_cast<UIMinimap>() : nullptr;
    // Another kind of parent, like an invalid tile rect below, yields 0.
    if (!minimap) return 0;
    const Rect r = minimap->getTileRect(m_hookedPosition);
    if (!r.isValid()) return 0;
    switch (getHookedEdge()) {
    case Fw::AnchorTop:
        return r.top();
    case Fw::AnchorBottom:
        return r.bottom();
    case Fw::AnchorLeft:
        return r.left();
    case Fw::AnchorRight:
        return r.right();
    case Fw::AnchorVerticalCenter:
        // Halves round down: top 10 and bottom 41 give 10 + 31 / 2 = 25.
        return r.top() + (r.bottom() - r.top()) / 2;
    case Fw::AnchorHorizontalCenter:
        return r.left() + (r.right() - r.left()) / 2;
    default:
        return 0;
    }
}

UIMapAnchorLayout::UIMapAnchorLayout(UIWidgetPtr parentWidget) : UIAnchorLayout(std::move(parentWidget)) {}

void UIMapAnchorLayout::addPositionAnchor(const UIWidgetPtr& anchoredWidget, Fw::AnchorEdge anchoredEdge,
                                          const Position& hookedPosition, Fw::AnchorEdge hookedEdge)
{
    addAnchor(anchoredWidget, UIAnchorPtr(new UIPositionAnchor(anchoredEdge, hookedPosition, hookedEdge)));
}

void UIMapAnchorLayout::fillPosition(const UIWidgetPtr& anchoredWidget, const Position& hookedPosition)
{
    // Each edge goes to the tile's same edge, so the widget covers the tile.
    for (const Fw::AnchorEdge edge : {Fw::AnchorLeft, Fw::AnchorRight, Fw::AnchorTop, Fw::AnchorBottom})
        addPositionAnchor(anchoredWidget, edge, hookedPosition, edge);
}

void UIMapAnchorLayout::centerInPosition(const UIWidgetPtr& anchoredWidget, const Position& hookedPosition)
{
    // Only the centres are tied; no edge is anchored here.
    addPositionAnchor(anchoredWidget, Fw::AnchorHorizontalCenter, hookedPosition, Fw::AnchorHorizontalCenter);
    addPositionAnchor(anchoredWidget, Fw::AnchorVerticalCenter, hookedPosition, Fw::AnchorVerticalCenter);
}
