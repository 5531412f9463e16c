/*
 * Gathers a text's words under folded keys and tells whether two word parts are written there
 * hyphenated or whole. Lookups fold the same way, so keys compare. Text has to be added first,
 * since a lookup sees only what the two sets hold by then.
 */
#include "WordSets.h"

#include <string_view>

#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include "qxtoolkit/QXTextJoin.h"

namespace QXToolkitNS::extract {

namespace {

// Whether the code point at i is a letter or digit; next is where the one after it starts.
bool wordCharacterAt(const std::u16string& t, size_t i, size_t& next) {
    UChar32 cp = 0;
    U16_NEXT(t.data(), i, t.size(), cp);
    next = i;
    return u_isalnum(cp) != 0;
}

} // namespace

void WordSets::add(const std::u16string& t) {
    size_t i = 0, next = 0;
    while (i < t.size()) {
        if (!wordCharacterAt(t, i, next)) {
            i = next;
            continue;
        }
        const size_t start = i;
        size_t partStart = i;
        bool joined = false;
        for (;;) {
            while (i < t.size() && wordCharacterAt(t, i, next)) i = next;
            // Parts of a compound count as whole words too: "well-known" adds "well" and "known"
            // here and "well-known" below.
            m_whole.insert(foldedWord(std::u16string_view(t).substr(partStart, i - partStart)));
            // A hyphen joins only when a letter or digit follows it directly; otherwise the word
            // ends before it.
            if (i + 1 < t.size() && isWordHyphen(t[i]) && wordCharacterAt(t, i + 1, next)) {
                partStart = ++i;
                joined = true;
                continue;
            }
            break;
        }
        if (joined) {
            std::u16string word = t.substr(start, i - start);
            // Every hyphen form becomes u'-', the one evidence() builds its key with.
            for (char16_t& c : word)
                if (isWordHyphen(c)) c = u'-';
            m_hyphenated.insert(foldedWord(word));
        }
    }
}

WordSets::Evidence WordSets::evidence(const std::u16string& head, const std::u16string& tail) const {
    if (m_hyphenated.count(foldedWord(head + u'-' + tail)) != 0) return Evidence::Hyphenated;
    if (m_whole.count(foldedWord(head + tail)) != 0) return Evidence::Whole;
    return Evidence::None;
}

} // namespace QXToolkitNS::extract
