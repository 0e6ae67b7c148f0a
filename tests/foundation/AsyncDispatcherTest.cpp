/*
 * Runs callables on an AsyncDispatcher's single worker thread and checks what comes back through
 * the boost::shared_future that schedule returns. Tasks write to locals captured by reference, and
 * the tests read them after a wait, a stop or a terminate. The later tests fix the shutdown rules:
 * stop waits for the running task and leaves the queue alone, while terminate also breaks the
 * promises of queued tasks.
 */
#include "foundation/AsyncDispatcher.h"
#include "foundation/stdext/exception.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace
{

TEST(AsyncDispatcher, RunsTasksInScheduleOrderOnOneWorker)
{
    AsyncDispatcher dispatcher;
    dispatcher.init();
    std::vector<int> order;
    std::vector<boost::thread::id> threads;
    std::vector<boost::shared_future<void>> futures;
    for (int i = 0; i < 3; ++i)
        futures.push_back(dispatcher.schedule([&, i] {
            order.push_back(i);
            threads.push_back(boost::this_thread::get_id());
        }));
    // Waiting on each future puts the worker's writes before the reads below, so the vectors need
    // no lock.
    for (auto& future : futures)
        future.wait();
    dispatcher.terminate();

    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    ASSERT_EQ(threads.size(), 3u);
    EXPECT_EQ(threads[0], threads[1]);
    EXPECT_EQ(threads[1], threads[2]);
    EXPECT_NE(threads[0], boost::this_thread::get_id());
}

TEST(AsyncDispatcher, HandsTheResultBackThroughTheFuture)
{
    AsyncDispatcher dispatcher;
    dispatcher.init();
    boost::shared_future<std::string> future = dispatcher.schedule([] { return std::string("loaded"); });
    EXPECT_EQ(future.get(), "loaded");
    dispatcher.terminate();
}

TEST(AsyncDispatcher, ThrowingTaskReachesItsFutureAndTheWorkerGoesOn)
{
    AsyncDispatcher dispatcher;
    dispatcher.init();
    boost::shared_future<int> failing = dispatcher.schedule([]() -> int { throw stdext::exception("no such file"); });
    boost::shared_future<int> next = dispatcher.schedule([] { return 7; });
    // The second result is fetched first: it can arrive only if the worker survived the throw.
    EXPECT_EQ(next.get(), 7);
    try {
        failing.get();
        FAIL() << "the future did not rethrow";
    } catch (const stdext::exception& e) {
        EXPECT_STREQ(e.what(), "no such file");
    }
    dispatcher.terminate();
}

TEST(AsyncDispatcher, StopLetsTheRunningTaskFinishAndLeavesQueuedOnesUnrun)
{
    AsyncDispatcher dispatcher;
    dispatcher.init();
    // started reports that the worker is inside the first task and gate holds it there, so the
    // second task must still be queued when stop is called.
    std::promise<void> started;
    std::promise<void> gate;
    std::shared_future<void> opened = gate.get_future().share();
    bool queuedRan = false;
    boost::shared_future<int> running = dispatcher.schedule([&] {
        started.set_value();
        opened.wait();
        return 1;
    });
    boost::shared_future<void> queued = dispatcher.schedule([&] { queuedRan = true; });
    started.get_future().wait();

    // stop blocks until the running task ends, and that task waits for the gate this thread opens,
    // so calling stop here directly would deadlock.
    std::thread stopper([&] { dispatcher.stop(); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The gate may open only once the running flag is down; otherwise the worker could finish the
    // first task and take the queued one.
    while (dispatcher.isRunning() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    ASSERT_FALSE(dispatcher.isRunning());
    gate.set_value();
    stopper.join();

    EXPECT_TRUE(running.is_ready());
    EXPECT_EQ(running.get(), 1);
    EXPECT_FALSE(queued.is_ready());
    EXPECT_FALSE(queuedRan);

    dispatcher.terminate();
    // Dropping the queued task makes its future ready with broken_promise, so a waiter is released
    // instead of hanging.
    ASSERT_TRUE(queued.is_ready());
    EXPECT_THROW(queued.get(), boost::broken_promise);
    EXPECT_FALSE(queuedRan);
}

TEST(AsyncDispatcher, TaskScheduledAfterTerminateIsNotRun)
{
    AsyncDispatcher dispatcher;
    dispatcher.init();
    dispatcher.terminate();
    bool ran = false;
    boost::shared_future<void> future = dispatcher.schedule([&] { ran = true; });
    EXPECT_FALSE(dispatcher.isRunning());
    EXPECT_FALSE(future.is_ready());
    EXPECT_FALSE(ran);
}

} // namespace
