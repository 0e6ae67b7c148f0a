/*
 * Checks the g_app functions that scripts see: Lua snippets go through the fixture's run and
 * evalString, and the results are compared as strings or with the C++ side.
 */
#include "foundation/ApplicationIdentity.h"
#include "support/FrameworkApiFixture.h"
#include "ui/GraphicalApplication.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace
{

using ApplicationApiTest = FrameworkApiFixture;

TEST_F(ApplicationApiTest, ExitTellsTheScriptsFirstThenStops)
{
    // The table records the order of events: the callback must still see isStopping() as false,
    // and only the line after exit() sees true.
    run("order = {} "
        "g_app.onExit = function() order[#order + 1] = 'onExit ' .. tostring(g_app.isStopping()) end "
        "g_app.exit() order[#order + 1] = 'after ' .. tostring(g_app.isStopping())");
    EXPECT_EQ(evalString("table.concat(order, ', ')"), "onExit false, after true");
}

TEST_F(ApplicationApiTest, NamesSetByScriptsAreWhatTheLowerLayersRead)
{
    run("g_app.setName('Named') g_app.setCompactName('Compact') g_app.setVersion('1.2')");
    // Read in C++ directly, which shows that the script's setter reached the shared identity
    // object.
    EXPECT_EQ(g_appIdentity.getName(), "Named");
    EXPECT_EQ(g_appIdentity.getCompactName(), "Compact");
    EXPECT_EQ(evalString("g_app.getName() .. '/' .. g_app.getCompactName() .. '/' .. g_app.getVersion()"),
              "Named/Compact/1.2");
}

TEST_F(ApplicationApiTest, PaneLimitsAreClampedAndReadBack)
{
    // One value above the range and one below it, so both limits show: 5000 becomes 1000 and -3
    // becomes 0.
    run("g_app.setBackgroundPaneMaxFps(5000) g_app.setForegroundPaneMaxFps(-3)");
    EXPECT_EQ(evalString("g_app.getBackgroundPaneMaxFps() .. ' ' .. g_app.getForegroundPaneMaxFps()"), "1000 0");
    EXPECT_EQ(evalString("tostring(g_app.isOnInputEvent()) .. ' ' .. tostring(g_app.isRunning())"), "false false");
}

TEST_F(ApplicationApiTest, TellsThePlatformAndTheBuild)
{
    // Ties this test to a 64-bit Linux build.
    EXPECT_EQ(evalString("g_app.getOs() .. ' ' .. g_app.getBuildArch()"), "linux x86_64");
    // the compiler's date: three-letter month, the day right-aligned in two characters, the year
    const std::string date = evalString("g_app.getBuildDate()");
    // Has to stop the test here, as the checks below index up to 10.
    ASSERT_EQ(date.size(), 11u) << date;
    EXPECT_TRUE(std::isupper(date[0]) && std::islower(date[1]) && std::islower(date[2])) << date;
    EXPECT_TRUE(date[3] == ' ' && (date[4] == ' ' || std::isdigit(date[4])) && std::isdigit(date[5])) << date;
    EXPECT_TRUE(date[6] == ' ' && std::isdigit(date[7]) && std::isdigit(date[10])) << date;
    EXPECT_FALSE(evalString("g_app.getBuildCompiler()").empty());
    EXPECT_EQ(evalString("g_app.getStartupOptions()"), "");
}

} // namespace
