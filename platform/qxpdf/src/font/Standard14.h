// The 14 standard fonts: recognising them (with the usual aliases) and their metrics.
#pragma once

#include <string>
#include <string_view>

#include "qxpdf/QXPDFTypes.h"

namespace QXPDFNS::standard14 {

// The index (0..13) of a font name among the standard fonts or their aliases (Arial,
// TimesNewRoman, CourierNew ... with style suffixes after ',' or '-'); -1 when none. A subset
// prefix is ignored.
int find(std::string_view baseFont);
const char* name(int index);
// The width of a glyph name in 1/1000 em; -1 when the font has no such glyph.
int width(int index, std::string_view glyphName);
// The built-in encoding (Symbol, ZapfDingbats) or StandardEncoding for the others.
const char* const* builtinEncoding(int index);
bool isSymbolic(int index); // Symbol and ZapfDingbats

struct Metrics {
    unsigned flags;
    float italicAngle, ascent, descent, capHeight, xHeight, stemV;
    QXPDFRect bbox;
    int weight;
    const char* family;
};
const Metrics& metrics(int index);

} // namespace QXPDFNS::standard14
