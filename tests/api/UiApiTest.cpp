/*
 * Drives widgets, layouts and the UI manager from script text and compares the values that scripts
 * read back, mostly joined into one string per check. The fixture supplies a widget that scripts
 * know as root, and a test builds its own widgets below or beside it. Layout results are read as
 * rects and positions after the script has changed sizes, anchors or cells. The manager's names
 * are registered only by the tests that use g_ui, since that step is not part of SetUp.
 */
#include "support/WidgetFixture.h"

#include "api/framework/FoundationApi.h"
#include "api/framework/UiApi.h"
#include "support/FrameworkNames.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gmock/gmock.h>

namespace
{

class UiApiTest : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        // the text forms of rects and points
        registerGlobalHelpers();
    }
};

TEST_F(UiApiTest, CreateMakesAFreeWidgetWithTheNextGeneratedId)
{
    run("w = UIWidget.create() v = UIWidget.create()");
    // A widget without a parent is its own root parent, and it has no layout until something gives
    // it one.
    EXPECT_EQ(evalString("tostring(w:getParent()) .. ' ' .. tostring(w:getRootParent() == w) .. ' ' .. "
                         "w:getClassName() .. ' ' .. type(w:getChildren()) .. ' ' .. #w:getChildren() .. ' ' .. "
                         "tostring(w:getLayout())"),
              "nil true UIWidget table 0 nil");
    const std::string first = evalString("w:getId()");
    const std::string second = evalString("v:getId()");
    // rfind with position 0 can match only at the start, so this is a prefix test. The 6 below
    // skips the letters of "widget". Only the difference between the numbers is checked, as with
    // widget41 and widget42, because the first number depends on how many ids were generated
    // before.
    ASSERT_EQ(first.rfind("widget", 0), 0u);
    EXPECT_EQ(std::stoi(second.substr(6)), std::stoi(first.substr(6)) + 1);
}

TEST_F(UiApiTest, TheLayoutClassesAnswerTheBaseMethods)
{
    // No layout is set here, so the one root answers with is the anchor layout it has by default
    // once it has a child.
    run("root:addChild(UIWidget.create()) layout = root:getLayout()");
    // UILayout and UIBoxLayout are bases: their tables exist for inheritance but offer no create,
    // so scripts can make only the concrete layouts.
    EXPECT_EQ(evalString("layout:getClassName() .. ' ' .. tostring(layout:getUseCount() > 0) .. ' ' .. "
                         "tostring(UILayout.create) .. ' ' .. tostring(UIBoxLayout.create) .. ' ' .. "
                         "type(UIAnchorLayout_fieldmethods)"),
              "UIAnchorLayout true nil nil table");
}

TEST_F(UiApiTest, ALayoutMadeForAWidgetWaitsForSetLayout)
{
    // Passing w to create records it as the layout's parent widget and no more: w:getLayout()
    // stays nil until setLayout is called. A nil parent is accepted too.
    run("w = UIWidget.create() old = w:getLayout() v = UIVerticalLayout.create(w) "
        "h = UIHorizontalLayout.create(w) g = UIGridLayout.create(w) a = UIAnchorLayout.create(nil)");
    EXPECT_EQ(evalString("tostring(w:getLayout()) .. ' ' .. tostring(v:getParentWidget() == w) .. ' ' .. "
                         "tostring(g:getParentWidget() == w) .. ' ' .. tostring(a:getParentWidget())"),
              "nil true true nil");
    // One group per layout, in the order v, h, g, a, with four answers each. The third answer
    // calls the method through the UIGridLayout table instead of the object and has to agree with
    // the second.
    EXPECT_EQ(evalString("(function() local r = {} for _, l in ipairs({v, h, g, a}) do "
                         "r[#r + 1] = tostring(l:isUIBoxLayout()) .. '/' .. tostring(l:isUIGridLayout()) .. '/' .. "
                         "tostring(UIGridLayout.isUIGridLayout(l)) .. '/' .. tostring(l:isUIAnchorLayout()) end "
                         "return table.concat(r, ' ') end)()"),
              "true/false/false/false true/false/false/false false/true/true/false false/false/false/true");
    // The first enableUpdates has no disable before it and must not be saved up as credit: the
    // disable after it still takes effect, as d shows.
    run("v:enableUpdates() v:disableUpdates() d = v:isUpdateDisabled() v:enableUpdates()");
    EXPECT_EQ(evalString("tostring(d) .. ' ' .. tostring(v:isUpdateDisabled()) .. ' ' .. tostring(v:isUpdating())"),
              "true false false");
}

