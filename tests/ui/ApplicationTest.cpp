/*
 * Drives the application base through signals, close, exit, deinit and terminate, without a main
 * loop: each test polls by hand. Scripts and C++ meet in Lua globals. Handlers set on g_app count
 * their calls there, and the tests read the counts back after each step. A raised signal does
 * nothing to the scripts until the next poll, which turns it into a close; a close that the
 * handler does not hold back becomes an exit. Shutdown runs in two steps, deinit and then
 * terminate, and the fixture completes whichever of them a test has not made itself.
 */
#include "ui/Application.h"
#include "api/framework/FrameworkApi.h"
#include "foundation/ApplicationIdentity.h"
#include "foundation/EventDispatcher.h"
#include "script/LuaInterface.h"
#include "support/CaseNames.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <string>
#include <vector>

namespace
{

// The application base without a main loop.
class ScriptedApplication : public Application
{
public:
    void run() override {}
};

// An application started as the program starts it, with the framework's names registered, and
// stopped again in order. The dispatcher refuses work for good once it is shut down, and a signal
// is taken once in the life of the process: each test runs in a process of its own, as ctest runs
// them.
class ApplicationTest : public testing::Test
{
protected:
    void SetUp() override
    {
        app.setLuaFunctionsHook(&registerFrameworkApi);
        std::vector<std::string> args = {"quorvane"};
        app.init(args);
        // The capture starts after init, so startup messages stay out of it and a test can expect
        // an exact number of errors.
        log.emplace();
    }
    void TearDown() override
    {
        // A test that calls deinit itself sets the flag, so the shutdown does not run a second
        // time here.
        if (!deinitialized) app.deinit();
        log.reset();
        app.terminate();
        // The identity is a global that outlives app, and terminate has just marked it terminated.
        g_appIdentity.setTerminated(false);
    }

    // Errors in a chunk carry this made-up name as their source; no such script is read from disk.
    void run(const std::string& code) { g_lua.runBuffer(code, "@/test/chunk.lua"); }
    int intGlobal(const std::string& name)
    {
        // getGlobal leaves the value on the Lua stack and popValue takes it off, so the stack ends
        // as it began.
        g_lua.getGlobal(name);
        return g_lua.popValue<int>();
    }
    // the handlers count their calls into globals
    void countEvents(const std::string& closeResult)
    {
        // closeResult is pasted in as Lua source, not passed as a value. That lets a case give an
        // expression such as error('refused'), which raises only after closes has been counted.
        run("closes, exits, terminates = 0, 0, 0 "
            "g_app.onClose = function() closes = closes + 1 return " +
            closeResult +
            " end "
            "g_app.onExit = function() exits = exits + 1 end "
            "g_app.onTerminate = function() terminates = terminates + 1 end");
    }
    void pollTimes(int times)
    {
        for (int i = 0; i < times; ++i)
            app.poll();
    }

