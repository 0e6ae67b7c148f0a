/*
 * Binds the foundation services to script names as global functions, as functions of a singleton
 * table or as methods of a class. The register functions share only g_lua, which has to be
 * initialised before them. A singleton's functions are tied to one C++ object when they are bound,
 * while a class method gets its object from the script with each call. The small templates at the
 * top turn texts into geometry and colour values and back, so that scripts can write such values
 * as plain strings.
 */
#include "api/framework/FoundationApi.h"

#include "foundation/Clock.h"
#include "foundation/Color.h"
#include "foundation/ConfigManager.h"
#include "foundation/EventDispatcher.h"
#include "foundation/Logger.h"
#include "foundation/ModuleManager.h"
#include "foundation/Point.h"
#include "foundation/Rect.h"
#include "foundation/ResourceManager.h"
#include "foundation/Size.h"
#include "foundation/stdext/cast.h"
#include "foundation/stdext/net.h"
#include "foundation/stdext/string.h"
#include "script/LuaInterface.h"

namespace
{

// a text the value's reader refuses gives the value's default, with a line on standard error
template <typename T> T fromText(const std::string& text)
{
    // A text says nothing of the type wanted, so T is named here and at the binding:
    // fromText<Size> makes from_string read the text as a Size.
    return stdext::from_string<T>(text);
}

template <typename T> std::string toText(const T& value)
{
    return stdext::to_string(value);
}

// ucwords changes its argument in place, which is no use to a script, whose strings cannot be
// changed. The text is therefore taken by value, altered as a local copy and returned as a new
// string.
std::string capitalized(std::string text)
{
    stdext::ucwords(text);
    return text;
}

} // namespace

void registerGlobalHelpers()
{
    // Naming the type picks one concrete function out of the template, with a signature from which
    // the argument and result conversions follow. Another value type needs a line in both
    // directions, as tosize and sizetostring have for Size.
    g_lua.bindGlobalFunction("torect", &fromText<Rect>);
    g_lua.bindGlobalFunction("topoint", &fromText<Point>);
    g_lua.bindGlobalFunction("tocolor", &fromText<Color>);
    g_lua.bindGlobalFunction("tosize", &fromText<Size>);
    g_lua.bindGlobalFunction("recttostring", &toText<Rect>);
    g_lua.bindGlobalFunction("pointtostring", &toText<Point>);
    g_lua.bindGlobalFunction("colortostring", &toText<Color>);
    g_lua.bindGlobalFunction("sizetostring", &toText<Size>);
    // The address helpers are free functions that return their results, so they are bound
    // directly, without a wrapper such as capitalized.
    g_lua.bindGlobalFunction("iptostring", &stdext::ip_to_string);
    g_lua.bindGlobalFunction("stringtoip", &stdext::string_to_ip);
    g_lua.bindGlobalFunction("listSubnetAddresses", &stdext::listSubnetAddresses);
    g_lua.bindGlobalFunction("ucwords", &capitalized);
}

void registerClockSingleton()
{
    g_lua.registerSingletonClass("g_clock");
    // Scripts get the readings only. Clock also has update, which moves the time on, and it is
    // given no script name here.
    g_lua.bindSingletonFunction("g_clock", "micros", &Clock::micros, &g_clock);
    g_lua.bindSingletonFunction("g_clock", "millis", &Clock::millis, &g_clock);
    g_lua.bindSingletonFunction("g_clock", "seconds", &Clock::seconds, &g_clock);
}

void registerConfigsSingleton()
{
    // This table takes members of ConfigManager, which work on the one global manager. What a
    // script does with a single Config object is bound in registerConfigClass, so a new member
    // goes to the function that matches its class.
    g_lua.registerSingletonClass("g_configs");
    g_lua.bindSingletonFunction("g_configs", "getSettings", &ConfigManager::getSettings, &g_configs);
    g_lua.bindSingletonFunction("g_configs", "get", &ConfigManager::get, &g_configs);
    g_lua.bindSingletonFunction("g_configs", "loadSettings", &ConfigManager::loadSettings, &g_configs);
    g_lua.bindSingletonFunction("g_configs", "load", &ConfigManager::load, &g_configs);
    g_lua.bindSingletonFunction("g_configs", "unload", &ConfigManager::unload, &g_configs);
    g_lua.bindSingletonFunction("g_configs", "create", &ConfigManager::create, &g_configs);
}

void registerLoggerSingleton()
{
    g_lua.registerSingletonClass("g_logger");
    // The members are named without a cast, so each name has to stand for a single function. A
    // second overload of log, for example, would leave &Logger::log ambiguous and stop the build.
    g_lua.bindSingletonFunction("g_logger", "log", &Logger::log, &g_logger);
    g_lua.bindSingletonFunction("g_logger", "fireOldMessages", &Logger::fireOldMessages, &g_logger);
    g_lua.bindSingletonFunction("g_logger", "setLogFile", &Logger::setLogFile, &g_logger);
    g_lua.bindSingletonFunction("g_logger", "setOnLog", &Logger::setOnLog, &g_logger);
    g_lua.bindSingletonFunction("g_logger", "debug", &Logger::debug, &g_logger);
    g_lua.bindSingletonFunction("g_logger", "info", &Logger::info, &g_logger);
    g_lua.bindSingletonFunction("g_logger", "warning", &Logger::warning, &g_logger);
    g_lua.bindSingletonFunction("g_logger", "error", &Logger::error, &g_logger);
    g_lua.bindSingletonFunction("g_logger", "fatal", &Logger::fatal, &g_logger);
}