TEST_F(UiApiTest, ScriptsDriveTheGridAndTheBoxes)
{
    run("root:setRect({x = 0, y = 0, width = 100, height = 100}) g = UIGridLayout.create(root) root:setLayout(g) "
        "for i = 1, 3 do root:addChild(UIWidget.create()) end "
        "g:setCellSize({width = 20, height = 10}) g:setCellSpacing(2) g:setNumColumns(2) "
        "third = root:getChildByIndex(3)");
    // With two columns the third child starts the second row, so x is 0 and y is one cell height
    // plus the spacing, 10 + 2 = 12. getNumLines stays 0 because scripts set only the columns.
    EXPECT_EQ(evalString("recttostring(third:getRect()) .. ' ' .. sizetostring(g:getCellSize()) .. ' ' .. "
                         "g:getCellSpacing() .. ' ' .. g:getNumColumns() .. ' ' .. g:getNumLines()"),
              "0 12 20 10 20 10 2 2 0");
    // Flow works out the columns from the width: three cells of 30 with two gaps of 2 take 94 of
    // the 100 pixels, and a fourth would need 126. The third cell then starts at 2 * (30 + 2) =
    // 64, and one line is enough.
    run("g:setCellWidth(30) g:setCellHeight(30) g:setFlow(true)");
    EXPECT_EQ(evalString("g:getNumColumns() .. ' ' .. g:getNumLines() .. ' ' .. recttostring(third:getRect())"),
              "3 1 64 0 30 30");
    // The children keep the height of 30 that the grid gave them. Aligned to the bottom, the last
    // child is placed from the root's last pixel row, 99, so its y is 99 - 30 = 69.
    run("v = UIVerticalLayout.create(root) root:setLayout(v) v:setSpacing(3) v:setAlignBottom(true)");
    EXPECT_EQ(
        evalString("tostring(v:isAlignBottom()) .. ' ' .. third:getY() .. ' ' .. tostring(root:getLayout() == v)"),
        "true 69 true");
    run("row = UIWidget.create() row:setRect({x = 0, y = 0, width = 50, height = 10}) "
        "h = UIHorizontalLayout.create(row) row:setLayout(h) row:addChild(UIWidget.create()) "
        "row:getFirstChild():resize(5, 5) h:setAlignRight(true) h:setFitChildren(true)");
    // Right alignment counts from the last pixel column in the same way: 49 - 5 = 44. The row is
    // still 50 wide, because fitting it to its children has not happened yet.
    EXPECT_EQ(evalString("row:getFirstChild():getX()"), "44");
    // The fit is carried out by the dispatcher. Afterwards the row is as wide as its child, 5, and
    // the child moves to 4 - 5 = -1.
    g_dispatcher.poll();
    EXPECT_EQ(evalString("row:getWidth() .. ' ' .. row:getFirstChild():getX()"), "5 -1");
    // The row was never added to root, so the test destroys it itself.
    run("row:destroy()");
}

