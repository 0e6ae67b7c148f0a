#pragma once

#include <algorithm>
#include <istream>
#include <limits>
#include <ostream>
#include <type_traits>
#include <utility>

#include "foundation/Const.h"
#include "foundation/Point.h"
#include "foundation/Size.h"

// A rectangle by its four edges, all inclusive: width is right - left + 1. The default is the
// null rectangle (0, 0)-(-1, -1), of width and height exactly 0.
template <class T> class TRect
{
public:
    TRect() = default;
    TRect(const TPoint<T>& topLeft, const TSize<T>& size) : TRect(topLeft.x, topLeft.y, size) {}
    TRect(T x, T y, const TSize<T>& size)
        : m_x1(x), m_y1(y), m_x2(x + (size.width() - 1)), m_y2(y + (size.height() - 1))
    {
    }
    TRect(const TPoint<T>& topLeft, const TPoint<T>& bottomRight)
        : m_x1(topLeft.x), m_y1(topLeft.y), m_x2(bottomRight.x), m_y2(bottomRight.y)
    {
    }

    T x() const { return m_x1; }
    T y() const { return m_y1; }
    T left() const { return m_x1; }
    T top() const { return m_y1; }
    T right() const { return m_x2; }
    T bottom() const { return m_y2; }
    T width() const { return m_x2 - m_x1 + 1; }
    T height() const { return m_y2 - m_y1 + 1; }
    TSize<T> size() const { return TSize<T>(width(), height()); }
    TPoint<T> topLeft() const { return TPoint<T>(m_x1, m_y1); }
    TPoint<T> bottomRight() const { return TPoint<T>(m_x2, m_y2); }
    TPoint<T> center() const { return TPoint<T>((m_x1 + m_x2) / 2, (m_y1 + m_y2) / 2); }

    // an edge one past the other: first - 1 is only taken where first is above last
    bool isNull() const { return m_x1 > m_x2 && m_x2 == m_x1 - 1 && m_y1 > m_y2 && m_y2 == m_y1 - 1; }
    bool isEmpty() const { return m_x2 < m_x1 || m_y2 < m_y1; }
    bool isValid() const { return m_x1 <= m_x2 && m_y1 <= m_y2; }

    void setRect(T x, T y, T width, T height)
    {
        m_x1 = x;
        m_y1 = y;
        m_x2 = x + (width - 1);
        m_y2 = y + (height - 1);
    }
    // Each edge alone: the opposite edge stays, so the size changes.
    void setLeft(T x) { m_x1 = x; }
    void setTop(T y) { m_y1 = y; }
    void setRight(T x) { m_x2 = x; }
    void setBottom(T y) { m_y2 = y; }
    void setWidth(T width) { m_x2 = m_x1 + (width - 1); }
    void setHeight(T height) { m_y2 = m_y1 + (height - 1); }
    void resize(const TSize<T>& size)
    {
        setWidth(size.width());
        setHeight(size.height());
    }

    void translate(T dx, T dy)
    {
        m_x1 += dx;
        m_y1 += dy;
        m_x2 += dx;
        m_y2 += dy;
    }
    void translate(const TPoint<T>& offset) { translate(offset.x, offset.y); }

    // The moves keep the size.
    void moveTo(const TPoint<T>& topLeft)
    {
        moveLeft(topLeft.x);
        moveTop(topLeft.y);
    }
    void moveLeft(T x) { translate(x - m_x1, 0); }
    void moveTop(T y) { translate(0, y - m_y1); }
    void moveRight(T x) { translate(x - m_x2, 0); }
    void moveBottom(T y) { translate(0, y - m_y2); }
    void moveHorizontalCenter(T x) { moveLeft(x - (m_x2 - m_x1) / 2); }
    void moveVerticalCenter(T y) { moveTop(y - (m_y2 - m_y1) / 2); }
    void moveCenter(const TPoint<T>& point)
    {
        moveHorizontalCenter(point.x);
        moveVerticalCenter(point.y);
    }

    // Pulls the right and bottom edges in first, so a rectangle larger than the bounds ends up
    // on their left and top edges.
    void keepInside(const TRect& bounds)
    {
        if (isNull() || bounds.isNull()) return;
        if (bounds.m_x2 < m_x2) moveRight(bounds.m_x2);
        if (bounds.m_y2 < m_y2) moveBottom(bounds.m_y2);
        if (m_x1 < bounds.m_x1) moveLeft(bounds.m_x1);
        if (m_y1 < bounds.m_y1) moveTop(bounds.m_y1);
    }

    // Only the nine placements of one horizontal and one vertical flag move the rectangle.
    void alignInside(const TRect& parent, Fw::AlignmentFlag align)
    {
        switch (align) {
        case Fw::AlignTopLeft:
        case Fw::AlignTopRight:
        case Fw::AlignBottomLeft:
        case Fw::AlignBottomRight:
        case Fw::AlignTopCenter:
        case Fw::AlignBottomCenter:
        case Fw::AlignLeftCenter:
        case Fw::AlignRightCenter:
        case Fw::AlignCenter:
            break;
        default:
            return;
        }
        const TPoint<T> parentCenter = parent.center();
        if (align & Fw::AlignLeft)
            moveLeft(parent.m_x1);
        else if (align & Fw::AlignRight)
            moveRight(parent.m_x2);
        else
            moveHorizontalCenter(parentCenter.x);
        if (align & Fw::AlignTop)
            moveTop(parent.m_y1);
        else if (align & Fw::AlignBottom)
            moveBottom(parent.m_y2);
        else
            moveVerticalCenter(parentCenter.y);
    }

    // Edges given the wrong way round are swapped; a width or height of exactly 0 is kept.
    TRect normalized() const
    {
        TRect r = *this;
        if (r.m_x2 < r.m_x1 && r.m_x2 != r.m_x1 - 1) std::swap(r.m_x1, r.m_x2);
        if (r.m_y2 < r.m_y1 && r.m_y2 != r.m_y1 - 1) std::swap(r.m_y1, r.m_y2);
        return r;
    }

    // Rectangles that do not overlap give a result that is not valid; callers test isValid.
    TRect intersection(const TRect& other) const
    {
        if (isNull()) return other;
        if (other.isNull()) return *this;
        const TRect a = normalized();
        const TRect b = other.normalized();
        return TRect(TPoint<T>(std::max(a.m_x1, b.m_x1), std::max(a.m_y1, b.m_y1)),
                     TPoint<T>(std::min(a.m_x2, b.m_x2), std::min(a.m_y2, b.m_y2)));
    }

    // True when the two share at least one point; an empty rectangle shares none.
    bool intersects(const TRect& other) const
    {
        const TRect a = normalized();
        const TRect b = other.normalized();
        return a.isValid() && b.isValid() && a.m_x1 <= b.m_x2 && b.m_x1 <= a.m_x2 && a.m_y1 <= b.m_y2 &&
               b.m_y1 <= a.m_y2;
    }

    // With insideOnly the edges themselves are outside.
    bool contains(const TPoint<T>& point, bool insideOnly = false) const
    {
        const TRect r = normalized();
        if (insideOnly) return r.m_x1 < point.x && point.x < r.m_x2 && r.m_y1 < point.y && point.y < r.m_y2;
        return r.m_x1 <= point.x && point.x <= r.m_x2 && r.m_y1 <= point.y && point.y <= r.m_y2;
    }

    bool operator==(const TRect& other) const = default;

private:
    T m_x1 = 0;
    T m_y1 = 0;
    T m_x2 = -1;
    T m_y2 = -1;
};

