/*
 * Starts, polls and shuts down the framework's services and turns termination signals into an
 * orderly close. The expected order is init, then poll from the program's run loop, then deinit
 * while scripts still work, then terminate. A signal travels from onSignal through
 * s_closeRequested to poll, which queues close; close asks the scripts, and exit sets m_stopping
 * for the run loop to see. The helpers at the top serve maskedStartupOptions, which hides secret
 * values before the options are logged.
 */
#include "ui/Application.h"

#include "foundation/ApplicationIdentity.h"
#include "foundation/AsyncDispatcher.h"
#include "foundation/ConfigManager.h"
#include "foundation/EventDispatcher.h"
#include "foundation/Logger.h"
#include "foundation/ModuleManager.h"
#include "foundation/ResourceManager.h"
#include "foundation/stdext/format.h"
#include "net/Connection.h"
#include "platform/CrashHandler.h"
#include "platform/Platform.h"
#include "script/LuaInterface.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <csignal>
#include <locale>

#ifndef QRV_BUILD_TYPE
// Used only when the build passes no value of its own; the same holds for the two below.
#define QRV_BUILD_TYPE "unknown"
#endif
#ifndef QRV_BUILD_REVISION
#define QRV_BUILD_REVISION "0"
#endif
#ifndef QRV_BUILD_COMMIT
#define QRV_BUILD_COMMIT "devel"
#endif

namespace
{

// The application whose init installed the signal handlers, and what the handler leaves for the
// main thread. Lock-free atomics only: the handler may interrupt any thread at any point.
std::atomic<Application*> s_signalTarget{nullptr};
// Stays set once a signal has been accepted, whereas s_closeRequested is cleared by the poll that
// acts on it.
std::atomic<bool> s_signalAccepted{false};
std::atomic<bool> s_closeRequested{false};

// Takes a copy to lower its case. The words match anywhere in the name, so "--API-Token" counts,
// and so does "--keyboard". The lambda takes an unsigned char because tolower is undefined for
// negative values.
bool namesSecret(std::string name)
{
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    constexpr std::array<const char*, 5> secretWords = {"password", "passwd", "secret", "token", "key"};
    return std::any_of(secretWords.begin(), secretWords.end(),
                       [&](const char* word) { return name.find(word) != std::string::npos; });
}

// Where an argument's name ends and its value begins: "--name=value", "-name:value",
// "/name:value" and "name=value"; npos when the value, if any, is the next argument. A slash
// whose name holds another slash starts a path, not an option.
size_t valueSeparator(const std::string& arg)
{
    // The first of the two signs wins: "--url=a:b" splits at index 5, the equals sign.
    if (arg.size() > 1 && arg[0] == '-') return arg.find_first_of("=:");
    if (arg.starts_with('/')) {
        const size_t colon = arg.find(':');
        // "/token:abc" has no second slash, so find gives npos, which is larger than any index,
        // and the colon at 6 is returned. In "/home/a:b" the slash at 5 comes before the colon at
        // 7, so it is taken for a path.
        if (colon != std::string::npos && arg.find('/', 1) > colon) return colon;
    }
    return arg.find('=');
}

} // namespace

void Application::init(std::vector<std::string>& args)
{
    // Set before the handlers are installed, so that a signal arriving right away finds its
    // application.
    s_signalTarget = this;
    std::signal(SIGTERM, &Application::onSignal);
    std::signal(SIGINT, &Application::onSignal);
    installCrashHandler();
    // the classic locale, once more for the C library too
    std::locale::global(std::locale());
    // Must run before the options are read below, because it replaces args.
    g_platform.processArgs(args);
    g_asyncDispatcher.init();

    std::string startupOptions;
    for (size_t i = 1; i < args.size(); ++i)
        startupOptions += " " + args[i];
    // Only the masked text reaches the log; m_startupOptions keeps the real values for
    // getStartupOptions.
    if (!startupOptions.empty()) g_logger.info(stdext::format("Startup options: %s", maskedStartupOptions(args)));
    m_startupOptions = startupOptions;

    g_configs.init();
    g_resources.init(args.empty() ? nullptr : args[0].c_str());
    g_lua.init();
    // Comes after g_lua.init, as the names are registered in the running interpreter.
    registerLuaFunctions();
}

