/*
 * Defines the shared constants that kolt_const.h declares extern; including that header is what
 * gives these const objects external linkage. Their constructors run during static initialisation,
 * so a global in another source file cannot count on them while it is being initialised itself.
 */
#include "kolt_const.h"

#include "tesselin/PDFXMLVocabulary.h"

namespace KOLT_ANALYZER {

namespace {
// The bytes must be UTF-8, so the compiler has to keep the Japanese literals below in that
// encoding.
icu::UnicodeString U(const char* utf8) {
    return icu::UnicodeString::fromUTF8(utf8);
}
} // namespace

const icu::UnicodeString KOLT_EXT_XML = U(".xml");
const icu::UnicodeString KOLT_EXT_XMP = U(".xmp");
const icu::UnicodeString KOLT_EXT_BMP = U(".bmp");
const icu::UnicodeString KOLT_EXT_PNG = U(".png");
const icu::UnicodeString KOLT_EXT_JPEG = U(".jpeg");
const icu::UnicodeString KOLT_EXT_SVG = U(".svg");
const icu::UnicodeString KOLT_EXT_EMF = U(".emf");

const icu::UnicodeString KOLT_FONT_MS_PMINCHO = U("MS-PMincho");
const icu::UnicodeString KOLT_FONT_ARIAL = U("Arial");
const icu::UnicodeString KOLT_ENCODING_IDENTITY_H = U("Identity-H");
const icu::UnicodeString KOLT_FONT_TIMES_NEW_ROMAN = U("Times New Roman");
const icu::UnicodeString KOLT_ENCODING_WIN_ANSI = U("WinAnsiEncoding");

const std::vector<icu::UnicodeString> KOLT_StandardFontNames = {
    U("Courier"),
    U("Courier-Bold"),
    U("Courier-Oblique"),
    U("Courier-BoldOblique"),
    U("Helvetica"),
    U("Helvetica-Bold"),
    U("Helvetica-Oblique"),
    U("Helvetica-BoldOblique"),
    U("Times-Roman"),
    U("Times-Italic"),
    U("Times-Bold"),
    U("Times-BoldItalic"),
    U("Symbol"),
    U("ZapfDingBats"),
};

// Both ends belong to a range, so a lone character has first equal to last: U+2164 lies within
// 0x2160 to 0x2179 and gets class 10, while U+4E07 matches just its own entry, class 12.
const std::vector<KOLT_NumeralRange> KOLT_PageNumeralRanges = {
    {0x0030, 0x0039, 0},
    {0x2160, 0x2179, 10},
    {0x2460, 0x2473, 14},
    {0x3007, 0x3007, 11},
    {0x4E00, 0x4E00, 11},
    {0x4E03, 0x4E03, 11},
    {0x4E07, 0x4E07, 12},
    {0x4E09, 0x4E09, 11},
    {0x4E8C, 0x4E8C, 11},
    {0x4E94, 0x4E94, 11},
    {0x4E5D, 0x4E5D, 11},
    {0x516B, 0x516B, 11},
    {0x516D, 0x516D, 11},
    {0x5341, 0x5341, 12},
    {0x5343, 0x5343, 12},
    {0x53C2, 0x53C2, 13},
    {0x56DB, 0x56DB, 11},
    {0x58F1, 0x58F1, 13},
    {0x5F10, 0x5F10, 13},
    {0x62FE, 0x62FE, 13},
    {0x767E, 0x767E, 12},
    {0xFF10, 0xFF19, 1},
};

const std::vector<KOLT_DecorationPair> KOLT_PageNumberDecorations = {
    {0x0028, 0x0029, 1},
    {0xFF08, 0xFF09, 1},
    {0x002D, 0x002D, 2},
    {0x2015, 0x2015, 2},
};

// These classes continue after the decoration classes 1 and 2, so a code from either table stays
// unambiguous.
const std::vector<KOLT_PageWord> KOLT_PageNumberWords = {
    {U("ページ"), 3},
    {U("頁"), 4},
    {U("/"), 5},
};

// Taken from the vocabulary header so that the URI and prefix are not spelled a second time here.
const icu::UnicodeString KOLT_NAMESPACE_URI(QXPDFXML::kNamespaceUri);
const icu::UnicodeString KOLT_NAMESPACE_PREFIX(QXPDFXML::kPrefix);

} // namespace KOLT_ANALYZER
