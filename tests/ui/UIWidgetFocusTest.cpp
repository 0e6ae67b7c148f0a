/*
 * Focuses, moves, hides and removes the four children of a root widget, mostly by script, and
 * compares the focused child's id, the events and the log with the expected text. SetUp builds the
 * children anew for each test, so a sequence starts from the order a, b, c, d. Events are noted
 * from the record() call on, which is why a starting child is focused before it. takeEvents() also
 * empties the list, so a check covers what happened since the one before.
 */
#include "support/CaseNames.h"
#include "support/WidgetFixture.h"

#include <gmock/gmock.h>

namespace
{

// Scripts see children a, b, c, d of the root as globals of those names.
class UIWidgetFocusTest : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        run("for _, id in ipairs({'a', 'b', 'c', 'd'}) do local w = UIWidget.create() w:setId(id) root:addChild(w) "
            "_G[id] = w end");
    }

    // With no focused child the "and" stops at nil and the text is "nil"; otherwise it is the
    // child's id.
    std::string focused() { return evalString("tostring(root:getFocusedChild() and root:getFocusedChild():getId())"); }
};

struct FocusMoveCase {
    const char* setup;
    const char* move;
    const char* expected;
};

class UIWidgetFocusMoveTest : public UIWidgetFocusTest, public ::testing::WithParamInterface<FocusMoveCase>
{
};

TEST_P(UIWidgetFocusMoveTest, GoesToTheNextChildThatQualifies)
{
    run(GetParam().setup);
    run(GetParam().move);
    EXPECT_EQ(focused(), GetParam().expected);
}

// The last argument of a move decides what happens at the end: from d, false stays on d and true
// wraps to a. Unfocusable, disabled and hidden children are skipped, so a moves past b to c. In
// the last case b, a and d all drop out, and even a wrapping move leaves the focus on c.
INSTANTIATE_TEST_SUITE_P(
    Moves, UIWidgetFocusMoveTest,
    ::testing::Values(
        FocusMoveCase{"root:focusChild(d, 2)", "root:focusNextChild(1, false)", "d"},
        FocusMoveCase{"root:focusChild(d, 2)", "root:focusNextChild(1, true)", "a"},
        FocusMoveCase{"root:focusChild(a, 2)", "root:focusPreviousChild(1, false)", "a"},
        FocusMoveCase{"root:focusChild(a, 2)", "root:focusPreviousChild(1, true)", "d"},
        FocusMoveCase{"root:focusChild(b, 2)", "root:focusNextChild(1, false)", "c"},
        FocusMoveCase{"root:focusChild(c, 2)", "root:focusPreviousChild(1, false)", "b"},
        FocusMoveCase{"", "root:focusNextChild(1, false)", "a"},
        FocusMoveCase{"", "root:focusPreviousChild(1, true)", "d"},
        FocusMoveCase{"root:focusChild(a, 2) b:setFocusable(false)", "root:focusNextChild(1, false)", "c"},
        FocusMoveCase{"root:focusChild(a, 2) b:disable()", "root:focusNextChild(1, false)", "c"},
        FocusMoveCase{"root:focusChild(a, 2) b:hide()", "root:focusNextChild(1, false)", "c"},
        FocusMoveCase{"root:setVisible(false) root:focusChild(a, 2)", "root:focusNextChild(1, true)", "a"},
        FocusMoveCase{"root:lockChild(a)", "root:focusNextChild(1, true)", "a"},
        FocusMoveCase{"root:focusChild(c, 2) b:setFocusable(false) a:disable() d:hide()",
                      "root:focusNextChild(1, true)", "c"}),
    numberedCaseNamesBy([](const FocusMoveCase& c) { return c.move; }));

TEST_F(UIWidgetFocusTest, TheGainingChildHearsFirstAndBothKeepTheReason)
{
    run("root:focusChild(a, 2) record('onFocusChange', a, b) record('onChildFocusChange', root)");
    run("root:focusChild(b, 1)");
    EXPECT_EQ(takeEvents(), "b.onFocusChange(true,1) a.onFocusChange(false,1) root.onChildFocusChange(b,a,1)");
    // Both children now hold reason 1, the loser too, whose earlier reason 2 is overwritten.
    EXPECT_EQ(evalString("a:getLastFocusReason() .. b:getLastFocusReason() .. tostring(a:isFocused())"), "11false");

    // b already has the focus, so another reason alone sends no event.
    run("root:focusChild(b, 0)");
    EXPECT_EQ(takeEvents(), "");
    run("root:focusChild(nil, 0)");
    EXPECT_EQ(takeEvents(), "b.onFocusChange(false,0) root.onChildFocusChange(nil,b,0)");
    EXPECT_EQ(focused(), "nil");
}