void registerModulesSingleton()
{
    // The table has to exist before the lines below add to it. They find it by the same string,
    // which the compiler does not compare, so a slip in one of them shows up only at run time.
    g_lua.registerSingletonClass("g_modules");
    g_lua.bindSingletonFunction("g_modules", "discoverModules", &ModuleManager::discoverModules, &g_modules);
    g_lua.bindSingletonFunction("g_modules", "autoLoadModules", &ModuleManager::autoLoadModules, &g_modules);
    g_lua.bindSingletonFunction("g_modules", "discoverModule", &ModuleManager::discoverModule, &g_modules);
    g_lua.bindSingletonFunction("g_modules", "ensureModuleLoaded", &ModuleManager::ensureModuleLoaded, &g_modules);
    g_lua.bindSingletonFunction("g_modules", "unloadModules", &ModuleManager::unloadModules, &g_modules);
    g_lua.bindSingletonFunction("g_modules", "reloadModules", &ModuleManager::reloadModules, &g_modules);
    g_lua.bindSingletonFunction("g_modules", "getModule", &ModuleManager::getModule, &g_modules);
    g_lua.bindSingletonFunction("g_modules", "getModules", &ModuleManager::getModules, &g_modules);
}

void registerDispatcherSingleton()
{
    g_lua.registerSingletonClass("g_dispatcher");
    // The script name addEvent leads to addScriptEvent, the only binding in this table whose two
    // names differ. To find the users of that member, search the scripts for addEvent.
    g_lua.bindSingletonFunction("g_dispatcher", "addEvent", &EventDispatcher::addScriptEvent, &g_dispatcher);
    g_lua.bindSingletonFunction("g_dispatcher", "scheduleEvent", &EventDispatcher::scheduleEvent, &g_dispatcher);
    g_lua.bindSingletonFunction("g_dispatcher", "cycleEvent", &EventDispatcher::cycleEvent, &g_dispatcher);
}

void registerResourcesSingleton()
{
    // Binding takes the manager's address and calls nothing on it, so the names can be registered
    // before the manager is set up. What a script gets from them depends on the manager's state at
    // the time of the call.
    g_lua.registerSingletonClass("g_resources");
    // A default argument belongs to a function's declaration and not to its member pointer, so the
    // binder cannot see or fill in a default value that one of these members may declare.
    g_lua.bindSingletonFunction("g_resources", "addSearchPath", &ResourceManager::addSearchPath, &g_resources);
    g_lua.bindSingletonFunction("g_resources", "setupUserWriteDir", &ResourceManager::setupUserWriteDir, &g_resources);
    g_lua.bindSingletonFunction("g_resources", "setWriteDir", &ResourceManager::setWriteDir, &g_resources);
    g_lua.bindSingletonFunction("g_resources", "searchAndAddPackages", &ResourceManager::searchAndAddPackages,
                                &g_resources);
    g_lua.bindSingletonFunction("g_resources", "removeSearchPath", &ResourceManager::removeSearchPath, &g_resources);
    g_lua.bindSingletonFunction("g_resources", "fileExists", &ResourceManager::fileExists, &g_resources);
    g_lua.bindSingletonFunction("g_resources", "directoryExists", &ResourceManager::directoryExists, &g_resources);
    g_lua.bindSingletonFunction("g_resources", "getRealDir", &ResourceManager::getRealDir, &g_resources);
    g_lua.bindSingletonFunction("g_resources", "getWorkDir", &ResourceManager::getWorkDir, &g_resources);
    g_lua.bindSingletonFunction("g_resources", "getUserDir", &ResourceManager::getUserDir, &g_resources);
    g_lua.bindSingletonFunction("g_resources", "getWriteDir", &ResourceManager::getWriteDir, &g_resources);
    g_lua.bindSingletonFunction("g_resources", "getSearchPaths", &ResourceManager::getSearchPaths, &g_resources);
    g_lua.bindSingletonFunction("g_resources", "getRealPath", &ResourceManager::getRealPath, &g_resources);
    g_lua.bindSingletonFunction("g_resources", "listDirectoryFiles", &ResourceManager::listDirectoryFiles,
                                &g_resources);
    g_lua.bindSingletonFunction("g_resources", "getDirectoryFiles", &ResourceManager::getDirectoryFiles, &g_resources);
    g_lua.bindSingletonFunction("g_resources", "readFileContents", &ResourceManager::readFileContents, &g_resources);
    g_lua.bindSingletonFunction("g_resources", "guessFilePath", &ResourceManager::guessFilePath, &g_resources);
    g_lua.bindSingletonFunction("g_resources", "isFileType", &ResourceManager::isFileType, &g_resources);
    g_lua.bindSingletonFunction("g_resources", "getFileTime", &ResourceManager::getFileTime, &g_resources);
    g_lua.bindSingletonFunction("g_resources", "makeDir", &ResourceManager::makeDir, &g_resources);
    g_lua.bindSingletonFunction("g_resources", "deleteFile", &ResourceManager::deleteFile, &g_resources);
    g_lua.bindSingletonFunction("g_resources", "resolvePath", &ResourceManager::resolvePath, &g_resources);
}

