#pragma once

// What the widget fuzz targets share: the script engine with the widget classes, the resources
// and the textures (icons resolve and fail to load: the empty texture), and the end of a run.
#include <iostream>

#include "api/framework/FrameworkApi.h"
#include "foundation/EventDispatcher.h"
#include "foundation/ResourceManager.h"
#include "graphics/TextureManager.h"
#include "script/LuaInterface.h"

inline void startWidgetFuzzing()
{
    // the errors of bad styles are expected by the thousand
    std::cout.rdbuf(nullptr);
    g_lua.init();
    registerWidgetApi();
    g_resources.init(nullptr);
    g_textures.init();
}

// After the run's widgets are destroyed: their queued events run and what the run made is freed
// within it, so the leak check finds nothing to look into. No run may leave values on the stack.
inline void endWidgetRun()
{
    for (int poll = 0; poll < 3; ++poll)
        g_dispatcher.poll();
    g_lua.collectGarbage();
    if (g_lua.stackSize() != 0) __builtin_trap();
}
