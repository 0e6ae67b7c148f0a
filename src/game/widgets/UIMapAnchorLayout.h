#pragma once

#include "foundation/Position.h"
#include "ui/UIAnchor.h"
#include "ui/UIAnchorLayout.h"

// An edge hooked to the screen rect of a map square on the minimap that holds the widget, so
// markers follow the map as it scrolls and zooms. A square the minimap does not show, or a
// parent that is no minimap, gives 0.
class UIPositionAnchor : public UIAnchor
{
public:
    UIPositionAnchor(Fw::AnchorEdge anchoredEdge, const Position& hookedPosition, Fw::AnchorEdge hookedEdge);

    UIWidgetPtr getHookedWidget(const UIWidgetPtr& widget, const UIWidgetPtr& parentWidget) override;
    int getHookedPoint(const UIWidgetPtr& hookedWidget, const UIWidgetPtr& parentWidget) override;

    const Position& getHookedPosition() const { return m_hookedPosition; }

private:
    Position m_hookedPosition;
};

// The minimap's layout: anchors to sibling widgets and to map positions.
class UIMapAnchorLayout : public UIAnchorLayout
{
public:
    explicit UIMapAnchorLayout(UIWidgetPtr parentWidget);

    void addPositionAnchor(const UIWidgetPtr& anchoredWidget, Fw::AnchorEdge anchoredEdge,
                           const Position& hookedPosition, Fw::AnchorEdge hookedEdge);
    void fillPosition(const UIWidgetPtr& anchoredWidget, const Position& hookedPosition);
    void centerInPosition(const UIWidgetPtr& anchoredWidget, const Position& hookedPosition);
};

using UIMapAnchorLayoutPtr = stdext::shared_object_ptr<UIMapAnchorLayout>;
