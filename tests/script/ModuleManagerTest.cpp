/*
 * Checks how the module manager discovers, orders, loads, unloads and reloads the modules that
 * ModuleFixture mounts for each test. The module scripts add their name to the global trail when
 * loaded and the name with a minus sign when unloaded, so one string proves both what ran and in
 * which order. The manager's own list and the logged lines show the rest.
 */
#include "script/ModuleFixture.h"

#include <gmock/gmock.h>

#include <iostream>
#include <string>
#include <vector>

namespace
{

using testing::ElementsAre;
using testing::StartsWith;

using ModuleManagerTest = ModuleFixture;

TEST_F(ModuleManagerTest, DiscoveryFindsDescriptorsOneDirectoryBelowTheRootInListingOrder)
{
    EXPECT_THAT(moduleOrder(),
                ElementsAre("alpha", "beta", "broken", "fixed", "follower", "gamma", "hub", "leader", "leaky", "needy",
                            "orphan", "ping", "plain", "pong", "sandy", "selfish", "stubborn", "traced"));
    EXPECT_EQ(g_modules.getModule("hidden"), nullptr);
}

TEST_F(ModuleManagerTest, UnreadableDescriptorsAreReportedAndSkipped)
{
    // Must hold before the two entries are indexed below.
    ASSERT_EQ(discoveryLines.size(), 2u);
    EXPECT_THAT(discoveryLines[0], StartsWith("ERROR: Unable to discover module from file '/badprio/badprio.qvmod': "
                                              "QVML error in '/badprio/badprio.qvmod:4': failed to cast"));
    EXPECT_EQ(discoveryLines[1], "ERROR: Unable to discover module from file '/junk/junk.qvmod': QVML error in "
                                 "'/junk/junk.qvmod:1': child node with tag 'name' not found");
    EXPECT_EQ(g_modules.getModule("badprio"), nullptr);
    EXPECT_EQ(g_modules.discoverModule("/nothere/nothere.qvmod"), nullptr);
    EXPECT_THAT(linesSinceDiscovery(),
                ElementsAre(StartsWith("ERROR: Unable to discover module from file '/nothere/nothere.qvmod': ")));
}

// The limit is inclusive: beta stays out at 999 and comes in at 1000. Modules already loaded are
// not run again, so each call only adds to the trail.
TEST_F(ModuleManagerTest, AutoLoadGoesByPriorityUpToTheLimit)
{
    g_modules.autoLoadModules(999);
    EXPECT_EQ(trail(), "alpha ");
    EXPECT_FALSE(module("beta")->isLoaded());
    g_modules.autoLoadModules(1000);
    EXPECT_EQ(trail(), "alpha beta ");
    g_modules.autoLoadModules(9999);
    EXPECT_EQ(trail(), "alpha beta gamma ");
    // its descriptor failed half-way: it is neither known nor loaded
    EXPECT_EQ(g_modules.getModule("badprio"), nullptr);
}

// A second discovery must keep the same Module object, or its loaded state would be lost and alpha
// would run twice.
TEST_F(ModuleManagerTest, DiscoveringAgainKeepsWhatIsLoaded)
{
    ASSERT_TRUE(module("alpha")->load());
    const ModulePtr alpha = module("alpha");
    g_modules.discoverModules();
    EXPECT_EQ(module("alpha"), alpha);
    EXPECT_TRUE(alpha->isLoaded());
    g_modules.autoLoadModules(999);
    EXPECT_EQ(trail(), "alpha ");
}

// Loading moves a module to the front, so beta stands before alpha, followed by the first module
// never loaded.
TEST_F(ModuleManagerTest, LoadedModulesComeFirstMostRecentFirst)
{
    ASSERT_TRUE(module("alpha")->load());
    ASSERT_TRUE(module("beta")->load());
    std::vector<std::string> order = moduleOrder();
    ASSERT_GE(order.size(), 3u);
    EXPECT_THAT(std::vector<std::string>(order.begin(), order.begin() + 3), ElementsAre("beta", "alpha", "broken"));

    g_modules.unloadModules();
    EXPECT_EQ(trail(), "alpha beta -beta -alpha ");
    // unloaded ones go to the back in the order they were unloaded
    order = moduleOrder();
    EXPECT_THAT(std::vector<std::string>(order.end() - 2, order.end()), ElementsAre("beta", "alpha"));
    for (const ModulePtr& m : g_modules.getModules())
        EXPECT_FALSE(m->isLoaded()) << m->getName();
}

// Beta depends on alpha, so alpha is loaded before it and unloaded after it, both times.
TEST_F(ModuleManagerTest, ReloadUnloadsLeavesFirstAndLoadsDependenciesFirst)
{
    ASSERT_TRUE(module("beta")->load());
    ASSERT_TRUE(module("fixed")->load());
    g_modules.reloadModules();
    // fixed is not reloadable: neither unloaded nor loaded again
    EXPECT_EQ(trail(), "alpha beta fixed -beta -alpha alpha beta ");
    for (const char* name : {"alpha", "beta", "fixed"})
        EXPECT_TRUE(module(name)->isLoaded()) << name;
}

// The fixture clears again in TearDown, so clearing an empty manager has to work too.
TEST_F(ModuleManagerTest, ClearForgetsEveryModule)
{
    g_modules.clear();
    EXPECT_TRUE(g_modules.getModules().empty());
    g_modules.autoLoadModules(9999);
    EXPECT_EQ(trail(), "");
}

// The trail shows that alpha, which beta depends on, was loaded first.
TEST_F(ModuleManagerTest, EnsureModuleLoadedLoadsAKnownModule)
{
    g_modules.ensureModuleLoaded("beta");
    EXPECT_TRUE(module("beta")->isLoaded());
    EXPECT_EQ(trail(), "alpha beta ");
}

// One name is unknown and the other is a known module that fails to load; both end the same way.
TEST_F(ModuleManagerTest, EnsureModuleLoadedEndsTheProgramForAMissingOrFailingModule)
{
    // In this style the child process runs the test again from the start, fixture included,
    // instead of continuing from a bare fork.
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    for (const char* name : {"nowhere", "broken"}) {
        // Only the child process exits, so the loop goes on to the second name.
        EXPECT_EXIT(
            {
                // the logger writes to the standard output; the death test reads the error stream
                std::cout.rdbuf(std::cerr.rdbuf());
                g_modules.ensureModuleLoaded(name);
            },
            testing::ExitedWithCode(255), stdext::format("FATAL ERROR: Unable to load '%s' module", name))
            << name;
    }
}

} // namespace
