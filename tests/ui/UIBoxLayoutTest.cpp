/*
 * Checks the geometry that row and column layouts give the children of one parent: positions along
 * the line, alignment and margins across it, fitting the parent to its children, scrolling and
 * style keys. A test installs a layout on the shared root widget, adds children and reads their
 * rects back. Adding a child or changing a margin or a layout property has already run a pass by
 * the time the test reads, so those checks need no poll. Resizing the parent is different: it goes
 * through the dispatcher and shows after a poll. Edges are inclusive, so a child 10 long at 0 ends
 * at 9.
 */
#include "support/CaseNames.h"
#include "support/ThrownBy.h"
#include "support/WidgetFixture.h"

#include "foundation/qvml/QVMLDocument.h"
#include "foundation/qvml/QVMLException.h"
#include "ui/UIHorizontalLayout.h"
#include "ui/UIVerticalLayout.h"

#include <gmock/gmock.h>

#include <sstream>

namespace
{

// The text is parsed as the body of a "layout" node, so its lines must be indented below that
// heading, as the callers do with two spaces.
QVMLNodePtr styleNode(const std::string& text)
{
    std::istringstream in("layout\n" + text);
    return QVMLDocument::parse(in, "layout.qvui")->at("layout");
}

// A parent of 100 x 100 at the origin whose children are laid out in a row or a column.
class UIBoxLayoutTest : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        m_root->setRect(box(0, 0, 100, 100));
        // Drains what setting the root's rect has queued, so that it does not run in a later poll,
        // when a test already has children in place.
        g_dispatcher.poll();
    }

    // The layout gets its parent at construction and is then installed on it; a second call
    // replaces the first layout. The concrete type is returned so that a caller can reach setters
    // such as setAlignRight.
    template <class Layout> stdext::shared_object_ptr<Layout> install()
    {
        const stdext::shared_object_ptr<Layout> layout(new Layout(m_root));
        m_root->setLayout(layout);
        return layout;
    }

    // children of these extents along the line and 10 across it, laid out as they come
    UIWidgetList addChildren(std::initializer_list<int> extents, bool horizontal)
    {
        UIWidgetList children;
        for (const int extent : extents) {
            // The number is taken before the child is pushed, so the ids run from child1 upwards.
            const UIWidgetPtr child = widget("child" + std::to_string(children.size() + 1));
            // The rect is set before the child is added, because the pass that the adding starts
            // reads the extent from it.
            child->setRect(horizontal ? box(0, 0, extent, 10) : box(0, 0, 10, extent));
            m_root->addChild(child);
            children.push_back(child);
        }
        return children;
    }

    static std::vector<int> starts(const UIWidgetList& children, bool horizontal)
    {
        std::vector<int> result;
        for (const UIWidgetPtr& child : children)
            result.push_back(horizontal ? child->getX() : child->getY());
        return result;
    }
};

// One layout direction and end, with the first and last pixel expected of the three children along
// the line, in the order they were added.
struct LineCase {
    const char* name;
    bool horizontal;
    bool alignEnd;
    std::vector<int> starts;
    std::vector<int> ends;
};

std::ostream& operator<<(std::ostream& out, const LineCase& c)
{
    return out << c.name;
}

class BoxLine : public UIBoxLayoutTest, public testing::WithParamInterface<LineCase>
{
};

// Spacing 5, children 10, 20 and 30 long, padding rect 0..99 along the line.
TEST_P(BoxLine, KeepsEachExtentAndSpacesTheChildren)
{
    const LineCase& param = GetParam();
    UIBoxLayoutPtr layout;
    if (param.horizontal) {
        const UIHorizontalLayoutPtr row = install<UIHorizontalLayout>();
        row->setAlignRight(param.alignEnd);
        layout = row;
    } else {
        const UIVerticalLayoutPtr column = install<UIVerticalLayout>();
        column->setAlignBottom(param.alignEnd);
        EXPECT_EQ(column->isAlignBottom(), param.alignEnd);
        layout = column;
    }
    layout->setSpacing(5);
    const UIWidgetList children = addChildren({10, 20, 30}, param.horizontal);
    // From the near end the starts are 0, 0 + 10 + 5 = 15 and 15 + 20 + 5 = 40. From the far end
    // the last child ends at 98 and starts at 69, the one before it starts at 69 - 5 - 20 = 44 and
    // the first at 44 - 5 - 10 = 29. The children keep their order either way.
    EXPECT_EQ(starts(children, param.horizontal), param.starts);
    // Starts alone would not show a stretched last child, so the ends are compared too: 20 long
    // from 15 ends at 34.
    std::vector<int> ends;
    for (const UIWidgetPtr& child : children)
        ends.push_back(param.horizontal ? child->getRect().right() : child->getRect().bottom());
    EXPECT_EQ(ends, param.ends);
    // across the line each fills the padding rect
    for (const UIWidgetPtr& child : children)
        EXPECT_EQ(param.horizontal ? child->getHeight() : child->getWidth(), 100);
}

