/*
 * Cuts row text into words, picks a column for a box and joins placed words into a cell's text.
 * SplitWords yields the unit ranges that BuildCell later uses to index the same row's text and
 * boxes, so a row must not change in between. Text and boxes grow in step throughout, one box per
 * UTF-16 unit.
 */
#include "TableCellText.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include <unicode/uchar.h>

#include "qxtoolkit/QXTextJoin.h"

namespace TableCellText {

using Tallowin::GleanerRect;

namespace {

std::u16string_view view(const QString& s, qsizetype begin, qsizetype end) {
    return std::u16string_view(reinterpret_cast<const char16_t*>(s.utf16()) + begin, size_t(end - begin));
}

void widen(GleanerRect& box, const GleanerRect& add, bool first) {
    if (first) {
        box = add;
        return;
    }
    box.left = std::min(box.left, add.left);
    box.top = std::min(box.top, add.top);
    box.right = std::max(box.right, add.right);
    box.bottom = std::max(box.bottom, add.bottom);
}

} // namespace

std::vector<Word> SplitWords(const QString& text, const QList<GleanerRect>& boxes) {
    std::vector<Word> words;
    // Units beyond the shorter of the two lists are left out, so a word never reaches past the
    // boxes.
    const qsizetype n = std::min(text.size(), boxes.size());
    bool open = false;
    for (qsizetype i = 0; i < n;) {
        qsizetype length = 1;
        char32_t cp = text[i].unicode();
        if (text[i].isHighSurrogate() && i + 1 < n && text[i + 1].isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(text[i], text[i + 1]);
            length = 2;
        }
        if (u_isUWhiteSpace(UChar32(cp))) {
            open = false;
        } else {
            const bool alone = QXToolkitNS::isSpacelessScript(cp);
            // A spaceless character starts a word and closes it at once: "ab漢c" gives [0,2), [2,3)
            // and [3,4).
            if (!open || alone) words.push_back(Word{i, i, GleanerRect()});
            Word& w = words.back();
            // A new word still has end equal to begin, so its first box replaces the default one,
            // which would otherwise stretch the union to the origin. The second half of a
            // surrogate pair only widens it.
            for (qsizetype k = i; k < i + length; ++k) widen(w.box, boxes[k], w.end == w.begin && k == i);
            w.end = i + length;
            open = !alone;
        }
        i += length;
    }
    return words;
}

int ColumnOf(const GleanerRect& box, const std::vector<std::pair<int, int>>& columns) {
    int best = -1;
    long long bestOverlap = 0;
    for (size_t c = 0; c < columns.size(); ++c) {
        const long long overlap =
            (long long)std::min(box.right, columns[c].second) - (long long)std::max(box.left, columns[c].first);
        // Strictly greater than a start of 0: disjoint or merely touching columns don't count, and
        // the earlier column wins a tie.
        if (overlap > bestOverlap) {
            bestOverlap = overlap;
            best = int(c);
        }
    }
    if (best >= 0) return best;
    long long nearest = std::numeric_limits<long long>::max();
    // Sums of both edges are twice the middles, which avoids halving: box 40 to 50 gives 90, so
    // column 60 to 80 (140, distance 50) beats 0 to 30 (30, distance 60).
    const long long middle = (long long)box.left + box.right;
    for (size_t c = 0; c < columns.size(); ++c) {
        const long long distance = std::llabs((long long)columns[c].first + columns[c].second - middle);
        if (distance < nearest) {
            nearest = distance;
            best = int(c);
        }
    }
    // An empty column list gives 0, not -1.
    return std::max(best, 0);
}

void BuildCell(const std::vector<RowText>& rows, const std::vector<Placed>& words, Tallowin::GleanerCellText& cell) {
    const Placed* previous = nullptr;
    for (const Placed& p : words) {
        const RowText& row = rows[size_t(p.row)];
        const Word& w = row.words[p.word];
        if (previous) {
            const RowText& before = rows[size_t(previous->row)];
            const Word& last = before.words[previous->word];
            // For adjacent spaceless characters the gap is empty and nothing is added.
            if (previous->row == p.row && previous->word + 1 == p.word) {
                for (qsizetype k = last.end; k < w.begin; ++k) {
                    cell.text.append(row.text[k]);
                    cell.boxes.append(row.boxes[k]);
                }
            } else if (QXToolkitNS::spaceAtJoin(view(before.text, last.begin, last.end), view(row.text, w.begin, w.end))) {
                cell.text.append(u' ');
                // Keeps one box per unit for the inserted space.
                cell.boxes.append(GleanerRect());
            }
        }
        for (qsizetype k = w.begin; k < w.end; ++k) {
            cell.text.append(row.text[k]);
            cell.boxes.append(row.boxes[k]);
        }
        previous = &p;
    }
}

} // namespace TableCellText
