#pragma once

#include "platform/PlatformWindow.h"

#include <memory>

// The window a test runs on, installed by the test as the program installs its own at start-up.
// One of that kind already installed stays, with whatever it holds: a GL test's window comes up
// once per process. Install it before the script names are registered, which bind the window.
template <class Window> Window& installWindow()
{
    if (auto* installed = dynamic_cast<Window*>(g_window.get())) return *installed;
    g_window = std::make_unique<Window>();
    return static_cast<Window&>(*g_window);
}
