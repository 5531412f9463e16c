/*
 * Pins the static helpers of CRVCommon to fixed values in two groups: units (conversions, mulDiv,
 * line moves) and number texts. The line and number tests walk a table whose rows hold inputs and
 * expected results, while the others call the helpers directly. EXPECT_FLOAT_EQ allows a few units
 * in the last place, so float results need not match to the bit. The tests share no state and can
 * run in any order.
 */
#include <gtest/gtest.h>

#include "brasken_common/CRVCommon.h"

namespace {

// No QGuiApplication runs here, so the screen forms use 96 dpi.
TEST(CRVCommonUnitsTest, LengthConversions) {
    EXPECT_FLOAT_EQ(CRVCommon::disp2Twip(400, 400), 1440);
    EXPECT_FLOAT_EQ(CRVCommon::disp2Pt(400, 400), 72);
    EXPECT_FLOAT_EQ(CRVCommon::twip2Disp(1440, 96), 96);
    EXPECT_FLOAT_EQ(CRVCommon::pt2Disp(72, 400), 400);
    EXPECT_FLOAT_EQ(CRVCommon::mm2Twip(25.4f), 1440);
    EXPECT_FLOAT_EQ(CRVCommon::twip2Pt(20), 1);
    EXPECT_FLOAT_EQ(CRVCommon::pt2Twip(1), 20);
    EXPECT_FLOAT_EQ(CRVCommon::twip2Mm(1440), 25.4f);
    // The A4 width at 400 dpi, as stored areas were computed.
    EXPECT_EQ(int(CRVCommon::mm2Disp(210, 400)), 3307);
    // 297 / 25.4 × 400 is about 4677.17, and the int cast cuts the fraction.
    EXPECT_EQ(int(CRVCommon::mm2Disp(297, 400)), 4677);
}

TEST(CRVCommonUnitsTest, ScreenForms) {
    EXPECT_EQ(CRVCommon::screenDpi(), 96);
    // Negative lengths clamp to 0 in these two forms, but px2Twip below keeps the sign.
    EXPECT_FLOAT_EQ(CRVCommon::pt2Px(-5), 0);
    EXPECT_FLOAT_EQ(CRVCommon::px2Pt(-3), 0);
    EXPECT_FLOAT_EQ(CRVCommon::pt2Px(72), 96);
    EXPECT_FLOAT_EQ(CRVCommon::px2Pt(96), 72);
    // The pixel count is cut toward zero before scaling: -1.5 becomes -1, and -1 × 15 twips is
    // -15.
    EXPECT_FLOAT_EQ(CRVCommon::px2Twip(-1.5f), -15);
    EXPECT_FLOAT_EQ(CRVCommon::px2Twip(10.9f), 150);
    // Results are whole pixels, rounded to nearest at 15 twips each: 7 / 15 gives 0, 8 / 15 gives
    // 1.
    EXPECT_FLOAT_EQ(CRVCommon::twip2Px(7), 0);
    EXPECT_FLOAT_EQ(CRVCommon::twip2Px(8), 1);
    EXPECT_FLOAT_EQ(CRVCommon::twip2Px(15), 1);
}

TEST(CRVCommonUnitsTest, MulDivRoundsHalfAwayFromZero) {
    EXPECT_EQ(CRVCommon::mulDiv(3, 1, 2), 2);
    EXPECT_EQ(CRVCommon::mulDiv(-3, 1, 2), -2);
    EXPECT_EQ(CRVCommon::mulDiv(3, -1, -2), 2);
    EXPECT_EQ(CRVCommon::mulDiv(5, 1, 0), -1);
    EXPECT_EQ(CRVCommon::mulDiv(INT32_MAX, 4, 1), -1);
    // The product exceeds 32 bits but the quotient fits, so this is no overflow.
    EXPECT_EQ(CRVCommon::mulDiv(INT32_MAX, 2, 2), INT32_MAX);
}

// One row for both line tests: the input points, the length or distance, and the expected points.
struct LineCase {
    QPoint p1, p2;
    float amount;
    QPoint e1, e2;
};

TEST(CRVCommonUnitsTest, CutLine) {
    const LineCase cases[] = {
        {{0, 0}, {10, 0}, 4, {0, 0}, {6, 0}},
        {{0, 0}, {10, 0}, -5, {0, 0}, {15, 0}},
        {{2, 3}, {2, 3}, 4, {2, 3}, {2, 3}}, // no direction: left alone
    };
    for (const auto& c : cases) {
        // Copies, because the call changes its points in place.
        QPoint p1 = c.p1, p2 = c.p2;
        CRVCommon::cutLine(p1, p2, c.amount);
        EXPECT_EQ(p1, c.e1);
        EXPECT_EQ(p2, c.e2) << c.amount;
    }
}

TEST(CRVCommonUnitsTest, ParallelTranslationLine) {
    // In the diagonal row the shift is about (-0.71, 0.71). Cutting toward zero turns (-0.71,
    // 0.71) into (0, 0) and (9.29, 10.71) into (9, 10); rounding would give other points.
    const LineCase cases[] = {
        {{0, 0}, {10, 0}, 5, {0, 5}, {10, 5}},
        {{0, 0}, {0, 10}, 5, {-5, 0}, {-5, 10}},
        {{0, 0}, {10, 10}, 1, {0, 0}, {9, 10}},
    };
    for (const auto& c : cases) {
        QPoint p1 = c.p1, p2 = c.p2;
        CRVCommon::parallelTranslationLine(p1, p2, c.amount);
        EXPECT_EQ(p1, c.e1);
        EXPECT_EQ(p2, c.e2);
    }
}

TEST(CRVCommonNumbersTest, QxStr2Float) {
    // -1 marks a refused character or a second point; 0 marks text that passes that check but does
    // not convert, such as 1 followed by 39 zeros, which exceeds the float range.
    const std::pair<QString, float> cases[] = {
        {"", 0},
        {"12.5", 12.5f},
        {"007", 7},
        {".", 0},
        {"1.2.3", -1},
        {"-1", -1},
        {" 1", -1},
        {"1e5", -1},
        {"1" + QString(39, '0'), 0},
        {"1.1", 1.1f},
        {"１", -1},
    };
    for (const auto& [text, expected] : cases) EXPECT_FLOAT_EQ(CRVCommon::qxStr2Float(text), expected) << text.toStdString();
}

TEST(CRVCommonNumbersTest, StrDecDigitCutsWithoutRounding) {
    // Zero digits still keep the point, and asking for nine gives the six decimals there are.
    const std::tuple<float, int, const char*> cases[] = {
        {12.25f, 1, "12.2"},
        {2.96f, 1, "2.9"},
        {-0.05f, 1, "-0.0"},
        {3.0f, 2, "3.00"},
        {12.5f, 0, "12."},
        {1.0f, 9, "1.000000"},
        {1.1f, 1, "1.1"},
    };
    for (const auto& [v, digits, expected] : cases)
        EXPECT_EQ(CRVCommon::strDecDigit(v, digits), QString(expected)) << v;
}

} // namespace
