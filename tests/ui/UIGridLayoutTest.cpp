/*
 * Checks how a grid layout places seven children in cells, counts its columns and lines, caps the
 * number placed and resizes its parent. Updates are disabled while the fixture adds the children,
 * so a test can set several properties first and then run them in one pass through layOut(). The
 * children start at (-50, -50), outside the parent, so one still there after the pass was not
 * placed. Cells fill from left to right and then downwards, with a step of cell size plus spacing
 * on both axes.
 */
#include "support/CaseNames.h"
#include "support/WidgetFixture.h"

#include "foundation/qvml/QVMLDocument.h"
#include "ui/UIGridLayout.h"

#include <gmock/gmock.h>

#include <sstream>

namespace
{

// A parent of 100 x 100 at the origin with a grid layout and seven children of 5 x 5 at (-50, -50).
class UIGridLayoutTest : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        m_root->setRect(box(0, 0, 100, 100));
        // the parent's geometry event would bind the children into it
        g_dispatcher.poll();
        grid = UIGridLayoutPtr(new UIGridLayout(m_root));
        m_root->setLayout(grid);
        // Disabled before the first child is added, or the adding would place the children at once
        // and the starting position would be lost.
        grid->disableUpdates();
        for (int i = 1; i <= 7; ++i) {
            const UIWidgetPtr child = widget("cell" + std::to_string(i));
            child->setRect(box(-50, -50, 5, 5));
            m_root->addChild(child);
            children.push_back(child);
        }
        // Drains what was queued while the children were added. Updates are still disabled here,
        // so no pass can move them.
        g_dispatcher.poll();
    }

    // runs one pass with every property set so far
    void layOut()
    {
        // Enabling undoes the one disable from SetUp; update() does nothing while the layout is
        // disabled. A test that wants to batch its setters again must disable updates itself.
        grid->enableUpdates();
        grid->update();
    }

    std::vector<Point> positions() const
    {
        std::vector<Point> result;
        for (const UIWidgetPtr& child : children)
            result.push_back(child->getPosition());
        return result;
    }

    UIGridLayoutPtr grid;
    // Kept in the order of creation, so an index still names the same child when hidden ones are
    // skipped by the layout.
    UIWidgetList children;
};

TEST_F(UIGridLayoutTest, FillsTheCellsLineByLineAndFitsTheHeight)
{
    grid->setCellSize(Size(16, 16));
    grid->setCellSpacing(2);
    grid->setNumColumns(3);
    // A node without keys leaves the values from the setters as they are.
    grid->applyStyle(QVMLNode::create("layout"));
    layOut();
    // With a step of 16 + 2 = 18, three columns start at 0, 18 and 36, and the seventh child opens
    // a third line at y 36.
    EXPECT_EQ(positions(), (std::vector<Point>{{0, 0}, {18, 0}, {36, 0}, {0, 18}, {18, 18}, {36, 18}, {0, 36}}));
    EXPECT_EQ(children[0]->getSize(), Size(16, 16));

    m_root->setPaddingTop(3);
    m_root->setPaddingBottom(4);
    std::istringstream in("layout\n  fit-children: true\n");
    grid->applyStyle(QVMLDocument::parse(in, "grid.qvui")->at("layout"));
    // As with the box layouts, the fit is deferred to the next poll. It changes the height, while
    // the width stays 100 although the cells take 52.
    EXPECT_EQ(m_root->getHeight(), 100);
    g_dispatcher.poll();
    // three lines of 16 with two spacings, and the paddings
    EXPECT_EQ(m_root->getRect(), box(0, 0, 100, 59));
}

TEST_F(UIGridLayoutTest, FlowTakesTheColumnsThatFitAndCountsEveryChildForTheLines)
{
    grid->setCellSize(Size(30, 30));
    grid->setCellSpacing(5);
    grid->setFlow(true);
    children[3]->hide();
    // showing and hiding binds a rect into the parent
    children[3]->setRect(box(-50, -50, 5, 5));
    layOut();
    // (100 + 5) / (30 + 5) = 3 columns; 7 children, hidden ones too, take 3 lines
    EXPECT_EQ(grid->getNumColumns(), 3);
    EXPECT_EQ(grid->getNumLines(), 3);
    // The hidden child gives up its cell, so the fifth child is the fourth one placed and opens
    // the second line, at 30 + 5 = 35. The line count still comes from all seven children.
    EXPECT_EQ(children[4]->getPosition(), Point(0, 35));
    EXPECT_EQ(children[3]->getPosition(), Point(-50, -50));
}

