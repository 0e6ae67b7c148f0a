/*
 * Exercises calls between C++ and scripts: the throwing safeCall, the logging signalCall, event
 * calls on global tables and objects, and native functions that fail. The tests watch three things
 * together: the values left on the stack, the text of the error with its single traceback, and the
 * callback depth after the call. Errors of safeCall arrive as a LuaException, whereas signalCall
 * and the field calls write a log line and hand back nils or default values. The last tests switch
 * on the global render profile, read what it recorded and reset it.
 */
#include "support/ScriptFixture.h"

#include "foundation/RenderProfile.h"
#include "foundation/stdext/format.h"
#include "support/ThrownBy.h"

#include <stdexcept>

// scripts know classes by their native names: these stay out of the anonymous namespace, under
// names no other test file of the folder uses
class TestCaller : public LuaObject
{
};
using TestCallerPtr = stdext::shared_object_ptr<TestCaller>;

namespace
{
std::size_t occurrences(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    // The search resumes one character after each match, so overlapping matches count too: "aa"
    // occurs twice in "aaa".
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

bool startsWith(const std::string& text, const std::string& prefix)
{
    // A text shorter than the prefix compares unequal and gives false, so no length check is
    // needed.
    return text.compare(0, prefix.size(), prefix) == 0;
}

class LuaCallTest : public ScriptFixture
{
protected:
    // Runs the code without pcall, so the error arrives as a C++ exception and the text carries
    // the LUA ERROR prefix.
    std::string errorOf(const std::string& code)
    {
        try {
            run(code);
        } catch (const LuaException& e) {
            return e.what();
        }
        // Records the failure but lets the test go on; the empty text returned then fails the
        // caller's prefix check as well.
        ADD_FAILURE() << "no error from " << code;
        return {};
    }
};

TEST_F(LuaCallTest, SafeCallLeavesExactlyTheRequestedResults)
{
    // Here left is the number of values expected on the stack and top the text of the uppermost
    // one; a null top means there is nothing to compare.
    struct Case {
        const char* function;
        int numRets;
        int left;
        const char* top;
    } cases[] = {
        {"function(x) return x, x + 1, x + 2 end", 2, 2, "11"},
        {"function(x) return x, x + 1, x + 2 end", -1, 3, "12"},
        {"function(x) end", 2, 2, ""},
        {"function(x) return x end", 0, 0, nullptr},
    };
    // With x = 10 the first function returns 10, 11 and 12. Asking for two keeps 10 and 11, and -1
    // keeps all three. A function that returns nothing is filled up with nils, which read as an
    // empty text.
    for (const Case& c : cases) {
        eval(c.function);
        g_lua.pushInteger(10);
        EXPECT_EQ(g_lua.safeCall(1, c.numRets), c.left) << c.function;
        EXPECT_EQ(g_lua.stackSize(), c.left) << c.function;
        if (c.top) {
            EXPECT_EQ(g_lua.toString(), c.top) << c.function;
        }
        // The next case counts the whole stack, so it has to begin with an empty one.
        g_lua.pop(g_lua.stackSize());
    }
}

TEST_F(LuaCallTest, AScriptErrorThrowsWithOneTracebackAndEmptiesTheFrame)
{
    // A value that has nothing to do with the call: the error clears it as well, since the whole
    // frame is emptied and not just the function with its arguments.
    g_lua.pushInteger(99);
    eval("function() error('broken') end");
    try {
        g_lua.safeCall(0, 0);
        FAIL() << "no exception";
    } catch (const LuaException& e) {
        const std::string what = e.what();
        EXPECT_TRUE(startsWith(what, "LUA ERROR:\neval:1: broken\nstack traceback:")) << what;
        EXPECT_EQ(occurrences(what, "stack traceback:"), 1u) << what;
    }
    EXPECT_EQ(g_lua.stackSize(), 0);
}

TEST_F(LuaCallTest, AnErrorThatCarriesATracebackGetsNoSecondOne)
{
    // The script adds a traceback to its own message; the handler must notice it and not append
    // another.
    const std::string what = errorOf("error(debug.traceback('own'))");
    EXPECT_TRUE(startsWith(what, "LUA ERROR:\n/test/chunk.lua:1: own\nstack traceback:")) << what;
    EXPECT_EQ(occurrences(what, "stack traceback:"), 1u) << what;
}

TEST_F(LuaCallTest, SignalCallOfAFunctionWithTheWrongResultCountLogsAndGivesNils)
{
    eval("function() return 1, 2 end");
    // Two results come back where one was asked for. The call does not trim them as safeCall does:
    // it logs an error and leaves the requested number of nils, here one.
    EXPECT_EQ(g_lua.signalCall(0, 1), 1);
    EXPECT_EQ(g_lua.stackSize(), 1);
    EXPECT_TRUE(g_lua.isNil());
    g_lua.pop();
    const std::string line = onlyLogLine();
    EXPECT_TRUE(startsWith(line, "ERROR: protected lua call failed: LUA ERROR: function call didn't return the "
                                 "expected number of results\nstack traceback:"))
        << line;
}

TEST_F(LuaCallTest, SignalCallOfATableStopsAtTheFirstTrue)
{
    // Each handler appends its name and arguments, so the string shows which ones ran, in what
    // order and with what values.
    run("calls = '' "
        "handlers = {function(a, b) calls = calls .. 'first' .. a .. b end, "
        "            function(a, b) calls = calls .. 'second' .. a .. b return true end, "
        "            function(a, b) calls = calls .. 'third' end}");
    g_lua.getGlobal("handlers");
    g_lua.pushInteger(1);
    g_lua.pushString("x");
    // With -1 the only result left is the true that ended the walk; the silent first handler adds
    // none.
    EXPECT_EQ(g_lua.signalCall(2, -1), 1);
    EXPECT_EQ(g_lua.stackSize(), 1);
    EXPECT_TRUE(g_lua.popBoolean());
    eval("calls");
    EXPECT_EQ(g_lua.popString(), "first1xsecond1x");
}

TEST_F(LuaCallTest, SignalCallOfATableOfSilentFunctionsCallsThemAll)
{
    // The two steps differ in size, so 11 proves that each function ran exactly once.
    run("count = 0 handlers = {function() count = count + 1 end, function() count = count + 10 end}");
    g_lua.getGlobal("handlers");
    EXPECT_EQ(g_lua.signalCall(0, 0), 0);
    EXPECT_EQ(g_lua.stackSize(), 0);
    eval("count");
    EXPECT_EQ(g_lua.popInteger(), 11);
}

TEST_F(LuaCallTest, SignalCallStopsAtANonFunctionInATable)
{
    // The 5 in the middle ends the walk: the function before it has already run, the one after it
    // never does.
    run("called = 'none' handlers = {function() called = 'first' end, 5, function() called = 'third' end}");
    g_lua.getGlobal("handlers");
    // The failed walk still owes the caller one value, so a nil is left.
    EXPECT_EQ(g_lua.signalCall(0, 1), 1);
    EXPECT_TRUE(g_lua.isNil());
    g_lua.pop();
    eval("called");
    EXPECT_EQ(g_lua.popString(), "first");
    const std::string line = onlyLogLine();
    EXPECT_TRUE(startsWith(line, "ERROR: protected lua call failed: LUA ERROR: attempt to call a non function\n"
                                 "stack traceback:"))
        << line;
}

TEST_F(LuaCallTest, SignalCallOfNilOrAnotherValue)
{
    // A nil in place of the function is the normal case of no handler: the argument is consumed,
    // the requested nils are left and nothing is logged.
    g_lua.pushNil();
    g_lua.pushInteger(1);
    EXPECT_EQ(g_lua.signalCall(1, 2), 2);
    EXPECT_EQ(g_lua.stackSize(), 2);
    g_lua.pop(2);
    g_lua.pushNil();
    // With -1 no number of results was asked for, so nothing is left at all.
    EXPECT_EQ(g_lua.signalCall(0, -1), 0);
    EXPECT_TRUE(logLines().empty());

    // Unlike nil, a number cannot mean a missing handler, so this call is logged. The log was
    // checked to be empty just before, which ties the single line to this call.
    g_lua.pushInteger(5);
    EXPECT_EQ(g_lua.signalCall(0, -1), 0);
    EXPECT_EQ(g_lua.stackSize(), 0);
    const std::string line = onlyLogLine();
    EXPECT_TRUE(startsWith(line, "ERROR: protected lua call failed: LUA ERROR: attempt to call a non function value"))
        << line;
}

TEST_F(LuaCallTest, AFailingNativeCallIsReportedWithOneTraceback)
{
    g_lua.registerGlobalFunction("broken", [](LuaInterface*) -> int { throw stdext::exception("it broke"); });
    const std::string what = errorOf("broken()");
    EXPECT_TRUE(startsWith(what, "LUA ERROR:\nC++ call failed: it broke\nstack traceback:")) << what;
    EXPECT_EQ(occurrences(what, "stack traceback:"), 1u) << what;
    EXPECT_EQ(g_lua.getCallbackDepth(), 0);
}

TEST_F(LuaCallTest, AStandardExceptionTextReachesTheScript)
{
    g_lua.registerGlobalFunction("broken", [](LuaInterface*) -> int { throw std::runtime_error("plain runtime"); });
    // The script catches the error itself, so the message lacks the LUA ERROR prefix that the C++
    // side adds.
    eval("select(2, pcall(broken))");
    const std::string message = g_lua.popString();
    EXPECT_TRUE(startsWith(message, "C++ call failed: plain runtime\nstack traceback:")) << message;
}

TEST_F(LuaCallTest, AnExceptionOfNoStandardTypeIsReportedAsUnknown)
{
    // An int has no what() and does not derive from std::exception, so only a catch-all handler
    // can stop it before it passes through the Lua library.
    g_lua.bindGlobalFunction("throwsNumber", []() -> int { throw 42; });
    eval("select(2, pcall(throwsNumber))");
    const std::string message = g_lua.popString();
    EXPECT_TRUE(startsWith(message, "C++ call failed: unknown exception\nstack traceback:")) << message;

    const std::string what = errorOf("throwsNumber()");
    EXPECT_TRUE(startsWith(what, "LUA ERROR:\nC++ call failed: unknown exception\nstack traceback:")) << what;
    EXPECT_EQ(occurrences(what, "stack traceback:"), 1u) << what;
    EXPECT_EQ(g_lua.getCallbackDepth(), 0);
}

// Native functions of one kind differ only in what they hold; many more of them than any API
// binds must each still run their own, also once the first ones are gone.
TEST_F(LuaCallTest, EveryNativeFunctionRunsItsOwnCallable)
{
    constexpr int Count = 6000;
    // Each lambda holds its own copy of i, but all of them have the same type, so nothing except
    // the captured number tells them apart.
    const auto bindNumbered = [](int first, int count) {
        for (int i = first; i < first + count; ++i)
            g_lua.bindGlobalFunction("numbered" + std::to_string(i), [i] { return i; });
    };
    // Calls the functions in one script loop and returns how many gave a number other than their
    // own. The bounds are inclusive in Lua, hence the minus one: 0 and 6000 cover 0 to 5999.
    const auto wrongCalls = [](int first, int count) {
        const std::string call =
            stdext::format("local wrong = 0 for i = %d, %d do if _G['numbered' .. i]() ~= i then wrong = wrong + 1 "
                           "end end return wrong",
                           first, first + count - 1);
        g_lua.loadBuffer(call, "=check");
        g_lua.safeCall(0, 1);
        return g_lua.popInteger();
    };
    bindNumbered(0, Count);
    EXPECT_EQ(wrongCalls(0, Count), 0);

    // Dropping the names makes the first hundred functions garbage, and the collection frees them
    // before new ones are bound.
    run("for i = 0, 99 do _G['numbered' .. i] = nil end");
    g_lua.collectGarbage();
    bindNumbered(Count, 100);
    // Covers 100 to 6099: the 5900 functions that stayed and the 100 bound after the collection.
    EXPECT_EQ(wrongCalls(100, Count), 0);
}

TEST_F(LuaCallTest, TheLibrarysOwnErrorPassesThroughANativeFunctionUntouched)
{
    // Raises a table rather than a text. Wrapping it as "C++ call failed" would lose the table, so
    // reading its tag field afterwards proves that the error value came through unchanged.
    g_lua.registerGlobalFunction("raiseTable", [](LuaInterface* lua) -> int {
        lua->newTable();
        lua->pushString("kept");
        lua->setField("tag");
        lua->error();
    });
    eval("select(2, pcall(raiseTable)).tag");
    EXPECT_EQ(g_lua.popString(), "kept");
}

TEST_F(LuaCallTest, TheCallbackDepthIsRestoredOnEveryWayOut)
{
    // Starts at -1, a depth that cannot occur, so a callback that never ran would be noticed.
    int depthInside = -1;
    g_lua.registerGlobalFunction("succeeds", [&](LuaInterface* lua) {
        depthInside = lua->getCallbackDepth();
        return 0;
    });
    g_lua.registerGlobalFunction("throwsStd", [](LuaInterface*) -> int { throw std::logic_error("x"); });
    g_lua.registerGlobalFunction("raisesScriptError", [](LuaInterface* lua) -> int {
        lua->pushString("x");
        lua->error();
    });
    // Runs a script function from inside a native one, so that succeeds is entered while this
    // callback is still open.
    g_lua.registerGlobalFunction("callsScript", [](LuaInterface* lua) {
        lua->getGlobal("nested");
        lua->call(0, 0);
        return 0;
    });
    run("function nested() succeeds() end");

    for (const char* code :
         {"succeeds()", "pcall(throwsStd)", "pcall(raisesScriptError)", "callsScript()", "pcall(callsScript, error)"}) {
        run(code);
        EXPECT_EQ(g_lua.getCallbackDepth(), 0) << code;
    }
    // Holds the value of the latest call to succeeds, made through callsScript: one level for
    // callsScript and one for succeeds. Called directly, succeeds would see 1.
    EXPECT_EQ(depthInside, 2);
}

TEST_F(LuaCallTest, GlobalFieldCallsOfMissingFieldsDoNothing)
{
    run("g_app = {} calls = 0");
    // This 7 belongs to the caller. Finding it alone on the stack at the end shows that no call
    // below took or left a value.
    g_lua.pushInteger(7);
    g_lua.callGlobalField("g_app", "onTerminate", 1, "x");
    g_lua.callGlobalField("g_missing", "onTerminate");
    EXPECT_EQ(g_lua.luaCallGlobalField("g_app", "onTerminate"), 0);
    // With no handler there is no result to convert, so the bool falls back to false.
    EXPECT_FALSE(g_lua.callGlobalField<bool>("g_app", "onClose"));
    EXPECT_EQ(g_lua.stackSize(), 1);
    EXPECT_EQ(g_lua.popInteger(), 7);
}

TEST_F(LuaCallTest, GlobalFieldCallsPassArgumentsAndResults)
{
    run("g_game = {onTalk = function(name, level) said = name .. level return level * 2, 'x' end}");
    // The handler returns two values, but this form asks for none, so the stack stays empty.
    g_lua.callGlobalField("g_game", "onTalk", std::string("knight"), 5);
    EXPECT_EQ(g_lua.stackSize(), 0);
    eval("said");
    EXPECT_EQ(g_lua.popString(), "knight5");

    // This form leaves the results for the caller and returns their number. They are popped in
    // reverse: first "x", then 3 * 2 = 6.
    EXPECT_EQ(g_lua.luaCallGlobalField("g_game", "onTalk", "a", 3), 2);
    EXPECT_EQ(g_lua.popString(), "x");
    EXPECT_EQ(g_lua.popInteger(), 6);

    run("g_game.onCount = function() return 21 end");
    EXPECT_EQ(g_lua.callGlobalField<int>("g_game", "onCount"), 21);
    EXPECT_EQ(g_lua.stackSize(), 0);
}

TEST_F(LuaCallTest, AResultOfTheWrongKindGivesTheDefaultAndIsLogged)
{
    run("g_app = {onCount = function() return {} end}");
    // The table cannot become an int. The cast error is logged instead of thrown, the caller gets
    // 0, and the table is removed from the stack.
    EXPECT_EQ(g_lua.callGlobalField<int>("g_app", "onCount"), 0);
    EXPECT_EQ(g_lua.stackSize(), 0);
    const std::string line = onlyLogLine();
    EXPECT_TRUE(startsWith(line, "ERROR: protected lua call failed: LUA ERROR: attempt to cast a 'table' lua "
                                 "value to 'int'"))
        << line;
}

TEST_F(LuaCallTest, AScriptErrorInAnEventIsLoggedAndNeverReachesTheCaller)
{
    run("g_game = {onTalk = function() error('script bug') end}");
    // Native code raises events in the middle of its own work, so a bug in a script handler must
    // end in the log and not unwind the caller.
    EXPECT_NO_THROW(g_lua.callGlobalField("g_game", "onTalk"));
    EXPECT_EQ(g_lua.stackSize(), 0);
    const std::string line = onlyLogLine();
    EXPECT_NE(line.find("protected lua call failed: LUA ERROR:\n"), std::string::npos) << line;
    EXPECT_NE(line.find("script bug"), std::string::npos) << line;
}

TEST_F(LuaCallTest, AnObjectEventReachesTheClassFunctionWithTheObjectAsSelf)
{
    g_lua.registerClass<TestCaller>();
    // Defined on the class table and not on the object, so the lookup has to go from the object to
    // its class.
    run("function TestCaller.onClick(self, x) clicked = self:getClassName() .. x return true end");
    const TestCallerPtr widget(new TestCaller);
    EXPECT_TRUE(widget->callLuaField<bool>("onClick", std::string("!")));
    eval("clicked");
    EXPECT_EQ(g_lua.popString(), "TestCaller!");

    // An object without a handler behaves like a missing global field: no results, and the
    // arguments are taken off again.
    EXPECT_EQ(widget->luaCallLuaField("onMissing", 1, 2), 0);
    widget->callLuaField("onMissing");
    EXPECT_EQ(g_lua.stackSize(), 0);
}

TEST_F(LuaCallTest, AnObjectsOwnHandlerAnswersItsEvent)
{
    g_lua.registerClass<TestCaller>();
    const TestCallerPtr widget(new TestCaller);
    setGlobalObject("w", widget);
    // Comparing self with the global w checks that the object pushed for the event and the one
    // stored earlier are equal to the script.
    run("w.onMove = function(self, a, b) return self == w, a + b end");
    EXPECT_EQ(widget->luaCallLuaField("onMove", 1, 2), 2);
    EXPECT_EQ(g_lua.popInteger(), 3);
    EXPECT_TRUE(g_lua.popBoolean());
}

TEST_F(LuaCallTest, ExceptionMessages)
{
    struct Case {
        // A std::string and not a pointer, because what() belongs to a temporary exception that is
        // gone once the array is initialised.
        std::string what;
        std::string prefix;
    } cases[] = {
        {LuaException("plain", -1).what(), "LUA ERROR:\nplain"},
        {LuaException("traced", 0).what(), "LUA ERROR: traced\nstack traceback:"},
        {LuaBadValueCastException("table", "int").what(),
         "LUA ERROR: attempt to cast a 'table' lua value to 'int'\nstack traceback:"},
        {LuaBadNumberOfArgumentsException(2, 3).what(),
         "LUA ERROR: attempt to call a function with wrong number of arguments (expected 2, but got 3)\nstack "
         "traceback:"},
        {LuaBadNumberOfArgumentsException().what(),
         "LUA ERROR: attempt to call a function with wrong number of arguments\nstack traceback:"},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(startsWith(c.what, c.prefix)) << c.what;
    // A prefix check would also accept an appended traceback; only the full comparison shows that
    // -1 adds none.
    EXPECT_EQ(std::string(LuaException("plain", -1).what()), "LUA ERROR:\nplain");
}

TEST_F(LuaCallTest, ALuaExceptionEmptiesTheFrameButACastErrorLeavesIt)
{
    g_lua.pushInteger(1);
    g_lua.pushInteger(2);
    // Neither exception is thrown: constructing it is what touches the stack. The cast error
    // leaves both values in place, the general one removes them.
    LuaBadValueCastException castError("number", "bool");
    EXPECT_EQ(g_lua.stackSize(), 2);
    LuaException error("x");
    EXPECT_EQ(g_lua.stackSize(), 0);
}

TEST_F(LuaCallTest, ProfiledCallsAreRecordedWithTheirSourceAndNesting)
{
    g_lua.registerGlobalFunction("callsNested", [](LuaInterface* lua) {
        lua->getGlobal("inner");
        lua->safeCall(0, 0);
        return 0;
    });
    // The functions stand on separate lines because the profile names a call by chunk and line: 1
    // is inner, 2 is outer.
    run("function inner() end\n"
        "function outer() callsNested() end");
    // The record is global, so it starts from a fresh one to keep earlier calls out of the counts.
    RenderProfile::g_renderProfile = RenderProfile::Record();
    RenderProfile::g_renderProfile.enabled = true;
    g_lua.getGlobal("outer");
    g_lua.safeCall(0, 0);
    // Copied before the reset below, which turns recording back to its default before any check
    // runs.
    const RenderProfile::Record record = RenderProfile::g_renderProfile;
    RenderProfile::g_renderProfile = RenderProfile::Record();

    // Two safeCalls ran, but the one made inside the callback is not counted here; it shows up
    // only in the nested slots.
    EXPECT_EQ(record.stats.scriptCalls, 1u);
    EXPECT_EQ(std::string(record.intervalSlowest[RenderProfile::SlowestScriptCall].name), "/test/chunk.lua:2");
    EXPECT_EQ(std::string(record.intervalSlowest[RenderProfile::SlowestNestedScriptCall].name), "/test/chunk.lua:1");
    EXPECT_EQ(std::string(record.frameSlowest[RenderProfile::SlowestNestedScriptCall].name), "/test/chunk.lua:1");
}

TEST_F(LuaCallTest, AProfiledCallOfAValueThatIsNoFunctionFailsAsAScriptError)
{
    RenderProfile::g_renderProfile = RenderProfile::Record();
    RenderProfile::g_renderProfile.enabled = true;
    g_lua.pushInteger(5);
    // The call throws while profiling is on; catching the text here lets the test go on to read
    // and reset the global record.
    const std::string what = thrownBy([] { g_lua.safeCall(0, 0); });
    const RenderProfile::Record record = RenderProfile::g_renderProfile;
    RenderProfile::g_renderProfile = RenderProfile::Record();

    EXPECT_TRUE(startsWith(what, "LUA ERROR:\nattempt to call a number value")) << what;
    EXPECT_EQ(g_lua.stackSize(), 0);
    EXPECT_EQ(record.stats.scriptCalls, 1u);
    // A number has no source to name, so a question mark stands in its place, and the failed call
    // is still counted.
    EXPECT_EQ(std::string(record.intervalSlowest[RenderProfile::SlowestScriptCall].name), "?");
}

} // namespace
