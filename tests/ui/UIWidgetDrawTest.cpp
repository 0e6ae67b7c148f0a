/*
 * Draws small widget trees on a painter that writes down its calls, and compares those lines with
 * the expected ones. place() builds the trees from widgets with a white background, and draw()
 * starts the walk at one widget with its whole rect visible. Tests that care about clips,
 * transforms or opacity compare all the lines, the others only what fills() keeps. Taking the
 * lines also empties the record, so a test can draw several times and check each draw by itself.
 */
#include "foundation/stdext/format.h"
#include "support/CaseNames.h"
#include "support/RecordingPainter.h"
#include "support/WidgetFixture.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;
using Lines = std::vector<std::string>;

namespace
{

// draws red over its rect in the pane it is given, and turns its rotation off while it draws
class BackgroundPaneWidget : public UIWidget
{
public:
    // The base drawSelf is not called, so the widget shows no background or border of its own.
    void drawSelf(Fw::DrawPane drawPane) override
    {
        setRotation(0);
        // The pane is a set of bits, so this holds for BothPanes as well as for BackgroundPane
        // alone.
        if (drawPane & Fw::BackgroundPane) {
            g_painter->setColor(Color(uint8(255), 0, 0));
            g_painter->drawFilledRect(getRect());
        }
    }
};

// destroys itself while it draws, held by nothing but its parent's list
class SelfDestroyingWidget : public UIWidget
{
public:
    // The flags belong to the test and are held by reference, since they are read after the widget
    // has gone.
    SelfDestroyingWidget(bool& gone, bool& goneWhileDrawing) : m_gone(gone), m_goneWhileDrawing(goneWhileDrawing) {}
    ~SelfDestroyingWidget() override { m_gone = true; }

    void drawSelf(Fw::DrawPane drawPane) override
    {
        UIWidget::drawSelf(drawPane);
        // destroy() may drop the last reference to this widget. The references are copied to the
        // stack first, so that nothing after the call reads a member.
        bool& gone = m_gone;
        bool& goneWhileDrawing = m_goneWhileDrawing;
        destroy();
        // True only if the destructor already ran inside destroy(), which means that the walk held
        // no reference of its own.
        goneWhileDrawing = gone;
    }

private:
    bool& m_gone;
    bool& m_goneWhileDrawing;
};

// The widgets draw their own look, a background, so that every draw shows as a fill.
class UIWidgetDrawTest : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        g_lua.registerClass<BackgroundPaneWidget, UIWidget>();
    }

    // Without a parent the widget becomes the root of a new tree; otherwise it goes to the end of
    // the parent's list, which puts it on top of those placed before.
    UIWidgetPtr place(const std::string& id, const UIWidgetPtr& parent, const Rect& rect)
    {
        const UIWidgetPtr child = parent ? widget(id) : tree(id);
        if (parent) parent->addChild(child);
        child->setRect(rect);
        child->setBackgroundColor(Color::white);
        return child;
    }

    // The visible rect is the widget's own, so the call itself cuts nothing off.
    static void draw(const UIWidgetPtr& widget, Fw::DrawPane pane = Fw::ForegroundPane)
    {
        widget->draw(widget->getRect(), pane);
    }

    // the fills only
    Lines fills()
    {
        // Outlines are kept too, so that debug boxes show up here; color, clip, opacity and
        // transform lines are dropped.
        Lines lines;
        for (const std::string& line : painter.take())
            if (line.rfind("fill", 0) == 0 || line.rfind("outline", 0) == 0) lines.push_back(line);
        return lines;
    }

    RecordingPainter painter;
};

TEST_F(UIWidgetDrawTest, AWidgetDrawsItselfThenItsChildrenInListOrderSoTheLastLiesOnTop)
{
    const UIWidgetPtr parent = place("parent", nullptr, Rect(0, 0, Size(100, 100)));
    place("a", parent, Rect(10, 10, Size(10, 10)));
    const UIWidgetPtr b = place("b", parent, Rect(20, 20, Size(10, 10)));
    place("b1", b, Rect(21, 21, Size(2, 2)));
    place("c", parent, Rect(30, 30, Size(10, 10)));
    draw(parent);
    // The walk goes down before it goes on: the child of b is drawn before c.
    EXPECT_THAT(fills(), ElementsAre("fill 0,0-99,99", "fill 10,10-19,19", "fill 20,20-29,29", "fill 21,21-22,22",
                                     "fill 30,30-39,39"));
    // Raising moves "a" to the end of the list, so its fill comes last in the next draw.
    parent->raiseChild(parent->getChildById("a"));
    draw(parent);
    EXPECT_EQ(fills().back(), "fill 10,10-19,19");
}

