#include "foundation/stdext/time.h"

#include <boost/chrono/system_clocks.hpp>

#include <chrono>
#include <ctime>
#include <thread>

namespace stdext
{

namespace
{

using Clock = boost::chrono::steady_clock;

// Taken at static initialisation at the latest; a static initialiser elsewhere that reads the time
// earlier gets the same point instead of an unset one.
const Clock::time_point& startPoint()
{
    static const Clock::time_point start = Clock::now();
    return start;
}
[[maybe_unused]] const Clock::time_point& s_takenAtStart = startPoint();

int64 nanosSinceStart()
{
    return boost::chrono::duration_cast<boost::chrono::nanoseconds>(Clock::now() - startPoint()).count();
}

void sleepMillis(uint64 ms)
{
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Below this the coarse sleep could overshoot the target; the rest is spent yielding.
constexpr unsigned PreciseSleepMargin = 1500;

} // namespace

int64 time()
{
    return static_cast<int64>(std::time(nullptr));
}

int64 millis()
{
    return nanosSinceStart() / 1000000;
}

int64 micros()
{
    return nanosSinceStart() / 1000;
}

void millisleep(unsigned ms)
{
    sleepMillis(ms);
}

void microsleep(unsigned us)
{
    sleepMillis((static_cast<uint64>(us) + 999) / 1000);
}

// Linux timers are already fine-grained; there is nothing to ask for.
void set_timer_resolution(bool) {}

int64 precise_sleep(unsigned us)
{
    const int64 target = micros() + us;
    if (us > PreciseSleepMargin) microsleep(us - PreciseSleepMargin);
    for (;;) {
        const int64 now = micros();
        if (now >= target) return now;
        std::this_thread::yield();
    }
}

} // namespace stdext
