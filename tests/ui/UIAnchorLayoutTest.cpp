#include "support/CaseNames.h"
#include "support/LogCapture.h"
#include "support/WidgetFixture.h"

#include "ui/UIAnchorLayout.h"
#include "ui/UIVerticalLayout.h"

#include <gmock/gmock.h>

using testing::ElementsAre;
using testing::HasSubstr;

namespace
{

std::string recursionMessage(const std::string& child, const std::string& parent)
{
    return "ERROR: child '" + child + "' of parent widget '" + parent +
           "' is recursively anchored to itself, please fix this";
}

// A parent whose padding rect is (10, 20)-(209, 119), with children a, b and c of 30 x 10.
class UIAnchorLayoutTest : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        m_root->setRect(box(0, 0, 220, 130));
        m_root->setPaddingLeft(10);
        m_root->setPaddingTop(20);
        m_root->setPaddingRight(10);
        m_root->setPaddingBottom(10);
        // the parent's geometry event binds its unanchored children: it has none yet
        g_dispatcher.poll();
        for (const char* id : {"a", "b", "c"}) {
            const UIWidgetPtr child = widget(id);
            m_root->addChild(child);
            child->setRect(box(0, 0, 30, 10));
        }
        g_dispatcher.poll();
        a = m_root->getChildById("a");
        b = m_root->getChildById("b");
        c = m_root->getChildById("c");
    }

    // every poll a pass may have asked for, and a few more
    static void settle()
    {
        for (int i = 0; i < 5; ++i)
            g_dispatcher.poll();
    }

    UIWidgetPtr a, b, c;
};

struct PlacementCase {
    const char* name;
    // anchored edge, hooked id, hooked edge, added in this order to "a" with margins 2, 3, 4, 5
    std::vector<std::tuple<Fw::AnchorEdge, std::string, Fw::AnchorEdge>> anchors;
    Rect expected;
};

std::ostream& operator<<(std::ostream& out, const PlacementCase& c)
{
    return out << c.name;
}

class AnchorPlacement : public UIAnchorLayoutTest, public testing::WithParamInterface<PlacementCase>
{
};

// Margins top 2, right 3, bottom 4, left 5; the parent's padding rect is (10, 20)-(209, 119).
TEST_P(AnchorPlacement, MovesOnTheFirstAnchorOfAnAxisAndStretchesOnTheNext)
{
    a->setMarginTop(2);
    a->setMarginRight(3);
    a->setMarginBottom(4);
    a->setMarginLeft(5);
    for (const auto& [edge, id, hookedEdge] : GetParam().anchors)
        a->addAnchor(edge, id, hookedEdge);
    EXPECT_EQ(a->getRect(), GetParam().expected);
}

using Fw::AnchorBottom, Fw::AnchorTop, Fw::AnchorLeft, Fw::AnchorRight, Fw::AnchorVerticalCenter,
    Fw::AnchorHorizontalCenter;

INSTANTIATE_TEST_SUITE_P(Anchors, AnchorPlacement,
                         testing::Values(
                             // the bottom moves the rect, the top then stretches it: the span less both margins
                             PlacementCase{"BottomThenTop",
                                           {{AnchorBottom, "parent", AnchorBottom}, {AnchorTop, "parent", AnchorTop}},
                                           Rect(Point(0, 22), Point(29, 115))},
                             PlacementCase{"LeftAndRightKeepTheHeight",
                                           {{AnchorLeft, "parent", AnchorLeft}, {AnchorRight, "parent", AnchorRight}},
                                           Rect(Point(15, 0), Point(206, 9))},
                             // the centre moves again after the top, keeping the height: 20 + 99 / 2 = 69, h 9
                             PlacementCase{"TopThenVerticalCentre",
                                           {{AnchorTop, "parent", AnchorTop},
                                            {AnchorVerticalCenter, "parent", AnchorVerticalCenter}},
                                           Rect(Point(0, 63), Point(29, 72))},
                             // left = 10 + 5 - 3 - 29 / 2 on the horizontal centre 109 of the padding rect
                             PlacementCase{"CentreWithBothMargins",
                                           {{AnchorHorizontalCenter, "parent", AnchorHorizontalCenter}},
                                           Rect(Point(97, 0), Point(126, 9))},
                             PlacementCase{"FillLessTheMargins",
                                           {{AnchorLeft, "parent", AnchorLeft},
                                            {AnchorRight, "parent", AnchorRight},
                                            {AnchorTop, "parent", AnchorTop},
                                            {AnchorBottom, "parent", AnchorBottom}},
                                           Rect(Point(15, 22), Point(206, 115))},
                             // a sibling's own rect, not its padding rect: b stands at (0, 0)-(29, 9)
                             PlacementCase{"UnderASibling",
                                           {{AnchorTop, "b", AnchorBottom}, {AnchorLeft, "b", AnchorRight}},
                                           Rect(Point(34, 11), Point(63, 20))},
                             PlacementCase{"NextAndPrev",
                                           {{AnchorTop, "next", AnchorBottom}, {AnchorLeft, "prev", AnchorLeft}},
                                           Rect(Point(0, 11), Point(29, 20))},
                             // an unknown id, and the top edge hooked to the top of a hooked edge 0: both skipped
                             PlacementCase{"HooksOfNothingAreSkipped",
                                           {{AnchorTop, "nobody", AnchorTop},
                                            {AnchorLeft, "PARENT", AnchorLeft},
                                            {AnchorBottom, "parent", Fw::AnchorNone}},
                                           Rect(Point(0, 0), Point(29, 9))}),
                         CaseByName());

