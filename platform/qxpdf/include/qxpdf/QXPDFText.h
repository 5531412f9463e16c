// PDF text strings and dates.
#pragma once

#include "qxpdf_export.h"

#include <string>
#include <string_view>

#include <unicode/unistr.h>

namespace QXPDFNS {

struct QXPDF_EXPORT QXPDFTextString {
    // A text string's bytes as text: UTF-16BE with byte-order mark, UTF-8 with byte-order mark
    // (PDF 2.0), otherwise PDFDocEncoding.
    static icu::UnicodeString decode(std::string_view bytes);
    // PDFDocEncoding when every character has a code there, else UTF-16BE with a byte-order mark.
    static std::string encode(const icu::UnicodeString& text);
    // The Unicode value of a PDFDocEncoding byte (0 for the undefined ones).
    static char16_t pdfDocEncodingChar(unsigned char byte);
};

struct QXPDF_EXPORT QXPDFDate {
    // True for a date string "D:YYYY[MM[DD[HH[mm[SS[O[HH'[mm']]]]]]]]" (the "D:" optional).
    static bool isValidDate(std::string_view text);
    // The date as an XMP date ("YYYY-MM-DDThh:mm:ss+hh:mm", shortened to what the string
    // gives: "YYYY", "YYYY-MM" ...); empty for an invalid date.
    static std::string toMetadataString(std::string_view text);
};

} // namespace QXPDFNS
