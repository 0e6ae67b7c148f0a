#pragma once

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <type_traits>
#include <utility>

#include "foundation/stdext/exception.h"
#include "foundation/stdext/types.h"

// A growable array of plain values refilled over and over (vertex arrays, file contents): the
// capacity doubles and is kept by reset(), so refilling up to the largest size seen allocates
// nothing.
template <typename T> class GrowableBuffer
{
    static_assert(std::is_trivially_copyable_v<T>, "GrowableBuffer holds plain values only");

public:
    static constexpr uint32 initial_capacity = 64;

    GrowableBuffer() : m_capacity(initial_capacity), m_data(new T[initial_capacity]) {}
    GrowableBuffer(const GrowableBuffer& other) : m_size(other.m_size), m_capacity(other.m_capacity)
    {
        if (m_capacity) {
            m_data = new T[m_capacity];
            std::copy(other.m_data, other.m_data + m_size, m_data);
        }
    }
    GrowableBuffer(GrowableBuffer&& other) noexcept
        : m_size(std::exchange(other.m_size, 0)), m_capacity(std::exchange(other.m_capacity, 0)),
          m_data(std::exchange(other.m_data, nullptr))
    {
    }
    GrowableBuffer& operator=(GrowableBuffer other) noexcept
    {
        std::swap(m_size, other.m_size);
        std::swap(m_capacity, other.m_capacity);
        std::swap(m_data, other.m_data);
        return *this;
    }
    ~GrowableBuffer() { delete[] m_data; }

    void add(const T& value)
    {
        // the value may live in our own array, which growing frees
        T copy = value;
        if (m_size == std::numeric_limits<uint32>::max()) stdext::throw_exception("growable buffer is full");
        if (m_size + 1 > m_capacity) reserve(doubled_capacity(m_size + 1));
        m_data[m_size++] = copy;
    }

    // The new elements are left for the caller to write.
    void grow(uint32 n)
    {
        if (n <= m_size) return;
        if (n > m_capacity) reserve(doubled_capacity(n));
        m_size = n;
    }

    // The elements between the old and the new size are zeroed.
    void resize(uint32 n)
    {
        if (n > m_capacity) reserve(n);
        if (n > m_size) std::fill(m_data + m_size, m_data + n, T{});
        m_size = n;
    }

    // Exactly n elements; never shrinks below what is allocated.
    void reserve(uint32 n)
    {
        if (n <= m_capacity) return;
        std::unique_ptr<T[]> data(new T[n]);
        std::copy(m_data, m_data + std::min(m_size, n), data.get());
        delete[] m_data;
        m_data = data.release();
        m_capacity = n;
    }

    // Empty again, keeping the array.
    void reset() { m_size = 0; }

    // Frees the array for good.
    void clear()
    {
        delete[] m_data;
        m_data = nullptr;
        m_size = 0;
        m_capacity = 0;
    }

    uint32 size() const { return m_size; }
    uint32 capacity() const { return m_capacity; }
    T* data() { return m_data; }
    const T* data() const { return m_data; }
    T& operator[](uint32 index) { return m_data[index]; }
    const T& operator[](uint32 index) const { return m_data[index]; }

private:
    // A cleared buffer written again starts over at the initial capacity; doubling stops at
    // the largest size the count can express.
    uint32 doubled_capacity(uint32 needed) const
    {
        uint64 capacity = m_capacity ? m_capacity : initial_capacity;
        while (capacity < needed)
            capacity *= 2;
        return static_cast<uint32>(std::min<uint64>(capacity, std::numeric_limits<uint32>::max()));
    }

    uint32 m_size = 0;
    uint32 m_capacity = 0;
    T* m_data = nullptr;
};
