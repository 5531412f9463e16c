// The controls library's name for the common affine matrix [a b c d e f] (PDF convention: a
// point (x, y) maps to (a·x + c·y + e, b·x + d·y + f)). Only the operations whose meaning
// differs from QXTransMatrix are its own: `*=` puts m first, and points may be lengths.
#pragma once

#include "brasken_export.h"

#include <qxcommon/QXGeometry.h>
#include <qxcommon/QXLength.h>
#include <qxcommon/QXTransMatrix.h>

class BRASKEN_EXPORT CRVTransMatrix : public QXCommonNS::QXTransMatrix {
public:
    using QXTransMatrix::QXTransMatrix;
    CRVTransMatrix() = default;
    CRVTransMatrix(const QXCommonNS::QXTransMatrix& m) : QXTransMatrix(m) {}

    // Becomes its inverse; a singular matrix answers false and is left as it was.
    bool reverse() { return inverse(); }

    // this followed by m: a point mapped by the result is mapped by this, then by m.
    CRVTransMatrix operator*(const CRVTransMatrix& m) const { return QXTransMatrix::operator*(m); }
    // this becomes m followed by this (so p *= q gives q * p).
    CRVTransMatrix& operator*=(const CRVTransMatrix& m) {
        mulLeft(m);
        return *this;
    }

    using QXTransMatrix::translate;
    QXCommonNS::QXPointT<float> translate(float x, float y) const { return translate(QXCommonNS::QXPointT<float>(x, y)); }
    // Lengths are taken in points and come back as point lengths.
    QXCommonNS::QXPointT<QXCommonNS::QXLength> translate(QXCommonNS::QXLength x, QXCommonNS::QXLength y) const {
        const QXCommonNS::QXPointT<float> p =
            translate(x.getRealValue(QXCommonNS::QXUnitPoint), y.getRealValue(QXCommonNS::QXUnitPoint));
        return {QXCommonNS::QXLength(p.x), QXCommonNS::QXLength(p.y)};
    }
    QXCommonNS::QXPointT<QXCommonNS::QXLength> translate(const QXCommonNS::QXPointT<QXCommonNS::QXLength>& p) const {
        return translate(p.x, p.y);
    }
};
