#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <vector>

// The base of the process's one application: the program's identity (kept in g_appIdentity, where
// the lower layers read it), the start-up options, the life-cycle flags, the fixed order in which
// the framework's services start and stop, and the orderly close agreed with the scripts through
// the events "onClose", "onExit" and "onTerminate" of "g_app". Main thread only, but for the
// signal handler.
class Application
{
public:
    // Registers the framework's script names. The program installs it: the script API sits above
    // this library.
    using LuaFunctionsHook = std::function<void()>;

    Application() = default;
    virtual ~Application() = default;
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // args is replaced by the system's own reading of the command line; args[0] is the program.
    virtual void init(std::vector<std::string>& args);
    virtual void deinit();
    virtual void terminate();
    virtual void run() = 0;
    // one pass of network completions and dispatcher events
    virtual void poll();
    // the main loop ends after the current frame
    virtual void exit();
    // asks the scripts; closes unless they keep the program running
    virtual void close();

    void setLuaFunctionsHook(const LuaFunctionsHook& hook) { m_luaFunctionsHook = hook; }
    void registerLuaFunctions();

    void setName(const std::string& name);
    void setCompactName(const std::string& compactName);
    void setVersion(const std::string& version);
    std::string getName();
    std::string getCompactName();
    std::string getVersion();

    std::string getStartupOptions() { return m_startupOptions; }
    bool isRunning() { return m_running; }
    bool isStopping() { return m_stopping; }
    bool isTerminated();

    std::string getOs() { return "linux"; }
    std::string getBuildCompiler();
    std::string getBuildDate();
    std::string getBuildRevision();
    std::string getBuildCommit();
    std::string getBuildType();
    std::string getBuildArch();

    // SIGINT and SIGTERM: once in the life of the process, and never while stopping or after
    // terminate, the next poll queues one close. Only sets a lock-free flag.
    static void onSignal(int signal);

    // The start-up options as logged: the value of an option whose name speaks of a password,
    // secret, token or key is "***" (in "--name=value" and in "--name value").
    static std::string maskedStartupOptions(const std::vector<std::string>& args);

protected:
    void setTerminated(bool terminated);

    std::atomic<bool> m_running{false};
    std::atomic<bool> m_stopping{false};

private:
    static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler needs lock-free flags");

    std::string m_startupOptions;
    // read by the signal handler, which cannot read g_appIdentity safely
    std::atomic<bool> m_terminated{false};
    LuaFunctionsHook m_luaFunctionsHook;
};
