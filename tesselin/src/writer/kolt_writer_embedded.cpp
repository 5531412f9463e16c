/*
 * Turns the file names and type names a PDF states into ones the output set can use. A name loses
 * its path, control characters and lone surrogates, is shortened, and gets a number until it is
 * free. A type equal to a reserved word gets a prefix. Nothing is recorded here: the caller must
 * add each returned name to taken before asking for the next.
 */
#include "kolt_writer_embedded.h"

#include <algorithm>

#include <unicode/uchar.h>

#include <qxcommon/QXString.h>

#include "kolt_file.h"
#include "kolt_util.h"

namespace KOLT_ANALYZER {

namespace {

constexpr int kMaxNameBytes = 200;
constexpr int kMaxExtension = 16;

int Utf8Length(const icu::UnicodeString& s) {
    return static_cast<int>(QXCommonNS::toUTF8(s).size());
}

// Cuts s to at most bytes UTF-8 bytes without splitting a surrogate pair.
icu::UnicodeString CutToBytes(icu::UnicodeString s, int bytes) {
    while (!s.isEmpty() && Utf8Length(s) > bytes) {
        int32_t cut = s.length() - 1;
        if (cut > 0 && U16_IS_TRAIL(s.charAt(cut)) && U16_IS_LEAD(s.charAt(cut - 1)))
            --cut;
        s.truncate(cut);
    }
    return s;
}

} // namespace

icu::UnicodeString KOLT_EmbeddedFileName(const icu::UnicodeString& pdfName, const std::set<icu::UnicodeString>& taken) {
    icu::UnicodeString name = pdfName;
    const int32_t slash = std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
    if (slash >= 0)
        name.remove(0, slash + 1);
    for (int32_t i = 0; i < name.length(); ++i) {
        const char16_t c = name.charAt(i);
        if (c < 0x20 || c == 0x7F || (U16_IS_SURROGATE(c) && !(U16_IS_LEAD(c) && i + 1 < name.length() && U16_IS_TRAIL(name.charAt(i + 1))) && !(U16_IS_TRAIL(c) && i > 0 && U16_IS_LEAD(name.charAt(i - 1)))))
            name.setCharAt(i, u'_');
    }
    if (name.isEmpty() || name == u"." || name == u"..")
        name = u"embedded";

    icu::UnicodeString stem = name, extension;
    const int32_t dot = name.lastIndexOf(u'.');
    // The length includes the dot. A leading dot starts no extension, so ".profile" is all stem.
    if (dot > 0 && name.length() - dot <= kMaxExtension) {
        stem = name.tempSubString(0, dot);
        extension = name.tempSubString(dot);
    }
    // The 12 bytes leave room for '_' and a number. With ".pdf" the stem may take 200 - 12 - 4 =
    // 184 bytes.
    stem = CutToBytes(stem, kMaxNameBytes - 12 - Utf8Length(extension));
    if (stem.isEmpty())
        stem = u"embedded";
    icu::UnicodeString candidate = stem + extension;
    // If "a.pdf" is taken, "a_2.pdf" is tried next, then "a_3.pdf".
    for (int n = 2; taken.count(candidate) || !KOLT_IsSafeRelativeName(candidate); ++n)
        candidate = stem + u"_" + KOLT_IntToString(n) + extension;
    return candidate;
}

icu::UnicodeString KOLT_EmbeddedFileType(const icu::UnicodeString& pdfType) {
    static const char16_t* const reserved[] = {u"DOCUMENT", u"STYLE", u"BMP", u"JPEG", u"PNG",
                                               u"SVG", u"ARTICLE", u"OUTLINE", u"XMP", u"EMF"};
    for (const char16_t* r : reserved)
        if (pdfType.caseCompare(icu::UnicodeString(r), U_FOLD_CASE_DEFAULT) == 0)
            return u"embedded:" + pdfType;
    return pdfType;
}

} // namespace KOLT_ANALYZER
