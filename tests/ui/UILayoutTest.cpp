/*
 * Checks when layout passes run and whom they notify, whatever geometry they compute. A counting
 * layout shows how update(), updateLater(), nested disabling and requests made during a pass turn
 * into passes, some at once and some at the next dispatcher poll. Other tests follow the
 * onLayoutUpdate events through a tree of widgets, and the creation, script access and release of
 * a widget's own layout. takeEvents() returns the events since its last call, so the order of runs
 * and checks matters.
 */
#include "support/WidgetFixture.h"

#include "ui/UIAnchorLayout.h"
#include "ui/UIGridLayout.h"
#include "ui/UIHorizontalLayout.h"
#include "ui/UIVerticalLayout.h"

#include <gmock/gmock.h>

namespace
{

// Counts its passes; a pass may ask for another one from inside.
class CountingLayout : public UILayout
{
public:
    using UILayout::UILayout;

    int passes = 0;
    bool updatesFromInside = false;

protected:
    // Calling update() here reaches the layout while it is still updating, which is the case that
    // must be deferred and not recurse.
    bool internalUpdate() override
    {
        ++passes;
        if (updatesFromInside) update();
        return false;
    }
};

class UILayoutTest : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        // Registered as a child of UILayout so that a script can hold a CountingLayout and call
        // update() on it.
        g_lua.registerClass<CountingLayout, UILayout>();
    }
};

TEST_F(UILayoutTest, TheFirstChildGivesAWidgetAnAnchorLayoutThatScriptsCanHold)
{
    const UIWidgetPtr panel = tree("panel");
    // A widget has no layout until it gets a child. The second child must find the one made for
    // the first and not replace it.
    EXPECT_EQ(panel->getLayout(), nullptr);
    panel->addChild(widget("a"));
    const UILayoutPtr layout = panel->getLayout();
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->getParentWidget(), panel);
    panel->addChild(widget("b"));
    EXPECT_EQ(panel->getLayout(), layout);

    setGlobalObject("panel", panel);
    // The metatable shows that scripts see the concrete class and not the UILayout base, and the
    // comparison that two calls give equal objects.
    EXPECT_EQ(evalString("panel:getLayout():getClassName() .. ' ' .. tostring(getmetatable(panel:getLayout()) == "
                         "UIAnchorLayout_mt) .. ' ' .. tostring(panel:getLayout() == panel:getLayout())"),
              "UIAnchorLayout true true");
}

TEST_F(UILayoutTest, APassRaisesOnLayoutUpdateOnTheParentAndNothingWhileDisabled)
{
    run("record('onLayoutUpdate', root)");
    // The layout knows its parent but is not installed on it. The parent is enough for the event
    // to be raised there.
    const UILayoutPtr layout(new CountingLayout(m_root));
    auto& counting = static_cast<CountingLayout&>(*layout);
    layout->update();
    EXPECT_EQ(takeEvents(), "root.onLayoutUpdate()");
    EXPECT_EQ(counting.passes, 1);

    // Disabling nests: after two disables and one enable the layout is still disabled. Requests
    // made in that state are dropped and not kept for later, so the poll runs no pass.
    layout->disableUpdates();
    layout->disableUpdates();
    layout->enableUpdates();
    layout->update();
    layout->updateLater();
    g_dispatcher.poll();
    EXPECT_TRUE(layout->isUpdateDisabled());
    EXPECT_EQ(counting.passes, 1);

    // a surplus enable does not bank a later disable
    layout->enableUpdates();
    layout->enableUpdates();
    EXPECT_FALSE(layout->isUpdateDisabled());
    layout->disableUpdates();
    EXPECT_TRUE(layout->isUpdateDisabled());
    layout->enableUpdates();

    // Without a parent both kinds of request do nothing, although updates are enabled again.
    layout->setParent(nullptr);
    layout->update();
    layout->updateLater();
    g_dispatcher.poll();
    EXPECT_EQ(counting.passes, 1);
    EXPECT_EQ(takeEvents(), "");
}

TEST_F(UILayoutTest, AnUpdateDuringAPassBecomesOneDeferredPass)
{
    const UILayoutPtr layout(new CountingLayout(m_root));
    auto& counting = static_cast<CountingLayout&>(*layout);
    counting.updatesFromInside = true;
    layout->update();
    EXPECT_EQ(counting.passes, 1);
    EXPECT_FALSE(layout->isUpdating());

    // Must be cleared before the poll, or the deferred pass would ask for yet another one and the
    // count would not settle.
    counting.updatesFromInside = false;
    // These two join the request already pending from inside the first pass, so three requests
    // make one pass.
    layout->updateLater();
    layout->updateLater();
    g_dispatcher.poll();
    EXPECT_EQ(counting.passes, 2);
    g_dispatcher.poll();
    EXPECT_EQ(counting.passes, 2);
}

