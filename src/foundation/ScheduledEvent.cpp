#include "foundation/ScheduledEvent.h"

#include "foundation/Clock.h"

#include <utility>

ScheduledEvent::ScheduledEvent(Callback callback, int delay, int maxCycles)
    : Event(std::move(callback)), m_ticks(g_clock.millis() + delay), m_delay(delay), m_maxCycles(maxCycles)
{
}

void ScheduledEvent::execute()
{
    if (!m_canceled && m_callback && cyclesLeft()) {
        // Held outside the event while it runs, so a cancel from inside cannot destroy it mid-call.
        Callback callback = std::exchange(m_callback, nullptr);
        callback();
        m_executed = true;
        if (!m_canceled) m_callback = std::move(callback);
    } else {
        m_callback = nullptr;
    }
    ++m_cyclesExecuted;
}

bool ScheduledEvent::nextCycle()
{
    if (m_callback && !m_canceled && cyclesLeft()) {
        m_ticks += m_delay;
        return true;
    }
    m_callback = nullptr;
    return false;
}

int ScheduledEvent::remainingTicks() const
{
    // The difference wraps like the due test does, so both agree on what is due.
    return static_cast<int32>(m_ticks - g_clock.millis());
}