TEST_F(UIAnchorLayoutTest, AVerticalCentreOfHeightFiveLiesTwoAboveAndTwoBelowThePoint)
{
    m_root->setRect(box(0, 0, 220, 201));
    m_root->setPaddingTop(0);
    m_root->setPaddingBottom(0);
    a->setRect(box(0, 0, 30, 5));
    // the parent's vertical centre is 0 + 200 / 2 = 100
    a->addAnchor(AnchorVerticalCenter, "parent", AnchorVerticalCenter);
    EXPECT_EQ(a->getY(), 98);
    EXPECT_EQ(a->getRect().bottom(), 102);
}

TEST_F(UIAnchorLayoutTest, AnEdgeAnchoredAgainTakesTheOldAnchorsPlace)
{
    a->addAnchor(AnchorTop, "parent", AnchorTop);
    a->addAnchor(AnchorVerticalCenter, "parent", AnchorVerticalCenter);
    // were the new top appended, it would stretch the centred rect up to b's bottom
    a->addAnchor(AnchorTop, "b", AnchorBottom);
    EXPECT_EQ(a->getRect(), Rect(Point(0, 65), Point(29, 74)));
}

TEST_F(UIAnchorLayoutTest, RemovingTheLeftAnchorLeavesTheRightOneMovingTheRect)
{
    a->addAnchor(AnchorLeft, "parent", AnchorLeft);
    a->addAnchor(AnchorRight, "parent", AnchorRight);
    ASSERT_EQ(a->getRect(), Rect(Point(10, 0), Point(209, 9)));
    a->removeAnchor(AnchorLeft);
    m_root->setPaddingRight(19);
    EXPECT_EQ(a->getRect(), Rect(Point(1, 0), Point(200, 9)));
    // the group stays, every edge of it hooking nothing
    a->removeAnchor(AnchorRight);
    EXPECT_TRUE(a->isAnchored());
    m_root->setPaddingRight(10);
    EXPECT_EQ(a->getRect(), Rect(Point(1, 0), Point(200, 9)));
}

// However the layout's map happens to order them, a widget comes after the widgets it hooks: of
// two chains hooked in opposite directions, one at least is met out of order.
TEST_F(UIAnchorLayoutTest, AHookedSiblingIsPlacedFirstInTheSamePass)
{
    const UILayoutPtr layout = m_root->getLayout();
    for (const bool reversed : {false, true}) {
        SCOPED_TRACE(reversed);
        const std::vector<UIWidgetPtr> chain = reversed ? std::vector{c, b, a} : std::vector{a, b, c};
        layout->disableUpdates();
        for (const UIWidgetPtr& child : chain)
            child->breakAnchors();
        chain[0]->addAnchor(AnchorTop, chain[1]->getId(), AnchorBottom);
        chain[1]->addAnchor(AnchorTop, chain[2]->getId(), AnchorBottom);
        chain[2]->addAnchor(AnchorTop, "parent", AnchorTop);
        // every one of them moves in the one pass
        m_root->setPaddingTop(reversed ? 25 : 20);
        layout->enableUpdates();
        layout->update();
        EXPECT_EQ(chain[2]->getY(), reversed ? 25 : 20);
        EXPECT_EQ(chain[1]->getY(), chain[2]->getRect().bottom());
        EXPECT_EQ(chain[0]->getY(), chain[1]->getRect().bottom());
    }
}