TEST_F(UILayoutTest, AWidgetUpdatesItsOwnLayoutAtOnceAndItsParentsLater)
{
    // A chain of root, panel, inner and leaf. Recording starts once the tree is built, so the
    // passes run by the adding are not in the events.
    run("panel = UIWidget.create() panel:setId('panel') root:addChild(panel) "
        "inner = UIWidget.create() inner:setId('inner') panel:addChild(inner) "
        "leaf = UIWidget.create() inner:addChild(leaf) record('onLayoutUpdate', root, panel, inner)");
    run("inner:updateLayout()");
    EXPECT_EQ(takeEvents(), "inner.onLayoutUpdate()");
    g_dispatcher.poll();
    // The deferred request goes one level up: the panel is told, the root is not.
    EXPECT_EQ(takeEvents(), "panel.onLayoutUpdate()");

    run("inner:setPadding(3) inner:setPaddingTop(4) leaf:setMargin(2) inner:updateParentLayout()");
    // The two padding setters and the leaf's margin each run inner's layout at once, which makes
    // three events. updateParentLayout() then does for the panel what updateLayout() did for
    // inner.
    EXPECT_EQ(takeEvents(), "inner.onLayoutUpdate() inner.onLayoutUpdate() inner.onLayoutUpdate() "
                            "panel.onLayoutUpdate()");
    g_dispatcher.poll();
    // The panel was asked for a later pass several times and runs it once. The root hears about it
    // because the panel's own layout was updated.
    EXPECT_EQ(takeEvents(), "panel.onLayoutUpdate() root.onLayoutUpdate()");
    EXPECT_EQ(evalString("inner:getPaddingTop() .. inner:getPaddingLeft() .. leaf:getMarginBottom()"), "432");
}

TEST_F(UILayoutTest, DestroyChildrenRunsNoPassAndDestroyLetsTheLayoutGo)
{
    run("panel = UIWidget.create() panel:setId('panel') root:addChild(panel) "
        "for i = 1, 3 do panel:addChild(UIWidget.create()) end record('onLayoutUpdate', panel)");
    g_lua.getGlobal("panel");
    const UIWidgetPtr panel = g_lua.popValue<UIWidgetPtr>();
    // This reference keeps the layout alive past the widget's destruction, so its parent pointer
    // can still be checked.
    const UILayoutPtr layout = panel->getLayout();

    run("panel:destroyChildren()");
    EXPECT_EQ(takeEvents(), "");
    // The layout must come back enabled after the children are gone, or later children would not
    // be laid out.
    EXPECT_FALSE(layout->isUpdateDisabled());
    EXPECT_EQ(panel->getLayout(), layout);

    run("panel:destroy()");
    // The link is cut from both ends: a layout that outlives its widget no longer points to it.
    EXPECT_EQ(layout->getParentWidget(), nullptr);
    EXPECT_EQ(panel->getLayout(), nullptr);
}

TEST_F(UILayoutTest, EachLayoutAnswersTheTypeQueriesOfItsClassAndItsBase)
{
    // The answers are written as one string of digits in the order of the queries. A row answers
    // to box as well as horizontal, while a grid is not a box.
    const struct {
        UILayoutPtr layout;
        // anchor, box, horizontal, vertical, grid
        std::string answers;
    } cases[] = {
        {UILayoutPtr(new CountingLayout(m_root)), "00000"},     {UILayoutPtr(new UIAnchorLayout(m_root)), "10000"},
        {UILayoutPtr(new UIHorizontalLayout(m_root)), "01100"}, {UILayoutPtr(new UIVerticalLayout(m_root)), "01010"},
        {UILayoutPtr(new UIGridLayout(m_root)), "00001"},
    };
    for (const auto& c : cases) {
        std::string answers;
        for (bool (UILayout::*query)() const :
             {&UILayout::isUIAnchorLayout, &UILayout::isUIBoxLayout, &UILayout::isUIHorizontalLayout,
              &UILayout::isUIVerticalLayout, &UILayout::isUIGridLayout})
            answers += ((*c.layout).*query)() ? '1' : '0';
        EXPECT_EQ(answers, c.answers) << c.layout->getClassName();
    }
}

TEST_F(UILayoutTest, AnUpdateFromOnLayoutUpdateIsOneDeferredPass)
{
    const UILayoutPtr layout(new CountingLayout(m_root));
    auto& counting = static_cast<CountingLayout&>(*layout);
    setGlobalObject("layout", layout);
    run("calls = 0 function root.onLayoutUpdate() calls = calls + 1 if calls < 3 then layout:update() end end");
    layout->update();
    // The event is raised while the layout still counts as updating, so the script's update() is
    // put off and does not nest.
    EXPECT_EQ(counting.passes, 1);
    EXPECT_FALSE(layout->isUpdating());
    // each deferred pass asks for the next, the last asks for none
    for (int i = 0; i < 3; ++i)
        g_dispatcher.poll();
    // The first pass makes calls 1 and the deferred ones make it 2 and 3. At 3 the script stops
    // asking, so the polls leave nothing pending.
    EXPECT_EQ(counting.passes, 3);
    EXPECT_EQ(evalString("tostring(calls)"), "3");
    // the base reads no keys
    layout->applyStyle(QVMLNode::create("layout", "grid"));
    EXPECT_EQ(counting.passes, 3);
}

} // namespace
