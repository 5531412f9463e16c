/*
 * Recognises the standard PDF fonts by name and answers questions about them from constant tables.
 * A caller first turns a font name into an index with find, then passes that index to the other
 * functions, which look up the name, glyph widths, encoding or metrics. One index serves several
 * tables, so the enum, the rows of kMetrics and the entries of fontdata::kStandard14Widths have to
 * stay in the same order. The functions change no shared state.
 */
#include "Standard14.h"

#include <algorithm>
#include <cstring>

#include "../data/FontData.h"

namespace QXPDFNS::standard14 {

namespace {

// The order is used in arithmetic: in each of the first three families bold follows regular by one
// and italic by two, which is what find adds. It is also the row order of kMetrics.
enum {
    TimesRoman,
    TimesBold,
    TimesItalic,
    TimesBoldItalic,
    Helvetica,
    HelveticaBold,
    HelveticaOblique,
    HelveticaBoldOblique,
    Courier,
    CourierBold,
    CourierOblique,
    CourierBoldOblique,
    Symbol,
    ZapfDingbats
};

// Font-wide values of the Adobe AFM files (FontBBox, Ascender, Descender, ItalicAngle,
// CapHeight, XHeight, StdVW); flags as a PDF font descriptor gives them.
constexpr unsigned kSerif = 2, kSymbolic = 4, kNonsymbolic = 32, kItalic = 64, kFixed = 1;
// Values are positional, in the field order of Metrics. Symbol and ZapfDingbats have 0 for cap
// height and x-height, so a caller that divides by these must allow for it.
const Metrics kMetrics[14] = {
    {kSerif | kNonsymbolic, 0, 683, -217, 662, 450, 84, {-168, -218, 1000, 898}, 400, "Times"},
    {kSerif | kNonsymbolic, 0, 683, -217, 676, 461, 139, {-168, -218, 1000, 935}, 700, "Times"},
    {kSerif | kNonsymbolic | kItalic, -15.5f, 683, -217, 653, 441, 76, {-169, -217, 1010, 883}, 400, "Times"},
    {kSerif | kNonsymbolic | kItalic, -15, 683, -217, 669, 462, 121, {-200, -218, 996, 921}, 700, "Times"},
    {kNonsymbolic, 0, 718, -207, 718, 523, 88, {-166, -225, 1000, 931}, 400, "Helvetica"},
    {kNonsymbolic, 0, 718, -207, 718, 532, 140, {-170, -228, 1003, 962}, 700, "Helvetica"},
    {kNonsymbolic | kItalic, -12, 718, -207, 718, 523, 88, {-170, -225, 1116, 931}, 400, "Helvetica"},
    {kNonsymbolic | kItalic, -12, 718, -207, 718, 532, 140, {-174, -228, 1114, 962}, 700, "Helvetica"},
    {kFixed | kSerif | kNonsymbolic, 0, 629, -157, 562, 426, 51, {-23, -250, 715, 805}, 400, "Courier"},
    {kFixed | kSerif | kNonsymbolic, 0, 629, -157, 562, 439, 106, {-113, -250, 749, 801}, 700, "Courier"},
    {kFixed | kSerif | kNonsymbolic | kItalic, -12, 629, -157, 562, 426, 51, {-27, -250, 849, 805}, 400, "Courier"},
    {kFixed | kSerif | kNonsymbolic | kItalic, -12, 629, -157, 562, 439, 106, {-57, -250, 869, 801}, 700, "Courier"},
    {kSymbolic, 0, 1010, -293, 0, 0, 85, {-180, -293, 1090, 1010}, 400, "Symbol"},
    {kSymbolic, 0, 820, -143, 0, 0, 90, {-1, -143, 981, 820}, 400, "ZapfDingbats"},
};

bool contains(std::string_view s, std::string_view part) { return s.find(part) != std::string_view::npos; }

} // namespace

int find(std::string_view baseFont) {
    // Any six characters before a plus sign count as a subset prefix: "ABCDEF+Arial,Bold" becomes
    // "Arial,Bold". The strict size test leaves a bare "ABCDEF+" as it is instead of emptying it.
    if (baseFont.size() > 7 && baseFont[6] == '+') baseFont.remove_prefix(7);
    // Exact standard names first.
    for (int i = 0; i < 14; ++i)
        if (baseFont == fontdata::kStandard14Widths[i].fontName) return i;
    // Aliases: a family part, then style words anywhere after it.
    std::string_view family = baseFont.substr(0, baseFont.find_first_of(",-"));
    // The separator stays at the front of the style, which does no harm because the style is just
    // searched for words.
    std::string_view style = family.size() < baseFont.size() ? baseFont.substr(family.size()) : std::string_view();
    int base;
    if (family == "Arial" || family == "ArialMT" || family == "Helvetica")
        base = Helvetica;
    else if (family == "TimesNewRoman" || family == "TimesNewRomanPS" || family == "TimesNewRomanPSMT" ||
             family == "Times" || family == "TimesRoman")
        base = TimesRoman;
    else if (family == "CourierNew" || family == "CourierNewPSMT" || family == "Courier")
        base = Courier;
    else if (family == "Symbol" || family == "SymbolMT")
        return Symbol;
    else if (family == "ZapfDingbats")
        return ZapfDingbats;
    else
        return -1;
    bool bold = contains(style, "Bold") || contains(family, "Bold");
    bool italic = contains(style, "Italic") || contains(style, "Oblique");
    // "Arial,BoldItalic" gives Helvetica (4) + 1 + 2 = 7, HelveticaBoldOblique. Style words that
    // are not looked for, such as "Light", leave the regular face.
    return base + (bold ? 1 : 0) + (italic ? 2 : 0);
}

const char* name(int index) { return index >= 0 && index < 14 ? fontdata::kStandard14Widths[index].fontName : ""; }

int width(int index, std::string_view glyphName) {
    if (index < 0 || index >= 14) return -1;
    const auto& t = fontdata::kStandard14Widths[index];
    auto end = t.widths + t.count;
    // The binary search needs each font's entries sorted by glyph name in byte order.
    auto it = std::lower_bound(t.widths, end, glyphName, [](const fontdata::GlyphWidthEntry& e, std::string_view n) {
        return std::string_view(e.name) < n;
    });
    // lower_bound stops at the first name not less than the one asked for, so a missing glyph can
    // land on a neighbour; the equality test turns that into -1.
    return it != end && std::string_view(it->name) == glyphName ? it->width : -1;
}

const char* const* builtinEncoding(int index) {
    if (index == Symbol) return fontdata::kSymbolEncoding;
    if (index == ZapfDingbats) return fontdata::kZapfDingbatsEncoding;
    // An index out of range, -1 included, ends here too, so the result does not tell whether the
    // font was recognised.
    return fontdata::kStandardEncoding;
}

bool isSymbolic(int index) { return index == Symbol || index == ZapfDingbats; }

// An index out of range gets the Times Roman row, so the reference is valid even for -1; callers
// who care must test the index first.
const Metrics& metrics(int index) { return kMetrics[index >= 0 && index < 14 ? index : 0]; }

} // namespace QXPDFNS::standard14
