// Quadrilaterals and the geometry utilities: tables of cases.
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "quillet/QXPDFEditUtility.h"
#include "quillet/QXQuadPoint.h"

using namespace QXPDFEditNS;
using QXCommonNS::QXPointT;
using QXCommonNS::QXSizeT;
using QXCommonNS::QXTransMatrix;
using QXPDFNS::QXPDFRect;

namespace {

using PF = QXPointT<float>;
using PD = QXPointT<double>;

QXQuadPoint quad(PF p1, PF p2, PF p3, PF p4) { return QXQuadPoint(p1, p2, p3, p4); }

// The rectangle (0, 0)-(10, 20) in the normal order, turned counter-clockwise about the origin.
QXQuadPoint turned(const QXQuadPoint& q, double deg) {
    const double r = deg * M_PI / 180.0, c = std::cos(r), s = std::sin(r);
    auto t = [&](float x, float y) {
        return PF(static_cast<float>(std::round((x * c - y * s) * 1e4) / 1e4),
                  static_cast<float>(std::round((x * s + y * c) * 1e4) / 1e4));
    };
    return QXQuadPoint(t(q.x1, q.y1), t(q.x2, q.y2), t(q.x3, q.y3), t(q.x4, q.y4));
}

void expectQuad(const QXQuadPoint& q, PF p1, PF p2, PF p3, PF p4, float tol = 1e-4f) {
    EXPECT_NEAR(q.x1, p1.x, tol);
    EXPECT_NEAR(q.y1, p1.y, tol);
    EXPECT_NEAR(q.x2, p2.x, tol);
    EXPECT_NEAR(q.y2, p2.y, tol);
    EXPECT_NEAR(q.x3, p3.x, tol);
    EXPECT_NEAR(q.y3, p3.y, tol);
    EXPECT_NEAR(q.x4, p4.x, tol);
    EXPECT_NEAR(q.y4, p4.y, tol);
}

void expectRect(const QXPDFRect& r, float x0, float y0, float x1, float y1, float tol = 1e-4f) {
    EXPECT_NEAR(r.x0, x0, tol);
    EXPECT_NEAR(r.y0, y0, tol);
    EXPECT_NEAR(r.x1, x1, tol);
    EXPECT_NEAR(r.y1, y1, tol);
}

const QXQuadPoint kRect = QXQuadPoint(QXPDFRect(0, 0, 10, 20));

} // namespace

TEST(QuadPoint, RectangleConstructionAndEquality) {
    expectQuad(kRect, {0, 20}, {10, 20}, {0, 0}, {10, 0});
    EXPECT_TRUE(QXQuadPoint().isEmpty());
    EXPECT_TRUE(quad({-0.0f, 0}, {0, 0}, {0, 0}, {0, 0}).isEmpty());
    EXPECT_FALSE(quad({0, 0}, {0, 0}, {0, 0}, {0, 1e-30f}).isEmpty());
    const float nan = std::numeric_limits<float>::quiet_NaN();
    QXQuadPoint withNaN = quad({nan, 0}, {0, 0}, {0, 0}, {0, 0});
    EXPECT_FALSE(withNaN.isEmpty());
    EXPECT_FALSE(withNaN == withNaN);
    EXPECT_TRUE(withNaN != withNaN);
    // Same corners in another order are another quadrilateral.
    EXPECT_NE(kRect, quad({10, 20}, {0, 20}, {0, 0}, {10, 0}));
}