// From the far end the first child's edge lies one pixel inside the padding rect.
INSTANTIATE_TEST_SUITE_P(Lines, BoxLine,
                         testing::Values(LineCase{"Row", true, false, {0, 15, 40}, {9, 34, 69}},
                                         LineCase{"RowAlignedRight", true, true, {29, 44, 69}, {38, 63, 98}},
                                         LineCase{"Column", false, false, {0, 15, 40}, {9, 34, 69}},
                                         LineCase{"ColumnAlignedBottom", false, true, {29, 44, 69}, {38, 63, 98}}),
                         CaseByName());

TEST_F(UIBoxLayoutTest, AnInvisibleChildTakesNoRoomAndKeepsItsRect)
{
    const UIHorizontalLayoutPtr row = install<UIHorizontalLayout>();
    row->setSpacing(5);
    const UIWidgetList children = addChildren({10, 20, 30}, true);
    children[1]->hide();
    // The rect is set after hiding, since hiding may itself move the child. It differs from the
    // slot at x 15 that the row would give, so a pass that touched it would show.
    children[1]->setRect(box(50, 60, 20, 10));
    row->update();
    // The third child starts at 0 + 10 + 5 = 15: the hidden one adds neither its extent nor a
    // second spacing.
    EXPECT_EQ(starts(children, true), (std::vector<int>{0, 50, 15}));
    EXPECT_EQ(children[1]->getRect(), box(50, 60, 20, 10));
}

TEST_F(UIBoxLayoutTest, ChildrenOfNoFixedSizeShareTheirMarginsAcrossTheLine)
{
    install<UIHorizontalLayout>();
    const UIWidgetList children = addChildren({10}, true);
    children[0]->setMarginTop(10);
    // The child is stretched to 100 - 10 = 90, and the 10 left over is split evenly, so it starts
    // at 5 and not at its top margin of 10.
    EXPECT_EQ(children[0]->getY(), 5);
    EXPECT_EQ(children[0]->getHeight(), 90);
}

// A fixed size child keeps its extent across the line, and its text alignment decides where it
// goes. Centred, it starts at half of what the extent and both margins leave: (100 - 20 - 6 - 2) /
// 2 = 36, with no further shift by the margin before it. A child longer than the line is held at 0
// where the sum would be negative, such as 99 - 120.
struct CrossCase {
    const char* name;
    bool horizontal;
    Fw::AlignmentFlag align;
    // across the line: the child's extent and its two margins
    int extent, marginBefore, marginAfter;
    int expected;
};

std::ostream& operator<<(std::ostream& out, const CrossCase& c)
{
    return out << c.name;
}

class FixedSizeCross : public UIBoxLayoutTest, public testing::WithParamInterface<CrossCase>
{
};

// The padding rect is 0..99 across the line.
TEST_P(FixedSizeCross, FollowsTheTextAlignment)
{
    const CrossCase& param = GetParam();
    if (param.horizontal)
        install<UIHorizontalLayout>();
    else
        install<UIVerticalLayout>();
    const UIWidgetPtr child = widget("fixed");
    // Size, alignment and margins are complete before the child is added, so the pass run by the
    // adding sees them together.
    child->setFixedSize(true);
    child->setTextAlign(param.align);
    child->setRect(param.horizontal ? box(0, 0, 10, param.extent) : box(0, 0, param.extent, 10));
    if (param.horizontal) {
        child->setMarginTop(param.marginBefore);
        child->setMarginBottom(param.marginAfter);
    } else {
        child->setMarginLeft(param.marginBefore);
        child->setMarginRight(param.marginAfter);
    }
    m_root->addChild(child);
    EXPECT_EQ(param.horizontal ? child->getY() : child->getX(), param.expected);
    EXPECT_EQ(param.horizontal ? child->getHeight() : child->getWidth(), param.extent);
}

INSTANTIATE_TEST_SUITE_P(
    Alignments, FixedSizeCross,
    testing::Values(CrossCase{"RowTop", true, Fw::AlignTopLeft, 20, 3, 0, 3},
                    // p.bottom - h - mb: the bottom edge one pixel inside
                    CrossCase{"RowBottom", true, Fw::AlignBottom, 20, 0, 0, 79},
                    CrossCase{"RowBottomTallerThanTheRow", true, Fw::AlignBottomRight, 120, 0, 0, 0},
                    CrossCase{"RowCentre", true, Fw::AlignCenter, 20, 6, 2, 36},
                    CrossCase{"RowCentreTallerThanTheRow", true, Fw::AlignLeftCenter, 120, 0, 0, 0},
                    CrossCase{"ColumnLeft", false, Fw::AlignLeft, 20, 4, 0, 4},
                    // the right flag is not looked at
                    CrossCase{"ColumnRightIsCentred", false, Fw::AlignRight, 20, 0, 0, 40},
                    CrossCase{"ColumnBottomRightIsCentred", false, Fw::AlignBottomRight, 20, 0, 6, 37}),
    CaseByName());

