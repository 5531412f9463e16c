/*
 * Collects the words of a text so that two word halves can be checked against it. add stores each
 * part between hyphens as a word and a chain of such parts also as a hyphenated word; evidence
 * then looks for the halves joined either way. Both sides go through foldedWord, so they must keep
 * using the same folding to match.
 */
#include "WordSets.h"

#include <string_view>

#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include "qxtoolkit/QXTextJoin.h"

namespace QXToolkitNS::extract {

namespace {

size_t unitLength(const std::u16string& t, size_t i) {
    return i + 1 < t.size() && U16_IS_LEAD(t[i]) && U16_IS_TRAIL(t[i + 1]) ? 2 : 1;
}

bool isWordUnit(const std::u16string& t, size_t i) {
    const char32_t cp = unitLength(t, i) == 2 ? U16_GET_SUPPLEMENTARY(t[i], t[i + 1]) : t[i];
    return u_isalnum(UChar32(cp)) != 0;
}

} // namespace

void WordSets::add(const std::u16string& t) {
    size_t i = 0;
    while (i < t.size()) {
        if (!isWordUnit(t, i)) {
            // One unit is enough even for a pair, as a trail surrogate alone is not alphanumeric
            // and is skipped next.
            ++i;
            continue;
        }
        const size_t start = i;
        size_t partStart = i;
        bool joined = false;
        for (;;) {
            while (i < t.size() && isWordUnit(t, i)) i += unitLength(t, i);
            m_whole.insert(foldedWord(std::u16string_view(t).substr(partStart, i - partStart)));
            // The hyphen must stand directly between word characters: "co-" gives just "co".
            if (i + 1 < t.size() && isWordHyphen(t[i]) && isWordUnit(t, i + 1)) {
                partStart = ++i;
                joined = true;
                continue;
            }
            break;
        }
        // "up-to-date" adds up, to and date as words and the full chain here, but not "up-to".
        if (joined) {
            std::u16string word = t.substr(start, i - start);
            for (char16_t& c : word)
                if (isWordHyphen(c)) c = u'-';
            m_hyphenated.insert(foldedWord(word));
        }
    }
}

WordSets::Evidence WordSets::evidence(const std::u16string& head, const std::u16string& tail) const {
    // The hyphenated form wins if the text holds both.
    if (m_hyphenated.count(foldedWord(head + u'-' + tail)) != 0) return Evidence::Hyphenated;
    if (m_whole.count(foldedWord(head + tail)) != 0) return Evidence::Whole;
    return Evidence::None;
}

} // namespace QXToolkitNS::extract
