#pragma once

#include "net/Connection.h"

#include <chrono>
#include <functional>
#include <thread>

// Polls the network until the condition holds. Bounded: at most MaxRounds rounds with a
// millisecond's pause for the kernel between them.
inline bool pumpUntil(const std::function<bool()>& done)
{
    constexpr int MaxRounds = 5000;
    for (int round = 0; round < MaxRounds; ++round) {
        Connection::poll();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// A few polls for what is already on its way.
inline void pumpRounds(int rounds)
{
    for (int round = 0; round < rounds; ++round) {
        Connection::poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}