TEST_F(UiApiTest, WidgetsAnchorThemselvesThroughTheirParentsLayout)
{
    run("root:setRect({x = 0, y = 0, width = 100, height = 100}) w = UIWidget.create() w:setId('w') "
        "root:addChild(w) w:resize(10, 10) w:addAnchor(2, 'parent', 2) w:addAnchor(4, 'parent', 4)");
    // The two anchors hold the 10 x 10 widget in the bottom right corner of the parent, at 100 -
    // 10 = 90 on both axes. root is not anchored by a parent's layout here and answers nil.
    EXPECT_EQ(evalString("pointtostring(w:getPosition()) .. ' ' .. tostring(w:getAnchoredLayout() == root:getLayout()) "
                         ".. ' ' .. tostring(root:getAnchoredLayout())"),
              "90 90 true nil");
    run("w:removeAnchor(4) w:fill('parent')");
    EXPECT_EQ(evalString("recttostring(w:getRect())"), "0 0 100 100");
    // The anchors left by fill are broken first, so they no longer dictate the size and the resize
    // can hold. Centred, the position is (100 - 10) / 2 = 45.
    run("w:breakAnchors() w:resize(10, 10) root:getLayout():centerIn(w, 'parent')");
    EXPECT_EQ(evalString("pointtostring(w:getPosition())"), "45 45");
    run("root:getLayout():removeAnchors(w) root:getLayout():fill(w, 'parent')");
    EXPECT_EQ(evalString("recttostring(w:getRect())"), "0 0 100 100");
    // An anchor to an id that does not exist moves nothing, and taking the anchors away leaves the
    // widget at its last rect.
    run("w:centerIn('nobody') root:getLayout():removeAnchors(w)");
    EXPECT_EQ(evalString("recttostring(w:getRect())"), "0 0 100 100");
}

TEST_F(UiApiTest, ListsAreFreshTablesInTheOrderOfTheChildren)
{
    // The script damages the table it was given, removing one entry and adding a string. The
    // widget's own list must not notice, so later calls still find three children, with c1 first.
    run("for i = 1, 3 do local w = UIWidget.create() w:setId('c' .. i) root:addChild(w) end "
        "list = root:getChildren() list[1] = nil table.insert(list, 'x')");
    EXPECT_EQ(
        evalString("root:getChildCount() .. ' ' .. root:getChildren()[1]:getId() .. ' ' .. "
                   "root:recursiveGetChildren()[3]:getId() .. ' ' .. #root:recursiveGetChildrenByPos({x = 0, y = 0})"),
        "3 c1 c3 0");
}

TEST_F(UiApiTest, TheManagersNamesReachTheOneManager)
{
    // The manager's names come before init, and ui_root is the manager's own root widget rather
    // than the fixture's root.
    registerUISingleton();
    g_ui.init();
    setGlobalObject("ui_root", g_ui.getRootWidget());
    // pairs visits keys in no fixed order, so the names are sorted here and the expected list is
    // sorted below before the two are joined and compared.
    run("names = {} for name in pairs(g_ui) do table.insert(names, name) end table.sort(names) "
        "w = UIWidget.create() ui_root:addChild(w)");
    std::vector<std::string> expected = FrameworkNames::get().of("g_ui");
    // An empty list would let the comparison pass against an empty table.
    ASSERT_FALSE(expected.empty());
    std::sort(expected.begin(), expected.end());
    std::string joined;
    for (const std::string& name : expected)
        joined += (joined.empty() ? "" : " ") + name;
    EXPECT_EQ(evalString("table.concat(names, ' ')"), joined);
    EXPECT_EQ(evalString("tostring(g_ui.getRootWidget() == ui_root) .. ' ' .. tostring(g_ui.getPressedWidget()) .. "
                         "' ' .. tostring(g_ui.getDraggingWidget()) .. ' ' .. tostring(g_ui.isMouseGrabbed())"),
              "true nil nil false");
    run("w:grabMouse() w:grabKeyboard() g_ui.setDebugBoxesDrawing(true)");
    EXPECT_EQ(evalString("tostring(g_ui.isMouseGrabbed()) .. ' ' .. tostring(g_ui.isKeyboardGrabbed()) .. ' ' .. "
                         "tostring(g_ui.isDrawingDebugBoxes())"),
              "true true true");
    EXPECT_TRUE(g_ui.isDrawingDebugBoxes());
    // Grabs and the debug flag live in the one global manager, so they are undone before the test
    // ends.
    run("g_ui.setDebugBoxesDrawing(false) w:ungrabMouse() w:ungrabKeyboard()");
    EXPECT_FALSE(g_ui.isMouseGrabbed());
    EXPECT_FALSE(g_ui.isKeyboardGrabbed());
    // The pressed widget is set from C++ and read from the script, which shows that both sides see
    // the same manager. It is reset at the end so that g_ui does not carry w beyond this test.
    g_ui.updatePressedWidget(g_ui.getRootWidget()->getFirstChild());
    EXPECT_EQ(evalString("tostring(g_ui.getPressedWidget() == w)"), "true");
    g_ui.updatePressedWidget(nullptr);
}

