/*
 * Checks how widgets answer mouse presses and keys, and which widgets a point or a mouse move
 * finds. The tests call the widgets directly, and Lua handlers write each call into a list of
 * events that takeEvents() returns as text and empties. Double clicks depend on the clock, which
 * the press helpers set before each press. The key tests follow a chain of focused children, and
 * the collecting tests compare the order of the ids found.
 */
#include "support/CaseNames.h"
#include "support/WidgetFixture.h"

#include "foundation/Clock.h"

#include <gmock/gmock.h>

namespace
{

// the press, as the UI manager gives it, at a time in milliseconds
void pressAt(const UIWidgetPtr& widget, int64 millis, Fw::MouseButton button = Fw::MouseLeftButton,
             const Point& position = Point(5, 5))
{
    // The clock is set in microseconds. Times within a test have to rise, as the delay since the
    // last press is what decides on a double click.
    g_clock.update(millis * 1000);
    widget->onMousePress(position, button);
}

// A button whose presses and double clicks land in "events".
class UIWidgetEventsTest : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        button = tree("button");
        button->setRect(Rect(0, 0, Size(10, 10)));
        // The scripts below reach the widget by this name.
        setGlobalObject("button", button);
        run("record('onMousePress', button) record('onDoubleClick', button)");
    }

    void press(int64 millis, Fw::MouseButton button = Fw::MouseLeftButton, const Point& position = Point(5, 5))
    {
        // The parameter hides the member of the same name, hence "this->".
        pressAt(this->button, millis, button, position);
    }

    UIWidgetPtr button;
};

struct DoubleClickCase {
    // Milliseconds from the first press to the second.
    int64 second;
    const char* events;
};

class UIWidgetDoubleClickTest : public UIWidgetEventsTest, public ::testing::WithParamInterface<DoubleClickCase>
{
};

TEST_P(UIWidgetDoubleClickTest, ASecondLeftPressWithin200MillisecondsIsADoubleClick)
{
    press(1000);
    press(1000 + GetParam().second);
    EXPECT_EQ(takeEvents(), GetParam().events);
}

// The limit of 200 ms is still a double click. Its event comes before the second onMousePress,
// which is sent as well because no handler took the double click. The number after the position is
// the mouse button, 1 for the left one.
INSTANTIATE_TEST_SUITE_P(
    Delays, UIWidgetDoubleClickTest,
    ::testing::Values(
        DoubleClickCase{150, "button.onMousePress(5:5,1) button.onDoubleClick(5:5) button.onMousePress(5:5,1)"},
        DoubleClickCase{200, "button.onMousePress(5:5,1) button.onDoubleClick(5:5) button.onMousePress(5:5,1)"},
        DoubleClickCase{201, "button.onMousePress(5:5,1) button.onMousePress(5:5,1)"}),
    caseNamesBy([](const DoubleClickCase& c) { return std::to_string(c.second) + " ms"; }));

TEST_F(UIWidgetEventsTest, AHandledDoubleClickSwallowsThePressAndKeepsTheFirstPressesTimer)
{
    // Returning true marks the double click as handled, so the second press sends no onMousePress
    // and leaves the last click position at 1,1.
    run("function button:onDoubleClick(pos) table.insert(events, 'double') return true end");
    press(1000, Fw::MouseLeftButton, Point(1, 1));
    // This press does not restart the timer. If it did, the one at 1300 would come only 150 ms
    // later and count as a double click.
    press(1150, Fw::MouseLeftButton, Point(2, 2));
    EXPECT_EQ(takeEvents(), "button.onMousePress(1:1,1) double");
    EXPECT_EQ(button->getLastClickPosition(), Point(1, 1));
    // 300 ms after the first press: a single click
    press(1300, Fw::MouseLeftButton, Point(3, 3));
    EXPECT_EQ(takeEvents(), "button.onMousePress(3:3,1)");
}

TEST_F(UIWidgetEventsTest, AnUnhandledDoubleClickStopsTheTimerSoTheNextPressIsASingleClick)
{
    press(1000);
    press(1150);
    takeEvents();
    // Only 50 ms after the press before it, yet a single click: the double click at 1150 used up
    // the timer.
    press(1200);
    EXPECT_EQ(takeEvents(), "button.onMousePress(5:5,1)");
}