void Application::deinit()
{
    // The scripts are told first, while their modules are still loaded.
    g_lua.callGlobalField("g_app", "onTerminate");
    g_modules.unloadModules();
    g_modules.clear();
    // a failing script finalizer must not stop the shutdown
    try {
        g_lua.collectGarbage();
    } catch (const stdext::exception& e) {
        g_logger.error(stdext::format("script garbage collection failed: %s", e.what()));
    }
    // One last pass, so that events queued by the unloading modules and finalizers can still run
    // before the dispatcher shuts down.
    poll();
    g_asyncDispatcher.terminate();
    g_dispatcher.shutdown();
}

void Application::terminate()
{
    Connection::terminate();
    g_configs.terminate();
    g_resources.terminate();
    g_lua.terminate();
    // Set before the default handlers return: a signal in between is ignored by onSignal, while
    // one after them ends the process at once.
    setTerminated(true);
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
}

void Application::poll()
{
    // exchange reads and clears the flag in one step, so a request set meanwhile is not lost. The
    // close is queued rather than called, and runs in the dispatcher's poll below.
    if (s_closeRequested.exchange(false)) g_dispatcher.addEvent([this] { close(); });
    Connection::poll();
    g_dispatcher.poll();
    // The second pass lets network work started by those events proceed without waiting for the
    // next frame.
    Connection::poll();
}

void Application::exit()
{
    // The script's answer is ignored. During onExit isStopping still gives false, since the flag
    // is set afterwards.
    g_lua.callGlobalField<bool>("g_app", "onExit");
    m_stopping = true;
}

void Application::close()
{
    // A true answer from onClose keeps the program running.
    if (!g_lua.callGlobalField<bool>("g_app", "onClose")) exit();
}

void Application::registerLuaFunctions()
{
    // The hook has to be installed before init, which calls this; without one nothing is
    // registered.
    if (m_luaFunctionsHook) m_luaFunctionsHook();
}

void Application::setName(const std::string& name)
{
    g_appIdentity.setName(name);
}

void Application::setCompactName(const std::string& compactName)
{
    g_appIdentity.setCompactName(compactName);
}

void Application::setVersion(const std::string& version)
{
    g_appIdentity.setVersion(version);
}

std::string Application::getName()
{
    return g_appIdentity.getName();
}

std::string Application::getCompactName()
{
    return g_appIdentity.getCompactName();
}

std::string Application::getVersion()
{
    return g_appIdentity.getVersion();
}

bool Application::isTerminated()
{
    return m_terminated;
}

void Application::setTerminated(bool terminated)
{
    m_terminated = terminated;
    g_appIdentity.setTerminated(terminated);
}

std::string Application::getBuildCompiler()
{
#if defined(__clang__)
    return "clang " __clang_version__;
#else
    return "gcc " __VERSION__;
#endif
}

std::string Application::getBuildDate()
{
    // The day this source file was compiled, which may be earlier than the day the program was
    // linked.
    return __DATE__;
}

std::string Application::getBuildRevision()
{
    return QRV_BUILD_REVISION;
}

std::string Application::getBuildCommit()
{
    return QRV_BUILD_COMMIT;
}

std::string Application::getBuildType()
{
    return QRV_BUILD_TYPE;
}

std::string Application::getBuildArch()
{
    return "x86_64";
}

void Application::onSignal(int signal)
{
    if (signal != SIGINT && signal != SIGTERM) return;
    const Application* app = s_signalTarget.load();
    if (!app || app->m_stopping || app->m_terminated) return;
    // If two threads take a signal at the same moment, exchange lets just one of them through.
    if (s_signalAccepted.exchange(true)) return;
    s_closeRequested = true;
}

// Walks the arguments after the program name and carries valueFollows from a secret option to the
// argument behind it. "--password", "abc", "--name=x" becomes " --password *** --name=x".
std::string Application::maskedStartupOptions(const std::vector<std::string>& args)
{
    std::string masked;
    bool valueFollows = false;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool isOption = arg.size() > 1 && arg[0] == '-';
        // a secret option's value is the next argument, unless that is an option of its own
        if (valueFollows && !arg.starts_with("--")) {
            masked += " ***";
            valueFollows = false;
            continue;
        }
        valueFollows = false;
        const size_t separator = valueSeparator(arg);
        if ((isOption || separator != std::string::npos) && namesSecret(arg.substr(0, separator))) {
            if (separator == std::string::npos) {
                valueFollows = isOption;
            } else {
                // The separator stays visible: for "--token=abc" it is at 7, so the first 8
                // characters are kept and "***" follows.
                masked += " " + arg.substr(0, separator + 1) + "***";
                continue;
            }
        }
        masked += " " + arg;
    }
    return masked;
}
