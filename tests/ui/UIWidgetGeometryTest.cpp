/*
 * Changes the rects, padding and layouts of a parent and its child and checks the resulting edges,
 * the queued geometry events, the repaint flag and the layout passes. A rect changes at once, but
 * its event waits for g_dispatcher.poll(), so a test first polls and empties the events left from
 * its preparation, then acts, polls again and compares. RecordingLayout stands in for a real
 * layout where the order of calls or the number of passes matters. Rects are compared as
 * "left,top-right,bottom" with inclusive edges, while the event text gives width and height.
 */
#include "support/CaseNames.h"
#include "support/RectText.h"
#include "support/WidgetFixture.h"

#include "ui/GraphicalApplication.h"

#include <gmock/gmock.h>

#include <climits>

namespace
{

// Writes down what the widget asks of it, in order.
class RecordingLayout : public UILayout
{
public:
    // The journal is held by reference, so two layouts can write into one list and their calls
    // show up interleaved.
    RecordingLayout(UIWidgetPtr parentWidget, std::string name, std::vector<std::string>& journal)
        : UILayout(std::move(parentWidget)), m_name(std::move(name)), m_journal(journal)
    {
    }

    void addWidget(const UIWidgetPtr& widget) override { note("add", widget); }
    void removeWidget(const UIWidgetPtr& widget) override { note("remove", widget); }

    int passes = 0;

protected:
    bool internalUpdate() override
    {
        // A pass is counted and no child is placed, so this layout never alters the rects a test
        // compares.
        ++passes;
        return false;
    }

private:
    void note(const char* what, const UIWidgetPtr& widget)
    {
        // The suffix marks a call made while updates are enabled. The expected journals lack it,
        // which shows that children are handed over with updates disabled.
        m_journal.push_back(m_name + " " + what + " " + widget->getId() + (isUpdateDisabled() ? "" : " (updating)"));
    }

    std::string m_name;
    std::vector<std::string>& m_journal;
};

// A parent of 220 x 100 at the origin, padded by 10 on every side (padding rect 10,10-209,89),
// with one child "w"; scripts see both, and the child's geometry events land in "events" as
// "old>new" with each rect as x,y,width,height.
class UIWidgetGeometryTest : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        parent = tree("parent", {"w"});
        child = parent->getChildById("w");
        parent->setRect(Rect(0, 0, Size(220, 100)));
        parent->setPadding(10);
        setGlobalObject("parent", parent);
        setGlobalObject("w", child);
        run("local function r(v) return v.x .. ',' .. v.y .. ',' .. v.width .. ',' .. v.height end "
            "function w:onGeometryChange(old, new) table.insert(events, r(old) .. '>' .. r(new)) end");
        // Setting up the rects can queue events of its own; they are delivered and dropped here,
        // so a test starts with an empty list.
        g_dispatcher.poll();
        takeEvents();
    }

    UIWidgetPtr parent;
    UIWidgetPtr child;
};

TEST_F(UIWidgetGeometryTest, TheSameRectChangesNothingAndQueuesNothing)
{
    std::vector<std::string> journal;
    const UILayoutPtr parentLayout(new RecordingLayout(parent, "parent", journal));
    parent->setLayout(parentLayout);
    child->setRect(Rect(20, 20, Size(30, 30)));
    g_dispatcher.poll();
    takeEvents();
    // Attaching the layout and the first setRect may already have run passes, so the count is
    // compared with this baseline and not with 0.
    const int passes = static_cast<RecordingLayout&>(*parentLayout).passes;
    g_app.clearRepaint();

    EXPECT_FALSE(child->setRect(Rect(20, 20, Size(30, 30))));
    g_dispatcher.poll();
    EXPECT_EQ(takeEvents(), "");
    EXPECT_EQ(static_cast<RecordingLayout&>(*parentLayout).passes, passes);
    EXPECT_FALSE(g_app.mustRepaint());
}

struct GeometryEventCase {
    std::vector<Rect> rects;
    const char* events;
};

class UIWidgetGeometryEventTest : public UIWidgetGeometryTest, public ::testing::WithParamInterface<GeometryEventCase>
{
};

TEST_P(UIWidgetGeometryEventTest, ChangesBeforeAPollGiveOneEventFromTheFirstOldRectToTheLastNewOne)
{
    // Gives every sequence the same old rect, 1,1,5,5. It lies outside the padding rect, which
    // starts at 10,10, and stays there: a child's own setRect does not bind it to the parent.
    child->setRect(Rect(1, 1, Size(5, 5)));
    g_dispatcher.poll();
    takeEvents();
    for (const Rect& rect : GetParam().rects)
        child->setRect(rect);
    EXPECT_EQ(takeEvents(), "") << "the event waits for the dispatcher";
    g_dispatcher.poll();
    EXPECT_EQ(takeEvents(), GetParam().events);
}

