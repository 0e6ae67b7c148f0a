#include "support/WidgetFixture.h"

#include <gmock/gmock.h>

class UiApiTest : public WidgetFixture
{
};

TEST_F(UiApiTest, CreateMakesAFreeWidgetWithTheNextGeneratedId)
{
    run("w = UIWidget.create() v = UIWidget.create()");
    EXPECT_EQ(evalString("tostring(w:getParent()) .. ' ' .. tostring(w:getRootParent() == w) .. ' ' .. "
                         "w:getClassName() .. ' ' .. type(w:getChildren()) .. ' ' .. #w:getChildren() .. ' ' .. "
                         "tostring(w:getLayout())"),
              "nil true UIWidget table 0 nil");
    const std::string first = evalString("w:getId()");
    const std::string second = evalString("v:getId()");
    ASSERT_EQ(first.rfind("widget", 0), 0u);
    EXPECT_EQ(std::stoi(second.substr(6)), std::stoi(first.substr(6)) + 1);
}

TEST_F(UiApiTest, TheLayoutClassesHaveNoCreateYetButAnswerTheBaseMethods)
{
    run("root:addChild(UIWidget.create()) layout = root:getLayout()");
    EXPECT_EQ(evalString("layout:getClassName() .. ' ' .. tostring(layout:getUseCount() > 0) .. ' ' .. "
                         "tostring(UILayout.create) .. ' ' .. type(UIAnchorLayout_fieldmethods)"),
              "UIAnchorLayout true nil table");
}

TEST_F(UiApiTest, ListsAreFreshTablesInTheOrderOfTheChildren)
{
    run("for i = 1, 3 do local w = UIWidget.create() w:setId('c' .. i) root:addChild(w) end "
        "list = root:getChildren() list[1] = nil table.insert(list, 'x')");
    EXPECT_EQ(
        evalString("root:getChildCount() .. ' ' .. root:getChildren()[1]:getId() .. ' ' .. "
                   "root:recursiveGetChildren()[3]:getId() .. ' ' .. #root:recursiveGetChildrenByPos({x = 0, y = 0})"),
        "3 c1 c3 0");
}
