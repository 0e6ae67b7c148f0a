/*
 * Drives an event dispatcher through polls and shutdown on a clock set by hand, then checks which
 * callbacks ran, in what order and what was logged. A typical test queues callbacks that bump a
 * counter or append to order, moves the clock, polls and compares. Within one poll the due
 * scheduled events run first, then the plain list in passes, and log lines are handed over in that
 * same poll. Due times depend on the clock alone, so it has to be moved before the poll that is
 * meant to see an event as due.
 */
#include "foundation/EventDispatcher.h"

#include "foundation/Clock.h"
#include "foundation/stdext/exception.h"
#include "support/LogCapture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace
{

using testing::ElementsAre;
using testing::IsEmpty;

// Compared as the whole line, level prefix included, so a change of wording or level in the
// dispatcher has to be repeated here.
const std::string OverrunMessage =
    "ERROR: ATTENTION the event list is not getting empty, this could be caused by some bad code";

// A fresh dispatcher per test (shutdown is for good), the frame clock driven by hand, and the log
// lines that reach the on-log callback.
class EventDispatcherTest : public testing::Test
{
protected:
    // Absolute times in the tests count from this start: a delay of 100 gives a due time of 1100.
    void SetUp() override { setMillis(1000); }

    // The clock is fed microseconds, while the delays and due times in the tests are milliseconds.
    static void setMillis(int64 millis) { g_clock.update(millis * 1000); }

    // What was logged so far, also what the dispatcher's last poll left queued.
    std::vector<std::string> texts() { return log.texts(); }

    // An event that queues itself again at every run until runs reaches last.
    void addChain(int& runs, int last)
    {
        // Each link queues the next at the back, so a poll runs one link per pass. From runs 0
        // with last 51 that takes 51 passes. The counter is captured by reference and must outlive
        // the last run of the chain, while last is copied.
        dispatcher.addEvent([this, &runs, last] {
            if (++runs < last) addChain(runs, last);
        });
    }
    // With the largest int as the end, the chain outlasts the poll limits and leaves one event
    // queued after each poll.
    void addSelfReAdding(int& runs) { addChain(runs, std::numeric_limits<int>::max()); }

    EventDispatcher dispatcher;
    LogCapture log;
    std::vector<int> order;
};

TEST_F(EventDispatcherTest, PlainEventsRunAtTheNextPollInTheOrderAdded)
{
    // The index is captured by value, so each callback keeps its own number. The second poll adds
    // nothing to order, which shows that events leave the list once run.
    for (int i = 1; i <= 3; ++i)
        dispatcher.addEvent([this, i] { order.push_back(i); });
    EXPECT_THAT(order, IsEmpty());

    dispatcher.poll();
    EXPECT_THAT(order, ElementsAre(1, 2, 3));
    dispatcher.poll();
    EXPECT_THAT(order, ElementsAre(1, 2, 3));
}

TEST_F(EventDispatcherTest, EventAddedAtTheBackRunsInTheSamePollAfterThePass)
{
    // The first pass covers the two events queued before the poll, giving 1 and 2. The event added
    // meanwhile waits behind them for a second pass, so 3 comes last without another call of poll.
    dispatcher.addEvent([this] {
        order.push_back(1);
        dispatcher.addEvent([this] { order.push_back(3); });
    });
    dispatcher.addEvent([this] { order.push_back(2); });

    dispatcher.poll();
    EXPECT_THAT(order, ElementsAre(1, 2, 3));
}

TEST_F(EventDispatcherTest, EventPushedToTheFrontRunsNextInTheSamePass)
{
    // The second argument, true, queues at the front. Event 2 thus overtakes 3, which was already
    // waiting; at the back it would have given 1, 3, 2.
    dispatcher.addEvent([this] {
        order.push_back(1);
        dispatcher.addEvent([this] { order.push_back(2); }, true);
    });
    dispatcher.addEvent([this] { order.push_back(3); });

    dispatcher.poll();
    EXPECT_THAT(order, ElementsAre(1, 2, 3));
}

TEST_F(EventDispatcherTest, SelfReAddingEventStopsAfterFiftyPassesAndStaysQueued)
{
    int runs = 0;
    addSelfReAdding(runs);

    // Each pass finds just the one event the previous pass queued, so runs equals the number of
    // passes. The 51st link stays in the list and starts the next poll, which takes runs from 50
    // to 100.
    dispatcher.poll();
    EXPECT_EQ(runs, 50);
    dispatcher.poll();
    EXPECT_EQ(runs, 100);
}

TEST_F(EventDispatcherTest, PollRunsAtMostTenThousandEventsAndKeepsTheRest)
{
    // All 10005 events belong to one pass, so it is the event limit and not the pass limit that
    // stops the poll. The 5 left over run at the next one.
    int runs = 0;
    for (int i = 0; i < 10005; ++i)
        dispatcher.addEvent([&runs] { ++runs; });

    dispatcher.poll();
    EXPECT_EQ(runs, 10000);
    dispatcher.poll();
    EXPECT_EQ(runs, 10005);
}

TEST_F(EventDispatcherTest, EventLimitCountsEveryPassOfThePoll)
{
    // 6000 events that each add one more: the second pass is cut at 4000.
    int runs = 0;
    for (int i = 0; i < 6000; ++i)
        dispatcher.addEvent([this, &runs] {
            ++runs;
            dispatcher.addEvent([&runs] { ++runs; });
        });

    // 6000 from the first pass and 4000 from the second make 10000. The 2000 added events still
    // queued run at the next poll and add nothing more, hence 12000.
    dispatcher.poll();
    EXPECT_EQ(runs, 10000);
    dispatcher.poll();
    EXPECT_EQ(runs, 12000);
}

// The gap has to exceed 100 ms, not just reach it. The timer starts at 1000, so 1100 is silent and
// 1101 reports and restarts it. 1150 is only 49 ms later, and 1202 is 101 ms later and reports
// again. Five polls of 50 passes give 250 runs.
TEST_F(EventDispatcherTest, OverrunIsReportedFromTheSecondOnAtMostEveryHundredMilliseconds)
{
    int runs = 0;
    addSelfReAdding(runs);

    // The first overrun only starts the report's timer.
    dispatcher.poll();
    EXPECT_THAT(texts(), IsEmpty());

    setMillis(1100);
    dispatcher.poll();
    EXPECT_THAT(texts(), IsEmpty());

    setMillis(1101);
    dispatcher.poll();
    EXPECT_THAT(texts(), ElementsAre(OverrunMessage));

    setMillis(1150);
    dispatcher.poll();
    EXPECT_THAT(texts(), ElementsAre(OverrunMessage));

    setMillis(1202);
    dispatcher.poll();
    EXPECT_THAT(texts(), ElementsAre(OverrunMessage, OverrunMessage));
    EXPECT_EQ(runs, 250);
}

TEST_F(EventDispatcherTest, FiftyPassesThatEmptyTheListAreNoOverrun)
{
    int runs = 0;
    // 51 passes: the first overrun, which only starts the report's timer
    addChain(runs, 51);
    dispatcher.poll();
    dispatcher.poll();
    EXPECT_EQ(runs, 51);

    // At 1200 the timer has been running for 200 ms, so an overrun would be logged. Going from 51
    // to 101 takes exactly 50 passes and leaves the list empty, so the silence proves that the
    // limit alone is no overrun.
    setMillis(1200);
    addChain(runs, 101);
    dispatcher.poll();
    EXPECT_EQ(runs, 101);
    EXPECT_THAT(texts(), IsEmpty());

    // From 101 to 152 takes 51 passes, one more than a poll allows. An event is left over, and the
    // report already due is logged at once.
    addChain(runs, 152);
    dispatcher.poll();
    EXPECT_THAT(texts(), ElementsAre(OverrunMessage));
}

TEST_F(EventDispatcherTest, ScheduledEventRunsOnceAtTheFirstPollWhenItsDelayHasPassed)
{
    int runs = 0;
    ScheduledEventPtr event = dispatcher.scheduleEvent([&runs] { ++runs; }, 100);
    EXPECT_EQ(event->ticks(), 1100);
    EXPECT_EQ(event->remainingTicks(), 100);
    EXPECT_EQ(event->maxCycles(), 1);

    // The due test includes the due time itself: at 1099 one millisecond remains, at 1100 none
    // does and the event runs. The later poll at 1300 shows that a one-shot does not go back into
    // the heap.
    setMillis(1099);
    dispatcher.poll();
    EXPECT_EQ(runs, 0);

    setMillis(1100);
    dispatcher.poll();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(event->isExecuted());
    EXPECT_EQ(event->cyclesExecuted(), 1);

    setMillis(1300);
    dispatcher.poll();
    EXPECT_EQ(runs, 1);
}

TEST_F(EventDispatcherTest, ZeroAndNegativeDelaysRunAtTheNextPoll)
{
    dispatcher.scheduleEvent([this] { order.push_back(1); }, 0);
    // A negative delay is not raised to zero: 1000 - 30 gives a due time of 970. That sorts before
    // the other event's 1000, so the one scheduled second runs first.
    ScheduledEventPtr late = dispatcher.scheduleEvent([this] { order.push_back(2); }, -30);
    EXPECT_EQ(late->ticks(), 970);
    EXPECT_EQ(late->remainingTicks(), -30);

    dispatcher.poll();
    EXPECT_THAT(order, ElementsAre(2, 1));
}

TEST_F(EventDispatcherTest, ScheduledEventsRunInDueOrder)
{
    dispatcher.scheduleEvent([this] { order.push_back(30); }, 30);
    dispatcher.scheduleEvent([this] { order.push_back(10); }, 10);
    dispatcher.scheduleEvent([this] { order.push_back(20); }, 20);

    // All three are due by now, so the result comes from the heap's order and not from the time of
    // the poll.
    setMillis(1030);
    dispatcher.poll();
    EXPECT_THAT(order, ElementsAre(10, 20, 30));
}

// Events due at the same time do not run in the order they were scheduled: once 1 is taken out, 3
// moves up ahead of 2. Callers that need a fixed order must give different due times, and
// replacing the heap may change this result.
TEST_F(EventDispatcherTest, EqualDueTimesLeaveTheHeapFirstThirdSecondFourth)
{
    for (int i = 1; i <= 4; ++i)
        dispatcher.scheduleEvent([this, i] { order.push_back(i); }, 50);

    setMillis(1050);
    dispatcher.poll();
    EXPECT_THAT(order, ElementsAre(1, 3, 2, 4));
}

TEST_F(EventDispatcherTest, CycleEventKeepsItsRhythmWhenPolledLate)
{
    int runs = 0;
    ScheduledEventPtr cycle = dispatcher.cycleEvent([&runs] { ++runs; }, 100);
    EXPECT_EQ(cycle->maxCycles(), 0);

    setMillis(1150);
    dispatcher.poll();
    EXPECT_EQ(runs, 1);
    // due again one delay after the last due time, not after the late poll
    EXPECT_EQ(cycle->ticks(), 1200);

    // The second run follows just 50 ms after the late first one, because the due time went from
    // 1100 to 1200 and not to 1250.
    setMillis(1200);
    dispatcher.poll();
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(cycle->ticks(), 1300);
    EXPECT_EQ(cycle->cyclesExecuted(), 2);
}

TEST_F(EventDispatcherTest, OverdueCycleCatchesUpOnlyAsFarAsTheHeapSizeAtEntry)
{
    int runs = 0;
    dispatcher.cycleEvent([&runs] { ++runs; }, 100);
    // These two never come due here. They only raise the heap size to 3, which is the number of
    // scheduled runs the first poll allows.
    dispatcher.scheduleEvent([] {}, 100000);
    dispatcher.scheduleEvent([] {}, 100000);

    // five delays overdue, but three events were in the heap when the poll began
    setMillis(1500);
    // The cycle is due at 1100, 1200, 1300, 1400 and 1500. The first poll runs three of these, the
    // second the other two, and the third finds it due at 1600 and runs nothing.
    dispatcher.poll();
    EXPECT_EQ(runs, 3);
    dispatcher.poll();
    EXPECT_EQ(runs, 5);
    dispatcher.poll();
    EXPECT_EQ(runs, 5);
}

TEST_F(EventDispatcherTest, CycleEventCanceledInsideItsCallbackRunsOnce)
{
    int runs = 0;
    auto sentinel = std::make_shared<int>(0);
    // Declared ahead of the call and captured by reference, because the handle is assigned only
    // after cycleEvent returns. A capture by value would copy a null pointer.
    ScheduledEventPtr cycle;
    cycle = dispatcher.cycleEvent(
        [&runs, &cycle, sentinel] {
            ++runs;
            cycle->cancel();
            // still alive here although its event let go of it
            ++*sentinel;
        },
        10);

    // Ten polls, each one delay apart, so a cycle that was still alive would have run ten times.
    for (int t = 1010; t <= 1100; t += 10) {
        setMillis(t);
        dispatcher.poll();
    }
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(*sentinel, 1);
    EXPECT_TRUE(cycle->isCanceled());
    EXPECT_TRUE(cycle->isExecuted());
    // the callback and what it captured are gone
    EXPECT_EQ(sentinel.use_count(), 1);
}

TEST_F(EventDispatcherTest, CycleEventStopsAfterCancelBetweenRuns)
{
    int runs = 0;
    ScheduledEventPtr cycle = dispatcher.cycleEvent([&runs] { ++runs; }, 10);
    setMillis(1010);
    dispatcher.poll();
    cycle->cancel();
    // The cycle was next due at 1020, so without the cancel this poll would have run it again. A
    // canceled event also refuses a further cycle when asked directly.
    setMillis(1100);
    dispatcher.poll();
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(cycle->nextCycle());
}

TEST_F(EventDispatcherTest, CanceledEventNeverRuns)
{
    int runs = 0;
    EventPtr plain = dispatcher.addEvent([&runs] { ++runs; });
    ScheduledEventPtr scheduled = dispatcher.scheduleEvent([&runs] { ++runs; }, 0);
    plain->cancel();
    scheduled->cancel();

    dispatcher.poll();
    EXPECT_EQ(runs, 0);
    // Canceled and executed are separate states: an event canceled before its turn never counts as
    // executed, while one canceled inside its own callback ends up as both.
    EXPECT_TRUE(plain->isCanceled());
    EXPECT_FALSE(plain->isExecuted());
    EXPECT_FALSE(scheduled->isExecuted());
}

TEST_F(EventDispatcherTest, EventsReleaseTheirCallbacksOnceDone)
{
    auto sentinel = std::make_shared<int>(0);
    EventPtr plain = dispatcher.addEvent([sentinel] {});
    ScheduledEventPtr once = dispatcher.scheduleEvent([sentinel] {}, 0);
    EventPtr canceled = dispatcher.addEvent([sentinel] {});
    // One owner is the local pointer, and each of the three queued callbacks holds another. Cancel
    // releases its share at once, without waiting for a poll. The poll releases the other two even
    // though plain and once still hold their events.
    EXPECT_EQ(sentinel.use_count(), 4);

    canceled->cancel();
    EXPECT_EQ(sentinel.use_count(), 3);
    dispatcher.poll();
    EXPECT_EQ(sentinel.use_count(), 1);
    EXPECT_TRUE(plain->isExecuted());
    EXPECT_TRUE(once->isExecuted());
}

TEST_F(EventDispatcherTest, PlainEventRunsOnlyOnce)
{
    int runs = 0;
    Event event([&runs] { ++runs; });
    event.execute();
    event.execute();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(event.isExecuted());
}

TEST_F(EventDispatcherTest, ExecutingAOneShotByHandUsesUpItsCycle)
{
    int runs = 0;
    ScheduledEventPtr once = dispatcher.scheduleEvent([&runs] { ++runs; }, 100);
    // Running by hand counts a cycle but neither moves the due time nor takes the event out of the
    // heap. The poll at 1100 still processes it and counts a second cycle, yet the callback is not
    // called again.
    once->execute();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(once->cyclesExecuted(), 1);
    EXPECT_EQ(once->ticks(), 1100);

    setMillis(1100);
    dispatcher.poll();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(once->cyclesExecuted(), 2);
}

TEST_F(EventDispatcherTest, ExecutingACycleByHandKeepsItCycling)
{
    int runs = 0;
    ScheduledEventPtr cycle = dispatcher.cycleEvent([&runs] { ++runs; }, 100);
    // The run by hand comes on top of the schedule: the due time stays at 1100, so the polls at
    // 1100 and 1200 bring the total to 3.
    cycle->execute();
    EXPECT_EQ(cycle->ticks(), 1100);

    setMillis(1100);
    dispatcher.poll();
    setMillis(1200);
    dispatcher.poll();
    EXPECT_EQ(runs, 3);
}

TEST_F(EventDispatcherTest, DueTestWrapsAsASigned32BitDifference)
{
    // The due time becomes 2^31 + 50, whose low 32 bits read as a negative signed number.
    // Comparing the two values directly would make the event due at once, while their signed
    // 32-bit difference is still 100.
    const int64 beforeWrap = (int64{1} << 31) - 50;
    setMillis(beforeWrap);
    int runs = 0;
    ScheduledEventPtr event = dispatcher.scheduleEvent([&runs] { ++runs; }, 100);
    EXPECT_EQ(event->remainingTicks(), 100);

    setMillis(beforeWrap + 99);
    dispatcher.poll();
    EXPECT_EQ(runs, 0);
    setMillis(beforeWrap + 100);
    dispatcher.poll();
    EXPECT_EQ(runs, 1);
}

TEST_F(EventDispatcherTest, HeapOrdersByTheSignedLow32BitsOfTheDueTime)
{
    // Across the wrap the later due time sorts first and holds back the earlier one.
    const int64 beforeWrap = (int64{1} << 31) - 50;
    setMillis(beforeWrap);
    // The due times are 2^31 - 10 and 2^31 + 50. As signed 32-bit values the first is large and
    // positive and the second negative, so event 2 sits on top. At +40 the top is not due and the
    // poll looks no further; at +100 both run, 2 first.
    dispatcher.scheduleEvent([this] { order.push_back(1); }, 40);
    dispatcher.scheduleEvent([this] { order.push_back(2); }, 100);

    setMillis(beforeWrap + 40);
    dispatcher.poll();
    EXPECT_THAT(order, IsEmpty());
    setMillis(beforeWrap + 100);
    dispatcher.poll();
    EXPECT_THAT(order, ElementsAre(2, 1));
}

TEST_F(EventDispatcherTest, ThrowingCallbackLeavesThePollAndIsDropped)
{
    int throws = 0;
    dispatcher.addEvent([&throws] {
        ++throws;
        throw std::runtime_error("bad event");
    });
    dispatcher.addEvent([this] { order.push_back(1); });
    dispatcher.cycleEvent(
        [&throws] {
            ++throws;
            throw std::runtime_error("bad cycle");
        },
        0);

    // Scheduled events go first, so this poll is left by the cycle before the list is touched. The
    // second poll is left by the plain event, and the third reaches the event behind it. The
    // throwing cycle is not put back, otherwise throws would keep rising.
    EXPECT_THROW(dispatcher.poll(), std::runtime_error);
    EXPECT_EQ(throws, 1);
    EXPECT_THROW(dispatcher.poll(), std::runtime_error);
    EXPECT_EQ(throws, 2);
    dispatcher.poll();
    EXPECT_EQ(throws, 2);
    EXPECT_THAT(order, ElementsAre(1));
}

TEST_F(EventDispatcherTest, LogLinesReachTheCallbackAtThePollOnTheMainThread)
{
    std::thread worker([] { g_logger.info("from the worker"); });
    // Joining before the next line is logged fixes the order of the two lines. Both stay queued
    // until the poll, which hands them over on its own thread, whichever thread logged them.
    worker.join();
    g_logger.warning("from here");
    EXPECT_THAT(log.delivered(), IsEmpty());

    dispatcher.poll();
    ASSERT_EQ(log.delivered().size(), 2u);
    EXPECT_EQ(log.delivered()[0].text, "from the worker");
    EXPECT_EQ(log.delivered()[1].text, "WARNING: from here");
    EXPECT_EQ(log.delivered()[0].thread, std::this_thread::get_id());
}

TEST_F(EventDispatcherTest, LineLoggedByAnEventReachesTheCallbackInTheSamePoll)
{
    dispatcher.addEvent([] { g_logger.info("in an event"); });
    dispatcher.scheduleEvent([] { g_logger.info("in a scheduled event"); }, 0);

    dispatcher.poll();
    // The event added second logs first, because due scheduled events run before the plain list.
    // Lines therefore have to be delivered after the events as well, or these would wait for the
    // next poll.
    ASSERT_EQ(log.delivered().size(), 2u);
    EXPECT_EQ(log.delivered()[0].text, "in a scheduled event");
    EXPECT_EQ(log.delivered()[1].text, "in an event");
}

TEST_F(EventDispatcherTest, EventAddedByTheLogCallbackRunsInTheSamePoll)
{
    // The callback queues an event while lines are being delivered, so the poll must still look at
    // the event list after a delivery.
    g_logger.setOnLog(
        [this](Fw::LogLevel, const std::string&, int64) { dispatcher.addEvent([this] { order.push_back(1); }); });
    g_logger.info("line");

    dispatcher.poll();
    EXPECT_THAT(order, ElementsAre(1));
}

TEST_F(EventDispatcherTest, ShutdownRunsQueuedEventsAndCancelsScheduledOnes)
{
    dispatcher.addEvent([this] {
        order.push_back(1);
        dispatcher.addEvent([this] { order.push_back(2); });
    });
    ScheduledEventPtr due = dispatcher.scheduleEvent([this] { order.push_back(3); }, 0);
    ScheduledEventPtr later = dispatcher.scheduleEvent([this] { order.push_back(4); }, 1000);
    ScheduledEventPtr cycle = dispatcher.cycleEvent([this] { order.push_back(5); }, 1000);

    // The list is not empty, so shutdown polls: the due event gives 3, then the two passes over
    // the list give 1 and 2. What is still in the heap afterwards is canceled, and moving the
    // clock past its due time no longer runs it.
    dispatcher.shutdown();
    EXPECT_THAT(order, ElementsAre(3, 1, 2));
    EXPECT_TRUE(later->isCanceled());
    EXPECT_TRUE(cycle->isCanceled());
    EXPECT_TRUE(due->isExecuted());
    EXPECT_THAT(texts(), IsEmpty());

    setMillis(5000);
    dispatcher.poll();
    EXPECT_THAT(order, ElementsAre(3, 1, 2));
}

TEST_F(EventDispatcherTest, ShutdownWithAnEmptyListRunsNoScheduledEvent)
{
    ScheduledEventPtr due = dispatcher.scheduleEvent([this] { order.push_back(1); }, 0);
    // With no plain event waiting, shutdown does not run the heap at all, so even an event already
    // due is canceled. Compare the test above, where a queued plain event lets the due one run.
    dispatcher.shutdown();
    EXPECT_THAT(order, IsEmpty());
    EXPECT_TRUE(due->isCanceled());
}

TEST_F(EventDispatcherTest, ShutdownDeliversLinesStillQueued)
{
    // No event is queued, so the delivery cannot depend on the event list having something to run.
    g_logger.info("last words");
    dispatcher.shutdown();
    ASSERT_EQ(log.delivered().size(), 1u);
    EXPECT_EQ(log.delivered()[0].text, "last words");
}

TEST_F(EventDispatcherTest, ShutdownGivesUpOnAnEventListThatNeverEmpties)
{
    int runs = 0;
    addSelfReAdding(runs);

    dispatcher.shutdown();
    // 100 polls of 50 passes, one run each, give 5000 runs and leave a single link to drop. The
    // clock stands still meanwhile, so the overrun report never passes its 100 ms and the drop
    // message is the only line.
    EXPECT_EQ(runs, 100 * 50);
    EXPECT_THAT(texts(),
                ElementsAre("ERROR: Dropped 1 events at shutdown: the event list did not get empty in 100 polls"));

    dispatcher.poll();
    EXPECT_EQ(runs, 100 * 50);
}

TEST_F(EventDispatcherTest, AfterShutdownNewEventsAreEmptyAndNeverQueued)
{
    dispatcher.shutdown();
    int runs = 0;
    // The calls still return usable handles that carry their delay and cycle count, so callers
    // need no null test after shutdown. The callback is gone: executing such an event does nothing
    // and does not mark it executed.
    EventPtr plain = dispatcher.addEvent([&runs] { ++runs; });
    ScheduledEventPtr once = dispatcher.scheduleEvent([&runs] { ++runs; }, 0);
    ScheduledEventPtr cycle = dispatcher.cycleEvent([&runs] { ++runs; }, 10);
    EXPECT_EQ(once->maxCycles(), 1);
    EXPECT_EQ(cycle->maxCycles(), 0);
    EXPECT_EQ(cycle->delay(), 10);

    setMillis(2000);
    dispatcher.poll();
    plain->execute();
    once->execute();
    EXPECT_EQ(runs, 0);
    EXPECT_FALSE(plain->isExecuted());
    EXPECT_FALSE(cycle->nextCycle());
}

} // namespace