TEST_F(UIAnchorLayoutTest, ASelfHookedWidgetLogsAndMovesOnceNotAtEveryPoll)
{
    LogCapture log;
    a->setRect(box(0, 40, 30, 10));
    a->setMarginTop(3);
    settle();
    a->addAnchor(AnchorTop, "a", AnchorTop);
    EXPECT_THAT(log.take(), ElementsAre(recursionMessage("a", "root")));
    EXPECT_EQ(a->getY(), 43);
    settle();
    EXPECT_EQ(a->getY(), 43);
    EXPECT_THAT(log.take(), ElementsAre());
}

// A is not part of the cycle it hangs on; the cycle is cut wherever the pass enters it.
TEST_F(UIAnchorLayoutTest, ACycleBehindTheFirstWidgetIsCaughtAndReportedOnce)
{
    LogCapture log;
    const UILayoutPtr layout = m_root->getLayout();
    layout->disableUpdates();
    a->addAnchor(AnchorTop, "b", AnchorBottom);
    b->addAnchor(AnchorTop, "c", AnchorBottom);
    c->addAnchor(AnchorTop, "b", AnchorBottom);
    layout->enableUpdates();
    layout->update();
    const std::vector<std::string> lines = log.take();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_THAT(lines[0], testing::AnyOf(recursionMessage("b", "root"), recursionMessage("c", "root")));
    EXPECT_EQ(a->getY(), b->getRect().bottom());
    settle();
    EXPECT_THAT(log.take(), ElementsAre());
}

TEST_F(UIAnchorLayoutTest, ScrollingTheParentMovesWhatHangsOnItAtOnce)
{
    a->addAnchor(AnchorTop, "parent", AnchorTop);
    a->addAnchor(AnchorLeft, "parent", AnchorLeft);
    b->addAnchor(AnchorTop, "a", AnchorBottom);
    m_root->setVirtualOffset(Point(4, 50));
    EXPECT_EQ(a->getPosition(), Point(6, -30));
    // a sibling's rect is taken as it stands, offset and all
    EXPECT_EQ(b->getY(), -21);
}

TEST_F(UIAnchorLayoutTest, AnchoredChildrenStayWhereTheirAnchorsPutThem)
{
    a->setMarginLeft(-10);
    a->addAnchor(AnchorLeft, "parent", AnchorLeft);
    b->setRect(box(-5, 0, 30, 10));
    m_root->setRect(box(0, 0, 240, 130));
    g_dispatcher.poll();
    // the parent's geometry change binds the unanchored child into its padding rect only
    EXPECT_EQ(a->getX(), 0);
    EXPECT_EQ(b->getX(), 10);

    b->setRect(box(-5, 0, 30, 10));
    for (const UIWidgetPtr& child : {a, b}) {
        child->hide();
        child->show();
    }
    EXPECT_EQ(a->getX(), 0);
    EXPECT_EQ(b->getX(), 10);
}

TEST_F(UIAnchorLayoutTest, AChildThatLeavesTakesItsAnchorsAlong)
{
    a->addAnchor(AnchorTop, "parent", AnchorTop);
    const UIAnchorLayoutPtr layout = a->getAnchoredLayout();
    ASSERT_TRUE(layout);
    EXPECT_TRUE(layout->hasAnchors(a));
    m_root->removeChild(a);
    EXPECT_FALSE(layout->hasAnchors(a));
    EXPECT_FALSE(a->isAnchored());
    EXPECT_EQ(a->getAnchoredLayout(), nullptr);
    m_root->addChild(a);
    EXPECT_FALSE(a->isAnchored());
    m_root->setPaddingTop(0);
    EXPECT_EQ(a->getY(), 20);
}

