#pragma once

#include "foundation/Point.h"
#include "ui/UIDeclarations.h"

// The owner of the widget tree's root and of the widgets the pointer is on: hovered, pressed and
// dragged. The widgets read these for their states. Main thread only.
class UIManager
{
public:
    void init();
    // destroys the whole tree and lets go of every widget held
    void terminate();

    // the widget under the left button; the old one gets its click when it still contains the
    // clicked position
    void updatePressedWidget(const UIWidgetPtr& newPressedWidget, const Point& clickedPos = Point(),
                             bool fireClicks = true);
    // ends the drag in progress (offering the drop at clickedPos unless it is 0, 0) and starts a new
    // one when the widget accepts it; true when a drop or a new drag was accepted
    bool updateDraggingWidget(const UIWidgetPtr& draggingWidget, const Point& clickedPos = Point());
    // the deepest enabled, non-phantom widget under the pointer becomes the hovered widget
    void refreshHoveredWidget(const Point& mousePos);

    // called by a widget's tear-down
    void onWidgetDestroy(const UIWidgetPtr& widget);

    UIWidgetPtr getRootWidget() const { return m_rootWidget; }
    UIWidgetPtr getDraggingWidget() const { return m_draggingWidget; }
    UIWidgetPtr getHoveredWidget() const { return m_hoveredWidget; }
    UIWidgetPtr getPressedWidget() const { return m_pressedWidget; }

private:
    UIWidgetPtr m_rootWidget;
    UIWidgetPtr m_draggingWidget;
    UIWidgetPtr m_hoveredWidget;
    UIWidgetPtr m_pressedWidget;
};

extern UIManager g_ui;
