#include "support/CaseNames.h"
#include "support/RunProgram.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{

// The program itself, started in a scratch work directory on the X server the tests run under.
// Every script here ends the program within its first frames; a program that hangs anyway is
// ended after a minute.
class Quorvane : public testing::Test
{
protected:
    std::string start(const std::vector<std::string>& options) { return startIn(dir.path(), options); }
    std::string startIn(const std::string& workDir, const std::vector<std::string>& options)
    {
        // a sanitizer build's leak check unwinds fully, so the GL driver's own leaks meet their
        // suppressions
        const char* lsan = std::getenv("LSAN_OPTIONS");
        std::vector<std::string> args = {"env",
                                         "LSAN_OPTIONS=" + std::string(lsan ? lsan : "") + ":fast_unwind_on_malloc=0",
                                         "timeout", "60", QRV_QUORVANE};
        args.insert(args.end(), options.begin(), options.end());
        return runProgram(args, exitCode, workDir);
    }
    // init.lua that runs what it is given, then leaves at the first frame
    void writeInit(const std::string& code)
    {
        dir.write("init.lua", code + "\ng_app.onRun = function() g_app.exit() end\n");
    }
    static std::vector<std::string> lines(const std::string& output)
    {
        std::vector<std::string> result;
        std::istringstream in(output);
        for (std::string line; std::getline(in, line);)
            result.push_back(line);
        return result;
    }
    static bool hasLine(const std::string& output, const std::string& line)
    {
        for (const std::string& candidate : lines(output))
            if (candidate == line) return true;
        return false;
    }
    std::string readFile(const std::string& name)
    {
        std::ifstream in(dir / name);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    ScratchDir dir;
    int exitCode = -1;
};

struct Startup {
    std::vector<std::string> options;
    const char* logged;
};

class QuorvaneStartup : public Quorvane, public testing::WithParamInterface<Startup>
{
};

TEST_P(QuorvaneStartup, LogsItsOptionsWithSecretsMasked)
{
    writeInit("print('options: [' .. g_app.getStartupOptions() .. ']')");
    const std::string output = start(GetParam().options);
    EXPECT_EQ(exitCode, 0) << output;
    std::string raw;
    for (const std::string& option : GetParam().options)
        raw += " " + option;
    EXPECT_TRUE(hasLine(output, "options: [" + raw + "]")) << output;
    if (GetParam().logged) {
        EXPECT_TRUE(hasLine(output, GetParam().logged)) << output;
    } else {
        EXPECT_EQ(output.find("Startup options:"), std::string::npos) << output;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Quorvane, QuorvaneStartup,
    testing::Values(Startup{{"--alpha", "b c"}, "Startup options:  --alpha b c"}, Startup{{}, nullptr},
                    Startup{{"--password=x", "--user", "bob"}, "Startup options:  --password=*** --user bob"},
                    Startup{{"--token", "abc"}, "Startup options:  --token ***"}),
    caseNamesBy([](const Startup& s) { return s.options; }));

TEST_F(Quorvane, KeepsTheSecretOutOfTheLogHistory)
{
    writeInit("seen = {} held = function(level, text) seen[#seen + 1] = text end "
              "g_logger.setOnLog(held) g_logger.fireOldMessages() "
              "for _, text in ipairs(seen) do print('history: ' .. text) end");
    const std::string output = start({"--password=x"});
    EXPECT_EQ(exitCode, 0) << output;
    EXPECT_TRUE(hasLine(output, "history: Startup options:  --password=***")) << output;
    EXPECT_EQ(output.find("--password=x"), std::string::npos) << output;
}

TEST_F(Quorvane, StopsInOrderAndSavesTheSettings)
{
    dir.write("settings.qvml", "greeting: old\n");
    dir.write("init.lua",
              "g_resources.setWriteDir(g_resources.getWorkDir()) "
              "g_configs.loadSettings('/settings.qvml'):setValue('greeting', 'hello') "
              "print('protected: ' .. g_crypt.decrypt(g_crypt.encrypt('kept'))) "
              "runs = 0 g_app.onRun = function() runs = runs + 1 print('run ' .. runs) g_app.exit() end "
              "g_app.onExit = function() print('exit') end "
              "g_app.onTerminate = function() print('terminate, running ' .. tostring(g_app.isRunning())) end");
    const std::string output = start({});
    EXPECT_EQ(exitCode, 0) << output;
    EXPECT_TRUE(hasLine(output, "protected: kept")) << output;
    const std::vector<std::string> all = lines(output);
    std::vector<std::string> events;
    for (const std::string& line : all)
        if (line.starts_with("run ") || line == "exit" || line.starts_with("terminate")) events.push_back(line);
    EXPECT_EQ(events, (std::vector<std::string>{"run 1", "exit", "terminate, running false"})) << output;
    EXPECT_NE(readFile("settings.qvml").find("hello"), std::string::npos) << readFile("settings.qvml");
}

// the sample work directory the build assembles, started as the run command starts it
TEST_F(Quorvane, RunsTheSampleWithItsModuleAndLeavesWhenItsOptionSays)
{
    const std::string output = startIn(QRV_BINARY_DIR "/data", {"--exit-after", "1"});
    EXPECT_EQ(exitCode, 0) << output;
    EXPECT_TRUE(hasLine(output, "Sample module loaded: Escape leaves")) << output;
    for (const std::string& line : lines(output))
        EXPECT_FALSE(line.starts_with("ERROR") || line.starts_with("WARNING")) << line;
}

TEST_F(Quorvane, WithoutInitLuaEndsBeforeTheLoop)
{
    const std::string output = start({});
    EXPECT_EQ(exitCode, 255) << output;
    EXPECT_TRUE(hasLine(output, "FATAL ERROR: Unable to find work directory, the application cannot be initialized."))
        << output;
}

TEST_F(Quorvane, ASyntaxErrorInInitLuaIsFatal)
{
    dir.write("init.lua", "g_app.onRun = function() print('run') end\nthis is not lua\n");
    const std::string output = start({});
    EXPECT_EQ(exitCode, 255) << output;
    EXPECT_TRUE(hasLine(output, "FATAL ERROR: Unable to run script init.lua!")) << output;
    EXPECT_FALSE(hasLine(output, "run")) << output;
}

// What scripts see is exactly the framework's names: the audit script compares every table with
// the list it is given and errors out, naming table and name, on any difference.
TEST_F(Quorvane, ScriptsSeeExactlyTheFrameworkNames)
{
    for (const char* name : {"framework-names.lua", "audit.lua"}) {
        std::ifstream in(std::string(QRV_TEST_DATA_DIR) + "/api/" + name);
        std::ostringstream text;
        text << in.rdbuf();
        ASSERT_FALSE(text.str().empty()) << name;
        dir.write(name == std::string("audit.lua") ? "init.lua" : name, text.str());
    }
    const std::string output = start({});
    EXPECT_EQ(exitCode, 0) << output;
    EXPECT_TRUE(hasLine(output, "framework names: 669 in 12 globals, 17 singletons and 26 classes")) << output;
}

} // namespace
