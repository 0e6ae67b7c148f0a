/*
 * Applies small style texts to a widget and compares what its getters then return, written out as
 * text. A good key runs on a widget with known starting values, so that a key which changes
 * nothing shows as well. A bad key must leave one log line and stop the rest of the style, which
 * an opacity key added after it brings to light. The last test checks how widgets number their
 * default ids.
 */
#include "foundation/stdext/cast.h"
#include "support/CaseNames.h"
#include "support/RectText.h"
#include "support/StyleText.h"
#include "support/WidgetFixture.h"

#include <gmock/gmock.h>

#include <functional>
#include <sstream>

using ::testing::HasSubstr;

namespace
{

// The order is that of the style shorthand: top, right, bottom, left.
std::string edges(int top, int right, int bottom, int left)
{
    std::ostringstream text;
    text << top << ' ' << right << ' ' << bottom << ' ' << left;
    return text.str();
}

std::string colors(const UIWidget& w)
{
    std::ostringstream out;
    out << w.getBorderTopColor() << ' ' << w.getBorderRightColor() << ' ' << w.getBorderBottomColor() << ' '
        << w.getBorderLeftColor();
    return out.str();
}

// A std::function holds both plain functions such as margins() and the lambdas in the table, so a
// case can read whatever property its keys touch.
struct KeyCase {
    const char* keys;
    std::function<std::string(const UIWidget&)> read;
    const char* expected;
};

// googletest prints the parameter of a failed case through this operator.
std::ostream& operator<<(std::ostream& out, const KeyCase& c)
{
    return out << c.keys;
}

std::string margins(const UIWidget& w)
{
    return edges(w.getMarginTop(), w.getMarginRight(), w.getMarginBottom(), w.getMarginLeft());
}

std::string paddings(const UIWidget& w)
{
    return edges(w.getPaddingTop(), w.getPaddingRight(), w.getPaddingBottom(), w.getPaddingLeft());
}

std::string borderWidths(const UIWidget& w)
{
    return edges(w.getBorderTopWidth(), w.getBorderRightWidth(), w.getBorderBottomWidth(), w.getBorderLeftWidth());
}

// A free widget at (5,5) of 20 x 20, with margins of 9 and a background rect (1,1) of 10 x 10,
// given the keys of one case.
class UIWidgetBaseStyleTest : public WidgetFixture, public testing::WithParamInterface<KeyCase>
{
protected:
    // The values are set before the style is applied, so they are what an ignored or refused key
    // leaves behind: "margin: 1 2 3 4 5" has one value too many and still reads 9 on all sides.
    UIWidgetPtr styled(const std::string& keys)
    {
        const UIWidgetPtr w = tree("w");
        w->setRect(Rect(5, 5, Size(20, 20)));
        w->setMargin(9);
        w->setBackgroundRect(Rect(1, 1, Size(10, 10)));
        // The keys need their own indent and line ends, since they are put as they are under the
        // "Style" node.
        w->applyStyle(styleNode("Style\n" + keys));
        return w;
    }
};

TEST_P(UIWidgetBaseStyleTest, TheKeySetsItsProperty)
{
    const UIWidgetPtr w = styled(GetParam().keys);
    EXPECT_EQ(GetParam().read(*w), GetParam().expected);
    // Keys that are ignored must be silent too, such as the unknown "X" or the unknown policy
    // "nothing".
    EXPECT_THAT(logLines(), testing::IsEmpty());
}

// Rects read as their first and last pixel: x 10 with width 20 ends at 10 + 20 - 1 = 29. In
// "margin: 1  2" the second space makes an empty middle value that counts as 0, so three values
// are read and the result is 1 0 2 0. "background-offset-y" moves only the top edge and keeps the
// bottom at 10, while "background-offset" moves the whole rect to 3,3-12,12 before the width of 2
// cuts it to 3,3-4,12.
INSTANTIATE_TEST_SUITE_P(
    Keys, UIWidgetBaseStyleTest,
    testing::Values(
        KeyCase{"  x: 10\n", [](const UIWidget& w) { return text(w.getRect()); }, "10,5-29,24"},
        KeyCase{"  pos: 1 2\n  height: 4\n", [](const UIWidget& w) { return text(w.getRect()); }, "1,2-20,5"},
        KeyCase{"  rect: 1 2 3 4\n  width: 5\n", [](const UIWidget& w) { return text(w.getRect()); }, "1,2-5,5"},
        KeyCase{"  opacity: 1.5\n", [](const UIWidget& w) { return std::to_string(w.getOpacity()); }, "1.000000"},
        KeyCase{"  opacity: -0.2\n", [](const UIWidget& w) { return std::to_string(w.getOpacity()); }, "0.000000"},
        KeyCase{"  rotation: 400\n", [](const UIWidget& w) { return std::to_string(w.getRotation()); }, "400.000000"},
        KeyCase{"  margin: 1 2 3\n", margins, "1 2 3 2"}, KeyCase{"  margin: 1 2 3 4 5\n", margins, "9 9 9 9"},
        KeyCase{"  margin: 7\n", margins, "7 7 7 7"}, KeyCase{"  margin: 1  2\n", margins, "1 0 2 0"},
        KeyCase{"  margin: 1 2\n  margin-left: 6\n", margins, "1 2 1 6"},
        KeyCase{"  padding: 1 2 3 4\n", paddings, "1 2 3 4"},
        KeyCase{"  border: 2 red\n", [](const UIWidget& w) { return borderWidths(w) + " " + colors(w); },
                "2 2 2 2 #ff0000ff #ff0000ff #ff0000ff #ff0000ff"},
        KeyCase{"  border-width: 3\n  border-width-top: 1\n  border-color-left: blue\n",
                [](const UIWidget& w) { return borderWidths(w) + " " + colors(w); },
                "1 3 3 3 #000000ff #000000ff #000000ff #0000ffff"},
        KeyCase{"  background-offset-y: 4\n", [](const UIWidget& w) { return text(w.getBackgroundRect()); },
                "1,4-10,10"},
        KeyCase{"  background-offset: 3 3\n  background-width: 2\n",
                [](const UIWidget& w) { return text(w.getBackgroundRect()); }, "3,3-4,12"},
        KeyCase{"  background: #10203040\n",
                [](const UIWidget& w) { return stdext::cast<std::string>(w.getBackgroundColor()); }, "#10203040"},
        KeyCase{"  icon-size: 4 5\n  icon-offset: 1 -1\n  icon-clip: 0 0 2 2\n",
                [](const UIWidget& w) {
                    // The icon has size 4 x 5, hence 0,0-3,4; its offset is kept apart and does
                    // not move that rect.
                    return text(w.getIconRect()) + " " + std::to_string(w.getIconOffsetY()) + " " +
                           text(w.getIconClip());
                },
                "0,0-3,4 -1 0,0-1,1"},
        KeyCase{"  icon-align: top left\n", [](const UIWidget& w) { return std::to_string(w.getIconAlign()); }, "5"},
        KeyCase{"  auto-focus: First\n", [](const UIWidget& w) { return std::to_string(w.getAutoFocusPolicy()); }, "1"},
        KeyCase{"  auto-focus: nothing\n", [](const UIWidget& w) { return std::to_string(w.getAutoFocusPolicy()); },
                "0"},
        KeyCase{"  phantom: true\n  draggable: true\n  fixed-size: true\n  clipping: true\n  focusable: false\n",
                [](const UIWidget& w) {
                    // The four flags that were turned on add up to 4, and the 0 after it is the
                    // focusable flag that was turned off.
                    return std::to_string(w.isPhantom() + w.isDraggable() + w.isFixedSize() + w.isClipping()) +
                           std::to_string(w.isFocusable());
                },
                "40"},
        KeyCase{"  visible: false\n  enabled: false\n  on: true\n  checked: true\n",
                [](const UIWidget& w) {
                    // One digit for each flag, in the order of the keys.
                    return std::to_string(w.isExplicitlyVisible()) + std::to_string(w.isExplicitlyEnabled()) +
                           std::to_string(w.isOn()) + std::to_string(w.isChecked());
                },
                "0011"},
        KeyCase{"  id: named\n  X: 30\n  Child\n    x: 40\n",
                [](const UIWidget& w) { return w.getId() + " " + std::to_string(w.getX()); }, "named 5"}),
    numberedCaseNamesBy([](const KeyCase& c) { return c.keys; }));

// The getter shows how much of the failing key itself was done before it failed.
struct FailureCase {
    const char* keys;
    const char* message;
    std::function<std::string(const UIWidget&)> read;
    const char* expected;
};

std::ostream& operator<<(std::ostream& out, const FailureCase& c)
{
    return out << c.keys;
}

// These widgets come without the starting values of the fixture above, so an untouched margin
// reads 0 here and not 9.
class UIWidgetBaseStyleFailureTest : public WidgetFixture, public testing::WithParamInterface<FailureCase>
{
};

// The keys before the failing one stay set, those after it are not read.
TEST_P(UIWidgetBaseStyleFailureTest, EndsTheApplicationAtTheBadKey)
{
    const UIWidgetPtr w = tree("w");
    // The opacity key goes in after the keys of the case. Had the style been read past the bad
    // key, the opacity would be 0.5 and not the 1 that is checked below.
    w->applyStyle(styleNode(std::string("Style\n") + GetParam().keys + "  opacity: 0.5\n"));
    EXPECT_THAT(onlyLogLine(), HasSubstr(GetParam().message));
    EXPECT_EQ(w->getOpacity(), 1.0f);
    EXPECT_EQ(GetParam().read(*w), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, UIWidgetBaseStyleFailureTest,
    testing::Values(FailureCase{"  border: 2\n",
                                "'/test/style.qvui:2': border param must have its width followed by its color",
                                borderWidths, "0 0 0 0"},
                    FailureCase{"  border: 2  red\n", "border param must have its width followed by its color",
                                borderWidths, "0 0 0 0"},
                    FailureCase{"  border: 2 reddish\n", "to type 'Color'", borderWidths, "2 2 2 2"},
                    FailureCase{"  border: two red\n", "to type 'int'", borderWidths, "0 0 0 0"},
                    FailureCase{"  margin: 3 x\n", "to type 'int'", margins, "0 0 0 0"},
                    FailureCase{"  rotation: 20\n  x: 1.5\n", "failed to cast node value '1.5' to type 'int'",
                                [](const UIWidget& w) { return std::to_string(w.getRotation()); }, "20.000000"},
                    FailureCase{"  checked: yes\n", "failed to cast node value 'yes' to type 'bool'",
                                [](const UIWidget& w) { return std::to_string(w.isChecked()); }, "0"},
                    FailureCase{"  color: pink\n  icon-color: nocolour\n", "to type 'Color'",
                                [](const UIWidget& w) { return stdext::cast<std::string>(w.getColor()); },
                                "#ff00ffff"}),
    numberedCaseNamesBy([](const FailureCase& c) { return c.keys; }));

// A second class, to show that the ids are counted across classes and not for each class.
class OtherWidget : public UIWidget
{
};

class UIWidgetIdTest : public WidgetFixture
{
};

TEST_F(UIWidgetIdTest, WidgetsOfAnyClassNumberTheirIdsInTheOrderTheyAreMade)
{
    const UIWidgetPtr first(new UIWidget);
    const UIWidgetPtr second(new OtherWidget);
    const UIWidgetPtr third(new UIWidget);
    // Other widgets may have been made before, so the test takes the number of the first id, after
    // the 6 letters of "widget", and expects the next two to follow on.
    const int number = std::stoi(first->getId().substr(6));
    EXPECT_EQ(first->getId(), "widget" + std::to_string(number));
    EXPECT_EQ(second->getId(), "widget" + std::to_string(number + 1));
    EXPECT_EQ(third->getId(), "widget" + std::to_string(number + 2));
}

} // namespace