    ScriptedApplication app;
    // Optional so that its life can begin after init and end before terminate, inside that of app.
    std::optional<LogCapture> log;
    bool deinitialized = false;
};

TEST_F(ApplicationTest, TwoInterruptsCloseOnceAndATrueResultKeepsRunning)
{
    countEvents("true");
    std::raise(SIGINT);
    // Both interrupts arrive before any poll and still make one close. The later SIGTERM adds
    // none, although the handler kept the program running.
    std::raise(SIGINT);
    pollTimes(3);
    EXPECT_EQ(intGlobal("closes"), 1);
    EXPECT_EQ(intGlobal("exits"), 0);
    EXPECT_FALSE(app.isStopping());
    std::raise(SIGTERM);
    pollTimes(2);
    EXPECT_EQ(intGlobal("closes"), 1);
}

TEST_F(ApplicationTest, ASignalWhileStoppingIsIgnored)
{
    countEvents("true");
    // exit calls onExit at once and leaves the application stopping, so the polls find a signal
    // with nothing left to close: closes stays 0 and exits stays 1.
    app.exit();
    std::raise(SIGTERM);
    pollTimes(2);
    EXPECT_EQ(intGlobal("closes"), 0);
    EXPECT_EQ(intGlobal("exits"), 1);
}

TEST_F(ApplicationTest, ASignalClosesOnTheMainThreadAtTheNextPollOnly)
{
    countEvents("false");
    std::raise(SIGTERM);
    // raise returns only after the signal handler has run, so a count of 0 here shows that the
    // handler itself calls no script.
    EXPECT_EQ(intGlobal("closes"), 0);
    app.poll();
    EXPECT_EQ(intGlobal("closes"), 1);
    // The false result leads to the exit within the same poll.
    EXPECT_EQ(intGlobal("exits"), 1);
    EXPECT_TRUE(app.isStopping());
}

struct CloseCase {
    const char* handlerResult;
    bool keepsRunning;
};

class ApplicationClose : public ApplicationTest, public testing::WithParamInterface<CloseCase>
{
};

TEST_P(ApplicationClose, AnythingButTrueFromTheScriptsExits)
{
    countEvents(GetParam().handlerResult);
    app.close();
    EXPECT_EQ(intGlobal("closes"), 1);
    EXPECT_EQ(app.isStopping(), !GetParam().keepsRunning);
    EXPECT_EQ(intGlobal("exits"), GetParam().keepsRunning ? 0 : 1);
}

// The result counts by its truth in Lua: 1 keeps the program running as true does, while nil exits
// like false. A handler that raises an error cannot hold the program open either.
INSTANTIATE_TEST_SUITE_P(Application, ApplicationClose,
                         testing::Values(CloseCase{"true", true}, CloseCase{"false", false}, CloseCase{"nil", false},
                                         CloseCase{"1", true}, CloseCase{"error('refused')", false}),
                         caseNamesBy([](const CloseCase& c) { return c.handlerResult; }));

TEST_F(ApplicationTest, ExitWithoutAScriptTableStillStops)
{
    // With the table gone there is no onExit to look up; the stop must not depend on finding it.
    // TearDown then runs deinit without the table too.
    run("g_app = nil");
    app.exit();
    EXPECT_TRUE(app.isStopping());
}

TEST_F(ApplicationTest, DeinitTellsTheScriptsRunsWhatIsQueuedAndShutsTheDispatcherDown)
{
    countEvents("true");
    // This replaces the counting onTerminate. The event is queued in the middle of deinit, so ran
    // reaches 1 only if the queue is run after the scripts are told and before the dispatcher
    // shuts down.
    run("ran = 0 later = function() ran = ran + 1 end "
        "g_app.onTerminate = function() g_dispatcher.addEvent(later) end");
    app.deinit();
    deinitialized = true;
    EXPECT_EQ(intGlobal("ran"), 1);
    bool late = false;
    // Added after the shutdown, the event is dropped, and a further poll does not bring it back.
    g_dispatcher.addEvent([&] { late = true; });
    g_dispatcher.poll();
    EXPECT_FALSE(late);
}

TEST_F(ApplicationTest, AFailingFinalizerAtShutdownIsLoggedAndTheShutdownGoesOn)
{
    // newproxy(true) makes a userdata with its own metatable, whose __gc can raise. The local is
    // unreachable once the chunk ends, so the collection during deinit runs the failing finalizer.
    run("ran = 0 "
        "local proxy = newproxy(true) getmetatable(proxy).__gc = function() error('finalizer refused') end "
        "later = function() ran = ran + 1 end "
        "g_app.onTerminate = function() g_dispatcher.addEvent(later) end");
    app.deinit();
    deinitialized = true;
    const std::vector<std::string> errors = log->texts(Fw::LogError);
    ASSERT_EQ(errors.size(), 1u);
    // rfind from position 0 matches only at the start, which makes this a prefix test.
    EXPECT_EQ(errors[0].rfind("ERROR: script garbage collection failed: ", 0), 0u) << errors[0];
    EXPECT_NE(errors[0].find("finalizer refused"), std::string::npos);
    EXPECT_EQ(intGlobal("ran"), 1);
}

TEST_F(ApplicationTest, TerminateMarksTheProgramTerminatedAndGivesTheSignalsBack)
{
    app.deinit();
    deinitialized = true;
    // deinit alone does not mark the program terminated; terminate does. TearDown calls terminate
    // once more, so it has to bear a second call.
    EXPECT_FALSE(app.isTerminated());
    app.terminate();
    EXPECT_TRUE(app.isTerminated());
    EXPECT_TRUE(g_appIdentity.isTerminated());
    for (int signal : {SIGINT, SIGTERM}) {
        struct sigaction current = {};
        // With a null new action, sigaction changes nothing and only reports the current one.
        ASSERT_EQ(sigaction(signal, nullptr, &current), 0);
        EXPECT_EQ(current.sa_handler, SIG_DFL) << signal;
    }
}

TEST(Application, NamesDefaultUntilTheProgramSetsThem)
{
    // This application is never initialized: names can be read and set before init. The setter
    // writes to the shared g_appIdentity, not to a copy in app.
    ScriptedApplication app;
    EXPECT_EQ(app.getName(), "application");
    EXPECT_EQ(app.getCompactName(), "app");
    EXPECT_EQ(app.getVersion(), "none");
    app.setCompactName("Vorlan Client");
    EXPECT_EQ(g_appIdentity.getCompactName(), "Vorlan Client");
}

struct Options {
    std::vector<std::string> args;
    // Each argument appears after a space, so a non-empty text begins with one.
    const char* logged;
};

class StartupOptions : public testing::TestWithParam<Options>
{
};

TEST_P(StartupOptions, ShowSecretValuesAsStars)
{
    // The first element is the program's own name, which the result leaves out: with no further
    // arguments the text is empty.
    std::vector<std::string> args = {"quorvane"};
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    EXPECT_EQ(Application::maskedStartupOptions(args), GetParam().logged);
}

// The value is cut at the first separator: --password=a:b is cut at the equals sign and
// /Secret:a=b at the colon. Without a separator the next argument is the value, unless it starts
// with a dash, as --verbose does after --Secret. An empty value, as in --token=, is still starred
// and the x after it stays readable.
INSTANTIATE_TEST_SUITE_P(
    Application, StartupOptions,
    testing::Values(
        Options{{}, ""}, Options{{"--alpha", "b c"}, " --alpha b c"}, Options{{"--password=x"}, " --password=***"},
        Options{{"--password", "x", "--next"}, " --password *** --next"},
        Options{{"--api-token=abc", "--name=bob"}, " --api-token=*** --name=bob"},
        Options{{"--Secret", "--verbose"}, " --Secret --verbose"}, Options{{"-passwd", "hunter2"}, " -passwd ***"},
        Options{{"--keyfile"}, " --keyfile"}, Options{{"key=42", "plain"}, " key=*** plain"},
        Options{{"--token=", "x"}, " --token=*** x"}, Options{{"-password:x", "next"}, " -password:*** next"},
        Options{{"/password:x", "next"}, " /password:*** next"}, Options{{"-token:x", "-v"}, " -token:*** -v"},
        Options{{"/Secret:a=b", "c"}, " /Secret:*** c"}, Options{{"--password=a:b", "c"}, " --password=*** c"},
        Options{{"--server=host:7171"}, " --server=host:7171"}, Options{{"/home/me/keys:1", "x"}, " /home/me/keys:1 x"},
        Options{{"/password", "x"}, " /password x"}),
    numberedCaseNamesBy([](const Options& o) { return o.args; }));

} // namespace
