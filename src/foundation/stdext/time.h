#pragma once

#include "foundation/stdext/types.h"

// Callable from any thread.
namespace stdext
{

// Where the program's time comes from: the steady clock and the system's sleeps, unless a test
// puts a simulated time in their place, so that the main loop runs unchanged in driven time.
// Every reading of micros/millis, g_clock and every sleep below goes through the one source.
class TimeSource
{
public:
    virtual ~TimeSource() = default;
    // since the program's start point, never going back
    virtual int64 micros() = 0;
    // blocks for at least us microseconds
    virtual void sleep(int64 us) = 0;
    // gives the processor away once while waiting for a time
    virtual void yield() = 0;
};

// Null puts the steady clock back. The source must outlive its use; tests install theirs before
// anything reads the time and remove it after.
void set_time_source(TimeSource* source);

// Seconds since the epoch (wall time: file times, not the program's clock).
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
