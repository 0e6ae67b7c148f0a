#pragma once

#include "api/framework/FrameworkApi.h"
#include "foundation/EventDispatcher.h"
#include "platform/null/NullWindow.h"
#include "support/Backends.h"
#include "support/ScriptFixture.h"
#include "ui/UILayout.h"
#include "ui/UIManager.h"
#include "ui/UIWidget.h"

#include <initializer_list>
#include <string>
#include <vector>

// A script state that knows the widget classes, over the scripted window. Trees built through tree() (natively, or by
// scripts under the global "root") are destroyed at the end, so no test leaves a cycle behind.
class WidgetFixture : public ScriptFixture
{
protected:
    void SetUp() override
    {
        installWindow<NullWindow>();
        ScriptFixture::SetUp();
        registerWidgetApi();
        m_root = tree("root");
        setGlobalObject("root", m_root);
        installRecorder();
    }

    void TearDown() override
    {
        for (const UIWidgetPtr& widget : m_trees)
            if (!widget->isDestroyed()) widget->destroy();
        m_trees.clear();
        m_root = nullptr;
        g_ui.terminate();
        // deferred layout passes run while the script state still lives
        g_dispatcher.poll();
        ScriptFixture::TearDown();
    }

    // a rect by its top-left corner and its size
    static Rect box(int x, int y, int width, int height) { return Rect(x, y, Size(width, height)); }

    static UIWidgetPtr widget(const std::string& id)
    {
        const UIWidgetPtr widget(new UIWidget);
        widget->setId(id);
        return widget;
    }

    // a widget destroyed when the test ends, with children of the given ids
    UIWidgetPtr tree(const std::string& id, std::initializer_list<const char*> childIds = {})
    {
        const UIWidgetPtr parent = widget(id);
        for (const char* childId : childIds)
            parent->addChild(widget(childId));
        m_trees.push_back(parent);
        return parent;
    }

    // where the window's pointer is, which is where the hover is searched
    static void pointAt(const Point& position)
    {
        NullWindow& window = dynamic_cast<NullWindow&>(*g_window);
        window.sendMouseMove(position);
        window.poll();
        ASSERT_EQ(g_window->getMousePosition(), position);
    }

    // "A B C": the ids of a list of widgets
    static std::string ids(const UIWidgetList& widgets)
    {
        std::string text;
        for (const UIWidgetPtr& widget : widgets)
            text += (text.empty() ? "" : " ") + (widget ? widget->getId() : std::string("nil"));
        return text;
    }

    // the ids of the widgets of which the flag is true
    template <typename Flag> static std::string idsWhere(const UIWidgetList& widgets, Flag flag)
    {
        UIWidgetList matching;
        for (const UIWidgetPtr& widget : widgets)
            if (((*widget).*flag)()) matching.push_back(widget);
        return ids(matching);
    }

    // Scripts call record(event, widgets...) to install handlers that note every call of that
    // event in the global list "events" as "id.event(arguments)": widgets by their id, points as
    // x:y, everything else as tostring gives it.
    void installRecorder()
    {
        run(R"(
            local function describe(v)
                if type(v) == 'userdata' then return v:getId() end
                if type(v) == 'table' then return v.x .. ':' .. v.y end
                return tostring(v)
            end
            events = {}
            function record(event, ...)
                for _, w in ipairs({...}) do
                    w[event] = function(self, ...)
                        local args = {}
                        for i = 1, select('#', ...) do args[i] = describe((select(i, ...))) end
                        table.insert(events, self:getId() .. '.' .. event .. '(' .. table.concat(args, ',') .. ')')
                    end
                end
            end
        )");
    }

    // the recorded events so far, separated by blanks; the list starts over
    std::string takeEvents()
    {
        const std::string text = evalString("table.concat(events, ' ')");
        run("events = {}");
        return text;
    }

    UIWidgetPtr m_root;

private:
    std::vector<UIWidgetPtr> m_trees;
};
