#include "support/WidgetFixture.h"

#include <gmock/gmock.h>

// The manager's root is 100 x 100; scripts see it as "ui_root", with a button at 10, 10 (20 x 20)
// and, beside it, a panel at 50, 50 (40 x 40) holding a label at 60, 60 (10 x 10).
class UIManagerTest : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        g_ui.init();
        uiRoot = g_ui.getRootWidget();
        uiRoot->setRect(Rect(0, 0, Size(100, 100)));
        button = place("button", uiRoot, Rect(10, 10, Size(20, 20)));
        panel = place("panel", uiRoot, Rect(50, 50, Size(40, 40)));
        label = place("label", panel, Rect(60, 60, Size(10, 10)));
        // the geometry events of the placing, each holding its widget
        g_dispatcher.poll();
        setGlobalObject("ui_root", uiRoot);
        run("button = ui_root:getChildById('button') panel = ui_root:getChildById('panel') "
            "label = panel:getChildById('label')");
    }

    static UIWidgetPtr place(const std::string& id, const UIWidgetPtr& parent, const Rect& rect)
    {
        const UIWidgetPtr child = widget(id);
        parent->addChild(child);
        child->setRect(rect);
        return child;
    }

    UIWidgetPtr uiRoot;
    UIWidgetPtr button;
    UIWidgetPtr panel;
    UIWidgetPtr label;
};

TEST_F(UIManagerTest, InitMakesARootAndTerminateDestroysTheTree)
{
    EXPECT_EQ(uiRoot->getId(), "root");
    EXPECT_EQ(uiRoot->getParent(), nullptr);
    g_ui.updatePressedWidget(button);
    g_ui.terminate();
    EXPECT_TRUE(uiRoot->isDestroyed());
    EXPECT_TRUE(label->isDestroyed());
    EXPECT_EQ(g_ui.getRootWidget(), nullptr);
    EXPECT_EQ(g_ui.getPressedWidget(), nullptr);
}

TEST_F(UIManagerTest, AReleaseClicksTheOldPressedWidgetWhenItContainsThePositionAndIsEnabled)
{
    const struct {
        const char* before;
        Point released;
        bool fireClicks;
        const char* events;
    } cases[] = {
        {"", Point(15, 15), true, "button.onClick(15:15)"},
        {"", Point(40, 40), true, ""},
        {"", Point(15, 15), false, ""},
        {"button:disable()", Point(15, 15), true, ""},
    };
    run("record('onClick', button)");
    for (const auto& c : cases) {
        run(std::string("button:enable() ") + c.before);
        g_ui.updatePressedWidget(button, Point(15, 15));
        EXPECT_TRUE(button->isPressed());
        g_ui.updatePressedWidget(nullptr, c.released, c.fireClicks);
        EXPECT_FALSE(button->isPressed());
        EXPECT_EQ(takeEvents(), c.events) << c.before << c.released.x << c.fireClicks;
    }
}

TEST_F(UIManagerTest, ADragStartsWhenTheWidgetAcceptsItAndEndsWithTheDropOfferedUnderThePoint)
{
    run("button.onDragEnter = function(self, pos) return pos.x == 11 end");
    EXPECT_FALSE(g_ui.updateDraggingWidget(button, Point(12, 12)));
    EXPECT_EQ(g_ui.getDraggingWidget(), nullptr);
    EXPECT_TRUE(g_ui.updateDraggingWidget(button, Point(11, 11)));
    EXPECT_TRUE(button->isDragging());

    // the label refuses, its panel takes the drop; the drag's end reports what the leave says
    run("label.onDrop = function() table.insert(events, 'label refuses') return false end "
        "panel.onDrop = function(self, dragged, pos) table.insert(events, 'panel takes ' .. dragged:getId()) "
        "return true end "
        "button.onDragLeave = function(self, target, pos) table.insert(events, 'leave ' .. tostring(target and "
        "target:getId()) .. ' ' .. pos.x) return true end");
    EXPECT_TRUE(g_ui.updateDraggingWidget(nullptr, Point(65, 65)));
    EXPECT_EQ(takeEvents(), "label refuses panel takes button leave panel 65");
    EXPECT_FALSE(button->isDragging());
}

TEST_F(UIManagerTest, TheHoveredWidgetIsTheDeepestEnabledNonPhantomOneUnderThePointer)
{
    run("record('onHoverChange', button, panel, label)");
    pointAt(Point(65, 65));
    g_ui.updateHoveredWidget(true);
    EXPECT_EQ(takeEvents(), "label.onHoverChange(true)");
    label->setPhantom(true);
    g_ui.updateHoveredWidget(true);
    EXPECT_EQ(takeEvents(), "label.onHoverChange(false) panel.onHoverChange(true)");
    EXPECT_TRUE(panel->isHovered());
    EXPECT_FALSE(label->isHovered());

    button->disable();
    pointAt(Point(15, 15));
    g_ui.updateHoveredWidget(true);
    EXPECT_EQ(takeEvents(), "panel.onHoverChange(false)");
    EXPECT_EQ(g_ui.getHoveredWidget(), nullptr);
    g_ui.updateHoveredWidget(true);
    EXPECT_EQ(takeEvents(), "");
}

TEST_F(UIManagerTest, DestroyingThePressedOrDraggedWidgetLetsItGo)
{
    run("function button:onDragEnter() return true end");
    g_ui.updatePressedWidget(label);
    g_ui.updateDraggingWidget(button, Point(11, 11));
    run("panel:destroy() button:destroy() panel = nil button = nil label = nil");
    EXPECT_EQ(g_ui.getPressedWidget(), nullptr);
    EXPECT_EQ(g_ui.getDraggingWidget(), nullptr);
    g_lua.collectGarbage();
    EXPECT_EQ(label->getUseCount(), 1);
    EXPECT_EQ(uiRoot->getChildCount(), 0);
}