TEST_F(UIWidgetDrawTest, AChildThatDestroysItselfWhileDrawingLivesUntilTheWalkEnds)
{
    const UIWidgetPtr parent = place("parent", nullptr, Rect(0, 0, Size(100, 100)));
    const UIWidgetPtr panel = place("panel", parent, Rect(0, 0, Size(50, 50)));
    bool gone = false;
    // Starts as true, so the check below also fails if the widget never gets to draw.
    bool goneWhileDrawing = true;
    {
        // The block ends the life of this pointer, which leaves the panel's list as the only
        // owner.
        const UIWidgetPtr doomed(new SelfDestroyingWidget(gone, goneWhileDrawing));
        panel->addChild(doomed);
        doomed->setRect(Rect(10, 10, Size(10, 10)));
        doomed->setBackgroundColor(Color::white);
    }
    // Has index 1 in the panel until the widget before it goes. It then moves to index 0, while
    // the walk goes on with index 1 and finds the end of the list, so this one has no fill in the
    // frame.
    place("after", panel, Rect(30, 30, Size(10, 10)));
    place("sibling", parent, Rect(60, 60, Size(10, 10)));
    // the geometry events hold the widgets they tell of
    g_dispatcher.poll();
    draw(parent);
    EXPECT_FALSE(goneWhileDrawing);
    EXPECT_TRUE(gone);
    // by index: the child that took the place of the one gone is seen at the next frame
    EXPECT_THAT(fills(), ElementsAre("fill 0,0-99,99", "fill 0,0-49,49", "fill 10,10-19,19", "fill 60,60-69,69"));
    EXPECT_EQ(panel->getChildCount(), 1);
}

TEST_F(UIWidgetDrawTest, InvisibleEmptyAndWhollyOutsideChildrenAreSkippedBeforeAnyPainterCall)
{
    const UIWidgetPtr parent = place("parent", nullptr, Rect(0, 0, Size(100, 100)));
    place("hidden", parent, Rect(10, 10, Size(10, 10)))->hide();
    place("empty", parent, Rect());
    place("outside", parent, Rect(200, 0, Size(10, 10)));
    // Spans 95 to 104 and so lies partly inside the parent, which ends at 99. That is enough to be
    // drawn.
    place("seen", parent, Rect(95, 95, Size(10, 10)));
    draw(parent);
    // the last child is drawn in full: its visible rect only narrows what its children see
    EXPECT_THAT(painter.take(),
                ElementsAre("color #ffffffff", "fill 0,0-99,99", "color #ffffffff", "fill 95,95-104,104", "opacity 1"));
}

TEST_F(UIWidgetDrawTest, ClippingScissorsTheWidgetToItsVisibleRectAndItsChildrenToThePaddingRect)
{
    const UIWidgetPtr parent = place("parent", nullptr, Rect(0, 0, Size(100, 100)));
    const UIWidgetPtr panel = place("panel", parent, Rect(50, 50, Size(100, 100)));
    panel->setPadding(5);
    panel->setClipping(true);
    place("label", panel, Rect(60, 60, Size(10, 10)));
    // A clip that was set before the walk must be back after it.
    painter.setClipRect(Rect(1, 2, Size(3, 4)));
    // Drops the line of the clip set just above.
    painter.take();

    draw(parent);
    const Lines lines = painter.take();
    // The first two lines are the color and fill of the parent. The panel covers 50 to 149, of
    // which 50 to 99 lies in the parent; its padding of 5 moves the start for its children to 55.
    // The old clip returns once the children are done.
    EXPECT_THAT(Lines(lines.begin() + 2, lines.end()),
                ElementsAre("clip 50,50-99,99", "color #ffffffff", "fill 50,50-149,149", "clip 55,55-99,99",
                            "color #ffffffff", "fill 60,60-69,69", "opacity 1", "clip 1,2-3,5", "opacity 1"));
    EXPECT_EQ(painter.getClipRect(), Rect(1, 2, Size(3, 4)));
}

