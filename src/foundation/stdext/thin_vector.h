#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>
#include <utility>

#include "foundation/stdext/exception.h"
#include "foundation/stdext/types.h"

namespace stdext
{

// A growable vector that takes one pointer in its owner and no memory at all while empty: its size
// and capacity stand in front of the elements. For objects that are numerous and mostly without
// elements (the nodes of a markup tree).
template <typename T> class thin_vector
{
public:
    using value_type = T;
    using iterator = T*;
    using const_iterator = const T*;

    thin_vector() = default;
    thin_vector(const thin_vector&) = delete;
    thin_vector& operator=(const thin_vector&) = delete;
    thin_vector(thin_vector&& other) noexcept : m_block(std::exchange(other.m_block, nullptr)) {}
    thin_vector& operator=(thin_vector&& other) noexcept
    {
        thin_vector(std::move(other)).swap(*this);
        return *this;
    }
    ~thin_vector() { release(m_block); }

    void swap(thin_vector& other) noexcept { std::swap(m_block, other.m_block); }

    std::size_t size() const { return m_block ? m_block->size : 0; }
    bool empty() const { return size() == 0; }
    iterator begin() { return m_block ? m_block->elements() : nullptr; }
    iterator end() { return begin() + size(); }
    const_iterator begin() const { return m_block ? m_block->elements() : nullptr; }
    const_iterator end() const { return begin() + size(); }
    T& operator[](std::size_t index) { return begin()[index]; }
    const T& operator[](std::size_t index) const { return begin()[index]; }

    void push_back(T value)
    {
        const std::size_t count = size();
        if (!m_block || count == (m_block->capacity & ~Borrowed)) grow(count == 0 ? 1 : count * 2);
        ::new (end()) T(std::move(value));
        ++m_block->size;
    }

    // The bytes that count elements take, with the size and capacity in front.
    static constexpr std::size_t room_size(std::size_t count) { return sizeof(Block) + count * sizeof(T); }

    // Replaces the elements with count ones made by make(index), in exactly as much room: the
    // caller's when given (room_size of their count, aligned for T), which is never given back and
    // must outlive the elements; a later growth moves them out of it. Should making one throw, the
    // elements stay as they were.
    template <typename Make> void assign_made(std::size_t count, Make make, void* room = nullptr)
    {
        thin_vector other;
        if (count >= Borrowed) throw_exception("thin vector is full");
        if (count > 0) {
            other.m_block = room ? ::new (room) Block{0, static_cast<uint32>(count) | Borrowed} : allocate(count);
            T* elements = other.m_block->elements();
            for (std::size_t index = 0; index < count; ++index) {
                ::new (elements + index) T(make(index));
                ++other.m_block->size;
            }
        }
        swap(other);
    }

    iterator erase(const_iterator position) { return erase(position, position + 1); }
    iterator erase(const_iterator first, const_iterator last)
    {
        const auto index = static_cast<std::size_t>(first - begin());
        if (first == last) return begin() + index;
        iterator target = begin() + index;
        iterator tail = std::move(begin() + (last - begin()), end(), target);
        std::destroy(tail, end());
        m_block->size = static_cast<uint32>(tail - begin());
        return target;
    }

    void clear() { thin_vector().swap(*this); }

private:
    // the bit of the capacity that marks room the caller lent
    static constexpr uint32 Borrowed = 0x80000000u;

    struct Block {
        uint32 size;
        uint32 capacity;
        T* elements() { return reinterpret_cast<T*>(this + 1); }
    };
    // the elements start right after the block, which an allocation aligns for any of them
    static_assert(alignof(T) <= sizeof(Block));

    static Block* allocate(std::size_t capacity)
    {
        if (capacity >= Borrowed) throw_exception("thin vector is full");
        return ::new (::operator new(room_size(capacity))) Block{0, static_cast<uint32>(capacity)};
    }

    void grow(std::size_t capacity)
    {
        Block* block = allocate(capacity);
        if (m_block) {
            std::uninitialized_move(begin(), end(), block->elements());
            block->size = m_block->size;
        }
        release(std::exchange(m_block, block));
    }

    static void release(Block* block)
    {
        if (!block) return;
        std::destroy(block->elements(), block->elements() + block->size);
        if (!(block->capacity & Borrowed)) ::operator delete(block);
    }

    Block* m_block = nullptr;
};

} // namespace stdext
