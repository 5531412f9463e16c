// Fonts of the invisible text layer that every reader takes back as text: Type 0 fonts whose
// codes are the text's own UTF-16 units (Identity-H over the Adobe-Identity collection, which
// readers decode without CMap files of their own), with a ToUnicode map that says so and widths
// near those of common proportional fonts, so that a word's glyphs abut as readers measure them.
// They are not embedded: invisible text needs no glyphs.
#pragma once

#include <string>

#include <unicode/unistr.h>

#include "qxpdf/QXPDF.h"
#include "qxpdf/QXPDFFont.h"

namespace QXOCRIRISNS {

namespace LayerFont {

// The font, an indirect object of the document; null when it cannot be made.
QXCommonNS::QXPtr<QXPDFNS::QXPDFFont> make(QXPDFNS::QXPDF& document, const icu::UnicodeString& name, int weight,
                                           bool italic);

// A character's width in the layer's fonts, thousandths of an em.
int width(char32_t c);

// The width of a text in the layer's fonts, thousandths of an em (at least 1).
double textWidth(const std::u16string& text);

} // namespace LayerFont

} // namespace QXOCRIRISNS