TEST_F(UIGridLayoutTest, AutoSpacingSharesTheRestOfTheWidthForThePassOnly)
{
    grid->setCellSize(Size(30, 10));
    grid->setNumColumns(3);
    std::istringstream in("layout\n  auto-spacing: true\n");
    grid->applyStyle(QVMLDocument::parse(in, "grid.qvui")->at("layout"));
    layOut();
    // Three cells of 30 leave 10, shared by the two gaps, so the columns start at 0, 35 and 70.
    // The same 5 separates the lines, which puts the second at 10 + 5 = 15.
    EXPECT_EQ(children[1]->getPosition(), Point(35, 0));
    EXPECT_EQ(children[2]->getPosition(), Point(70, 0));
    EXPECT_EQ(children[3]->getPosition(), Point(0, 15));
    // The computed spacing is not written back, so the stored value still reads 0 after the pass.
    EXPECT_EQ(grid->getCellSpacing(), 0);
}

// A limit on lines caps the children at lines times columns: 2 x 3 = 6 of the seven. Zero lines
// means no cap. With zero columns the product is 0, yet one child is still placed.
struct CapCase {
    const char* name;
    int columns;
    int lines;
    // the children placed; the others keep (-50, -50)
    std::size_t placed;
};

std::ostream& operator<<(std::ostream& out, const CapCase& c)
{
    return out << c.name;
}

class GridCap : public UIGridLayoutTest, public testing::WithParamInterface<CapCase>
{
};

TEST_P(GridCap, StopsAtTheLinesTimesTheStoredColumns)
{
    grid->setNumColumns(GetParam().columns);
    grid->setNumLines(GetParam().lines);
    layOut();
    for (std::size_t i = 0; i < children.size(); ++i)
        EXPECT_EQ(children[i]->getPosition() == Point(-50, -50), i >= GetParam().placed) << i;
    // with no columns stored the pass still places in one column
    if (GetParam().columns <= 0) {
        EXPECT_EQ(children[0]->getPosition(), Point(0, 0));
    }
}

INSTANTIATE_TEST_SUITE_P(Grids, GridCap,
                         testing::Values(CapCase{"ThreeByTwo", 3, 2, 6}, CapCase{"NoLimit", 3, 0, 7},
                                         CapCase{"NoColumnsTwoLines", 0, 2, 1}),
                         CaseByName());

TEST_F(UIGridLayoutTest, AChildSitsInItsCellLessItsMargins)
{
    grid->setNumColumns(2);
    children[1]->setMargin(2);
    layOut();
    // No cell size is set, so the default of 16 x 16 applies. The second cell starts at x 16; a
    // margin of 2 on each side moves the child to 18 and leaves 16 - 4 = 12.
    EXPECT_EQ(children[1]->getRect(), box(18, 2, 12, 12));
}

// With a cell width plus spacing of 0 or less flow would divide by it: the set columns are used.
TEST_F(UIGridLayoutTest, FlowOverCellsThatTakeNoRoomKeepsTheSetColumns)
{
    // With a spacing of -16 the three widths give steps of 0, -16 and -20.
    for (const int width : {16, 0, -4}) {
        SCOPED_TRACE(width);
        grid->setCellWidth(width);
        grid->setCellHeight(10);
        grid->setCellSpacing(-16);
        grid->setNumColumns(2);
        grid->setFlow(true);
        layOut();
        // Balances the enable inside layOut(), so that the setters of the next round run no passes
        // of their own.
        grid->disableUpdates();
        EXPECT_EQ(grid->getNumColumns(), 2);
        // The line count is left at 0 because flow computed nothing.
        EXPECT_EQ(grid->getNumLines(), 0);
        // The third child opens the second line, at 10 - 16 = -6.
        EXPECT_EQ(children[2]->getY(), -6);
    }
}

TEST_F(UIGridLayoutTest, TheParentsVirtualOffsetScrollsTheCells)
{
    m_root->setPaddingLeft(4);
    grid->setNumColumns(2);
    m_root->setVirtualOffset(Point(1, 20));
    layOut();
    // The fourth child is in the second column of the second line: x is 4 + 16 - 1 = 19 and y is
    // 16 - 20 = -4.
    EXPECT_EQ(children[3]->getPosition(), Point(19, -4));
}

TEST_F(UIGridLayoutTest, StyleKeysSetTheGridInOrder)
{
    std::istringstream in("layout\n  cell-size: 20 10\n  cell-width: 12\n  cell-spacing: 3\n  num-columns: 4\n"
                          "  num-lines: 1\n  flow: false\n  spacing: 9\n");
    grid->applyStyle(QVMLDocument::parse(in, "grid.qvui")->at("layout"));
    // Keys apply from top to bottom, so the later cell-width replaces the width from cell-size and
    // leaves its height.
    EXPECT_EQ(grid->getCellSize(), Size(12, 10));
    EXPECT_EQ(grid->getCellSpacing(), 3);
    EXPECT_EQ(grid->getNumColumns(), 4);
    EXPECT_EQ(grid->getNumLines(), 1);
    layOut();
    // Three steps of 12 + 3 = 45. The box layouts' "spacing" key has no effect here, or the step
    // would be wider.
    EXPECT_EQ(children[3]->getPosition(), Point(45, 0));
    // One line of four columns is full, so the fifth child stays where it was.
    EXPECT_EQ(children[4]->getPosition(), Point(-50, -50));
}

} // namespace
