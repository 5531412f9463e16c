/*
 * Builds a Type 0 font from plain dictionaries, with no font file behind it, and measures text by
 * the same character widths. make() joins a descriptor, a CID font and the outer font, and
 * attaches the width list and the ToUnicode map that the two helpers produce. width() feeds both
 * that list and textWidth(), so changing a width alters the fonts made and the measurements taken
 * from them. No state is kept between calls; the caller does the caching.
 */
#include "LayerFont.h"

#include <array>
#include <exception>

#include <qpdf/QPDF.hh>
#include <unicode/normalizer2.h>

#include "qxpdf/QXPDFObject.h"
#include "qxpdf/QXPDFQPDF.h"

namespace QXOCRIRISNS {

namespace LayerFont {

namespace {

using QXCommonNS::QXPtr;

// Widths of the printable ASCII characters (space to tilde) in the common sans-serif metrics.
constexpr std::array<short, 95> kAscii = {
    278, 278, 355, 556, 556, 889, 667, 191, 333, 333, 389, 584, 278, 333, 278, 278,  // space to /
    556, 556, 556, 556, 556, 556, 556, 556, 556, 556, 278, 278, 584, 584, 584, 556,  // 0 to ?
    1015, 667, 667, 722, 722, 667, 611, 778, 722, 278, 500, 667, 556, 833, 722, 778, // @ to O
    667, 778, 722, 667, 611, 722, 667, 944, 667, 667, 611, 278, 278, 278, 469, 556,  // P to _
    333, 556, 556, 500, 556, 556, 278, 556, 556, 222, 222, 500, 222, 833, 556, 556,  // ` to o
    556, 556, 333, 500, 278, 556, 500, 722, 500, 500, 500, 334, 260, 334, 584};      // p to ~

// The Latin letters with marks that the widths list names one by one.
constexpr char32_t kLatinFirst = 0xA0, kLatinLast = 0x24F;

// Builds the /W array in its form of a first code followed by a list of widths: 32 [278 278 355
// ...], then 160 [...], then 65377 [500 ...]. The runs hold 95, 432 and 63 widths, and a code
// outside them takes the font's /DW.
QPDFObjectHandle widthsArray() {
    QPDFObjectHandle w = QPDFObjectHandle::newArray();
    const auto run = [&](char32_t first, char32_t last) {
        QPDFObjectHandle widths = QPDFObjectHandle::newArray();
        for (char32_t c = first; c <= last; ++c) widths.appendItem(QPDFObjectHandle::newInteger(width(c)));
        w.appendItem(QPDFObjectHandle::newInteger(first));
        w.appendItem(widths);
    };
    run(0x20, 0x7E);
    run(kLatinFirst, kLatinLast);
    run(0xFF61, 0xFF9F);
    return w;
}

// Two-byte codes that stand for themselves; surrogates stand for nothing alone.
std::string toUnicodeMap() {
    // One range is written for each high byte, because within a bfrange only the last byte of the
    // code may vary. High byte 30 gives <3000> <30FF> <3000>, so code 3042 maps to U+3042.
    std::string ranges, blocks;
    int inBlock = 0;
    static const char* hex = "0123456789ABCDEF";
    for (int high = 0; high < 256; ++high) {
        // Leaves out the eight high bytes D8 to DF, so 248 ranges remain, written as blocks of
        // 100, 100 and 48.
        if (high >= 0xD8 && high <= 0xDF) continue;
        const std::string h{hex[high >> 4], hex[high & 0xF]};
        ranges += "<" + h + "00> <" + h + "FF> <" + h + "00>\n";
        // At most a hundred entries to a block.
        if (++inBlock == 100) {
            blocks += "100 beginbfrange\n" + ranges + "endbfrange\n";
            ranges.clear();
            inBlock = 0;
        }
    }
    // The count before beginbfrange must equal the number of ranges that follow, so the last,
    // shorter block states its own; the test avoids an empty block.
    if (inBlock) blocks += std::to_string(inBlock) + " beginbfrange\n" + ranges + "endbfrange\n";
    return "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
           "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
           "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
           "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n" +
           blocks + "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
}

} // namespace

int width(char32_t c) {
    // The table starts at the space, so the code less 0x20 is the index: "A" is 0x41, index 33,
    // width 667.
    if (c >= 0x20 && c <= 0x7E) return kAscii[c - 0x20];
    if (c >= kLatinFirst && c <= kLatinLast) {
        // A letter with marks is as wide as its letter.
        UErrorCode status = U_ZERO_ERROR;
        const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
        icu::UnicodeString parts;
        // U+00E9 decomposes to "e" and an accent, so it gets the 556 of "e"; U+01D5 decomposes
        // fully, down to "U", and gets 722. A character without a decomposition, such as U+00D8,
        // falls through to 556, as does any character when the normalizer cannot be had.
        if (U_SUCCESS(status) && nfd->getDecomposition(static_cast<UChar32>(c), parts) && !parts.isEmpty()) {
            const UChar32 base = parts.char32At(0);
            if (base >= 0x20 && base <= 0x7E) return kAscii[static_cast<size_t>(base - 0x20)];
        }
        return 556;
    }
    if (c >= 0xFF61 && c <= 0xFF9F) return 500; // half-width kana
    if (c >= 0x370 && c <= 0x52F) return 600;   // Greek and Cyrillic
    return 1000;
}

// Adds up the characters' widths with no kerning or spacing: "Ab" is 667 + 556 = 1223.
double textWidth(const std::u16string& text) {
    double total = 0;
    const icu::UnicodeString u(text.data(), static_cast<int32_t>(text.size()));
    for (int32_t i = 0; i < u.length();) {
        const UChar32 c = u.char32At(i);
        total += width(static_cast<char32_t>(c));
        i += U16_LENGTH(c);
    }
    // An empty text yields 1 instead of 0, so the result can be used as a divisor.
    return total > 0 ? total : 1;
}

// Weight and slant only change numbers in the descriptor, since no glyphs are embedded. Null is
// returned when the document has no QPDF object or a step throws a standard exception; FontChooser
// stores that null and tries again at its next request.
QXPtr<QXPDFNS::QXPDFFont> make(QXPDFNS::QXPDF& document, const icu::UnicodeString& name, int weight, bool italic) {
    QPDF* qpdf = QXPDFNS::qpdfOf(document);
    if (!qpdf) return nullptr;
    try {
        std::string utf8;
        name.toUTF8String(utf8);
        // Without a substitute, an empty name would leave the bare "/" as the PDF name.
        if (utf8.empty()) utf8 = "Unnamed";
        const QPDFObjectHandle base = QPDFObjectHandle::newName("/" + utf8);

        QPDFObjectHandle descriptor = QPDFObjectHandle::newDictionary();
        descriptor.replaceKey("/Type", QPDFObjectHandle::newName("/FontDescriptor"));
        descriptor.replaceKey("/FontName", base);
        descriptor.replaceKey("/Flags", QPDFObjectHandle::newInteger(4));
        descriptor.replaceKey("/FontBBox", QPDFObjectHandle::newArray(std::vector<QPDFObjectHandle>{
                                               QPDFObjectHandle::newInteger(0), QPDFObjectHandle::newInteger(-200),
                                               QPDFObjectHandle::newInteger(1000), QPDFObjectHandle::newInteger(880)}));
        descriptor.replaceKey("/ItalicAngle", QPDFObjectHandle::newInteger(italic ? -12 : 0));
        descriptor.replaceKey("/Ascent", QPDFObjectHandle::newInteger(880));
        descriptor.replaceKey("/Descent", QPDFObjectHandle::newInteger(-120));
        descriptor.replaceKey("/CapHeight", QPDFObjectHandle::newInteger(700));
        // There are just two stem widths: a weight of 400 or less gives 80, anything above gives
        // 120, so the 700 that FontChooser passes for bold gives 120.
        descriptor.replaceKey("/StemV", QPDFObjectHandle::newInteger(weight > 400 ? 120 : 80));

        QPDFObjectHandle info = QPDFObjectHandle::newDictionary();
        info.replaceKey("/Registry", QPDFObjectHandle::newString("Adobe"));
        info.replaceKey("/Ordering", QPDFObjectHandle::newString("Identity"));
        info.replaceKey("/Supplement", QPDFObjectHandle::newInteger(0));

        QPDFObjectHandle cidFont = QPDFObjectHandle::newDictionary();
        cidFont.replaceKey("/Type", QPDFObjectHandle::newName("/Font"));
        cidFont.replaceKey("/Subtype", QPDFObjectHandle::newName("/CIDFontType2"));
        cidFont.replaceKey("/BaseFont", base);
        cidFont.replaceKey("/CIDSystemInfo", info);
        // The PDF format requires the descriptor to be an indirect object, so it cannot be placed
        // directly in the CID font's dictionary.
        cidFont.replaceKey("/FontDescriptor", qpdf->makeIndirectObject(descriptor));
        // The default width for codes that /W does not list, which covers kanji and full-width
        // kana at one em.
        cidFont.replaceKey("/DW", QPDFObjectHandle::newInteger(1000));
        cidFont.replaceKey("/W", widthsArray());
        cidFont.replaceKey("/CIDToGIDMap", QPDFObjectHandle::newName("/Identity"));

        QPDFObjectHandle font = QPDFObjectHandle::newDictionary();
        font.replaceKey("/Type", QPDFObjectHandle::newName("/Font"));
        font.replaceKey("/Subtype", QPDFObjectHandle::newName("/Type0"));
        font.replaceKey("/BaseFont", base);
        // Identity-H reads two bytes at a time and uses them unchanged as the CID, so the codes in
        // /W and in the ToUnicode map are the same numbers as those in the text. FontChooser also
        // recognises a layer font in its cache by this name, so changing it would defeat that
        // test.
        font.replaceKey("/Encoding", QPDFObjectHandle::newName("/Identity-H"));
        font.replaceKey("/DescendantFonts",
                        QPDFObjectHandle::newArray(std::vector<QPDFObjectHandle>{qpdf->makeIndirectObject(cidFont)}));
        font.replaceKey("/ToUnicode", qpdf->newStream(toUnicodeMap()));
        const QPDFObjectHandle indirect = qpdf->makeIndirectObject(font);
        // The finished dictionary is wrapped through the document, so callers get the same font
        // type as for a font read from a file.
        return document.getFont(QXPDFNS::QXPDFObject(document.getDocData(), indirect));
    } catch (const std::exception&) {
        return nullptr;
    }
}

} // namespace LayerFont

} // namespace QXOCRIRISNS