TEST_F(UIWidgetDrawTest, WithClippingAndNoChildrenOnlyItsOwnPictureIsScissored)
{
    const UIWidgetPtr label = place("label", nullptr, Rect(10, 10, Size(20, 20)));
    label->setClipping(true);
    // Only 15 to 19 is visible. The fill keeps the full rect 10,10-29,29 and the clip does the
    // cutting.
    label->draw(Rect(15, 15, Size(5, 5)), Fw::ForegroundPane);
    EXPECT_THAT(painter.take(), ElementsAre("clip 15,15-19,19", "color #ffffffff", "fill 10,10-29,29", "clip off"));
}

TEST_F(UIWidgetDrawTest, ARotatedWidgetTurnsAboutTheCentreOfItsRectWithItsChildren)
{
    // The rect is given by its corners, 10 x 20 pixels. Its centre in whole pixels is (10 + 19) /
    // 2 = 14 and (10 + 29) / 2 = 19, and 90 degrees are 1.5708 radians. The child keeps its
    // unturned rect, since it is drawn between the push and the pop.
    const UIWidgetPtr widget = place("widget", nullptr, Rect(Point(10, 10), Point(19, 29)));
    place("child", widget, Rect(12, 12, Size(2, 2)));
    widget->setRotation(90);
    draw(widget);
    EXPECT_THAT(painter.take(), ElementsAre("push", "rotate 14,19 1.5708", "color #ffffffff", "fill 10,10-19,29",
                                            "color #ffffffff", "fill 12,12-13,13", "opacity 1", "pop"));
}

TEST_F(UIWidgetDrawTest, AWidgetThatStopsItsRotationWhileDrawingStillPopsWhatItPushed)
{
    const UIWidgetPtr widget(new BackgroundPaneWidget);
    widget->setRect(Rect(0, 0, Size(10, 10)));
    // The widget sets its rotation to 0 inside drawSelf. A draw that looked at the rotation again
    // afterwards would leave out the pop, and the transform depth would stay at 1.
    widget->setRotation(45);
    draw(widget, Fw::BackgroundPane);
    EXPECT_EQ(painter.getTransformDepth(), 0);
    EXPECT_EQ(widget->getRotation(), 0);
}

// drawnAt counts only when drawn is true.
struct OpacityCase {
    float parentOpacity;
    float childOpacity;
    bool drawn;
    float drawnAt;
};

class UIWidgetOpacityTest : public UIWidgetDrawTest, public ::testing::WithParamInterface<OpacityCase>
{
};

TEST_P(UIWidgetOpacityTest, AChildIsDrawnAtTheSmallerOpacityAndNotAtAllBelowTheThreshold)
{
    const OpacityCase& c = GetParam();
    // With debug boxes on, a drawn child gives a fill and an outline, so the test also sees that a
    // skipped child gets no box.
    g_ui.setDebugBoxesDrawing(true);
    const UIWidgetPtr root = place("root", nullptr, Rect(0, 0, Size(100, 100)));
    const UIWidgetPtr parent = place("parent", root, Rect(0, 0, Size(50, 50)));
    parent->setOpacity(c.parentOpacity);
    place("child", parent, Rect(10, 10, Size(10, 10)))->setOpacity(c.childOpacity);
    draw(root);
    // g_ui is shared by the tests, so the setting has to be turned off again.
    g_ui.setDebugBoxesDrawing(false);

    std::vector<std::string> childDraws;
    for (const RecordingPainter::Draw& d : painter.draws()) {
        // The child is told from the root and the parent by its rect alone, so no other widget
        // here may have the same one.
        if (d.rect != Rect(10, 10, Size(10, 10))) continue;
        childDraws.push_back(d.line);
        if (d.line.rfind("fill", 0) == 0) {
            EXPECT_FLOAT_EQ(d.opacity, c.drawnAt);
        }
    }
    if (c.drawn) {
        EXPECT_THAT(childDraws, ElementsAre("fill 10,10-19,19", "outline 10,10-19,19 1"));
    } else {
        EXPECT_THAT(childDraws, ::testing::IsEmpty());
    }
    // The walk must give the painter back at full opacity, also when the child was skipped.
    EXPECT_FLOAT_EQ(painter.getOpacity(), 1.0f);
}

