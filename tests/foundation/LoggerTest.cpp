/*
 * Checks the path of a log line: it gets a prefix for its level, is printed, written to the log
 * file if one is set, kept in a bounded history and, if a callback is set, queued until poll hands
 * it over. Most tests use a fresh Logger with captured standard output and a Recorder as the
 * callback. Fatal lines end the process, so they run in the child of a death test and are judged
 * by its exit code and error stream. The last tests cover logging from a worker thread and the
 * library's error reporter.
 */
#include "foundation/Logger.h"
#include "foundation/AsyncDispatcher.h"
#include "foundation/stdext/report.h"
#include "support/CaseNames.h"
#include "support/LogCapture.h"
#include "support/ScratchDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{

// One delivered line. Equality looks at level and text alone, so expected lines pass 0 and an
// empty thread id for the parts that differ from run to run.
struct Line {
    Fw::LogLevel level;
    std::string text;
    int64 time;
    std::thread::id thread;

    bool operator==(const Line& other) const { return level == other.level && text == other.text; }
};

// Lets a failed comparison show the line in readable form.
std::ostream& operator<<(std::ostream& out, const Line& line)
{
    return out << line.level << " '" << line.text << "'";
}

// Collects what reaches an on-log callback.
struct Recorder {
    std::vector<Line> lines;
    Logger::OnLogCallback callback()
    {
        // The callback holds a pointer to this recorder, so the recorder must stay alive and in
        // place for as long as a logger may call it.
        return [this](Fw::LogLevel level, const std::string& text, int64 time) {
            lines.push_back({level, text, time, std::this_thread::get_id()});
        };
    }
};

// Reads the history by replaying it into a temporary callback. It leaves the logger without a
// callback, so one set earlier has to be set again afterwards.
std::vector<Line> historyOf(Logger& logger)
{
    Recorder recorder;
    logger.setOnLog(recorder.callback());
    logger.fireOldMessages();
    logger.setOnLog(nullptr);
    return recorder.lines;
}

// A fresh logger whose standard output is captured for the whole test.
class LoggerTest : public testing::Test
{
protected:
    void SetUp() override { testing::internal::CaptureStdout(); }
    void TearDown() override { testing::internal::GetCapturedStdout(); }
    // What was printed since the last call.
    static std::string printed()
    {
        // Captured text can be fetched only by ending the capture, so a new one is started at
        // once. TearDown relies on a capture being active.
        std::string text = testing::internal::GetCapturedStdout();
        testing::internal::CaptureStdout();
        return text;
    }
    Logger logger;
    Recorder recorder;
};

struct Prefixed {
    int level;
    const char* printed;
};

const Prefixed prefixed[] = {
    {Fw::LogInfo, "x"},
    {Fw::LogWarning, "WARNING: x"},
    {Fw::LogError, "ERROR: x"},
    // A script may pass any number: no prefix rather than a read past the table.
    {7, "x"},
    {-3, "x"},
};

class LoggerPrefix : public LoggerTest, public testing::WithParamInterface<Prefixed>
{
};

TEST_P(LoggerPrefix, PrintsAndKeepsThePrefixedLine)
{
    // The values 7 and -3 name no level, yet they must pass through to the history unchanged.
    const auto level = static_cast<Fw::LogLevel>(GetParam().level);
    logger.log(level, "x");
    EXPECT_EQ(printed(), std::string(GetParam().printed) + "\n");
    EXPECT_THAT(historyOf(logger), testing::ElementsAre(Line{level, GetParam().printed, 0, {}}));
}

INSTANTIATE_TEST_SUITE_P(Logger, LoggerPrefix, testing::ValuesIn(prefixed),
                         caseNamesBy([](const Prefixed& p) { return "level " + std::to_string(p.level); }));

// Debug lines must reach none of the outlets: the output, the queue behind poll and the history.
TEST_F(LoggerTest, DropsDebugLinesEverywhere)
{
    logger.setOnLog(recorder.callback());
    logger.debug("x");
    EXPECT_EQ(printed(), "");
    EXPECT_EQ(logger.poll(), 0u);
    logger.fireOldMessages();
    EXPECT_TRUE(recorder.lines.empty());
}

TEST_F(LoggerTest, HistoryKeepsTheLastThousandLines)
{
    for (int i = 0; i <= Logger::MaxHistory; ++i)
        logger.info("line " + std::to_string(i));
    const std::vector<Line> history = historyOf(logger);
    ASSERT_EQ(history.size(), 1000u);
    EXPECT_EQ(history.front().text, "line 1");
    EXPECT_EQ(history.back().text, "line 1000");
}