// The resize waits for the next poll, and then finds nothing more to do.
TEST_F(UIBoxLayoutTest, FitChildrenResizesTheParentAtTheNextPoll)
{
    // A parent away from the origin, with four different paddings, shows that the fit keeps the
    // position and counts the paddings of the right axis.
    m_root->setRect(box(-3, 8, 200, 100));
    m_root->setPaddingLeft(3);
    m_root->setPaddingRight(4);
    m_root->setPaddingTop(1);
    m_root->setPaddingBottom(2);
    const UIHorizontalLayoutPtr row = install<UIHorizontalLayout>();
    addChildren({10, 20, 30}, true);
    row->setSpacing(5);
    row->setFitChildren(true);
    // The property is set, but the parent still has its old width until the dispatcher runs.
    EXPECT_EQ(m_root->getWidth(), 200);
    g_dispatcher.poll();
    // 10 + 20 + 30, two spacings of 5 and the side paddings 3 + 4 make 77. The height is left as
    // it was.
    EXPECT_EQ(m_root->getRect(), box(-3, 8, 77, 100));
    // The fit changes the parent's own geometry, which could start another pass and another
    // resize; further polls show that the size has settled.
    for (int i = 0; i < 3; ++i)
        g_dispatcher.poll();
    EXPECT_EQ(m_root->getRect(), box(-3, 8, 77, 100));

    // The row's children go first, so that the column measures its own two and nothing else.
    m_root->destroyChildren();
    const UIVerticalLayoutPtr column = install<UIVerticalLayout>();
    addChildren({10, 20}, false);
    column->setSpacing(2);
    column->setFitChildren(true);
    g_dispatcher.poll();
    // 10 and 20 with one spacing, and the top and bottom paddings
    EXPECT_EQ(m_root->getRect(), box(-3, 8, 77, 35));
}

TEST_F(UIBoxLayoutTest, FitChildrenWithoutVisibleChildrenLeavesThePaddingsLessTheSpacing)
{
    m_root->setPaddingLeft(3);
    m_root->setPaddingRight(4);
    const UIHorizontalLayoutPtr row = install<UIHorizontalLayout>();
    addChildren({10}, true)[0]->hide();
    row->setSpacing(4);
    row->setFitChildren(true);
    g_dispatcher.poll();
    // One spacing is taken off even when no child was counted: 3 + 4 - 4 = 3.
    EXPECT_EQ(m_root->getWidth(), 3);
}

TEST_F(UIBoxLayoutTest, TheParentsVirtualOffsetScrollsTheLine)
{
    const UIVerticalLayoutPtr column = install<UIVerticalLayout>();
    const UIWidgetList children = addChildren({10, 10}, false);
    m_root->setVirtualOffset(Point(3, 40));
    // The offset is subtracted on both axes, so the first child sits at (-3, -40). The second
    // follows 10 further down, as no spacing was set.
    EXPECT_EQ(children[0]->getPosition(), Point(-3, -40));
    EXPECT_EQ(children[1]->getPosition(), Point(-3, -30));
}

TEST_F(UIBoxLayoutTest, StyleKeysSetTheirPropertyAndUpdateInOrder)
{
    const UIHorizontalLayoutPtr row = install<UIHorizontalLayout>();
    const UIWidgetList rowChildren = addChildren({10, 20}, true);
    row->applyStyle(styleNode("  spacing: 6\n  align-right: true\n  unknown: 1\n"));
    // The last child starts at 99 - 20 = 79 and the first at 79 - 6 - 10 = 63. The unknown key is
    // passed over without an error.
    EXPECT_EQ(starts(rowChildren, true), (std::vector<int>{63, 79}));

    m_root->destroyChildren();
    const UIVerticalLayoutPtr column = install<UIVerticalLayout>();
    const UIWidgetList children = addChildren({10, 20}, false);
    // the row's key is not the column's
    column->applyStyle(styleNode("  align-bottom: true\n  spacing: 1\n  align-right: false\n"));
    EXPECT_TRUE(column->isAlignBottom());
    EXPECT_EQ(starts(children, false), (std::vector<int>{68, 79}));

    // a bad value stops the walk; what came before it stays applied
    EXPECT_THAT(thrownBy([&] { column->applyStyle(styleNode("  spacing: 3\n  fit-children: yes\n")); }),
                testing::HasSubstr("failed to cast node value 'yes'"));
    // The spacing of 3 read before the failing key is already in the positions: 79 - 3 - 10 = 66,
    // where a spacing of 1 gave 68.
    EXPECT_EQ(starts(children, false), (std::vector<int>{66, 79}));
}

} // namespace