TEST_F(UIAnchorLayoutTest, TheOthersKeepTheirAnchorsWhenOneIsDropped)
{
    std::vector<UIWidgetPtr> anchored = {a, b, c};
    for (const UIWidgetPtr& child : anchored)
        child->addAnchor(AnchorTop, "parent", AnchorTop);
    // the first, the last and then the only one left
    for (const UIWidgetPtr& dropped : {a, c, b}) {
        dropped->breakAnchors();
        dropped->setY(-1);
        std::erase(anchored, dropped);
        m_root->setPaddingTop(m_root->getPaddingTop() + 1);
        for (const UIWidgetPtr& child : {a, b, c}) {
            SCOPED_TRACE(dropped->getId() + " dropped, " + child->getId());
            const bool kept = std::find(anchored.begin(), anchored.end(), child) != anchored.end();
            EXPECT_EQ(child->isAnchored(), kept);
            EXPECT_EQ(child->getY(), kept ? m_root->getPaddingTop() : -1);
        }
    }
}

TEST_F(UIAnchorLayoutTest, FillAndCenterInAnchorEveryEdgeOfTheHookedWidget)
{
    b->setRect(box(100, 60, 40, 20));
    a->setMargin(1);
    a->fill("b");
    EXPECT_EQ(a->getRect(), Rect(Point(101, 61), Point(138, 78)));
    c->centerIn("b");
    EXPECT_EQ(c->getRect(), Rect(Point(105, 65), Point(134, 74)));
    c->breakAnchors();
    EXPECT_FALSE(c->isAnchored());
}

TEST_F(UIAnchorLayoutTest, WithoutAnAnchorLayoutTheWidgetLogsAndKeepsItsPlace)
{
    LogCapture log;
    const UIWidgetPtr loose = widget("loose");
    loose->addAnchor(AnchorTop, "parent", AnchorTop);
    m_root->setLayout(UILayoutPtr(new UIVerticalLayout(m_root)));
    a->fill("parent");
    a->centerIn("parent");
    const Rect before = b->getRect();
    b->breakAnchors();
    EXPECT_EQ(b->getRect(), before);
    const std::vector<std::string> lines = log.take();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_THAT(lines[0],
                testing::StartsWith("ERROR: cannot add anchors to widget 'loose': the parent doesn't use anchors "
                                    "layout"));
    EXPECT_THAT(lines[0], HasSubstr("UIWidget::addAnchor"));
    EXPECT_THAT(lines[1], HasSubstr("UIWidget::fill"));
    EXPECT_THAT(lines[2], HasSubstr("UIWidget::centerIn"));
    EXPECT_FALSE(a->isAnchored());
    EXPECT_EQ(a->getAnchoredLayout(), nullptr);
}

TEST_F(UIAnchorLayoutTest, ADestroyedWidgetAddsNoAnchor)
{
    LogCapture log;
    const UIAnchorLayoutPtr layout = a->getAnchoredLayout();
    a->destroy();
    a->addAnchor(AnchorTop, "parent", AnchorTop);
    a->fill("parent");
    EXPECT_FALSE(layout->hasAnchors(a));
    EXPECT_THAT(log.take(), ElementsAre());
}

// Each hooked to the one after it: placing the first places the whole chain, which must not take
// one native call frame per widget.
TEST_F(UIAnchorLayoutTest, ALongChainOfHooksIsPlacedWithoutDeepRecursion)
{
    const int count = 30000;
    const UIWidgetPtr list = tree("list");
    list->setRect(box(0, 0, 100, 100));
    list->addChild(widget("first"));
    const UILayoutPtr layout = list->getLayout();
    layout->disableUpdates();
    for (int i = 1; i < count; ++i)
        list->addChild(widget("w" + std::to_string(i)));
    // the last first, so that the map is likely to yield an early one first
    const UIWidgetList children = list->getChildren();
    list->getLastChild()->addAnchor(AnchorBottom, "parent", AnchorBottom);
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        (*it)->resize(10, 2);
        if (*it != list->getLastChild()) (*it)->addAnchor(AnchorBottom, "next", AnchorTop);
    }
    layout->enableUpdates();
    layout->update();
    EXPECT_EQ(list->getLastChild()->getRect().bottom(), 99);
    // each shares one pixel row with the next
    EXPECT_EQ(list->getFirstChild()->getY(), 99 - count);
}

} // namespace