TEST_F(LoggerTest, CallbackGetsLinesOnlyAtPollInLoggingOrder)
{
    logger.setOnLog(recorder.callback());
    // The clock counts whole seconds, so the time of the line is checked against a range with both
    // ends included.
    const int64 before = std::time(nullptr);
    logger.info("one");
    logger.error("two");
    const int64 after = std::time(nullptr);
    EXPECT_TRUE(recorder.lines.empty());

    EXPECT_EQ(logger.poll(), 2u);
    EXPECT_THAT(recorder.lines,
                testing::ElementsAre(Line{Fw::LogInfo, "one", 0, {}}, Line{Fw::LogError, "ERROR: two", 0, {}}));
    EXPECT_GE(recorder.lines[0].time, before);
    EXPECT_LE(recorder.lines[0].time, after);
    // A delivered line leaves the queue, so a second poll finds nothing.
    EXPECT_EQ(logger.poll(), 0u);
    EXPECT_EQ(recorder.lines.size(), 2u);
}

TEST_F(LoggerTest, CallbackRemovedBeforePollIsNotCalled)
{
    logger.setOnLog(recorder.callback());
    logger.info("x");
    // The line was queued while a callback was set. With none left at poll time it has no
    // receiver, and that must not lead to a call of the old one.
    logger.setOnLog(nullptr);
    logger.poll();
    EXPECT_TRUE(recorder.lines.empty());
}

TEST_F(LoggerTest, PollDeliversToTheCallbackSetAtThatTime)
{
    Recorder later;
    logger.setOnLog(recorder.callback());
    logger.info("x");
    // The queue holds lines and not their receivers, so the later recorder gets a line logged
    // before it was set.
    logger.setOnLog(later.callback());
    logger.poll();
    EXPECT_TRUE(recorder.lines.empty());
    EXPECT_THAT(later.lines, testing::ElementsAre(Line{Fw::LogInfo, "x", 0, {}}));
}

TEST_F(LoggerTest, LinesLoggedWithoutCallbackAreNotQueued)
{
    // Without a callback the line goes to the history but not to the queue. A late listener has to
    // use fireOldMessages to see it.
    logger.info("early");
    logger.setOnLog(recorder.callback());
    EXPECT_EQ(logger.poll(), 0u);
    EXPECT_TRUE(recorder.lines.empty());
}

TEST_F(LoggerTest, LineLoggedByTheCallbackWaitsForTheNextPoll)
{
    std::vector<std::string> seen;
    logger.setOnLog([&](Fw::LogLevel, const std::string& text, int64) {
        seen.push_back(text);
        // The new line is queued while poll is delivering. It must not join the running batch, or
        // a callback that logs on each line would keep poll busy forever. That is why the first
        // poll returns 1.
        if (text == "first") logger.info("from callback");
    });
    logger.info("first");
    EXPECT_EQ(logger.poll(), 1u);
    EXPECT_THAT(seen, testing::ElementsAre("first"));
    EXPECT_EQ(logger.poll(), 1u);
    EXPECT_THAT(seen, testing::ElementsAre("first", "from callback"));
}

TEST_F(LoggerTest, CallbackThatPollsAgainTakesTheRestOnce)
{
    std::vector<std::string> seen;
    logger.setOnLog([&](Fw::LogLevel, const std::string& text, int64) {
        seen.push_back(text);
        // The inner poll takes two and three while the outer one is still in its first delivery.
        // The outer one must then find nothing left, so it counts 1 and no line is delivered
        // twice.
        if (text == "one") logger.poll();
    });
    logger.info("one");
    logger.info("two");
    logger.info("three");
    EXPECT_EQ(logger.poll(), 1u);
    EXPECT_THAT(seen, testing::ElementsAre("one", "two", "three"));
    EXPECT_EQ(logger.poll(), 0u);
}

