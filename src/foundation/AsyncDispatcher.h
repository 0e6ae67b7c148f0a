#pragma once

#include <boost/thread/condition_variable.hpp>
#include <boost/thread/future.hpp>
#include <boost/thread/mutex.hpp>
#include <boost/thread/thread.hpp>

#include <functional>
#include <list>
#include <memory>
#include <type_traits>

// Runs work off the main thread, one task at a time in the order scheduled. What a task builds
// reaches the main thread only through its future; tasks must not touch main-thread objects.
class AsyncDispatcher
{
public:
    ~AsyncDispatcher();

    void init();
    // Stops, then drops the tasks that never started: their futures hold a broken promise.
    void terminate();

    void spawnThread();
    // Joins every worker; a running task finishes first, queued ones stay unrun.
    void stop();
    bool isRunning();

    // The future becomes ready with the task's result, or the exception it threw.
    template <typename Task> auto schedule(Task&& task)
    {
        using Result = std::invoke_result_t<std::decay_t<Task>&>;
        auto packaged = std::make_shared<boost::packaged_task<Result>>(std::forward<Task>(task));
        boost::shared_future<Result> future(packaged->get_future());
        {
            boost::lock_guard<boost::mutex> lock(m_mutex);
            m_tasks.push_back([packaged] { (*packaged)(); });
        }
        m_condition.notify_all();
        return future;
    }

private:
    void workerLoop();

    std::list<std::function<void()>> m_tasks;
    std::list<boost::thread> m_threads;
    boost::mutex m_mutex;
    boost::condition_variable m_condition;
    bool m_running = false;
};

extern AsyncDispatcher g_asyncDispatcher;
