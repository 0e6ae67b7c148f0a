#pragma once

#include "foundation/LuaObject.h"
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

    // a child came to or left the parent widget
    virtual void addWidget(const UIWidgetPtr& widget);
    virtual void removeWidget(const UIWidgetPtr& widget);

    void disableUpdates() { ++m_updateDisabled; }
    void enableUpdates();
    void setParent(UIWidgetPtr parentWidget);
    UIWidgetPtr getParentWidget() const;
    bool isUpdateDisabled() const { return m_updateDisabled > 0; }
    bool isUpdating() const { return m_updating; }

protected:
    // lays the children out; true when a child's rect changed
    virtual bool internalUpdate();

private:
    int m_updateDisabled = 0;
    bool m_updating = false;
    bool m_updateScheduled = false;
    UIWidgetPtr m_parentWidget;
};
