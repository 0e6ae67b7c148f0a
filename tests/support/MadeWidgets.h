#pragma once

#include "foundation/EventDispatcher.h"
#include "ui/UIWidget.h"

#include <vector>

// The widgets a test makes, destroyed when it ends: a tree keeps itself alive, and the geometry
// events still queued hold their widgets.
class MadeWidgets
{
public:
    MadeWidgets() = default;
    MadeWidgets(const MadeWidgets&) = delete;
    MadeWidgets& operator=(const MadeWidgets&) = delete;
    ~MadeWidgets() { destroyAll(); }

    template <class W = UIWidget> stdext::shared_object_ptr<W> make()
    {
        stdext::shared_object_ptr<W> widget(new W);
        m_widgets.push_back(widget);
        return widget;
    }

    // while the script state still lives
    void destroyAll()
    {
        for (const UIWidgetPtr& widget : m_widgets)
            widget->destroy();
        m_widgets.clear();
        g_dispatcher.poll();
    }

private:
    std::vector<UIWidgetPtr> m_widgets;
};
