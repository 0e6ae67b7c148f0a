/*
 * Checks the widget tree itself: adding, inserting, moving, removing and destroying children,
 * looking them up by index, id or position, and the bound on nesting. Tables of cases drive the
 * tests that repeat one operation with many inputs. Refused operations are checked through the
 * log, whose entries start with a message line and end with the name of the C++ method, and
 * through the tree, which must be unchanged. A parent and its children hold each other, so a tree
 * is only freed after destroy, which the tests on lifetime rely on.
 */
#include "support/CaseNames.h"
#include "support/WidgetFixture.h"

#include <gmock/gmock.h>

using ::testing::EndsWith;
using ::testing::IsEmpty;

namespace
{

// Without a newline find returns npos, and substr then gives back the whole text.
std::string firstLine(const std::string& text)
{
    return text.substr(0, text.find('\n'));
}

// The entries of s_walkChanges are plain function pointers, whose lambdas cannot capture a
// fixture. They get their widgets here and not from the fixture's widget function.
UIWidgetPtr newWidget(const char* id)
{
    const UIWidgetPtr widget(new UIWidget);
    widget->setId(id);
    return widget;
}

class UIWidgetTest : public WidgetFixture
{
};

// Serves two suites: for lookups, expected is one id or nil; for insertions, it is the whole list
// of ids after the change.
struct IndexCase {
    int index;
    const char* expected;
};

class UIWidgetChildByIndexTest : public UIWidgetTest, public ::testing::WithParamInterface<IndexCase>
{
};

// For three children the results below one fit the place index + 4: -1 gives the third, -3 the
// first, while 0 and -4 fall just outside the list and give null. An empty parent has no child at
// any of the tested indexes.
TEST_P(UIWidgetChildByIndexTest, CountsFromOneAtTheFrontAndFromTheBackForZeroAndBelow)
{
    const UIWidgetPtr parent = tree("parent", {"A", "B", "C"});
    const UIWidgetPtr empty = tree("empty");
    EXPECT_EQ(ids({parent->getChildByIndex(GetParam().index)}), GetParam().expected);
    EXPECT_EQ(empty->getChildByIndex(GetParam().index), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Positions, UIWidgetChildByIndexTest,
                         ::testing::Values(IndexCase{1, "A"}, IndexCase{3, "C"}, IndexCase{4, "nil"},
                                           IndexCase{0, "nil"}, IndexCase{-1, "C"}, IndexCase{-3, "A"},
                                           IndexCase{-4, "nil"}),
                         caseNamesBy([](const IndexCase& c) { return std::to_string(c.index); }));

class UIWidgetInsertChildTest : public UIWidgetTest, public ::testing::WithParamInterface<IndexCase>
{
};

// 1 puts the child at the front and 0 at the end. -1 puts it before the last child, so D lands
// third out of four. 100 and -100 are cut to the end and the front.
TEST_P(UIWidgetInsertChildTest, PlacesTheChildAndClampsPositionsBeyondTheEnds)
{
    m_root->addChild(widget("A"));
    m_root->addChild(widget("B"));
    m_root->addChild(widget("C"));
    run("root:insertChild(" + std::to_string(GetParam().index) + ", UIWidget.create()) ");
    // The inserted widget was given no id by the script, so it is recognised by its default one,
    // which starts with widget, and renamed to fit the expected list.
    run("for _, w in ipairs(root:getChildren()) do if w:getId():find('^widget') then w:setId('D') end end");
    EXPECT_EQ(ids(m_root->getChildren()), GetParam().expected);
    // The ids are single letters, so the first letter of the expected list is the child that must
    // carry the first state.
    EXPECT_EQ(idsWhere(m_root->getChildren(), &UIWidget::isFirst), firstLine(GetParam().expected).substr(0, 1));
}

INSTANTIATE_TEST_SUITE_P(Positions, UIWidgetInsertChildTest,
                         ::testing::Values(IndexCase{0, "A B C D"}, IndexCase{1, "D A B C"}, IndexCase{-1, "A B D C"},
                                           IndexCase{100, "A B C D"}, IndexCase{-100, "D A B C"}),
                         caseNamesBy([](const IndexCase& c) { return std::to_string(c.index); }));

// A walk over the children goes over the list as it stood when it began, whatever a visit does
// to the list, and the children it has yet to visit stay alive when the list lets go of them.
struct WalkChange {
    const char* name;
    void (*change)(UIWidget& parent);
};

// Each change is made during the second visit, at B from the front or at C from the back. A change
// to C thus hits a later child in one direction and the child being visited in the other.
const WalkChange s_walkChanges[] = {
    {"RemoveALaterChild", [](UIWidget& parent) { parent.removeChild(parent.getChildById("C")); }},
    {"DestroyALaterChild", [](UIWidget& parent) { parent.getChildById("C")->destroy(); }},
    {"DestroyEveryChild", [](UIWidget& parent) { parent.destroyChildren(); }},
    {"AddAChild", [](UIWidget& parent) { parent.addChild(newWidget("E")); }},
    {"InsertAChild", [](UIWidget& parent) { parent.insertChild(1, newWidget("E")); }},
    {"MoveAChild", [](UIWidget& parent) { parent.moveChildToIndex(parent.getChildById("D"), 1); }},
    {"LowerAChild", [](UIWidget& parent) { parent.lowerChild(parent.getChildById("D")); }},
    {"RaiseAChild", [](UIWidget& parent) { parent.raiseChild(parent.getChildById("A")); }},
};

class UIWidgetChildWalkTest : public UIWidgetTest, public ::testing::WithParamInterface<WalkChange>
{
};

// The expected letters are the same for each change: an added E does not show up, a moved D is
// seen once, and children that are removed or destroyed are still visited and still know their id.
TEST_P(UIWidgetChildWalkTest, SeesTheListAsItStoodWhenItBegan)
{
    for (const bool fromBack : {false, true}) {
        const UIWidgetPtr parent = tree("parent", {"A", "B", "C", "D"});
        std::string seen;
        parent->forEachChild(fromBack, [&](UIWidget& child) {
            seen += child.getId();
            // The condition is true for one visit in each walk, so the change is made exactly
            // once.
            if (child.getId() == (fromBack ? "C" : "B")) GetParam().change(*parent);
            return true;
        });
        EXPECT_EQ(seen, fromBack ? "DCBA" : "ABCD");
    }
}

INSTANTIATE_TEST_SUITE_P(Changes, UIWidgetChildWalkTest, ::testing::ValuesIn(s_walkChanges),
                         [](const ::testing::TestParamInfo<WalkChange>& info) { return info.param.name; });

TEST_F(UIWidgetTest, AChildWalkStopsAtTheFirstVisitThatSaysSo)
{
    const UIWidgetPtr parent = tree("parent", {"A", "B", "C"});
    std::string seen;
    // A visit returns true to go on. The false at B ends the walk after B itself was seen, so C is
    // left out.
    parent->forEachChild(false, [&](UIWidget& child) {
        seen += child.getId();
        return child.getId() != "B";
    });
    EXPECT_EQ(seen, "AB");
}

TEST_F(UIWidgetTest, MovingAChildOutsideTheListIsRefusedAndToTheCountMakesItLast)
{
    const UIWidgetPtr parent = tree("parent", {"A", "B", "C"});
    setGlobalObject("parent", parent);
    // Positions run from 1 to the number of children, so for three children 0 and 4 are the
    // nearest values outside.
    run("parent:moveChildToIndex(parent:getChildById('A'), 0) parent:moveChildToIndex(parent:getChildById('A'), 4)");
    const std::vector<std::string> lines = logLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(firstLine(lines[0]), "ERROR: moving A to index 0 on parent");
    EXPECT_EQ(firstLine(lines[1]), "ERROR: moving A to index 4 on parent");
    EXPECT_THAT(lines[1], EndsWith("[C++]: UIWidget::moveChildToIndex"));
    EXPECT_EQ(ids(parent->getChildren()), "A B C");

    run("parent:moveChildToIndex(parent:getChildById('A'), 3)");
    EXPECT_EQ(ids(parent->getChildren()), "B C A");
    EXPECT_EQ(idsWhere(parent->getChildren(), &UIWidget::isLast), "A");
    EXPECT_EQ(idsWhere(parent->getChildren(), &UIWidget::isFirst), "B");
    // The count is still the two lines from before, which shows that the valid move logged
    // nothing.
    EXPECT_EQ(logLines().size(), 2u);
}

// A stranger and null both give -1. The neighbours before the first and after the last child are
// null.
TEST_F(UIWidgetTest, ChildIndexIsOneBasedAndMinusOneForAStranger)
{
    const UIWidgetPtr parent = tree("parent", {"A", "B"});
    EXPECT_EQ(parent->getChildIndex(parent->getChildById("A")), 1);
    EXPECT_EQ(parent->getChildIndex(parent->getChildById("B")), 2);
    EXPECT_EQ(parent->getChildIndex(widget("stranger")), -1);
    EXPECT_EQ(parent->getChildIndex(nullptr), -1);
    EXPECT_EQ(ids({parent->getChildBefore(parent->getChildById("B")), parent->getChildAfter(parent->getChildById("B")),
                   parent->getChildBefore(parent->getChildById("A"))}),
              "A nil nil");
}

TEST_F(UIWidgetTest, AddingAChildOfAnotherParentMovesItWithTheOldParentsHandOver)
{
    const UIWidgetPtr oldParent = tree("old", {"A", "B", "C"});
    const UIWidgetPtr newParent = tree("new", {"X"});
    const UIWidgetPtr moved = oldParent->getChildById("B");
    // The lock disables A and C and gives B the focus, so the move has both a lock and a focus to
    // clean up in the old parent.
    oldParent->lockChild(moved);
    ASSERT_EQ(oldParent->getFocusedChild(), moved);
    ASSERT_TRUE(oldParent->getChildById("A")->isDisabled());

    newParent->addChild(moved);
    EXPECT_EQ(ids(oldParent->getChildren()), "A C");
    EXPECT_EQ(ids(newParent->getChildren()), "X B");
    EXPECT_EQ(moved->getParent(), newParent);
    // the lock is gone and the focus went to the previous qualifying child, wrapping
    EXPECT_EQ(idsWhere(oldParent->getChildren(), &UIWidget::isDisabled), "");
    EXPECT_EQ(ids({oldParent->getFocusedChild()}), "C");
    // The index states of the old parent are computed again: C is now second of two, so it is last
    // and no longer alternate.
    EXPECT_EQ(idsWhere(oldParent->getChildren(), &UIWidget::isLast), "C");
    EXPECT_EQ(idsWhere(oldParent->getChildren(), &UIWidget::isAlternate), "A");
    EXPECT_TRUE(moved->isLast());
    // The focus B had under the old parent does not travel with it.
    EXPECT_FALSE(moved->isFocused());
}

// call is run as a script, line is the first line of the expected log entry, and operation is the
// C++ method that reports it. An empty line means that the call must pass in silence.
struct MisuseCase {
    const char* call;
    const char* line;
    const char* operation;
};

class UIWidgetMisuseTest : public UIWidgetTest, public ::testing::WithParamInterface<MisuseCase>
{
};

// The setup gives each call the same actors: child and panel under the root, stranger without a
// parent and dead already destroyed. The closing check expects two children in the root, none in
// panel and no parent for stranger, whatever the call was.
TEST_P(UIWidgetMisuseTest, IsLoggedWithTheOperationAndChangesNothing)
{
    run("child = UIWidget.create() root:addChild(child) panel = UIWidget.create() root:addChild(panel) "
        "stranger = UIWidget.create() dead = UIWidget.create() dead:destroy()");
    run(GetParam().call);
    const std::vector<std::string> lines = logLines();
    if (!*GetParam().line) {
        EXPECT_THAT(lines, IsEmpty());
    } else {
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(firstLine(lines[0]), GetParam().line);
        EXPECT_THAT(lines[0], EndsWith(std::string("[C++]: UIWidget::") + GetParam().operation));
    }
    EXPECT_EQ(
        evalString("root:getChildCount() .. ' ' .. panel:getChildCount() .. ' ' .. tostring(stranger:getParent())"),
        "2 0 nil");
}

// Null is not treated alike: addChild, insertChild and removeChild log it, while raising,
// lowering, locking, unlocking and moving ignore it. setParent does its work through addChild, so
// its misuse is reported under that name.
INSTANTIATE_TEST_SUITE_P(
    Operations, UIWidgetMisuseTest,
    ::testing::Values(
        MisuseCase{"root:addChild(nil)", "WARNING: attempt to add a null child into a UIWidget", "addChild"},
        MisuseCase{"root:addChild(dead)", "WARNING: attemp to add a destroyed child into a UIWidget", "addChild"},
        MisuseCase{"root:addChild(child)", "WARNING: attempt to add a child again into a UIWidget", "addChild"},
        MisuseCase{"panel:addChild(root)", "WARNING: attempt to add a widget into its own subtree", "addChild"},
        MisuseCase{"root:addChild(root)", "WARNING: attempt to add a widget into its own subtree", "addChild"},
        MisuseCase{"root:insertChild(1, nil)", "WARNING: attempt to insert a null child into a UIWidget",
                   "insertChild"},
        MisuseCase{"root:insertChild(1, child)", "WARNING: attempt to insert a child again into a UIWidget",
                   "insertChild"},
        MisuseCase{"panel:insertChild(0, root)", "WARNING: attempt to insert a widget into its own subtree",
                   "insertChild"},
        MisuseCase{"root:removeChild(stranger)", "ERROR: attempt to remove an unknown child from a UIWidget",
                   "removeChild"},
        MisuseCase{"root:removeChild(nil)", "ERROR: attempt to remove an unknown child from a UIWidget", "removeChild"},
        MisuseCase{"root:raiseChild(stranger)", "ERROR: cannot find child", "raiseChild"},
        MisuseCase{"root:lowerChild(stranger)", "ERROR: cannot find child", "lowerChild"},
        MisuseCase{"root:lockChild(stranger)", "ERROR: cannot find child", "lockChild"},
        MisuseCase{"root:unlockChild(stranger)", "ERROR: cannot find child", "unlockChild"},
        MisuseCase{"root:moveChildToIndex(stranger, 1)", "ERROR: cannot find child", "moveChildToIndex"},
        MisuseCase{"root:raiseChild(nil) root:lowerChild(nil) root:lockChild(nil) root:unlockChild(nil) "
                   "root:moveChildToIndex(nil, 1)",
                   "", ""},
        MisuseCase{"stranger:setParent(stranger)", "WARNING: attempt to add a widget into its own subtree",
                   "addChild"}),
    caseNamesBy([](const MisuseCase& c) { return c.call; }));

TEST_F(UIWidgetTest, DestroyRaisesOnDestroyDescendantsFirstAndTakesTheWidgetApart)
{
    run("panel = UIWidget.create() panel:setId('panel') root:addChild(panel) "
        "a = UIWidget.create() a:setId('a') panel:addChild(a) "
        "b = UIWidget.create() b:setId('b') panel:addChild(b) "
        "c = UIWidget.create() c:setId('c') b:addChild(c) "
        "record('onDestroy', panel, a, b, c) panel.note = 'kept'");
    // The script's globals still hold the widgets, so they can be asked about their state after
    // they have been destroyed.
    run("panel:destroy()");
    EXPECT_EQ(takeEvents(), "a.onDestroy() c.onDestroy() b.onDestroy() panel.onDestroy()");
    // Destroying cuts the links in both directions: parent, children and layout are gone, and so
    // is the field note that a script had stored on the widget.
    EXPECT_EQ(evalString("tostring(panel:isDestroyed()) .. ' ' .. tostring(panel:getParent()) .. ' ' .. "
                         "panel:getChildCount() .. ' ' .. tostring(panel.note) .. ' ' .. root:getChildCount() .. "
                         "' ' .. tostring(c:getParent()) .. ' ' .. tostring(panel:getLayout())"),
              "true nil 0 nil 0 nil nil");
    EXPECT_THAT(logLines(), IsEmpty());

    // A second destroy is harmless: it logs one warning and does not raise onDestroy again.
    run("panel:destroy()");
    EXPECT_EQ(onlyLogLine(), "WARNING: attempt to destroy widget 'panel' two times");
    EXPECT_EQ(takeEvents(), "");
}

TEST_F(UIWidgetTest, DestroyChildrenRaisesNoFocusEventAndKeepsTheWidget)
{
    // b has the focus and a holds a lock before the children go. Removing them one at a time
    // through the usual path could hand the focus on, so the recording covers focus events of the
    // panel as well as of the children.
    run("panel = UIWidget.create() panel:setId('panel') root:addChild(panel) "
        "a = UIWidget.create() a:setId('a') panel:addChild(a) "
        "b = UIWidget.create() b:setId('b') panel:addChild(b) panel:focusChild(b, 2) panel:lockChild(a) "
        "record('onFocusChange', a, b) record('onChildFocusChange', panel) record('onDestroy', panel, a, b)");
    run("panel:destroyChildren()");
    EXPECT_EQ(takeEvents(), "a.onDestroy() b.onDestroy()");
    EXPECT_EQ(evalString("tostring(panel:isDestroyed()) .. ' ' .. panel:getChildCount() .. ' ' .. "
                         "tostring(panel:getFocusedChild()) .. ' ' .. tostring(a:isDestroyed())"),
              "false 0 nil true");
}

// addChild refuses a destroyed widget with a warning, while insertChild puts it into the list and
// makes the root its parent. It gets no first state although it stands first.
TEST_F(UIWidgetTest, InsertChildTakesADestroyedWidgetWithoutUpdatingItsStates)
{
    m_root->addChild(widget("A"));
    m_root->addChild(widget("B"));
    const UIWidgetPtr dead = widget("dead");
    dead->destroy();
    m_root->insertChild(1, dead);
    EXPECT_EQ(ids(m_root->getChildren()), "dead A B");
    EXPECT_FALSE(dead->isFirst());
    EXPECT_FALSE(dead->isExplicitlyVisible());
    EXPECT_FALSE(dead->isExplicitlyEnabled());
    // its siblings moved and were updated
    EXPECT_EQ(idsWhere(m_root->getChildren(), &UIWidget::isMiddle), "A");
    EXPECT_EQ(dead->getParent(), m_root);
}

TEST_F(UIWidgetTest, IdLookupsPreferDirectChildrenAndClimbToAncestors)
{
    // Two widgets share the id target: deep, one level further down in the first branch, and
    // direct, a child of the root in a later place.
    run("panel = UIWidget.create() panel:setId('panel') root:addChild(panel) "
        "deep = UIWidget.create() deep:setId('target') panel:addChild(deep) "
        "inner = UIWidget.create() inner:setId('inner') deep:addChild(inner) "
        "direct = UIWidget.create() direct:setId('target') root:addChild(direct) "
        "side = UIWidget.create() side:setId('side') root:addChild(side)");
    // direct wins although a plain descent would come to deep first, so direct children are
    // compared before the search goes down. getChildById does not go down at all and misses inner.
    EXPECT_EQ(evalString("tostring(root:recursiveGetChildById('target') == direct) .. ' ' .. "
                         "tostring(root:recursiveGetChildById('inner') == inner) .. ' ' .. "
                         "tostring(root:getChildById('inner'))"),
              "true true nil");
    // Going up from inner, its own parent deep is found before direct, the other target. side is
    // no ancestor of inner but a child of the root, so the search also looks at the children of
    // the levels it passes.
    EXPECT_EQ(evalString("tostring(inner:backwardsGetWidgetById('panel') == panel) .. ' ' .. "
                         "tostring(inner:backwardsGetWidgetById('target') == deep) .. ' ' .. "
                         "tostring(inner:backwardsGetWidgetById('side') == side) .. ' ' .. "
                         "tostring(inner:backwardsGetWidgetById('root')) .. ' ' .. "
                         "tostring(inner:getRootParent() == root)"),
              "true true true nil true");
    // Descendants are listed before the widget they belong to.
    EXPECT_EQ(ids(m_root->recursiveGetChildren()), "inner target panel target side");
}

// A 100 x 100 parent with a padding of 10; children at fixed places.
class UIWidgetPositionTest : public UIWidgetTest
{
protected:
    // The padding leaves the points from 10 to 89 on both axes as the searchable part of the root.
    void SetUp() override
    {
        UIWidgetTest::SetUp();
        m_root->setRect(Rect(0, 0, Size(100, 100)));
        m_root->setPadding(10);
    }

    UIWidgetPtr child(const std::string& id, const Rect& rect, const UIWidgetPtr& parent = nullptr)
    {
        // The qualified call is needed: the local variable is already in scope in its own
        // initialiser and hides the function of the same name.
        const UIWidgetPtr widget = WidgetFixture::widget(id);
        (parent ? parent : m_root)->addChild(widget);
        widget->setRect(rect);
        return widget;
    }
};

TEST_F(UIWidgetPositionTest, ChildByPosSearchesOnlyInsideThePaddingRectTopmostFirst)
{
    child("under", Rect(0, 0, Size(50, 50)));
    child("over", Rect(10, 10, Size(20, 20)));
    child("hidden", Rect(0, 0, Size(100, 100)))->hide();
    // over covers 10 to 29, so (30, 30) falls through to under. (9, 9) lies on under but in the
    // padding, and so gives nothing. (89, 89) is inside, yet only the hidden widget covers it.
    // (90, 90) is in the padding again.
    EXPECT_EQ(ids({m_root->getChildByPos(Point(10, 10)), m_root->getChildByPos(Point(29, 29)),
                   m_root->getChildByPos(Point(30, 30)), m_root->getChildByPos(Point(9, 9)),
                   m_root->getChildByPos(Point(89, 89)), m_root->getChildByPos(Point(90, 90))}),
              "over over under nil nil nil");
}

TEST_F(UIWidgetPositionTest, RecursiveChildByPosPassesOverPhantomsUnlessAskedFor)
{
    child("behind", Rect(20, 20, Size(30, 30)));
    // It lies exactly over behind and was added later, so it would be found first if it were not a
    // phantom.
    const UIWidgetPtr phantom = child("phantom", Rect(20, 20, Size(30, 30)));
    phantom->setPhantom(true);
    EXPECT_EQ(ids({m_root->recursiveGetChildByPos(Point(25, 25), false),
                   m_root->recursiveGetChildByPos(Point(25, 25), true)}),
              "behind phantom");

    // A phantom is passed over itself, but its children are still searched: solid is found at (31,
    // 31). At (25, 25) no child of the phantom is hit and the search goes on to behind.
    child("solid", Rect(30, 30, Size(5, 5)), phantom);
    EXPECT_EQ(ids({m_root->recursiveGetChildByPos(Point(31, 31), false),
                   m_root->recursiveGetChildByPos(Point(25, 25), false)}),
              "solid behind");
}

TEST_F(UIWidgetPositionTest, ChildrenByPosListTheDeepestFirstAndMarginsWidenTheSearch)
{
    const UIWidgetPtr panel = child("panel", Rect(10, 10, Size(50, 50)));
    child("inner", Rect(20, 20, Size(10, 10)), panel);
    const UIWidgetPtr side = child("side", Rect(62, 10, Size(10, 10)));
    // side starts at x 62, and the margin of 3 widens it to 59. The point at x 60 is therefore
    // outside the panel, which ends at 59, and outside side, but inside the margin of side.
    side->setMargin(3);
    EXPECT_EQ(ids(m_root->recursiveGetChildrenByPos(Point(25, 25))), "inner panel");
    EXPECT_EQ(ids(m_root->recursiveGetChildrenByPos(Point(60, 15))), "");
    EXPECT_EQ(ids(m_root->recursiveGetChildrenByMarginPos(Point(60, 15))), "side");
    // The point lies in the root's padding, where no child is looked for.
    EXPECT_EQ(ids(m_root->recursiveGetChildrenByPos(Point(5, 5))), "");
}

TEST_F(UIWidgetTest, ADestroyedTreeHeldByAScriptIsFreedOnceTheScriptDropsIt)
{
    // Ten panels with 99 widgets each make 10 + 990 = 1000 descendants. Each inner widget also
    // gets a script function as a field, so the tree and the script hold references to each other.
    run("top = UIWidget.create() for i = 1, 10 do local panel = UIWidget.create() top:addChild(panel) "
        "for j = 1, 99 do local w = UIWidget.create() panel:addChild(w) w.onDestroy = function() end end end "
        "leaf = top:getChildByIndex(5):getChildByIndex(50) layout = top:getLayout()");
    // getGlobal pushes the value on the script stack and popValue takes it off again, so each pair
    // leaves the stack as it was.
    g_lua.getGlobal("top");
    const UIWidgetPtr top = g_lua.popValue<UIWidgetPtr>();
    g_lua.getGlobal("leaf");
    const UIWidgetPtr leaf = g_lua.popValue<UIWidgetPtr>();
    g_lua.getGlobal("layout");
    const UILayoutPtr layout = g_lua.popValue<UILayoutPtr>();
    EXPECT_EQ(top->recursiveGetChildren().size(), 1000u);
    // the tree holds itself
    run("top = nil leaf = nil layout = nil");
    g_lua.collectGarbage();
    // These handles are one reference each. A count above one after the collection means that the
    // links inside the tree still keep it alive.
    EXPECT_GT(top->getUseCount(), 1);
    EXPECT_GT(leaf->getUseCount(), 1);

    // The script no longer knows the tree, so top is handed back to it for the destroy call and
    // then dropped once more.
    setGlobalObject("top", top);
    run("top:destroy() top = nil");
    g_lua.collectGarbage();
    // Events that are still queued may hold references, so they are run before the counts are
    // read.
    g_dispatcher.poll();
    // A count of one leaves only the test's own handle: neither the tree nor the script holds the
    // widget, its leaf or its layout.
    EXPECT_EQ(top->getUseCount(), 1);
    EXPECT_EQ(leaf->getUseCount(), 1);
    EXPECT_EQ(layout->getUseCount(), 1);
    EXPECT_EQ(layout->getParentWidget(), nullptr);
}

// a chain of widgets one in another, the first on top; levels counts the widgets
UIWidgetList chainOf(int levels)
{
    // levels must not go above MaxNesting + 1. The last widget of such a chain has MaxNesting
    // ancestors, and one more would be refused by addChild and stand in the list without a parent.
    UIWidgetList chain;
    for (int level = 0; level < levels; ++level) {
        const UIWidgetPtr widget(new UIWidget);
        if (!chain.empty()) chain.back()->addChild(widget);
        chain.push_back(widget);
    }
    return chain;
}

// The widget itself is not counted, so a root gives 0. The parameter is a copy of the handle and
// is used to climb.
int ancestorsOf(UIWidgetPtr widget)
{
    int ancestors = 0;
    while ((widget = widget->getParent()))
        ++ancestors;
    return ancestors;
}

// parentAncestors is the number of widgets above the one that receives the subtree, and
// subtreeLevels the length of the chain that is added. The deepest widget would end up with the
// sum of both as its number of ancestors.
struct NestingCase {
    int parentAncestors;
    int subtreeLevels;
    bool inserted;
    bool refused;
};

class UIWidgetNestingTest : public UIWidgetTest, public ::testing::WithParamInterface<NestingCase>
{
};

// A widget has at most MaxNesting ancestors, whatever the subtree that brings it there: past the
// bound the child is refused with a warning and stays where it was.
TEST_P(UIWidgetNestingTest, RefusesAChildThatWouldNestPastTheBound)
{
    const NestingCase c = GetParam();
    // One widget more than the ancestors wanted, as the last one in the chain is the parent
    // itself.
    const UIWidgetList parents = chainOf(c.parentAncestors + 1);
    const UIWidgetList subtree = chainOf(c.subtreeLevels);
    const UIWidgetPtr parent = parents.back();
    const UIWidgetPtr child = subtree.front();
    if (c.inserted)
        parent->insertChild(1, child);
    else
        parent->addChild(child);
    // A refused child had no parent before, so staying where it was means that it still has none.
    EXPECT_EQ(child->getParent(), c.refused ? nullptr : parent);
    if (c.refused) {
        const char* operation = c.inserted ? "insert" : "add";
        EXPECT_EQ(firstLine(onlyLogLine()), stdext::format("WARNING: attempt to %s a widget more than %d levels deep",
                                                           operation, UIWidget::MaxNesting));
    } else {
        EXPECT_THAT(logLines(), IsEmpty());
        // Measured at the deepest widget, since the bound applies to it and not just to the child
        // that was added.
        EXPECT_EQ(ancestorsOf(subtree.back()), c.parentAncestors + c.subtreeLevels);
    }
    // Both chains are taken apart to break their cycles. An accepted subtree is already destroyed
    // with its parents, so the second call then only adds a warning, which comes after the log was
    // checked.
    parents.front()->destroy();
    subtree.front()->destroy();
}

// The cases stand on both sides of the bound: sums of Max pass and sums of Max + 1 are refused.
// The refused case made of two halves needs an even Max. With an odd one such as 5 it would give 2
// + 3 = 5, which is still allowed.
constexpr int Max = UIWidget::MaxNesting;
INSTANTIATE_TEST_SUITE_P(Depths, UIWidgetNestingTest,
                         ::testing::Values(NestingCase{Max - 1, 1, false, false}, NestingCase{Max, 1, false, true},
                                           NestingCase{Max, 1, true, true}, NestingCase{Max / 2, Max / 2, false, false},
                                           NestingCase{Max / 2, Max / 2 + 1, true, true},
                                           NestingCase{0, Max + 1, false, true}, NestingCase{0, Max, true, false}));

// As a script nests widgets: each new one into the last. Those past the bound are refused, and
// the chain at the bound hides and goes without running out of stack.
TEST_F(UIWidgetTest, AChainAtTheNestingBoundHidesAndIsDestroyed)
{
    // The root has no ancestors, so the first Max widgets fit below it, each becoming the next
    // parent. The 5 after them are refused, still have no parent, and leave last unchanged.
    run("last = root refused = 0 for i = 1, " + std::to_string(Max + 5) +
        " do local w = UIWidget.create() w:setParent(last) "
        "if w:getParent() then last = w else refused = refused + 1 end end "
        "deepest = last");
    EXPECT_EQ(evalString("tostring(refused)"), "5");
    EXPECT_EQ(logLines().size(), 5u);
    // The handle is fetched before the chain is destroyed, so that its end can still be examined
    // afterwards.
    g_lua.getGlobal("deepest");
    const UIWidgetPtr deepest = g_lua.popValue<UIWidgetPtr>();
    EXPECT_EQ(ancestorsOf(deepest), Max);
    // Hiding and destroying start at the top and must reach the widget Max levels below.
    run("root:hide()");
    EXPECT_TRUE(deepest->isHidden());
    run("root:getFirstChild():destroy()");
    EXPECT_TRUE(deepest->isDestroyed());
}
} // namespace
