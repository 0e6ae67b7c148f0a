#pragma once

#include "foundation/stdext/types.h"

// A millisecond stopwatch on the frame clock; read twice in one frame it shows no time passing.
class Timer
{
public:
    Timer() { restart(); }

    void restart();
    void stop() { m_stopped = true; }

    // Keeps counting after stop; only running() changes.
    int64 ticksElapsed() const;
    bool running() const { return !m_stopped; }

private:
    int64 m_startTicks = 0;
    bool m_stopped = false;
};
