/*
 * Checks how modules behave from discovery through load, unload and reload, using named sample
 * modules and looking at what each step leaves behind. The evidence is the module's own flags, the
 * running text of trail(), the log lines and Lua values read through evalString. Load state
 * carries over from one statement to the next, so the expected trail and log depend on the order
 * of calls within a test. Tests over several modules loop through a table and attach the module's
 * name to each check, so that a failure points to its row.
 */
#include "script/ModuleFixture.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

namespace
{

using testing::ElementsAre;
using testing::HasSubstr;
using testing::StartsWith;

using ModuleTest = ModuleFixture;

// The rows other than alpha show the fallbacks: "none" for a text that is not given and 9999 for
// the priority.
TEST_F(ModuleTest, DescriptorValuesAndTheirDefaults)
{
    struct Case {
        const char* name;
        const char* description;
        const char* version;
        int priority;
        bool autoLoad;
        bool reloadable;
        bool sandboxed;
    } cases[] = {
        {"alpha", "the first to load", "1.2", 100, true, true, false},
        // "autoload-priority: ~" counts as absent
        {"gamma", "none", "none", 9999, true, true, false},
        {"sandy", "none", "none", 9999, false, true, true},
        {"fixed", "none", "none", 9999, false, false, false},
    };
    for (const Case& c : cases) {
        const ModulePtr m = module(c.name);
        EXPECT_EQ(m->getDescription(), c.description) << c.name;
        EXPECT_EQ(m->getVersion(), c.version) << c.name;
        EXPECT_EQ(m->getAutoLoadPriority(), c.priority) << c.name;
        EXPECT_EQ(m->isAutoLoad(), c.autoLoad) << c.name;
        EXPECT_EQ(m->isReloadble(), c.reloadable) << c.name;
        EXPECT_EQ(m->isSandboxed(), c.sandboxed) << c.name;
        // Even a module marked for automatic loading is still unloaded here, because discovering
        // it does not run it.
        EXPECT_FALSE(m->isLoaded()) << c.name;
    }
    EXPECT_EQ(module("alpha")->getAuthor(), "the team");
    EXPECT_EQ(module("alpha")->getWebsite(), "example.invalid");
    EXPECT_EQ(module("gamma")->getAuthor(), "none");
}

TEST_F(ModuleTest, LoadingRunsTheDependencyFirstAndOnlyOnce)
{
    EXPECT_TRUE(module("beta")->load());
    // The trail gets a name when load code runs, so alpha standing first shows that the dependency
    // was loaded before beta's own code.
    EXPECT_EQ(trail(), "alpha beta ");
    EXPECT_TRUE(module("alpha")->isLoaded());

    module("beta")->unload();
    EXPECT_TRUE(module("beta")->load());
    // Unloading beta adds "-beta" and leaves alpha loaded, so the second load adds only "beta" and
    // alpha's code does not run again.
    EXPECT_EQ(trail(), "alpha beta -beta beta ");
    // a loaded module returns at once
    EXPECT_TRUE(module("beta")->load());
    EXPECT_EQ(trail(), "alpha beta -beta beta ");
}

TEST_F(ModuleTest, DiscoveringAgainKeepsTheObjectAndGrowsTheLists)
{
    const ModulePtr before = module("beta");
    // A second discovery of the same descriptor must hand back the existing object, or pointers
    // held elsewhere would refer to a module that is no longer the registered one.
    EXPECT_EQ(g_modules.discoverModule("/beta/beta.qvmod"), before);
    EXPECT_EQ(module("beta"), before);
    EXPECT_TRUE(before->load());
    // Beta's load code was appended a second time by the repeated discovery, so it runs twice in
    // one load. Alpha was discovered once and appears once.
    EXPECT_EQ(trail(), "alpha beta beta ");
}

TEST_F(ModuleTest, DependencyProblemsFailTheLoad)
{
    // Each entry of lines is the beginning of one expected log line. Where a dependency fails, its
    // own error comes first and the error of the module that needed it follows.
    struct Case {
        const char* name;
        std::vector<std::string> lines;
    } cases[] = {
        {"selfish", {"ERROR: Unable to load module 'selfish': cannot depend on itself"}},
        {"ping", {"ERROR: Unable to load module 'ping': dependency 'pong' is recursively depending on itself"}},
        {"orphan", {"ERROR: Unable to load module 'orphan': dependency 'nowhere' was not found"}},
        // a cycle among the dependencies that does not reach the module itself
        {"hub",
         {"ERROR: Unable to load module 'ping': dependency 'pong' is recursively depending on itself",
          "ERROR: Unable to load module 'hub': dependency 'ping' has failed to load"}},
        {"needy",
         {"ERROR: Unable to load module 'broken': LUA ERROR:\n/broken/broken.lua:1: broken on purpose\nstack "
          "traceback:",
          "ERROR: Unable to load module 'needy': dependency 'broken' has failed to load"}},
    };
    // The rows share one set of modules. A failed load is not remembered as final: ping fails in
    // its own row and logs the same error again when hub tries to load it.
    for (const Case& c : cases) {
        // The log keeps growing over the rows, so its length before the load marks where this
        // row's lines begin.
        const std::size_t before = logLines().size();
        EXPECT_FALSE(module(c.name)->load()) << c.name;
        EXPECT_FALSE(module(c.name)->isLoaded()) << c.name;
        EXPECT_EQ(evalString(stdext::format("type(package.loaded['%s'])", c.name)), "nil") << c.name;

        const std::vector<std::string> lines = logLines();
        // This has to be an ASSERT, because the loop below indexes lines from before up to before
        // + c.lines.size().
        ASSERT_EQ(lines.size(), before + c.lines.size()) << c.name;
        for (std::size_t i = 0; i < c.lines.size(); ++i)
            EXPECT_THAT(lines[before + i], StartsWith(c.lines[i])) << c.name;
    }
}

TEST_F(ModuleTest, RecursiveDependencySearchEndsOnACycle)
{
    EXPECT_TRUE(module("beta")->hasDependency("alpha"));
    // With false only the direct dependencies count, and hub reaches pong only through ping. With
    // true the search follows the chain.
    EXPECT_FALSE(module("hub")->hasDependency("pong", false));
    EXPECT_TRUE(module("hub")->hasDependency("pong", true));
    // A name that is nowhere in the graph forces the search through the whole ping and pong cycle,
    // so it must stop by itself to return false.
    EXPECT_FALSE(module("hub")->hasDependency("elsewhere", true));
}

// The chunk name joins the descriptor's path, the line in it and the entry's key. In
// "/traced/traced.qvmod:5:[@onLoad]:1:" the 5 is the descriptor line and the 1 is the line within
// the load code.
TEST_F(ModuleTest, TheLoadCodeIsNamedAfterItsDescriptorLine)
{
    EXPECT_FALSE(module("traced")->load());
    const std::vector<std::string> lines = linesSinceDiscovery();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_THAT(lines[0], StartsWith("ERROR: Unable to load module 'traced': LUA ERROR:\n"
                                     "/traced/traced.qvmod:5:[@onLoad]:1: failed in the load code\n"
                                     "stack traceback:"));
    EXPECT_THAT(lines[0], HasSubstr("\n\t/traced/traced.qvmod:5:[@onLoad]:1: in main chunk"));
}

TEST_F(ModuleTest, ASandboxedModulesGlobalsStayOutOfTheGlobalTable)
{
    loadAsGlobal("sandy");
    // rawget skips metatables, so a fallback lookup on _G cannot hide or fake a value. The
    // module's secret is 42, and the sum of 84 below means that the load code saw the same 42.
    EXPECT_EQ(evalString("tostring(rawget(_G, 'secret')) .. ' ' .. tostring(rawget(_G, 'onLoadSaw'))"), "nil nil");
    // the load code ran in the sandbox too
    EXPECT_EQ(evalString("sandy:getSandbox().secret + sandy:getSandbox().onLoadSaw"), "84");
    EXPECT_EQ(evalString("tostring(package.loaded.sandy == sandy:getSandbox())"), "true");
    EXPECT_EQ(evalString("tostring(require('sandy') == sandy:getSandbox())"), "true");
    // the module's functions keep reading their sandbox
    run("secret = 'global'");
    // The global of the same name was set just before, so 42 can only come from the sandbox.
    EXPECT_EQ(evalString("sandy:getSandbox().getSecret()"), "42");
    // chunks compiled after the load write to the real globals again
    EXPECT_TRUE(chunksWriteTheGlobalTable());
}

TEST_F(ModuleTest, UnloadEmptiesTheSandboxAndForgetsThePackage)
{
    const ModulePtr sandy = loadAsGlobal("sandy");
    // Holding the table itself in a global lets the test see that unloading empties this very
    // table, not merely that the module gets a new one.
    run("box = sandy:getSandbox()");
    sandy->unload();
    EXPECT_FALSE(sandy->isLoaded());
    // the unload code ran in the sandbox while it was still full
    EXPECT_EQ(evalString("unloadSaw"), "42");
    // next returns nil only for a table without entries, so one call proves that nothing is left
    // in it.
    EXPECT_EQ(evalString("tostring(next(box)) .. ' ' .. type(package.loaded.sandy)"), "nil nil");
    // With the package entry gone, require has to search for the module again and raises an error,
    // which pcall turns into false.
    EXPECT_EQ(evalString("tostring(pcall(require, 'sandy'))"), "false");
}

// Without sandboxing the script's writes go to _G, yet package.loaded still receives the module's
// sandbox table, which stays empty.
TEST_F(ModuleTest, APlainModuleWritesTheRealGlobalsAndKeepsAnEmptySandbox)
{
    loadAsGlobal("plain");
    EXPECT_EQ(evalString("rawget(_G, 'plainGlobal')"), "written by plain");
    EXPECT_EQ(
        evalString(
            "tostring(package.loaded.plain == plain:getSandbox()) .. ' ' .. tostring(next(package.loaded.plain))"),
        "true nil");
}

TEST_F(ModuleTest, AFailedSandboxedLoadRestoresTheGlobalEnvironment)
{
    const ModulePtr leaky = module("leaky");
    EXPECT_FALSE(leaky->load());
    const std::vector<std::string> lines = linesSinceDiscovery();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_THAT(lines[0], StartsWith("ERROR: Unable to load module 'leaky': LUA ERROR:\n"
                                     "/leaky/leaky.lua:2: leaky fails after writing"));

    // The script fails on its second line while the sandbox is the environment for writes. If the
    // failure path did not restore it, later unrelated chunks would write into leaky's table.
    EXPECT_TRUE(chunksWriteTheGlobalTable());
    // what the script did before it failed stays
    setGlobalObject("leaky", leaky);
    // A failed load does not roll back the sandbox, but it registers no package, so require cannot
    // pick up a half-run module.
    EXPECT_EQ(evalString("tostring(leaky:getSandbox().leaked) .. ' ' .. type(package.loaded.leaky)"), "1 nil");
}

TEST_F(ModuleTest, AFailingUnloadCodeStillUnloads)
{
    const ModulePtr stubborn = loadAsGlobal("stubborn");
    run("box = stubborn:getSandbox()");
    EXPECT_EQ(evalString("tostring(box.kept)"), "true");

    // The error of the unload code is logged and goes no further. The cleanup after it still has
    // to happen, as the checks below show.
    stubborn->unload();
    EXPECT_FALSE(stubborn->isLoaded());
    const std::vector<std::string> lines = linesSinceDiscovery();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_THAT(lines[0], StartsWith("ERROR: Unable to unload module 'stubborn': LUA ERROR:\n"
                                     "/stubborn/stubborn.qvmod:5:[@onUnload]:1: refuses to unload"));
    EXPECT_EQ(evalString("tostring(next(box)) .. ' ' .. type(package.loaded.stubborn)"), "nil nil");
    EXPECT_TRUE(chunksWriteTheGlobalTable());
}

TEST_F(ModuleTest, LoadLaterModulesFollowAndMissingOnesAreReported)
{
    // A missing load-later module is logged but does not fail the load, unlike a missing
    // dependency. The trail shows the follower running after the leader.
    EXPECT_TRUE(module("leader")->load());
    EXPECT_EQ(trail(), "leader follower ");
    EXPECT_TRUE(module("follower")->isLoaded());
    EXPECT_THAT(linesSinceDiscovery(), ElementsAre("ERROR: Unable to find module 'ghost' required by 'leader'"));
}

TEST_F(ModuleTest, ADependedOnModuleCannotBeUnloadedOrReloaded)
{
    // Loading beta also loads alpha, which makes alpha a module that a loaded one depends on. That
    // blocks both its unload and its reload.
    ASSERT_TRUE(module("beta")->load());
    struct Case {
        const char* name;
        bool dependent;
        bool canUnload;
        bool canReload;
    } cases[] = {
        {"alpha", true, false, false},
        {"beta", false, true, true},
        // not loaded: nothing to unload, but it could be reloaded
        {"gamma", false, false, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(module(c.name)->isDependent(), c.dependent) << c.name;
        EXPECT_EQ(module(c.name)->canUnload(), c.canUnload) << c.name;
        EXPECT_EQ(module(c.name)->canReload(), c.canReload) << c.name;
    }
    // Being loaded is not enough: a module whose descriptor says it is not reloadable can be
    // neither unloaded nor reloaded.
    ASSERT_TRUE(module("fixed")->load());
    EXPECT_FALSE(module("fixed")->canUnload());
    EXPECT_FALSE(module("fixed")->canReload());
}

TEST_F(ModuleTest, ReloadUnloadsThenLoads)
{
    ASSERT_TRUE(module("alpha")->load());
    EXPECT_TRUE(module("alpha")->reload());
    // The unload mark between the two names shows that a reload runs the unload code before the
    // load code.
    EXPECT_EQ(trail(), "alpha -alpha alpha ");
    EXPECT_TRUE(module("alpha")->isLoaded());
}

TEST_F(ModuleTest, WithoutTheScriptEngineNoModuleCanBeMade)
{
    g_modules.clear();
    g_lua.terminate();
    // Discovery reports this by returning null and logging a line, so the caller gets no
    // exception.
    EXPECT_EQ(g_modules.discoverModule("/alpha/alpha.qvmod"), nullptr);
    EXPECT_THAT(linesSinceDiscovery(), ElementsAre("ERROR: Unable to discover module from file '/alpha/alpha.qvmod': "
                                                   "the script engine is not running"));
    // The engine is a global shared beyond this test, so it is started again before the test ends.
    g_lua.init();
}

} // namespace
