// The glyphs text shows, against the font that draws them: the widths of the font dictionary
// agree with the embedded program's (Type 3: with the glyph procedure's d0/d1), and at levels 2
// and 3 no code selects .notdef. Each (font, code) is judged once per run.
#include <cmath>
#include <cstdlib>

#include <qpdf/QPDFObjectHandle.hh>

#include "FontProgramGlyphs.h"
#include "QXPDFFixdUpPDF.h"
#include "WalkUtil.h"
#include "qxpdf/QXPDFFont.h"
#include "qxpdf/QXPDFQPDF.h"
#include "quillet/QXPDFEditFont.h"
#include "quillet/QXPDFEditTextItem.h"
#include "quillet/QXPDFEditTextState.h"

namespace QXPDFFixUpNS {

using namespace QXPDFEditNS;
using QXPDFNS::QXPDFFontType;

namespace {

// Widths may differ by rounding.
constexpr double kWidthTolerance = 1.0;

// The embedded program of a font dictionary's descriptor.
bool programOf(const QXPDFObject* fontDict, std::string& out) {
    QXPtr<QXPDFObject> descriptor = entryOf(fontDict, "FontDescriptor");
    // The first key that holds a stream settles the answer: if its data cannot be read or is
    // empty, the remaining keys are not tried.
    for (const char* key : {"FontFile", "FontFile2", "FontFile3"}) {
        QXPtr<QXPDFObject> file = entryOf(descriptor.get(), key);
        if (file && file->isStream()) return file->getStreamData(out) && !out.empty();
    }
    return false;
}

// The horizontal advance a Type 3 glyph procedure sets with d0 or d1, its first operator.
bool type3Advance(const QXPDFObject* proc, double& width) {
    std::string data;
    if (!proc || !proc->getStreamData(data)) return false;
    std::vector<double> numbers;
    size_t i = 0;
    // d1 takes six operands, so a seventh number ends the loop and the procedure counts as having
    // no advance.
    while (i < data.size() && numbers.size() <= 6) {
        while (i < data.size() && std::isspace(static_cast<unsigned char>(data[i]))) ++i;
        size_t j = i;
        while (j < data.size() && !std::isspace(static_cast<unsigned char>(data[j]))) ++j;
        if (j == i) break;
        const std::string token = data.substr(i, j - i);
        i = j;
        char* end = nullptr;
        const double v = std::strtod(token.c_str(), &end);
        // A token is a number only if strtod consumes it whole; "d0" stops at its first letter and
        // falls through to the operator test.
        if (end && *end == '\0') {
            numbers.push_back(v);
            continue;
        }
        // Both operators put the horizontal advance first: "500 0 d0" and "500 0 10 -20 480 700
        // d1" each give 500.
        if ((token == "d0" && numbers.size() == 2) || (token == "d1" && numbers.size() == 6)) {
            width = numbers[0];
            return true;
        }
        return false;
    }
    return false;
}

// The raw /Widths entry of a simple font's code; false outside FirstChar..LastChar.
bool dictionaryWidth(const QXPDFObject* fontDict, unsigned code, double& width) {
    QPDFObjectHandle dict = fontDict->getHandle();
    QPDFObjectHandle first = dict.getKey("/FirstChar"), widths = dict.getKey("/Widths");
    if (!first.isInteger() || !widths.isArray()) return false;
    // The subtraction is done in signed 64 bits, so a code below FirstChar gives a negative index
    // instead of wrapping. With FirstChar 32, code 65 reads entry 33.
    const long long index = (long long)code - first.getIntValue();
    if (index < 0 || index >= widths.getArrayNItems()) return false;
    QPDFObjectHandle w = widths.getArrayItem(int(index));
    if (!w.isNumber()) return false;
    width = w.getNumericValue();
    return true;
}

// The CIDToGIDMap of a CIDFontType2 as a table (empty: identity or none).
std::vector<unsigned> cidToGidOf(const QXPDFObject* cidFont) {
    std::vector<unsigned> map;
    QXPtr<QXPDFObject> m = entryOf(cidFont, "CIDToGIDMap");
    std::string bytes;
    if (!m || !m->isStream() || !m->getStreamData(bytes)) return map;
    map.reserve(bytes.size() / 2);
    // Each entry is two bytes, high byte first, so 01 2C maps to glyph 300. An odd last byte is
    // ignored.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        map.push_back((unsigned(static_cast<unsigned char>(bytes[i])) << 8) | static_cast<unsigned char>(bytes[i + 1]));
    // An empty table would be taken as identity by cidGlyph(). A single zero entry keeps a stream
    // without entries distinct: every CID above 0 then lies past its end and is .notdef.
    if (map.empty()) map.push_back(0);
    return map;
}

} // namespace

// Returns a pointer that the caller does not own. Programs are kept by the font's object number,
// and a null result is kept too, so a font without a readable program is not tried again. Direct
// dictionaries all have number 0 and cannot be told apart, so they are loaded on each call and
// held in orphanPrograms to keep the pointer valid.
FontProgramGlyphs* QXPDFFixdUpPDF::fontProgramOf(const QXPDFObject* fontDict) {
    const int32_t number = fontDict->getObjectId().objectNumber;
    auto it = fontPrograms.find(number);
    if (it != fontPrograms.end() && number != 0) return it->second.get();
    std::string program;
    std::unique_ptr<FontProgramGlyphs> glyphs;
    if (programOf(fontDict, program)) glyphs = FontProgramGlyphs::load(std::move(program));
    FontProgramGlyphs* out = glyphs.get();
    if (number != 0) fontPrograms[number] = std::move(glyphs);
    else orphanPrograms.push_back(std::move(glyphs));
    return out;
}

// Splits the item's text into codes, asks the embedded program about each one not yet judged, and
// compares the answer with the dictionary's width. Type 3 fonts have no program, so their glyph
// procedures are read instead.
void QXPDFFixdUpPDF::checkGlyphs(QXPDFEditFont* font, QXPDFEditTextItem* item) {
    QXPDFNS::QXPDFFont* f = font->getQXPDFFont();
    QXPtr<QXPDFObject> dict = f ? f->getDictionary() : nullptr;
    if (!dict) return;
    QXPtr<QXPDFEditTextState> state = item->getTextState();
    // Render mode 3 neither fills nor strokes the text. Width differences are then ignored, while
    // the .notdef rule in judge still applies.
    const bool invisible = state && state->getRenderMode() == 3;
    const bool notdefRule = !isLevel1();
    const int32_t fontNumber = dict->getObjectId().objectNumber;
    // An unknown glyph raises nothing, and a .notdef glyph is never compared by width. With the
    // tolerance of 1, a dictionary width of 500 passes against 500.6 but not against 502.
    auto judge = [&](const FontProgramGlyphs::Glyph& g, bool hasWidth, double width) {
        if (!g.known) return;
        if (g.notdef) {
            if (notdefRule) addError(280);
        } else if (hasWidth && !invisible && std::fabs(width - g.width) > kWidthTolerance) {
            addError(279);
        }
    };
    // insert() reports whether the pair was new. A direct font has no number to key on, so its
    // codes are judged at every occurrence.
    auto firstTime = [&](uint32_t code) {
        return fontNumber == 0 || checkedGlyphCodes.insert({fontNumber, code}).second;
    };
    const std::string shown = item->getString();
    switch (f->getType()) {
    case QXPDFFontType::Type0: {
        QXPtr<QXPDFNS::QXPDFFontType0> type0 = QXPtr<QXPDFNS::QXPDFFont>(f);
        QXPtr<QXPDFNS::QXPDFCIDFont> descendant = type0 ? type0->getDescendantFont() : nullptr;
        QXPtr<QXPDFObject> cidDict = descendant ? descendant->getDictionary() : nullptr;
        if (!cidDict) return;
        std::vector<QXPDFNS::QXPDFCharCode> codes;
        f->splitCodes(shown, codes);
        FontProgramGlyphs* program = nullptr;
        std::vector<unsigned> cidToGid;
        bool prepared = false;
        for (const auto& c : codes) {
            if (!firstTime(c.code)) continue;
            // The program is fetched only when the first unjudged code turns up, so text made of
            // codes already seen never loads it.
            if (!prepared) {
                prepared = true;
                program = fontProgramOf(cidDict.get());
                if (nameOf(cidDict.get(), "Subtype") == "CIDFontType2") cidToGid = cidToGidOf(cidDict.get());
            }
            if (!program) return;
            judge(program->cidGlyph(f->getCID(c.code), cidToGid), true, f->getGlyphWidth(c.code));
        }
        break;
    }
    case QXPDFFontType::Type1:
    case QXPDFFontType::MMType1:
    case QXPDFFontType::TrueType: {
        QXPtr<QXPDFNS::QXPDFSimpleFont> simple = QXPtr<QXPDFNS::QXPDFFont>(f);
        if (!simple) return;
        FontProgramGlyphs* program = nullptr;
        bool prepared = false;
        const bool trueType = f->getType() == QXPDFFontType::TrueType;
        for (unsigned char code : shown) {
            if (!firstTime(code)) continue;
            if (!prepared) {
                prepared = true;
                program = fontProgramOf(dict.get());
            }
            if (!program) return;
            double width = 0;
            // A code without a /Widths entry skips the width comparison but can still be reported
            // as .notdef.
            const bool hasWidth = dictionaryWidth(dict.get(), code, width);
            FontProgramGlyphs::Glyph g;
            if (trueType) {
                const icu::UnicodeString text = f->getCodeUnicode(code);
                const UChar32 u = text.length() > 0 ? text.char32At(0) : 0;
                // Only the first code point of the text is used. Both empty text and U+FFFF become
                // 0, which tells trueTypeGlyph() to skip the Unicode cmap.
                g = program->trueTypeGlyph(code, u == 0xFFFF ? 0 : char32_t(u));
            } else {
                const bool builtIn = f->getEncodingName() == icu::UnicodeString(u"BuiltIn");
                g = program->namedGlyph(code, simple->getDifferenceName(code), builtIn);
            }
            judge(g, hasWidth, width);
        }
        break;
    }
    case QXPDFFontType::Type3: {
        QXPtr<QXPDFNS::QXPDFFontType3> type3 = QXPtr<QXPDFNS::QXPDFFont>(f);
        // Only widths are checked for Type 3, so invisible text leaves nothing to do. Returning
        // before firstTime() leaves its codes unmarked, and a later visible use is still judged.
        if (!type3 || invisible) return;
        for (unsigned char code : shown) {
            if (!firstTime(code)) continue;
            double width = 0, advance = 0;
            if (!dictionaryWidth(dict.get(), code, width)) continue;
            QXPtr<QXPDFObject> proc = type3->getCharProc(code);
            // Both numbers are in the font's glyph space, so they are compared without scaling. A
            // procedure whose advance cannot be read raises nothing.
            if (type3Advance(proc.get(), advance) && std::fabs(width - advance) > kWidthTolerance) addError(279);
        }
        break;
    }
    default: break;
    }
}

} // namespace QXPDFFixUpNS
