#pragma once

#include "foundation/stdext/types.h"

// Callable from any thread.
namespace stdext
{

// Seconds since the epoch.
int64 time();
// Since the program's start point, on a monotonic clock.
int64 millis();
int64 micros();

// The system sleep takes whole milliseconds: a request is rounded up to the next one, 0 returns at once.
void millisleep(unsigned ms);
void microsleep(unsigned us);

// Asks for (fine) or gives back a 1 ms system timer resolution around the main loop.
void set_timer_resolution(bool fine);

// Waits until micros() has advanced by us, never less, and returns micros() read at wake-up.
int64 precise_sleep(unsigned us);

} // namespace stdext
