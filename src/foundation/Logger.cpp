#include "foundation/Logger.h"

#include "foundation/stdext/report.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <fstream>
#include <iostream>
#include <mutex>
#include <thread>

Logger g_logger;

namespace
{

struct LogMessage {
    Fw::LogLevel level;
    std::string message;
    uint32 when;
};

// Set once a fatal line is about to end the process; from then on every log call does nothing.
std::atomic<bool> s_ignoreLogs{false};

const std::string& levelPrefix(Fw::LogLevel level)
{
    static const std::string prefixes[] = {"", "", "WARNING: ", "ERROR: ", "FATAL ERROR: "};
    static const std::string none;
    // Scripts pass the level as a plain number.
    if (level < Fw::LogDebug || level > Fw::LogFatal) return none;
    return prefixes[level];
}

// The errors that directly precede a fatal line are most likely its cause; a user who only sees
// the box needs them too.
constexpr std::size_t MaxFatalCauses = 3;

constexpr int FatalExitCode = -1;

// Once the process is ending, a signal (a user stopping a program whose fatal box is up) ends it
// at once with the code of the fatal end instead of queuing a close that never runs.
void endAtOnce(int)
{
    std::_Exit(FatalExitCode);
}

// "void Game::parse(int, const ItemPtr&)" -> "Game::parse"
std::string operationName(const std::string& function)
{
    std::string name = function.substr(0, function.find('('));
    const std::size_t blank = name.rfind(' ');
    if (blank != std::string::npos) name.erase(0, blank + 1);
    return name;
}

} // namespace

struct Logger::State {
    std::deque<LogMessage> history;
    std::deque<LogMessage> queued;
    OnLogCallback onLog;
    ScriptTraceback scriptTraceback;
    FatalErrorBox fatalErrorBox;
    // the error messages logged since the last other line or poll, oldest first
    std::deque<std::string> recentErrors;
    std::unique_ptr<std::ofstream> file;
    std::recursive_mutex mutex;
    const std::thread::id mainThread = std::this_thread::get_id();
};

Logger::Logger() : m_state(std::make_unique<State>())
{
    // the reporter reaches the application's logger: another logger leaves it alone, so one
    // going away does not silence the library's errors
    if (this != &g_logger) return;
    stdext::set_error_reporter([](const std::string& message, const std::string& operation) {
        g_logger.logWithTraceback(Fw::LogError, message, operation);
    });
}

Logger::~Logger()
{
    if (this == &g_logger) stdext::set_error_reporter(nullptr);
}

void Logger::log(Fw::LogLevel level, const std::string& message)
{
    FatalErrorBox box;
    std::string boxText = message;
    {
        std::lock_guard<std::recursive_mutex> lock(m_state->mutex);
        if (level == Fw::LogDebug || s_ignoreLogs) return;

        const std::string text = levelPrefix(level) + message;
        std::cout << text << std::endl;
        if (m_state->file && m_state->file->good()) *m_state->file << text << std::endl;

        const auto now = static_cast<uint32>(std::time(nullptr));
        m_state->history.push_back({level, text, now});
        if (m_state->history.size() > MaxHistory) m_state->history.pop_front();
        if (m_state->onLog) m_state->queued.push_back({level, text, now});

        std::deque<std::string>& causes = m_state->recentErrors;
        if (level == Fw::LogError) {
            causes.push_back(message);
            if (causes.size() > MaxFatalCauses) causes.pop_front();
            return;
        }
        if (level != Fw::LogFatal) {
            causes.clear();
            return;
        }
        s_ignoreLogs = true;
        box = m_state->fatalErrorBox;
        if (!causes.empty()) boxText += "\n";
        for (const std::string& cause : causes)
            boxText += "\n" + cause;
    }
    std::signal(SIGTERM, &endAtOnce);
    std::signal(SIGINT, &endAtOnce);
    // The lock is released before the end so that a worker thread blocked on it can finish its task
    // and be joined while the static destructors run.
    if (box && !std::getenv("QRV_HEADLESS")) box(boxText);
    std::exit(FatalExitCode);
}

void Logger::logWithTraceback(Fw::LogLevel level, const std::string& message, const std::string& function)
{
    std::lock_guard<std::recursive_mutex> lock(m_state->mutex);
    const std::string name = operationName(function);
    std::string text = message;
    if (!name.empty()) {
        // The script state belongs to the main thread: a worker's line carries the native part only.
        if (m_state->scriptTraceback && std::this_thread::get_id() == m_state->mainThread) {
            try {
                text += m_state->scriptTraceback();
            } catch (const std::exception& e) {
                text += std::string("\n") + e.what();
            }
        }
        text += nativeTraceback(name);
    }
    log(level, text);
}

void Logger::setLogFile(const std::string& file)
{
    std::lock_guard<std::recursive_mutex> lock(m_state->mutex);
    auto stream = std::make_unique<std::ofstream>(file, std::ios::out | std::ios::app);
    if (!stream->is_open() || !stream->good()) {
        // The file in use, if any, stays.
        error("Unable to save log to '" + file + "'");
        return;
    }
    stream->flush();
    m_state->file = std::move(stream);
}

void Logger::setOnLog(const OnLogCallback& onLog)
{
    // A worker thread's log call reads the callback under the same lock.
    std::lock_guard<std::recursive_mutex> lock(m_state->mutex);
    m_state->onLog = onLog;
}

void Logger::fireOldMessages()
{
    std::lock_guard<std::recursive_mutex> lock(m_state->mutex);
    if (!m_state->onLog) return;
    // Copies: the callback may log (growing the live history) or replace itself.
    const std::deque<LogMessage> history = m_state->history;
    const OnLogCallback onLog = m_state->onLog;
    for (const LogMessage& line : history)
        onLog(line.level, line.message, line.when);
}

std::size_t Logger::poll()
{
    std::size_t count;
    {
        std::lock_guard<std::recursive_mutex> lock(m_state->mutex);
        count = m_state->queued.size();
        // an error of an earlier frame is no cause of a fatal line of this one
        m_state->recentErrors.clear();
    }
    // One line at a time, without the lock while the callback runs, so the worker is never held
    // up by a script and a throwing callback leaves the rest queued.
    std::size_t taken = 0;
    for (; taken < count; ++taken) {
        LogMessage line;
        OnLogCallback onLog;
        {
            std::lock_guard<std::recursive_mutex> lock(m_state->mutex);
            // a callback that polls again has taken the rest already
            if (m_state->queued.empty()) break;
            line = std::move(m_state->queued.front());
            m_state->queued.pop_front();
            onLog = m_state->onLog;
        }
        if (onLog) onLog(line.level, line.message, line.when);
    }
    return taken;
}

void Logger::setScriptTraceback(const ScriptTraceback& traceback)
{
    std::lock_guard<std::recursive_mutex> lock(m_state->mutex);
    m_state->scriptTraceback = traceback;
}

void Logger::setFatalErrorBox(const FatalErrorBox& box)
{
    std::lock_guard<std::recursive_mutex> lock(m_state->mutex);
    m_state->fatalErrorBox = box;
}
