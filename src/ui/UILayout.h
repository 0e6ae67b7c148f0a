#pragma once

#include "foundation/LuaObject.h"
#include "foundation/qvml/QVMLNode.h"
#include "ui/UIDeclarations.h"

// Places the children of one widget, its parent widget, and runs the update protocol: a pass at
// once, a deferred pass, a pass asked for during a pass turned into a deferred one, and updates
// switched off while a counter is above zero. The widget and its layout hold each other until
// the widget is destroyed or given another layout.
class UILayout : public LuaObject
{
public:
    explicit UILayout(UIWidgetPtr parentWidget);
    ~UILayout() override;

    void update();
    void updateLater();

    // the layout's own keys of a style's "layout" node
    virtual void applyStyle(const QVMLNodePtr& styleNode);
    // a child came to or left the parent widget
    virtual void addWidget(const UIWidgetPtr& widget);
    virtual void removeWidget(const UIWidgetPtr& widget);

    virtual bool isUIAnchorLayout() const { return false; }
    virtual bool isUIBoxLayout() const { return false; }
    virtual bool isUIHorizontalLayout() const { return false; }
    virtual bool isUIVerticalLayout() const { return false; }
    virtual bool isUIGridLayout() const { return false; }

    void disableUpdates() { ++m_updateDisabled; }
    void enableUpdates();
    void setParent(UIWidgetPtr parentWidget);
    UIWidgetPtr getParentWidget() const;
    bool isUpdateDisabled() const { return m_updateDisabled > 0; }
    bool isUpdating() const { return m_updating; }

protected:
    // lays the children out; true when a child's rect changed
    virtual bool internalUpdate();

    // forgets the deferred pass asked for so far; the queued event then runs nothing
    void dropUpdateLater();
    // When the parent widget's width (horizontal) or height differs from the size, sets it at
    // the next poll, its left or top edge kept: a pass never resizes its own parent while it runs.
    void resizeParentLater(bool horizontal, int64 size);

private:
    int m_updateDisabled = 0;
    bool m_updating = false;
    bool m_updateScheduled = false;
    // tells a dropped deferred pass from the one asked for now
    uint32 m_updateTicket = 0;
    UIWidgetPtr m_parentWidget;
};
