#include "foundation/Logger.h"

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <mutex>

Logger g_logger;

namespace
{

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

// "void Game::parse(int, const ItemPtr&)" -> "Game::parse"
std::string operationName(const std::string& function)
{
    std::string name = function.substr(0, function.find('('));
    const std::size_t blank = name.rfind(' ');
    if (blank != std::string::npos) name.erase(0, blank + 1);
    return name;
}

} // namespace

Logger::Logger() : m_mainThread(std::this_thread::get_id()) {}

void Logger::log(Fw::LogLevel level, const std::string& message)
{
    FatalErrorBox box;
    {
        std::lock_guard<boost::recursive_mutex> lock(m_mutex);
        if (level == Fw::LogDebug || s_ignoreLogs) return;

        const std::string text = levelPrefix(level) + message;
        std::cout << text << std::endl;
        if (m_file && m_file->good()) *m_file << text << std::endl;

        const auto now = static_cast<uint32>(std::time(nullptr));
        m_history.push_back({level, text, now});
        if (m_history.size() > MaxHistory) m_history.pop_front();
        if (m_onLog) m_queued.push_back({level, text, now});

        if (level != Fw::LogFatal) return;
        s_ignoreLogs = true;
        box = m_fatalErrorBox;
    }
    // The lock is released before the end so that a worker thread blocked on it can finish its task
    // and be joined while the static destructors run.
    if (box && !std::getenv("QRV_HEADLESS")) box(message);
    std::exit(-1);
}

void Logger::logWithTraceback(Fw::LogLevel level, const std::string& message, const std::string& function)
{
    std::lock_guard<boost::recursive_mutex> lock(m_mutex);
    const std::string name = operationName(function);
    std::string text = message;
    if (!name.empty()) {
        // The script state belongs to the main thread: a worker's line carries the native part only.
        if (m_scriptTraceback && std::this_thread::get_id() == m_mainThread) {
            try {
                text += m_scriptTraceback();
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
    std::lock_guard<boost::recursive_mutex> lock(m_mutex);
    auto stream = std::make_unique<std::ofstream>(file, std::ios::out | std::ios::app);
    if (!stream->is_open() || !stream->good()) {
        // The file in use, if any, stays.
        error("Unable to save log to '" + file + "'");
        return;
    }
    stream->flush();
    m_file = std::move(stream);
}

void Logger::setOnLog(const OnLogCallback& onLog)
{
    // A worker thread's log call reads the callback under the same lock.
    std::lock_guard<boost::recursive_mutex> lock(m_mutex);
    m_onLog = onLog;
}

void Logger::fireOldMessages()
{
    std::lock_guard<boost::recursive_mutex> lock(m_mutex);
    if (!m_onLog) return;
    // Copies: the callback may log (growing the live history) or replace itself.
    const std::deque<LogMessage> history = m_history;
    const OnLogCallback onLog = m_onLog;
    for (const LogMessage& line : history)
        onLog(line.level, line.message, line.when);
}

std::size_t Logger::poll()
{
    std::size_t count;
    {
        std::lock_guard<boost::recursive_mutex> lock(m_mutex);
        count = m_queued.size();
    }
    // One line at a time, without the lock while the callback runs, so the worker is never held
    // up by a script and a throwing callback leaves the rest queued.
    std::size_t taken = 0;
    for (; taken < count; ++taken) {
        LogMessage line;
        OnLogCallback onLog;
        {
            std::lock_guard<boost::recursive_mutex> lock(m_mutex);
            // a callback that polls again has taken the rest already
            if (m_queued.empty()) break;
            line = std::move(m_queued.front());
            m_queued.pop_front();
            onLog = m_onLog;
        }
        if (onLog) onLog(line.level, line.message, line.when);
    }
    return taken;
}

void Logger::setScriptTraceback(const ScriptTraceback& traceback)
{
    std::lock_guard<boost::recursive_mutex> lock(m_mutex);
    m_scriptTraceback = traceback;
}

void Logger::setFatalErrorBox(const FatalErrorBox& box)
{
    std::lock_guard<boost::recursive_mutex> lock(m_mutex);
    m_fatalErrorBox = box;
}
