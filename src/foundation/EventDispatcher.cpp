#include "foundation/EventDispatcher.h"

#include "foundation/Clock.h"
#include "foundation/Logger.h"
#include "foundation/stdext/format.h"

#include <algorithm>
#include <utility>

EventDispatcher g_dispatcher;

namespace
{
// Later due times sink. Only the low 32 bits are compared, as signed values.
bool dueLater(const ScheduledEventPtr& a, const ScheduledEventPtr& b)
{
    return static_cast<int32>(a->ticks()) > static_cast<int32>(b->ticks());
}
} // namespace

EventPtr EventDispatcher::addEvent(const Event::Callback& callback, bool pushFront)
{
    if (m_disabled) return EventPtr(new Event(nullptr));

    EventPtr event(new Event(callback));
    if (pushFront) {
        m_eventList.push_front(event);
        // runs in the pass that is running now
        ++m_pollEventsSize;
    } else {
        m_eventList.push_back(event);
    }
    return event;
}

ScheduledEventPtr EventDispatcher::scheduleEvent(const Event::Callback& callback, int delay)
{
    return pushScheduled(callback, delay, 1);
}

ScheduledEventPtr EventDispatcher::cycleEvent(const Event::Callback& callback, int delay)
{
    return pushScheduled(callback, delay, 0);
}

ScheduledEventPtr EventDispatcher::pushScheduled(const Event::Callback& callback, int delay, int maxCycles)
{
    if (m_disabled) return ScheduledEventPtr(new ScheduledEvent(nullptr, delay, maxCycles));

    ScheduledEventPtr event(new ScheduledEvent(callback, delay, maxCycles));
    m_scheduledEvents.push_back(event);
    std::push_heap(m_scheduledEvents.begin(), m_scheduledEvents.end(), dueLater);
    return event;
}

bool EventDispatcher::isDue(const ScheduledEventPtr& event)
{
    return static_cast<int32>(event->ticks() - g_clock.millis()) <= 0;
}

void EventDispatcher::poll()
{
    pollScheduledEvents();
    pollEventList();
}

void EventDispatcher::pollScheduledEvents()
{
    // Bounded by the heap's size at entry: an overdue cycle may catch up, but not without end.
    const std::size_t count = m_scheduledEvents.size();
    for (std::size_t i = 0; i < count && !m_scheduledEvents.empty(); ++i) {
        ScheduledEventPtr event = m_scheduledEvents.front();
        if (!isDue(event)) break;
        std::pop_heap(m_scheduledEvents.begin(), m_scheduledEvents.end(), dueLater);
        m_scheduledEvents.pop_back();

        event->execute();
        if (event->nextCycle()) {
            m_scheduledEvents.push_back(event);
            std::push_heap(m_scheduledEvents.begin(), m_scheduledEvents.end(), dueLater);
        }
    }
}

void EventDispatcher::pollEventList()
{
    // Log lines are handed over before each pass: those logged during a pass reach the callback
    // after it, and events the callback adds run in the next pass.
    g_logger.poll();
    m_pollEventsSize = static_cast<int>(m_eventList.size());
    int passes = 0;
    int executed = 0;
    while (m_pollEventsSize > 0) {
        if (passes == MaxPollPasses || executed >= MaxPollEvents) {
            reportOverrun();
            return;
        }
        // The size is read again before each event: one pushed to the front joins this pass.
        for (int run = 0; run < m_pollEventsSize && executed < MaxPollEvents && !m_eventList.empty();
             ++run, ++executed) {
            EventPtr event = m_eventList.front();
            m_eventList.pop_front();
            event->execute();
        }
        ++passes;
        g_logger.poll();
        m_pollEventsSize = static_cast<int>(m_eventList.size());
    }
}

void EventDispatcher::reportOverrun()
{
    if (!m_overrunTimer) {
        m_overrunTimer.emplace();
        return;
    }
    if (m_overrunTimer->ticksElapsed() > OverrunReportInterval) {
        g_logger.error("ATTENTION the event list is not getting empty, this could be caused by some bad code");
        m_overrunTimer->restart();
    }
}

void EventDispatcher::shutdown()
{
    for (int polls = 0;; ++polls) {
        // Lines the last events logged still reach the callback, which may queue events of its own.
        const std::size_t lines = g_logger.poll();
        if (m_eventList.empty() && lines == 0) break;
        if (polls == MaxShutdownPolls) {
            g_logger.error(stdext::format("Dropped %d events at shutdown: the event list did not get empty in %d polls",
                                          static_cast<int>(m_eventList.size()), static_cast<int>(MaxShutdownPolls)));
            // Taken out first: releasing a callback may run destructors that queue more work.
            const std::deque<EventPtr> dropped = std::exchange(m_eventList, {});
            for (const EventPtr& event : dropped)
                event->cancel();
            break;
        }
        if (!m_eventList.empty()) poll();
    }

    while (!m_scheduledEvents.empty()) {
        std::pop_heap(m_scheduledEvents.begin(), m_scheduledEvents.end(), dueLater);
        const ScheduledEventPtr event = std::move(m_scheduledEvents.back());
        m_scheduledEvents.pop_back();
        event->cancel();
    }
    m_disabled = true;
}
