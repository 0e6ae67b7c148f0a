/*
 * Follows QVML text from files through style registration to finished widgets, along with the
 * messages logged when a step fails. Each test writes its files into a scratch directory that the
 * resource manager searches, imports or loads them through the UI manager, and checks styles,
 * widgets and log lines. Style files hold declarations with a base; a file for loadUI may also
 * hold one main widget, whose indented descriptions become its children. Failures do not throw to
 * the caller: they give false or a null widget and a log line, and what was registered or attached
 * before them stays.
 */
#include "api/framework/UiApi.h"
#include "foundation/ResourceManager.h"
#include "support/CaseNames.h"
#include "support/ScratchDir.h"
#include "support/WidgetFixture.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace
{

// A manager with its root, over a scratch directory that the resource manager searches.
class UIManagerMarkupTest : public WidgetFixture
{
protected:
    void SetUp() override
    {
        // The resource manager must be ready before any markup is read. If the search path is
        // refused, the assertion ends SetUp here, before the widget fixture is set up.
        g_resources.init(nullptr);
        ASSERT_TRUE(g_resources.addSearchPath(dir.path()));
        WidgetFixture::SetUp();
        g_ui.init();
    }

    void TearDown() override
    {
        // Reverses SetUp: the widgets go before the resource manager.
        WidgetFixture::TearDown();
        g_resources.terminate();
    }

    void write(const std::string& name, const std::string& text) { dir.write(name, text); }

    // the value of a style's entry, "-" when it has none
    static std::string entry(const std::string& style, const std::string& key)
    {
        // A missing style and a missing entry both give "-", so a comparison with a real value
        // fails and no null node is read.
        const QVMLNodePtr node = g_ui.getStyle(style);
        const QVMLNodePtr child = node ? node->get(key) : nullptr;
        return child ? child->value() : "-";
    }

    ScratchDir dir;
};

TEST_F(UIManagerMarkupTest, TheWidgetClassesAreStylesWithoutADeclaration)
{
    const QVMLNodePtr style = g_ui.getStyle("UIWidget");
    ASSERT_TRUE(style);
    EXPECT_EQ(style->tag(), "UIWidget");
    // The style is made from the class name alone, so its one entry is __class.
    ASSERT_EQ(style->children().size(), 1u);
    EXPECT_EQ(style->children()[0]->tag(), "__class");
    EXPECT_EQ(style->children()[0]->value(), "UIWidget");
    // The made style is kept: asking again gives the same node.
    EXPECT_EQ(g_ui.getStyle("UIWidget"), style);
    // Without the UI prefix a name is not taken for a widget class and needs a declaration.
    // UIButton is accepted though no style here declares it.
    EXPECT_FALSE(g_ui.getStyle("Widget"));
    EXPECT_EQ(g_ui.getStyleClass("UIButton"), "UIButton");
    EXPECT_EQ(g_ui.getStyleClass("Widget"), "");
    // Clearing drops the kept node too, so the next request makes a new one. The old node is still
    // held here, so the two cannot share an address.
    g_ui.clearStyles();
    EXPECT_NE(g_ui.getStyle("UIWidget"), style);
}

TEST_F(UIManagerMarkupTest, ALaterDeclarationReplacesAStyleUnlessOnlyAUniqueOneMay)
{
    write("plain.qvui", "Button < UIWidget\n  opacity: 0.1\n");
    write("other.qvui", "Panel < UIWidget\n  rotation: 5\nButton < Panel\n  opacity: 0.2\n");
    write("unique.qvui", "#Button < UIWidget\n  opacity: 0.3\nDerived < Button\n");
    write("unique2.qvui", "#Button < UIWidget\n  opacity: 0.4\nDerived < UIWidget\n  opacity: 0.5\n");
    ASSERT_TRUE(g_ui.importStyle("/plain"));
    ASSERT_TRUE(g_ui.importStyle("/other"));
    // The second declaration wins as a whole: opacity 0.2 is its own, and rotation 5 comes from
    // its new base, Panel.
    EXPECT_EQ(entry("Button", "opacity") + " " + entry("Button", "rotation"), "0.2 5");
    ASSERT_TRUE(g_ui.importStyle("/unique.qvui"));
    // An ordinary declaration over a unique style is ignored, but the import still succeeds and
    // logs nothing.
    ASSERT_TRUE(g_ui.importStyle("/plain"));
    EXPECT_EQ(entry("Button", "opacity") + " " + entry("Button", "__unique"), "0.3 true");
    ASSERT_TRUE(g_ui.importStyle("/unique2"));
    // a style derived from a unique one is unique itself
    EXPECT_EQ(entry("Button", "opacity") + " " + entry("Derived", "opacity") + " " + entry("Derived", "__unique"),
              "0.4 0.3 true");
    EXPECT_THAT(logLines(), testing::IsEmpty());
}

TEST_F(UIManagerMarkupTest, BlanksAroundTheNamesOfADeclarationAreDropped)
{
    write("styles.qvui", "Spaced   <   UIWidget\n  opacity: 0.5\n");
    // The name is given without its extension; importStyle adds .qvui, and leaves a name that
    // already ends with it alone.
    ASSERT_TRUE(g_ui.importStyle("/styles"));
    ASSERT_TRUE(g_ui.getStyle("Spaced"));
    EXPECT_EQ(g_ui.getStyle("Spaced")->tag(), "Spaced");
    EXPECT_EQ(g_ui.getStyleClass("Spaced"), "UIWidget");
}

// The text is a third declaration that must fail; the message is the start of the reason that
// follows the file name in the log.
struct ImportFailureCase {
    const char* text;
    const char* message;
};

class UIManagerImportFailureTest : public UIManagerMarkupTest, public testing::WithParamInterface<ImportFailureCase>
{
};

// The declarations before the failing one stay registered.
TEST_P(UIManagerImportFailureTest, IsLoggedWithTheFileAndKeepsTheEarlierStyles)
{
    write("styles.qvui", std::string("First < UIWidget\nSecond < First\n") + GetParam().text);
    EXPECT_FALSE(g_ui.importStyle("/styles"));
    EXPECT_TRUE(g_ui.getStyle("First"));
    EXPECT_TRUE(g_ui.getStyle("Second"));
    EXPECT_THAT(onlyLogLine(), StartsWith(std::string("ERROR: Failed to import UI styles from '/styles.qvui': ") +
                                          GetParam().message));
}

// A missing base is reported without a line number, unlike the two malformed declarations. A bare
// name is malformed here, though loadUI would take it as the main widget.
INSTANTIATE_TEST_SUITE_P(
    Files, UIManagerImportFailureTest,
    testing::Values(ImportFailureCase{"Third < Missing\n", "base style 'Missing', is not defined"},
                    ImportFailureCase{"Third < First < UIWidget\n",
                                      "QVML error in '/styles.qvui:3': not a valid style declaration"},
                    ImportFailureCase{"Third\n", "QVML error in '/styles.qvui:3': not a valid style declaration"}),
    numberedCaseNamesBy([](const ImportFailureCase& c) { return c.text; }));

TEST_F(UIManagerMarkupTest, AFileThatCannotBeReadIsAnImportFailure)
{
    EXPECT_FALSE(g_ui.importStyle("/missing"));
    // The reason after the file name is left out of the check. The name shows that the extension
    // was added before the file was looked for.
    EXPECT_THAT(onlyLogLine(), StartsWith("ERROR: Failed to import UI styles from '/missing.qvui': "));
}

TEST_F(UIManagerMarkupTest, LoadUIReadsTheNameWithQvuiAddedAndBuildsTheMainWidgetUnderTheParent)
{
    // A decoy: reading the name exactly as given would find this text. A name with another
    // extension still gets .qvui appended.
    write("window.txt", "not markup: at all:\n");
    write("window.txt.qvui", "Panel < UIWidget\n  opacity: 0.5\nPanel\n  id: window\n");
    const UIWidgetPtr window = g_ui.loadUI("/window.txt", m_root);
    ASSERT_TRUE(window);
    EXPECT_EQ(window->getId(), "window");
    EXPECT_EQ(window->getParent(), m_root);
    EXPECT_EQ(window->getOpacity(), 0.5f);
    // displayUI takes no parent and attaches the widget to the manager's own root.
    EXPECT_EQ(g_ui.displayUI("/window.txt")->getParent(), g_ui.getRootWidget());
    EXPECT_FALSE(g_ui.loadUI("/missing", m_root));
    EXPECT_THAT(onlyLogLine(), StartsWith("ERROR: failed to load UI from '/missing.qvui': "));
}

// The resource manager resolves a relative name against the directory of the running script.
TEST_F(UIManagerMarkupTest, AScriptNamesFilesRelativeToItsOwnDirectory)
{
    // Both directories hold a styles file for the same name, with different opacities, so the
    // result shows which one was read.
    write("mods/a/styles.qvui", "Relative < UIWidget\n  opacity: 0.5\n");
    write("mods/a/window.qvui", "Relative\n  id: relative\n");
    write("styles.qvui", "Relative < UIWidget\n  opacity: 0.25\n");
    // Makes g_ui reachable from the script that follows.
    registerUISingleton();
    // The chunk name after the "@" is what gives the running script its directory, /mods/a.
    g_lua.runBuffer("imported = g_ui.importStyle('styles') window = g_ui.loadUI('window', nil)", "@/mods/a/init.lua");
    EXPECT_EQ(evalString("tostring(imported) .. ' ' .. window:getId() .. ' ' .. window:getOpacity()"),
              "true relative 0.5");
}

TEST_F(UIManagerMarkupTest, ASecondMainWidgetFailsTheLoadAndTheFirstStaysAttached)
{
    write("two.qvui", "UIWidget\n  id: first\nUIWidget\n  id: second\n");
    // The load gives no widget, although the first one was built and attached before the second
    // was reached.
    EXPECT_FALSE(g_ui.loadUI("/two", m_root));
    EXPECT_EQ(ids(m_root->getChildren()), "first");
    EXPECT_EQ(onlyLogLine(),
              "ERROR: failed to load UI from '/two.qvui': cannot have multiple main widgets in qvui files");
}

TEST_F(UIManagerMarkupTest, ADescriptionsEntriesChangeTheStyleForThatWidgetOnly)
{
    // The style sets the id "panel" and the main widget overrides it with "mine". The nested
    // Panel, which overrides nothing, shows that the style itself did not change.
    write("window.qvui", "Panel < UIWidget\n  id: panel\n  opacity: 0.5\nPanel\n  id: mine\n  Panel\n");
    const UIWidgetPtr window = g_ui.loadUI("/window", m_root);
    ASSERT_TRUE(window);
    EXPECT_EQ(window->getId(), "mine");
    EXPECT_EQ(ids(window->getChildren()), "panel");
    EXPECT_EQ(entry("Panel", "id"), "panel");
    EXPECT_EQ(g_ui.createWidget("Panel", nullptr)->getId(), "panel");
    // the kept style holds the widget's own entries, no child descriptions
    std::vector<std::string> kept;
    for (const QVMLNodePtr& child : window->getStyle()->children())
        kept.push_back(child->tag());
    // The overriding id takes the place of the style's own entry and is not listed twice. The
    // nested Panel is absent.
    EXPECT_THAT(kept, ElementsAre("__class", "id", "opacity"));
}

// onCreate sees a widget without its style or children, onSetup one whose children are set up.
TEST_F(UIManagerMarkupTest, OnCreateRunsBeforeTheStyleAndOnSetupAfterTheChildrensSetup)
{
    // A global table with a create function is enough to act as a widget class, so the markup can
    // name UIRecorded without a declaration.
    run(R"(
        UIRecorded = {}
        steps = {}
        function UIRecorded.create()
            local w = UIWidget.create()
            function w:onCreate() table.insert(steps, 'create ' .. self:getOpacity() .. ' ' .. self:getChildCount()) end
            function w:onSetup() table.insert(steps, 'setup ' .. self:getId() .. ' ' .. self:getChildCount()) end
            return w
        end
    )");
    write("tree.qvui", "UIRecorded\n  id: top\n  opacity: 0.5\n  UIRecorded\n    id: a\n    UIRecorded\n      id: a1\n"
                       "  UIRecorded\n    id: b\n");
    ASSERT_TRUE(g_ui.loadUI("/tree", m_root));
    // At creation the opacity is still the default 1 and no children exist, although the markup
    // sets 0.5 on the top widget. Setup runs from the inside out: a1, then a, then b after its own
    // creation, and top last with its two children.
    EXPECT_EQ(evalString("table.concat(steps, ', ')"),
              "create 1 0, create 1 0, create 1 0, setup a1 0, setup a 1, create 1 0, setup b 0, setup top 2");
}

// Without its colon a state block is a child widget description of a style of that name.
TEST_F(UIManagerMarkupTest, AStateBlockWithoutItsColonIsAChildWidgetThatFails)
{
    write("colon.qvui", "UIWidget\n  id: colon\n  $hover:\n    opacity: 0.5\n");
    write("bare.qvui", "UIWidget\n  id: bare\n  $hover\n    opacity: 0.5\n");
    const UIWidgetPtr colon = g_ui.loadUI("/colon", m_root);
    ASSERT_TRUE(colon);
    // With the colon the block is kept as a state style, and takes effect when the state is
    // switched on.
    colon->setState(Fw::HoverState, true);
    EXPECT_EQ(colon->getOpacity(), 0.5f);
    EXPECT_FALSE(g_ui.loadUI("/bare", m_root));
    EXPECT_EQ(onlyLogLine(), "ERROR: failed to load UI from '/bare.qvui': '$hover' is not a defined style");
    // The failed load leaves its main widget attached, since only the child description was
    // refused.
    EXPECT_EQ(ids(m_root->getChildren()), "colon bare");
}

// A style among its own child widgets: the build stops at the nesting limit instead of the stack's.
TEST_F(UIManagerMarkupTest, AStyleThatContainsItselfStopsAtTheNestingLimit)
{
    // Endless and Other contain each other. The odd levels are Endless, so the refused level 101
    // is the one named in the message.
    write("self.qvui", "Endless < UIWidget\n  Other\nOther < UIWidget\n  Endless\nEndless\n  id: top\n");
    EXPECT_FALSE(g_ui.loadUI("/self", m_root));
    EXPECT_EQ(onlyLogLine(),
              "ERROR: failed to load UI from '/self.qvui': 'Endless' nests widgets more than 100 levels deep");
    int levels = 0;
    // Follows the single chain of first children down from the main widget.
    for (UIWidgetPtr w = m_root->getChildById("top"); w; w = w->getFirstChild())
        ++levels;
    EXPECT_EQ(levels, 100) << "what was built stays attached";
    // the count of levels starts again at the next build
    write(
        "deep.qvui", "UIWidget\n" + [] {
            // The main widget and 99 nested ones make exactly 100 levels, the most that is
            // accepted. This would fail if the count were left over from the failed build.
            std::string text;
            for (int level = 1; level < 100; ++level)
                text += std::string(2 * level, ' ') + "UIWidget\n";
            return text;
        }());
    EXPECT_TRUE(g_ui.loadUI("/deep", m_root));
    // The one line is from the first load; the second added none.
    EXPECT_EQ(logLines().size(), 1u);
}

// The script runs before the widget is created and can define the class. The lines are the whole
// expected log, in order.
struct CreateFailureCase {
    const char* style;
    const char* script;
    std::vector<std::string> lines;
};

class UIManagerCreateFailureTest : public UIManagerMarkupTest, public testing::WithParamInterface<CreateFailureCase>
{
};

TEST_P(UIManagerCreateFailureTest, IsLoggedAndGivesNoWidget)
{
    // "Classless" sets its inherited __class to null, which removes the entry. "Odd" names a class
    // that exists only if a case's script defines it.
    write("styles.qvui", "Classless < UIWidget\n  __class: ~\nOdd < UIWidget\n  __class: UIOdd\n");
    ASSERT_TRUE(g_ui.importStyle("/styles"));
    run(GetParam().script);
    EXPECT_FALSE(g_ui.createWidget(GetParam().style, m_root));
    std::vector<std::string> lines;
    for (const std::string& line : logLines())
        lines.push_back(line.substr(0, line.find('\n')));
    EXPECT_EQ(lines, GetParam().lines);
    // A failed creation must leave nothing behind under the parent.
    EXPECT_FALSE(m_root->hasChildren());
}

// The two Odd cases fail at different points: in one the class does not exist, in the other its
// create function returns a number. Both end with a null widget offered to the parent, so the
// warning about a null child comes before the final error.
INSTANTIATE_TEST_SUITE_P(
    Styles, UIManagerCreateFailureTest,
    testing::Values(
        CreateFailureCase{"Nowhere",
                          "",
                          {"ERROR: failed to create widget from style 'Nowhere': 'Nowhere' is not a "
                           "defined style"}},
        CreateFailureCase{"Odd",
                          "",
                          {"WARNING: attempt to add a null child into a UIWidget",
                           "ERROR: failed to create widget from style 'Odd': unable to create widget of type 'UIOdd'"}},
        CreateFailureCase{"Odd",
                          "UIOdd = { create = function() return 7 end }",
                          {"ERROR: protected lua call failed: LUA ERROR: attempt to cast a 'number' lua value to "
                           "'stdext::shared_object_ptr<UIWidget>'",
                           "WARNING: attempt to add a null child into a UIWidget",
                           "ERROR: failed to create widget from style 'Odd': unable to create widget of type 'UIOdd'"}},
        CreateFailureCase{"Classless",
                          "",
                          {"ERROR: failed to create widget from style 'Classless': QVML error: child node with tag "
                           "'__class' not found"}}),
    numberedCaseNamesBy([](const CreateFailureCase& c) { return c.style; }));

} // namespace