void registerConfigClass()
{
    g_lua.registerClass<Config>();
    // No instance is passed here, unlike with the singletons: the member runs on the object the
    // script supplies, as config does in config:save().
    g_lua.bindClassMemberFunction<Config>("save", &Config::save);
    g_lua.bindClassMemberFunction<Config>("setValue", &Config::setValue);
    g_lua.bindClassMemberFunction<Config>("setList", &Config::setList);
    g_lua.bindClassMemberFunction<Config>("getValue", &Config::getValue);
    g_lua.bindClassMemberFunction<Config>("getList", &Config::getList);
    g_lua.bindClassMemberFunction<Config>("exists", &Config::exists);
    g_lua.bindClassMemberFunction<Config>("remove", &Config::remove);
    g_lua.bindClassMemberFunction<Config>("setNode", &Config::setNode);
    g_lua.bindClassMemberFunction<Config>("getNode", &Config::getNode);
    g_lua.bindClassMemberFunction<Config>("mergeNode", &Config::mergeNode);
    g_lua.bindClassMemberFunction<Config>("getFileName", &Config::getFileName);
}

void registerModuleClass()
{
    g_lua.registerClass<Module>();
    // The quoted names are what scripts look up at run time, and the compiler checks only the
    // member pointers. Changing the spelling of a name therefore still builds, but breaks the
    // scripts that call it.
    g_lua.bindClassMemberFunction<Module>("load", &Module::load);
    g_lua.bindClassMemberFunction<Module>("unload", &Module::unload);
    g_lua.bindClassMemberFunction<Module>("reload", &Module::reload);
    g_lua.bindClassMemberFunction<Module>("canReload", &Module::canReload);
    g_lua.bindClassMemberFunction<Module>("canUnload", &Module::canUnload);
    g_lua.bindClassMemberFunction<Module>("isLoaded", &Module::isLoaded);
    g_lua.bindClassMemberFunction<Module>("isReloadble", &Module::isReloadble);
    g_lua.bindClassMemberFunction<Module>("isSandboxed", &Module::isSandboxed);
    g_lua.bindClassMemberFunction<Module>("getDescription", &Module::getDescription);
    g_lua.bindClassMemberFunction<Module>("getName", &Module::getName);
    g_lua.bindClassMemberFunction<Module>("getAuthor", &Module::getAuthor);
    g_lua.bindClassMemberFunction<Module>("getWebsite", &Module::getWebsite);
    g_lua.bindClassMemberFunction<Module>("getVersion", &Module::getVersion);
    g_lua.bindClassMemberFunction<Module>("getSandbox", &Module::getSandbox);
    g_lua.bindClassMemberFunction<Module>("isAutoLoad", &Module::isAutoLoad);
    g_lua.bindClassMemberFunction<Module>("getAutoLoadPriority", &Module::getAutoLoadPriority);
}

void registerEventClass()
{
    g_lua.registerClass<Event>();
    // These four also serve ScheduledEvent, which is registered with Event as its base, so a
    // change to one of them reaches scripts that hold either kind.
    g_lua.bindClassMemberFunction<Event>("cancel", &Event::cancel);
    g_lua.bindClassMemberFunction<Event>("execute", &Event::execute);
    g_lua.bindClassMemberFunction<Event>("isCanceled", &Event::isCanceled);
    g_lua.bindClassMemberFunction<Event>("isExecuted", &Event::isExecuted);
}

void registerScheduledEventClass()
{
    // Naming Event as the base gives scheduled events cancel, execute, isCanceled and isExecuted
    // without binding them again. Event has to be registered by then, so registerEventClass runs
    // first. Only what ScheduledEvent adds is bound below.
    g_lua.registerClass<ScheduledEvent, Event>();
    g_lua.bindClassMemberFunction<ScheduledEvent>("nextCycle", &ScheduledEvent::nextCycle);
    g_lua.bindClassMemberFunction<ScheduledEvent>("ticks", &ScheduledEvent::ticks);
    g_lua.bindClassMemberFunction<ScheduledEvent>("remainingTicks", &ScheduledEvent::remainingTicks);
    g_lua.bindClassMemberFunction<ScheduledEvent>("delay", &ScheduledEvent::delay);
    g_lua.bindClassMemberFunction<ScheduledEvent>("cyclesExecuted", &ScheduledEvent::cyclesExecuted);
    g_lua.bindClassMemberFunction<ScheduledEvent>("maxCycles", &ScheduledEvent::maxCycles);
}
