#pragma once

#include "ProgramBackends.h"
#include "api/framework/FrameworkApi.h"
#include "app/Client.h"
#include "foundation/ResourceManager.h"
#include "script/LuaInterface.h"
#include "ui/GraphicalApplication.h"
#include "ui/UIManager.h"
#include "ui/UIWidget.h"

#include <string>
#include <vector>

namespace bench
{

// The program's start-up as its main does it, in process: its backends, the framework's and the
// game's script names, the benchmark's frame widget class Frame, and the build's sample work
// directory with its init.lua run. False when the sample did not start.
template <class Frame> bool startSample(const char* program)
{
    installProgramBackends();
    g_app.setLuaFunctionsHook(&registerFrameworkApi);
    std::vector<std::string> args = {program};
    g_app.init(args);
    g_client.init(args);
    g_lua.registerClass<Frame, UIWidget>();
    return g_resources.addSearchPath(QRV_SAMPLE_DIR) && g_lua.safeRunScript("/init.lua");
}

// The widget drawn on every frame, on top of the sample, and the frames drawn one after the other
// with no limit, so that the loop's sleeps do not blur the measure.
inline void drawEveryFrame(const UIWidgetPtr& frame)
{
    frame->setParent(g_ui.getRootWidget());
    // a widget without a rect is not drawn
    frame->setRect(Rect(0, 0, Size(1, 1)));
    g_app.setBackgroundPaneMaxFps(0);
}

// the program's end, in its main's order
inline void endSample()
{
    g_app.deinit();
    g_client.terminate();
    g_app.terminate();
}

} // namespace bench