// Turning the rectangle by a multiple of 90 degrees, or listing it upside down, comes back to the
// normal order; the box before normalising codes the turn in its edge order.
TEST(QuadPoint, NormalizeAndBBoxUnderRotation) {
    struct Case {
        double deg;
        QXPDFRect bbox;
    };
    const Case cases[] = {
        {0, {0, 0, 10, 20}},     // case a: plain
        {90, {0, 0, -20, 10}},   // case b: x reversed
        {180, {0, 0, -10, -20}}, // case c: both reversed
        {270, {0, 0, 20, -10}},  // case d: y reversed
        {30, {}},                // [0, 90): plain
        {120, {}},               // [90, 180): x reversed
        {210, {}},               // [180, 270): both
        {300, {}},               // [270, 360): y reversed
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.deg);
        const QXQuadPoint q = turned(kRect, c.deg);
        const QXPDFRect box = q.getBBox();
        const int range = static_cast<int>(c.deg) / 90;
        EXPECT_EQ(box.x0 > box.x1, range == 1 || range == 2);
        EXPECT_EQ(box.y0 > box.y1, range == 2 || range == 3);
        if (static_cast<int>(c.deg) % 90 == 0) {
            QXPDFRect norm = box;
            norm.normalize();
            QXPDFRect expected = c.bbox;
            expected.normalize();
            expectRect(norm, expected.x0, expected.y0, expected.x1, expected.y1);
            QXQuadPoint n = q;
            n.normalize();
            // Back in the normal order: top edge first, left before right.
            EXPECT_GE(n.y1, n.y3);
            EXPECT_GE(n.y2, n.y4);
            EXPECT_LE(n.x1, n.x2);
            EXPECT_LE(n.x3, n.x4);
            expectRect(n.getBBox(), expected.x0, expected.y0, expected.x1, expected.y1);
        }
    }
    // Upside down (P3, P4, P1, P2): case g, y reversed; normalize restores the normal order.
    QXQuadPoint upside = quad({0, 0}, {10, 0}, {0, 20}, {10, 20});
    expectRect(upside.getBBox(), 0, 20, 10, 0);
    upside.normalize();
    EXPECT_EQ(upside, kRect);
    QXQuadPoint same = kRect;
    same.normalize();
    EXPECT_EQ(same, kRect);
}

TEST(QuadPoint, BBoxOfMirroredQuadsAndFlatOnes) {
    // The mirror image (P1 right of P2) turned by 0 degrees gives x reversed.
    const QXQuadPoint mirrored = quad({10, 20}, {0, 20}, {10, 0}, {0, 0});
    const QXPDFRect box = mirrored.getBBox();
    EXPECT_GT(box.x0, box.x1);
    EXPECT_LT(box.y0, box.y1);
    // All corners at one height: no case holds, the rounded test keeps (x3, y3, x2, y2).
    QXQuadPoint flat = quad({0, 5}, {10, 5}, {2, 5}, {8, 5});
    expectRect(flat.getBBox(), 2, 5, 10, 5);
    flat.normalize();
    // Step two swaps the pairs (P3, P1, P4, P2), then each pair is sorted by x.
    expectQuad(flat, {0, 5}, {2, 5}, {8, 5}, {10, 5});
}

TEST(QuadPoint, Expand) {
    QXQuadPoint q = kRect;
    q.expand(1);
    expectRect(q.getBBox(), -1, -1, 11, 21);
    QXQuadPoint upside = turned(kRect, 180);
    upside.expand(1);
    QXPDFRect b = upside.getBBox();
    b.normalize();
    expectRect(b, -11, -21, 1, 1);
    // A square of side 2 about the origin turned by 30 degrees: y1 > y4.
    QXQuadPoint sq = turned(quad({-1, 1}, {1, 1}, {-1, -1}, {1, -1}), 30);
    const QXQuadPoint before = sq;
    sq.expand(1);
    EXPECT_FLOAT_EQ(sq.y1, before.y1 + 1);
    EXPECT_FLOAT_EQ(sq.y4, before.y4 - 1);
    EXPECT_FLOAT_EQ(sq.x2, before.x2 + 1);
    EXPECT_FLOAT_EQ(sq.x3, before.x3 - 1);
    EXPECT_EQ(sq.x1, before.x1);
    EXPECT_EQ(sq.x4, before.x4);
    EXPECT_EQ(sq.y2, before.y2);
    EXPECT_EQ(sq.y3, before.y3);
    // Turned pattern (x1 = x2, y1 = y3): every side grows as well.
    QXQuadPoint rot = turned(kRect, 90);
    rot.expand(2);
    QXPDFRect rb = rot.getBBox();
    rb.normalize();
    expectRect(rb, -22, -2, 2, 12);
}

TEST(GeometryUtility, RoundN) {
    struct Case {
        double v, n, expected;
    };
    const Case cases[] = {{2.5, 0, 3}, {-2.5, 0, -3}, {0.5, 0, 1}, {2.345, 2, 2.35}, {-2.345, 2, -2.35}, {1.0049999, 2, 1.0}, {12.004, 2, 12.0}, {1e12, 2, 1e12}};
    for (const auto& c : cases) EXPECT_NEAR(QXPDFEditUtility::round_n(c.v, c.n), c.expected, 1e-9) << c.v;
}

