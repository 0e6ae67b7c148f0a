#pragma once

#include "platform/PlatformWindow.h"
#include "platform/sdl/SDLWindow.h"
#include "sound/SoundManager.h"
#include "sound/al/AlSoundDriver.h"

#include <memory>

namespace bench
{

// What the program installs before the application starts: SDL's window and OpenAL's sound.
inline void installProgramBackends()
{
    g_window = std::make_unique<SDLWindow>();
    g_sounds.setDriver(std::make_unique<AlSoundDriver>());
}

} // namespace bench
