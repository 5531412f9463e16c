// Two-dimensional affine matrix [a b c d e f] in the PDF convention: a point (x, y)
// maps to (a·x + c·y + e, b·x + d·y + f).
#pragma once

#include <qxcommon/QXGeometry.h>
#include <qxcommon/QXLength.h>

class CRVTransMatrix {
public:
    float a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

    CRVTransMatrix() = default;
    CRVTransMatrix(float a_, float b_, float c_, float d_, float e_, float f_)
        : a(a_), b(b_), c(c_), d(d_), e(e_), f(f_) {}

    void init() { *this = CRVTransMatrix(); }

    // Becomes its inverse. A singular matrix (or one whose inverse does not fit in
    // floats) answers false and is left as it was.
    bool reverse();

    // this followed by m: a point mapped by the result is mapped by this, then by m.
    CRVTransMatrix operator*(const CRVTransMatrix& m) const;
    // this becomes m followed by this (so p *= q gives q * p).
    CRVTransMatrix& operator*=(const CRVTransMatrix& m);

    // Exact comparison of the six values; NaN is never equal.
    bool operator==(const CRVTransMatrix& m) const;
    bool operator!=(const CRVTransMatrix& m) const { return !(*this == m); }

    QXCommonNS::QXPointT<float> translate(float x, float y) const;
    QXCommonNS::QXPointT<float> translate(const QXCommonNS::QXPointT<float>& p) const;
    // Lengths are taken in points and come back as point lengths.
    QXCommonNS::QXPointT<QXCommonNS::QXLength> translate(QXCommonNS::QXLength x, QXCommonNS::QXLength y) const;
    QXCommonNS::QXPointT<QXCommonNS::QXLength> translate(const QXCommonNS::QXPointT<QXCommonNS::QXLength>& p) const;
};
