// A quadrilateral: four corners P1..P4, in the library's normal order top-left, top-right,
// bottom-left, bottom-right of the unrotated box (y growing upward). Copied by value.
// A quadrilateral whose eight coordinates are all 0 counts as empty (a cache not yet computed).
#pragma once

#include "quillet_export.h"

#include "qxcommon/QXGeometry.h"
#include "qxpdf/QXPDFTypes.h"

namespace QXPDFEditNS {

class QUILLET_EXPORT QXQuadPoint {
public:
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0, x3 = 0, y3 = 0, x4 = 0, y4 = 0;

    QXQuadPoint() = default;
    QXQuadPoint(const QXCommonNS::QXPointT<float>& p1, const QXCommonNS::QXPointT<float>& p2,
                const QXCommonNS::QXPointT<float>& p3, const QXCommonNS::QXPointT<float>& p4)
        : x1(p1.x), y1(p1.y), x2(p2.x), y2(p2.y), x3(p3.x), y3(p3.y), x4(p4.x), y4(p4.y) {}
    // (x0, y1), (x1, y1), (x0, y0), (x1, y0) of the rectangle.
    explicit QXQuadPoint(const QXPDFNS::QXPDFRect& r)
        : x1(r.x0), y1(r.y1), x2(r.x1), y2(r.y1), x3(r.x0), y3(r.y0), x4(r.x1), y4(r.y0) {}
    QXQuadPoint(const QXQuadPoint&) = default;
    QXQuadPoint& operator=(const QXQuadPoint&) = default;
    virtual ~QXQuadPoint(); // out of line: one vtable, in the library

    // Exact float comparison of the eight coordinates in storage order; NaN is never equal.
    bool operator==(const QXQuadPoint& o) const {
        return x1 == o.x1 && y1 == o.y1 && x2 == o.x2 && y2 == o.y2 && x3 == o.x3 && y3 == o.y3 &&
               x4 == o.x4 && y4 == o.y4;
    }
    bool operator!=(const QXQuadPoint& o) const { return !(*this == o); }

    // All eight coordinates are 0 (a NaN anywhere gives false).
    bool isEmpty() const {
        return x1 == 0 && y1 == 0 && x2 == 0 && y2 == 0 && x3 == 0 && y3 == 0 && x4 == 0 && y4 == 0;
    }

    // Geometry, implemented with the geometry utilities (QXPDFEditUtility):
    // reorders the corners into the normal order;
    void normalize();
    // the rectangle spanned by the four corners;
    QXPDFNS::QXPDFRect getBBox() const;
    // grows an axis-aligned quadrilateral by d on every side, whatever its corner order.
    void expand(float d);
};

} // namespace QXPDFEditNS