namespace
{

TEST_F(EventDispatcherTest, AHandleTakenWhileTheEventIsQueuedNamesThatEvent)
{
    int runs = 0;
    // With auto this is the value addEvent returns, not yet an EventPtr; the handle is made by the
    // conversion further down. It must find this event although the list has since changed at both
    // ends, and converting twice must give the same event.
    const auto queued = dispatcher.addEvent([&runs] { ++runs; });
    // others join the list at both ends before the handle is taken
    dispatcher.addEvent([this] { order.push_back(1); });
    dispatcher.addEvent([this] { order.push_back(0); }, true);
    const EventPtr event = queued;
    EXPECT_EQ(EventPtr(queued), event);
    event->cancel();

    dispatcher.poll();
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(event->isCanceled());
    EXPECT_THAT(order, ElementsAre(0, 1));
}

TEST_F(EventDispatcherTest, AHandleTakenAfterTheEventRanIsRefused)
{
    const auto queued = dispatcher.addEvent([] {});
    dispatcher.poll();
    // The handle has to be taken before the poll that runs the event. Afterwards the conversion
    // throws rather than giving a null or foreign event.
    EXPECT_THROW(EventPtr{queued}, stdext::exception);
}

TEST_F(EventDispatcherTest, AnEventDroppedAtShutdownIsCanceledForItsHolder)
{
    // a chain that holds the handle of each link it queues, so the last one is held when dropped
    EventPtr last;
    std::function<void()> link;
    // Each run replaces last with the handle of the newly queued link. When shutdown gives up,
    // last therefore names the one event that was dropped without running, and a holder can tell
    // this from its canceled state.
    link = [&] { last = dispatcher.addEvent(link); };
    link();

    dispatcher.shutdown();
    ASSERT_TRUE(last);
    EXPECT_TRUE(last->isCanceled());
    EXPECT_FALSE(last->isExecuted());
}

} // namespace
