/*
 * Checks the transformation matrix: applying it to points, inverting it, combining two of them and
 * comparing them. The values are chosen so that expected results are exact in floating point; only
 * the test with length units needs a tolerance. Inversion works in place and reports success, so
 * tests that need the original keep a copy.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "brasken_common/CRVTransMatrix.h"

namespace {

using QXCommonNS::QXLength;
using QXCommonNS::QXPointT;

TEST(CRVTransMatrixTest, TranslateAndInvertScale) {
    // The last two values are the offset: 2 * 1 + 10 = 12 and 2 * 1 + 20 = 22. The inverse halves,
    // so its offset is -10 / 2 = -5 and -20 / 2 = -10.
    CRVTransMatrix m(2, 0, 0, 2, 10, 20);
    EXPECT_EQ(m.translate(1, 1), QXPointT<float>(12, 22));
    ASSERT_TRUE(m.reverse());
    EXPECT_EQ(m, CRVTransMatrix(0.5f, 0, 0, 0.5f, -5, -10));
}

TEST(CRVTransMatrixTest, InvertsAQuarterTurn) {
    CRVTransMatrix m(0, 1, -1, 0, 3, 4);
    const CRVTransMatrix original = m;
    ASSERT_TRUE(m.reverse());
    EXPECT_EQ(m, CRVTransMatrix(0, -1, 1, 0, -4, 3));
    // (5, 7) goes to (-7 + 3, 5 + 4) = (-4, 9), and the inverse must bring it back.
    const auto p = original.translate(5, 7);
    EXPECT_EQ(m.translate(p), QXPointT<float>(5, 7));
}

TEST(CRVTransMatrixTest, SingularMatrixIsReportedAndKept) {
    // The first has determinant 1 * 4 - 2 * 2 = 0, the second is zero apart from its offset, and
    // the third contains NaN.
    for (const CRVTransMatrix& singular : {CRVTransMatrix(1, 2, 2, 4, 5, 6), CRVTransMatrix(0, 0, 0, 0, 1, 1),
                                           CRVTransMatrix(NAN, 0, 0, 1, 0, 0)}) {
        CRVTransMatrix m = singular;
        EXPECT_FALSE(m.reverse());
        // Compared as bytes, because == is false for a matrix that contains NaN even when nothing
        // changed.
        EXPECT_TRUE(std::memcmp(&m, &singular, sizeof m) == 0);
    }
}

TEST(CRVTransMatrixTest, CompositionOrder) {
    const CRVTransMatrix t(1, 0, 0, 1, 10, 0);
    const CRVTransMatrix s(2, 0, 0, 2, 0, 0);
    // The left operand acts first: (1 + 10) * 2 = 22. In contrast, u *= s puts s in front: 1 * 2 +
    // 10 = 12, the same as s * t.
    EXPECT_EQ((t * s).translate(1, 0), QXPointT<float>(22, 0));
    CRVTransMatrix u = t;
    u *= s;
    EXPECT_EQ(u.translate(1, 0), QXPointT<float>(12, 0));
    EXPECT_EQ(u, s * t);
}

TEST(CRVTransMatrixTest, NaNNeverEqual) {
    const CRVTransMatrix n(NAN, 0, 0, 1, 0, 0);
    EXPECT_FALSE(n == n);
    EXPECT_TRUE(n != n);
    CRVTransMatrix i;
    i.init();
    EXPECT_EQ(i, CRVTransMatrix(1, 0, 0, 1, 0, 0));
}

TEST(CRVTransMatrixTest, TranslatesLengthsInPoints) {
    const CRVTransMatrix m(1, 0, 0, 1, 72, 0);
    // The offset counts in points: 25.4 mm is 72 points, plus 72 makes 144, and one inch is 72.
    const auto p = m.translate(QXLength(25.4f, QXCommonNS::QXUnitMillimetre), QXLength(1, QXCommonNS::QXUnitInch));
    EXPECT_NEAR(p.x.getRealValue(QXCommonNS::QXUnitPoint), 144, 1e-3);
    EXPECT_NEAR(p.y.getRealValue(QXCommonNS::QXUnitPoint), 72, 1e-3);
}

} // namespace
