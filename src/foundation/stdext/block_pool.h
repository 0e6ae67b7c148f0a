#pragma once

#include <cstddef>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define QRV_HEAP_BLOCKS
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QRV_HEAP_BLOCKS
#endif
#endif

namespace stdext
{

// Keeps released blocks of one size for the next allocation of this thread: objects made and
// dropped by the thousand (the items of a map message) come back from a list instead of the
// heap. At most Kept wait; the rest, and a thread's list when the thread ends, go back to the
// heap. Under the address sanitizer every block is the heap's own, so that a use after release
// is still caught.
template <std::size_t Size, int Kept> class block_pool
{
public:
#ifdef QRV_HEAP_BLOCKS
    static constexpr bool keeps = false;
#else
    static constexpr bool keeps = true;
#endif

    // A block of another size (a larger derived class's) is the heap's.
    static void* allocate(std::size_t size)
    {
        if (keeps && size == Size) {
            List& free = list;
            if (Block* block = free.head) {
                free.head = block->next;
                --free.count;
                return block;
            }
        }
        return ::operator new(size);
    }

    static void release(void* block, std::size_t size)
    {
        if (keeps && size == Size) {
            List& free = list;
            if (free.count < Kept || (free.count == Unwatched && watch(free))) {
                free.head = new (block) Block{free.head};
                ++free.count;
                return;
            }
        }
        ::operator delete(block);
    }

private:
    struct Block {
        Block* next;
    };
    static_assert(Size >= sizeof(Block));

    // A thread's list until its first block is kept: full, with one more, so that the test of the
    // count alone sends the first release to watch().
    static constexpr int Unwatched = Kept + 1;

    // Trivially destructible, so that reaching it takes no guard; the blocks go back to the heap
    // through the thread's Drain.
    struct List {
        Block* head;
        int count;
    };
    static constinit inline thread_local List list{nullptr, Unwatched};

    struct Drain {
        ~Drain()
        {
            while (list.head) {
                Block* next = list.head->next;
                ::operator delete(list.head);
                list.head = next;
            }
            // a release from a later thread exit destructor goes to the heap
            list.count = Kept;
        }
    };
    // Starts the thread's list; true once it takes blocks.
    static bool watch(List& free)
    {
        thread_local Drain drain;
        (void)drain;
        free.count = 0;
        return true;
    }
};

} // namespace stdext
