/*
 * Decides, from the characters on either side of a join between two pieces of text, whether a
 * space belongs there and whether a hyphen at the join splits a word. All tests work on whole code
 * points, so a surrogate pair counts as one character. breaksWord is the shared hyphen test;
 * spaceBreaksHyphenatedWord and hyphenBrokenWord first step back over the white space that ends
 * the left piece, while spaceAtJoin looks at the very last character.
 */
#include "qxtoolkit/QXTextJoin.h"

#include <unicode/uchar.h>
#include <unicode/utf16.h>

namespace QXToolkitNS {

namespace {

// s must not be empty, or size() - 1 wraps round. start receives the index of the character's
// first unit, so that substr(0, start) is the text before it. An unpaired surrogate comes back as
// it is.
char32_t lastCodePoint(std::u16string_view s, size_t& start) {
    start = s.size() - 1;
    if (start > 0 && U16_IS_TRAIL(s[start]) && U16_IS_LEAD(s[start - 1])) {
        --start;
        return U16_GET_SUPPLEMENTARY(s[start], s[start + 1]);
    }
    return s[start];
}

char32_t firstCodePoint(std::u16string_view s) {
    if (s.size() > 1 && U16_IS_LEAD(s[0]) && U16_IS_TRAIL(s[1])) return U16_GET_SUPPLEMENTARY(s[0], s[1]);
    return s[0];
}

bool isWordCharacter(char32_t cp) { return u_isalnum(UChar32(cp)) != 0; }

} // namespace

bool isWordHyphen(char32_t cp) { return cp == 0x2D || cp == 0xAD || cp == 0x2010 || cp == 0x2011; }

bool isSpacelessScript(char32_t cp) {
    return (cp >= 0x2E80 && cp <= 0x2FFF) ||   // radicals, ideographic description
           (cp >= 0x3000 && cp <= 0x312F) ||   // CJK symbols and punctuation, kana, bopomofo
           (cp >= 0x3190 && cp <= 0x31FF) ||   // kanbun, bopomofo extended, strokes, katakana ext.
           (cp >= 0x3200 && cp <= 0x4DBF) ||   // enclosed, compatibility, extension A
           (cp >= 0x4E00 && cp <= 0x9FFF) ||   // unified ideographs
           (cp >= 0xF900 && cp <= 0xFAFF) ||   // compatibility ideographs
           (cp >= 0xFE30 && cp <= 0xFE4F) ||   // compatibility forms (vertical punctuation)
           (cp >= 0xFF00 && cp <= 0xFF9F) ||   // full-width forms, half-width katakana
           (cp >= 0xFFE0 && cp <= 0xFFEF) ||   // full-width signs
           (cp >= 0x1B000 && cp <= 0x1B16F) || // kana supplement and extensions
           (cp >= 0x20000 && cp <= 0x3FFFF);   // ideographic planes
}

namespace {

// "adip-" + "iscing": a hyphen after a word character, and a word going on after it.
bool breaksWord(std::u16string_view before, char32_t first) {
    size_t lastStart = 0;
    // A hyphen at index 0 has no letter before it to break from; this test also keeps the substr
    // below from being empty, which lastCodePoint needs.
    if (!isWordHyphen(lastCodePoint(before, lastStart)) || lastStart == 0 || !isWordCharacter(first)) return false;
    size_t previousStart = 0;
    return isWordCharacter(lastCodePoint(before.substr(0, lastStart), previousStart));
}

} // namespace

bool spaceAtJoin(std::u16string_view before, std::u16string_view after) {
    if (before.empty() || after.empty()) return false;
    size_t lastStart = 0;
    const char32_t last = lastCodePoint(before, lastStart);
    const char32_t first = firstCodePoint(after);
    if (u_isUWhiteSpace(UChar32(last)) || u_isUWhiteSpace(UChar32(first))) return false;
    // One such character on either side is enough to leave out the space, so Latin text next to an
    // ideograph is joined directly.
    if (isSpacelessScript(last) || isSpacelessScript(first)) return false;
    return !breaksWord(before, first);
}

namespace {

// The end of before without the white space it ends with.
size_t endBeforeWhiteSpace(std::u16string_view before) {
    size_t end = before.size();
    while (end > 0) {
        size_t start = 0;
        if (!u_isUWhiteSpace(UChar32(lastCodePoint(before.substr(0, end), start)))) break;
        end = start;
    }
    return end;
}

} // namespace

bool spaceBreaksHyphenatedWord(std::u16string_view before, std::u16string_view after) {
    if (after.empty()) return false;
    const size_t end = endBeforeWhiteSpace(before);
    // end < before.size() asks for white space after the hyphen: "adip- " has end 5 of size 6 and
    // passes, "adip-" has 5 of 5 and does not.
    return end > 0 && end < before.size() && breaksWord(before.substr(0, end), firstCodePoint(after));
}

bool hyphenBrokenWord(std::u16string_view before, std::u16string_view after, std::u16string& head,
                      std::u16string& tail) {
    // Cleared before any test, so a false result leaves both empty. For the same reason before and
    // after must not be views of head or tail.
    head.clear();
    tail.clear();
    if (after.empty()) return false;
    const size_t end = endBeforeWhiteSpace(before);
    if (end == 0 || !breaksWord(before.substr(0, end), firstCodePoint(after))) return false;
    size_t hyphen = 0;
    // Called for the hyphen's index alone. With "an adip- " and "iscing elit", end is 8 and hyphen
    // 7; from then walks back to 3 and to runs up to 6, giving "adip" and "iscing" without the
    // hyphen.
    lastCodePoint(before.substr(0, end), hyphen);
    size_t from = hyphen;
    while (from > 0) {
        size_t start = 0;
        if (!isWordCharacter(lastCodePoint(before.substr(0, from), start))) break;
        from = start;
    }
    size_t to = 0;
    while (to < after.size()) {
        const char32_t cp = firstCodePoint(after.substr(to));
        if (!isWordCharacter(cp)) break;
        to += U16_LENGTH(cp);
    }
    head.assign(before.substr(from, hyphen - from));
    tail.assign(after.substr(0, to));
    return true;
}

std::u16string foldedWord(std::u16string_view word) {
    std::u16string out;
    out.reserve(word.size());
    for (size_t i = 0; i < word.size();) {
        const char32_t cp = firstCodePoint(word.substr(i));
        i += U16_LENGTH(cp);
        // Simple folding maps one code point to one, so "ß" does not become "ss". The result may
        // still need two units, hence the split below.
        const UChar32 folded = u_foldCase(UChar32(cp), U_FOLD_CASE_DEFAULT);
        if (folded <= 0xFFFF) {
            out += char16_t(folded);
        } else {
            out += char16_t(U16_LEAD(folded));
            out += char16_t(U16_TRAIL(folded));
        }
    }
    return out;
}

} // namespace QXToolkitNS
