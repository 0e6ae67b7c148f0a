#pragma once

#include "foundation/Event.h"
#include "foundation/ScheduledEvent.h"
#include "foundation/Timer.h"

#include <deque>
#include <optional>
#include <utility>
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

    // What addEvent gives: the handle of the new event, made only when it is taken as an EventPtr,
    // so that the work nobody watches needs no event object. It can be taken while the event is
    // queued (at once it costs nothing more); taking it after the event has left the list throws.
    class QueuedEvent
    {
    public:
        operator EventPtr() const;

    private:
        friend class EventDispatcher;
        QueuedEvent(EventDispatcher* dispatcher, uint64 serial) : m_dispatcher(dispatcher), m_serial(serial) {}

        // none after shutdown: the event is an empty one, never queued
        EventDispatcher* m_dispatcher;
        uint64 m_serial;
    };

    // The callback is built in its place in the list, from whatever callable is given.
    template <typename Callback> QueuedEvent addEvent(Callback&& callback, bool pushFront = false)
    {
        if (m_disabled) return QueuedEvent(nullptr, 0);
        const uint64 serial = ++m_lastSerial;
        if (pushFront) {
            m_eventList.emplace_front(std::forward<Callback>(callback), serial);
            // runs in the pass that is running now
            ++m_pollEventsSize;
        } else {
            m_eventList.emplace_back(std::forward<Callback>(callback), serial);
        }
        return QueuedEvent(this, serial);
    }
    // What scripts call: they are handed the event object at once.
    EventPtr addScriptEvent(const Event::Callback& callback, bool pushFront = false)
    {
        return addEvent(callback, pushFront);
    }
    ScheduledEventPtr scheduleEvent(Event::Callback callback, int delay);
    ScheduledEventPtr cycleEvent(Event::Callback callback, int delay);

    void poll();
    // Runs what is queued, cancels what is scheduled and refuses all later work.
    void shutdown();

private:
    // A plain event: its callback, which becomes a RunEvent once someone takes its handle.
    struct Queued {
        template <typename Callback>
        Queued(Callback&& work, uint64 number) : callback(std::forward<Callback>(work)), serial(number)
        {
        }

        Event::Callback callback;
        // what its handle names it by
        uint64 serial;
    };
    // Runs the event that took the callback over, so it sees its own cancel.
    struct RunEvent {
        EventPtr event;
        void operator()() const { event->execute(); }
    };

    EventPtr takeEvent(uint64 serial);
    ScheduledEventPtr pushScheduled(Event::Callback callback, int delay, int maxCycles);
    void pollScheduledEvents();
    void pollEventList();
    void reportOverrun();
    static bool isDue(const ScheduledEventPtr& event);

    std::deque<Queued> m_eventList;
    uint64 m_lastSerial = 0;
    int m_pollEventsSize = 0;
    bool m_disabled = false;
    // a heap with the earliest due time on top
    std::vector<ScheduledEventPtr> m_scheduledEvents;
    // started at the first overrun, so that one goes unreported
    std::optional<Timer> m_overrunTimer;
};

extern EventDispatcher g_dispatcher;
