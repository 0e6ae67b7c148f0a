#pragma once

#include <time.h>

namespace bench
{

// One of the system's clocks in seconds: the thread's or the process's processor time, which
// other processes on the machine do not add to, or the monotonic wall clock.
inline double clockSeconds(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

inline double threadCpuSeconds()
{
    return clockSeconds(CLOCK_THREAD_CPUTIME_ID);
}

} // namespace bench
