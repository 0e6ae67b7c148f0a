#include "foundation/stdext/time.h"

#include <boost/chrono/system_clocks.hpp>

#include <atomic>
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

// null: the steady clock and the system's sleeps, read without a virtual call
std::atomic<TimeSource*> s_source{nullptr};

int64 steadyMicros()
{
    return boost::chrono::duration_cast<boost::chrono::microseconds>(Clock::now() - startPoint()).count();
}

void sleepMicros(int64 us)
{
    if (TimeSource* source = s_source.load(std::memory_order_acquire))
        source->sleep(us);
    else if (us > 0)
        std::this_thread::sleep_for(std::chrono::microseconds(us));
}

void yieldOnce()
{
    if (TimeSource* source = s_source.load(std::memory_order_acquire))
        source->yield();
    else
        std::this_thread::yield();
}

// Below this the coarse sleep could overshoot the target; the rest is spent yielding.
constexpr unsigned PreciseSleepMargin = 1500;

} // namespace

void set_time_source(TimeSource* source)
{
    s_source.store(source, std::memory_order_release);
}

int64 time()
{
    return static_cast<int64>(std::time(nullptr));
}

int64 millis()
{
    return micros() / 1000;
}

int64 micros()
{
    if (TimeSource* source = s_source.load(std::memory_order_acquire)) return source->micros();
    return steadyMicros();
}

void millisleep(unsigned ms)
{
    sleepMicros(static_cast<int64>(ms) * 1000);
}

void microsleep(unsigned us)
{
    sleepMicros((static_cast<int64>(us) + 999) / 1000 * 1000);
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
        yieldOnce();
    }
}

} // namespace stdext
