#pragma once

// Replaces the process's operator new and delete with malloc and free, counting every allocation
// and keeping the largest one asked for. Included by one file per executable.
#include <atomic>
#include <cstdlib>
#include <new>

inline std::atomic<size_t> g_allocationCount{0};
inline std::atomic<size_t> g_largestAllocation{0};

namespace countingallocator
{
inline void* allocate(size_t size)
{
    ++g_allocationCount;
    size_t seen = g_largestAllocation.load();
    while (size > seen && !g_largestAllocation.compare_exchange_weak(seen, size)) {
    }
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
} // namespace countingallocator

void* operator new(size_t size)
{
    return countingallocator::allocate(size);
}
void* operator new[](size_t size)
{
    return countingallocator::allocate(size);
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, size_t) noexcept
{
    std::free(p);
}
