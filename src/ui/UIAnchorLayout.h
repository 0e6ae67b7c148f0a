#pragma once

#include "foundation/Const.h"
#include "ui/UILayout.h"

#include <string>
#include <unordered_map>
#include <vector>

// The layout every widget gets with its first child: each anchored child is placed by its
// anchors, the siblings it hooks first. Children without anchors stay where they are.
class UIAnchorLayout : public UILayout
{
public:
    explicit UIAnchorLayout(UIWidgetPtr parentWidget);
    ~UIAnchorLayout() override;

    void addAnchor(const UIWidgetPtr& anchoredWidget, Fw::AnchorEdge anchoredEdge, const std::string& hookedWidgetId,
                   Fw::AnchorEdge hookedEdge);
    void removeAnchors(const UIWidgetPtr& anchoredWidget);
    // also for a group whose every anchor was removed edge by edge
    bool hasAnchors(const UIWidgetPtr& anchoredWidget) const;
    void centerIn(const UIWidgetPtr& anchoredWidget, const std::string& hookedWidgetId);
    void fill(const UIWidgetPtr& anchoredWidget, const std::string& hookedWidgetId);

    void addWidget(const UIWidgetPtr& widget) override;
    void removeWidget(const UIWidgetPtr& widget) override;
    bool isUIAnchorLayout() const override { return true; }

protected:
    bool internalUpdate() override;
    // Places the widget, and before it every sibling its anchors hook that this pass has not
    // placed yet; true when one of their rects changed.
    virtual bool updateWidget(const UIWidgetPtr& widget, const UIAnchorGroupPtr& group);
    // for layouts whose anchors hook something else than widgets
    void addAnchor(const UIWidgetPtr& anchoredWidget, const UIAnchorPtr& anchor);

private:
    struct Placement;

    using AnchoredWidget = std::pair<UIWidgetPtr, UIAnchorGroupPtr>;

    // the group of a widget of this layout, none for another widget
    UIAnchorGroup* findGroup(const UIWidget* widget) const;

    // The anchored widgets in the order they were first anchored, which is mostly the order of
    // the children: a pass walks them one after another in memory, also with many thousands.
    std::vector<AnchoredWidget> m_anchorsGroups;
    std::unordered_map<const UIWidget*, std::size_t> m_groupIndex;
    std::vector<Placement> m_chain;
    // a hook led back to a widget being placed: the pass asks for no further one
    bool m_recursionFound = false;
};
