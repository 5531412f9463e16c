/*
 * Supplies stateless geometry for edit content: rounding, splitting a matrix into scale, rotation
 * and skew, and intersection tests on segments, rectangles and quadrilaterals. The signed cross
 * product is the base of the point tests, which take a point as inside when it lies on the right
 * of, or on, every edge of the outline. The quadrilateral tests combine those point tests with
 * intersectVector on pairs of edges. Corner order therefore matters: the outline must run
 * clockwise with y pointing up, as P1, P2, P4, P3 does when P1 is top left and P4 bottom right.
 */
#include "quillet/QXPDFEditUtility.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace QXPDFEditNS {

using QXCommonNS::QXPointT;
using QXCommonNS::QXSizeT;
using QXCommonNS::QXTransMatrix;
using QXPDFNS::QXPDFRect;
using PointD = QXPointT<double>;

namespace {

// Applies to the parameter along a segment, not to a distance: on a segment 1000 units long it
// admits an overshoot of 0.01.
constexpr double kTolerance = 1e-5;

double round2(double v) { return QXPDFEditUtility::round_n(v, 2); }

// Corner k (0 = P1 ... 3 = P4) of a quadrilateral, widened to double.
PointD corner(const QXQuadPoint& q, int k) {
    switch (k) {
    case 0: return {q.x1, q.y1};
    case 1: return {q.x2, q.y2};
    case 2: return {q.x3, q.y3};
    default: return {q.x4, q.y4};
    }
}

// The order in which corners are tested and the outline is walked: P1, P2, P4, P3.
constexpr std::array<int, 4> kWalk = {0, 1, 3, 2};
// The edges (start, end) in the order P3->P1, P1->P2, P2->P4, P4->P3.
constexpr std::array<std::array<int, 2>, 4> kEdges = {{{2, 0}, {0, 1}, {1, 3}, {3, 2}}};

// True when t misses the range 0 to 1 by more than the tolerance: -0.000005 still counts as on the
// segment, 1.00002 does not.
bool outside(double t) { return t + kTolerance < 0 || t - kTolerance > 1; }

} // namespace

double QXPDFEditUtility::round_n(double value, double n) {
    const double scale = std::pow(10.0, n);
    // Truncation toward zero, as through an integer, but without its range limit.
    const double r = std::trunc(scale * std::fabs(value) + 0.5);
    const double result = r / scale;
    return value < 0 ? -result : result;
}

// Takes the angle from the first matrix row and divides it out of the entries. sx and sy come from
// a and d through the cosine, p and q from b and c through the sine; which pair is usable depends
// on the angle. xAngle and yAngle stay 0 unless the matrix is skewed.
void QXPDFEditUtility::getMatrixInfo(const QXTransMatrix& m, double& hScale, double& vScale, double& rotation,
                                     double& xAngle, double& yAngle) {
    rotation = 0;
    xAngle = 0;
    yAngle = 0;
    const double a = m.a, b = m.b, c = m.c, d = m.d;
    double deg, cosT, sinT, sx, sy;
    bool pointsDown = false;
    if (a != 0) {
        // The angle lies strictly between -90 and 90 degrees, so the cosine is positive and sx
        // carries the sign of a. That sign is used below to find the quadrant.
        const double theta = std::atan(b / a);
        deg = theta * 180.0 / std::numbers::pi;
        cosT = std::cos(theta);
        sinT = std::sin(theta);
        sx = round2(a / cosT);
        sy = round2(d / cosT);
    } else {
        // With a = 0 the quotient b / a does not exist, so the quarter turn is set by hand and the
        // scales come from p and q. For a = 0, b = 2, c = -3, d = 0 this gives rotation 90 and
        // scales 2 and 3.
        deg = 90;
        cosT = 0;
        sinT = b > 0 ? 1 : -1;
        sx = sy = 0;
        pointsDown = b <= 0;
    }
    double p = 0, q = 0;
    // With a zero sine p and q stay 0, which avoids the division and keeps an unrotated matrix out
    // of the sy == q case below.
    if (sinT != 0) {
        p = round2(b / sinT);
        q = round2(-c / sinT);
    }
    double rot;
    // Brings the angle into 0 to 360: a = -1, b = -1 has arctangent 45 and a negative sx, hence
    // 225, while a = 1, b = -1 gives -45 and hence 315.
    if (deg != 0)
        rot = sx < 0 ? deg + 180 : (deg < 0 ? deg + 360 : deg);
    else
        rot = sx < 0 ? 180 : 0;
    if (pointsDown) rot = 270;
    rotation = round2(rot);

    // In a rotation without skew, d and -c yield the same vertical scale. Scale 2 turned by 30
    // degrees gives sy = q = 2. The comparison is exact and relies on both having been rounded to
    // two decimals.
    if (sy != 0 && sy == q) {
        hScale = sx;
        vScale = sy;
        return;
    }
    if (d != 0) {
        // A non-zero c / d here means the axes are skewed, and the two angles are reported
        // separately. For a = 1, b = 0, c = 1, d = 1 they are 0 and 45, with both scales 1.
        const double yDeg = std::atan(c / d) * 180.0 / std::numbers::pi;
        if (yDeg != 0) {
            xAngle = round2(deg);
            yAngle = round2(yDeg);
            if (sy == 0) {
                hScale = p;
                vScale = q;
            } else {
                hScale = sx;
                vScale = sy;
            }
            return;
        }
    }
    // What remains without skew angles: a quarter turn reads its scales from b and c, an unturned
    // matrix from a and d.
    if (cosT == 0) {
        hScale = p;
        vScale = q;
    } else if (sinT == 0) {
        hScale = sx;
        vScale = sy;
    }
}

