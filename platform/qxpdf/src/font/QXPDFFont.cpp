/*
 * Turns a PDF font dictionary into a font object that splits shown bytes into codes, gives their
 * text and widths, and encodes text back. QXPDFFont::create() chooses the kind of font by Subtype
 * and fills a QXPDFFontImpl, which the public methods then read. A Type0 font maps codes to CIDs
 * with its encoding CMap and takes metrics from its descendant. Unicode texts, the opened font
 * program and the reverse map are filled on demand, so the helpers that do this need lazyMutex
 * held. Dictionaries and streams are reached by first locking a reference to the document.
 */
#include "qxpdf/QXPDFFont.h"

#include <algorithm>
#include <cmath>

#include "../PdfUtil.h"
#include "../QXPDFDocData.h"
#include "CIDToUnicode.h"
#include "GlyphNames.h"
#include "QXPDFFontImpl.h"
#include "Standard14.h"
#include "../data/FontData.h"

namespace QXPDFNS {

using QXCommonNS::QXPtr;
using QXCommonNS::QXTransMatrix;
using glyphnames::appendCodePoint;

namespace {

// These bound what one font can make the process hold: 1,048,576 records for each of W and W2, and
// 65,536 cached code texts.
constexpr size_t kMaxWidthEntries = 1u << 20;
constexpr size_t kMaxUnicodeCache = 1u << 16;

// Drops a subset tag of six capitals and a plus sign: "ABCDEF+Name" becomes "Name". A tag with
// nothing after it is left whole, so a non-empty name does not become empty.
std::string stripSubset(const std::string& name) {
    if (name.size() > 7 && name[6] == '+') {
        bool upper = true;
        for (int i = 0; i < 6; ++i) upper = upper && name[size_t(i)] >= 'A' && name[size_t(i)] <= 'Z';
        if (upper) return name.substr(7);
    }
    return name;
}

icu::UnicodeString textOf(const std::string& bytes) {
    return QXPDFName(bytes).toString(); // UTF-8, else Latin-1
}

// Returns a table of 256 glyph names indexed by code, null where a code has none, and stores the
// encoding's name in `canonical`. For an unknown name it returns null and leaves `canonical`
// alone, which readSimple() relies on to see that no encoding has been named yet.
const char* const* namedEncoding(const std::string& name, std::string& canonical) {
    switch (QXPDFName::lookup(name)) {
    case QXPDFNameEnum::StandardEncoding: canonical = "StandardEncoding"; return fontdata::kStandardEncoding;
    case QXPDFNameEnum::WinAnsiEncoding: canonical = "WinAnsiEncoding"; return fontdata::kWinAnsiEncoding;
    case QXPDFNameEnum::MacRomanEncoding: canonical = "MacRomanEncoding"; return fontdata::kMacRomanEncoding;
    case QXPDFNameEnum::PDFDocEncoding: canonical = "PDFDocEncoding"; return fontdata::kPDFDocEncoding;
    // No table for MacExpertEncoding: its glyphs (small capitals, old-style figures) read as standard.
    case QXPDFNameEnum::MacExpertEncoding: canonical = "MacExpertEncoding"; return fontdata::kStandardEncoding;
    default: return nullptr;
    }
}

// The collections' tables give vertical glyphs their presentation forms (U+FE10..FE48); as text
// they are the ordinary punctuation.
char32_t horizontalForm(char32_t c) {
    if (c >= 0xFE10 && c <= 0xFE19) {
        static const char32_t t[] = {0xFF0C, 0x3001, 0x3002, 0xFF1A, 0xFF1B, 0xFF01, 0xFF1F, 0x3016, 0x3017, 0x2026};
        return t[c - 0xFE10];
    }
    // The table needs one entry for each of the 25 code points of the range, as the index is not
    // checked again. U+FE35 has index 5 and gives U+FF08, the full-width left parenthesis; U+FE45
    // and U+FE46 map to themselves.
    if (c >= 0xFE30 && c <= 0xFE48) {
        static const char32_t t[] = {0x2025, 0x2014, 0x2013, 0xFF3F, 0xFF3F, 0xFF08, 0xFF09, 0xFF5B, 0xFF5D,
                                     0x3014, 0x3015, 0x3010, 0x3011, 0x300A, 0x300B, 0x3008, 0x3009, 0x300C,
                                     0x300D, 0x300E, 0x300F, 0xFE45, 0xFE46, 0xFF3B, 0xFF3D};
        return t[c - 0xFE30];
    }
    return c;
}

// A name selects a predefined CMap and a stream is parsed; anything else, or a stream that
// streamData() refuses, gives null. For an encoding create() replaces that null by Identity-H, for
// ToUnicode it means that the font has no such map.
std::shared_ptr<const CMap> readCMap(QPDFObjectHandle h) {
    if (util::isName(h)) return CMap::predefined(util::name(h));
    if (util::isStream(h)) {
        std::string data;
        if (util::streamData(h, data, util::kMaxSmallStreamBytes)) return CMap::parse(data);
    }
    return nullptr;
}

// Null when the font has no descriptor dictionary. create() then substitutes standardDescriptor()
// for a standard font, or the descendant's descriptor for a Type0 font.
QXPtr<QXPDFFontDescriptor> makeDescriptor(const std::shared_ptr<QXPDFDocData>& doc, QPDFObjectHandle fontDict) {
    QPDFObjectHandle fd = util::get(fontDict, "FontDescriptor");
    if (!util::isDict(fd)) return nullptr;
    return QXPtr<QXPDFFontDescriptor>(new QXPDFFontDescriptor(QXPDFObject(doc, fd)));
}

// Builds a descriptor from the built-in metrics. It has no document or dictionary behind it, so
// getFontFile() and getQXPDFObject() give null for it. The index must be one that
// standard14::find() returned as found.
QXPtr<QXPDFFontDescriptor> standardDescriptor(int std14) {
    const auto& m = standard14::metrics(std14);
    QXPtr<QXPDFFontDescriptor> d(new QXPDFFontDescriptor());
    d->setMetrics(m.flags, m.italicAngle, m.ascent, m.descent, m.bbox, m.weight,
                  icu::UnicodeString::fromUTF8(standard14::name(std14)), icu::UnicodeString::fromUTF8(m.family));
    return d;
}

// ---- simple fonts ------------------------------------------------------------------------

// The codes of names that carry their own code, as generators that know no character names
// write them (dvips' "a16" at code 16, "G3A" at 0x3A): only when every name of the differences
// that no list knows is of one form (the same letters, the same number of hex digits) and each
// number is the code it stands at, in decimal throughout or in hex throughout. Names numbered
// otherwise (glyph ids as "g258", the ZapfDingbats names "a1" ... at other codes) say nothing.
std::bitset<256> codesNamedByCode(const std::array<std::string, 256>& names, const std::bitset<256>& fromDifferences,
                                  bool zapf) {
    // The names no list knows, each with its code. The first one sets the letters for the rest,
    // and a single name that does not fit ends the search with an empty result.
    std::vector<std::pair<int, glyphnames::NumberedName>> numbered;
    for (int c = 0; c < 256; ++c) {
        const std::string& name = names[size_t(c)];
        // Names from the base encoding are no evidence of how the generator numbers its glyphs,
        // and neither are names such as ".notdef".
        if (!fromDifferences[size_t(c)] || name.empty() || name[0] == '.') continue;
        std::u16string u;
        if (glyphnames::toUnicode(name, u, zapf)) continue;
        glyphnames::NumberedName n;
        if (!glyphnames::numberedName(name, n)) return {};
        if (!numbered.empty() && n.letters != numbered.front().second.letters) return {};
        numbered.emplace_back(c, n);
    }
    const auto all = [&](auto test) {
        // all_of is true for an empty range, so a font without such names has to be ruled out
        // first.
        return !numbered.empty() && std::all_of(numbered.begin(), numbered.end(), [&](const auto& e) { return test(e.first, e.second); });
    };
    // "a16" at 16 and "a17" at 17 pass as decimal. "G3A" at code 58 has no decimal reading, so the
    // hexadecimal test decides, and there the digit count must agree too: "G3A" and "G003B" in one
    // font fail together.
    const bool decimal = all([](int c, const glyphnames::NumberedName& n) { return n.decimal && n.decimalValue == uint32_t(c); });
    const size_t digits = numbered.empty() ? 0 : numbered.front().second.digits;
    const bool hex = !decimal && all([&](int c, const glyphnames::NumberedName& n) {
        return n.hex && n.digits == digits && n.hexValue == uint32_t(c);
    });
    std::bitset<256> codes;
    if (decimal || hex)
        for (const auto& e : numbered) codes.set(size_t(e.first));
    return codes;
}

// Reads a font whose codes are single bytes: first the glyph name of each code, then the widths,
// in that order because the standard widths are looked up by glyph name. The caller must have set
// type, std14, symbolic, embedded and descriptor, since the choice of the base encoding and of the
// fallback widths depends on them.
void readSimple(QXPDFFontImpl& f, QPDFObjectHandle dict) {
    const bool type3 = f.type == QXPDFFontType::Type3;
    // Encoding: base table, then differences.
    const char* const* base = nullptr;
    bool builtin = false;
    QPDFObjectHandle enc = util::get(dict, "Encoding");
    QPDFObjectHandle differences;
    if (util::isName(enc)) {
        base = namedEncoding(util::name(enc), f.encodingName);
    } else if (util::isDict(enc)) {
        base = namedEncoding(util::name(util::get(enc, "BaseEncoding")), f.encodingName);
        differences = util::get(enc, "Differences");
        // Set even when BaseEncoding is missing, so that the fallback below picks a table but does
        // not rename an encoding that has its own dictionary.
        if (f.encodingName.empty()) f.encodingName = "Custom";
    }
    if (!base) {
        // Without a named base, the order is: the built-in table of a symbolic standard font, the
        // program's own encoding for an embedded symbolic font, then StandardEncoding. A Type 3
        // font gets no default table, as its glyph names mean only what its CharProcs say.
        if (f.std14 >= 0 && standard14::isSymbolic(f.std14)) {
            base = standard14::builtinEncoding(f.std14);
        } else if (f.symbolic && f.embedded && !type3) {
            builtin = true; // the program's own encoding
        } else if (!type3) {
            base = fontdata::kStandardEncoding;
        }
        if (f.encodingName.empty()) f.encodingName = builtin || (f.std14 >= 0 && standard14::isSymbolic(f.std14)) ? "BuiltIn" : "StandardEncoding";
    }
    if (base)
        for (int c = 0; c < 256; ++c)
            if (base[c]) f.glyphNames[size_t(c)] = base[c];
    const int nd = util::arraySize(differences);
    // Differences gives a starting code and then names for it and the codes after it: [65 /A /B 97
    // /a] sets 65, 66 and 97. A number outside 0 to 255 sets `code` to -1, and the names after it
    // are skipped until a valid number comes.
    int code = -1;
    std::bitset<256> fromDifferences;
    for (int i = 0; i < nd && i < 65536; ++i) {
        QPDFObjectHandle item = util::at(differences, i);
        if (util::isNumber(item)) {
            long long v = util::integer(item, -1);
            code = v >= 0 && v < 256 ? int(v) : -1;
        } else if (util::isName(item)) {
            if (code >= 0 && code < 256) {
                f.glyphNames[size_t(code)] = util::name(item);
                fromDifferences.set(size_t(code));
            }
            if (code >= 0) ++code;
            // A run that passes 255 ends there instead of wrapping round to code 0.
            if (code > 255) code = -1;
        }
    }
    f.namedByCode = codesNamedByCode(f.glyphNames, fromDifferences, f.std14 == 13);
    f.baseEncoding = base;

    // Unicode per code is read when a code is first asked for (simpleUnicode): most codes of
    // a font are never shown, and the font program, which only some codes need, is then never
    // opened. Its data is read now, while the document is surely open.
    f.builtinEncoding = builtin;
    if (f.embedded && !type3) f.readProgramData();
    // Widths.
    f.missingWidth = f.descriptor ? f.descriptor->getMissingWidth() : 0.0f;
    QPDFObjectHandle widths = util::get(dict, "Widths");
    f.firstChar = int(util::integer(util::get(dict, "FirstChar"), 0));
    const int nw = util::arraySize(widths);
    // The last code follows from the length of Widths and not from LastChar, so the index c -
    // firstChar stays inside the array: FirstChar 32 with 95 widths ends at 126. Without widths
    // the range is empty.
    f.lastChar = nw > 0 ? f.firstChar + nw - 1 : -1;
    float scale = 1.0f;
    if (type3) {
        // Type 3 widths are in glyph space, and the matrix brings them to the thousandths used for
        // the other fonts: with a = 0.01 the scale is 10 and a width of 50 becomes 500. A matrix
        // whose `a` is zero would wipe out each width, so the initial matrix is kept instead.
        QXTransMatrix fm;
        if (util::matrix(util::get(dict, "FontMatrix"), fm) && fm.a != 0.0f) f.fontMatrix = fm;
        scale = f.fontMatrix.a * 1000.0f;
    }
    for (int c = 0; c < 256; ++c) {
        float w = -1.0f;
        if (nw > 0 && c >= f.firstChar && c <= f.lastChar) {
            QPDFObjectHandle item = util::at(widths, c - f.firstChar);
            if (util::isNumber(item)) w = float(util::number(item)) * scale;
        }
        // The standard metrics step in only when the font has no Widths at all. When it has some,
        // a code outside them gets the missing width.
        if (w < 0.0f && nw == 0 && f.std14 >= 0) {
            int sw = standard14::width(f.std14, f.glyphNames[size_t(c)]);
            if (sw >= 0) w = float(sw);
        }
        // Negative means no width so far, which also covers a negative number found in Widths.
        if (w < 0.0f) w = f.missingWidth * (type3 ? scale : 1.0f);
        // Advances are summed up later, so one infinite, undefined or huge width would spoil the
        // position of each glyph after it.
        if (!std::isfinite(w) || std::fabs(w) > 1.0e6f) w = 0.0f;
        f.widths[size_t(c)] = w;
    }
    if (type3) {
        util::rect(util::get(dict, "FontBBox"), f.fontBBox);
        // Only handles are kept here. getCharProc() and getResources() lock the document before
        // they follow them.
        f.charProcs = util::get(dict, "CharProcs");
        f.resources = util::get(dict, "Resources");
    }
}

// ---- CID fonts ---------------------------------------------------------------------------

void readCIDMetrics(QXPDFFontImpl& f, QPDFObjectHandle cid) {
    f.defaultWidth = float(util::number(util::get(cid, "DW"), 1000.0));
    QPDFObjectHandle w = util::get(cid, "W");
    const int n = util::arraySize(w);
    size_t entries = 0;
    // W mixes two forms: a CID with an array of widths for it and the CIDs after it, or a first
    // CID, a last CID and one width. [10 [500 600] 20 30 700] gives 10 the width 500, 11 the width
    // 600, and 20 to 30 the width 700. Something other than a number where a CID should start ends
    // the loop, as the forms can no longer be told apart; what was read before it is kept.
    for (int i = 0; i < n && entries < kMaxWidthEntries;) {
        QPDFObjectHandle a = util::at(w, i), b = util::at(w, i + 1);
        if (!util::isNumber(a)) break;
        long long first = util::integer(a, -1);
        if (util::isArray(b)) {
            const int m = util::arraySize(b);
            for (int k = 0; k < m && first >= 0 && entries < kMaxWidthEntries; ++k, ++entries)
                f.cidWidths.push_back({uint32_t(first + k), uint32_t(first + k), float(util::number(util::at(b, k)))});
            i += 2;
        } else {
            long long last = util::integer(b, -1);
            QPDFObjectHandle c = util::at(w, i + 2);
            // A negative or reversed range, or one without a numeric width, adds no record, but
            // the index still moves past its three items so that the next group is read from its
            // start.
            if (first >= 0 && last >= first && last <= 0xFFFFFFFFLL && util::isNumber(c)) {
                f.cidWidths.push_back({uint32_t(first), uint32_t(last), float(util::number(c))});
                ++entries;
            }
            i += 3;
        }
    }
    // cidWidth() searches by `first`, so the records must be sorted. The sort is stable and the
    // search goes backwards, so of two records with the same start the later one in the file is
    // met first.
    std::stable_sort(f.cidWidths.begin(), f.cidWidths.end(),
                     [](const auto& x, const auto& y) { return x.first < y.first; });

    QPDFObjectHandle dw2 = util::get(cid, "DW2");
    // DW2 holds the height of the origin first and the vertical advance second. An array of
    // another length leaves the initial values in place.
    if (util::arraySize(dw2) == 2) {
        f.dw2vy = float(util::number(util::at(dw2, 0), 880.0));
        f.dw2w1 = float(util::number(util::at(dw2, 1), -1000.0));
    }
    QPDFObjectHandle w2 = util::get(cid, "W2");
    const int n2 = util::arraySize(w2);
    entries = 0;
    // W2 has the same two forms as W, with three numbers where W has one. The range form therefore
    // takes five items, and in the array form k steps by three.
    for (int i = 0; i < n2 && entries < kMaxWidthEntries;) {
        QPDFObjectHandle a = util::at(w2, i), b = util::at(w2, i + 1);
        if (!util::isNumber(a)) break;
        long long first = util::integer(a, -1);
        if (util::isArray(b)) {
            const int m = util::arraySize(b);
            for (int k = 0; k + 2 < m && first >= 0 && entries < kMaxWidthEntries; k += 3, ++entries) {
                // k / 3 counts the triples: in a group that starts at CID 120, k = 3 belongs to
                // CID 121. The loop condition leaves out an incomplete triple at the end.
                uint32_t c = uint32_t(first + k / 3);
                f.cidVertical.push_back({c, c, float(util::number(util::at(b, k))), float(util::number(util::at(b, k + 1))),
                                         float(util::number(util::at(b, k + 2)))});
            }
            i += 2;
        } else {
            long long last = util::integer(b, -1);
            if (first >= 0 && last >= first && last <= 0xFFFFFFFFLL)
                f.cidVertical.push_back({uint32_t(first), uint32_t(last), float(util::number(util::at(w2, i + 2))),
                                         float(util::number(util::at(w2, i + 3))), float(util::number(util::at(w2, i + 4)))});
            ++entries;
            i += 5;
        }
    }
    std::stable_sort(f.cidVertical.begin(), f.cidVertical.end(),
                     [](const auto& x, const auto& y) { return x.first < y.first; });

    QPDFObjectHandle c2g = util::get(cid, "CIDToGIDMap");
    // The stream holds two bytes for each CID, high byte first: 01 2C at offsets 20 and 21 gives
    // CID 10 the glyph 300. When the entry is not a stream or cannot be read, the table stays
    // empty and codeUnicode() takes the CID itself as the glyph.
    if (util::isStream(c2g)) {
        std::string data;
        if (util::streamData(c2g, data, size_t(1) << 18)) {
            f.cidToGid.resize(data.size() / 2);
            for (size_t i = 0; i + 1 < data.size(); i += 2)
                f.cidToGid[i / 2] = uint16_t((static_cast<unsigned char>(data[i]) << 8) | static_cast<unsigned char>(data[i + 1]));
        }
    }
    QPDFObjectHandle info = util::get(cid, "CIDSystemInfo");
    f.registry = util::stringBytes(util::get(info, "Registry"));
    f.ordering = util::stringBytes(util::get(info, "Ordering"));
    f.supplement = int(util::integer(util::get(info, "Supplement"), 0));
}

} // namespace

// ---- QXPDFFontImpl -----------------------------------------------------------------------

void QXPDFFontImpl::readProgramData() const {
    // Copies the program's bytes while the document is at hand, so that fontProgram() can open
    // them after it has closed. The flag is set before the attempt, so a failure is not repeated;
    // it leaves programData empty, which fontProgram() takes as no program.
    if (programDataRead) return;
    programDataRead = true;
    auto d = doc.lock();
    if (d && util::isStream(fontFile) && !util::streamData(fontFile, programData, size_t(64) << 20)) programData.clear();
}

const FontProgram* QXPDFFontImpl::fontProgram() const {
    // Opens the program on first use and keeps the outcome, null included, so that unreadable data
    // is not parsed again for each code. An embedded simple font has its bytes from
    // readProgramData(). A CID font has not, so its stream is read here, which works only while
    // the document is open. lazyMutex of this object must be held.
    if (!programTried) {
        programTried = true;
        if (programDataRead) {
            if (!programData.empty()) program = FontProgram::load(std::move(programData));
            programData = std::string();
        } else {
            auto d = doc.lock();
            if (d && util::isStream(fontFile)) {
                std::string data;
                if (util::streamData(fontFile, data, size_t(64) << 20)) program = FontProgram::load(std::move(data));
            }
        }
    }
    return program.get();
}

// Tries the sources in order of preference: ToUnicode, the glyph name, the font program, a name
// that carries its code, and the standard table for a built-in encoding. The first to give text
// wins, and only the last two mark it as guessed. An empty result is remembered like any other.
// The caller must hold lazyMutex, as the first call for a code writes to the shared tables, and
// the returned reference points into them.
const std::u16string& QXPDFFontImpl::simpleUnicode(unsigned c) const {
    std::u16string& out = unicode[c & 0xFF];
    if (unicodeRead[c & 0xFF]) return out;
    unicodeRead[c & 0xFF] = true;
    const bool type3 = type == QXPDFFontType::Type3;
    const bool zapf = std14 == 13;
    const std::string& glyph = glyphNames[c & 0xFF];
    std::u16string u;
    if (toUnicode && toUnicode->lookupUnicode(c, u)) {
        out = u;
        return out;
    }
    if (!glyph.empty() && glyphnames::toUnicode(glyph, u, zapf)) {
        out = u;
        return out;
    }
    // Reached only when the name gave no text. The program is then opened if its own encoding
    // applies, if the code has no name, or if the font is symbolic; for other fonts an unknown
    // name is no reason to load it.
    if (embedded && !type3 && (builtinEncoding || glyph.empty() || symbolic)) {
        if (const FontProgram* p = fontProgram()) {
            uint32_t g = p->glyphForCode(c);
            if (g && p->unicodeForGlyph(g, u)) {
                out = u;
                return out;
            }
        }
    }
    if (namedByCode[c & 0xFF]) {
        // The name is the code: the code's character in the base encoding, else in Latin-1
        // (control codes are no text).
        const char* baseName = baseEncoding ? baseEncoding[c & 0xFF] : nullptr;
        // For a glyph named "G41" at code 0x41, a base of StandardEncoding has the name "A" there,
        // so the text is "A".
        std::u16string named;
        if (baseName && glyphnames::toUnicode(baseName, named)) out = named;
        else if (c >= 0x20 && (c < 0x7F || c > 0x9F)) appendCodePoint(out, c);
        unicodeGuessed[c & 0xFF] = !out.empty();
        return out;
    }
    if (builtinEncoding && c >= 32 && c < 127 && fontdata::kStandardEncoding[c] &&
        glyphnames::toUnicode(fontdata::kStandardEncoding[c], u)) {
        // A symbolic font whose program says nothing: read the code as text.
        out = u;
        unicodeGuessed[c & 0xFF] = true;
    }
    return out;
}

// Finds the last record that starts at or before the CID, then steps back over at most eight,
// since a wide range may start before narrower ones. With records for 1 to 100 and for 50 alone,
// CID 60 first meets 50, then the range that holds it. The limit keeps a lookup short in long
// tables; when none of the eight fits, the default width is used.
float QXPDFFontImpl::cidWidth(uint32_t cid) const {
    auto it = std::upper_bound(cidWidths.begin(), cidWidths.end(), cid,
                               [](uint32_t c, const WidthRange& r) { return c < r.first; });
    for (int back = 0; back < 8 && it != cidWidths.begin(); ++back) {
        --it;
        if (cid >= it->first && cid <= it->last) return it->w;
    }
    return defaultWidth;
}

// Searches as cidWidth() does. Without a record, the advance and the height of the origin come
// from DW2, and the origin is centred on the horizontal width: a glyph 600 wide gets vx = 300.
void QXPDFFontImpl::cidVerticalMetrics(uint32_t cid, float& w1, float& vx, float& vy) const {
    auto it = std::upper_bound(cidVertical.begin(), cidVertical.end(), cid,
                               [](uint32_t c, const VerticalRange& r) { return c < r.first; });
    for (int back = 0; back < 8 && it != cidVertical.begin(); ++back) {
        --it;
        if (cid >= it->first && cid <= it->last) {
            w1 = it->w1;
            vx = it->vx;
            vy = it->vy;
            return;
        }
    }
    w1 = dw2w1;
    vx = cidWidth(cid) / 2.0f;
    vy = dw2vy;
}

// CID 0 also stands for a code that no range maps, which is why codeUnicode() does not look it up
// in the collection's table.
uint32_t QXPDFFontImpl::cidOf(uint32_t code, int byteCount) const {
    uint32_t cid = 0;
    if (encoding && encoding->lookupCID(code, byteCount, cid)) return cid;
    return 0;
}

// Resolves a code of a Type0 font from the cache, then ToUnicode, then the code itself when the
// encoding is a Unicode one, then the CID through the collection's table, and last the glyph in
// the descendant's program. A step is taken only when those before it gave nothing. The caller
// must hold lazyMutex of this font.
std::u16string QXPDFFontImpl::codeUnicode(uint32_t code, int byteCount) const {
    // The byte count is part of the key because one number can be a code of two lengths: 20 and 00
    // 20 are both 32, but their keys differ in the upper half.
    const uint64_t key = (uint64_t(uint32_t(byteCount)) << 32) | code;
    auto it = unicodeCache.find(key);
    if (it != unicodeCache.end()) return it->second;
    std::u16string u;
    if (!(toUnicode && toUnicode->lookupUnicode(code, u))) {
        // The steps below append and test for emptiness, so they must start from an empty string
        // whatever the failed lookup did to it.
        u.clear();
        switch (unicodeCodes) {
        case UnicodeCodes::UCS2:
            if (byteCount <= 2) appendCodePoint(u, code);
            break;
        case UnicodeCodes::UTF16:
            if (byteCount == 4) {
                uint32_t hi = code >> 16, lo = code & 0xFFFF;
                // The bytes D8 3D DE 00 arrive as 0xD83DDE00, and the halves give 0x10000 + (0x3D
                // << 10) + 0x200, which is U+1F600. Halves that form no pair add nothing, and the
                // CID steps below get their turn.
                if (hi >= 0xD800 && hi <= 0xDBFF && lo >= 0xDC00 && lo <= 0xDFFF)
                    appendCodePoint(u, 0x10000 + ((hi - 0xD800) << 10) + (lo - 0xDC00));
            } else {
                appendCodePoint(u, code);
            }
            break;
        case UnicodeCodes::UTF32:
            appendCodePoint(u, code);
            break;
        case UnicodeCodes::UTF8: {
            // The code's bytes are UTF-8.
            char32_t c = 0;
            // The masks take off the marker bits of UTF-8 and the shifts join the rest: E2 82 AC
            // arrives as 0xE282AC and gives 0x2000 + 0x80 + 0x2C, which is U+20AC.
            if (byteCount == 1) c = code;
            else if (byteCount == 2) c = ((code >> 8) & 0x1F) << 6 | (code & 0x3F);
            else if (byteCount == 3) c = ((code >> 16) & 0x0F) << 12 | ((code >> 8) & 0x3F) << 6 | (code & 0x3F);
            else c = ((code >> 24) & 0x07) << 18 | ((code >> 16) & 0x3F) << 12 | ((code >> 8) & 0x3F) << 6 | (code & 0x3F);
            appendCodePoint(u, c);
            break;
        }
        case UnicodeCodes::None:
            break;
        }
        if (u.empty()) {
            uint32_t cid = cidOf(code, byteCount);
            if (cidToUnicode && cid != 0 && cid < cidToUnicode->size() && (*cidToUnicode)[cid] != 0)
                appendCodePoint(u, horizontalForm((*cidToUnicode)[cid]));
            if (u.empty() && descendant) {
                const QXPDFFontImpl& d = descendant->impl();
                // The descendant has its own mutex for its lazily opened program, taken here while
                // the caller holds the one of the Type0 font. Code that takes both must keep this
                // order, or two threads could block each other.
                std::lock_guard<std::mutex> lock(d.lazyMutex);
                if (const FontProgram* p = d.fontProgram()) {
                    uint32_t gid = cid;
                    // With a CIDToGIDMap the CID is an index into it, and one past its end gives
                    // glyph 0, for which unicodeForGlyph() finds no text. Otherwise the CID itself
                    // is used as the glyph index.
                    if (d.isCIDType2 && !d.cidToGid.empty()) gid = cid < d.cidToGid.size() ? d.cidToGid[cid] : 0;
                    p->unicodeForGlyph(gid, u);
                }
            }
        }
    }
    // Empty results are cached as well. Once the cache is full nothing is evicted, and further
    // codes are worked out again on each call.
    if (unicodeCache.size() < kMaxUnicodeCache) unicodeCache.emplace(key, u);
    return u;
}

void QXPDFFontImpl::buildReverse() const {
    // Builds the map from characters to codes that makeObjectString() uses. emplace keeps the
    // first code given for a character, so the order of the steps below decides which of several
    // codes is written. The caller must hold lazyMutex, which simpleUnicode() needs as well.
    if (reverseBuilt) return;
    reverseBuilt = true;
    auto add = [&](char32_t c, QXPDFCharCode code) { reverse.emplace(c, code); };
    // The map is keyed by one code point, so a code that stands for several, such as a ligature
    // read as "fi", is left out, and so is a lone surrogate. A proper pair is joined into its code
    // point.
    auto single = [](const std::u16string& u, char32_t& c) {
        if (u.size() == 1 && !(u[0] >= 0xD800 && u[0] <= 0xDFFF)) {
            c = u[0];
            return true;
        }
        if (u.size() == 2 && u[0] >= 0xD800 && u[0] <= 0xDBFF && u[1] >= 0xDC00 && u[1] <= 0xDFFF) {
            c = 0x10000 + ((char32_t(u[0]) - 0xD800) << 10) + (char32_t(u[1]) - 0xDC00);
            return true;
        }
        return false;
    };
    if (type != QXPDFFontType::Type0) {
        // Prefer codes in the usual text range.
        for (int c = 32; c < 256; ++c) {
            char32_t ch;
            if (single(simpleUnicode(unsigned(c)), ch)) add(ch, {uint32_t(c), 1});
        }
        for (int c = 0; c < 32; ++c) {
            char32_t ch;
            if (single(simpleUnicode(unsigned(c)), ch)) add(ch, {uint32_t(c), 1});
        }
        return;
    }
    if (toUnicode) {
        toUnicode->forEachUnicode([&](uint32_t code, int bytes, const std::u16string& u) {
            char32_t ch;
            if (single(u, ch)) add(ch, {code, bytes});
        });
    }
    if (unicodeCodes == UnicodeCodes::UCS2 || unicodeCodes == UnicodeCodes::UTF16) return; // computed directly
    // Under an Identity encoding the CID and the two-byte code are the same number, so the table
    // can be turned round directly. With another encoding a CID says nothing about its code. CID 0
    // is skipped, and 0xFFFF is the last that fits two bytes.
    if (cidToUnicode && encoding && encoding->name().rfind("Identity", 0) == 0) {
        const auto& t = *cidToUnicode;
        for (size_t cid = 1; cid < t.size() && cid <= 0xFFFF; ++cid)
            if (t[cid]) add(t[cid], {uint32_t(cid), 2});
    }
}

// ---- QXPDFFontDescriptor -----------------------------------------------------------------

QXPDFFontDescriptor::QXPDFFontDescriptor(const QXPDFObject& dictObject) {
    // Names and numbers are copied out here. The handles for the dictionary and the font file
    // remain tied to the document, so the methods that use them lock it first.
    QPDFObjectHandle d = dictObject.getHandle();
    m_doc = dictObject.getDocData();
    m_dictHandle = d;
    m_fontName = textOf(util::name(util::get(d, "FontName")));
    QPDFObjectHandle family = util::get(d, "FontFamily");
    // The family is accepted as a name or as a string.
    m_fontFamily = textOf(util::isName(family) ? util::name(family) : util::stringBytes(family));
    m_flags = uint32_t(util::integer(util::get(d, "Flags"), 0));
    m_weight = int(util::integer(util::get(d, "FontWeight"), 0));
    m_italicAngle = float(util::number(util::get(d, "ItalicAngle")));
    m_ascent = float(util::number(util::get(d, "Ascent")));
    m_descent = float(util::number(util::get(d, "Descent")));
    m_capHeight = float(util::number(util::get(d, "CapHeight")));
    m_xHeight = float(util::number(util::get(d, "XHeight")));
    m_stemV = float(util::number(util::get(d, "StemV")));
    m_missingWidth = float(util::number(util::get(d, "MissingWidth")));
    util::rect(util::get(d, "FontBBox"), m_bbox);
    // The first of the three keys that holds a stream wins. For FontFile3 the stream's Subtype
    // tells the format, and one that is not recognised gives UnknownFontFile rather than
    // NoFontFile, so baseImpl() still counts the font as embedded and its program can be tried.
    if (util::isStream(util::get(d, "FontFile"))) {
        m_fontFileHandle = util::get(d, "FontFile");
        m_fontFileType = Type1File;
    } else if (util::isStream(util::get(d, "FontFile2"))) {
        m_fontFileHandle = util::get(d, "FontFile2");
        m_fontFileType = TrueTypeFile;
    } else if (util::isStream(util::get(d, "FontFile3"))) {
        m_fontFileHandle = util::get(d, "FontFile3");
        std::string sub = util::name(util::get(m_fontFileHandle, "Subtype"));
        m_fontFileType = sub == "Type1C" ? Type1CFile : sub == "CIDFontType0C" ? CIDType0CFile
                                                    : sub == "OpenType"        ? OpenTypeFile
                                                                               : UnknownFontFile;
    }
}

void QXPDFFontDescriptor::setMetrics(uint32_t flags, float italicAngle, float ascent, float descent,
                                     const QXPDFRect& bbox, int weight, const icu::UnicodeString& fontName,
                                     const icu::UnicodeString& family) {
    m_flags = flags;
    m_italicAngle = italicAngle;
    m_ascent = ascent;
    m_descent = descent;
    m_bbox = bbox;
    m_weight = weight;
    m_fontName = fontName;
    m_fontFamily = family;
}

QXPtr<QXPDFObject> QXPDFFontDescriptor::getFontFile() const {
    // The lock fails once the document is gone, and for a descriptor made by standardDescriptor(),
    // which has none.
    auto d = m_doc.lock();
    if (!d || m_fontFileType == NoFontFile) return nullptr;
    return QXPtr<QXPDFObject>(new QXPDFObject(d, m_fontFileHandle));
}

QXPtr<QXPDFObject> QXPDFFontDescriptor::getQXPDFObject() const {
    auto d = m_doc.lock();
    if (!d || !util::isDict(m_dictHandle)) return nullptr;
    return QXPtr<QXPDFObject>(new QXPDFObject(d, m_dictHandle));
}

bool QXPDFFontDescriptor::getFontFileData(std::string& out) const {
    auto d = m_doc.lock();
    if (!d || m_fontFileType == NoFontFile) return false;
    // Reads at most 64 MiB (64 << 20 bytes), the same bound that FontProgram::load() puts on its
    // input.
    return util::streamData(m_fontFileHandle, out, size_t(64) << 20);
}

// ---- QXPDFFont ---------------------------------------------------------------------------

QXPDFFont::QXPDFFont(std::unique_ptr<QXPDFFontImpl> impl) : m_impl(std::move(impl)) {}
QXPDFFont::~QXPDFFont() = default;
QXPDFSimpleFont::QXPDFSimpleFont(std::unique_ptr<QXPDFFontImpl> impl) : QXPDFFont(std::move(impl)) {}
QXPDFFontType3::QXPDFFontType3(std::unique_ptr<QXPDFFontImpl> impl) : QXPDFSimpleFont(std::move(impl)) {}
QXPDFCIDFont::QXPDFCIDFont(std::unique_ptr<QXPDFFontImpl> impl) : QXPDFFont(std::move(impl)) {}
QXPDFFontType0::QXPDFFontType0(std::unique_ptr<QXPDFFontImpl> impl) : QXPDFFont(std::move(impl)) {}

namespace {

// Fills in what the kinds of font share and leaves type, std14 and encoding to the caller. For a
// Type0 font the descriptor usually sits on the descendant, so create() later takes over that
// one's embedded and symbolic flags.
std::unique_ptr<QXPDFFontImpl> baseImpl(const QXPDFObject& fontDict, const QXPDFName& resourceName) {
    auto f = std::make_unique<QXPDFFontImpl>();
    QPDFObjectHandle d = fontDict.getHandle();
    f->doc = fontDict.getDocData();
    f->dict = d;
    f->resourceName = resourceName;
    f->subtype = QXPDFName(util::name(util::get(d, "Subtype")));
    f->baseFont = util::name(util::get(d, "BaseFont"));
    f->descriptor = makeDescriptor(fontDict.getDocData(), d);
    if (f->descriptor) {
        f->symbolic = f->descriptor->isSymbolic();
        f->fontBBox = f->descriptor->getFontBBox();
        if (f->descriptor->getFontFileType() != QXPDFFontDescriptor::NoFontFile) {
            f->embedded = true;
            // The key has to be the one the descriptor's constructor settled on, as the dictionary
            // may hold more than one. The types not named here were all read from FontFile3.
            f->fontFile = util::get(util::get(d, "FontDescriptor"),
                                    f->descriptor->getFontFileType() == QXPDFFontDescriptor::Type1File      ? "FontFile"
                                    : f->descriptor->getFontFileType() == QXPDFFontDescriptor::TrueTypeFile ? "FontFile2"
                                                                                                            : "FontFile3");
        }
    }
    return f;
}

QXPtr<QXPDFCIDFont> makeCIDFont(const QXPDFObject& cidDict) {
    // Serves both the descendant of a Type0 font and a CID font dictionary passed to create()
    // directly. A Subtype other than CIDFontType2 is treated as CIDFontType0.
    auto f = baseImpl(cidDict, QXPDFName());
    f->type = f->subtype == QXPDFNameEnum::CIDFontType2 ? QXPDFFontType::CIDFontType2 : QXPDFFontType::CIDFontType0;
    f->isCIDType2 = f->type == QXPDFFontType::CIDFontType2;
    readCIDMetrics(*f, cidDict.getHandle());
    return QXPtr<QXPDFCIDFont>(new QXPDFCIDFont(std::move(f)));
}

} // namespace

// Reads the dictionary into an impl and wraps it in the class for its Subtype. An exception from
// the reading code does not reach the caller: it ends in a font of type Unknown, so callers should
// check the type rather than expect null.
QXPtr<QXPDFFont> QXPDFFont::create(const QXPDFObject& fontDict, const QXPDFName& resourceName) {
    try {
        auto f = baseImpl(fontDict, resourceName);
        QPDFObjectHandle d = fontDict.getHandle();
        f->toUnicode = util::isStream(util::get(d, "ToUnicode")) ? readCMap(util::get(d, "ToUnicode")) : nullptr;
        switch (f->subtype.getEnum()) {
        case QXPDFNameEnum::Type0: {
            f->type = QXPDFFontType::Type0;
            QPDFObjectHandle enc = util::get(d, "Encoding");
            f->encoding = readCMap(enc);
            // The other methods need an encoding to split bytes and to find CIDs. Identity-H reads
            // two-byte codes and uses them as CIDs unchanged.
            if (!f->encoding) f->encoding = CMap::predefined("Identity-H");
            f->encodingName = util::isName(enc) ? util::name(enc) : f->encoding->name();
            // The "-V" test on the name keeps the writing direction of a named vertical CMap that
            // could not be loaded and was replaced by Identity-H above.
            f->vertical = f->encoding->isVertical() ||
                          (f->encodingName.size() > 2 && f->encodingName.compare(f->encodingName.size() - 2, 2, "-V") == 0);
            const std::string& en = f->encodingName;
            // A ToUnicode given as the name Identity-H/V says the codes are Unicode themselves.
            QPDFObjectHandle tu = util::get(d, "ToUnicode");
            if (util::isName(tu, "Identity-H") || util::isName(tu, "Identity-V"))
                f->unicodeCodes = QXPDFFontImpl::UnicodeCodes::UCS2;
            if (en.rfind("Uni", 0) == 0) {
                // The hyphens on both sides make the match exact: "UniJIS-UTF16-H" contains
                // "-UTF16-" and is read as UTF-16. A match replaces what the ToUnicode name set
                // above.
                if (en.find("-UCS2-") != std::string::npos) f->unicodeCodes = QXPDFFontImpl::UnicodeCodes::UCS2;
                else if (en.find("-UTF16-") != std::string::npos) f->unicodeCodes = QXPDFFontImpl::UnicodeCodes::UTF16;
                else if (en.find("-UTF32-") != std::string::npos) f->unicodeCodes = QXPDFFontImpl::UnicodeCodes::UTF32;
                else if (en.find("-UTF8-") != std::string::npos) f->unicodeCodes = QXPDFFontImpl::UnicodeCodes::UTF8;
            }
            // Only the first entry is used. Without a dictionary there the font still works, with
            // a width of 1000 for each code.
            QPDFObjectHandle desc = util::at(util::get(d, "DescendantFonts"), 0);
            if (util::isDict(desc)) f->descendant = makeCIDFont(QXPDFObject(fontDict.getDocData(), desc));
            if (f->descendant) {
                const auto& di = f->descendant->impl();
                f->registry = di.registry;
                f->ordering = di.ordering;
                f->supplement = di.supplement;
                if (!f->descriptor) f->descriptor = di.descriptor;
                f->embedded = di.embedded;
                f->symbolic = di.symbolic;
            }
            // The character collection for the CID-to-Unicode table: the descendant's, or the
            // encoding CMap's when the descendant only says Identity (reported as it is).
            std::string registry = f->registry, ordering = f->ordering;
            if ((ordering.empty() || ordering == "Identity") && !f->encoding->ordering().empty() &&
                f->encoding->ordering() != "Identity") {
                registry = f->encoding->registry();
                ordering = f->encoding->ordering();
            }
            // The tables are keyed by collection, for example "Adobe" and "Japan1" as
            // "Adobe-Japan1". For another registry there is no table, and codeUnicode() goes on to
            // the descendant's font program.
            if (registry == "Adobe") f->cidToUnicode = cidtounicode::table("Adobe-" + ordering);
            return QXPtr<QXPDFFont>(new QXPDFFontType0(std::move(f)));
        }
        case QXPDFNameEnum::Type3:
            f->type = QXPDFFontType::Type3;
            readSimple(*f, d);
            return QXPtr<QXPDFFont>(new QXPDFFontType3(std::move(f)));
        case QXPDFNameEnum::CIDFontType0:
        case QXPDFNameEnum::CIDFontType2:
            return makeCIDFont(fontDict);
        default:
            // A Subtype that is missing or not known is read as Type 1.
            f->type = f->subtype == QXPDFNameEnum::TrueType  ? QXPDFFontType::TrueType
                      : f->subtype == QXPDFNameEnum::MMType1 ? QXPDFFontType::MMType1
                                                             : QXPDFFontType::Type1;
            // The standard font is looked up by BaseFont even when the dictionary has a
            // descriptor, because its widths and encoding may still be needed. Its descriptor and
            // symbolic flag fill in only when the font brings none. This must come before
            // readSimple(), which reads std14, symbolic and the descriptor.
            f->std14 = standard14::find(f->baseFont);
            if (f->std14 >= 0 && !f->descriptor) {
                f->descriptor = standardDescriptor(f->std14);
                f->symbolic = standard14::isSymbolic(f->std14);
            }
            readSimple(*f, d);
            return QXPtr<QXPDFFont>(new QXPDFSimpleFont(std::move(f)));
        }
    } catch (std::exception&) {
        // A new impl is used, so nothing half read before the exception shows in the result.
        auto f = std::make_unique<QXPDFFontImpl>();
        f->type = QXPDFFontType::Unknown;
        return QXPtr<QXPDFFont>(new QXPDFSimpleFont(std::move(f)));
    }
}

QXPDFFontType QXPDFFont::getType() const { return m_impl->type; }
QXPDFName QXPDFFont::getSubtype() const { return m_impl->subtype; }

icu::UnicodeString QXPDFFont::getBaseFont() const {
    // A Type 3 font without a BaseFont is reported by its Name entry. That is read from the
    // dictionary at call time, so the name is empty once the document has closed.
    if (m_impl->baseFont.empty() && m_impl->type == QXPDFFontType::Type3) {
        auto d = m_impl->doc.lock();
        if (d) return textOf(util::name(util::get(m_impl->dict, "Name")));
    }
    return textOf(m_impl->baseFont);
}

icu::UnicodeString QXPDFFont::getFontName() const { return textOf(stripSubset(m_impl->baseFont)); }
const QXPDFName& QXPDFFont::getResourceName() const { return m_impl->resourceName; }

icu::UnicodeString QXPDFFont::getStandard14Name() const {
    return m_impl->std14 >= 0 ? icu::UnicodeString::fromUTF8(standard14::name(m_impl->std14)) : icu::UnicodeString();
}

icu::UnicodeString QXPDFFont::getEncodingName() const { return textOf(m_impl->encodingName); }
bool QXPDFFont::isVertical() const { return m_impl->vertical; }
bool QXPDFFont::isSymbolic() const { return m_impl->symbolic; }
bool QXPDFFont::isEmbedded() const { return m_impl->embedded; }
bool QXPDFFont::isMultiByte() const { return m_impl->type == QXPDFFontType::Type0; }
QXPtr<QXPDFFontDescriptor> QXPDFFont::getDescriptor() const { return m_impl->descriptor; }

QXPtr<QXPDFObject> QXPDFFont::getDictionary() const {
    auto d = m_impl->doc.lock();
    if (!d || !util::isDict(m_impl->dict)) return nullptr;
    return QXPtr<QXPDFObject>(new QXPDFObject(d, m_impl->dict));
}

QXPDFObjectIdPair QXPDFFont::getObjectId() const {
    QPDFObjGen og = util::objGen(m_impl->dict);
    return QXPDFObjectIdPair(og.getObj(), og.getGen());
}

// Appends to `out` without clearing it. A Type0 font follows the codespace ranges of its encoding,
// with two bytes for each code if there are none; in other fonts each byte is a code. It must not
// take lazyMutex, because getUnicodeString() calls it with the lock held and std::mutex cannot be
// locked twice by one thread.
void QXPDFFont::splitCodes(std::string_view bytes, std::vector<QXPDFCharCode>& out) const {
    if (m_impl->type == QXPDFFontType::Type0 && m_impl->encoding) {
        m_impl->encoding->splitCodes(bytes, out, 2);
        return;
    }
    out.reserve(out.size() + bytes.size());
    for (unsigned char c : bytes) out.push_back({c, 1});
}

icu::UnicodeString QXPDFFont::getCodeUnicode(uint32_t code) const {
    std::lock_guard<std::mutex> lock(m_impl->lazyMutex);
    std::u16string u;
    if (m_impl->type == QXPDFFontType::Type0) {
        // The number alone does not tell how many bytes the code had, so the length is inferred
        // from the codespace ranges.
        u = m_impl->codeUnicode(code, m_impl->encoding ? m_impl->encoding->codeLength(code) : 2);
    } else if (code < 256) {
        u = m_impl->simpleUnicode(code);
    }
    // U+FFFF stands for a code without text, so the result is not empty even then.
    if (u.empty()) u = u"\xFFFF";
    return icu::UnicodeString(u.data(), int32_t(u.size()));
}

bool QXPDFFont::isUnicodeGuessed(uint32_t code) const {
    if (m_impl->type == QXPDFFontType::Type0 || code > 255) return false;
    std::lock_guard<std::mutex> lock(m_impl->lazyMutex);
    // The flag is set as a by-product of working out the text, so this has to run before the flag
    // is read. Its result is not needed.
    m_impl->simpleUnicode(code);
    return m_impl->unicodeGuessed[code];
}

uint32_t QXPDFFont::getCID(uint32_t code) const {
    if (m_impl->type != QXPDFFontType::Type0) return code;
    return m_impl->cidOf(code, m_impl->encoding ? m_impl->encoding->codeLength(code) : 2);
}

// Returns false only for empty input; true does not mean that each code had text. A code without
// text adds one U+FFFF, which keeps countsPerCode in step with the codes. The counts are UTF-16
// units: a code that reads as "fi" counts 2, and so does a character outside the basic plane.
bool QXPDFFont::getUnicodeString(std::string_view bytes, icu::UnicodeString& out, std::vector<int>* countsPerCode) const {
    out.remove();
    if (countsPerCode) countsPerCode->clear();
    if (bytes.empty()) return false;
    std::lock_guard<std::mutex> lock(m_impl->lazyMutex);
    if (m_impl->type == QXPDFFontType::Type0) {
        std::vector<QXPDFCharCode> codes;
        splitCodes(bytes, codes);
        for (const auto& c : codes) {
            std::u16string u = m_impl->codeUnicode(c.code, c.byteCount);
            if (u.empty()) u = u"\xFFFF";
            out.append(u.data(), int32_t(u.size()));
            if (countsPerCode) countsPerCode->push_back(int(u.size()));
        }
        return true;
    }
    for (unsigned char c : bytes) {
        const std::u16string& u = m_impl->simpleUnicode(c);
        if (u.empty()) {
            out.append(char16_t(0xFFFF));
            if (countsPerCode) countsPerCode->push_back(1);
        } else {
            out.append(u.data(), int32_t(u.size()));
            if (countsPerCode) countsPerCode->push_back(int(u.size()));
        }
    }
    return true;
}

// The meaning of `code` depends on the font: a character code for a Type0 font, a CID for a CID
// font, a single byte otherwise, where values above 255 have the width 0. Widths are in
// thousandths of the font size.
float QXPDFFont::getGlyphWidth(uint32_t code) const {
    if (m_impl->type == QXPDFFontType::Type0) {
        if (!m_impl->descendant) return 1000.0f;
        return m_impl->descendant->impl().cidWidth(getCID(code));
    }
    if (m_impl->type == QXPDFFontType::CIDFontType0 || m_impl->type == QXPDFFontType::CIDFontType2)
        return m_impl->cidWidth(code);
    return code < 256 ? m_impl->widths[code] : 0.0f;
}

void QXPDFFont::getVerticalMetrics(uint32_t code, float& w1, float& vx, float& vy) const {
    if (m_impl->type == QXPDFFontType::Type0 && m_impl->descendant) {
        m_impl->descendant->impl().cidVerticalMetrics(getCID(code), w1, vx, vy);
        return;
    }
    if (m_impl->type == QXPDFFontType::CIDFontType0 || m_impl->type == QXPDFFontType::CIDFontType2) {
        m_impl->cidVerticalMetrics(code, w1, vx, vy);
        return;
    }
    // Other fonts carry no vertical metrics, so fixed values serve: one em downwards, and an
    // origin centred over the glyph at a height of 880.
    w1 = -1000.0f;
    vx = getGlyphWidth(code) / 2.0f;
    vy = 880.0f;
}

float QXPDFFont::getMissingWidth() const {
    if (m_impl->type == QXPDFFontType::Type0) return m_impl->descendant ? m_impl->descendant->impl().defaultWidth : 1000.0f;
    if (m_impl->type == QXPDFFontType::CIDFontType0 || m_impl->type == QXPDFFontType::CIDFontType2)
        return m_impl->defaultWidth;
    return m_impl->missingWidth;
}

// Appends one record for each code to `out` and returns the sum of advances and spacing, in
// thousandths of the font size. Records already in `out` are kept and do not count towards the
// sum.
float QXPDFFont::makeGlyphPosition(std::string_view bytes, float fontSize, float charSpacing, float wordSpacing,
                                   std::vector<QXPDFGlyphPosition>& out) const {
    const bool vertical = m_impl->vertical;
    // Spacing comes in text units and is turned into thousandths of the font size: 0.5 at size 10
    // is 0.5 * 100 = 50. A size that is zero or not finite gives the factor 0, which drops the
    // spacing and avoids the division.
    const float perSize = (fontSize != 0.0f && std::isfinite(fontSize)) ? 1000.0f / fontSize : 0.0f;
    float total = 0.0f;
    auto add = [&](uint32_t code, int byteCount, float width) {
        float sp = charSpacing;
        // Word spacing belongs to the one-byte code 32 only, as PDF defines it; a two-byte 00 20
        // does not get it.
        if (byteCount == 1 && code == 32) sp += wordSpacing;
        QXPDFGlyphPosition g;
        g.code = code;
        g.byteCount = byteCount;
        g.advance = width;
        // Vertical advances are counted as positive downwards, so w1 = -1000 becomes 1000 below,
        // while positive spacing moves up the page. Hence the opposite sign.
        g.spacing = vertical ? -sp * perSize : sp * perSize;
        if (!std::isfinite(g.spacing)) g.spacing = 0.0f;
        total += g.advance + g.spacing;
        out.push_back(g);
    };
    if (m_impl->type == QXPDFFontType::Type0) {
        std::vector<QXPDFCharCode> codes;
        splitCodes(bytes, codes);
        const QXPDFFontImpl* cid = m_impl->descendant ? &m_impl->descendant->impl() : nullptr;
        for (const auto& c : codes) {
            // The byte count found while splitting is passed on here; getCID() would have to infer
            // it from the number.
            uint32_t cidv = m_impl->cidOf(c.code, c.byteCount);
            float w;
            if (vertical) {
                float w1 = -1000.0f, vx = 0, vy = 0;
                if (cid) cid->cidVerticalMetrics(cidv, w1, vx, vy);
                w = -w1;
            } else {
                w = cid ? cid->cidWidth(cidv) : 1000.0f;
            }
            add(c.code, c.byteCount, w);
        }
        return total;
    }
    out.reserve(out.size() + bytes.size());
    for (unsigned char c : bytes) add(c, 1, m_impl->widths[c]);
    return total;
}

// Encodes text into the font's codes. A character without a code is left out and makes the result
// false, while the rest is still written, so `bytes` is usable but incomplete then. Known codes
// from the reverse map come first, and codes computed from the Unicode value serve only Type0
// fonts whose codes are UCS-2 or UTF-16.
bool QXPDFFont::makeObjectString(const icu::UnicodeString& text, std::string& bytes) const {
    bytes.clear();
    std::lock_guard<std::mutex> lock(m_impl->lazyMutex);
    m_impl->buildReverse();
    bool ok = true;
    for (int32_t i = 0; i < text.length();) {
        UChar32 c = text.char32At(i);
        // Steps by whole code points, two units for a surrogate pair, because the reverse map is
        // keyed by code point.
        i += U16_LENGTH(c);
        QXPDFCharCode code{0, 0};
        auto it = m_impl->reverse.find(char32_t(c));
        if (it != m_impl->reverse.end()) {
            code = it->second;
        } else if (m_impl->type == QXPDFFontType::Type0 && m_impl->unicodeCodes == QXPDFFontImpl::UnicodeCodes::UCS2 && c <= 0xFFFF) {
            code = {uint32_t(c), 2};
        } else if (m_impl->type == QXPDFFontType::Type0 && m_impl->unicodeCodes == QXPDFFontImpl::UnicodeCodes::UTF16) {
            // A character beyond U+FFFF becomes a surrogate pair packed into one four-byte code,
            // the reverse of the UTF-16 case in codeUnicode(): U+1F600 gives 0xD83DDE00.
            if (c <= 0xFFFF) code = {uint32_t(c), 2};
            else code = {((0xD800u + ((uint32_t(c) - 0x10000) >> 10)) << 16) | (0xDC00u + ((uint32_t(c) - 0x10000) & 0x3FF)), 4};
        } else {
            ok = false;
            continue;
        }
        // Codes are written high byte first: code 0x41 with two bytes adds 00 41, with one byte
        // just 41.
        for (int k = code.byteCount - 1; k >= 0; --k) bytes += char((code.code >> (8 * k)) & 0xFF);
    }
    return ok;
}

QXTransMatrix QXPDFFont::getFontMatrix() const { return m_impl->fontMatrix; }
QXPDFRect QXPDFFont::getFontBBox() const { return m_impl->fontBBox; }

bool QXPDFFont::getCIDSystemInfo(icu::UnicodeString& registry, icu::UnicodeString& ordering, int& supplement) const {
    // One of the two is enough to count as present, so either string may come back empty. When
    // both are empty the outputs are left untouched.
    if (m_impl->registry.empty() && m_impl->ordering.empty()) return false;
    registry = textOf(m_impl->registry);
    ordering = textOf(m_impl->ordering);
    supplement = m_impl->supplement;
    return true;
}

int QXPDFSimpleFont::getFirstChar() const { return m_impl->firstChar; }
int QXPDFSimpleFont::getLastChar() const { return m_impl->lastChar; }
void QXPDFSimpleFont::getWidths(std::vector<float>& out) const { out.assign(m_impl->widths.begin(), m_impl->widths.end()); }
// Gives the name in force for the code, which may come from the base encoding as well as from
// Differences. Empty when the code has none.
std::string QXPDFSimpleFont::getDifferenceName(uint32_t code) const { return code < 256 ? m_impl->glyphNames[code] : std::string(); }

// Goes from the code to its glyph name and from there to the stream in CharProcs. The result is
// null when the code has no name, the name has no stream, or the document is gone.
QXPtr<QXPDFObject> QXPDFFontType3::getCharProc(uint32_t code) const {
    auto d = m_impl->doc.lock();
    if (!d || code > 255 || m_impl->glyphNames[code].empty()) return nullptr;
    QPDFObjectHandle proc = util::get(m_impl->charProcs, m_impl->glyphNames[code]);
    if (!util::isStream(proc)) return nullptr;
    return QXPtr<QXPDFObject>(new QXPDFObject(d, proc));
}

QXPtr<QXPDFObject> QXPDFFontType3::getResources() const {
    auto d = m_impl->doc.lock();
    if (!d || !util::isDict(m_impl->resources)) return nullptr;
    return QXPtr<QXPDFObject>(new QXPDFObject(d, m_impl->resources));
}

float QXPDFCIDFont::getDefaultWidth() const { return m_impl->defaultWidth; }

QXPtr<QXPDFCIDFont> QXPDFFontType0::getDescendantFont() const { return m_impl->descendant; }
icu::UnicodeString QXPDFFontType0::getCMapName() const {
    return textOf(m_impl->encoding ? m_impl->encoding->name() : std::string());
}

} // namespace QXPDFNS
