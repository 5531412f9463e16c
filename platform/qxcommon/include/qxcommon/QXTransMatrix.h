// Affine matrix [a b 0; c d 0; e f 1] acting on row vectors, as in PDF.
#pragma once

#include "qxcommon_export.h"

#include "qxcommon/QXGeometry.h"

namespace QXCommonNS {

class QXCOMMON_EXPORT QXTransMatrix {
public:
    float a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

    QXTransMatrix() = default;
    QXTransMatrix(float a_, float b_, float c_, float d_, float e_, float f_)
        : a(a_), b(b_), c(c_), d(d_), e(e_), f(f_) {}

    void init() { *this = QXTransMatrix(); }
    void set(float a_, float b_, float c_, float d_, float e_, float f_) {
        *this = QXTransMatrix(a_, b_, c_, d_, e_, f_);
    }

    // (this * m) applies this first, then m.
    QXTransMatrix operator*(const QXTransMatrix& m) const;
    QXTransMatrix& operator*=(const QXTransMatrix& m) { return *this = *this * m; }
    // this = this * m
    void mulRight(const QXTransMatrix& m) { *this = *this * m; }
    // this = m * this
    void mulLeft(const QXTransMatrix& m) { *this = m * *this; }

    // Inverts in place; a singular matrix is left as it was and reported false.
    bool inverse();
    bool isUnitMatrix() const;
    bool isSingular() const;
    float determinant() const { return a * d - b * c; }

    QXPointT<float> translate(const QXPointT<float>& p) const;
    QXPointT<double> translateD(double x, double y) const;
    // The angle of the transformed x axis, in radians.
    double getAngleX() const;

    bool operator==(const QXTransMatrix&) const = default;
};

} // namespace QXCommonNS
