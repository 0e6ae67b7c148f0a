#include "foundation/AsyncDispatcher.h"

#include "foundation/stdext/thread.h"

AsyncDispatcher g_asyncDispatcher;

// Workers left running (a test, an exit from a fatal line) must not outlive the queue they wait on.
AsyncDispatcher::~AsyncDispatcher()
{
    stop();
}

void AsyncDispatcher::init()
{
    spawnThread();
}

void AsyncDispatcher::terminate()
{
    stop();
    std::list<std::function<void()>> dropped;
    {
        boost::lock_guard<boost::mutex> lock(m_mutex);
        dropped.swap(m_tasks);
    }
}

void AsyncDispatcher::spawnThread()
{
    {
        boost::lock_guard<boost::mutex> lock(m_mutex);
        m_running = true;
    }
    m_threads.emplace_back([this] {
        stdext::enter_new_thread();
        workerLoop();
    });
}

void AsyncDispatcher::stop()
{
    {
        boost::lock_guard<boost::mutex> lock(m_mutex);
        m_running = false;
    }
    m_condition.notify_all();
    for (boost::thread& thread : m_threads) {
        // A worker cannot join itself (stop from a task, or the process ending on a worker).
        if (thread.get_id() == boost::this_thread::get_id())
            thread.detach();
        else
            thread.join();
    }
    m_threads.clear();
}

bool AsyncDispatcher::isRunning()
{
    boost::lock_guard<boost::mutex> lock(m_mutex);
    return m_running;
}

void AsyncDispatcher::workerLoop()
{
    boost::unique_lock<boost::mutex> lock(m_mutex);
    for (;;) {
        if (m_tasks.empty() && m_running) {
            m_condition.wait(lock);
            continue;
        }
        if (!m_running) return;
        std::function<void()> task = std::move(m_tasks.front());
        m_tasks.pop_front();
        lock.unlock();
        task();
        // The packaged task goes here, off the lock.
        task = nullptr;
        lock.lock();
    }
}
