// The fonts of shown text: embedding and encoding of simple fonts, Type 3 glyph procedures,
// Japanese Microsoft font names, composite fonts (CIDToGIDMap, CMap, CIDSet) and Type 1
// CharSets.
#include <cctype>
#include <cstdlib>
#include <string>
#include <unordered_set>

#include <unicode/unistr.h>

#include "CIDSetBuilder.h"
#include "ContentContext.h"
#include "LevelClasses.h"
#include "StreamUtil.h"
#include "WalkUtil.h"
#include "qxpdf/QXPDFFont.h"
#include "quillet/QXPDFEditFont.h"
#include "quillet/QXPDFEditPage.h"
#include "quillet/QXPDFEditTextItem.h"
#include "quillet/QXPDFEditTextState.h"

namespace QXPDFFixUpNS {

using namespace QXPDFEditNS;
using QXPDFNS::QXPDFFontType;
using QXPDFNS::QXPDFName;

namespace {

// Judges the font behind a piece of shown text, and in fix mode repairs part of what it finds in
// the font's dictionaries. checkTextFont is the entry: it branches on the font type, walks Type 3
// glyph procedures itself and hands Type 0 and Type 1 fonts to virtual checks that each PDF/A
// level refines. Problems go to addError as numbers; a repair replaces the finding where one can
// be made. Since the same font returns with many text items, the worker keeps sets and caches
// keyed by object number. In most of them number 0, a direct object, is not trusted as a key, and
// the work is done again.
int renderModeOf(QXPDFEditTextItem* item) {
    QXPtr<QXPDFEditTextState> state = item->getTextState();
    return state ? state->getRenderMode() : 0;
}

// The font dictionary's /FontDescriptor (no built-in stand-in); null when absent.
QXPtr<QXPDFObject> rawDescriptor(const QXPDFObject* fontDict) {
    QXPtr<QXPDFObject> d = entryOf(fontDict, "FontDescriptor");
    return d && d->isDictionary() && !d->isStream() ? d : nullptr;
}

// Needs an actual stream under one of the three keys; a key that holds something else does not
// count as embedding.
bool hasFontFile(const QXPDFObject* descriptor) {
    for (const char* key : {"FontFile", "FontFile2", "FontFile3"}) {
        QXPtr<QXPDFObject> f = entryOf(descriptor, key);
        if (f && f->isStream()) return true;
    }
    return false;
}

// A missing entry and one that is not a string both give an empty string, so callers cannot tell
// these from an empty value.
std::string stringOf(const QXPDFObject* dict, const char* key) {
    QXPtr<QXPDFObject> v = entryOf(dict, key);
    return v && v->isString() ? v->getStringBytes() : std::string();
}

// Registry, ordering and supplement of a /CIDSystemInfo dictionary.
struct CharCollection {
    std::string registry, ordering;
    // Stays -1 when no integer is given, which is below any valid supplement, so a CMap without
    // one never exceeds its font in the supplement comparison.
    long long supplement = -1;
    bool present = false;
};

// A missing CIDSystemInfo leaves `present` false. With the dictionary there, `present` is true
// even if its entries are missing, and those keep their defaults: empty strings and -1.
CharCollection collectionOf(const QXPDFObject* dict) {
    CharCollection c;
    QXPtr<QXPDFObject> info = entryOf(dict, "CIDSystemInfo");
    if (!info || !info->isDictionary()) return c;
    c.present = true;
    c.registry = stringOf(info.get(), "Registry");
    c.ordering = stringOf(info.get(), "Ordering");
    QXPtr<QXPDFObject> s = info->getKey(QXPDFName("Supplement"));
    if (s && s->isInteger()) c.supplement = s->getInteger();
    return c;
}

// Built on the first call and shared afterwards. The match is exact, so case and the -H or -V
// ending count. Only QXPDFFixdUpPDFA_2 consults the list; QXPDFFixdUpPDFA_1 accepts no more than
// the two Identity names.
const std::unordered_set<std::string>& predefinedCMaps() {
    static const std::unordered_set<std::string> names = {
        "83pv-RKSJ-H", "90ms-RKSJ-H", "90ms-RKSJ-V", "90msp-RKSJ-H", "90msp-RKSJ-V", "90pv-RKSJ-H",
        "Add-RKSJ-H", "Add-RKSJ-V", "B5pc-H", "B5pc-V", "CNS-EUC-H", "CNS-EUC-V", "ETen-B5-H", "ETen-B5-V",
        "ETenms-B5-H", "ETenms-B5-V", "EUC-H", "EUC-V", "Ext-RKSJ-H", "Ext-RKSJ-V", "GB-EUC-H", "GB-EUC-V",
        "GBK-EUC-H", "GBK-EUC-V", "GBK2K-H", "GBK2K-V", "GBKp-EUC-H", "GBKp-EUC-V", "GBpc-EUC-H", "GBpc-EUC-V",
        "H", "HKscs-B5-H", "HKscs-B5-V", "Identity-H", "Identity-V", "KSC-EUC-H", "KSC-EUC-V", "KSCms-UHC-H",
        "KSCms-UHC-HW-H", "KSCms-UHC-HW-V", "KSCms-UHC-V", "KSCpc-EUC-H", "KSCpc-EUC-V", "UniCNS-UCS2-H",
        "UniCNS-UCS2-V", "UniCNS-UTF16-H", "UniCNS-UTF16-V", "UniGB-UCS2-H", "UniGB-UCS2-V", "UniGB-UTF16-H",
        "UniGB-UTF16-V", "UniJIS-UCS2-H", "UniJIS-UCS2-HW-H", "UniJIS-UCS2-HW-V", "UniJIS-UCS2-V",
        "UniJIS-UTF16-H", "UniJIS-UTF16-V", "UniKS-UCS2-H", "UniKS-UCS2-V", "UniKS-UTF16-H", "UniKS-UTF16-V",
        "V"};
    return names;
}

// A name's bytes as text: UTF-8 when they are, else Shift-JIS.
icu::UnicodeString nameAsText(const std::string& bytes) {
    icu::UnicodeString u = icu::UnicodeString::fromUTF8(bytes);
    // ICU puts U+FFFD in place of malformed UTF-8, so finding none means the bytes were UTF-8. The
    // Shift-JIS bytes 82 6C, for example, cannot start a UTF-8 character and take the second path.
    if (u.indexOf(char16_t(0xFFFD)) < 0) return u;
    return icu::UnicodeString(bytes.data(), int32_t(bytes.size()), "Shift_JIS");
}

// The glyph names of a /CharSet string ("/a/b/c").
std::unordered_set<std::string> parseCharSet(const std::string& s) {
    std::unordered_set<std::string> out;
    size_t i = 0;
    while (i < s.size()) {
        if (s[i] != '/') {
            ++i;
            continue;
        }
        // Reads from the slash to the next slash or white space: "/A/B /space" gives A, B and
        // space. Two slashes in a row give an empty name, which is not stored. Since j is at least
        // i + 1, the outer loop always moves on.
        size_t j = i + 1;
        while (j < s.size() && s[j] != '/' && s[j] != ' ' && s[j] != '\n' && s[j] != '\r' && s[j] != '\t') ++j;
        if (j > i + 1) out.insert(s.substr(i + 1, j - i - 1));
        i = j;
    }
    return out;
}

// The descendant CIDFont of a Type 0 font item, or null.
QXPtr<QXPDFNS::QXPDFCIDFont> descendantOf(QXPDFEditFont* font) {
    QXPtr<QXPDFNS::QXPDFFontType0> type0 = QXPtr<QXPDFNS::QXPDFFont>(font->getQXPDFFont());
    return type0 ? type0->getDescendantFont() : nullptr;
}

// A CIDSet built from the CIDFont's own program or CIDToGIDMap; false when none can be.
bool buildCIDSet(const QXPDFObject* cidFont, std::string& out) {
    QXPtr<QXPDFObject> descriptor = rawDescriptor(cidFont);
    const std::string subtype = nameOf(cidFont, "Subtype");
    std::string program;
    // Only FontFile3 is read for this subtype, as CFF data. A program under another key gives
    // false, even though hasFontFile counts it as embedded.
    if (subtype == "CIDFontType0") {
        QXPtr<QXPDFObject> file = entryOf(descriptor.get(), "FontFile3");
        return file && file->isStream() && file->getStreamData(program) && makeCIDSetFromCFF(program, out);
    }
    if (subtype == "CIDFontType2") {
        QXPtr<QXPDFObject> map = entryOf(cidFont, "CIDToGIDMap");
        // A map stream decides the set by itself, without the font program. A CIDFontType2 with no
        // CIDToGIDMap at all falls through to false, so a caller that wants a set must have the
        // map written first.
        if (map && map->isStream()) {
            std::string bytes;
            if (!map->getStreamData(bytes)) return false;
            out = makeCIDSetFromMap(bytes);
            return true;
        }
        if (map && map->isName() && map->getPDFName().getText() == "Identity") {
            QXPtr<QXPDFObject> file = entryOf(descriptor.get(), "FontFile2");
            return file && file->isStream() && file->getStreamData(program) && makeCIDSetFromTrueType(program, out);
        }
    }
    return false;
}

} // namespace

// Works on part of the name, so a style suffix such as ",Bold" after the matched part survives.
// The first row that changes the text ends the search; when none does, `name` is left as it was
// and the result is false.
bool QXPDFFixdUpPDF::replaceJapaneseFontName(icu::UnicodeString& name) {
    static const char* const kNames[][2] = {
        {"\xEF\xBC\xAD\xEF\xBC\xB3\xEF\xBC\xB0\xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF", "MS-PGothic"},
        {"\xEF\xBC\xAD\xEF\xBC\xB3\xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF", "MS-Gothic"},
        {"\xEF\xBC\xAD\xEF\xBC\xB3\xEF\xBC\xB0\xE6\x98\x8E\xE6\x9C\x9D", "MS-PMincho"},
        {"\xEF\xBC\xAD\xEF\xBC\xB3\xE6\x98\x8E\xE6\x9C\x9D", "MS-Mincho"},
    };
    for (const auto& row : kNames) {
        icu::UnicodeString copy = name;
        copy.findAndReplace(icu::UnicodeString::fromUTF8(row[0]), icu::UnicodeString::fromUTF8(row[1]));
        if (copy != name) {
            name = copy;
            return true;
        }
    }
    return false;
}

// Writes only when a table row matched, so any other name keeps its original bytes, even one that
// is not UTF-8. It changes the dictionary without asking for fixMode; the callers must test that
// first.
void QXPDFFixdUpPDF::renameJapaneseFont(QXPDFObject* dictionary, const char* key) {
    QXPtr<QXPDFObject> value = entryOf(dictionary, key);
    if (!value || !value->isName()) return;
    icu::UnicodeString text = nameAsText(value->getPDFName().getText());
    if (!replaceJapaneseFontName(text)) return;
    std::string utf8;
    text.toUTF8String(utf8);
    dictionary->setKey(QXPDFName(key), *QXPDFObject::newName(QXPDFName(utf8)));
}

// Returns nonzero only when walking a Type 3 glyph procedure does, and passes that value straight
// up. A font object that could not be made is still marked as used, under its resource name.
int QXPDFFixdUpPDF::checkTextFont(QXPDFEditPage* page, QXPDFEditFont* font, QXPDFEditTextItem* item,
                                  ContentContext* context) {
    QXPDFNS::QXPDFFont* f = font->getQXPDFFont();
    const std::string resourceName = nameText(font->getResourceName());
    if (!f) {
        context->markUsed(ResourceCategory::Font, resourceName);
        return 0;
    }
    QXPtr<QXPDFObject> dict = f->getDictionary();
    const int mode = renderModeOf(item);
    checkGlyphs(font, item);
    switch (f->getType()) {
    case QXPDFFontType::MMType1: {
        QXPtr<QXPDFNS::QXPDFFontDescriptor> d = f->getDescriptor();
        // Mode 3 is invisible text in PDF, which needs no embedded program, so it is let off here
        // as in the other embedding checks. A font without a descriptor gives no finding at this
        // point.
        if (d && !d->getFontFile() && mode != 3) addError(258);
        break;
    }
    case QXPDFFontType::TrueType: {
        if (fixMode && dict) renameJapaneseFont(dict.get(), "BaseFont");
        QXPtr<QXPDFNS::QXPDFFontDescriptor> d = f->getDescriptor();
        if (d && !d->getFontFile() && mode != 3) addError(256);
        QXPtr<QXPDFObject> raw = rawDescriptor(dict.get());
        QXPtr<QXPDFObject> flags = entryOf(raw.get(), "Flags");
        // Bit value 4 is the Symbolic flag of the descriptor. Flags 34 (32 + 2) has it clear, so
        // the font must name one of the two encodings below; flags 4 has it set, so any Encoding
        // entry gives 274. Without a descriptor or flags the font counts as not symbolic.
        const bool symbolic = raw && flags && (flags->getInteger() & 4) != 0;
        QXPtr<QXPDFObject> encoding = entryOf(dict.get(), "Encoding");
        if (symbolic) {
            if (encoding) addError(274);
        } else {
            // Stays empty when there is no encoding, and that gives 273 just like a wrong name.
            // For an encoding dictionary it is the BaseEncoding that counts, whatever differences
            // are listed.
            std::string name;
            if (encoding && encoding->isName()) name = encoding->getPDFName().getText();
            else if (encoding && encoding->isDictionary()) name = nameOf(encoding.get(), "BaseEncoding");
            if (name != "MacRomanEncoding" && name != "WinAnsiEncoding") addError(273);
        }
        break;
    }
    case QXPDFFontType::Type0:
        // The font's name stands in up to three places: this BaseFont, the descendant's BaseFont
        // and the descriptor's FontName. This line handles the first and checkType0Font the other
        // two; changing only some would leave them disagreeing.
        if (fixMode && dict) renameJapaneseFont(dict.get(), "BaseFont");
        checkType0Font(font, item);
        break;
    case QXPDFFontType::Type1: checkType1Font(font, item); break;
    case QXPDFFontType::Type3: {
        QXPtr<QXPDFNS::QXPDFFontType3> type3 = QXPtr<QXPDFNS::QXPDFFont>(f);
        if (!type3 || !dict) break;
        const int32_t fontNumber = dict->getObjectId().objectNumber;
        // Each byte of the string selects one glyph by its name in the encoding differences; bytes
        // without a name are passed over. The pair of font number and glyph name keeps a procedure
        // from being walked again for every later text item.
        for (unsigned char byte : item->getString()) {
            const std::string glyph = type3->getDifferenceName(byte);
            if (glyph.empty()) continue;
            if (checkedGlyphNames.count({fontNumber, glyph})) continue;
            QXPtr<QXPDFObject> resources = dict->getKey(QXPDFName("Resources"));
            // A fix run adds an empty dictionary and reads it back, so that the glyph's content
            // works on the one now in the font. Otherwise 257 is recorded and the walk goes on
            // with null resources, still having those of the surrounding content as inherited
            // ones.
            if (!resources || !resources->isDictionary()) {
                if (fixMode) {
                    dict->setKey(QXPDFName("Resources"), *QXPDFObject::newDictionary());
                    resources = dict->getKey(QXPDFName("Resources"));
                } else {
                    addError(257);
                    resources = nullptr;
                }
            }
            QXPtr<QXPDFObject> procs = dict->getKey(QXPDFName("CharProcs"));
            QXPtr<QXPDFObject> proc = procs && procs->isDictionary() ? procs->getKey(QXPDFName(glyph)) : nullptr;
            // Marked before the walk, so that a glyph that shows itself is not walked again.
            checkedGlyphNames.insert({fontNumber, glyph});
            if (proc && proc->isStream()) {
                ContentContext inner;
                inner.kind = ContentKind::Glyph;
                inner.inheritedResources = context->resources;
                inner.ownerDictionary = proc->getStreamDictionary();
                inner.resources = resources;
                if (int r = walkStreamContent(page, proc.get(), &inner, false)) return r;
            }
        }
        break;
    }
    default: break;
    }
    context->markUsed(ResourceCategory::Font, resourceName);
    return 0;
}

// ---- composite fonts ----

int QXPDFFixdUpPDF::checkType0Font(QXPDFEditFont* font, QXPDFEditTextItem* item) {
    QXPtr<QXPDFNS::QXPDFCIDFont> descendant = descendantOf(font);
    QXPtr<QXPDFObject> d = descendant ? descendant->getDictionary() : nullptr;
    if (!d) return 0;
    QXPtr<QXPDFObject> descriptor = rawDescriptor(d.get());
    if (fixMode) {
        renameJapaneseFont(d.get(), "BaseFont");
        if (descriptor) renameJapaneseFont(descriptor.get(), "FontName");
    }
    checkCMapWMode(font);
    if (!descriptor) return 0;
    const int mode = renderModeOf(item);
    const bool embedded = hasFontFile(descriptor.get());
    const std::string subtype = nameOf(d.get(), "Subtype");
    // The map is asked for only when the TrueType program is embedded and the text visible. An
    // existing map must be a stream or the name Identity; anything else gives 262 and is not
    // repaired.
    if (embedded && subtype == "CIDFontType2" && mode != 3) {
        QXPtr<QXPDFObject> map = d->getKey(QXPDFName("CIDToGIDMap"));
        if (map) {
            if (!(map->isStream() || (map->isName() && map->getPDFName().getText() == "Identity"))) addError(262);
        } else {
            QXPDFNS::QXPDFFont* type0 = font->getQXPDFFont();
            const std::string encoding = nameOf(type0->getDictionary().get(), "Encoding");
            const CharCollection c = collectionOf(d.get());
            // Identity is also what PDF assumes when the entry is missing, so with an Identity
            // encoding and the Adobe-Identity-0 collection writing it changes no glyph. For any
            // other collection the right map cannot be known from here, and 261 stays even in a
            // fix run.
            if (fixMode && (encoding == "Identity-H" || encoding == "Identity-V") && c.registry == "Adobe" &&
                c.ordering == "Identity" && c.supplement == 0)
                d->setKey(QXPDFName("CIDToGIDMap"), *QXPDFObject::newName(QXPDFName("Identity")));
            else
                addError(261);
        }
    }
    if (!embedded && mode != 3) {
        if (subtype == "CIDFontType0") addError(259);
        else if (subtype == "CIDFontType2") addError(260);
    }
    return 0;
}

// Compares the writing mode in the CMap's stream dictionary with the one its program sets. A
// dictionary without WMode counts as 0, so a program with "/WMode 1 def" and no dictionary entry
// gives 268.
void QXPDFFixdUpPDF::checkCMapWMode(QXPDFEditFont* font) {
    QXPDFNS::QXPDFFont* type0 = font->getQXPDFFont();
    QXPtr<QXPDFObject> cmap = type0 ? entryOf(type0->getDictionary().get(), "Encoding") : nullptr;
    if (!cmap || !cmap->isStream()) return;
    const int32_t number = cmap->getObjectId().objectNumber;
    // Each numbered CMap is judged once per worker, however many fonts share it.
    if (number != 0 && !checkedCMaps.insert(number).second) return;
    QXPtr<QXPDFObject> dictMode = entryOf(cmap.get(), "WMode");
    const long long declared = dictMode && dictMode->isInteger() ? dictMode->getInteger() : 0;
    // The program's "/WMode n def" (0 when it sets none).
    std::string program;
    if (!cmap->getStreamData(program)) return;
    long long defined = 0;
    const size_t at = program.find("/WMode");
    if (at != std::string::npos) {
        // Skips the six characters of "/WMode". If no digit follows the white space, the value
        // cannot be read and the check ends without a finding.
        size_t i = at + 6;
        while (i < program.size() && std::isspace(static_cast<unsigned char>(program[i]))) ++i;
        if (i >= program.size() || !std::isdigit(static_cast<unsigned char>(program[i]))) return;
        defined = std::strtoll(program.c_str() + i, nullptr, 10);
    }
    if (declared != defined) addError(268);
}

// Makes two passes: first the whole font program against the CIDSet, then the CIDs of this text
// item. `cidSet` must be the stream held by `fontDescriptor`, because a repair replaces that
// entry. Always returns 0.
int QXPDFFixdUpPDF::checkCIDSetCoverage(QXPDFEditFont* font, QXPDFEditTextItem* item, QXPDFObject* fontDescriptor,
                                        QXPDFObject* cidSet) {
    QXPDFNS::QXPDFFont* type0 = font->getQXPDFFont();
    QXPtr<QXPDFNS::QXPDFCIDFont> descendant = descendantOf(font);
    QXPtr<QXPDFObject> d = descendant ? descendant->getDictionary() : nullptr;
    if (!type0 || !d) return 0;
    // The CIDSet names every CID the program holds, used or not (judged once per CIDSet). A
    // TrueType program shown through the identity map is left out: subsets keep the advances of
    // the glyphs they drop, so its glyphs cannot be told from the program.
    const int32_t setNumber = cidSet->getObjectId().objectNumber;
    QXPtr<QXPDFObject> gidMap = entryOf(d.get(), "CIDToGIDMap");
    const bool exact = nameOf(d.get(), "Subtype") == "CIDFontType0" || (gidMap && gidMap->isStream());
    if (exact && (setNumber == 0 || checkedCIDSets.insert(setNumber).second)) {
        std::string own, program;
        // If either side cannot be read or built, this pass gives no finding and the check goes on
        // with the shown text.
        if (cidSet->getStreamData(own) && buildCIDSet(d.get(), program)) {
            const std::vector<bool> listed = unpackBits(own), present = unpackBits(program);
            for (size_t cid = 0; cid < present.size(); ++cid)
                if (present[cid] && (cid >= listed.size() || !listed[cid])) {
                    if (fixMode) repairCIDSet(fontDescriptor, d.get());
                    else addError(272);
                    // One missing CID settles the matter. After a repair `cidSet` is no longer the
                    // descriptor's entry, so testing the text against it would judge the old set.
                    return 0;
                }
        }
    }
    const std::string encoding = nameOf(type0->getDictionary().get(), "Encoding");
    // Only under the Identity encodings are the two-byte codes themselves the CIDs; with another
    // CMap the loop below would look up the wrong numbers.
    if (encoding != "Identity-H" && encoding != "Identity-V") return 0;
    if (nameOf(d.get(), "Subtype") == "CIDFontType2") {
        const CharCollection c = collectionOf(d.get());
        if (c.registry != "Adobe" || c.ordering != "Identity" || c.supplement != 0) return 0;
        if (nameOf(d.get(), "CIDToGIDMap") != "Identity") return 0;
    }
    const int32_t number = cidSet->getObjectId().objectNumber;
    auto it = cidSetCache.find(number);
    // A CIDSet without an object number shares key 0 with others like it, so its bits are unpacked
    // again on each call and overwrite the slot.
    if (it == cidSetCache.end() || number == 0) {
        std::string bytes;
        cidSet->getStreamData(bytes);
        it = cidSetCache.insert_or_assign(number, unpackBits(bytes)).first;
    }
    const std::vector<bool>& bits = it->second;
    const std::string shown = item->getString();
    // Takes two bytes at a time, high byte first: 01 2C is 1 x 256 + 44 = CID 300. A single byte
    // left at the end is ignored.
    for (size_t i = 0; i + 1 < shown.size(); i += 2) {
        const unsigned cid = (unsigned(static_cast<unsigned char>(shown[i])) << 8) | static_cast<unsigned char>(shown[i + 1]);
        if (cid < bits.size() && bits[cid]) continue;
        if (fixMode) repairCIDSet(fontDescriptor, d.get());
        else addError(272);
        // The loop has to stop here: repairCIDSet may erase the cache entry that `bits` refers to,
        // and reading it again would use freed memory. It also keeps this to one finding per item.
        break;
    }
    return 0;
}

// Does nothing in the base class. QXPDFFixdUpPDFA_1 overrides it, and QXPDFFixdUpPDFA_2 calls the
// coverage check only outside fix mode, where no repair is asked for.
void QXPDFFixdUpPDF::repairCIDSet(QXPDFObject*, QXPDFObject*) {}

void QXPDFFixdUpPDFA_1::repairCIDSet(QXPDFObject* fontDescriptor, QXPDFObject* cidFont) {
    // The CIDSet says which glyphs the font program holds, so it is made from the program (or
    // the CIDToGIDMap), never filled blindly; a font that gives none keeps the finding.
    std::string bytes;
    if (!buildCIDSet(cidFont, bytes)) {
        addError(272);
        return;
    }
    QXPtr<QXPDFObject> old = fontDescriptor->getKey(QXPDFName("CIDSet"));
    // Forgets the unpacked bits of the set that is being replaced, so the cache holds nothing for
    // a stream the descriptor no longer uses.
    if (old) cidSetCache.erase(old->getObjectId().objectNumber);
    QXPtr<QXPDFObject> stream = newStream(*document, bytes);
    if (!stream) {
        addError(272);
        return;
    }
    fontDescriptor->setKey(QXPDFName("CIDSet"), *stream);
}

int QXPDFFixdUpPDFA_1::checkType0Font(QXPDFEditFont* font, QXPDFEditTextItem* item) {
    QXPDFFixdUpPDF::checkType0Font(font, item);
    QXPDFNS::QXPDFFont* type0 = font->getQXPDFFont();
    QXPtr<QXPDFNS::QXPDFCIDFont> descendant = descendantOf(font);
    QXPtr<QXPDFObject> d = descendant ? descendant->getDictionary() : nullptr;
    if (!type0 || !d) return 0;
    QXPtr<QXPDFObject> encoding = entryOf(type0->getDictionary().get(), "Encoding");
    if (encoding && encoding->isStream()) {
        const CharCollection cmap = collectionOf(encoding.get());
        const CharCollection own = collectionOf(d.get());
        // Only registry and ordering are compared, under one number; the supplement plays no part
        // at this level. A CMap without CIDSystemInfo is not judged.
        if (cmap.present && (cmap.registry != own.registry || cmap.ordering != own.ordering)) addError(263);
    } else if (encoding && encoding->isName()) {
        const std::string n = encoding->getPDFName().getText();
        if (n != "Identity-H" && n != "Identity-V") addError(267);
    }
    QXPtr<QXPDFObject> descriptor = rawDescriptor(d.get());
    // Without an embedded program there is nothing for a CIDSet to describe, so none is asked for.
    if (!descriptor || !hasFontFile(descriptor.get())) return 0;
    QXPtr<QXPDFObject> cidSet = descriptor->getKey(QXPDFName("CIDSet"));
    if (cidSet && cidSet->isStream()) return checkCIDSetCoverage(font, item, descriptor.get(), cidSet.get());
    // Reached when CIDSet is missing or not a stream. A fix run builds one from the font; if no
    // set or no stream can be made, control falls through to 271.
    if (fixMode) {
        std::string bytes;
        if (buildCIDSet(d.get(), bytes))
            if (QXPtr<QXPDFObject> stream = newStream(*document, bytes)) {
                descriptor->setKey(QXPDFName("CIDSet"), *stream);
                return 0;
            }
    }
    addError(271);
    return 0;
}

int QXPDFFixdUpPDFA_2::checkType0Font(QXPDFEditFont* font, QXPDFEditTextItem* item) {
    QXPDFFixdUpPDF::checkType0Font(font, item);
    QXPDFNS::QXPDFFont* type0 = font->getQXPDFFont();
    QXPtr<QXPDFNS::QXPDFCIDFont> descendant = descendantOf(font);
    QXPtr<QXPDFObject> d = descendant ? descendant->getDictionary() : nullptr;
    if (!type0 || !d) return 0;
    QXPtr<QXPDFObject> encoding = entryOf(type0->getDictionary().get(), "Encoding");
    if (encoding && encoding->isName()) {
        if (!predefinedCMaps().count(encoding->getPDFName().getText())) addError(267);
    } else if (encoding && encoding->isStream()) {
        const CharCollection cmap = collectionOf(encoding.get());
        const CharCollection own = collectionOf(d.get());
        if (cmap.present) {
            // At most one of the three is recorded, the first that differs. The supplement is
            // compared one way only: a CMap at 6 with a font at 4 gives 266, while a CMap at 4
            // with a font at 6 passes.
            if (cmap.registry != own.registry) addError(264);
            else if (cmap.ordering != own.ordering) addError(265);
            else if (cmap.supplement > own.supplement) addError(266);
        }
    }
    QXPtr<QXPDFObject> descriptor = rawDescriptor(d.get());
    if (!descriptor || !hasFontFile(descriptor.get())) return 0;
    QXPtr<QXPDFObject> cidSet = descriptor->getKey(QXPDFName("CIDSet"));
    if (!fixMode && cidSet && cidSet->isStream()) checkCIDSetCoverage(font, item, descriptor.get(), cidSet.get());
    // The CIDSet is optional at these levels; a fix run drops it rather than keep a wrong one.
    if (fixMode && cidSet) descriptor->eraseEntry(QXPDFName("CIDSet"));
    return 0;
}

// ---- Type 1 fonts ----

int QXPDFFixdUpPDF::checkType1Font(QXPDFEditFont*, QXPDFEditTextItem*) { return 0; }

namespace {

// The shared part of the Type 1 rule; `missing` is called for each glyph the CharSet lacks.
template <class Missing>
void checkType1CharSet(QXPDFFixdUpPDF& worker, QXPDFEditFont* font, QXPDFEditTextItem* item, Missing&& missing) {
    QXPDFNS::QXPDFFont* f = font->getQXPDFFont();
    if (!f) return;
    QXPtr<QXPDFNS::QXPDFFontDescriptor> descriptor = f->getDescriptor();
    if (!descriptor) return;
    const bool embedded = descriptor->getFontFile() != nullptr;
    // A font that is not embedded ends here, with 255 unless the text is invisible; its CharSet is
    // not compared.
    if (!embedded) {
        if (renderModeOf(item) != 3) worker.addError(255);
        return;
    }
    QXPtr<QXPDFObject> dict = f->getDictionary();
    const int32_t number = dict ? dict->getObjectId().objectNumber : 0;
    // Once a glyph was missing, later text items in the same font are skipped. This matters after
    // a fix has erased the CharSet, because the parsed copy stays in parsedCharSets and would
    // still be compared.
    if (worker.charSetMissFonts.count(number)) return;
    QXPtr<QXPDFObject> raw = rawDescriptor(dict.get());
    // Parsed once per font and run.
    auto parsed = worker.parsedCharSets.find(number);
    if (parsed == worker.parsedCharSets.end() || number == 0)
        parsed = worker.parsedCharSets.insert_or_assign(number, parseCharSet(stringOf(raw.get(), "CharSet"))).first;
    const std::unordered_set<std::string>& charSet = parsed->second;
    // A missing or empty CharSet leaves nothing to compare with. QXPDFFixdUpPDFA_1 reports a
    // missing one itself, as 269, before it calls this.
    if (charSet.empty()) return;
    QXPtr<QXPDFNS::QXPDFSimpleFont> simple = QXPtr<QXPDFNS::QXPDFFont>(f);
    if (!simple) return;
    for (unsigned char byte : item->getString()) {
        const std::string glyph = simple->getDifferenceName(byte);
        // Only bytes that have a name in the encoding differences are judged. The loop runs on
        // after a miss, so `missing` can be called several times for one item and must stand being
        // repeated.
        if (glyph.empty() || charSet.count(glyph)) continue;
        missing(raw.get());
        worker.charSetMissFonts.insert(number);
    }
}

} // namespace

int QXPDFFixdUpPDFA_1::checkType1Font(QXPDFEditFont* font, QXPDFEditTextItem* item) {
    QXPDFNS::QXPDFFont* f = font->getQXPDFFont();
    if (!f) return 0;
    QXPtr<QXPDFObject> raw = rawDescriptor(f->getDictionary().get());
    if (raw) {
        QXPtr<QXPDFObject> charSet = raw->getKey(QXPDFName("CharSet"));
        // This level requires the entry, and the test comes before the embedding check, so a font
        // with a descriptor but no program can get both 269 and 255. It repeats for each text
        // item; sortedErrors later keeps one record per number.
        if (!charSet || !charSet->isString()) addError(269);
    }
    checkType1CharSet(*this, font, item, [&](QXPDFObject*) { addError(270); });
    return 0;
}

int QXPDFFixdUpPDFA_2::checkType1Font(QXPDFEditFont* font, QXPDFEditTextItem* item) {
    checkType1CharSet(*this, font, item, [&](QXPDFObject* descriptor) {
        if (fixMode) {
            // The entry is optional at these levels, so removing an incomplete list settles the
            // problem without working out the full one. Erasing it again for a second missing
            // glyph does no harm.
            if (descriptor) descriptor->eraseEntry(QXPDFName("CharSet"));
        } else {
            addError(270);
        }
    });
    return 0;
}

} // namespace QXPDFFixUpNS
