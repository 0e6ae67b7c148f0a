#pragma once

#include "foundation/Event.h"
#include "foundation/stdext/types.h"

// An event due at a time of the frame clock, run once or every delay milliseconds until
// canceled or out of cycles.
class ScheduledEvent : public Event
{
public:
    // maxCycles 0 repeats without limit; a negative delay gives a due time in the past.
    ScheduledEvent(Callback callback, int delay, int maxCycles);
    ~ScheduledEvent() override = default;

    // Keeps the callback for later cycles; the due time does not move.
    void execute() override;
    // Advances the due time by one delay when another cycle may run; otherwise releases the
    // callback and returns false.
    bool nextCycle();

    int64 ticks() const { return m_ticks; }
    int remainingTicks() const;
    int delay() const { return m_delay; }
    int maxCycles() const { return m_maxCycles; }
    int cyclesExecuted() const { return m_cyclesExecuted; }

private:
    bool cyclesLeft() const { return m_maxCycles == 0 || m_cyclesExecuted < m_maxCycles; }

    int64 m_ticks;
    int m_delay;
    int m_maxCycles;
    int m_cyclesExecuted = 0;
};

using ScheduledEventPtr = stdext::shared_object_ptr<ScheduledEvent>;
