/*
 * A two-dimensional value type with component-wise arithmetic, exact comparison and a text form of
 * x, a space and y, which the stream operators write and read back.
 */
#pragma once

#include <cmath>
#include <istream>
#include <ostream>

template <class T> class TPoint
{
public:
    TPoint() = default;
    TPoint(T x_, T y_) : x(x_), y(y_) {}

    TPoint operator-() const { return TPoint(-x, -y); }
    TPoint operator+(const TPoint& other) const { return TPoint(x + other.x, y + other.y); }
    TPoint operator-(const TPoint& other) const { return TPoint(x - other.x, y - other.y); }
    TPoint& operator+=(const TPoint& other)
    {
        x += other.x;
        y += other.y;
        return *this;
    }
    TPoint& operator-=(const TPoint& other)
    {
        x -= other.x;
        y -= other.y;
        return *this;
    }

    // Scaling is done in float and truncated toward zero, also for integer points.
    TPoint operator*(float factor) const { return TPoint(static_cast<T>(x * factor), static_cast<T>(y * factor)); }
    // Point(7, -7) / 2 goes through 3.5 and -3.5 to (3, -3). An integer point needs a divisor
    // other than 0.
    TPoint operator/(float divisor) const { return TPoint(static_cast<T>(x / divisor), static_cast<T>(y / divisor)); }

    bool operator==(const TPoint& other) const = default;

    float length() const
    {
        // Converted before squaring: 50000 * 50000 would overflow an int.
        const float fx = static_cast<float>(x);
        const float fy = static_cast<float>(y);
        return std::sqrt(fx * fx + fy * fy);
    }

    T x{};
    T y{};
};

using Point = TPoint<int>;
using PointF = TPoint<float>;

template <class T> std::ostream& operator<<(std::ostream& out, const TPoint<T>& point)
{
    return out << point.x << ' ' << point.y;
}

template <class T> std::istream& operator>>(std::istream& in, TPoint<T>& point)
{
    T x, y;
    // Assigned after both numbers are read, so that bad text leaves the point unchanged.
    if (in >> x >> y) point = TPoint<T>(x, y);
    return in;
}