TEST_F(UIWidgetEventsTest, OtherButtonsLeaveTheClickTimerAndTheLastClickPositionAlone)
{
    press(1000, Fw::MouseLeftButton, Point(1, 1));
    // Falls between the two left presses, which are 150 ms apart and must still make a double
    // click.
    press(1100, Fw::MouseRightButton, Point(2, 2));
    EXPECT_EQ(button->getLastClickPosition(), Point(1, 1));
    press(1150, Fw::MouseLeftButton, Point(3, 3));
    EXPECT_EQ(takeEvents(), "button.onMousePress(1:1,1) button.onMousePress(2:2,2) button.onDoubleClick(3:3) "
                            "button.onMousePress(3:3,1)");
    EXPECT_EQ(button->getLastClickPosition(), Point(3, 3));
}

// A (the root of the chain) > B > C, each focused in its parent; handlers note who was asked.
class UIWidgetKeyChainTest : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        a = tree("A", {"B"});
        b = a->getChildById("B");
        c = widget("C");
        b->addChild(c);
        // Focus is set link by link: B is the focused child of A, and C that of B. Keys sent to A
        // find their way down along these links.
        b->focus();
        c->focus();
        setGlobalObject("A", a);
        // Each handler notes its widget, event and arguments, and returns true only in the widget
        // whose id is in "taker". With taker at nil every handler returns false and the whole
        // chain is asked.
        run("B = A:getChildById('B') C = B:getChildById('C') taker = nil "
            "for _, w in ipairs({A, B, C}) do for _, e in ipairs({'onKeyText', 'onKeyDown', 'onKeyPress', 'onKeyUp'}) "
            "do w[e] = function(self, ...) table.insert(events, self:getId() .. '.' .. e .. '(' .. "
            "table.concat({...}, ',') .. ')') return self:getId() == taker end end end");
    }

    UIWidgetPtr a;
    UIWidgetPtr b;
    UIWidgetPtr c;
};

TEST_F(UIWidgetKeyChainTest, TheInnermostFocusedWidgetIsAskedFirstAndATrueResultEndsTheChain)
{
    const struct {
        const char* taker;
        bool taken;
        const char* events;
    } cases[] = {
        {"nil", false, "C.onKeyDown(65,1) B.onKeyDown(65,1) A.onKeyDown(65,1)"},
        {"'C'", true, "C.onKeyDown(65,1)"},
        {"'B'", true, "C.onKeyDown(65,1) B.onKeyDown(65,1)"},
    };
    for (const auto& c : cases) {
        // The names carry their own Lua quotes in the table, so that nil can be given as well.
        run(std::string("taker = ") + c.taker);
        EXPECT_EQ(a->sendKeyDown(Fw::KeyA, Fw::KeyboardCtrlModifier), c.taken) << c.taker;
        EXPECT_EQ(takeEvents(), c.events) << c.taker;
    }
    run("taker = nil");
    EXPECT_FALSE(a->sendKeyText("x"));
    EXPECT_FALSE(a->sendKeyUp(Fw::KeyA, 0));
    EXPECT_EQ(takeEvents(), "C.onKeyText(x) B.onKeyText(x) A.onKeyText(x) C.onKeyUp(65,0) B.onKeyUp(65,0) "
                            "A.onKeyUp(65,0)");
}

TEST_F(UIWidgetKeyChainTest, AFocusedChildThatIsDisabledOrInvisibleIsPassedOver)
{
    // The second step enables C again before hiding it, so that each state is tested alone.
    for (const char* change : {"C:disable()", "C:enable() C:hide()"}) {
        run(change);
        a->sendKeyPress(Fw::KeyA, 0, 0);
        EXPECT_EQ(takeEvents(), "B.onKeyPress(65,0,0) A.onKeyPress(65,0,0)") << change;
    }
}