// The smaller value wins and the two are not multiplied: 0.5 in 0.8 is drawn at 0.5, not at 0.4.
// The threshold lies between 0.002, which is skipped, and 0.003, which is drawn.
INSTANTIATE_TEST_SUITE_P(
    Opacities, UIWidgetOpacityTest,
    ::testing::Values(OpacityCase{0.8f, 0.5f, true, 0.5f}, OpacityCase{0.8f, 0.9f, true, 0.8f},
                      OpacityCase{1.0f, 0.002f, false, 0}, OpacityCase{1.0f, 0.003f, true, 0.003f}),
    caseNamesBy([](const OpacityCase& c) { return stdext::format("%g in %g", c.childOpacity, c.parentOpacity); }));

TEST_F(UIWidgetDrawTest, DebugBoxesAreGreenOneLineOutlinesOfEveryDrawnChildInTheForegroundPane)
{
    const UIWidgetPtr root = place("root", nullptr, Rect(0, 0, Size(100, 100)));
    place("a", root, Rect(10, 10, Size(10, 10)));
    // A background of Color::alpha gives no fill, yet the widget counts as drawn and gets its box.
    // The root, where the walk starts, gets none.
    place("b", root, Rect(30, 30, Size(10, 10)))->setBackgroundColor(Color::alpha);
    g_ui.setDebugBoxesDrawing(true);
    draw(root);
    EXPECT_THAT(painter.take(), ElementsAre("color #ffffffff", "fill 0,0-99,99", "color #ffffffff", "fill 10,10-19,19",
                                            "color #00ff00ff", "outline 10,10-19,19 1", "opacity 1", "color #00ff00ff",
                                            "outline 30,30-39,39 1", "opacity 1"));
    draw(root, Fw::BackgroundPane);
    g_ui.setDebugBoxesDrawing(false);
    EXPECT_THAT(fills(), ::testing::IsEmpty());
}

struct PaneCase {
    Fw::DrawPane pane;
    Lines fills;
};

class UIWidgetPaneTest : public UIWidgetDrawTest, public ::testing::WithParamInterface<PaneCase>
{
};

TEST_P(UIWidgetPaneTest, OnlyTheForegroundPaneShowsTheWidgetsOwnLook)
{
    const UIWidgetPtr root = place("root", nullptr, Rect(0, 0, Size(100, 100)));
    // This widget draws only when the background pane is asked for, while the root and the label
    // do so only for the foreground pane.
    const UIWidgetPtr map(new BackgroundPaneWidget);
    root->addChild(map);
    map->setRect(Rect(10, 10, Size(10, 10)));
    place("label", root, Rect(30, 30, Size(10, 10)));
    draw(root, GetParam().pane);
    EXPECT_EQ(fills(), GetParam().fills);
}

// With both panes the fills come in list order, in a single walk: the background widget lies
// between the root and the label.
INSTANTIATE_TEST_SUITE_P(
    Panes, UIWidgetPaneTest,
    ::testing::Values(PaneCase{Fw::ForegroundPane, {"fill 0,0-99,99", "fill 30,30-39,39"}},
                      PaneCase{Fw::BackgroundPane, {"fill 10,10-19,19"}},
                      PaneCase{Fw::BothPanes, {"fill 0,0-99,99", "fill 10,10-19,19", "fill 30,30-39,39"}}),
    caseNamesBy([](const PaneCase& c) {
        return c.pane == Fw::ForegroundPane ? "foreground" : c.pane == Fw::BackgroundPane ? "background" : "both";
    }));

TEST_F(UIWidgetDrawTest, TheManagerDrawsTheTreeFromTheRootWithinTheRootsRect)
{
    g_ui.init();
    // This root has no background, so it adds clips but no fill.
    const UIWidgetPtr root = g_ui.getRootWidget();
    root->setRect(Rect(0, 0, Size(50, 50)));
    root->setClipping(true);
    const UIWidgetPtr child = widget("child");
    root->addChild(child);
    child->setRect(Rect(40, 40, Size(20, 20)));
    child->setBackgroundColor(Color::white);
    painter.take();
    g_ui.render(Fw::ForegroundPane);
    // The first clip is for the root itself and the second for its children; they are equal
    // because the root has no padding. The child's fill runs to 59, past the clip that ends at 49.
    EXPECT_THAT(painter.take(), ElementsAre("clip 0,0-49,49", "clip 0,0-49,49", "color #ffffffff", "fill 40,40-59,59",
                                            "opacity 1", "clip off"));

    // Without a painter, render() must return without drawing. The pointer is put back before the
    // test ends.
    g_painter = nullptr;
    g_ui.render(Fw::ForegroundPane);
    g_painter = &painter;
    EXPECT_THAT(painter.take(), ::testing::IsEmpty());
}

