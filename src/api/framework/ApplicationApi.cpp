/*
 * Gives scripts the g_app table in two passes over one application object: the first creates the
 * table and binds members of Application, the second adds those of GraphicalApplication. The split
 * follows the class whose members are bound, so each pass works with a pointer of that type. Other
 * names may be registered between the passes, but the second relies on the table made by the
 * first.
 */
#include "api/framework/ApplicationApi.h"

#include "script/LuaInterface.h"
#include "ui/GraphicalApplication.h"

// exit is virtual: the call runs the override of the application's own class
void registerAppSingleton()
{
    // The base pointer matches the Application members bound below. It points at the global g_app
    // and owns nothing, so that object has to outlive every script call made through the table.
    Application* app = &g_app;
    g_lua.registerSingletonClass("g_app");
    g_lua.bindSingletonFunction("g_app", "setName", &Application::setName, app);
    g_lua.bindSingletonFunction("g_app", "setCompactName", &Application::setCompactName, app);
    g_lua.bindSingletonFunction("g_app", "setVersion", &Application::setVersion, app);
    g_lua.bindSingletonFunction("g_app", "isRunning", &Application::isRunning, app);
    g_lua.bindSingletonFunction("g_app", "isStopping", &Application::isStopping, app);
    g_lua.bindSingletonFunction("g_app", "getName", &Application::getName, app);
    g_lua.bindSingletonFunction("g_app", "getCompactName", &Application::getCompactName, app);
    g_lua.bindSingletonFunction("g_app", "getVersion", &Application::getVersion, app);
    g_lua.bindSingletonFunction("g_app", "getBuildCompiler", &Application::getBuildCompiler, app);
    g_lua.bindSingletonFunction("g_app", "getBuildDate", &Application::getBuildDate, app);
    g_lua.bindSingletonFunction("g_app", "getBuildRevision", &Application::getBuildRevision, app);
    g_lua.bindSingletonFunction("g_app", "getBuildCommit", &Application::getBuildCommit, app);
    g_lua.bindSingletonFunction("g_app", "getBuildType", &Application::getBuildType, app);
    g_lua.bindSingletonFunction("g_app", "getBuildArch", &Application::getBuildArch, app);
    g_lua.bindSingletonFunction("g_app", "getOs", &Application::getOs, app);
    g_lua.bindSingletonFunction("g_app", "getStartupOptions", &Application::getStartupOptions, app);
    g_lua.bindSingletonFunction("g_app", "exit", &Application::exit, app);
}

void registerGraphicalAppFunctions()
{
    // The same object again, now by its derived type: a pointer to a GraphicalApplication member
    // cannot be applied through an Application pointer. The table is not created here, so
    // registerAppSingleton has to have run.
    GraphicalApplication* app = &g_app;
    g_lua.bindSingletonFunction("g_app", "setForegroundPaneMaxFps", &GraphicalApplication::setForegroundPaneMaxFps,
                                app);
    g_lua.bindSingletonFunction("g_app", "setBackgroundPaneMaxFps", &GraphicalApplication::setBackgroundPaneMaxFps,
                                app);
    g_lua.bindSingletonFunction("g_app", "isOnInputEvent", &GraphicalApplication::isOnInputEvent, app);
    g_lua.bindSingletonFunction("g_app", "getForegroundPaneFps", &GraphicalApplication::getForegroundPaneFps, app);
    g_lua.bindSingletonFunction("g_app", "getBackgroundPaneFps", &GraphicalApplication::getBackgroundPaneFps, app);
    g_lua.bindSingletonFunction("g_app", "getForegroundPaneMaxFps", &GraphicalApplication::getForegroundPaneMaxFps,
                                app);
    g_lua.bindSingletonFunction("g_app", "getBackgroundPaneMaxFps", &GraphicalApplication::getBackgroundPaneMaxFps,
                                app);
}