// The first press, with 0 ticks, goes to every widget whatever its delay. After that C is asked
// from 100 ticks on, and B and A, which keep their default delay, from 500 on; 499 is still too
// early for them.
TEST_F(UIWidgetKeyChainTest, AHeldKeyReachesAWidgetOnlyOnceItWasHeldForTheWidgetsDelay)
{
    c->setAutoRepeatDelay(100);
    const struct {
        int ticks;
        const char* events;
    } cases[] = {
        {0, "C.onKeyPress(65,0,0) B.onKeyPress(65,0,0) A.onKeyPress(65,0,0)"},
        {30, ""},
        {100, "C.onKeyPress(65,0,100)"},
        {499, "C.onKeyPress(65,0,499)"},
        {500, "C.onKeyPress(65,0,500) B.onKeyPress(65,0,500) A.onKeyPress(65,0,500)"},
    };
    for (const auto& c : cases) {
        a->sendKeyPress(Fw::KeyA, 0, c.ticks);
        EXPECT_EQ(takeEvents(), c.events) << c.ticks;
    }
}

// a parent of 100 x 100 with a button and, over it, an overlay; both 20 x 20 at 10, 10
class UIWidgetCollectTest : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        // The overlay comes later in the list, so it lies over the button and is met first.
        parent = tree("parent", {"button", "overlay"});
        parent->setRect(Rect(0, 0, Size(100, 100)));
        for (const char* id : {"button", "overlay"})
            parent->getChildById(id)->setRect(Rect(10, 10, Size(20, 20)));
        overlay = parent->getChildById("overlay");
    }

    // Gives the ids in the order found; the result of the search itself goes to "accepted" when
    // the caller asks for it.
    std::string collected(const Point& point, bool* accepted = nullptr)
    {
        UIWidgetList list;
        const bool result = parent->collectWidgetsAt(point, list);
        if (accepted) *accepted = result;
        return ids(list);
    }

    UIWidgetPtr parent;
    UIWidgetPtr overlay;
};

TEST_F(UIWidgetCollectTest, APhantomOverlayComesFirstAndLetsTheSearchGoOnBehindIt)
{
    EXPECT_EQ(collected(Point(15, 15)), "overlay parent");
    overlay->setPhantom(true);
    EXPECT_EQ(collected(Point(15, 15)), "overlay button parent");
    // A disabled widget is left out of the list altogether, phantom or not.
    overlay->disable();
    EXPECT_EQ(collected(Point(15, 15)), "button parent");
}

TEST_F(UIWidgetCollectTest, APointOutsideThePaddingRectGivesTheWidgetAloneTrueUnlessItIsPhantom)
{
    // Padding of 50 on each side of a 100 x 100 widget leaves no room inside, so the point lies in
    // the parent but outside its padding rect, and the children under it are not searched.
    parent->setPadding(50);
    bool accepted = false;
    EXPECT_EQ(collected(Point(15, 15), &accepted), "parent");
    EXPECT_TRUE(accepted);
    // A phantom is still listed, but the false result lets a caller go on looking behind it.
    parent->setPhantom(true);
    EXPECT_EQ(collected(Point(15, 15), &accepted), "parent");
    EXPECT_FALSE(accepted);
}

TEST_F(UIWidgetCollectTest, MovesGoToEveryEnabledVisibleWidgetChildrenFirstWhereverThePointerIs)
{
    parent->getChildById("button")->addChild(widget("inner"));
    parent->addChild(widget("hidden"));
    parent->getChildById("hidden")->hide();
    UIWidgetList list;
    // The point lies outside every rect here, which does not matter for a move. Children are
    // listed in list order, not from the top down as in the search by point.
    EXPECT_TRUE(parent->collectWidgetsForMove(Point(500, 500), Point(1, 1), list));
    EXPECT_EQ(ids(list), "inner button overlay parent");
}

TEST_F(UIWidgetCollectTest, ShowingOrHidingAWidgetKeepsItInsideItsParent)
{
    const UIWidgetPtr button = parent->getChildById("button");
    // Ends at 109 in a parent that ends at 99. Hiding moves it back to 100 - 20 = 80 and keeps its
    // size.
    button->setRect(Rect(90, 90, Size(20, 20)));
    setGlobalObject("button", button);
    run("record('onVisibilityChange', button)");
    button->hide();
    EXPECT_EQ(button->getRect(), Rect(80, 80, Size(20, 20)));
    // Showing does the same at the other side: -5 becomes 0.
    button->setRect(Rect(-5, 0, Size(20, 20)));
    button->show();
    EXPECT_EQ(button->getRect(), Rect(0, 0, Size(20, 20)));
    EXPECT_EQ(takeEvents(), "button.onVisibilityChange(false) button.onVisibilityChange(true)");
}

} // namespace
