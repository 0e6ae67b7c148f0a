/*
 * Checks how the layout and anchor keys of a style text reach a widget. SetUp gives the root two
 * children; apply parses a text and hands its keys one by one to readLayoutStyle, and errorOf runs
 * the same path for the message of the exception that ends it. The last test goes through
 * applyStyle instead, where a bad key ends in a log line. The expected numbers follow from a root
 * of 100 x 100 and children of 10 x 10.
 */
#include "support/LogCapture.h"
#include "support/ThrownBy.h"
#include "support/WidgetFixture.h"

#include "foundation/qvml/QVMLDocument.h"
#include "ui/UIAnchorLayout.h"
#include "ui/UIGridLayout.h"
#include "ui/UIHorizontalLayout.h"
#include "ui/UIVerticalLayout.h"

#include <gmock/gmock.h>

#include <sstream>

using testing::HasSubstr;

namespace
{

// The layout and anchor keys of the base style, read as the base reader reads every key of a
// style node: each child in order, the first error ending the walk.
class UIWidgetLayoutStyleTest : public WidgetFixture
{
protected:
    // The base SetUp has to run first, since it provides the root. child goes in before other, and
    // the layout tests depend on that order: the box puts other below child and the grid gives it
    // the second cell.
    void SetUp() override
    {
        WidgetFixture::SetUp();
        m_root->setRect(box(0, 0, 100, 100));
        g_dispatcher.poll();
        child = widget("child");
        child->setRect(box(0, 0, 10, 10));
        m_root->addChild(child);
        const UIWidgetPtr other = widget("other");
        other->setRect(box(0, 0, 10, 10));
        m_root->addChild(other);
    }

    // the keys of the style text that were layout or anchor keys, in order
    std::vector<std::string> apply(const UIWidgetPtr& widget, const std::string& style, bool firstStyleApply = true)
    {
        // The text becomes the body of one Style node, so callers indent their keys by two spaces
        // and end each line with a newline.
        std::istringstream in("Style\n" + style);
        std::vector<std::string> read;
        // A key counts as taken only when readLayoutStyle returns true. An exception leaves the
        // loop at once, and the tags collected so far are lost with it.
        for (const QVMLNodePtr& node : QVMLDocument::parse(in, "style.qvui")->at("Style")->children())
            if (widget->readLayoutStyle(node, firstStyleApply)) read.push_back(node->tag());
        return read;
    }

    std::string errorOf(const UIWidgetPtr& widget, const std::string& style, bool firstStyleApply = true)
    {
        return thrownBy([&] { apply(widget, style, firstStyleApply); });
    }

