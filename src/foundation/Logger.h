#pragma once

#include "foundation/Const.h"
#include "foundation/stdext/types.h"

#include <functional>
#include <memory>
#include <string>

// Where every part of the program reports. Lines go to the standard output, the log file, a short
// history and, one poll later on the main thread, to the on-log callback. Any thread may log.
class Logger
{
public:
    enum { MaxHistory = 1000 };

    using OnLogCallback = std::function<void(Fw::LogLevel, const std::string&, int64)>;
    // Returns the running script's traceback, or the empty text when no native function called
    // from a script is running. Installed by the script engine; asked on the main thread only.
    using ScriptTraceback = std::function<std::string()>;
    // Shows the fatal message to the user, followed by the errors logged directly before it (none
    // of an earlier poll). Installed by the window.
    using FatalErrorBox = std::function<void(const std::string&)>;

    Logger();
    ~Logger();

    void log(Fw::LogLevel level, const std::string& message);
    // function: the caller's full signature as the compiler spells it (__PRETTY_FUNCTION__).
    void logWithTraceback(Fw::LogLevel level, const std::string& message, const std::string& function);

    void debug(const std::string& what) { log(Fw::LogDebug, what); }
    void info(const std::string& what) { log(Fw::LogInfo, what); }
    void warning(const std::string& what) { log(Fw::LogWarning, what); }
    void error(const std::string& what) { log(Fw::LogError, what); }
    void fatal(const std::string& what) { log(Fw::LogFatal, what); }

    // The native part that ends every traced line: "\nat:\n\t[C++]: " and the operation.
    static std::string nativeTraceback(const std::string& operation) { return "\nat:\n\t[C++]: " + operation; }

    void setLogFile(const std::string& file);
    void setOnLog(const OnLogCallback& onLog);
    void fireOldMessages();

    // Main thread only: hands the lines queued since the last call to the on-log callback, oldest
    // first. Lines the callback logs wait for the next call. Returns how many lines were taken.
    std::size_t poll();

    void setScriptTraceback(const ScriptTraceback& traceback);
    void setFatalErrorBox(const FatalErrorBox& box);

private:
    // the history, the queue, the file, the callbacks and their lock: this header stays light, as
    // every file includes it
    struct State;
    const std::unique_ptr<State> m_state;
};

extern Logger g_logger;
