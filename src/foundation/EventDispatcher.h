#pragma once

#include "foundation/Event.h"
#include "foundation/ScheduledEvent.h"
#include "foundation/Timer.h"

#include <deque>
#include <optional>
#include <vector>

// Runs deferred work on the main thread: plain events at the next poll, scheduled events once
// their delay has passed, cycle events every delay until canceled. It also hands queued log lines
// to the logger's callback, so that callback always runs here. Main thread only; no lock.
class EventDispatcher
{
public:
    // A poll runs at most this many passes over the event list and this many plain events.
    enum { MaxPollPasses = 50, MaxPollEvents = 10000 };
    // Shutdown gives up on an event list that never gets empty after this many polls.
    enum { MaxShutdownPolls = 100 };
    // Overruns are reported at most once in this many milliseconds of frame time.
    enum { OverrunReportInterval = 100 };

    EventPtr addEvent(const Event::Callback& callback, bool pushFront = false);
    ScheduledEventPtr scheduleEvent(const Event::Callback& callback, int delay);
    ScheduledEventPtr cycleEvent(const Event::Callback& callback, int delay);

    void poll();
    // Runs what is queued, cancels what is scheduled and refuses all later work.
    void shutdown();

private:
    ScheduledEventPtr pushScheduled(const Event::Callback& callback, int delay, int maxCycles);
    void pollScheduledEvents();
    void pollEventList();
    void reportOverrun();
    static bool isDue(const ScheduledEventPtr& event);

    std::deque<EventPtr> m_eventList;
    int m_pollEventsSize = 0;
    bool m_disabled = false;
    // a heap with the earliest due time on top
    std::vector<ScheduledEventPtr> m_scheduledEvents;
    // started at the first overrun, so that one goes unreported
    std::optional<Timer> m_overrunTimer;
};

extern EventDispatcher g_dispatcher;
