#include "ui/UIWidgetArena.h"

#include <sys/mman.h>

#include <array>
#include <cstdlib>
#include <new>

// The address sanitizer checks the widgets only when they come from the general heap.
#if defined(__SANITIZE_ADDRESS__)
#define QRV_WIDGET_ARENA 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QRV_WIDGET_ARENA 0
#endif
#endif
#ifndef QRV_WIDGET_ARENA
#define QRV_WIDGET_ARENA 1
#endif

namespace
{
struct FreeBlock {
    FreeBlock* next;
};

// The released blocks of one size. Nothing here has a destructor: widgets may be released while
// the process exits, after the statics of this file.
struct SizeClass {
    std::size_t size;
    FreeBlock* released;
};

// a few widget classes: sizes past these come from the general heap
constexpr std::size_t MaxSizeClasses = 32;
constexpr std::size_t MaxBlockSize = 64 * 1024;

std::array<SizeClass, MaxSizeClasses> s_sizeClasses{};
std::size_t s_sizeClassCount = 0;
char* s_chunkFree = nullptr;
std::size_t s_chunkLeft = 0;

std::size_t rounded(std::size_t size)
{
    return (size + UIWidgetArena::BlockAlignment - 1) & ~std::size_t(UIWidgetArena::BlockAlignment - 1);
}

// the size class of a block size; null when the block belongs to the general heap
SizeClass* sizeClassOf(std::size_t size, bool adding)
{
    if (!QRV_WIDGET_ARENA || size > MaxBlockSize) return nullptr;
    for (std::size_t i = 0; i < s_sizeClassCount; ++i)
        if (s_sizeClasses[i].size == size) return &s_sizeClasses[i];
    if (!adding || s_sizeClassCount == MaxSizeClasses) return nullptr;
    s_sizeClasses[s_sizeClassCount] = {size, nullptr};
    return &s_sizeClasses[s_sizeClassCount++];
}

void* cutFromChunk(std::size_t size)
{
    if (s_chunkLeft < size) {
        void* chunk = std::aligned_alloc(UIWidgetArena::ChunkSize, UIWidgetArena::ChunkSize);
        if (!chunk) throw std::bad_alloc();
        // advice only: without huge pages the chunk still works
        madvise(chunk, UIWidgetArena::ChunkSize, MADV_HUGEPAGE);
        s_chunkFree = static_cast<char*>(chunk);
        s_chunkLeft = UIWidgetArena::ChunkSize;
    }
    void* block = s_chunkFree;
    s_chunkFree += size;
    s_chunkLeft -= size;
    return block;
}
} // namespace

void* UIWidgetArena::allocate(std::size_t size)
{
    size = rounded(size);
    SizeClass* sizeClass = sizeClassOf(size, true);
    if (!sizeClass) return ::operator new(size, std::align_val_t(BlockAlignment));
    if (FreeBlock* block = sizeClass->released) {
        sizeClass->released = block->next;
        return block;
    }
    return cutFromChunk(size);
}

void UIWidgetArena::release(void* block, std::size_t size)
{
    if (!block) return;
    size = rounded(size);
    SizeClass* sizeClass = sizeClassOf(size, false);
    if (!sizeClass) {
        // unsized: clang declares the sized form only when asked to
        ::operator delete(block, std::align_val_t(BlockAlignment));
        return;
    }
    sizeClass->released = new (block) FreeBlock{sizeClass->released};
}
