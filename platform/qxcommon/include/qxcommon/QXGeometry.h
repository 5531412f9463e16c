// Small value types: points, sizes, rectangles and lengths.
#pragma once

#include <algorithm>

namespace QXCommonNS {

// Plain 2D value types that start at zero and compare member by member; a rectangle takes its
// corners in either order, and its size and containment queries answer the same before and after
// normalize().
template <class T>
struct QXPointT {
    T x{};
    T y{};
    QXPointT() = default;
    QXPointT(T x_, T y_) : x(x_), y(y_) {}
    bool operator==(const QXPointT&) const = default;
};

template <class T>
struct QXSizeT {
    T cx{};
    T cy{};
    QXSizeT() = default;
    QXSizeT(T cx_, T cy_) : cx(cx_), cy(cy_) {}
    bool operator==(const QXSizeT&) const = default;
};

// (x0, y0) and (x1, y1) are opposite corners; normalize() puts the smaller first.
template <class T>
struct QXRectT {
    T x0{};
    T y0{};
    T x1{};
    T y1{};
    QXRectT() = default;
    QXRectT(T x0_, T y0_, T x1_, T y1_) : x0(x0_), y0(y0_), x1(x1_), y1(y1_) {}

    // Subtracts the smaller from the larger, so swapped corners work: x0 = 10, x1 = 4 gives 6.
    T width() const { return x1 > x0 ? x1 - x0 : x0 - x1; }
    T height() const { return y1 > y0 ? y1 - y0 : y0 - y1; }
    bool isEmpty() const { return x0 == x1 || y0 == y1; }
    void normalize() {
        if (x0 > x1) std::swap(x0, x1);
        if (y0 > y1) std::swap(y0, y1);
    }
    // Edges count as inside, so even an isEmpty() rectangle contains its own corners.
    bool contains(T x, T y) const {
        return std::min(x0, x1) <= x && x <= std::max(x0, x1) && std::min(y0, y1) <= y &&
               y <= std::max(y0, y1);
    }
    // Compares corners as stored: (0, 0, 4, 4) and (4, 4, 0, 0) differ until normalized.
    bool operator==(const QXRectT&) const = default;
};

} // namespace QXCommonNS
