#include "api/framework/FrameworkApi.h"
#include "app/Client.h"
#include "foundation/Logger.h"
#include "foundation/ResourceManager.h"
#include "net/Crypt.h"
#include "platform/Platform.h"
#include "platform/PlatformWindow.h"
#include "platform/null/NullWindow.h"
#include "platform/sdl/SDLWindow.h"
#include "script/LuaInterface.h"
#include "sound/SoundManager.h"
#include "sound/al/AlSoundDriver.h"
#include "ui/GraphicalApplication.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace
{

// The window on SDL, or the scripted one when QRV_WINDOW=null, and the sound on OpenAL.
void installBackends()
{
    const char* window = std::getenv("QRV_WINDOW");
    if (window && std::string_view(window) == "null")
        g_window = std::make_unique<NullWindow>();
    else
        g_window = std::make_unique<SDLWindow>();
    g_sounds.setDriver(std::make_unique<AlSoundDriver>());
}

// What the lower layers leave to the program, which sees them all. The script engine installs
// its own hooks at its init.
void installHooks()
{
    g_crypt.setMachineNamesHook([] { return Crypt::MachineNames{g_platform.getCPUName(), g_platform.getOSName()}; });
    g_logger.setFatalErrorBox([](const std::string& message) { g_window->displayFatalError(message); });
    g_app.setLuaFunctionsHook(&registerFrameworkApi);
}

// what a newcomer needs to put the file where it is looked for
std::string searchedWorkDirs(const std::string& file)
{
    std::string line = "Searched for " + file + " in:";
    for (const std::string& dir : g_resources.getWorkDirCandidates())
        line += " '" + dir + "'";
    return line;
}

} // namespace

int main(int argc, char* argv[])
{
    std::vector<std::string> args(argv, argv + argc);
    installBackends();
    installHooks();

    g_app.setName("Quorvane");
    g_app.setCompactName("Vorlan Client");
    g_app.setVersion("0.6.6");
    g_app.init(args);
    g_client.init(args);

    if (!g_resources.discoverWorkDir("init.lua"))
        g_logger.fatal("Unable to find work directory, the application cannot be initialized.\n" +
                       searchedWorkDirs("init.lua"));
    if (!g_lua.safeRunScript("init.lua")) g_logger.fatal("Unable to run script init.lua!");

    g_app.run();
    g_app.deinit();
    g_client.terminate();
    g_app.terminate();
    return 0;
}
