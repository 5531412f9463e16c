// Generated font data tables (see scripts/gen_font_data.py).
#pragma once

#include <cstddef>

namespace QXPDFNS::fontdata {

// The entries hold their texts rather than pointers to them, so that the tables are read-only
// data the loader has nothing to relocate in (one pointer each would be some 12,000 relocations
// and 140 KB of pages written at every start).
struct GlyphNameEntry {
    char name[40];
    char16_t unicode[5]; // UTF-16, up to four units
};
extern const GlyphNameEntry kAdobeGlyphList[]; // sorted by name
extern const size_t kAdobeGlyphListSize;
extern const GlyphNameEntry kZapfDingbatsGlyphList[]; // sorted by name
extern const size_t kZapfDingbatsGlyphListSize;

struct GlyphWidthEntry {
    char name[16];
    int width; // 1/1000 em
};
struct Standard14Widths {
    const char* fontName;
    const GlyphWidthEntry* widths; // sorted by name
    size_t count;
};
// Times-Roman, Times-Bold, Times-Italic, Times-BoldItalic, Helvetica, Helvetica-Bold,
// Helvetica-Oblique, Helvetica-BoldOblique, Courier, Courier-Bold, Courier-Oblique,
// Courier-BoldOblique, Symbol, ZapfDingbats.
extern const Standard14Widths kStandard14Widths[14];

extern const char* const kStandardEncoding[256];
extern const char* const kWinAnsiEncoding[256];
extern const char* const kMacRomanEncoding[256];
extern const char* const kPDFDocEncoding[256];
extern const char* const kSymbolEncoding[256];
extern const char* const kZapfDingbatsEncoding[256];

} // namespace QXPDFNS::fontdata