TEST(GeometryUtility, MatrixInfo) {
    struct Case {
        QXTransMatrix m;
        double o1, o2, o3, o4, o5;
    };
    const double keep = -99;
    const Case cases[] = {
        {{0, 2, -2, 0, 0, 0}, 2, 2, 90, 0, 0},
        {{-1, 0, 0, -1, 0, 0}, -1, -1, 180, 0, 0},
        {{0, -3, 3, 0, 0, 0}, 3, 3, 270, 0, 0},
        {{1, 0.5f, 0, 1, 0, 0}, keep, keep, 26.57, 0, 0},
        {{12, 0, 0, 12, 5, 5}, 12, 12, 0, 0, 0},
        {{1, 0, 0.5f, 1, 0, 0}, 1, 1, 0, 0, 26.57},
        {{0, 0, 0, 0, 0, 0}, 0, 0, 270, 0, 0},
    };
    for (const auto& c : cases) {
        double o1 = keep, o2 = keep, o3 = 7, o4 = 7, o5 = 7;
        QXPDFEditUtility::getMatrixInfo(c.m, o1, o2, o3, o4, o5);
        EXPECT_NEAR(o1, c.o1, 1e-9);
        EXPECT_NEAR(o2, c.o2, 1e-9);
        EXPECT_NEAR(o3, c.o3, 1e-9);
        EXPECT_NEAR(o4, c.o4, 1e-9);
        EXPECT_NEAR(o5, c.o5, 1e-9);
    }
    // A turned matrix: angle and both scales.
    const double r = 30 * M_PI / 180;
    const QXTransMatrix m(float(2 * std::cos(r)), float(2 * std::sin(r)), float(-3 * std::sin(r)), float(3 * std::cos(r)), 0, 0);
    double o1 = 0, o2 = 0, o3, o4, o5;
    QXPDFEditUtility::getMatrixInfo(m, o1, o2, o3, o4, o5);
    EXPECT_NEAR(o3, 30, 1e-9);
    EXPECT_NEAR(o1, 2, 1e-9);
}

TEST(GeometryUtility, CrossProducts) {
    EXPECT_EQ(QXPDFEditUtility::crossProduct(QXSizeT<double>(2, 4), QXSizeT<double>(1, 2)), 0);
    EXPECT_EQ(QXPDFEditUtility::crossProduct(QXSizeT<double>(1, 0), QXSizeT<double>(0, 1)), 1);
    EXPECT_EQ(QXPDFEditUtility::crossProduct(QXSizeT<double>(0, 1), QXSizeT<double>(1, 0)), -1);
    EXPECT_EQ(QXPDFEditUtility::crossProduct(QXSizeT<float>(0, 1), QXSizeT<float>(1, 0)), -1);
    // r - q = (1, 0), p - q = (0, 1): counter-clockwise, positive.
    EXPECT_EQ(QXPDFEditUtility::crossProduct(PD(0, 1), PD(0, 0), PD(1, 0)), 1);
}

TEST(GeometryUtility, IntersectVector) {
    PD out;
    // Segment (0,0)+(1,0) against the vertical x = 1.000005: still meets (tolerance 1e-5).
    EXPECT_TRUE(QXPDFEditUtility::intersectVector(PD(0, 0), QXSizeT<double>(1, 0), PD(1.000005, -1),
                                                  QXSizeT<double>(0, 2), out, false));
    EXPECT_NEAR(out.x, 1.000005, 1e-12);
    EXPECT_FALSE(QXPDFEditUtility::intersectVector(PD(0, 0), QXSizeT<double>(1, 0), PD(1.00002, -1),
                                                   QXSizeT<double>(0, 2), false));
    EXPECT_TRUE(QXPDFEditUtility::intersectVector(PD(0, 0), QXSizeT<double>(1, 0), PD(5, -1),
                                                  QXSizeT<double>(0, 2), out, true));
    EXPECT_EQ(out.x, 5);
    // Parallel and zero vectors never meet; out is untouched.
    out = PD(42, 42);
    EXPECT_FALSE(QXPDFEditUtility::intersectVector(PD(0, 0), QXSizeT<double>(1, 1), PD(0, 1),
                                                   QXSizeT<double>(2, 2), out, true));
    EXPECT_FALSE(QXPDFEditUtility::intersectVector(PD(0, 0), QXSizeT<double>(0, 0), PD(0, 1),
                                                   QXSizeT<double>(2, 2), out, true));
    EXPECT_EQ(out.x, 42);
    PF outF;
    EXPECT_TRUE(QXPDFEditUtility::intersectVector(PF(0, 0), QXSizeT<float>(10, 10), PF(0, 10),
                                                  QXSizeT<float>(10, -10), outF, false));
    EXPECT_FLOAT_EQ(outF.x, 5);
    EXPECT_FLOAT_EQ(outF.y, 5);
    EXPECT_TRUE(QXPDFEditUtility::intersectLine(PD(0, 0), PD(10, 10), PD(0, 10), PD(10, 0), out));
    EXPECT_DOUBLE_EQ(out.y, 5);
    EXPECT_FALSE(QXPDFEditUtility::intersectLine(PD(0, 0), PD(1, 1), PD(0, 10), PD(10, 0)));
}