TEST_F(LoggerTest, FireOldMessagesReplaysTheHistoryAtOnce)
{
    logger.info("a");
    logger.warning("b");
    std::vector<std::string> seen;
    logger.setOnLog([&](Fw::LogLevel, const std::string& text, int64) {
        seen.push_back(text);
        // Each replayed line adds a new one to the history, so a replay that walked the live
        // history would not end.
        logger.info("replayed " + text);
    });
    logger.fireOldMessages();
    // Lines the callback logs go to the live history, not into the replay.
    EXPECT_THAT(seen, testing::ElementsAre("a", "WARNING: b"));
    const std::vector<Line> history = historyOf(logger);
    // The two original lines plus one logged for each of them during the replay. The callback used
    // by historyOf logs nothing, so reading does not add more.
    ASSERT_EQ(history.size(), 4u);
    EXPECT_EQ(history[3].text, "replayed WARNING: b");
}

// A function signature as the compiler spells it, or a plain name, and the output expected for it
// without the final newline.
struct Traced {
    const char* function;
    const char* printed;
};

// The return type, static and the parameter list are cut away, and the class name stays. A name
// without parentheses is kept whole, and an empty one leaves out the whole part after the message.
const Traced traced[] = {
    {"void Game::processContainerAddItem(int, const ItemPtr&, int)",
     "ERROR: unknown open container id 3\nat:\n\t[C++]: Game::processContainerAddItem"},
    {"poll", "ERROR: unknown open container id 3\nat:\n\t[C++]: poll"},
    {"static bool Protocol::xteaDecrypt(const InputMessagePtr&)",
     "ERROR: unknown open container id 3\nat:\n\t[C++]: Protocol::xteaDecrypt"},
    {"Module::load()", "ERROR: unknown open container id 3\nat:\n\t[C++]: Module::load"},
    {"", "ERROR: unknown open container id 3"},
};

class LoggerTraceback : public LoggerTest, public testing::WithParamInterface<Traced>
{
};

TEST_P(LoggerTraceback, EndsWithTheOperationNameCutFromItsSignature)
{
    logger.logWithTraceback(Fw::LogError, "unknown open container id 3", GetParam().function);
    EXPECT_EQ(printed(), std::string(GetParam().printed) + "\n");
}

INSTANTIATE_TEST_SUITE_P(Logger, LoggerTraceback, testing::ValuesIn(traced),
                         caseNamesBy([](const Traced& t) { return t.function; }));

// The script engine reports one fixed traceback and counts how often it was asked.
class ScriptTraceback : public LoggerTest
{
protected:
    void SetUp() override
    {
        // Starts the output capture that printed and TearDown depend on, so it must not be dropped
        // from the override.
        LoggerTest::SetUp();
        logger.setScriptTraceback([this] {
            ++asked;
            // The text brings its own leading newline, which separates it from the message.
            return std::string("\nstack traceback:\n\t[C]: in function 'f'");
        });
    }

    int asked = 0;
};

TEST_F(ScriptTraceback, ComesBetweenTheMessageAndTheNativePart)
{
    logger.logWithTraceback(Fw::LogWarning, "bad", "void UIWidget::setId(const std::string&)");
    EXPECT_EQ(printed(), "WARNING: bad\nstack traceback:\n\t[C]: in function 'f'\nat:\n\t[C++]: UIWidget::setId\n");
    EXPECT_EQ(asked, 1);
}

TEST_F(ScriptTraceback, IsNotAskedForAnEmptyName)
{
    // An empty name turns off both traceback parts, so the script engine is not even called.
    logger.logWithTraceback(Fw::LogWarning, "bad", "");
    EXPECT_EQ(printed(), "WARNING: bad\n");
    EXPECT_EQ(asked, 0);
}

TEST_F(ScriptTraceback, IsNotAskedFromAnotherThread)
{
    std::thread worker([&] { logger.logWithTraceback(Fw::LogWarning, "bad", "void Sound::load()"); });
    // Joining first makes it safe to read the counter and the output here. The native part still
    // appears, as it needs nothing from the script engine.
    worker.join();
    EXPECT_EQ(printed(), "WARNING: bad\nat:\n\t[C++]: Sound::load\n");
    EXPECT_EQ(asked, 0);
}

TEST_F(LoggerTest, LogFileIsAppendedAcrossRuns)
{
    ScratchDir dir;
    const std::string file = dir.write("qrv.log", "old line\n");
    logger.info("before the file");
    logger.setLogFile(file);
    logger.info("first run");
    {
        // Opens the file while the first logger still has it open, and must add to it rather than
        // truncate it.
        Logger secondRun;
        secondRun.setLogFile(file);
        secondRun.warning("second run");
    }
    // Both the line from before setLogFile and its absence matter here: the file does not get
    // earlier output. The first logger is still alive, so its line must be on disk without waiting
    // for a close.
    EXPECT_EQ(dir.read("qrv.log"), "old line\nfirst run\nWARNING: second run\n");
}