// The second sequence passes through 2,2,5,5, which appears in no event, since only the first old
// and the last new rect count. The third ends where it began, so the poll has nothing to report.
INSTANTIATE_TEST_SUITE_P(Sequences, UIWidgetGeometryEventTest,
                         ::testing::Values(GeometryEventCase{{Rect(2, 2, Size(5, 5))}, "1,1,5,5>2,2,5,5"},
                                           GeometryEventCase{{Rect(2, 2, Size(5, 5)), Rect(3, 3, Size(8, 8))},
                                                             "1,1,5,5>3,3,8,8"},
                                           GeometryEventCase{{Rect(2, 2, Size(5, 5)), Rect(1, 1, Size(5, 5))}, ""}),
                         caseNamesBy([](const GeometryEventCase& c) { return c.events; }));

TEST_F(UIWidgetGeometryTest, AChangeAsksForARepaintAndForAHoverRefreshOnlyUnderThePointer)
{
    g_ui.init();
    const UIWidgetPtr root = g_ui.getRootWidget();
    root->setRect(Rect(0, 0, Size(100, 100)));
    const UIWidgetPtr button = widget("button");
    root->addChild(button);
    pointAt(Point(50, 50));
    g_dispatcher.poll();
    g_ui.updateHoveredWidget(true);
    EXPECT_EQ(g_ui.getHoveredWidget(), nullptr);

    g_app.clearRepaint();
    // The rect covers 0 to 9 and misses the pointer at 50,50, so this change repaints but leaves
    // the hover empty. The later rect covers 45 to 54 and contains it.
    button->setRect(Rect(0, 0, Size(10, 10)));
    EXPECT_TRUE(g_app.mustRepaint());
    g_dispatcher.poll();
    EXPECT_EQ(g_ui.getHoveredWidget(), nullptr);

    // the pointer is inside now, but the hover follows at the next poll only
    button->setRect(Rect(45, 45, Size(10, 10)));
    EXPECT_EQ(g_ui.getHoveredWidget(), nullptr);
    g_dispatcher.poll();
    EXPECT_EQ(g_ui.getHoveredWidget(), button);
}

TEST_F(UIWidgetGeometryTest, TheParentsChangeKeepsItsVisibleChildrenInsideItsPaddingRect)
{
    const UIWidgetPtr hidden = widget("hidden");
    parent->addChild(hidden);
    child->setRect(Rect(150, 20, Size(50, 20)));
    hidden->setRect(Rect(150, 50, Size(50, 20)));
    hidden->hide();
    g_dispatcher.poll();
    takeEvents();

    // The parent loses 100 in width, so its right padding edge goes from 209 to 109. The child's
    // right edge at 199 is then 90 too far out, and its left edge goes from 150 to 60. The hidden
    // widget lies just as far out but is passed over.
    parent->setRect(Rect(0, 0, Size(120, 100)));
    g_dispatcher.poll();
    // padding rect 10..109: the child's right edge is pulled onto it
    EXPECT_EQ(text(child->getRect()), "60,20-109,39");
    EXPECT_EQ(text(hidden->getRect()), "150,50-199,69");
    EXPECT_EQ(takeEvents(), "150,20,50,20>60,20,50,20");
}

struct BindCase {
    const char* name;
    Rect rect;
    const char* bound;
};

class UIWidgetBindTest : public UIWidgetGeometryTest, public ::testing::WithParamInterface<BindCase>
{
};

TEST_P(UIWidgetBindTest, MovesTheRectIntoTheParentsPaddingRectKeepingItsSize)
{
    child->setRect(GetParam().rect);
    child->bindRectToParent();
    EXPECT_EQ(text(child->getRect()), GetParam().bound) << GetParam().name;

    // without a parent nothing moves
    const UIWidgetPtr orphan = tree("orphan");
    // tree() with no child ids gives a lone widget, so the same rect can be tried with no parent
    // to bind to.
    orphan->setRect(GetParam().rect);
    orphan->bindRectToParent();
    EXPECT_EQ(orphan->getRect(), GetParam().rect);
}

