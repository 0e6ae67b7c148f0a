#pragma once

#include <cstddef>

// Where widgets live. A tree of thousands of widgets is walked whole every frame, and from the
// general heap its widgets lie scattered over thousands of pages, each a miss of the processor's
// address cache: here they are cut one after another from 2 MiB chunks that the kernel may back
// with huge pages, each block a multiple of 64 bytes, so that every widget starts a cache line.
// A released block waits for the next widget of its size; chunks are kept for the process.
// Main thread only, as widgets are.
class UIWidgetArena
{
public:
    enum : std::size_t { ChunkSize = std::size_t(2) << 20, BlockAlignment = 64 };

    static void* allocate(std::size_t size);
    static void release(void* block, std::size_t size);
};
