#pragma once

namespace stdext
{

// A one-byte flag whose default value is fixed by its type, so widget flags need no initialiser list.
template <bool Default> class default_bool
{
public:
    default_bool() = default;
    default_bool(bool value) : m_value(value) {}

    default_bool& operator=(bool value)
    {
        m_value = value;
        return *this;
    }
    operator bool&() { return m_value; }
    operator bool() const { return m_value; }

private:
    bool m_value = Default;
};

static_assert(sizeof(default_bool<true>) == 1);

} // namespace stdext