TEST(GeometryUtility, IntersectRect) {
    struct Case {
        QXPDFRect a, b;
        bool result, firstIn, secondIn;
        QXPDFRect out;
    };
    const Case cases[] = {
        {{0, 0, 10, 10}, {9.5f, 9.5f, 20, 20}, false, false, false, {}},
        {{0, 0, 1, 1}, {0.5f, 0.5f, 2, 2}, true, false, false, {0.5f, 0.5f, 1, 1}},
        {{0, 0, 10, 10}, {10, 0, 20, 10}, false, false, false, {}},
        {{2, 2, 3, 3}, {0, 0, 10, 10}, true, true, false, {2, 2, 3, 3}},
        {{0, 0, 10, 10}, {0, 0, 10, 10}, true, true, false, {0, 0, 10, 10}},
        {{0, 0, 10, 10}, {2, 2, 3, 3}, true, false, true, {2, 2, 3, 3}},
        {{0, 0, 10, 10}, {5, 9.5f, 20, 20}, true, false, false, {5, 9.5f, 10, 10}},
    };
    for (const auto& c : cases) {
        QXPDFRect out(-1, -1, -1, -1);
        bool f = true, s = true;
        EXPECT_EQ(QXPDFEditUtility::intersectRect(c.a, c.b, out, f, s), c.result);
        EXPECT_EQ(f, c.firstIn);
        EXPECT_EQ(s, c.secondIn);
        if (c.result) EXPECT_EQ(out, c.out);
        else EXPECT_EQ(out, QXPDFRect(-1, -1, -1, -1));
        EXPECT_EQ(QXPDFEditUtility::intersectRect(c.a, c.b), c.result);
    }
}

TEST(GeometryUtility, PointContainment) {
    const QXPDFRect r(0, 0, 10, 20);
    EXPECT_TRUE(QXPDFEditUtility::isPtInRect(PD(0, 0), r));
    EXPECT_TRUE(QXPDFEditUtility::isPtInRect(10, 20, r));
    EXPECT_TRUE(QXPDFEditUtility::isPtInRect(5, 5, QXPDFRect(10, 20, 0, 0)));
    EXPECT_FALSE(QXPDFEditUtility::isPtInRect(10.01, 5, r));
    EXPECT_FALSE(QXPDFEditUtility::isPtInRect(5, 5, QXPDFRect(10, 0, 0, 20)));

    const QXQuadPoint diamond = quad({0, 10}, {10, 20}, {10, 0}, {20, 10}); // rect turned 45 degrees
    EXPECT_TRUE(QXPDFEditUtility::isPtInQuadPoint(10, 10, diamond));
    EXPECT_TRUE(QXPDFEditUtility::isPtInQuadPoint(5, 15, diamond)); // on an edge
    EXPECT_TRUE(QXPDFEditUtility::isPtInQuadPoint(20, 10, diamond));
    EXPECT_FALSE(QXPDFEditUtility::isPtInQuadPoint(2, 2, diamond));
    // A mirrored quadrilateral holds only its corners.
    const QXQuadPoint mirrored = quad({10, 20}, {0, 20}, {10, 0}, {0, 0});
    EXPECT_FALSE(QXPDFEditUtility::isPtInQuadPoint(5, 10, mirrored));
    EXPECT_TRUE(QXPDFEditUtility::isPtInQuadPoint(0, 0, mirrored));
}

