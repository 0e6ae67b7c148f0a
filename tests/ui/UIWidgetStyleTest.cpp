/*
 * Checks how a style node is applied to a widget: the order in which its kinds of keys are
 * handled, what is kept after an error, and how blocks headed by states are chosen again when a
 * state changes. applyStyle takes a node once, while setStyleFromNode, setStyle and mergeStyle
 * also leave the widget with a style of its own. State changes made by a style are followed up at
 * a later g_dispatcher.poll, so tests that look for the final values have to poll first. Errors
 * are read back from the log, as applyStyle does not throw them.
 */
#include "support/CaseNames.h"
#include "support/StyleText.h"
#include "support/WidgetFixture.h"

#include <gmock/gmock.h>

using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace
{

// A widget "w" of the root, seen by scripts as the global w.
class UIWidgetStyleTest : public WidgetFixture
{
protected:
    // The widget is also set as a script global, so that scripts can define hooks on the same
    // object the test holds.
    void SetUp() override
    {
        WidgetFixture::SetUp();
        w = widget("w");
        m_root->addChild(w);
        setGlobalObject("w", w);
    }

    UIWidgetPtr w;
};

TEST_F(UIWidgetStyleTest, EvaluatedKeysAreComputedOnceAndTheNodeKeepsTheirValues)
{
    run("evaluations = 0 function counted(v) evaluations = evaluations + 1 return v end");
    const QVMLNodePtr style = styleNode("Style\n  !text: counted(1+1)\n  !empty: nil\n");
    // The first application replaces !text by text with the value 2, so the second finds a plain
    // key and does not call counted again. A nil result is stored as the word nil.
    w->applyStyle(style);
    w->applyStyle(style);
    EXPECT_EQ(evalString("evaluations"), "1");
    ASSERT_TRUE(style->get("text"));
    EXPECT_EQ(style->get("text")->value(), "2");
    EXPECT_EQ(style->get("empty")->value(), "nil");
    EXPECT_FALSE(style->get("!text"));
}

TEST_F(UIWidgetStyleTest, AScriptErrorNamesTheKeyWithItsSourceAndEndsTheApplication)
{
    w->applyStyle(styleNode("Style\n  x: 7\n  !y: error('broken')\n"));
    // x stands before !y in the text but is not applied, because the failing evaluation ends
    // everything before the plain keys are reached.
    EXPECT_EQ(w->getX(), 0) << "the evaluated keys come before every other key";
    EXPECT_THAT(onlyLogLine(), AllOf(StartsWith("ERROR: failed to apply style to widget 'w': "),
                                     HasSubstr("/test/style.qvui:3: [!y]"), HasSubstr("broken")));
}

TEST_F(UIWidgetStyleTest, FunctionsAreInstalledByTheFirstApplicationAndFieldsByEveryOne)
{
    // A field is overwritten each time, 41 and then 42. A function key is read only on the first
    // application, so onClick keeps its first body and onSetup, which comes later, is not
    // installed.
    w->applyStyle(styleNode("Style\n  @onClick: return 'first'\n  &answer: 40 + 1\n"));
    w->applyStyle(styleNode("Style\n  @onClick: return 'second'\n  @onSetup: return 1\n  &answer: 42\n"));
    EXPECT_EQ(evalString("w:onClick() .. ' ' .. w.answer .. ' ' .. tostring(w.onSetup)"), "first 42 nil");
}

TEST_F(UIWidgetStyleTest, AFailedFirstApplicationKeepsWhatItSetAndLeavesTheFirstApplicationToCome)
{
    w->setRect(Rect(5, 5, Size(20, 20)));
    w->applyStyle(styleNode("Style\n  @onClick: return 'first'\n  x: 10\n  y: nowhere\n  width: 99\n"));
    // x was set before y failed and is not rolled back, while width comes after the error and is
    // not read.
    EXPECT_EQ(w->getRect(), Rect(10, 5, Size(20, 20)));
    EXPECT_THAT(onlyLogLine(),
                StartsWith("ERROR: failed to apply style to widget 'w': QVML error in '/test/style.qvui:4': "
                           "failed to cast node value 'nowhere' to type 'int'"));
    // The failed attempt did not count as the first application, so this one may still install
    // functions. It succeeds, and the next one may not.
    w->applyStyle(styleNode("Style\n  @onClick: return 'again'\n"));
    w->applyStyle(styleNode("Style\n  @onClick: return 'late'\n"));
    EXPECT_EQ(evalString("w:onClick()"), "again");
}

TEST_F(UIWidgetStyleTest, NothingHappensOnADestroyedWidgetOrWithoutChildren)
{
    run("applied = 0 function w:onStyleApply() applied = applied + 1 end");
    // An empty node and a null one both return before the onStyleApply hook is called.
    w->applyStyle(QVMLNode::create("Empty"));
    w->applyStyle(nullptr);
    EXPECT_EQ(evalString("applied"), "0");
    const UIWidgetPtr gone = widget("gone");
    gone->destroy();
    gone->applyStyle(styleNode("Style\n  x: 4\n"));
    EXPECT_EQ(gone->getX(), 0);
}

TEST_F(UIWidgetStyleTest, ScriptsHearTheStylesNameAndNodeAfterTheKeysApplied)
{
    // The hook reads the opacity from the node and from the widget; equal values show that the key
    // was already applied when it ran.
    run("function w:onStyleApply(name, node) heard = name .. ' ' .. node.opacity .. ' ' .. self:getOpacity() end");
    w->applyStyle(styleNode("Panel\n  opacity: 0.5\n"));
    EXPECT_EQ(evalString("heard"), "Panel 0.5 0.5");
}

// states is a bit mask of the widget states that are set when the block is tried, and applies
// tells whether the block is then expected to take effect.
struct BlockCase {
    const char* header;
    int states;
    bool applies;
};

class UIWidgetStateBlockTest : public UIWidgetStyleTest, public testing::WithParamInterface<BlockCase>
{
};

TEST_P(UIWidgetStateBlockTest, AppliesWhileEveryWordHolds)
{
    // Each state is one bit, so shifting walks from ActiveState to HiddenState. States absent from
    // the mask are cleared, which leaves nothing over from the setup that could change the result.
    for (int state = Fw::ActiveState; state <= Fw::HiddenState; state <<= 1)
        w->setState(static_cast<Fw::WidgetState>(state), (GetParam().states & state) != 0);
    w->setStyleFromNode(
        styleNode(std::string("Style\n  opacity: 1\n  ") + GetParam().header + ":\n    opacity: 0.5\n"));
    EXPECT_EQ(w->getOpacity(), GetParam().applies ? 0.5f : 1.0f);
}

// Case and extra blanks in a header do not matter. An unknown word such as hovered does not hold,
// so its negation does, and a header without words has nothing to fail and applies. Several cases
// share a header, and the numbered names keep them apart, as the test library needs unique names.
INSTANTIATE_TEST_SUITE_P(Headers, UIWidgetStateBlockTest,
                         testing::Values(BlockCase{"$hover !pressed", Fw::HoverState, true},
                                         BlockCase{"$hover !pressed", Fw::HoverState | Fw::PressedState, false},
                                         BlockCase{"$hover !pressed", 0, false},
                                         BlockCase{"$HOVER  on", Fw::HoverState | Fw::OnState, true},
                                         BlockCase{"$hover on", Fw::HoverState, false},
                                         BlockCase{"$hovered", Fw::HoverState, false}, BlockCase{"$!hovered", 0, true},
                                         BlockCase{"$", 0, true}),
                         numberedCaseNamesBy([](const BlockCase& c) { return c.header; }));

TEST_F(UIWidgetStyleTest, StateKeysGoBackToTheBaseValueAndKeysOnlyBlocksSetStay)
{
    w->setStyleFromNode(styleNode("Style\n  opacity: 1\n  $hover:\n    opacity: 0.5\n    rotation: 30\n"));
    w->setState(Fw::HoverState, true);
    EXPECT_EQ(w->getOpacity(), 0.5f);
    EXPECT_EQ(w->getRotation(), 30.0f);
    w->setState(Fw::HoverState, false);
    EXPECT_EQ(w->getOpacity(), 1.0f);
    // The base style gives no rotation, so there is no value to go back to and the 30 of the block
    // stays.
    EXPECT_EQ(w->getRotation(), 30.0f);
}

TEST_F(UIWidgetStyleTest, TheLaterOfTwoMatchingBlocksWins)
{
    w->setStyleFromNode(styleNode("Style\n  $hover:\n    opacity: 0.2\n  $on:\n    opacity: 0.7\n"));
    w->setState(Fw::HoverState, true);
    EXPECT_EQ(w->getOpacity(), 0.2f);
    // Both blocks match now, and the one written later sets the opacity last.
    w->setOn(true);
    EXPECT_EQ(w->getOpacity(), 0.7f);
}

TEST_F(UIWidgetStyleTest, ACheckedKeyRaisesItsEventAtOnceAndTheStateUpdateAtTheNextPoll)
{
    run("record('onCheckChange', w)");
    w->setStyleFromNode(styleNode("Style\n  $checked:\n    opacity: 0.5\n"));
    w->applyStyle(styleNode("Style\n  checked: true\n"));
    EXPECT_EQ(takeEvents(), "w.onCheckChange(true)");
    // The checked flag is already set, but the $checked block is only applied by the update that
    // waits for the poll.
    EXPECT_EQ(w->getOpacity(), 1.0f);
    g_dispatcher.poll();
    EXPECT_EQ(w->getOpacity(), 0.5f);
}

TEST_F(UIWidgetStyleTest, ABlockThatTogglesItsOwnStateRunsEightUpdatesAPollAndWarnsOnce)
{
    run("changes = 0 function w:onCheckChange() changes = changes + 1 end");
    w->setStyleFromNode(styleNode("Style\n  $checked:\n    checked: false\n  $!checked:\n    checked: true\n"));
    std::vector<std::string> perPoll;
    for (int poll = 0; poll < 3; ++poll) {
        run("changes = 0");
        g_dispatcher.poll();
        perPoll.push_back(evalString("changes"));
    }
    // the first poll follows the update that setStyleFromNode ran itself
    EXPECT_THAT(perPoll, testing::ElementsAre("7", "8", "8"));
    EXPECT_THAT(logLines(), testing::ElementsAre("WARNING: style of widget 'w' keeps changing its own state"));
}

TEST_F(UIWidgetStyleTest, AnUnknownStyleNameIsLoggedAndTheOldStyleStays)
{
    w->setStyle("UIWidget");
    w->setStyle("Nowhere");
    EXPECT_EQ(w->getStyleName(), "UIWidget");
    EXPECT_THAT(onlyLogLine(), StartsWith("ERROR: unable to retrieve style 'Nowhere': not a defined style"));
}

TEST_F(UIWidgetStyleTest, SetStyleAppliesACloneSoTheRegisteredStyleKeepsItsEvaluatedKeys)
{
    g_ui.importStyleFromQVML(styleNode("Label < UIWidget\n  !opacity: 1/4\n"));
    w->setStyle("Label");
    // 1/4 is evaluated in the widget's clone only. The registered style keeps the expression under
    // !opacity, while the clone holds the plain key opacity.
    EXPECT_EQ(w->getOpacity(), 0.25f);
    EXPECT_TRUE(g_ui.getStyle("Label")->get("!opacity"));
    EXPECT_TRUE(w->getStyle()->get("opacity"));
    EXPECT_NE(w->getStyle(), g_ui.getStyle("Label"));
}

TEST_F(UIWidgetStyleTest, MergingKeepsTheStylesNameAndWithoutAStyleStoresTheNode)
{
    const QVMLNodePtr first = styleNode("First\n  opacity: 0.5\n");
    w->mergeStyle(first);
    // With no style to merge into, the widget holds the very node it was given, and not a copy.
    EXPECT_EQ(w->getStyle(), first);
    w->mergeStyle(styleNode("Second\n  rotation: 10\n  opacity: 0.25\n"));
    EXPECT_EQ(w->getStyleName(), "First");
    EXPECT_EQ(w->getStyle()->get("opacity")->value(), "0.25");
    EXPECT_EQ(w->getRotation(), 10.0f);
}

// focused is the id expected to hold the focus at the end, or the word none.
struct AutoFocusCase {
    Fw::AutoFocusPolicy policy;
    const char* focused;
};

class UIWidgetAutoFocusTest : public UIWidgetStyleTest, public testing::WithParamInterface<AutoFocusCase>
{
};

// Three focusable children and an unfocusable one, styled for the first time one after another,
// then the first styled again.
TEST_P(UIWidgetAutoFocusTest, NewFocusableChildrenTakeTheFocusWhenFirstStyled)
{
    const UIWidgetPtr parent = tree("parent", {"a", "b", "c", "plain"});
    parent->setAutoFocusPolicy(GetParam().policy);
    // plain is styled after c but cannot take the focus, so the policy for the last child ends at
    // c. The second styling of a is not its first and does not bring the focus back.
    parent->getChildById("plain")->setFocusable(false);
    for (const char* id : {"a", "b", "c", "plain", "a"})
        parent->getChildById(id)->applyStyle(styleNode("Style\n  opacity: 1\n"));
    const UIWidgetPtr focused = parent->getFocusedChild();
    EXPECT_EQ(focused ? focused->getId() : "none", GetParam().focused);
}

INSTANTIATE_TEST_SUITE_P(Policies, UIWidgetAutoFocusTest,
                         testing::Values(AutoFocusCase{Fw::AutoFocusLast, "c"}, AutoFocusCase{Fw::AutoFocusFirst, "a"},
                                         AutoFocusCase{Fw::AutoFocusNone, "none"}),
                         caseNamesBy([](const AutoFocusCase& c) { return std::string("focuses ") + c.focused; }));

} // namespace
