/*
 * Derives milliseconds and seconds from one microsecond reading, so all three describe the same
 * instant.
 */
#include "foundation/Clock.h"

#include "foundation/stdext/time.h"

Clock g_clock;

void Clock::update()
{
    update(stdext::micros());
}

void Clock::update(int64 micros)
{
    m_micros = micros;
    m_millis = micros / 1000;
    m_seconds = static_cast<float>(static_cast<long double>(micros) / 1000000.0L);
}
