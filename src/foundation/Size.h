/*
 * Holds a width and height pair by value, and streams it as two numbers parted by a space, the
 * form that extraction reads back.
 */
#pragma once

#include <istream>
#include <ostream>

// The default size, (-1, -1), is the "not set" size.
template <class T> class TSize
{
public:
    TSize() = default;
    TSize(T width, T height) : m_width(width), m_height(height) {}

    T width() const { return m_width; }
    T height() const { return m_height; }

    void resize(T width, T height)
    {
        m_width = width;
        m_height = height;
    }
    void setWidth(T width) { m_width = width; }
    void setHeight(T height) { m_height = height; }

    // Scaling is done in float and truncated toward zero, also for integer sizes.
    TSize operator*(float factor) const
    {
        // With ints, (5, 3) times 0.5 gives 2.5 and 1.5, kept as (2, 1).
        return TSize(static_cast<T>(m_width * factor), static_cast<T>(m_height * factor));
    }

    bool operator==(const TSize& other) const = default;

private:
    T m_width = -1;
    T m_height = -1;
};

using Size = TSize<int>;
using SizeF = TSize<float>;

template <class T> std::ostream& operator<<(std::ostream& out, const TSize<T>& size)
{
    return out << size.width() << ' ' << size.height();
}

template <class T> std::istream& operator>>(std::istream& in, TSize<T>& size)
{
    T width, height;
    // Both numbers must parse before either is stored, so a failed read leaves the size unchanged.
    if (in >> width >> height) size.resize(width, height);
    return in;
}