// The padding rect is 10,10-209,89. From 200,80 a 30 x 30 rect reaches 229,109, so it moves back
// by 20 both ways to 180,60. A rect 300 wide cannot fit: its left edge wins and its right sticks
// out at 309. A rect with both sizes 0 is left alone, but one with only the width 0 is still
// moved: its right edge goes to 209, which puts its left at 210.
INSTANTIATE_TEST_SUITE_P(
    Rects, UIWidgetBindTest,
    ::testing::Values(BindCase{"inside", Rect(20, 20, Size(30, 30)), "20,20-49,49"},
                      BindCase{"right of and below", Rect(200, 80, Size(30, 30)), "180,60-209,89"},
                      BindCase{"left of and above", Rect(-40, 0, Size(30, 30)), "10,10-39,39"},
                      BindCase{"wider than the padding rect", Rect(50, 20, Size(300, 10)), "10,20-309,29"},
                      BindCase{"null", Rect(Point(500, 500), Point(499, 499)), "500,500-499,499"},
                      BindCase{"width 0, height 5", Rect(Point(500, 10), Point(499, 14)), "210,10-209,14"}),
    CaseByName());

TEST_F(UIWidgetGeometryTest, TheRectSettersKeepWhatTheyDoNotSet)
{
    // a, b and c are taken between the setters and read only after all of them, so they must also
    // keep their values while the widget changes on.
    run("w:setRect({x = 5, y = 6, width = 7, height = 8}) w:move(20, 30) a = w:getRect() "
        "w:resize(40, 50) b = w:getRect() w:setX(1) w:setHeight(2) c = w:getRect() "
        "w:setPosition({x = 3, y = 4}) w:setSize({width = 9, height = 10}) d = w:getPosition() e = w:getSize()");
    EXPECT_EQ(evalString("a.x .. ',' .. a.y .. ',' .. a.width .. ',' .. a.height"), "20,30,7,8");
    EXPECT_EQ(evalString("b.x .. ',' .. b.y .. ',' .. b.width .. ',' .. b.height"), "20,30,40,50");
    EXPECT_EQ(evalString("c.x .. ',' .. c.y .. ',' .. c.width .. ',' .. c.height"), "1,30,40,2");
    EXPECT_EQ(evalString("d.x .. ',' .. d.y .. ',' .. e.width .. ',' .. e.height .. ',' .. w:getX() .. ',' .. "
                         "w:getWidth() .. ',' .. w:getHeight()"),
              "3,4,9,10,3,9,10");
}

TEST_F(UIWidgetGeometryTest, ScriptsPushingRectsToTheEndsOfTheIntegersGetEdgesAndSizesThatAreInts)
{
    run("w:setRect({x = 0, y = 0, width = 2147483647, height = 10}) w:move(100, -2147483648)");
    // The right edge would be 100 + 2147483646, more than an int holds, and stops at 2147483647.
    // The bottom is -2147483648 + 9 and needs no cut.
    EXPECT_EQ(text(child->getRect()), "100,-2147483648-2147483647,-2147483639");
    run("w:resize(-2147483648, 2147483647)");
    // The exact right edge would be INT_MIN + 99, but width - 1 does not fit an int and the result
    // is one higher. Reading the width back from the edges therefore gives INT_MIN + 1, while the
    // height comes back unchanged.
    EXPECT_EQ(text(child->getRect()), "100,-2147483648-" + std::to_string(INT_MIN + 100) + ",-2");
    EXPECT_EQ(evalString("w:getWidth() .. ' ' .. w:getRect().height"), std::to_string(INT_MIN + 1) + " 2147483647");
    run("w:setRect({x = -2147483648, y = 2147483647, width = 1, height = 1}) w:bindRectToParent()");
    EXPECT_EQ(text(child->getRect()), "10,89-10,89");
    // a padding rect wider than an int can count is cut on its right and bottom
    run("parent:setPadding(-2147483647) w:setRect({x = 2147483647, y = 0, width = 1, height = 1}) "
        "w:bindRectToParent() r = parent:getPaddingRect()");
    // The negative padding pushes the left edge to 0 - 2147483647. The right edge is then set so
    // that the width is the largest int: -2147483647 + 2147483647 - 1 = -1. The child, coming from
    // the far right, is bound to that edge.
    EXPECT_EQ(text(parent->getPaddingRect()), "-2147483647,-2147483647--1,-1");
    EXPECT_EQ(evalString("r.width .. ' ' .. r.height"), "2147483647 2147483647");
    EXPECT_EQ(text(child->getRect()), "-1,-1--1,-1");
}

