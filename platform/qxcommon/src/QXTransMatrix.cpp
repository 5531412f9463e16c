/*
 * Affine transforms of the plane, with points as row vectors: x' = x*a + y*c + e and y' = x*b +
 * y*d + f.
 */
#include "qxcommon/QXTransMatrix.h"

#include <cmath>

namespace QXCommonNS {

// The left matrix acts first. Scaling by 2 times a shift by 5 takes x = 1 to 7; the other order
// gives 12.
QXTransMatrix QXTransMatrix::operator*(const QXTransMatrix& m) const {
    return QXTransMatrix(a * m.a + b * m.c, a * m.b + b * m.d, c * m.a + d * m.c, c * m.b + d * m.d,
                         e * m.a + f * m.c + m.e, e * m.b + f * m.d + m.f);
}

bool QXTransMatrix::isSingular() const {
    double det = static_cast<double>(a) * d - static_cast<double>(b) * c;
    return !std::isfinite(det) || det == 0.0;
}

bool QXTransMatrix::inverse() {
    double det = static_cast<double>(a) * d - static_cast<double>(b) * c;
    if (!std::isfinite(det) || det == 0.0) return false;
    double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    double ie = -(e * ia + f * ic), iff = -(e * ib + f * id);
    QXTransMatrix r(static_cast<float>(ia), static_cast<float>(ib), static_cast<float>(ic),
                    static_cast<float>(id), static_cast<float>(ie), static_cast<float>(iff));
    // A nonzero determinant is not enough: a scale near 1e-40 has an inverse beyond float range.
    // The matrix is assigned only after this check, so a false result leaves it unchanged.
    if (!std::isfinite(r.a) || !std::isfinite(r.b) || !std::isfinite(r.c) || !std::isfinite(r.d) ||
        !std::isfinite(r.e) || !std::isfinite(r.f))
        return false;
    *this = r;
    return true;
}

bool QXTransMatrix::isUnitMatrix() const {
    return a == 1 && b == 0 && c == 0 && d == 1 && e == 0 && f == 0;
}

QXPointT<float> QXTransMatrix::translate(const QXPointT<float>& p) const {
    return {p.x * a + p.y * c + e, p.x * b + p.y * d + f};
}

QXPointT<double> QXTransMatrix::translateD(double x, double y) const {
    return {x * a + y * c + e, x * b + y * d + f};
}

// The direction, in radians, in which the x axis points after the transform: a = 0, b = 1 gives a
// quarter turn.
double QXTransMatrix::getAngleX() const {
    return std::atan2(static_cast<double>(b), static_cast<double>(a));
}

} // namespace QXCommonNS