TEST_F(LoggerTest, UnopenableLogFileIsReportedAndTheOldOneKept)
{
    ScratchDir dir;
    const std::string bad = dir / "missing/bad.log";
    logger.setLogFile(dir / "good.log");
    // The directory does not exist, so opening fails. The error is logged as an ordinary line,
    // which puts it into the file that stays in use.
    logger.setLogFile(bad);
    logger.info("still logged");
    const std::string expected = "ERROR: Unable to save log to '" + bad + "'\nstill logged\n";
    EXPECT_EQ(printed(), expected);
    EXPECT_EQ(dir.read("good.log"), expected);
}

TEST_F(LoggerTest, SecondLogFileTakesOverFromTheFirst)
{
    ScratchDir dir;
    logger.setLogFile(dir / "first.log");
    logger.info("a");
    logger.setLogFile(dir / "second.log");
    logger.info("b");
    // Stays at one line, because b goes to the new file alone.
    EXPECT_EQ(dir.read("first.log"), "a\n");
    EXPECT_EQ(dir.read("second.log"), "b\n");
}

TEST_F(LoggerTest, LogFileNameIsUsedAsGivenBytes)
{
    ScratchDir dir;
    // The e is written as an escape because a plain e after the byte before it would be read as
    // another hex digit.
    const std::string name = "journ\xc3\xa9\x65.log";
    logger.setLogFile(dir / name);
    logger.info("x");
    EXPECT_EQ(dir.read(name), "x\n");
}

// The death test's child prints to the standard output; the matcher sees the error stream.
void fatalOnStderr(bool headless, const std::string& logFile = std::string())
{
    // From here on both streams end up in the error stream, which is the one the matcher reads.
    // This affects just the child process, as do the changes to the environment.
    dup2(STDERR_FILENO, STDOUT_FILENO);
    if (headless)
        setenv("QRV_HEADLESS", "1", 1);
    else
        unsetenv("QRV_HEADLESS");
    Logger logger;
    if (!logFile.empty()) logger.setLogFile(logFile);
    logger.setFatalErrorBox([](const std::string& message) { std::cerr << "box: " << message << std::endl; });
    // Does not come back: it ends the process, so nothing may be placed after it.
    logger.fatal("boom");
}

TEST(LoggerDeathTest, FatalPrintsAndExitsWithMinusOne)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The exit code of -1 is cut to its low 8 bits by the system, which gives 255. The box is
    // installed but must stay unused when headless.
    EXPECT_EXIT(fatalOnStderr(true), testing::ExitedWithCode(255),
                testing::AllOf(testing::HasSubstr("FATAL ERROR: boom\n"), testing::Not(testing::HasSubstr("box:"))));
}

TEST(LoggerDeathTest, FatalShowsTheBareMessageInTheBoxWhenNotHeadless)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The substring fixes the order too: the line is printed before the box opens, and the box
    // gets the message without its prefix.
    EXPECT_EXIT(fatalOnStderr(false), testing::ExitedWithCode(255),
                testing::HasSubstr("FATAL ERROR: boom\nbox: boom\n"));
}

// What the box shows after these lines: the fatal message, then the errors that led to it.
struct FatalCause {
    const char* name;
    std::function<void(Logger&)> before;
    const char* box;
};

// At most three errors are listed, so e1 is lost when e4 comes. An info line, a warning or a poll
// forgets the errors before it, while a dropped debug line does not. The errors appear without
// their prefix, after an empty line.
const FatalCause FatalCauses[] = {
    {"an error just before", [](Logger& l) { l.error("init.lua:2: '=' expected"); },
     "box: boom\n\ninit.lua:2: '=' expected\n"},
    {"the last errors, in order",
     [](Logger& l) {
         for (const char* e : {"e1", "e2", "e3", "e4"})
             l.error(e);
     },
     "box: boom\n\ne2\ne3\ne4\n"},
    {"an info line between",
     [](Logger& l) {
         l.error("old");
         l.info("later");
     },
     "box: boom\n"},
    {"a warning between",
     [](Logger& l) {
         l.error("old");
         l.warning("later");
         l.error("new");
     },
     "box: boom\n\nnew\n"},
    {"an error of an earlier poll",
     [](Logger& l) {
         l.error("old");
         l.poll();
     },
     "box: boom\n"},
    {"debug lines are nothing",
     [](Logger& l) {
         l.error("kept");
         l.debug("dropped");
     },
     "box: boom\n\nkept\n"},
};