TEST_F(UiApiTest, SetRectTellsScriptsWhetherTheRectChanged)
{
    // Binding the rect moves the widget from 10,10 to the corner inside the padding, 15,15.
    // Setting the rect it already has then reports false. The children's area is 100 - 2 * 15 = 70
    // wide.
    run("w = UIWidget.create() root:addChild(w) w:setRect({x = 10, y = 10, width = 20, height = 20}) "
        "root:setRect({x = 0, y = 0, width = 100, height = 100}) root:setPadding(15) w:bindRectToParent() "
        "changed = w:setRect(w:getRect())");
    EXPECT_EQ(evalString("w:getX() .. ',' .. w:getY() .. ' ' .. tostring(changed) .. ' ' .. "
                         "root:getChildrenRect().width .. ' ' .. tostring(w:isClipping()) .. ' ' .. "
                         "tostring(w:isFixedSize()) .. ' ' .. w:getVirtualOffset().x"),
              "15,15 false 70 false false 0");
}

TEST_F(UiApiTest, StylesReachAWidgetAsTablesAndComeBackAsTables)
{
    // The '$on' part takes effect only in that state, so the rotation of 30 comes with
    // setOn(true).
    run("w = UIWidget.create() root:addChild(w) "
        "w:setStyleFromNode({opacity = 0.5, ['border-width'] = 2, ['$on'] = {rotation = 30}}) "
        "w:setOn(true) w:applyStyle({['icon-align'] = 'right'}) "
        "w:mergeStyle({['background-color'] = '#ff000080'})");
    // The colour's last two hex digits are its alpha, 0x80 = 128. The widget's style table still
    // holds the colour as the text it was given, and the style name is empty because the style
    // came from a table rather than from a named one.
    EXPECT_EQ(evalString("w:getOpacity() .. ' ' .. w:getBorderTopWidth() .. ' ' .. w:getRotation() .. ' ' .. "
                         "w:getIconAlign() .. ' ' .. w:getBackgroundColor().a .. ' ' .. w:getStyle().opacity .. "
                         "' ' .. w:getStyle()['background-color'] .. ' [' .. w:getStyleName() .. ']'"),
              "0.5 2 30 34 128 0.5 #ff000080 []");
    // Direct setters replace what the style set: the rotation goes from 30 to 45.
    run("w:rotate(45) w:setBorderColorLeft('blue') w:setIconOffset({x = 1, y = 2}) w:setBackgroundSize({width = 3, "
        "height = 4})");
    EXPECT_EQ(evalString("w:getRotation() .. ' ' .. w:getBorderLeftColor().b .. ' ' .. w:getIconOffsetY() .. ' ' .. "
                         "w:getBackgroundWidth() .. 'x' .. w:getBackgroundHeight()"),
              "45 255 2 3x4");
}

TEST_F(UiApiTest, TheMarkupNamesOfTheManagerBuildWidgetsAndRaiseWhatTheyThrow)
{
    registerUISingleton();
    // The two failures differ: createWidget with an unknown style returns nil, while
    // createWidgetFromQVML raises an error, hence the pcall. Its table has no style name, so the
    // message below quotes an empty one.
    run("w = g_ui.createWidget('UIWidget', root) missing = g_ui.createWidget('Missing', root) "
        "ok, err = pcall(g_ui.createWidgetFromQVML, {opacity = 1}, root)");
    EXPECT_EQ(evalString("w:getParent():getId() .. ' ' .. w:getStyleName() .. ' ' .. tostring(missing) .. ' ' .. "
                         "g_ui.getStyleClass('UIWidget') .. ' ' .. g_ui.getStyle('UIWidget').__class .. ' ' .. "
                         "tostring(g_ui.getStyle('Missing')) .. ' ' .. tostring(ok)"),
              "root UIWidget nil UIWidget UIWidget nil false");
    EXPECT_THAT(evalString("err"), testing::HasSubstr("'' is not a defined style"));
}

} // namespace
