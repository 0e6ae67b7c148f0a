#pragma once

#include "foundation/stdext/types.h"

// The time of the current frame: everything that runs during a frame reads this one "now".
// Main thread only; zero until the first update.
class Clock
{
public:
    // Reads the monotonic clock; the main loop calls it once per frame.
    void update();
    // Sets the frame time to a given reading of stdext::micros, so time can be driven.
    void update(int64 micros);

    int64 micros() const { return m_micros; }
    int64 millis() const { return m_millis; }
    float seconds() const { return m_seconds; }

private:
    int64 m_micros = 0;
    int64 m_millis = 0;
    float m_seconds = 0;
};

extern Clock g_clock;
