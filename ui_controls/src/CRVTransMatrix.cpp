/*
 * Maps points and lengths through six-value matrices, and inverts, joins and compares them. The
 * point and length overloads of translate all end in the one taking two floats. Inversion works in
 * double and touches the matrix only once the whole result is known to fit.
 */
#include "brasken/CRVTransMatrix.h"

#include <cmath>

using QXCommonNS::QXLength;
using QXCommonNS::QXPointT;
using QXCommonNS::QXUnitPoint;

bool CRVTransMatrix::reverse() {
    // The closed form works for every invertible matrix, quarter turns included.
    const double det = double(a) * d - double(b) * c;
    if (det == 0.0 || !std::isfinite(det)) return false;
    // Scale 2 by 4 with offset (6, 8) has det 8 and gives [0.5 0 0 0.25 -3 -2], which takes (8,
    // 12) back to (1, 1).
    const float r[6] = {
        float(d / det),
        float(-b / det),
        float(-c / det),
        float(a / det),
        float((double(c) * f - double(d) * e) / det),
        float((double(b) * e - double(a) * f) / det),
    };
    for (float v : r)
        if (!std::isfinite(v)) return false;
    *this = CRVTransMatrix(r[0], r[1], r[2], r[3], r[4], r[5]);
    return true;
}

CRVTransMatrix CRVTransMatrix::operator*(const CRVTransMatrix& m) const {
    return CRVTransMatrix(a * m.a + b * m.c, a * m.b + b * m.d, c * m.a + d * m.c, c * m.b + d * m.d,
                          e * m.a + f * m.c + m.e, e * m.b + f * m.d + m.f);
}

// With p scaling by 2 and q shifting x by 3, p *= q leaves e = 6, while p * q has e = 3.
CRVTransMatrix& CRVTransMatrix::operator*=(const CRVTransMatrix& m) {
    *this = CRVTransMatrix(m.a * a + m.b * c, m.a * b + m.b * d, m.c * a + m.d * c, m.c * b + m.d * d,
                           m.e * a + m.f * c + e, m.e * b + m.f * d + f);
    return *this;
}

bool CRVTransMatrix::operator==(const CRVTransMatrix& m) const {
    return a == m.a && b == m.b && c == m.c && d == m.d && e == m.e && f == m.f;
}

QXPointT<float> CRVTransMatrix::translate(float x, float y) const {
    return QXPointT<float>(a * x + c * y + e, b * x + d * y + f);
}

QXPointT<float> CRVTransMatrix::translate(const QXPointT<float>& p) const { return translate(p.x, p.y); }

QXPointT<QXLength> CRVTransMatrix::translate(QXLength x, QXLength y) const {
    // The mapping runs on point values, so e and f count as points here.
    const QXPointT<float> p = translate(x.getRealValue(QXUnitPoint), y.getRealValue(QXUnitPoint));
    return QXPointT<QXLength>(QXLength(p.x), QXLength(p.y));
}

QXPointT<QXLength> CRVTransMatrix::translate(const QXPointT<QXLength>& p) const { return translate(p.x, p.y); }
