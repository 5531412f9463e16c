// Constants shared by the analyser's sources: output file extensions, the names of the
// default styles, the standard font names and the page-number tables.
#pragma once

#include <vector>

#include <unicode/unistr.h>

namespace KOLT_ANALYZER {

extern const icu::UnicodeString KOLT_EXT_XML;
extern const icu::UnicodeString KOLT_EXT_XMP;
extern const icu::UnicodeString KOLT_EXT_BMP;
extern const icu::UnicodeString KOLT_EXT_PNG;
extern const icu::UnicodeString KOLT_EXT_JPEG;
extern const icu::UnicodeString KOLT_EXT_SVG;
extern const icu::UnicodeString KOLT_EXT_EMF;

extern const icu::UnicodeString KOLT_FONT_MS_PMINCHO;
extern const icu::UnicodeString KOLT_FONT_ARIAL;
extern const icu::UnicodeString KOLT_ENCODING_IDENTITY_H;
extern const icu::UnicodeString KOLT_FONT_TIMES_NEW_ROMAN;
extern const icu::UnicodeString KOLT_ENCODING_WIN_ANSI;

// The fourteen standard PDF font names, in their customary order.
extern const std::vector<icu::UnicodeString> KOLT_StandardFontNames;

struct KOLT_NumeralRange {
    char16_t first;
    char16_t last;
    int numeralClass; // 0 ASCII, 1 full-width, 10 Roman, 11 kanji digit, 12 kanji unit, 13 formal, 14 circled
};

struct KOLT_DecorationPair {
    char16_t leading;
    char16_t trailing;
    int decorationClass; // 1 parentheses, 2 dashes
};

struct KOLT_PageWord {
    icu::UnicodeString word;
    int wordClass; // 3 "ページ", 4 "頁", 5 "/"
};

extern const std::vector<KOLT_NumeralRange> KOLT_PageNumeralRanges;
extern const std::vector<KOLT_DecorationPair> KOLT_PageNumberDecorations;
extern const std::vector<KOLT_PageWord> KOLT_PageNumberWords;

// The PDF-XML namespace and its prefix.
extern const icu::UnicodeString KOLT_NAMESPACE_URI;
extern const icu::UnicodeString KOLT_NAMESPACE_PREFIX;

} // namespace KOLT_ANALYZER
