#include "support/CaseNames.h"
#include "support/GameServerProcess.h"
#include "support/RunProgram.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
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
    std::string start(const std::vector<std::string>& options, bool leakChecked = true)
    {
        return startIn(dir.path(), options, leakChecked);
    }
    std::string startIn(const std::string& workDir, const std::vector<std::string>& options, bool leakChecked = true)
    {
        return runProgram(command(options, leakChecked), exitCode, workDir);
    }
    // the program with its options under env (with `environment` first) and timeout, which kills
    // a program that does not end on its signal
    std::vector<std::string> command(const std::vector<std::string>& options, bool leakChecked = true) const
    {
        // A sanitizer build's leak check unwinds fully, so the GL driver's own leaks meet their
        // suppressions. That unwind on every allocation makes a script that allocates by the
        // million take minutes, and can deadlock against the driver's shader compiler in a program
        // that draws for a while: such runs go without the leak check, which the class tests make.
        const char* lsan = std::getenv("LSAN_OPTIONS");
        const char* asan = std::getenv("ASAN_OPTIONS");
        std::vector<std::string> args = {"env"};
        args.insert(args.end(), environment.begin(), environment.end());
        args.push_back(leakChecked ? "LSAN_OPTIONS=" + std::string(lsan ? lsan : "") + ":fast_unwind_on_malloc=0"
                                   : "ASAN_OPTIONS=" + std::string(asan ? asan : "") + ":detect_leaks=0");
        args.insert(args.end(), {"timeout", "-k", "5", "60", QRV_QUORVANE});
        args.insert(args.end(), options.begin(), options.end());
        return args;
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
    static bool hasLineStartingWith(const std::string& output, const std::string& start)
    {
        for (const std::string& candidate : lines(output))
            if (candidate.starts_with(start)) return true;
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
    // arguments of env before the program: "-u NAME", "NAME=value"
    std::vector<std::string> environment;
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

// The start script logs into the fake game server and leaves once the game has started: the
// scripts' termination callback still finds the session online, and the game layer stops after
// it without a fault.
TEST_F(Quorvane, LogsIntoAGameServerAndLeavesOnline)
{
    dir.write("scenario.json", R"({"profile": 860,
 "account": {"name": "40123", "password": "s3cret", "character": "Hero"},
 "player": {"player_id": 268435457},
 "limits": {"run_seconds": 60, "connections": 1, "read_seconds": 50, "ping_seconds": 0},
 "entry": [{"message": "player_state", "states": 1}],
 "steps": [{"expect": 160}]})");
    GameServerProcess server;
    ASSERT_TRUE(server.start(QRV_SOURCE_DIR, dir.path() + "/scenario.json", dir.path() + "/server.info"))
        << server.output();
    // no exit at the first frame: the game's start ends the program
    dir.write(
        "init.lua",
        "g_crypt.rsaSetPublicKey('" + server.info("rsa_n") + "', '" + server.info("rsa_e") +
            "') "
            "g_game.setProtocolVersion(860) g_game.setClientVersion(860) "
            "function g_game.onGameStart() print('started, online ' .. tostring(g_game.isOnline())) g_app.exit() end "
            "function g_game.onLoginError(error) print('login error ' .. error) g_app.exit() end "
            "g_app.onTerminate = function() print('terminate, online ' .. tostring(g_game.isOnline())) end "
            "g_dispatcher.scheduleEvent(function() print('no game within the time') g_app.exit() end, 30000) "
            "g_game.loginWorld('40123', 's3cret', 'World', '" +
            server.info("host") + "', " + server.info("port") + ", 'Hero')");
    const std::string output = start({});
    EXPECT_EQ(exitCode, 0) << output;
    EXPECT_TRUE(hasLine(output, "started, online true")) << output;
    EXPECT_TRUE(hasLine(output, "terminate, online true")) << output;
    // the scratch work directory has no fonts: the player's name font is all that is missing
    for (const std::string& line : lines(output)) {
        if (line == "ERROR: font 'verdana-11px-rounded' not found") continue;
        EXPECT_FALSE(line.starts_with("ERROR") || line.starts_with("WARNING")) << line;
    }
    // the fight modes the game start sends reached the server, which the program's end closed
    EXPECT_EQ(server.waitForExit(), 0) << server.output();
}

struct BackendChoice {
    const char* name;
    std::vector<std::string> environment;
    int exitCode;
    // the starts of lines the program prints
    std::vector<std::string> printed;
};

class QuorvaneBackends : public Quorvane, public testing::WithParamInterface<BackendChoice>
{
};

// The program picks its backends at start-up: SDL's window, whose GL context the graphics come up
// on, unless QRV_WINDOW=null asks for the scripted one, which has none; and OpenAL's sound, whose
// own backend list ALSOFT_DRIVERS gives (the tests' environment names its null backend).
TEST_P(QuorvaneBackends, AreTheProgramsOwn)
{
    writeInit("print('audio ' .. tostring(g_sounds.isAudioEnabled()))");
    environment = GetParam().environment;
    const std::string output = start({});
    EXPECT_EQ(exitCode, GetParam().exitCode) << output;
    for (const std::string& start : GetParam().printed)
        EXPECT_TRUE(hasLineStartingWith(output, start)) << start << "\n" << output;
}

INSTANTIATE_TEST_SUITE_P(
    Quorvane, QuorvaneBackends,
    testing::Values(BackendChoice{"SdlAndOpenAl", {}, 0, {"GPU llvmpipe", "audio true"}},
                    BackendChoice{"TheScriptedWindow",
                                  {"QRV_WINDOW=null"},
                                  255,
                                  {"FATAL ERROR: Unable to init GLEW: Missing GL version"}},
                    BackendChoice{"OpenAlWithoutADevice",
                                  {"ALSOFT_DRIVERS=nosuchdriver"},
                                  0,
                                  {"GPU llvmpipe", "ERROR: unable to open audio device", "audio false"}}),
    [](const testing::TestParamInfo<BackendChoice>& info) { return std::string(info.param.name); });

// the sample work directory the build assembles, started as the run command starts it but with
// no server: its login window waits, and its settings go to a scratch home
TEST_F(Quorvane, RunsTheSampleWithItsModuleAndLeavesWhenItsOptionSays)
{
    environment = {"HOME=" + dir.path()};
    const std::string output = startIn(QRV_BINARY_DIR "/data", {"--exit-after", "1"});
    EXPECT_EQ(exitCode, 0) << output;
    EXPECT_TRUE(hasLine(output, "Login window shown: Escape leaves")) << output;
    // the scratch work directory has no fonts: the player's name font is all that is missing
    for (const std::string& line : lines(output)) {
        if (line == "ERROR: font 'verdana-11px-rounded' not found") continue;
        EXPECT_FALSE(line.starts_with("ERROR") || line.starts_with("WARNING")) << line;
    }
}

// A delay past what the dispatcher schedules (2^31 - 1 ms) would wrap and end the sample at once:
// it is refused, and the sample runs until it is told to close.
TEST_F(Quorvane, TheSampleRefusesAnExitAfterItCannotSchedule)
{
    environment = {"HOME=" + dir.path()};
    for (const std::string seconds : {"2147484", "4294968"}) {
        const StartedProgram program = startProgram(command({"--exit-after", seconds}, false), QRV_BINARY_DIR "/data");
        ASSERT_GT(program.pid, 0);
        const std::string refusal = "WARNING: --exit-after " + seconds +
                                    " refused: at most 2147483 seconds, the sample runs until it is closed";
        std::string output;
        char buffer[4096];
        bool refused = false;
        for (ssize_t n; !refused && (n = ::read(program.output, buffer, sizeof(buffer))) > 0;) {
            output.append(buffer, static_cast<std::size_t>(n));
            refused = hasLine(output, refusal);
        }
        EXPECT_TRUE(refused) << output;
        ::kill(program.pid, SIGTERM);
        for (ssize_t n; (n = ::read(program.output, buffer, sizeof(buffer))) > 0;)
            output.append(buffer, static_cast<std::size_t>(n));
        ::close(program.output);
        int status = 0;
        ASSERT_EQ(::waitpid(program.pid, &status, 0), program.pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
    }
}

struct Hostile {
    const char* name;
    const char* script;
    std::vector<const char*> lines;
    bool leakChecked = true;
};

class QuorvaneHostile : public Quorvane, public testing::WithParamInterface<Hostile>
{
};

// A work directory that works against the program: each attempt is refused with a short log line
// and the program stays up until its script lets it go.
TEST_P(QuorvaneHostile, IsRefusedWithALogLineAndTheProgramStaysUp)
{
    writeInit(GetParam().script);
    const std::string output = start({}, GetParam().leakChecked);
    EXPECT_EQ(exitCode, 0) << output.substr(0, 8192);
    for (const char* line : GetParam().lines)
        EXPECT_TRUE(hasLineStartingWith(output, line)) << line << "\n" << output.substr(0, 8192);
    EXPECT_LT(output.size(), 256u * 1024);
}

INSTANTIATE_TEST_SUITE_P(
    Quorvane, QuorvaneHostile,
    testing::Values(
        // every widget into the last one: those past the bound start chains of their own
        Hostile{"NestedWidgets",
                "local top = UIWidget.create() top:setParent(g_ui.getRootWidget()) "
                "local chains, last = {top}, top "
                "for i = 1, 100000 do "
                "  local w = UIWidget.create() w:setParent(last) "
                "  if not w:getParent() then chains[#chains + 1] = w end "
                "  last = w "
                "end "
                "top:hide() for _, chain in ipairs(chains) do chain:hide() chain:destroy() end "
                "print(#chains .. ' chains hidden and destroyed')",
                {"WARNING: attempt to add a widget more than 200 levels deep", "498 chains hidden and destroyed"},
                false},
        Hostile{"HugeImage",
                "local w = UIWidget.create() w:setParent(g_ui.getRootWidget()) "
                "local huge = string.rep('A', 10 * 1024 * 1024) "
                "print('inline: ' .. tostring(w:setImageSourceBase64(huge))) "
                "w:setImageSource(huge)",
                {"inline: false", "ERROR: Unable to load texture 'AAAA"}},
        Hostile{
            "NulInAName",
            "print('exists: ' .. tostring(g_resources.fileExists('init.lua\\0junk')))",
            {"ERROR: Unable to look up file 'init.lua\\x00junk': the name holds a NUL character", "exists: false"}}),
    [](const testing::TestParamInfo<Hostile>& info) { return info.param.name; });

TEST_F(Quorvane, WithoutInitLuaEndsBeforeTheLoop)
{
    const std::string output = start({});
    EXPECT_EQ(exitCode, 255) << output;
    EXPECT_TRUE(hasLine(output, "FATAL ERROR: Unable to find work directory, the application cannot be initialized."))
        << output;
    // the next line names where init.lua was looked for, the current directory first
    const std::vector<std::string> all = lines(output);
    const auto fatal =
        std::find_if(all.begin(), all.end(), [](const std::string& line) { return line.starts_with("FATAL"); });
    ASSERT_TRUE(fatal != all.end() && fatal + 1 != all.end()) << output;
    const std::string binDir = std::filesystem::path(QRV_QUORVANE).parent_path().string() + "/";
    EXPECT_EQ(fatal[1], "Searched for init.lua in: '" + dir.path() + "' '" + binDir + "' '" + binDir + "../' '" +
                            binDir + "../share/Vorlan Client/'")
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

// The children of a process's main thread, as the kernel lists them.
std::vector<pid_t> childrenOf(pid_t pid)
{
    const std::string id = std::to_string(pid);
    std::ifstream in("/proc/" + id + "/task/" + id + "/children");
    std::vector<pid_t> children;
    for (pid_t child; in >> child;)
        children.push_back(child);
    return children;
}

// Reads the rest of a program's output; false when a process still holds it open after the wait.
bool readToEnd(int output, std::string& text, int waitMillis)
{
    char buffer[4096];
    for (;;) {
        pollfd ready{output, POLLIN, 0};
        if (::poll(&ready, 1, waitMillis) <= 0) return false;
        const ssize_t n = ::read(output, buffer, sizeof(buffer));
        if (n <= 0) return true;
        text.append(buffer, static_cast<std::size_t>(n));
    }
}

bool fatalBoxShown()
{
    int code = -1;
    const std::string windows = runProgram({"xwininfo", "-root", "-tree"}, code);
    EXPECT_EQ(code, 0) << "xwininfo (x11-utils) must be installed: " << windows;
    return windows.find("\"FATAL ERROR\"") != std::string::npos;
}

// A user who started a work directory with a broken init.lua sees the box and stops the program
// (as timeout or Ctrl+C would): it ends with the fatal code and takes its box with it.
TEST_F(Quorvane, ASignalEndsTheProgramWhileItsFatalBoxIsUp)
{
    dir.write("init.lua", "this is not lua\n");
    // the box shows only where a user could click it away, as on the tests' X server
    // SDL forks the box's process; the sanitizer's allocator is not fork-safe, so a child forked
    // while a GL driver thread allocates inherits its lock held and hangs: the driver draws on
    // the program's own thread here
    environment = {"-u", "QRV_HEADLESS", "LP_NUM_THREADS=0"};
    const StartedProgram program = startProgram(command({}), dir.path());
    ASSERT_GT(program.pid, 0);
    std::string output;
    char buffer[4096];
    for (ssize_t n;
         output.find("FATAL ERROR") == std::string::npos && (n = ::read(program.output, buffer, sizeof(buffer))) > 0;)
        output.append(buffer, static_cast<std::size_t>(n));
    EXPECT_NE(output.find("/init.lua:1: "), std::string::npos) << output;

    // the box is another process: on a loaded machine under the sanitizer it can take many seconds
    bool shown = false;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    while (!shown && std::chrono::steady_clock::now() < giveUp)
        shown = fatalBoxShown();
    EXPECT_TRUE(shown) << output;
    // timeout's child is the program, whose child shows the box
    const std::vector<pid_t> programs = childrenOf(program.pid);
    ASSERT_EQ(programs.size(), 1u);
    const std::vector<pid_t> boxes = childrenOf(programs[0]);
    EXPECT_EQ(boxes.size(), 1u);
    ::kill(programs[0], SIGTERM);
    int status = 0;
    ASSERT_EQ(::waitpid(program.pid, &status, 0), program.pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 255) << "status " << status;
    // the box's process holds the output too: its end comes with the program's
    if (!readToEnd(program.output, output, 10000)) {
        ADD_FAILURE() << "the box outlived the program";
        for (const pid_t box : boxes)
            ::kill(box, SIGKILL);
        readToEnd(program.output, output, 10000);
    }
    ::close(program.output);
    EXPECT_TRUE(hasLine(output, "FATAL ERROR: Unable to run script init.lua!")) << output;
}

// Sizes that X cannot hold (65536 wraps to 0, 2^31 - 1 to 65535) are logged and brought into
// range; the window goes on drawing and the program leaves as it should.
TEST_F(Quorvane, SizesPastTheRangeAreLoggedAndTheWindowDrawsOn)
{
    dir.write("init.lua", "g_app.onRun = function() "
                          "  for _, size in ipairs({65536, 70000, 2147483647}) do "
                          "    g_window.setMinimumSize({width = 600, height = 480}) "
                          "    g_window.resize({width = size, height = size}) "
                          "    g_window.setMinimumSize({width = size, height = size}) "
                          "  end "
                          "  frames = 0 "
                          "  tick = function() frames = frames + 1 g_window.poll() "
                          "    print('frame ' .. frames .. ' ' .. g_window.getWidth() .. 'x' .. g_window.getHeight()) "
                          "    if frames == 3 then g_app.exit() else g_dispatcher.scheduleEvent(tick, 1) end end "
                          "  tick() "
                          "end\n");
    const std::string output = start({});
    EXPECT_EQ(exitCode, 0) << output;
    for (const char* size : {"65536x65536", "70000x70000", "2147483647x2147483647"}) {
        EXPECT_TRUE(hasLine(output, "WARNING: window size " + std::string(size) + " is out of range, using 7680x4320"))
            << output;
        EXPECT_TRUE(
            hasLine(output, "WARNING: minimum window size " + std::string(size) + " is out of range, using 7680x4320"))
            << output;
    }
    EXPECT_TRUE(hasLine(output, "frame 3 7680x4320")) << output;
}

// A newcomer who starts the client without X reads why before the failure it leads to.
struct NoDisplay {
    const char* name;
    std::vector<std::string> environment;
    const char* logged;
};

class QuorvaneWithoutDisplay : public Quorvane, public testing::WithParamInterface<NoDisplay>
{
};

TEST_P(QuorvaneWithoutDisplay, SaysSoBeforeItEnds)
{
    environment = GetParam().environment;
    writeInit("");
    const std::string output = start({});
    EXPECT_EQ(exitCode, 255) << output;
    const std::vector<std::string> all = lines(output);
    const auto said = std::find(all.begin(), all.end(), GetParam().logged);
    const auto fatal =
        std::find_if(all.begin(), all.end(), [](const std::string& line) { return line.starts_with("FATAL ERROR: "); });
    EXPECT_TRUE(said != all.end() && said < fatal) << output;
}

INSTANTIATE_TEST_SUITE_P(
    Quorvane, QuorvaneWithoutDisplay,
    testing::Values(NoDisplay{"Unset",
                              {"-u", "DISPLAY", "-u", "WAYLAND_DISPLAY"},
                              "ERROR: No display found (DISPLAY is not set): the client runs under X, or under "
                              "xvfb-run without a screen"},
                    NoDisplay{"Unusable",
                              {"-u", "WAYLAND_DISPLAY", "DISPLAY=:qrv"},
                              "ERROR: No display found (DISPLAY ':qrv' cannot be opened): the client runs under X, "
                              "or under xvfb-run without a screen"}),
    [](const testing::TestParamInfo<NoDisplay>& info) { return std::string(info.param.name); });

// What scripts see is exactly the framework's and the game's names: the audit script compares
// every table with the lists it is given and errors out, naming table and name, on any difference.
TEST_F(Quorvane, ScriptsSeeExactlyTheFrameworkAndGameNames)
{
    for (const char* name : {"framework-names.lua", "game-names.lua", "audit.lua"}) {
        std::ifstream in(std::string(QRV_TEST_DATA_DIR) + "/api/" + name);
        std::ostringstream text;
        text << in.rdbuf();
        ASSERT_FALSE(text.str().empty()) << name;
        dir.write(name == std::string("audit.lua") ? "init.lua" : name, text.str());
    }
    const std::string output = start({});
    EXPECT_EQ(exitCode, 0) << output;
    EXPECT_TRUE(hasLine(output, "framework names: 669 in 12 globals, 17 singletons and 26 classes")) << output;
    EXPECT_TRUE(hasLine(output, "game names: 704 in 5 globals, 9 singletons and 27 classes")) << output;
}

} // namespace
