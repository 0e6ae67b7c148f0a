#pragma once

#include "api/framework/FrameworkApi.h"
#include "platform/PlatformWindow.h"
#include "platform/null/NullWindow.h"
#include "script/LuaInterface.h"

#include <memory>

namespace bench
{

// What the widget benchmarks run over: widgets ask the window where the mouse is (the null window
// here), and their script names are bound as the program binds them.
inline void startWidgetScripts()
{
    g_window = std::make_unique<NullWindow>();
    g_lua.init();
    registerWidgetApi();
}

} // namespace bench
