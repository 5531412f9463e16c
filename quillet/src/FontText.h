// What a font of the PDF library does with Unicode text: its width and whether it can show it.
#pragma once

#include <string>
#include <vector>

#include <unicode/unistr.h>

#include "qxpdf/QXPDFFont.h"

namespace QXPDFEditNS {

struct FontText {
    // The width of the text shown with the font, in thousandths of an em (the codes the text
    // encodes to; characters without a code count nothing).
    static double glyphWidth(const QXPDFNS::QXPDFFont& font, const icu::UnicodeString& text);
    // Whether every character of the text has a code in the font.
    static bool canShow(const QXPDFNS::QXPDFFont& font, const icu::UnicodeString& text);

    // One run of text: a stretch the font shows, or one it cannot (needing another font).
    struct Run {
        icu::UnicodeString text;
        bool needsFont = false;
    };
    // The text cut where the font starts or stops being able to show it (whole code points).
    static std::vector<Run> runs(const QXPDFNS::QXPDFFont& font, const icu::UnicodeString& text);
};

} // namespace QXPDFEditNS
