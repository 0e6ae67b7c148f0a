#pragma once

#include <cstddef>
#include <functional>
#include <type_traits>
#include <utility>

#include "foundation/stdext/types.h"

namespace stdext
{

template <class T> class shared_object_ptr;

// Base of every object shared by several owners. The count lives in the object and is a
// plain integer: shared objects are only ever touched by one thread at a time.
class shared_object
{
public:
    shared_object() = default;
    // A copy is a new object: it starts uncounted, and assigning never changes who holds us.
    shared_object(const shared_object&) {}
    shared_object& operator=(const shared_object&) { return *this; }
    virtual ~shared_object() = default;

    void add_ref() { ++m_refs; }
    void release()
    {
        if (--m_refs == 0) delete this;
    }
    int32 ref_count() const { return m_refs; }

    // Hands this object out as a T the caller knows it to be; one more reference.
    template <class T> shared_object_ptr<T> self_static_cast() { return shared_object_ptr<T>(static_cast<T*>(this)); }
    // Null (and no reference taken) when this object is not a T.
    template <class T> shared_object_ptr<T> self_dynamic_cast() { return shared_object_ptr<T>(dynamic_cast<T*>(this)); }

private:
    int32 m_refs = 0;
};

// Holds exactly one reference to a shared object, or nothing. It counts through shared_object's
// own operations, so a class with a release or add_ref of its own (a frame buffer) is still
// counted.
template <class T> class shared_object_ptr
{
public:
    using element_type = T;

    shared_object_ptr() = default;
    shared_object_ptr(std::nullptr_t) {}
    // With add_ref false the pointer adopts a reference the caller already holds.
    shared_object_ptr(T* p, bool add_ref = true) : m_ptr(p)
    {
        if (m_ptr && add_ref) m_ptr->shared_object::add_ref();
    }
    shared_object_ptr(const shared_object_ptr& other) : m_ptr(other.m_ptr)
    {
        if (m_ptr) m_ptr->shared_object::add_ref();
    }
    shared_object_ptr(shared_object_ptr&& other) noexcept : m_ptr(other.m_ptr) { other.m_ptr = nullptr; }
    template <class U>
    requires std::is_convertible_v<U*, T*> shared_object_ptr(const shared_object_ptr<U>& other) : m_ptr(other.get())
    {
        if (m_ptr) m_ptr->shared_object::add_ref();
    }
    ~shared_object_ptr()
    {
        if (m_ptr) m_ptr->shared_object::release();
    }

    // Every assignment counts the new object before releasing the old one, so self-assignment
    // is harmless and an object kept alive only by the old one survives.
    shared_object_ptr& operator=(const shared_object_ptr& other)
    {
        shared_object_ptr(other).swap(*this);
        return *this;
    }
    shared_object_ptr& operator=(shared_object_ptr&& other) noexcept
    {
        shared_object_ptr(std::move(other)).swap(*this);
        return *this;
    }
    template <class U>
    requires std::is_convertible_v<U*, T*> shared_object_ptr& operator=(const shared_object_ptr<U>& other)
    {
        shared_object_ptr(other).swap(*this);
        return *this;
    }
    shared_object_ptr& operator=(T* p)
    {
        shared_object_ptr(p).swap(*this);
        return *this;
    }
    shared_object_ptr& operator=(std::nullptr_t)
    {
        shared_object_ptr().swap(*this);
        return *this;
    }

    void reset() { shared_object_ptr().swap(*this); }
    void swap(shared_object_ptr& other) noexcept { std::swap(m_ptr, other.m_ptr); }

    T* get() const { return m_ptr; }
    T* operator->() const { return m_ptr; }
    T& operator*() const { return *m_ptr; }
    explicit operator bool() const { return m_ptr != nullptr; }
    bool operator!() const { return m_ptr == nullptr; }

private:
    T* m_ptr = nullptr;
};

static_assert(sizeof(shared_object_ptr<shared_object>) == sizeof(void*));

template <class T, class U> bool operator==(const shared_object_ptr<T>& a, const shared_object_ptr<U>& b)
{
    return a.get() == b.get();
}

template <class T> bool operator==(const shared_object_ptr<T>& a, std::nullptr_t)
{
    return a.get() == nullptr;
}

template <class T> void swap(shared_object_ptr<T>& a, shared_object_ptr<T>& b) noexcept
{
    a.swap(b);
}

} // namespace stdext

// Hashes the object's address seen as the shared base, so pointers of different static types
// to the same object land in the same bucket.
template <class T> struct std::hash<stdext::shared_object_ptr<T>> {
    std::size_t operator()(const stdext::shared_object_ptr<T>& p) const
    {
        return std::hash<const stdext::shared_object*>()(p.get());
    }
};
