#pragma once

#include "foundation/stdext/time.h"

#include <atomic>
#include <mutex>
#include <vector>

// Driven time for the whole program while the object lives: stdext::micros, g_clock and every
// sleep read and move this clock instead of the steady one. A sleep moves it on by exactly what
// was asked and is written down; a yield moves it on by one microsecond. A reading can cost time
// too (the work a loop does between two readings), so loops that never sleep still advance.
class SimulatedTime : public stdext::TimeSource
{
public:
    explicit SimulatedTime(int64 start = 0, int64 costPerReading = 0) : m_now(start), m_costPerReading(costPerReading)
    {
        stdext::set_time_source(this);
    }
    ~SimulatedTime() override { stdext::set_time_source(nullptr); }
    SimulatedTime(const SimulatedTime&) = delete;
    SimulatedTime& operator=(const SimulatedTime&) = delete;

    int64 micros() override { return m_now.fetch_add(m_costPerReading) + m_costPerReading; }
    void sleep(int64 us) override
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_sleeps.push_back(us);
        }
        m_now += us;
    }
    void yield() override { m_now += 1; }

    void advance(int64 us) { m_now += us; }
    void setCostPerReading(int64 us) { m_costPerReading = us; }
    int64 now() const { return m_now; }

    // the sleeps asked for so far, in microseconds
    std::vector<int64> sleeps()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_sleeps;
    }
    void clearSleeps()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_sleeps.clear();
    }

private:
    std::atomic<int64> m_now;
    std::atomic<int64> m_costPerReading;
    std::mutex m_mutex;
    std::vector<int64> m_sleeps;
};
