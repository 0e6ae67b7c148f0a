#pragma once

#include "foundation/ApplicationIdentity.h"
#include "graphics/Graphics.h"
#include "platform/PlatformWindow.h"
#include "platform/sdl/SDLWindow.h"

#include <memory>

namespace bench
{

// SDL's window on the X server the benchmark runs under, with the graphics up on it.
inline void startGraphicsOnX()
{
    g_appIdentity.setCompactName("Vorlan Client");
    g_window = std::make_unique<SDLWindow>();
    g_window->init();
    g_graphics.init();
    g_graphics.resize(g_window->getSize());
}

} // namespace bench