TEST(GeometryUtility, QuadOverlap) {
    bool contained = true;
    const QXQuadPoint a(QXPDFRect(0, 0, 10, 10));
    EXPECT_TRUE(QXPDFEditUtility::intersectQuadPoint(QXQuadPoint(QXPDFRect(2, 2, 3, 3)), a, contained));
    EXPECT_TRUE(contained);
    EXPECT_TRUE(QXPDFEditUtility::intersectQuadPoint(a, QXQuadPoint(QXPDFRect(5, 5, 15, 15)), contained));
    EXPECT_FALSE(contained);
    // A cross: no corner inside the other, edges meet.
    EXPECT_TRUE(QXPDFEditUtility::intersectQuadPoint(QXQuadPoint(QXPDFRect(-5, 4, 15, 6)),
                                                     QXQuadPoint(QXPDFRect(4, -5, 6, 15)), contained));
    EXPECT_FALSE(QXPDFEditUtility::intersectQuadPoint(a, QXPDFRect(20, 20, 30, 30), contained));
}

TEST(GeometryUtility, IntersectionPolygon) {
    std::vector<PD> pts;
    bool contained = true;
    const QXQuadPoint a(QXPDFRect(0, 0, 10, 10)), b(QXPDFRect(5, 5, 15, 15));
    ASSERT_TRUE(QXPDFEditUtility::intersectQuadPoint(a, b, pts, contained));
    EXPECT_FALSE(contained);
    const std::vector<PD> expected = {{5, 10}, {10, 10}, {10, 5}, {5, 5}};
    EXPECT_EQ(pts, expected);

    pts.clear();
    ASSERT_TRUE(QXPDFEditUtility::intersectQuadPoint(a, a, pts, contained));
    EXPECT_FALSE(contained);
    EXPECT_EQ(pts, (std::vector<PD>{{0, 10}, {10, 10}, {10, 0}, {0, 0}}));

    pts.clear();
    ASSERT_TRUE(QXPDFEditUtility::intersectQuadPoint(QXQuadPoint(QXPDFRect(2, 2, 3, 3)), a, pts, contained));
    EXPECT_TRUE(contained);
    EXPECT_EQ(pts.size(), 4u);

    // Touching along an edge counts as no intersection; the caller's points are kept.
    pts.assign(1, PD(7, 7));
    EXPECT_FALSE(QXPDFEditUtility::intersectQuadPoint(a, QXQuadPoint(QXPDFRect(10, 0, 20, 10)), pts, contained));
    EXPECT_EQ(pts.size(), 1u);

    // A cross gives the inner square, clockwise from the top left.
    pts.clear();
    ASSERT_TRUE(QXPDFEditUtility::intersectQuadPoint(QXQuadPoint(QXPDFRect(-5, 4, 15, 6)),
                                                     QXQuadPoint(QXPDFRect(4, -5, 6, 15)), pts, contained));
    EXPECT_EQ(pts, (std::vector<PD>{{4, 6}, {6, 6}, {6, 4}, {4, 4}}));
}

// Sheared boxes: level top and bottom edges give a plain box through the rounded test; growing
// moves the top and bottom out and the outer corners sideways.
TEST(QuadPoint, ShearedRectangles) {
    struct Case {
        float shear;
        QXPDFRect bbox;
    };
    const Case cases[] = {{0.5f, {0, 0, 20, 20}}, {-0.5f, {-10, 0, 10, 20}}, {0.25f, {0, 0, 15, 20}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shear);
        const float dx = 20 * c.shear;
        const QXQuadPoint q = quad({dx, 20}, {10 + dx, 20}, {0, 0}, {10, 0});
        QXPDFRect box = q.getBBox();
        box.normalize();
        expectRect(box, c.bbox.x0, c.bbox.y0, c.bbox.x1, c.bbox.y1);
        QXQuadPoint n = q;
        n.normalize();
        EXPECT_EQ(n, q);
        QXQuadPoint grown = q;
        grown.expand(1);
        EXPECT_FLOAT_EQ(grown.y1, 21);
        EXPECT_FLOAT_EQ(grown.y4, -1);
        // x2 and x3 move apart, unless they are level (a shear of -0.5 puts both at 0).
        const float apart = q.x2 == q.x3 ? 0.0f : 1.0f;
        EXPECT_FLOAT_EQ(std::max(grown.x2, grown.x3), std::max(q.x2, q.x3) + apart);
        EXPECT_FLOAT_EQ(std::min(grown.x2, grown.x3), std::min(q.x2, q.x3) - apart);
    }
}