// Positive when w points counterclockwise from v with y up: (1, 0) and (0, 1) give 1.
double QXPDFEditUtility::crossProduct(const QXSizeT<double>& v, const QXSizeT<double>& w) {
    return v.cx * w.cy - v.cy * w.cx;
}

double QXPDFEditUtility::crossProduct(const QXSizeT<float>& v, const QXSizeT<float>& w) {
    // Stored in a float first, so the result has float precision although the return type is
    // double.
    const float r = v.cx * w.cy - v.cy * w.cx;
    return r;
}

// Positive when p lies to the left of the line from q to r, zero when it lies on it.
double QXPDFEditUtility::crossProduct(const PointD& p, const PointD& q, const PointD& r) {
    return (p.y - q.y) * (r.x - q.x) - (r.y - q.y) * (p.x - q.x);
}

// The same side test for the point (x, y) against the line from a to b; the point-in-shape tests
// rely on its sign.
double QXPDFEditUtility::crossProduct(double x, double y, const PointD& a, const PointD& b) {
    return (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
}

// Solves p + t * v = q + s * w through cross products. For p = (0, 0), v = (4, 0), q = (1, -1), w
// = (0, 2) the denominator is 8, t is 0.25 and s is 0.5, so out is (1, 0). With unbounded set the
// vectors stand for endless lines and the range checks are skipped. On false, out is untouched.
bool QXPDFEditUtility::intersectVector(const PointD& p, const QXSizeT<double>& v, const PointD& q,
                                       const QXSizeT<double>& w, PointD& out, bool unbounded) {
    const double den = v.cx * w.cy - w.cx * v.cy;
    // Parallel vectors and zero-length ones end here, so collinear segments that overlap count as
    // not intersecting.
    if (den == 0) return false;
    const double dx = q.x - p.x, dy = q.y - p.y;
    const double t = (dx * w.cy - dy * w.cx) / den;
    if (!unbounded) {
        if (outside(t)) return false;
        const double s = (dx * v.cy - dy * v.cx) / den;
        if (outside(s)) return false;
    }
    out = PointD(p.x + t * v.cx, p.y + t * v.cy);
    return true;
}

bool QXPDFEditUtility::intersectVector(const PointD& p, const QXSizeT<double>& v, const PointD& q,
                                       const QXSizeT<double>& w, bool unbounded) {
    PointD dropped;
    return intersectVector(p, v, q, w, dropped, unbounded);
}

bool QXPDFEditUtility::intersectVector(const QXPointT<float>& p, const QXSizeT<float>& v, const QXPointT<float>& q,
                                       const QXSizeT<float>& w, QXPointT<float>& out, bool unbounded) {
    const float den = v.cx * w.cy - w.cx * v.cy;
    if (den == 0) return false;
    const float dx = q.x - p.x, dy = q.y - p.y;
    // The numerators and the denominator are formed in float and only the quotient in double, so
    // borderline cases may differ from the double overload.
    const float tNum = dx * w.cy - dy * w.cx;
    const double t = static_cast<double>(tNum) / den;
    if (!unbounded) {
        if (outside(t)) return false;
        const float sNum = dx * v.cy - dy * v.cx;
        const double s = static_cast<double>(sNum) / den;
        if (outside(s)) return false;
    }
    out = QXPointT<float>(static_cast<float>(v.cx * t) + p.x, static_cast<float>(v.cy * t) + p.y);
    return true;
}

bool QXPDFEditUtility::intersectVector(const QXPointT<float>& p, const QXSizeT<float>& v, const QXPointT<float>& q,
                                       const QXSizeT<float>& w, bool unbounded) {
    QXPointT<float> dropped;
    return intersectVector(p, v, q, w, dropped, unbounded);
}

bool QXPDFEditUtility::intersectLine(const PointD& p1, const PointD& p2, const PointD& p3, const PointD& p4) {
    PointD dropped;
    return intersectLine(p1, p2, p3, p4, dropped);
}

// Turns end points into vectors and asks for the bounded test, so segments that merely touch at an
// end also intersect.
bool QXPDFEditUtility::intersectLine(const PointD& p1, const PointD& p2, const PointD& p3, const PointD& p4,
                                     PointD& out) {
    return intersectVector(p1, QXSizeT<double>(p2.x - p1.x, p2.y - p1.y), p3,
                           QXSizeT<double>(p4.x - p3.x, p4.y - p3.y), out, false);
}

// Expects x0 <= x1 and y0 <= y1 in both rectangles. Containment is settled first, so a contained
// rectangle is accepted however small. For equal rectangles only firstInside is set. On false, out
// is untouched.
bool QXPDFEditUtility::intersectRect(const QXPDFRect& r1, const QXPDFRect& r2, QXPDFRect& out, bool& firstInside,
                                     bool& secondInside) {
    firstInside = false;
    secondInside = false;
    if (r1.x0 >= r2.x0 && r2.x1 >= r1.x1 && r1.y0 >= r2.y0 && r2.y1 >= r1.y1) {
        out = r1;
        firstInside = true;
        return true;
    }
    if (r2.x0 >= r1.x0 && r1.x1 >= r2.x1 && r2.y0 >= r1.y0 && r1.y1 >= r2.y1) {
        out = r2;
        secondInside = true;
        return true;
    }
    // The comparisons are strict: rectangles that share just an edge do not intersect.
    if (!(r1.x1 > r2.x0 && r2.x1 > r1.x0 && r1.y1 > r2.y0 && r2.y1 > r1.y0)) return false;
    const QXPDFRect overlap(std::max(r1.x0, r2.x0), std::max(r1.y0, r2.y0), std::min(r1.x1, r2.x1),
                            std::min(r1.y1, r2.y1));
    const bool unitSquare = r1 == QXPDFRect(0, 0, 1, 1);
    // An overlap smaller than 1 in both directions is dropped: 0.5 by 0.5 fails, 0.5 by 3 passes.
    // The exemption looks at r1 alone, so swapping the arguments can change the answer.
    if (!unitSquare && overlap.x1 - overlap.x0 < 1 && overlap.y1 - overlap.y0 < 1) return false;
    out = overlap;
    return true;
}

bool QXPDFEditUtility::intersectRect(const QXPDFRect& r1, const QXPDFRect& r2, QXPDFRect& out, bool& firstInside) {
    bool second = false;
    return intersectRect(r1, r2, out, firstInside, second);
}

bool QXPDFEditUtility::intersectRect(const QXPDFRect& r1, const QXPDFRect& r2, QXPDFRect& out) {
    bool first = false, second = false;
    return intersectRect(r1, r2, out, first, second);
}

bool QXPDFEditUtility::intersectRect(const QXPDFRect& r1, const QXPDFRect& r2, bool& firstInside) {
    QXPDFRect out;
    bool second = false;
    return intersectRect(r1, r2, out, firstInside, second);
}

bool QXPDFEditUtility::intersectRect(const QXPDFRect& r1, const QXPDFRect& r2) {
    QXPDFRect out;
    bool first = false, second = false;
    return intersectRect(r1, r2, out, first, second);
}

bool QXPDFEditUtility::isPtInRect(const PointD& p, const QXPDFRect& r) { return isPtInRect(p.x, p.y, r); }

bool QXPDFEditUtility::isPtInRect(double x, double y, const QXPDFRect& r) {
    // Clockwise for an ordered rectangle, so inner points give negative products. For the
    // rectangle 0, 0, 2, 2 the first edge gives -2 for (1, 1) and 2 for (-1, 1), which rejects the
    // latter. Points on the border give 0 and are accepted.
    const std::array<PointD, 4> c = {PointD(r.x0, r.y0), PointD(r.x0, r.y1), PointD(r.x1, r.y1), PointD(r.x1, r.y0)};
    for (int i = 0; i < 4; ++i)
        if (crossProduct(x, y, c[i], c[(i + 1) % 4]) > 0) return false;
    return true;
}

bool QXPDFEditUtility::isPtInQuadPoint(const PointD& p, const QXQuadPoint& q) { return isPtInQuadPoint(p.x, p.y, q); }

bool QXPDFEditUtility::isPtInQuadPoint(double x, double y, const QXQuadPoint& q) {
    // An exact hit on a corner is accepted before any side test, whatever way the outline runs.
    for (int k : {2, 0, 1, 3}) {
        const PointD c = corner(q, k);
        if (c.x == x && c.y == y) return true;
    }
    for (const auto& e : kEdges)
        if (crossProduct(x, y, corner(q, e[0]), corner(q, e[1])) > 0) return false;
    return true;
}

// Tries the cheap corner tests before the edges. contained tells only whether all of a lies in b;
// b lying inside a returns true with contained false.
bool QXPDFEditUtility::intersectQuadPoint(const QXQuadPoint& a, const QXQuadPoint& b, bool& contained) {
    contained = false;
    // a can only be contained if its P1 is, so this is the one place that needs to check all four
    // corners.
    if (isPtInQuadPoint(corner(a, 0), b)) {
        contained = isPtInQuadPoint(corner(a, 1), b) && isPtInQuadPoint(corner(a, 3), b) &&
                    isPtInQuadPoint(corner(a, 2), b);
        return true;
    }
    for (int k : {1, 3, 2})
        if (isPtInQuadPoint(corner(a, k), b)) return true;
    for (int k : kWalk)
        if (isPtInQuadPoint(corner(b, k), a)) return true;
    auto fp = [](const PointD& p) { return QXPointT<float>(static_cast<float>(p.x), static_cast<float>(p.y)); };
    // Two shapes can cross like a plus sign with no corner inside the other, so the edges have to
    // be tested too.
    for (const auto& ea : kEdges) {
        const QXPointT<float> as = fp(corner(a, ea[0])), ae = fp(corner(a, ea[1]));
        for (const auto& eb : kEdges) {
            const QXPointT<float> bs = fp(corner(b, eb[0])), be = fp(corner(b, eb[1]));
            if (intersectVector(as, QXSizeT<float>(ae.x - as.x, ae.y - as.y), bs,
                                QXSizeT<float>(be.x - bs.x, be.y - bs.y), false))
                return true;
        }
    }
    return false;
}

bool QXPDFEditUtility::intersectQuadPoint(const QXQuadPoint& a, const QXPDFRect& r, bool& contained) {
    return intersectQuadPoint(a, QXQuadPoint(r), contained);
}

// Builds the outline of the common area in walk order. points is appended to and finally tested
// for emptiness, so it must be empty on entry. For squares spanning 0 to 2 and 1 to 3 on both
// axes, it becomes (1, 2), (2, 2), (2, 1), (1, 1).
bool QXPDFEditUtility::intersectQuadPoint(const QXQuadPoint& a, const QXQuadPoint& b, std::vector<PointD>& points,
                                          bool& contained) {
    contained = false;
    const float aMinX = std::min({a.x1, a.x2, a.x3, a.x4}), aMaxX = std::max({a.x1, a.x2, a.x3, a.x4});
    const float aMinY = std::min({a.y1, a.y2, a.y3, a.y4}), aMaxY = std::max({a.y1, a.y2, a.y3, a.y4});
    const std::array<float, 4> bx = {b.x1, b.x2, b.x3, b.x4}, by = {b.y1, b.y2, b.y3, b.y4};
    auto all = [](const std::array<float, 4>& v, auto pred) { return std::all_of(v.begin(), v.end(), pred); };
    // Rejects b when it lies wholly to one side of a's bounding box. Touching counts as apart
    // here, unlike in the overload without points.
    if (all(bx, [&](float x) { return x >= aMaxX; }) || all(bx, [&](float x) { return x <= aMinX; }) ||
        all(by, [&](float y) { return y >= aMaxY; }) || all(by, [&](float y) { return y <= aMinY; }))
        return false;

    std::array<bool, 4> eq{}, bIn{}, aIn{};
    for (int k : kWalk) {
        eq[k] = corner(a, k).x == corner(b, k).x && corner(a, k).y == corner(b, k).y;
        bIn[k] = eq[k] || isPtInQuadPoint(corner(b, k), a);
    }
    // With b inside a the common area is b itself. Equal quadrilaterals also end here, leaving
    // contained false.
    if (bIn[0] && bIn[1] && bIn[2] && bIn[3]) {
        for (int k : kWalk) points.push_back(corner(b, k));
        return true;
    }
    for (int k : kWalk) aIn[k] = isPtInQuadPoint(corner(a, k), b);
    if (aIn[0] && aIn[1] && aIn[2] && aIn[3]) {
        for (int k : kWalk) points.push_back(corner(a, k));
        contained = true;
        return true;
    }

    std::array<bool, 4> present{};
    std::array<PointD, 4> at{};
    for (int k = 0; k < 4; ++k) {
        present[k] = eq[k] || aIn[k] || bIn[k];
        // Each slot holds a's corner if it belongs to the common area, otherwise b's corner of the
        // same number.
        at[k] = (eq[k] || aIn[k]) ? corner(a, k) : corner(b, k);
    }
    // Crossings recorded per edge of a, keyed by the edge's start corner.
    std::array<std::vector<PointD>, 4> crossings;
    for (const auto& ea : kEdges) {
        const PointD as = corner(a, ea[0]), ae = corner(a, ea[1]);
        const QXSizeT<double> av(ae.x - as.x, ae.y - as.y);
        for (const auto& eb : kEdges) {
            const PointD bs = corner(b, eb[0]), be = corner(b, eb[1]);
            PointD hit;
            if (!intersectVector(as, av, bs, QXSizeT<double>(be.x - bs.x, be.y - bs.y), hit, false)) continue;
            // A crossing exactly on a corner of a fills that corner's slot instead of the list, so
            // that the point is not written twice.
            if (hit.x == as.x && hit.y == as.y) {
                present[ea[0]] = true;
                at[ea[0]] = as;
            } else if (hit.x == ae.x && hit.y == ae.y) {
                present[ea[1]] = true;
                at[ea[1]] = ae;
            } else {
                crossings[ea[0]].push_back(hit);
            }
        }
    }
    auto dist2 = [](const PointD& p, const PointD& q) { return (p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y); };
    // The edge starting at corner k leads to the next corner of the walk, so writing the corner
    // and then its crossings keeps the outline in order.
    for (int k : kWalk) {
        if (present[k]) points.push_back(at[k]);
        const auto& list = crossings[k];
        if (list.size() == 1) {
            points.push_back(list[0]);
        } else if (list.size() == 2) {
            const PointD start = corner(a, k);
            // Two crossings on one edge are written nearest to the start first; squared distances
            // are enough for the ordering, and equal ones are written once.
            const double d0 = dist2(start, list[0]), d1 = dist2(start, list[1]);
            if (d0 == d1) {
                points.push_back(list[0]);
            } else if (d0 < d1) {
                points.push_back(list[0]);
                points.push_back(list[1]);
            } else {
                points.push_back(list[1]);
                points.push_back(list[0]);
            }
        }
    }
    return !points.empty();
}

} // namespace QXPDFEditNS