void fatalAfter(const FatalCause& cause)
{
    dup2(STDERR_FILENO, STDOUT_FILENO);
    unsetenv("QRV_HEADLESS");
    Logger logger;
    logger.setFatalErrorBox([](const std::string& message) { std::cerr << "box: " << message << std::endl; });
    cause.before(logger);
    logger.fatal("boom");
}

TEST(LoggerDeathTest, TheBoxAddsTheErrorsJustBeforeTheFatalLine)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const FatalCause& cause : FatalCauses) {
        SCOPED_TRACE(cause.name);
        // Matching the end of the output also proves that nothing more was listed, as a substring
        // would miss an extra error after it.
        EXPECT_EXIT(fatalAfter(cause), testing::ExitedWithCode(255),
                    testing::AllOf(testing::HasSubstr("FATAL ERROR: boom\n"), testing::EndsWith(cause.box)));
    }
}

// A user who stops the program while the box waits ends it, with the code of the fatal end.
TEST(LoggerDeathTest, ASignalWhileTheBoxIsUpEndsTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A signal with its default effect would kill the process without an exit code, so 255 shows
    // that the program ended itself.
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        const auto stopped = [signal] {
            unsetenv("QRV_HEADLESS");
            Logger logger;
            logger.setFatalErrorBox([signal](const std::string&) {
                std::raise(signal);
                std::cerr << "the box stayed up" << std::endl;
                // The box must not return, because fatal would then exit with 255 anyway and the
                // test would pass without the signal having done anything.
                for (;;)
                    ::pause();
            });
            logger.fatal("boom");
        };
        EXPECT_EXIT(stopped(), testing::ExitedWithCode(255), testing::Not(testing::HasSubstr("stayed up")));
    }
}

// The line that ends the program is the one a user needs afterwards. The child is forked, not run
// again from the start, so that it writes into this test's directory.
TEST(LoggerDeathTest, FatalLineIsInTheLogFileBeforeTheEnd)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    ScratchDir dir;
    EXPECT_EXIT(fatalOnStderr(true, dir / "fatal.log"), testing::ExitedWithCode(255), testing::_);
    // Read after the child is gone: the line must have reached the file although the process ended
    // inside fatal.
    EXPECT_EQ(dir.read("fatal.log"), "FATAL ERROR: boom\n");
}

TEST_F(LoggerTest, WorkerLinesAllReachTheCallbackOnTheMainThread)
{
    constexpr int count = 5000;
    logger.setOnLog(recorder.callback());
    AsyncDispatcher worker;
    worker.init();

    boost::shared_future<void> done = worker.schedule([&] {
        for (int i = 0; i < count; ++i)
            logger.warning("worker " + std::to_string(i));
    });
    // A lost line makes the loop run into this limit and the size check fail, instead of hanging
    // the test.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (recorder.lines.size() < count && std::chrono::steady_clock::now() < deadline) {
        // Polls while the worker is still logging, so queueing and delivery overlap.
        logger.poll();
        std::this_thread::yield();
    }
    // The task uses the logger and this function's variables by reference, so it must be finished
    // before they go away.
    done.wait();
    worker.terminate();

    ASSERT_EQ(recorder.lines.size(), static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        // Checking the index in the text covers order as well as loss and repetition.
        ASSERT_EQ(recorder.lines[i].text, "WARNING: worker " + std::to_string(i));
        ASSERT_EQ(recorder.lines[i].thread, std::this_thread::get_id());
    }
}

// The library's errors reach the application's logger, also after another logger came and went.
TEST(LoggerReporter, LibraryErrorsStillReachTheApplicationsLoggerAfterAnotherLoggerWent)
{
    {
        // Created and destroyed before the error is reported. Its end must not disconnect the
        // reporter from the application's logger.
        Logger other;
    }
    // Keeps the reported error out of the test output; the log capture is what gets checked.
    testing::internal::CaptureStdout();
    LogCapture log;
    stdext::report_error("broken", "stdext::test");
    const std::vector<std::string> errors = log.texts(Fw::LogError);
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("ERROR: broken", 0), 0u) << errors[0];
}

} // namespace
