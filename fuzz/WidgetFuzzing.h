#pragma once

// What the widget fuzz targets share: the script engine with the widget classes, the resources
// and the textures (icons resolve and fail to load: the empty texture), and the end of a run.
#include <cstddef>
#include <cstdint>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include "api/framework/FrameworkApi.h"
#include "foundation/EventDispatcher.h"
#include "foundation/ResourceManager.h"
#include "foundation/qvml/QVMLDocument.h"
#include "foundation/qvml/QVMLException.h"
#include "graphics/TextureManager.h"
#include "platform/null/NullWindow.h"
#include "script/LuaInterface.h"

// The scripted window, installed as the program installs its own, before the script names bind it.
inline void installFuzzWindow()
{
    if (!g_window) g_window = std::make_unique<NullWindow>();
}

inline void startWidgetFuzzing()
{
    // the errors of bad styles are expected by the thousand
    std::cout.rdbuf(nullptr);
    installFuzzWindow();
    g_lua.init();
    registerWidgetApi();
    g_resources.init(nullptr);
    g_textures.init();
}

// The input as a style file; null when it is no markup.
inline QVMLDocumentPtr parseStyleInput(const uint8_t* data, size_t size)
{
    try {
        std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
        return QVMLDocument::parse(in, "/fuzz/style.qvui");
    } catch (const QVMLException&) {
        return nullptr;
    }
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
