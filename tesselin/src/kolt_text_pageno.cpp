// Finding a page number ("12", "12 ページ", "(3)", "- 4 -") in a text.
#include <algorithm>

#include "kolt_const.h"
#include "kolt_text.h"

namespace KOLT_ANALYZER {

namespace {

bool IsBlank(char16_t c) {
    return c == 0x0020 || c == 0x3000;
}

// Both ends of a row are inclusive, and null means that c is no numeral.
const KOLT_NumeralRange* NumeralRow(char16_t c) {
    for (const auto& row : KOLT_PageNumeralRanges)
        if (row.first <= c && c <= row.last)
            return &row;
    return nullptr;
}

// Tests the table's first row alone, so the order of the rows matters: only numerals of that row
// can extend a number already begun.
bool IsAsciiDigit(char16_t c) {
    const auto& first = KOLT_PageNumeralRanges.front();
    return first.first <= c && c <= first.last;
}

} // namespace

// Grows a candidate from the first numeral and decides on it at the first character that is
// neither an ASCII digit nor a blank. T aliases the run's characters, so they must not change
// while it is in use.
bool CKOLT_Text::FindPageNumber() {
    const icu::UnicodeString T = run.Text();
    const int L = T.length();
    int start = -1, end = -1, last = -1, numeralClass = 0;

    auto found = [&](int s, int e) {
        flags |= KOLT_TEXT_PAGE_NUMBER;
        pageNoStart = s;
        // Every table match below adds to the end separately, so the sum can pass the last
        // character.
        pageNoEnd = std::min(e, L - 1);
        pageNoKind = numeralClass;
        return true;
    };

    for (int i = 0; i < L; ++i) {
        const char16_t c = T.charAt(i);
        if (start < 0) {
            if (const KOLT_NumeralRange* row = NumeralRow(c)) {
                start = last = i;
                numeralClass = row->numeralClass;
                if (i == L - 1)
                    end = i;
            }
            continue;
        }
        if (IsAsciiDigit(c)) {
            last = i;
            continue;
        }
        if (IsBlank(c)) {
            end = last = i;
            continue;
        }
        // The run has ended: look for a page-number word or a closing decoration after it.
        end = last;
        bool any = false;
        for (int p = end + 1; p < L; ++p) {
            for (const KOLT_PageWord& w : KOLT_PageNumberWords) {
                if (T.compare(p, w.word.length(), w.word) == 0) {
                    pageNoWord = w.wordClass;
                    end += w.word.length();
                    if (start > 0 && IsBlank(T.charAt(start - 1)))
                        --start;
                    any = true;
                }
            }
            for (const KOLT_DecorationPair& d : KOLT_PageNumberDecorations) {
                if (T.charAt(p) == d.trailing) {
                    pageNoWord = d.decorationClass;
                    end += 1;
                    // Takes in the opening side too, one blank and then one character: in "- 4 -"
                    // start goes from 2 to 1 to 0, in "(3)" from 1 to 0.
                    if (start > 0) {
                        if (IsBlank(T.charAt(start - 1)))
                            --start;
                        if (start > 0)
                            --start;
                    }
                    any = true;
                }
            }
        }
        if (any)
            return found(start, end);
        start = end = last = -1;
    }
    if (start < 0)
        return false;
    if (end >= 0)
        return found(start, end);
    // Only digits that run up to the end of the text get here. Blanks alone, or the first pair's
    // leading mark, may stand before them: "12" is accepted as 0 to 1, "p 12" is refused at the
    // "p".
    for (int k = start - 1; k >= 0; --k) {
        const char16_t c = T.charAt(k);
        if (c == KOLT_PageNumberDecorations.front().leading)
            return found(start, L - 1);
        if (!IsBlank(c)) {
            pageNoStart = -1;
            return false;
        }
    }
    return found(start, L - 1);
}

} // namespace KOLT_ANALYZER
