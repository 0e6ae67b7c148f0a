/*
 * Checks the state flags of widgets: those that follow from the place among siblings, those that
 * pass down from a parent such as disabled and hidden, and those that depend on focus or on the
 * pointer. Most tests build a small tree, change one thing and compare the ids of the widgets that
 * hold a state, in list order. Where events matter, record is called after the setup, so that
 * takeEvents returns only what the tested change raised.
 */
#include "support/WidgetFixture.h"

#include <gmock/gmock.h>

namespace
{

class UIWidgetStatesTest : public WidgetFixture
{
protected:
    // "first middle last alternate" of each child, as letters: "f.la" for a first, last, alternate
    static std::string indexStates(const UIWidgetPtr& parent)
    {
        std::string text;
        for (const UIWidgetPtr& child : parent->getChildren()) {
            if (!text.empty()) text += ' ';
            text += child->isFirst() ? 'f' : '.';
            text += child->isMiddle() ? 'm' : '.';
            text += child->isLast() ? 'l' : '.';
            text += child->isAlternate() ? 'a' : '.';
        }
        return text;
    }
};

TEST_F(UIWidgetStatesTest, IndexStatesFollowThePositionAmongSiblings)
{
    // A lone child is first and last at once but not middle. Alternate marks the odd places,
    // counted from one.
    const UIWidgetPtr single = tree("single", {"A"});
    EXPECT_EQ(indexStates(single), "f.la");
    const UIWidgetPtr three = tree("three", {"A", "B", "C"});
    EXPECT_EQ(indexStates(three), "f..a .m.. ..la");
    three->raiseChild(three->getChildById("A"));
    EXPECT_EQ(ids(three->getChildren()), "B C A");
    EXPECT_EQ(indexStates(three), "f..a .m.. ..la");
    three->removeChild(three->getChildById("C"));
    // The order was B C A. Without C, A stands second and loses the alternate state.
    EXPECT_EQ(indexStates(three), "f..a ..l.");
}

TEST_F(UIWidgetStatesTest, AppendingUpdatesOnlyTheOldLastChildWhileInsertingUpdatesAll)
{
    const UIWidgetPtr parent = tree("parent", {"A", "B", "C"});
    // a stale flag shows which siblings are recomputed
    for (const UIWidgetPtr& child : parent->getChildren())
        child->setState(Fw::AlternateState, false);
    // C turns from last to middle, but its alternate flag stays cleared although it stands third:
    // an append does not recompute that flag for it.
    parent->addChild(widget("D"));
    EXPECT_EQ(indexStates(parent), "f... .m.. .m.. ..l.");

    parent->insertChild(1, widget("E"));
    EXPECT_EQ(ids(parent->getChildren()), "E A B C D");
    // The insertion recomputes the cleared flags too: places one, three and five are alternate
    // again, while A and C now stand on even places.
    EXPECT_EQ(indexStates(parent), "f..a .m.. .m.a .m.. ..la");
}

TEST_F(UIWidgetStatesTest, LockingLeavesOnlyTheHolderEnabledAndUnlockingHandsTheLockBack)
{
    const UIWidgetPtr parent = tree("parent", {"A", "B", "C"});
    const UIWidgetPtr a = parent->getChildById("A");
    const UIWidgetPtr b = parent->getChildById("B");
    const UIWidgetPtr c = parent->getChildById("C");
    // A is disabled before the locks to show what the final unlock does with it: it comes out
    // enabled like its siblings.
    a->disable();

    parent->lockChild(b);
    EXPECT_EQ(idsWhere(parent->getChildren(), &UIWidget::isEnabled), "B");
    EXPECT_EQ(parent->getFocusedChild(), b);
    parent->lockChild(c);
    EXPECT_EQ(idsWhere(parent->getChildren(), &UIWidget::isEnabled), "C");
    EXPECT_EQ(parent->getFocusedChild(), c);

    // Locks stack. Giving up the newest one restores the holder before it, together with its
    // focus.
    c->unlock();
    EXPECT_EQ(idsWhere(parent->getChildren(), &UIWidget::isEnabled), "B");
    EXPECT_EQ(parent->getFocusedChild(), b);
    EXPECT_TRUE(parent->isChildLocked(b));
    EXPECT_FALSE(parent->isChildLocked(c));

    // With no lock left the children are enabled again, but the focus stays where it was.
    parent->unlockChild(b);
    EXPECT_EQ(idsWhere(parent->getChildren(), &UIWidget::isEnabled), "A B C");
    EXPECT_EQ(parent->getFocusedChild(), b);
}

TEST_F(UIWidgetStatesTest, DisablingAPanelDisablesTheSubtreeAndEnablingKeepsAChildDisabledOnItsOwn)
{
    const UIWidgetPtr panel = tree("panel", {"a", "b"});
    m_root->addChild(panel);
    panel->getChildById("b")->addChild(widget("c"));
    const UIWidgetPtr c = panel->getChildById("b")->getChildById("c");
    c->disable();
    panel->getChildById("a")->focusUpwards(Fw::ProgrammaticFocusReason);
    ASSERT_TRUE(panel->getChildById("a")->isActive());

    panel->disable();
    // The list holds children before their parent, hence a, c, b. The panel is not part of its own
    // list and is added by hand.
    UIWidgetList all = panel->recursiveGetChildren();
    all.push_back(panel);
    EXPECT_EQ(idsWhere(all, &UIWidget::isDisabled), "a c b panel");
    EXPECT_EQ(idsWhere(all, &UIWidget::isActive), "");

    panel->enable();
    // c was disabled by its own call, and enabling an ancestor does not undo that.
    EXPECT_EQ(idsWhere(all, &UIWidget::isDisabled), "c");
    EXPECT_TRUE(c->isExplicitlyVisible());
    EXPECT_FALSE(c->isExplicitlyEnabled());
}

TEST_F(UIWidgetStatesTest, HidingAPanelRaisesVisibilityChangesDescendantsFirst)
{
    // d is hidden before the recording starts. Its visibility changes neither when the panel hides
    // nor when it shows again, so it appears in neither list of events.
    run("panel = UIWidget.create() panel:setId('panel') root:addChild(panel) "
        "a = UIWidget.create() a:setId('a') panel:addChild(a) "
        "b = UIWidget.create() b:setId('b') panel:addChild(b) "
        "c = UIWidget.create() c:setId('c') b:addChild(c) "
        "d = UIWidget.create() d:setId('d') panel:addChild(d) d:hide() "
        "record('onVisibilityChange', panel, a, b, c, d)");
    run("panel:hide()");
    EXPECT_EQ(takeEvents(), "a.onVisibilityChange(false) c.onVisibilityChange(false) b.onVisibilityChange(false) "
                            "panel.onVisibilityChange(false)");
    // c is hidden only through its ancestors: its own explicit flag stays true, and this is what
    // lets it come back with the panel.
    EXPECT_EQ(evalString("tostring(c:isHidden()) .. tostring(c:isVisible()) .. tostring(c:isExplicitlyVisible())"),
              "truefalsetrue");
    run("panel:show()");
    EXPECT_EQ(takeEvents(), "a.onVisibilityChange(true) c.onVisibilityChange(true) b.onVisibilityChange(true) "
                            "panel.onVisibilityChange(true)");
    EXPECT_EQ(evalString("tostring(d:isHidden())"), "true");
}

TEST_F(UIWidgetStatesTest, ChangesThatChangeNothingRaiseNothing)
{
    run("w = UIWidget.create() w:setId('w') record('onCheckChange', w) record('onIdChange', w)");
    run("w:setChecked(true) w:setChecked(true) w:setChecked(false) w:setId('w') w:setId('other') w:setOn(true)");
    // The repeated setChecked(true) and the setId with the current id raise nothing. The id event
    // carries the new id on both sides, since the widget is already renamed when it is recorded.
    EXPECT_EQ(takeEvents(), "w.onCheckChange(true) w.onCheckChange(false) other.onIdChange(other)");
    EXPECT_EQ(evalString("tostring(w:isOn()) .. tostring(w:isChecked())"), "truefalse");
}

TEST_F(UIWidgetStatesTest, OpacityIsClampedToZeroAndOne)
{
    const struct {
        float given;
        float stored;
    } cases[] = {{1.5f, 1.0f}, {-1.0f, 0.0f}, {0.25f, 0.25f}};
    const UIWidgetPtr w = widget("w");
    EXPECT_EQ(w->getOpacity(), 1.0f);
    for (const auto& c : cases) {
        w->setOpacity(c.given);
        EXPECT_EQ(w->getOpacity(), c.stored) << c.given;
    }
}

// setState returns whether the state changed, so setting OnState a second time gives false.
TEST_F(UIWidgetStatesTest, TheInvalidStateIsNeverSetNorReported)
{
    const UIWidgetPtr w = widget("w");
    w->setChecked(true);
    EXPECT_FALSE(w->setState(Fw::InvalidState, true));
    EXPECT_FALSE(w->hasState(Fw::InvalidState));
    EXPECT_TRUE(w->setState(Fw::OnState, true));
    EXPECT_FALSE(w->setState(Fw::OnState, true));
    EXPECT_TRUE(w->hasState(Fw::CheckedState));
}

TEST_F(UIWidgetStatesTest, ActiveFollowsTheFocusChainFromTheRoot)
{
    const UIWidgetPtr panel = tree("panel", {"a", "b"});
    m_root->addChild(panel);
    const UIWidgetPtr a = panel->getChildById("a");
    const UIWidgetPtr b = panel->getChildById("b");
    // focus only makes b the focused child of the panel. To be active, each link up to the root
    // must be focused, which focusUpwards takes care of.
    b->focus();
    // the panel is not its parent's focused child yet
    EXPECT_FALSE(b->isActive());
    b->focusUpwards(Fw::ProgrammaticFocusReason);
    EXPECT_TRUE(b->isActive());
    EXPECT_TRUE(panel->isActive());
    EXPECT_FALSE(a->isActive());

    // The panel already holds the root's focus, so a plain focus on a is enough to make it active.
    a->focus();
    EXPECT_EQ(idsWhere(panel->getChildren(), &UIWidget::isActive), "a");
    EXPECT_EQ(idsWhere(panel->getChildren(), &UIWidget::isFocused), "a");

    // another child of the root takes the focus: the whole chain below the panel goes inactive
    const UIWidgetPtr other = widget("other");
    m_root->addChild(other);
    other->focus();
    EXPECT_FALSE(panel->isActive());
    EXPECT_FALSE(a->isActive());
    // The panel remembers its focused child even while the chain above it is broken.
    EXPECT_TRUE(a->isFocused());
}

TEST_F(UIWidgetStatesTest, AMousePressInsideAnUnfocusablePanelFocusesButDoesNotActivate)
{
    const UIWidgetPtr panel = tree("panel", {"button"});
    m_root->addChild(widget("first"));
    m_root->addChild(panel);
    m_root->getChildById("first")->focus();
    panel->setFocusable(false);
    const UIWidgetPtr button = panel->getChildById("button");

    // The climb cannot pass the panel, which takes no focus. The button becomes the panel's
    // focused child, while the root's focus stays with first, and so the button is not active.
    button->focusUpwards(Fw::MouseFocusReason);
    EXPECT_TRUE(button->isFocused());
    EXPECT_FALSE(button->isActive());
    EXPECT_EQ(ids({m_root->getFocusedChild()}), "first");
    EXPECT_EQ(button->getLastFocusReason(), Fw::MouseFocusReason);
}

TEST_F(UIWidgetStatesTest, PointerStatesComeFromTheManager)
{
    g_ui.init();
    const UIWidgetPtr root = g_ui.getRootWidget();
    root->setRect(Rect(0, 0, Size(100, 100)));
    const UIWidgetPtr button = widget("button");
    root->addChild(button);
    button->setRect(Rect(10, 10, Size(20, 20)));

    pointAt(Point(15, 15));
    g_ui.updateHoveredWidget(true);
    g_ui.updatePressedWidget(button);
    // The widget is made draggable and given a handler that answers true before the manager is
    // asked to start the drag.
    button->setDraggable(true);
    run("function UIWidget:onDragEnter() return true end");
    g_ui.updateDraggingWidget(button, Point(15, 15));
    EXPECT_TRUE(button->isHovered());
    EXPECT_TRUE(button->isPressed());
    EXPECT_TRUE(button->isDragging());

    // disabling does not take the hover away by itself
    button->disable();
    EXPECT_TRUE(button->isHovered());
    // The flag is a stored value: it changes only once the state is computed again, and a disabled
    // widget does not count as hovered then.
    button->refreshState(Fw::HoverState);
    EXPECT_FALSE(button->isHovered());

    g_ui.updatePressedWidget(nullptr);
    g_ui.updateDraggingWidget(nullptr);
    EXPECT_FALSE(button->isPressed());
    EXPECT_FALSE(button->isDragging());
}

} // namespace
