// Static geometry over points, direction vectors, rectangles, quadrilaterals and matrices.
#pragma once

#include "quillet_export.h"

#include <vector>

#include "qxcommon/QXGeometry.h"
#include "qxcommon/QXTransMatrix.h"
#include "qxpdf/QXPDFTypes.h"

#include "quillet/QXQuadPoint.h"

namespace QXPDFEditNS {

class QUILLET_EXPORT QXPDFEditUtility {
public:
    // Horizontal scale, vertical scale, rotation in degrees [0, 360), the x-axis angle and the
    // y-axis angle of a matrix. rotation, xAngle and yAngle are reset to 0 on entry; the two
    // scales are written only when the matrix tells them (callers initialise them).
    static void getMatrixInfo(const QXCommonNS::QXTransMatrix& m, double& hScale, double& vScale,
                              double& rotation, double& xAngle, double& yAngle);
    // value rounded half away from zero to n decimals.
    static double round_n(double value, double n);

    // v.cx * w.cy - v.cy * w.cx
    static double crossProduct(const QXCommonNS::QXSizeT<double>& v, const QXCommonNS::QXSizeT<double>& w);
    static double crossProduct(const QXCommonNS::QXSizeT<float>& v, const QXCommonNS::QXSizeT<float>& w);
    // The cross product of r - q and p - q.
    static double crossProduct(const QXCommonNS::QXPointT<double>& p, const QXCommonNS::QXPointT<double>& q,
                               const QXCommonNS::QXPointT<double>& r);

    // Where the lines p + t*v and q + s*w meet. Unless unbounded both parameters must lie in
    // [0, 1] (with a tolerance of 1e-5). Parallel or zero vectors never meet (out untouched).
    static bool intersectVector(const QXCommonNS::QXPointT<double>& p, const QXCommonNS::QXSizeT<double>& v,
                                const QXCommonNS::QXPointT<double>& q, const QXCommonNS::QXSizeT<double>& w,
                                QXCommonNS::QXPointT<double>& out, bool unbounded);
    static bool intersectVector(const QXCommonNS::QXPointT<double>& p, const QXCommonNS::QXSizeT<double>& v,
                                const QXCommonNS::QXPointT<double>& q, const QXCommonNS::QXSizeT<double>& w,
                                bool unbounded);
    static bool intersectVector(const QXCommonNS::QXPointT<float>& p, const QXCommonNS::QXSizeT<float>& v,
                                const QXCommonNS::QXPointT<float>& q, const QXCommonNS::QXSizeT<float>& w,
                                QXCommonNS::QXPointT<float>& out, bool unbounded);
    static bool intersectVector(const QXCommonNS::QXPointT<float>& p, const QXCommonNS::QXSizeT<float>& v,
                                const QXCommonNS::QXPointT<float>& q, const QXCommonNS::QXSizeT<float>& w,
                                bool unbounded);

    // Segments p1-p2 and p3-p4 meet.
    static bool intersectLine(const QXCommonNS::QXPointT<double>& p1, const QXCommonNS::QXPointT<double>& p2,
                              const QXCommonNS::QXPointT<double>& p3, const QXCommonNS::QXPointT<double>& p4);
    static bool intersectLine(const QXCommonNS::QXPointT<double>& p1, const QXCommonNS::QXPointT<double>& p2,
                              const QXCommonNS::QXPointT<double>& p3, const QXCommonNS::QXPointT<double>& p4,
                              QXCommonNS::QXPointT<double>& out);

    // Two normalised rectangles: containment either way (edges included) or an overlap of at
    // least 1 unit in one direction (any overlap when r1 is the unit square).
    static bool intersectRect(const QXPDFNS::QXPDFRect& r1, const QXPDFNS::QXPDFRect& r2, QXPDFNS::QXPDFRect& out,
                              bool& firstInside, bool& secondInside);
    static bool intersectRect(const QXPDFNS::QXPDFRect& r1, const QXPDFNS::QXPDFRect& r2, QXPDFNS::QXPDFRect& out,
                              bool& firstInside);
    static bool intersectRect(const QXPDFNS::QXPDFRect& r1, const QXPDFNS::QXPDFRect& r2, QXPDFNS::QXPDFRect& out);
    static bool intersectRect(const QXPDFNS::QXPDFRect& r1, const QXPDFNS::QXPDFRect& r2, bool& firstInside);
    static bool intersectRect(const QXPDFNS::QXPDFRect& r1, const QXPDFNS::QXPDFRect& r2);

    // Closed containment (points on the border are inside).
    static bool isPtInRect(const QXCommonNS::QXPointT<double>& p, const QXPDFNS::QXPDFRect& r);
    static bool isPtInRect(double x, double y, const QXPDFNS::QXPDFRect& r);
    static bool isPtInQuadPoint(const QXCommonNS::QXPointT<double>& p, const QXQuadPoint& q);
    static bool isPtInQuadPoint(double x, double y, const QXQuadPoint& q);

    // Overlap test; contained tells that a lies wholly inside b.
    static bool intersectQuadPoint(const QXQuadPoint& a, const QXQuadPoint& b, bool& contained);
    static bool intersectQuadPoint(const QXQuadPoint& a, const QXPDFNS::QXPDFRect& r, bool& contained);
    // The intersection polygon, appended to points (which is not cleared).
    static bool intersectQuadPoint(const QXQuadPoint& a, const QXQuadPoint& b,
                                   std::vector<QXCommonNS::QXPointT<double>>& points, bool& contained);

private:
    // The side of (x, y) against the directed segment a -> b: <= 0 on or to the right.
    static double crossProduct(double x, double y, const QXCommonNS::QXPointT<double>& a,
                               const QXCommonNS::QXPointT<double>& b);
};

} // namespace QXPDFEditNS