TEST_F(UIWidgetDrawTest, TheBorderLiesOverTheBackground)
{
    const UIWidgetPtr widget = place("widget", nullptr, Rect(0, 0, Size(10, 10)));
    widget->setBorderWidth(2);
    widget->setBorderColor(Color::black);
    draw(widget);
    // After the background come the top, right, bottom and left strips. Each runs the whole side,
    // so the strips overlap in the corners.
    EXPECT_THAT(fills(), ElementsAre("fill 0,0-9,9", "fill 0,0-9,1", "fill 8,0-9,9", "fill 0,8-9,9", "fill 0,0-1,9"));
}

struct BorderCase {
    const char* name;
    // The setter under test, so that one test body serves all sides.
    void (UIWidget::*setWidth)(int);
    int width;
    Lines fills;
};

class UIWidgetBorderTest : public UIWidgetDrawTest, public testing::WithParamInterface<BorderCase>
{
};

// The strip of one side on a widget from 0,0 to 9,9 without a background.
TEST_P(UIWidgetBorderTest, ASideIsAStripOfItsWidthAlongTheWholeSide)
{
    const UIWidgetPtr widget = place("widget", nullptr, Rect(0, 0, Size(10, 10)));
    // Takes the background away, so that the strip is the only fill.
    widget->setBackgroundColor(Color::alpha);
    ((*widget).*GetParam().setWidth)(GetParam().width);
    draw(widget);
    EXPECT_EQ(fills(), GetParam().fills);
}

// The right strip of width 3 starts at 10 - 3 = 7. A left width of 10 covers the whole widget, and
// a width of 0 draws nothing.
INSTANTIATE_TEST_SUITE_P(Sides, UIWidgetBorderTest,
                         testing::Values(BorderCase{"Right", &UIWidget::setBorderWidthRight, 3, {"fill 7,0-9,9"}},
                                         BorderCase{"Top", &UIWidget::setBorderWidthTop, 1, {"fill 0,0-9,0"}},
                                         BorderCase{"Bottom", &UIWidget::setBorderWidthBottom, 2, {"fill 0,8-9,9"}},
                                         BorderCase{"Left", &UIWidget::setBorderWidthLeft, 10, {"fill 0,0-9,9"}},
                                         BorderCase{"EverySideOfWidth0", &UIWidget::setBorderWidth, 0, {}}),
                         CaseByName());

// An invalid background rect still moves the fill by its corner.
TEST_F(UIWidgetDrawTest, ABackgroundOfAlphaUpTo0003IsNotFilledAndItsRectPlacesIt)
{
    const UIWidgetPtr widget = place("widget", nullptr, Rect(10, 10, Size(10, 10)));
    widget->setBackgroundColor(Color(1.0f, 1.0f, 1.0f, 0.003f));
    draw(widget);
    EXPECT_THAT(fills(), ElementsAre());
    widget->setBackgroundColor(Color(1.0f, 1.0f, 1.0f, 0.004f));
    // The background rect has an offset but no size, so the fill keeps the widget's size of 10 and
    // moves: 10 + 2 = 12 up to 21, past the widget's own edge at 19.
    widget->setBackgroundOffsetX(2);
    draw(widget);
    EXPECT_THAT(fills(), ElementsAre("fill 12,10-21,19"));
    // A rect with a size sets both the place, counted from the widget's corner, and the size: 10 +
    // 1 = 11 to 13 across and 10 + 2 = 12 to 15 down.
    widget->setBackgroundRect(Rect(1, 2, Size(3, 4)));
    draw(widget);
    EXPECT_THAT(fills(), ElementsAre("fill 11,12-13,15"));
}

} // namespace
