#pragma once

#include <cstddef>
#include <memory>
#include <utility>

#include "foundation/stdext/exception.h"
#include "foundation/stdext/shared_object.h"
#include "foundation/stdext/types.h"

namespace stdext
{

#pragma pack(push, 1)

// An exactly sized vector for what is numerous and rarely changes (the things of a map tile,
// the attributes of an item): a one-byte size and an array of exactly that many elements,
// reallocated on every change.
template <typename T> class compact_vector
{
public:
    using value_type = T;
    using iterator = T*;
    using const_iterator = const T*;

    static constexpr uint8 max_size = 255;

    compact_vector() = default;
    compact_vector(const compact_vector& other) : m_size(other.m_size)
    {
        if (!other.m_elements) return;
        std::unique_ptr<T[]> elements(new T[m_size]);
        std::copy(other.m_elements, other.m_elements + m_size, elements.get());
        m_elements = elements.release();
    }
    compact_vector(compact_vector&& other) noexcept : m_size(other.m_size), m_elements(other.m_elements)
    {
        other.m_size = 0;
        other.m_elements = nullptr;
    }
    compact_vector& operator=(compact_vector other) noexcept
    {
        swap(other);
        return *this;
    }
    ~compact_vector() { delete[] m_elements; }

    void swap(compact_vector& other) noexcept
    {
        uint8 size = m_size;
        T* elements = m_elements;
        m_size = other.m_size;
        m_elements = other.m_elements;
        other.m_size = size;
        other.m_elements = elements;
    }

    uint8 size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    T& operator[](uint8 index) { return m_elements[index]; }
    const T& operator[](uint8 index) const { return m_elements[index]; }
    iterator begin() { return m_elements; }
    iterator end() { return m_elements + m_size; }
    const_iterator begin() const { return m_elements; }
    const_iterator end() const { return m_elements + m_size; }

    void push_back(T value) { insert(end(), std::move(value)); }

    // Returns an iterator to the inserted element, in the new array. The value is taken by copy,
    // so it may be one of our own elements.
    iterator insert(const_iterator position, T value)
    {
        if (m_size == max_size) throw_exception("compact vector is full");
        uint8 size = m_size;
        uint8 index = checked_index(position, size);
        std::unique_ptr<T[]> elements(new T[size + 1]);
        for (uint8 i = 0; i < index; ++i)
            elements[i] = std::move(m_elements[i]);
        elements[index] = std::move(value);
        for (uint8 i = index; i < size; ++i)
            elements[i + 1] = std::move(m_elements[i]);
        replace(elements.release(), static_cast<uint8>(size + 1));
        return m_elements + index;
    }

    // Returns an iterator to the element that followed the erased one, or end().
    iterator erase(const_iterator position)
    {
        uint8 size = m_size;
        uint8 index = checked_index(position, size - 1);
        std::unique_ptr<T[]> elements(size > 1 ? new T[size - 1] : nullptr);
        for (uint8 i = 0; i < index; ++i)
            elements[i] = std::move(m_elements[i]);
        for (uint8 i = index + 1; i < size; ++i)
            elements[i - 1] = std::move(m_elements[i]);
        replace(elements.release(), static_cast<uint8>(size - 1));
        return m_elements + index;
    }

    void clear() { replace(nullptr, 0); }

private:
    // A position outside the array would write past the new one.
    uint8 checked_index(const_iterator position, int last) const
    {
        std::ptrdiff_t index = position - m_elements;
        if (index < 0 || index > last) throw_exception("compact vector position out of range");
        return static_cast<uint8>(index);
    }

    // The new array is in place before the old elements are released: releasing one may destroy
    // an object whose destructor looks back at this vector.
    void replace(T* elements, uint8 size)
    {
        std::unique_ptr<T[]> old(m_elements);
        m_elements = elements;
        m_size = size;
    }

    uint8 m_size = 0;
    T* m_elements = nullptr;
};

#pragma pack(pop)

static_assert(sizeof(compact_vector<shared_object_ptr<shared_object>>) == 1 + sizeof(void*));

} // namespace stdext
