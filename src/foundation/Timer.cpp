/*
 * Counts elapsed milliseconds as the frame clock's reading minus a stored start.
 */
#include "foundation/Timer.h"

#include "foundation/Clock.h"

void Timer::restart()
{
    m_startTicks = g_clock.millis();
    m_stopped = false;
}

int64 Timer::ticksElapsed() const
{
    return g_clock.millis() - m_startTicks;
}
