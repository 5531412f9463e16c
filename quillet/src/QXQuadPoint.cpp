/*
 * Reorders, measures and grows a quadrilateral given by four corner points. normalize and expand
 * change the corners in place, while getBBox only reads them. Corner order carries the
 * orientation, so normalize can change what getBBox returns for the same shape.
 */
#include "quillet/QXQuadPoint.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace QXPDFEditNS {

using QXCommonNS::QXPointT;
using QXPDFNS::QXPDFRect;

QXQuadPoint::~QXQuadPoint() = default;

void QXQuadPoint::normalize() {
    using P = QXPointT<float>;
    // Copies are needed because assign overwrites all the fields they are taken from.
    P p1(x1, y1), p2(x2, y2), p3(x3, y3), p4(x4, y4);
    auto assign = [this](const P& a, const P& b, const P& c, const P& d) { *this = QXQuadPoint(a, b, c, d); };
    // Looks for the pair of corners that lies on top and makes it P1 and P2. With P1 and P2 at y =
    // 0 and P3 and P4 at y = 1, the pairs trade places.
    if (!(y1 >= y3 && y1 >= y4 && y2 >= y3 && y2 >= y4)) {
        if (y2 >= y1 && y2 >= y3 && y4 >= y1 && y4 >= y3)
            assign(p2, p4, p1, p3);
        else if (y4 >= y2 && y4 >= y1 && y3 >= y2 && y3 >= y1)
            assign(p3, p4, p1, p2);
    }
    // Handles P3 and P1 on top. The fields are read afresh because the step above may have moved
    // them.
    if (y3 >= y4 && y3 >= y2 && y1 >= y4 && y1 >= y2) {
        P q1(x1, y1), q2(x2, y2), q3(x3, y3), q4(x4, y4);
        assign(q3, q1, q4, q2);
    }
    // Both coordinates are swapped, so whole corners move and each pair ends up running left to
    // right.
    if (x1 > x2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    if (x3 > x4) {
        std::swap(x3, x4);
        std::swap(y3, y4);
    }
}

// The extent is the plain minimum and maximum, but the corners of the result may be swapped to
// show the orientation. Callers cannot count on x0 <= x1 or y0 <= y1.
QXPDFRect QXQuadPoint::getBBox() const {
    const float minX = std::min({x1, x2, x3, x4}), maxX = std::max({x1, x2, x3, x4});
    const float minY = std::min({y1, y2, y3, y4}), maxY = std::max({y1, y2, y3, y4});
    const QXPDFRect plain(minX, minY, maxX, maxY);
    const QXPDFRect flipX(maxX, minY, minX, maxY);
    const QXPDFRect both(maxX, maxY, minX, minY);
    const QXPDFRect flipY(minX, maxY, maxX, minY);

    // The corner that lies highest and the one that lies lowest tell how the box is turned.
    if (y2 >= y1 && y2 > y3 && y2 > y4 && y1 > y3 && y4 >= y3 && x4 > x1) return plain; // a
    if (y4 >= y2 && y4 > y1 && y4 > y3 && y2 > y1 && y3 >= y1 && x3 > x2) return flipX; // b
    if (y3 >= y4 && y3 > y2 && y3 > y1 && y4 > y2 && y1 >= y2 && x1 > x4) return both;  // c
    if (y1 >= y3 && y1 > y4 && y1 > y2 && y3 > y4 && y2 >= y4 && x2 > x3) return flipY; // d
    if (y1 >= y2 && y1 > y4 && y1 > y3 && y2 > y4 && y3 >= y4 && x3 > x2) return flipX; // e
    if (y3 >= y1 && y3 > y2 && y3 > y4 && y1 > y2 && y4 >= y2 && x4 > x1) return both;  // f
    if (y4 >= y3 && y4 > y1 && y4 > y2 && y3 > y1 && y2 >= y1 && x2 > x3) return flipY; // g
    if (y2 >= y4 && y2 > y3 && y2 > y1 && y4 > y3 && y1 >= y3 && x1 > x4) return plain; // h

    // Axis-aligned up to rounding: keep the corner order of P3 and P2.
    const float X1 = std::ceil(x1), X2 = std::ceil(x2), X3 = std::ceil(x3), X4 = std::ceil(x4);
    const float Y1 = std::ceil(y1), Y2 = std::ceil(y2), Y3 = std::ceil(y3), Y4 = std::ceil(y4);
    if ((Y1 == Y2 && Y3 == Y4) || (X1 == X3 && X2 == X4) || (Y2 == Y4 && Y1 == Y3) || (X1 == X2 && X3 == X4))
        return QXPDFRect(x3, y3, x2, y2);
    return plain;
}

void QXQuadPoint::expand(float m) {
    // Apart moves the larger of two values up by m and the smaller down by m.
    auto apart = [m](float& a, float& b) {
        if (a > b) {
            a += m;
            b -= m;
        } else if (b > a) {
            b += m;
            a -= m;
        }
    };
    if (x1 == x3 && x2 == x4 && y1 == y2 && y3 == y4) {
        // The signs point outward even for a mirrored quadrilateral. Corners at x 0 and 3, y 0 and
        // 2 with m = 1 move to -1 and 4, -1 and 3.
        const float sx = x1 <= x2 ? 1.0f : -1.0f, sy = y1 >= y3 ? 1.0f : -1.0f;
        x1 -= m * sx;
        x3 -= m * sx;
        x2 += m * sx;
        x4 += m * sx;
        y1 += m * sy;
        y2 += m * sy;
        y3 -= m * sy;
        y4 -= m * sy;
    } else if (x1 == x2 && x3 == x4 && y1 == y3 && y2 == y4) {
        // The same for a quarter turn, where P1 and P2 share their x instead of their y.
        const float sx = x1 <= x3 ? 1.0f : -1.0f, sy = y2 >= y1 ? 1.0f : -1.0f;
        x1 -= m * sx;
        x2 -= m * sx;
        x3 += m * sx;
        x4 += m * sx;
        y2 += m * sy;
        y4 += m * sy;
        y1 -= m * sy;
        y3 -= m * sy;
    } else if (y1 > y4) {
        // Tilted shapes move each corner along one axis only: one diagonal pair vertically, the
        // other horizontally.
        y1 += m;
        y4 -= m;
        apart(x2, x3);
    } else if (y2 > y3) {
        y2 += m;
        y3 -= m;
        apart(x1, x4);
    } else if (y4 > y1) {
        y4 += m;
        y1 -= m;
        apart(x2, x3);
    } else if (y3 > y2) {
        y3 += m;
        y2 -= m;
        apart(x1, x4);
    }
}

} // namespace QXPDFEditNS