using Rect = TRect<int>;
using RectF = TRect<float>;

namespace detail
{
// the first edge as an int, and the last one where last - first + 1 is an int too
inline std::pair<int, int> clampedEdges(long long first, long long last)
{
    const long long min = std::numeric_limits<int>::min();
    const long long max = std::numeric_limits<int>::max();
    const long long a = std::clamp(first, min, max);
    return {static_cast<int>(a),
            static_cast<int>(std::clamp(last, std::max(min, a + min), std::min(max, a + max - 1)))};
}
} // namespace detail

// A rect from edges computed in 64 bits, for geometry that scripts may push to the ends of the
// int range: the edges, the width and the height all come out as ints.
inline Rect clampedRect(long long left, long long top, long long right, long long bottom)
{
    const auto [x1, x2] = detail::clampedEdges(left, right);
    const auto [y1, y2] = detail::clampedEdges(top, bottom);
    return Rect(Point(x1, y1), Point(x2, y2));
}

// The rect moved so that its top-left corner is at (left, top), its size kept, in the same way.
inline Rect clampedMove(const Rect& rect, long long left, long long top)
{
    return clampedRect(left, top, left + (static_cast<long long>(rect.right()) - rect.left()),
                       top + (static_cast<long long>(rect.bottom()) - rect.top()));
}

// The rect given that width and height, its top-left corner kept, in the same way.
inline Rect clampedResize(const Rect& rect, long long width, long long height)
{
    return clampedRect(rect.left(), rect.top(), rect.left() + width - 1, rect.top() + height - 1);
}

// The text form is x, y, width and height, not the corners.
template <class T> std::ostream& operator<<(std::ostream& out, const TRect<T>& rect)
{
    return out << rect.left() << ' ' << rect.top() << ' ' << rect.width() << ' ' << rect.height();
}

// Text whose right or bottom edge would not fit in the type is refused like any other bad text.
template <class T> std::istream& operator>>(std::istream& in, TRect<T>& rect)
{
    T x, y, width, height;
    if (!(in >> x >> y >> width >> height)) return in;
    if constexpr (std::is_integral_v<T>) {
        // first + (length - 1), evaluated as setRect does
        const auto lastEdgeFits = [](T first, T length) {
            T last;
            return !__builtin_sub_overflow(length, T(1), &last) && !__builtin_add_overflow(first, last, &last);
        };
        if (!lastEdgeFits(x, width) || !lastEdgeFits(y, height)) {
            in.setstate(std::ios_base::failbit);
            return in;
        }
    }
    rect.setRect(x, y, width, height);
    return in;
}