    UIWidgetPtr child;
};

TEST_F(UIWidgetLayoutStyleTest, ALayoutTypeMakesThatLayoutForTheWidget)
{
    const struct {
        const char* style;
        bool (UILayout::*query)() const;
    } cases[] = {
        {"  layout: horizontalBox\n", &UILayout::isUIHorizontalLayout},
        {"  layout: verticalBox\n", &UILayout::isUIVerticalLayout},
        {"  layout: grid\n", &UILayout::isUIGridLayout},
        {"  layout:\n    type: anchor\n", &UILayout::isUIAnchorLayout},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        // This handle keeps the replaced layout alive, so that its parent can still be read after
        // the swap.
        const UILayoutPtr before = m_root->getLayout();
        EXPECT_THAT(apply(m_root, c.style), testing::ElementsAre("layout"));
        const UILayoutPtr layout = m_root->getLayout();
        ASSERT_NE(layout, before);
        EXPECT_TRUE(((*layout).*c.query)());
        EXPECT_EQ(layout->getParentWidget(), m_root);
        EXPECT_EQ(before->getParentWidget(), nullptr);
    }
}

TEST_F(UIWidgetLayoutStyleTest, TheLayoutNodesKeysGoToTheNewOrTheExistingLayout)
{
    apply(m_root, "  layout:\n    type: verticalBox\n    spacing: 4\n");
    EXPECT_EQ(m_root->getChildById("other")->getY(), 14);
    const UILayoutPtr layout = m_root->getLayout();
    apply(m_root, "  layout:\n    spacing: 6\n    align-bottom: true\n");
    EXPECT_EQ(m_root->getLayout(), layout);
    // Without a type the same layout object takes the keys. Stacked from the bottom, other is the
    // lower one, and child stands 16 above it: its height of 10 and the new spacing of 6.
    EXPECT_EQ(m_root->getChildById("other")->getY(), 89);
    EXPECT_EQ(child->getY(), 73);

    // a type in the value and keys below it
    apply(m_root, "  layout: grid\n    cell-size: 20 20\n    num-columns: 2\n");
    // other is the second child, so with cells of 20 x 20 it gets the second column and the size
    // of the cell.
    EXPECT_EQ(m_root->getChildById("other")->getRect(), box(20, 0, 20, 20));
}

TEST_F(UIWidgetLayoutStyleTest, AnUnknownLayoutTypeIsAnErrorAndTheLayoutStays)
{
    const UILayoutPtr layout = m_root->getLayout();
    EXPECT_THAT(errorOf(m_root, "  layout: foo\n"), HasSubstr("cannot determine layout type"));
    EXPECT_THAT(errorOf(m_root, "  layout:\n    type: Grid\n"), HasSubstr("cannot determine layout type"));
    EXPECT_EQ(m_root->getLayout(), layout);
}

TEST_F(UIWidgetLayoutStyleTest, AnEdgeKeyHooksThatEdgeAndNoneUnhooksIt)
{
    EXPECT_THAT(apply(child, "  anchors.Top: parent.bottom\n  anchors.left: other.right\n  color: red\n"),
                testing::ElementsAre("anchors.Top", "anchors.left"));
    m_root->getChildById("other")->setRect(box(40, 0, 10, 10));
    m_root->setPaddingBottom(30);
    // x is the right edge of other, 40 + 10 - 1 = 49. y is the bottom edge of the root less its
    // padding, 99 - 30 = 69.
    EXPECT_EQ(child->getPosition(), Point(49, 69));

    apply(child, "  anchors.top: none\n  anchors.left: none\n");
    // The widget still counts as anchored after none, but taking the padding away no longer moves
    // it, which shows that its edges are free.
    EXPECT_TRUE(child->isAnchored());
    m_root->setPaddingBottom(0);
    EXPECT_EQ(child->getPosition(), Point(49, 69));
    // hooked edge names take any case and blanks
    apply(child, "  anchors.horizontal Center: parent.Vertical center\n");
    // The root is square, so a vertical centre serves as a horizontal one: 50 less half the width
    // of 10.
    EXPECT_EQ(child->getX(), 45);
}

TEST_F(UIWidgetLayoutStyleTest, FillAndCenterInHookEveryEdgeButOnlySpelledAsTheyAre)
{
    child->setMargin(5);
    apply(child, "  anchors.fill: parent\n");
    // The margin of 5 comes off each side: 100 - 5 - 5 = 90.
    EXPECT_EQ(child->getRect(), box(5, 5, 90, 90));

    const UIWidgetPtr other = m_root->getChildById("other");
    apply(other, "  anchors.centerIn: parent\n");
    EXPECT_EQ(other->getRect(), box(45, 45, 10, 10));

    // other spellings are edge names, which these are not
    EXPECT_THAT(errorOf(other, "  anchors.Fill: parent\n"), HasSubstr("invalid anchor description"));
    // The value has the form target.edge here, so it passes the check on the description and the
    // error falls on the key's own word.
    EXPECT_THAT(errorOf(other, "  anchors.centerin: parent.top\n"), HasSubstr("invalid anchor edge"));
}

TEST_F(UIWidgetLayoutStyleTest, BadAnchorValuesAreErrorsOfTheirOwn)
{
    const struct {
        const char* style;
        const char* message;
    } cases[] = {
        {"  anchors.top: parent\n", "invalid anchor description"},
        {"  anchors.top: parent.top.top\n", "invalid anchor description"},
        {"  anchors.middle: parent.top\n", "invalid anchor edge"},
        {"  anchors.top: parent.middle\n", "invalid anchor target edge"},
        {"  anchors.: parent.top\n", "invalid anchor edge"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        const std::string error = errorOf(child, c.style);
        EXPECT_THAT(error, HasSubstr(c.message));
        EXPECT_THAT(error, HasSubstr("style.qvui"));
    }
    EXPECT_FALSE(child->isAnchored());
    // "none" on a word that names no edge leaves an anchor on edge 0, which places nothing
    apply(child, "  anchors.middle: none\n");
    EXPECT_TRUE(child->isAnchored());
}

TEST_F(UIWidgetLayoutStyleTest, WithoutAParentOnlyTheFirstApplicationIsAnError)
{
    // destroyed at the end, which breaks its cycle with the layout it is given
    const UIWidgetPtr loose = tree("loose");
    EXPECT_THAT(errorOf(loose, "  anchors.top: parent.top\n"),
                HasSubstr("cannot create anchor, there is no parent widget!"));
    // later applications pass over the key and go on with the others
    EXPECT_THAT(apply(loose, "  anchors.top: parent.top\n  layout: grid\n", false),
                testing::ElementsAre("anchors.top", "layout"));
    EXPECT_TRUE(loose->getLayout()->isUIGridLayout());
}

// Unlike a missing parent, a parent with the wrong layout is an error on later applications too.
TEST_F(UIWidgetLayoutStyleTest, AParentWithAnotherLayoutRefusesAnchorKeys)
{
    m_root->setLayout(UILayoutPtr(new UIGridLayout(m_root)));
    for (const bool first : {true, false})
        EXPECT_THAT(errorOf(child, "  anchors.top: parent.top\n", first),
                    HasSubstr("cannot create anchor, the parent widget doesn't use anchor layout!"));
    EXPECT_THAT(errorOf(child, "  anchors.fill: parent\n"),
                HasSubstr("cannot create anchor, the parent widget doesn't use anchor layout!"));
}

// Names must match exactly: anchors without a dot, layouts and a capital Layout are not taken, and
// they raise no error either.
TEST_F(UIWidgetLayoutStyleTest, OtherKeysAreLeftToTheRestOfTheReader)
{
    EXPECT_THAT(apply(child, "  anchors: parent\n  layouts: grid\n  Layout: grid\n  width: 5\n"),
                testing::ElementsAre());
    EXPECT_TRUE(m_root->getLayout()->isUIAnchorLayout());
    EXPECT_FALSE(child->isAnchored());
}

TEST_F(UIWidgetLayoutStyleTest, AnAppliedStyleReadsTheKeysInOrderAndStopsAtABadAnchor)
{
    LogCapture log;
    std::istringstream in("Style\n  width: 40\n  anchors.right: parent.right\n  anchors.top: parent\n  height: 7\n");
    child->applyStyle(QVMLDocument::parse(in, "style.qvui")->at("Style"));
    // width is read first, so the right edge puts x at 100 - 40 = 60. The bad anchors.top ends the
    // walk before height: 7, and the height stays 10.
    EXPECT_EQ(child->getRect(), box(60, 0, 40, 10));
    const std::vector<std::string> lines = log.take();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_THAT(lines[0], testing::StartsWith("ERROR: failed to apply style to widget 'child': "));
    EXPECT_THAT(lines[0], HasSubstr("invalid anchor description"));
}

} // namespace
