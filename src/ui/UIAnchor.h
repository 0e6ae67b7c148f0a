#pragma once

#include "foundation/Const.h"
#include "foundation/stdext/shared_object.h"
#include "ui/UIDeclarations.h"

#include <string>
#include <vector>

// Ties one edge of a widget to an edge of its parent ("parent"), of a sibling named by its id, or
// of its neighbour in the child list ("prev", "next"). Derived anchors may hook something else.
class UIAnchor : public stdext::shared_object
{
public:
    UIAnchor(Fw::AnchorEdge anchoredEdge, const std::string& hookedWidgetId, Fw::AnchorEdge hookedEdge);
    ~UIAnchor() override;

    // the widget whose edge is hooked; none without a parent or when the id names no child
    virtual UIWidgetPtr getHookedWidget(const UIWidgetPtr& widget, const UIWidgetPtr& parentWidget);
    // The coordinate of the hooked edge: on the parent's padding rect less its virtual offset
    // when the parent is hooked, so scrolling moves what hangs on it.
    virtual int getHookedPoint(const UIWidgetPtr& hookedWidget, const UIWidgetPtr& parentWidget);

    Fw::AnchorEdge getAnchoredEdge() const { return m_anchoredEdge; }
    Fw::AnchorEdge getHookedEdge() const { return m_hookedEdge; }
    const std::string& getHookedWidgetId() const { return m_hookedWidgetId; }

private:
    Fw::AnchorEdge m_anchoredEdge;
    Fw::AnchorEdge m_hookedEdge;
    std::string m_hookedWidgetId;
};

// The anchors of one widget, at most one per anchored edge, in the order their edges were first
// anchored, and where the widget stands in the current pass of its layout.
class UIAnchorGroup : public stdext::shared_object
{
public:
    // an anchor on an edge already anchored takes the old one's place
    void addAnchor(const UIAnchorPtr& anchor);
    const std::vector<UIAnchorPtr>& getAnchors() const { return m_anchors; }

    // placed in the current pass
    bool isUpdated() const { return m_updated; }
    void setUpdated(bool updated) { m_updated = updated; }
    // being placed: its hooked widgets are placed first
    bool isPlacing() const { return m_placing; }
    void setPlacing(bool placing) { m_placing = placing; }

private:
    std::vector<UIAnchorPtr> m_anchors;
    bool m_updated = true;
    bool m_placing = false;
};
