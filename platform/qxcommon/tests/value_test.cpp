/*
 * Pins down how text becomes a typed number with a unit and how such values convert, compare,
 * calculate and print, and checks the number helpers beneath. QXParser::parse makes a QXValue from
 * text, the getters read it in a requested unit, and toString writes a form that parse takes back.
 * Tables of inputs cover the edges: values out of range, junk, division by zero and integer
 * overflow. The one shared state is the process locale, which a single test changes and restores.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <clocale>
#include <cstdio>
#include <limits>

#include "qxcommon/QXParser.h"
#include "qxcommon/QXUtil.h"
#include "qxcommon/QXValue.h"

using namespace QXCommonNS;

namespace {

TEST(QXParserTest, NumbersUnitsAndJunk) {
    // One text with what each getter must report for it. A text that is no number still answers,
    // with 0 from the number getters.
    struct Case {
        const char16_t* text;
        int type;     // value type found
        float asIs;   // getRealValue() (no unit conversion)
        float points; // getRealValue(QXUnitPoint)
        int integer;  // getIntegerValue()
    };
    // The float getter and the points differ only through the unit: 12.5mm is 12.5 * 72 / 25.4,
    // about 35.43 points, and 1440 twips at 20 to the point are 72. Centimetres are held as
    // millimetres, so 2.54cm reads as 25.4. Integers are cut towards zero and clamped to the int
    // range, so 3000000000 keeps its integer type but reads as INT_MAX.
    const Case cases[] = {
        {u"12", QXValueTypeInteger, 12, 12, 12},
        {u"-3", QXValueTypeInteger, -3, -3, -3},
        {u" 72 ", QXValueTypeInteger, 72, 72, 72},
        {u"+5", QXValueTypeInteger, 5, 5, 5},
        {u"12.7", QXValueTypeReal, 12.7f, 12.7f, 12},
        {u"12.9", QXValueTypeReal, 12.9f, 12.9f, 12},
        {u"-3.7", QXValueTypeReal, -3.7f, -3.7f, -3},
        {u"-0.5", QXValueTypeReal, -0.5f, -0.5f, 0},
        {u"2.9", QXValueTypeReal, 2.9f, 2.9f, 2},
        {u".5", QXValueTypeReal, 0.5f, 0.5f, 0},
        {u"12.", QXValueTypeReal, 12, 12, 12},
        {u"1e3", QXValueTypeReal, 1000, 1000, 1000},
        {u"2.5E-1", QXValueTypeReal, 0.25f, 0.25f, 0},
        {u"12.5mm", QXValueTypeReal, 12.5f, 12.5f * 72 / 25.4f, 12},
        {u"25.4MM", QXValueTypeReal, 25.4f, 72, 25},
        {u"2.54cm", QXValueTypeReal, 25.4f, 72, 25},
        {u"10pt", QXValueTypeReal, 10, 10, 10},
        {u"1in", QXValueTypeReal, 1, 72, 1},
        {u"1440tw", QXValueTypeReal, 1440, 72, 1440},
        {u"20twip", QXValueTypeReal, 20, 1, 20},
        {u"1e-400", QXValueTypeReal, 0, 0, 0},                             // underflows to zero
        {u"99999999999999999999", QXValueTypeReal, 1e20f, 1e20f, INT_MAX}, // beyond 64 bits
        {u"3000000000", QXValueTypeInteger, 3e9f, 3e9f, INT_MAX},
        {u"-3000000000", QXValueTypeInteger, -3e9f, -3e9f, INT_MIN},
        {u"1e39", QXValueTypeString, 0, 0, 0}, // beyond the float range
        {u"1e999999999999", QXValueTypeString, 0, 0, 0},
        {u"abc", QXValueTypeString, 0, 0, 0},
        {u"12abc", QXValueTypeString, 0, 0, 0},
        {u"1.2.3", QXValueTypeString, 0, 0, 0},
        {u".", QXValueTypeString, 0, 0, 0},
        {u"-", QXValueTypeString, 0, 0, 0},
        {u"1e", QXValueTypeString, 0, 0, 0},
        {u"nan", QXValueTypeString, 0, 0, 0},
        {u"inf", QXValueTypeString, 0, 0, 0},
        {u"１２", QXValueTypeString, 0, 0, 0}, // full-width digits are no number
        {u"", QXValueTypeNull, 0, 0, 0},
        {u"   ", QXValueTypeNull, 0, 0, 0},
    };
    for (const auto& c : cases) {
        QXValue v = QXParser::parse(c.text, 0, 0);
        std::string name;
        icu::UnicodeString(c.text).toUTF8String(name);
        EXPECT_EQ(v.getValueType(), c.type) << name;
        EXPECT_FLOAT_EQ(v.getRealValue(), c.asIs) << name;
        EXPECT_FLOAT_EQ(v.getRealValue(QXUnitPoint), c.points) << name;
        EXPECT_EQ(v.getIntegerValue(), c.integer) << name;
        EXPECT_EQ(v.isNumber(), c.type == QXValueTypeInteger || c.type == QXValueTypeReal) << name;
    }
    // A plain number takes the default unit when one is given.
    QXValue mm = QXParser::parse(u"25.4", 0, QXUnitMillimetre);
    EXPECT_FLOAT_EQ(mm.getRealValue(QXUnitInch), 1.0f);
    // A requested type converts the number.
    EXPECT_EQ(QXParser::parse(u"12.7", QXValueTypeInteger).getValueType(), QXValueTypeInteger);
    // Conversion to an integer cuts and does not round: 12.7 becomes 12.
    EXPECT_EQ(QXParser::parse(u"12.7", QXValueTypeInteger).getIntegerValue(), 12);
    EXPECT_EQ(QXParser::parse(u"7", QXValueTypeReal).getValueType(), QXValueTypeReal);
    EXPECT_EQ(QXParser::parse(u"7", QXValueTypeString).getValueType(), QXValueTypeString);
}

TEST(QXValueTest, TextForms) {
    EXPECT_EQ(QXValue(15128749u).toString(), icu::UnicodeString(u"15128749"));
    EXPECT_EQ(QXValue(-42).toString(), icu::UnicodeString(u"-42"));
    EXPECT_EQ(QXValue(10.5f).toString(), icu::UnicodeString(u"10.5"));
    // 12.7f is really about 12.6999998, so the text has to be a short form that still stands for
    // the same float.
    EXPECT_EQ(QXValue(12.7f).toString(), icu::UnicodeString(u"12.7"));
    EXPECT_EQ(QXValue(12.5f, QXUnitMillimetre).toString(), icu::UnicodeString(u"12.5mm"));
    EXPECT_EQ(QXValue().toString(), icu::UnicodeString());
    EXPECT_EQ(QXValue(icu::UnicodeString(u"text")).getStringValue(), icu::UnicodeString(u"text"));
    // What toString writes, the parser reads back.
    for (QXValue v : {QXValue(1e20f), QXValue(-0.001f), QXValue(3.25f, QXUnitInch), QXValue(1440.0f, QXUnitTwip)}) {
        // Both number and unit must come back, also for a very large value and a negative one
        // below 1.
        QXValue back = QXParser::parse(v.toString());
        std::string text;
        EXPECT_TRUE(back == v) << v.toString().toUTF8String(text);
    }
    // A number survives its unit: getRealValue(QXUnitNone) is the number it was built from.
    EXPECT_FLOAT_EQ(QXValue(12.5f, QXUnitPoint).getRealValue(QXUnitNone), 12.5f);
    // Non-finite numbers make no value.
    EXPECT_TRUE(QXValue(std::numeric_limits<double>::infinity()).isNull());
    EXPECT_TRUE(QXValue(std::nan("")).isNull());
}

TEST(QXValueTest, PresenceEqualityAndOrder) {
    EXPECT_TRUE(QXValue() == QXValue::NULL_VALUE);
    EXPECT_TRUE(QXValue().isEmpty());
    QXValue emptyText{icu::UnicodeString()};
    EXPECT_TRUE(emptyText.isEmpty());
    EXPECT_FALSE(emptyText == QXValue::NULL_VALUE); // present but empty
    EXPECT_TRUE(QXValue(icu::UnicodeString(u"90")) == QXValue(icu::UnicodeString(u"90")));
    // Two texts compare as written, so 90 and 090 differ although they are the same number. A text
    // compared with a parsed number 90 does match.
    EXPECT_FALSE(QXValue(icu::UnicodeString(u"90")) == QXValue(icu::UnicodeString(u"090")));
    EXPECT_TRUE(QXValue(icu::UnicodeString(u"90")) == QXParser::parse(u"90"));
    // Units are converted before comparing: 25.4 mm is one inch, and 26 mm is a little more.
    EXPECT_TRUE(QXValue(25.4f, QXUnitMillimetre) == QXValue(1.0f, QXUnitInch));
    EXPECT_TRUE(QXValue(1.0f, QXUnitInch) < QXValue(26.0f, QXUnitMillimetre));
    EXPECT_TRUE(QXValue(2) <= QXValue(2.0f));
    EXPECT_FALSE(QXValue(icu::UnicodeString(u"x")) < QXValue(1));
}

TEST(QXValueTest, Arithmetic) {
    QXValue a(10.0f, QXUnitMillimetre);
    // 10 + 25.4 = 35.4; the left side keeps its own unit.
    a += QXValue(1.0f, QXUnitInch); // converted to millimetres
    EXPECT_FLOAT_EQ(a.getRealValue(), 35.4f);
    EXPECT_EQ(a.getUnitType(), QXUnitMillimetre);
    QXValue half(7);
    // A quotient that is not whole turns the value into a real, 7 / 2 = 3.5, while 8 / 2 below
    // stays the integer 4.
    half /= QXValue(2);
    EXPECT_EQ(half.getValueType(), QXValueTypeReal);
    EXPECT_FLOAT_EQ(half.getRealValue(), 3.5f);
    QXValue exact(8);
    exact /= QXValue(2);
    EXPECT_EQ(exact.getValueType(), QXValueTypeInteger);
    EXPECT_EQ(exact.getIntegerValue(), 4);
    QXValue zero(5);
    // Division by zero gives the null value, neither infinity nor a crash; the remainder below
    // does the same, also for a real zero.
    zero /= QXValue(0);
    EXPECT_TRUE(zero.isNull());
    QXValue mod(7);
    mod %= QXValue(0.0f);
    EXPECT_TRUE(mod.isNull());
    QXValue big(INT64_MAX);
    big += QXValue(1); // leaves the integers instead of overflowing
    EXPECT_EQ(big.getValueType(), QXValueTypeReal);
    EXPECT_EQ(big.getIntegerValue(), INT_MAX);
    // The quotient would be 2^63, one more than INT64_MAX, so it cannot stay an integer.
    QXValue minDiv(INT64_MIN);
    minDiv /= QXValue(-1);
    EXPECT_EQ(minDiv.getValueType(), QXValueTypeReal);
    QXValue minMod(INT64_MIN);
    // The remainder is 0 in arithmetic, but C++ leaves INT64_MIN % -1 undefined because the
    // quotient does not fit, so this needs its own path.
    minMod %= QXValue(-1);
    EXPECT_EQ(minMod.getIntegerValue(), 0);
    QXValue huge(1e38f);
    // 1e38 * 1e10 is 1e48, while a float ends at about 3.4e38.
    huge *= QXValue(1e10f);
    EXPECT_FLOAT_EQ(huge.getRealValue(), FLT_MAX); // beyond the float range: clamped, never infinite
    QXValue center(QXValue(10.0f, QXUnitPoint));
    center /= QXValue(2.0, 1);
    EXPECT_FLOAT_EQ(center.getRealValue(QXUnitPoint), 5.0f);
}

TEST(QXValueTest, ValueTypeChanges) {
    // Each change works on the result of the one before: 12.5pt is cut to 12 as an integer, and
    // the unit survives that, so the text is 12pt. The order of these steps matters.
    QXValue v(12.5f, QXUnitPoint);
    v.setValueType(QXValueTypeReal);
    EXPECT_FLOAT_EQ(v.getRealValue(), 12.5f);
    v.setValueType(QXValueTypeInteger);
    EXPECT_EQ(v.getIntegerValue(), 12);
    v.setValueType(QXValueTypeString);
    EXPECT_EQ(v.getStringValue(), icu::UnicodeString(u"12pt"));
    v.setValueType(QXValueTypeNull);
    EXPECT_TRUE(v.isNull());
    // A type number that is none of the known ones leaves the value null.
    v.setValueType(99);
    EXPECT_TRUE(v.isNull());
}

TEST(QXUtilTest, FixedFormatMatchesPrintfWhateverTheLocale) {
    // Chosen for rounding: 0.125 and 0.375 are exact in binary and so are true ties at two
    // decimals, while 2.675 is stored slightly below its text and gives 2.67. Small negatives keep
    // their sign, as in -0.00.
    const double values[] = {595.28, 0.0, -3.5, -0.001, 0.125, 0.375, 2.675, 1.005,
                             123.455, 1e15, -1e-300, 2.5, 99.995, 1e300, 0.5, -0.5};
    const char* saved = std::setlocale(LC_NUMERIC, nullptr);
    // The text returned by setlocale may be overwritten by the next call, so it is copied first.
    std::string savedLocale = saved ? saved : "C";
    for (double v : values) {
        for (int decimals : {0, 1, 2, 6}) {
            std::setlocale(LC_NUMERIC, "C");
            // 1e300 with 6 decimals needs 301 digits, a point, 6 more digits and the NUL, which
            // fits in 512.
            char expected[512];
            std::snprintf(expected, sizeof expected, "%.*f", decimals, v);
            // A locale with a decimal comma must not change the text.
            std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
            // Where that locale is not installed, setlocale leaves "C" in force and the comparison
            // still holds.
            EXPECT_EQ(QXUtil::formatFixed(v, decimals), expected) << v << " " << decimals;
        }
    }
    std::setlocale(LC_NUMERIC, savedLocale.c_str());
    EXPECT_EQ(QXUtil::formatFixed(std::nan(""), 2), "nan");
    EXPECT_EQ(QXUtil::formatFixedU(1.0, 2), icu::UnicodeString(u"1.00"));
}

TEST(QXUtilTest, TruncationStaysInRange) {
    EXPECT_EQ(QXUtil::truncToInt(12.7), 12);
    EXPECT_EQ(QXUtil::truncToInt(-3.7), -3);
    EXPECT_EQ(QXUtil::truncToInt(-0.5), 0);
    // Casting a double outside the int range is undefined in C++, so the range is tested before
    // the cast: large values clamp to the nearest limit and NaN gives 0.
    EXPECT_EQ(QXUtil::truncToInt(1e300), INT_MAX);
    EXPECT_EQ(QXUtil::truncToInt(-1e300), INT_MIN);
    EXPECT_EQ(QXUtil::truncToInt(std::nan("")), 0);
    EXPECT_EQ(QXUtil::truncToInt(std::numeric_limits<double>::infinity()), INT_MAX);
    EXPECT_TRUE(QXUtil::isNaN(std::nanf("")));
}

} // namespace
