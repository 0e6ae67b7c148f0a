#pragma once

#include "foundation/Clock.h"
#include "foundation/stdext/types.h"

// A millisecond stopwatch on the frame clock; read twice in one frame it shows no time passing.
// Inline: walks and creatures read and restart theirs many times a frame.
class Timer
{
public:
    Timer() { restart(); }

    void restart()
    {
        m_startTicks = g_clock.millis();
        m_stopped = false;
    }
    void stop() { m_stopped = true; }

    // Keeps counting after stop; only running() changes.
    int64 ticksElapsed() const { return g_clock.millis() - m_startTicks; }
    bool running() const { return !m_stopped; }

private:
    int64 m_startTicks = 0;
    bool m_stopped = false;
};
