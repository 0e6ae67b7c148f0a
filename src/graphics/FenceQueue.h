#pragma once

#include "foundation/stdext/types.h"

#include <deque>

// Keeps the processor at most a set number of frames ahead of the graphics card: a fence after
// each swap, and a wait for the oldest while more are in flight. Needs sync objects
// (Graphics::canUseSync). Main thread only.
class FenceQueue
{
public:
    // a wait that times out is not reported: its fence goes all the same
    static constexpr uint64 WaitTimeoutNs = 100000000;

    FenceQueue() = default;
    ~FenceQueue();
    FenceQueue(const FenceQueue&) = delete;
    FenceQueue& operator=(const FenceQueue&) = delete;

    // A fence after the frame just swapped; then the oldest fences are waited for and deleted
    // until no more than depth remain. The waits count as GPU waits of the render profile.
    void push(int depth);
    // Deletes every fence without waiting.
    void clear();
    size_t size() const { return m_fences.size(); }

private:
    std::deque<void*> m_fences;
};