TEST_F(UIWidgetFocusTest, FocusingAStrangerIsAPlainErrorAndKeepsTheFocus)
{
    run("root:focusChild(a, 2) stranger = UIWidget.create() record('onChildFocusChange', root)");
    run("root:focusChild(stranger, 2)");
    EXPECT_EQ(onlyLogLine(), "ERROR: attempt to focus an unknown child in a UIWidget");
    EXPECT_EQ(focused(), "a");
    EXPECT_EQ(takeEvents(), "");
}

TEST_F(UIWidgetFocusTest, RemovingTheFocusedChildMovesTheFocusUnlessThePolicyIsNone)
{
    const struct {
        Fw::AutoFocusPolicy policy;
        const char* expected;
    } cases[] = {{Fw::AutoFocusLast, "d"}, {Fw::AutoFocusFirst, "d"}, {Fw::AutoFocusNone, "nil"}};
    for (const auto& c : cases) {
        m_root->setAutoFocusPolicy(c.policy);
        // Focusing with reason 0 lets the 2 expected below prove that the removal wrote its own
        // reason into b.
        run("root:focusChild(b, 0) root:removeChild(b)");
        EXPECT_EQ(focused(), c.expected) << c.policy;
        EXPECT_EQ(evalString("tostring(b:isFocused()) .. b:getLastFocusReason()"), "false2");
        // Position 2 restores the order a, b, c, d for the next policy.
        run("root:insertChild(2, b)");
    }
}

TEST_F(UIWidgetFocusTest, HidingTheFocusedChildMovesTheFocusBackwardsWhenAnotherQualifies)
{
    run("root:focusChild(b, 2) b:hide()");
    EXPECT_EQ(focused(), "a");
    // b is focused while still hidden, then shown and hidden again; with no focusable sibling it
    // keeps the focus although it is hidden.
    run("a:setFocusable(false) c:setFocusable(false) d:setFocusable(false) root:focusChild(b, 2) b:show() b:hide()");
    EXPECT_EQ(focused(), "b");
}

TEST_F(UIWidgetFocusTest, BecomingFocusableTakesAnEmptyFocusAndBecomingUnfocusableGivesItAway)
{
    run("b:setFocusable(false) b:setFocusable(true)");
    EXPECT_EQ(focused(), "b");
    run("b:setFocusable(false)");
    EXPECT_EQ(focused(), "a");
    // With the focus emptied under policy 0, c turning focusable again does not take it, unlike b
    // above.
    run("root:focusChild(nil, 2) root:setAutoFocusPolicy(0) c:setFocusable(false) c:setFocusable(true)");
    EXPECT_EQ(focused(), "nil");
}

TEST_F(UIWidgetFocusTest, FocusUpwardsFocusesEveryFocusableLinkUpToTheRoot)
{
    run("inner = UIWidget.create() inner:setId('inner') c:addChild(inner) record('onChildFocusChange', root, c)");
    g_lua.getGlobal("inner");
    g_lua.popValue<UIWidgetPtr>()->focusUpwards(Fw::MouseFocusReason);
    // The innermost parent reports first and the root after it, both with 0, the value of the
    // mouse reason.
    EXPECT_EQ(takeEvents(), "c.onChildFocusChange(inner,nil,0) root.onChildFocusChange(c,nil,0)");
    EXPECT_EQ(evalString("tostring(inner:isActive()) .. tostring(c:isActive()) .. c:getLastFocusReason()"),
              "truetrue0");
}

TEST_F(UIWidgetFocusTest, NothingFocusesOnADestroyedWidget)
{
    // insertChild puts the destroyed widget back under the root, so the calls below have a parent
    // and a child to work on and must still leave the focus on a.
    run("root:focusChild(a, 2) dead = UIWidget.create() dead:setId('dead') dead:destroy() root:insertChild(1, dead) "
        "child = UIWidget.create() dead:addChild(child)");
    run("dead:focus() dead:focusChild(child, 2) dead:focusNextChild(2, true)");
    g_lua.getGlobal("child");
    g_lua.popValue<UIWidgetPtr>()->focusUpwards(Fw::MouseFocusReason);
    EXPECT_EQ(focused(), "a");
    EXPECT_EQ(evalString("tostring(dead:getFocusedChild()) .. tostring(dead:isFocused())"), "nilfalse");
}

} // namespace