TEST_F(UIWidgetGeometryTest, TheChildrenRectCoversTheVisibleChildrensMarginsAndAtLeastThePaddingRect)
{
    EXPECT_EQ(text(tree("empty")->getChildrenRect()), "0,0--1,-1");
    child->setRect(Rect(20, 30, Size(10, 10)));
    child->setMargin(2);
    // The margin of 2 moves the top left from 20,30 to 18,28. The child is smaller than the 200 x
    // 80 padding rect, so the size grows to that from this corner: 18 + 200 - 1 = 217 and 28 + 80
    // - 1 = 107.
    EXPECT_EQ(text(parent->getChildrenRect()), "18,28-217,107");

    const UIWidgetPtr wide = widget("wide");
    parent->addChild(wide);
    wide->setRect(Rect(-50, 40, Size(400, 100)));
    const UIWidgetPtr hidden = widget("hidden");
    parent->addChild(hidden);
    hidden->setRect(Rect(-500, -500, Size(10, 10)));
    hidden->hide();
    // Left, right and bottom come from the wide child, the top from w's margin at 28. The hidden
    // child at -500 does not count.
    EXPECT_EQ(text(parent->getChildrenRect()), "-50,28-349,139");
}

TEST_F(UIWidgetGeometryTest, ANewLayoutTakesTheChildrenInTheirOrderAndRunsOnlyWhenAsked)
{
    for (const char* id : {"b", "c"})
        parent->addChild(widget(id));
    std::vector<std::string> journal;
    const UILayoutPtr first(new RecordingLayout(nullptr, "first", journal));
    parent->setLayout(first);
    EXPECT_EQ(first->getParentWidget(), parent);
    const UILayoutPtr second(new RecordingLayout(nullptr, "second", journal));
    parent->setLayout(second);

    // Each child leaves the first layout and joins the second before the next one is touched, so
    // no child is in both layouts at any step.
    EXPECT_THAT(journal,
                ::testing::ElementsAre("first add w", "first add b", "first add c", "first remove w", "second add w",
                                       "first remove b", "second add b", "first remove c", "second add c"));
    EXPECT_EQ(parent->getLayout(), second);
    EXPECT_EQ(first->getParentWidget(), nullptr);
    EXPECT_FALSE(first->isUpdateDisabled());
    EXPECT_FALSE(second->isUpdateDisabled());
    // Adding three children ran no pass, even though updates are enabled again by now; the
    // explicit updateLayout() gives the first.
    EXPECT_EQ(static_cast<RecordingLayout&>(*second).passes, 0);
    parent->updateLayout();
    EXPECT_EQ(static_cast<RecordingLayout&>(*second).passes, 1);

    // the same layout again changes nothing
    journal.clear();
    parent->setLayout(second);
    EXPECT_THAT(journal, ::testing::IsEmpty());
    EXPECT_EQ(second->getParentWidget(), parent);
}

TEST_F(UIWidgetGeometryTest, ANilLayoutIsAScriptErrorAndKeepsTheOldOne)
{
    const UILayoutPtr layout = parent->getLayout();
    // pcall takes the function and its arguments apart, so parent is passed by hand as self. The
    // failure then comes back as false and a message instead of ending the script.
    run("ok, message = pcall(parent.setLayout, parent, nil)");
    EXPECT_THAT(evalString("tostring(ok) .. ' ' .. message"),
                ::testing::HasSubstr("false C++ call failed: attempt to set a nil layout to a widget"));
    EXPECT_EQ(parent->getLayout(), layout);
}

TEST_F(UIWidgetGeometryTest, TheVirtualOffsetAndTheFixedSizeAskForLayoutPasses)
{
    std::vector<std::string> journal;
    const UILayoutPtr own(new RecordingLayout(nullptr, "own", journal));
    parent->setLayout(own);
    const UILayoutPtr childs(new RecordingLayout(nullptr, "childs", journal));
    child->setLayout(childs);
    // The cast is valid because this test hands in nothing but RecordingLayouts.
    auto passes = [](const UILayoutPtr& layout) { return static_cast<RecordingLayout&>(*layout).passes; };

    parent->setVirtualOffset(Point(3, 4));
    EXPECT_EQ(parent->getVirtualOffset(), Point(3, 4));
    EXPECT_EQ(passes(own), 1);
    // the child's own layout at once, the parent's at the next poll
    child->setFixedSize(true);
    EXPECT_TRUE(child->isFixedSize());
    // Fixing the child's size runs the parent's layout within the call, from 1 to 2 passes. The
    // poll adds none, and the child's own layout stays at 0.
    EXPECT_EQ(passes(own), 2);
    g_dispatcher.poll();
    EXPECT_EQ(passes(own), 2);
    EXPECT_EQ(passes(childs), 0);
}

} // namespace
