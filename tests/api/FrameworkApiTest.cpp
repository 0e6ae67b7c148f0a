/*
 * Checks that the global tables scripts see hold exactly the functions of a shared name list, that
 * class tables fall back to their base, and that native objects of many classes answer inherited
 * methods. Both parameterised suites take their cases from FrameworkNames, so a new step in that
 * list brings its own cases. The list is read while the suites are being set up, where a short
 * read would merely produce fewer cases; a separate test therefore counts the steps in the raw
 * text.
 */
#include "foundation/Config.h"
#include "foundation/Event.h"
#include "foundation/Module.h"
#include "foundation/ScheduledEvent.h"
#include "net/Connection.h"
#include "net/InputMessage.h"
#include "net/OutputMessage.h"
#include "net/Protocol.h"
#include "net/ProtocolHttp.h"
#include "net/Server.h"
#include "particles/ParticleEffectType.h"
#include "sound/CombinedSoundSource.h"
#include "sound/SoundChannel.h"
#include "support/CaseNames.h"
#include "support/FrameworkApiFixture.h"
#include "support/FrameworkNames.h"
#include "ui/UIAnchorLayout.h"
#include "ui/UIGridLayout.h"
#include "ui/UIHorizontalLayout.h"
#include "ui/UITextEdit.h"
#include "ui/UIVerticalLayout.h"
#include "ui/UIWidget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace
{

class FrameworkApiTest : public FrameworkApiFixture
{
protected:
    // the names of the functions a global table holds itself, sorted
    std::vector<std::string> namesOf(const std::string& global)
    {
        // pairs visits only what the table holds itself, so names reached through a base's __index
        // are left out. The names travel as one string joined by spaces and are split again below,
        // which works because a function name holds no space.
        const std::string listed = evalString("(function(t) local names = {} for k, v in pairs(t) do "
                                              "if type(v) == 'function' then names[#names + 1] = k end end "
                                              "table.sort(names) return table.concat(names, ' ') end)(" +
                                              global + ")");
        std::vector<std::string> names;
        std::istringstream words(listed);
        for (std::string name; words >> name;)
            names.push_back(name);
        return names;
    }
};

// What one global table must hold, gathered over all the steps of the list that name it.
struct TableCase {
    std::string global;
    // the count is given apart, by the steps of the list, so a slip in a table's names shows as well
    std::size_t count;
    std::vector<std::string> names;
};

std::ostream& operator<<(std::ostream& out, const TableCase& c)
{
    return out << c.global;
}

// every singleton and class of the name list, with the names all its steps add
std::vector<TableCase> tableCases()
{
    const FrameworkNames& list = FrameworkNames::get();
    std::vector<TableCase> cases;
    for (const FrameworkNames::Step& step : list.steps) {
        // Steps of this kind add free global functions, so there is no table of their own to
        // compare.
        if (step.kind == "functions") continue;
        TableCase table{step.name, 0, list.of(step.name)};
        // A table may be filled by more than one step. list.of returns the names of them all, so
        // the counts have to be added up the same way.
        for (const FrameworkNames::Step& other : list.steps)
            if (other.name == step.name) table.count += other.count;
        // Runs once for each step, so a table with two steps gives two equal cases.
        cases.push_back(table);
    }
    return cases;
}

// the steps counted in the text itself: a reader that stopped early would leave cases out
TEST(FrameworkNameList, IsReadWithEveryStep)
{
    const FrameworkNames& list = FrameworkNames::get();
    EXPECT_EQ(list.error, "");
    const std::string text = FrameworkNames::text();
    std::size_t steps = 0;
    // Each pattern begins with the quote that closes the step's name and ends with the separator
    // after the kind, so the bare word elsewhere in the text does not count as a step.
    for (const char* kind : {"\", \"singleton\", ", "\", \"class\", ", "\", \"functions\", "})
        for (std::size_t at = text.find(kind); at != std::string::npos; at = text.find(kind, at + 1))
            ++steps;
    // Guards the comparison below, which would also hold if both the text and the list were empty.
    EXPECT_GT(steps, 0u);
    EXPECT_EQ(list.steps.size(), steps);
    EXPECT_FALSE(list.globals.empty());
    EXPECT_EQ(list.names.size(), steps - 1) << "g_app's second step adds to the table of its first";
}

class TableNames : public FrameworkApiTest, public testing::WithParamInterface<TableCase>
{
};

TEST_P(TableNames, AreExactlyTheFrameworksNames)
{
    std::vector<std::string> expected = GetParam().names;
    // Compares the two independent statements of the list with each other before either is held
    // against the live table.
    ASSERT_EQ(expected.size(), GetParam().count);
    std::sort(expected.begin(), expected.end());
    // Equality works in both directions: a missing function fails, and so does one that was
    // registered without being listed. Both sides are sorted, since neither order means anything.
    EXPECT_EQ(namesOf(GetParam().global), expected);
}

// The numbered form is needed because g_app has two steps and thus two cases, and gtest refuses
// duplicate names.
INSTANTIATE_TEST_SUITE_P(Framework, TableNames, testing::ValuesIn(tableCases()),
                         numberedCaseNamesBy([](const TableCase& c) { return c.global; }));

struct ClassCase {
    std::string name;
    std::string base;
};

std::ostream& operator<<(std::ostream& out, const ClassCase& c)
{
    return out << c.name;
}

std::vector<ClassCase> classCases()
{
    std::vector<ClassCase> cases;
    // Singletons and free functions have no base, so only the class steps give cases.
    for (const FrameworkNames::Step& step : FrameworkNames::get().steps)
        if (step.kind == "class") cases.push_back({step.name, step.base});
    return cases;
}

class ClassTables : public FrameworkApiTest, public testing::WithParamInterface<ClassCase>
{
};

// Method and field-method lookups fall back to the base's tables, so a class sees its base's
// methods; a base registered after its class would leave that fallback empty.
TEST_P(ClassTables, FallBackToTheirBase)
{
    const std::string name = GetParam().name;
    const std::string base = GetParam().base;
    // Compares the tables themselves, not their contents: __index must be the base's very table,
    // so that a method added to the base later is seen too. The field-method tables are chained
    // separately and need their own check.
    EXPECT_EQ(evalString("tostring(getmetatable(" + name + ").__index == " + base + ") .. ' ' .. " +
                         "tostring(getmetatable(" + name + "_fieldmethods).__index == " + base +
                         "_fieldmethods) .. ' ' .. " + "type(" + name + "_mt)"),
              "true true table");
}

// The plain class name is the whole case name, so a class may appear in only one step of the list.
INSTANTIATE_TEST_SUITE_P(Framework, ClassTables, testing::ValuesIn(classCases()),
                         caseNamesBy([](const ClassCase& c) { return c.name; }));

TEST_F(FrameworkApiTest, ScheduledEventsAnswerTheEventMethods)
{
    // Canceled at once, so the empty callback never becomes due. The methods asked for below mix
    // the event's own with those of the scheduled kind.
    run("event = g_dispatcher.scheduleEvent(function() end, 1000) event:cancel()");
    EXPECT_EQ(evalString("event:getClassName() .. ' ' .. tostring(event:isCanceled()) .. ' ' .. event:delay()"),
              "ScheduledEvent true 1000");
}

// An object reaches a script only through its own class's tables: each of these would end the
// program were its class not registered.
TEST_F(FrameworkApiTest, EveryClassSoFarAnswersTheInheritedMethods)
{
    // The layouts below are constructed on a widget, so one has to exist before the list.
    const UIWidgetPtr parent(new UIWidget);
    // Port 0 lets the system pick a free one, so the test does not collide with other programs.
    const ServerPtr server = Server::create(0, "");
    ASSERT_TRUE(server);
    // The vector holds a reference to every object for the whole loop. Its order is also the order
    // of the class names expected at the end.
    const std::vector<LuaObjectPtr> objects = {
        ConfigPtr(new Config),
        ModulePtr(new Module("probe")),
        EventPtr(new Event([] {})),
        ScheduledEventPtr(new ScheduledEvent([] {}, 10, 1)),
        parent,
        LuaObjectPtr(new UIVerticalLayout(parent)),
        LuaObjectPtr(new UIHorizontalLayout(parent)),
        LuaObjectPtr(new UIGridLayout(parent)),
        LuaObjectPtr(new UIAnchorLayout(parent)),
        UITextEditPtr(new UITextEdit),
        ParticleEffectTypePtr(new ParticleEffectType),
        server,
        ConnectionPtr(new Connection),
        ProtocolPtr(new Protocol),
        ProtocolHttpPtr(new ProtocolHttp),
        InputMessagePtr(new InputMessage),
        OutputMessagePtr(new OutputMessage),
        LuaObjectPtr(new CombinedSoundSource({})),
        SoundChannelPtr(new SoundChannel(3)),
    };
    std::string expected;
    for (const LuaObjectPtr& object : objects) {
        g_lua.pushObject(object);
        g_lua.setGlobal("object");
        // A fields table comes into being only when a script stores a field on the object. None
        // has done so here, hence nil.
        EXPECT_EQ(evalString("object:getClassName() .. ' ' .. type(object:getUseCount()) .. ' ' .. "
                             "tostring(object:getFieldsTable())"),
                  object->getClassName() + " number nil");
        expected += object->getClassName() + " ";
    }
    // The loop compares getClassName with itself, once through Lua and once natively, so a wrong
    // name would pass there. This spelled-out list catches it.
    EXPECT_EQ(expected, "Config Module Event ScheduledEvent UIWidget UIVerticalLayout UIHorizontalLayout UIGridLayout "
                        "UIAnchorLayout UITextEdit ParticleEffectType Server Connection Protocol ProtocolHttp "
                        "InputMessage OutputMessage CombinedSoundSource SoundChannel ");
    // The global still refers to the last object of the loop; this lets go of it.
    run("object = nil");
    server->close();
}

} // namespace
