#include "foundation/EventDispatcher.h"

#include "foundation/Clock.h"
#include "foundation/Logger.h"
#include "foundation/stdext/exception.h"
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

EventDispatcher::QueuedEvent::operator EventPtr() const
{
    return m_dispatcher ? m_dispatcher->takeEvent(m_serial) : EventPtr(new Event(nullptr));
}

EventPtr EventDispatcher::takeEvent(uint64 serial)
{
    // Taken at once, the event is at one end of the list; else it is looked for.
    auto queued = m_eventList.end();
    if (!m_eventList.empty() && m_eventList.back().serial == serial)
        queued = std::prev(m_eventList.end());
    else
        queued = std::find_if(m_eventList.begin(), m_eventList.end(),
                              [serial](const Queued& candidate) { return candidate.serial == serial; });
    if (queued == m_eventList.end())
        throw stdext::exception("the handle of an event was taken after the event had left the list");
    if (const RunEvent* run = queued->callback.target<RunEvent>()) return run->event;
    const EventPtr event(new Event(std::move(queued->callback)));
    queued->callback = RunEvent{event};
    return event;
}

ScheduledEventPtr EventDispatcher::scheduleEvent(Event::Callback callback, int delay)
{
    return pushScheduled(std::move(callback), delay, 1);
}

ScheduledEventPtr EventDispatcher::cycleEvent(Event::Callback callback, int delay)
{
    return pushScheduled(std::move(callback), delay, 0);
}

ScheduledEventPtr EventDispatcher::pushScheduled(Event::Callback callback, int delay, int maxCycles)
{
    if (m_disabled) return ScheduledEventPtr(new ScheduledEvent(nullptr, delay, maxCycles));

    ScheduledEventPtr event(new ScheduledEvent(std::move(callback), delay, maxCycles));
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
            // Off the list before it runs, and the callback out of the list too, so that it is
            // released afterwards even when it throws.
            const Event::Callback callback = std::move(m_eventList.front().callback);
            m_eventList.pop_front();
            if (callback) callback();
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
            const std::deque<Queued> dropped = std::exchange(m_eventList, {});
            for (const Queued& queued : dropped) {
                if (const RunEvent* run = queued.callback.target<RunEvent>()) run->event->cancel();
            }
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
