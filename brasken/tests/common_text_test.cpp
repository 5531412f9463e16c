/*
 * Checks the text helpers that fold full-width characters to half-width and that write integers as
 * Roman numerals or letters. The tests are tables of input and expected output run through static
 * functions, so a new case is one more row. Values a numbering style cannot express come back as
 * plain decimal digits.
 */
#include <gtest/gtest.h>

#include "brasken_common/CRVCommon.h"

namespace {

TEST(CRVCommonTextTest, FullWidthFolding) {
    const std::pair<char16_t, char16_t> cases[] = {
        {0xFF21, u'A'},
        {0xFFE5, u'\\'},
        {0x201D, u'"'},
        {0x2019, u'\''},
        {0x2018, u'`'},
        {0xFFE3, u'~'},
        {0xFF01, u'!'},
        {0xFF3C, 0xFF3C},
        {0x3000, 0x3000},
        {u'A', u'A'},
        {0xFF5E, 0xFF5E},
    };
    // Rows whose two values are equal pin down characters that must pass through unchanged, such
    // as the ideographic space 0x3000.
    for (const auto& [in, out] : cases)
        EXPECT_EQ(CRVCommon::tchZen2Han(QChar(in)).unicode(), out) << std::hex << int(in);

    QString text = QString::fromUtf16(u"ＡＢＣ　１２３ｘ");
    CRVCommon::strZen2Han(text);
    EXPECT_EQ(text, QString::fromUtf16(u"ABC　123x"));
    // The two strings must keep equal lengths, as befits a pair of matching character lists.
    EXPECT_EQ(CRVCommon::m_hanStr.size(), 94);
    EXPECT_EQ(CRVCommon::m_zenStr.size(), 94);
}

TEST(CRVCommonTextTest, RomanNumerals) {
    // The letter passed in only selects upper or lower case. Zero, negatives and 5000 fall back to
    // digits; 4999 is the largest numeral here, mmmm + cm + xc + ix.
    const std::tuple<int, char16_t, const char*> cases[] = {
        {1, u'I', "I"},
        {4, u'i', "iv"},
        {0, u'i', "0"},
        {-3, u'i', "-3"},
        {5000, u'i', "5000"},
        {4999, u'i', "mmmmcmxcix"},
        {1994, u'i', "mcmxciv"},
        {40, u'i', "xl"},
        {1994, u'I', "MCMXCIV"},
    };
    for (const auto& [v, letterCase, expected] : cases)
        EXPECT_EQ(CRVCommon::formatNumericRoman(v, QChar(letterCase)), QString(expected)) << v;
}

TEST(CRVCommonTextTest, AlphabeticNumbering) {
    // There is no zero digit, so 26 is "z" and 27 = 1 * 26 + 1 is "aa". 702 = 26 * 26 + 26 gives
    // "zz", and 703 starts three letters.
    const std::tuple<int, char16_t, const char*> cases[] = {
        {1, u'a', "a"},
        {25, u'a', "y"},
        {26, u'a', "z"},
        {27, u'a', "aa"},
        {28, u'A', "AB"},
        {52, u'a', "az"},
        {53, u'a', "ba"},
        {702, u'a', "zz"},
        {703, u'a', "aaa"},
        {-2, u'a', "-b"},
        {0, u'a', "0"},
    };
    for (const auto& [v, letterCase, expected] : cases)
        EXPECT_EQ(CRVCommon::formatNumericAlphabet(v, QChar(letterCase)), QString(expected)) << v;
    // The smallest int has no positive counterpart in 32 bits, so only a non-empty result is
    // required.
    EXPECT_FALSE(CRVCommon::formatNumericAlphabet(INT32_MIN, u'a').isEmpty());
}

} // namespace
