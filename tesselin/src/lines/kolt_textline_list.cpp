// List labels at the start of a line and sentence or contents-entry ends at its end.
#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "kolt_page.h"
#include "kolt_textline.h"

namespace KOLT_ANALYZER {

namespace {

// Decides whether a line starts with a bullet or numbering label and whether it ends a sentence or
// contents entry, and records both in lineFlags. DetectListLabel runs CheckLineEnd first, then
// tries a bullet font, the bullet characters, a label ended by a space, one ended by a terminator,
// and a label on the previous line. The numbering paths leave the label's length to SetListLabel,
// which may withdraw KOLT_LINE_LIST_ITEM, so the flag is set before that call. ContinueList reads
// the previous line's flags, so that line has to be examined first.
struct CharRange {
    char16_t first;
    char16_t last;
    bool Holds(char16_t c) const { return first <= c && c <= last; }
};

// Characters that make a bullet when a different character follows them. A character may
// stand in several rows; a following character of the same row sends the test on to the
// next row that holds it.
constexpr CharRange kBulletRows[] = {
    {0x002E, 0x002E},
    {0xFF0E, 0xFF0E},
    {0x2022, 0x2022},
    {0x203B, 0x203B},
    {0x25C6, 0x25C6},
    {0x25C7, 0x25C7},
    {0x25CB, 0x25CB},
    {0x25CF, 0x25CF},
    {0x25A0, 0x25A1},
    {0x25B2, 0x25B3},
    {0x25BC, 0x25BD},
    {0xFF00, 0xFF00},
    {0xFF1A, 0xFF1A},
    {0x25C6, 0x25C7},
    {0x3220, 0x3229},
    {0x3280, 0x3289},
    {0x32D0, 0x32FE},
    {0x2460, 0x2473},
    {0x2474, 0x2487},
    {0x2488, 0x249B},
    {0x249C, 0x24B5},
    {0x24B6, 0x24CF},
    {0x24D0, 0x24E9},
    {0x2605, 0x2606},
    {0x30FB, 0x30FB},
    // ア イ ウ エ オ, ロ ハ ニ ホ
    {0x30A2, 0x30A2},
    {0x30A4, 0x30A4},
    {0x30A6, 0x30A6},
    {0x30A8, 0x30A8},
    {0x30AA, 0x30AA},
    {0x30ED, 0x30ED},
    {0x30CF, 0x30CF},
    {0x30CB, 0x30CB},
    {0x30DB, 0x30DB},
    // 一 二 三 四 五 六 七 八 九 十
    {0x4E00, 0x4E00},
    {0x4E8C, 0x4E8C},
    {0x4E09, 0x4E09},
    {0x56DB, 0x56DB},
    {0x4E94, 0x4E94},
    {0x516D, 0x516D},
    {0x4E03, 0x4E03},
    {0x516B, 0x516B},
    {0x4E5D, 0x4E5D},
    {0x5341, 0x5341},
};

// Characters of a numbering label. Rows from the full stop on are the numbering characters
// proper (with the digits); the first rows only ever stand inside a label.
constexpr CharRange kLabelRows[] = {
    {u'0', u'9'},
    {0xFF10, 0xFF19},
    {0xFF71, 0xFF9D},
    {u'a', u'z'},
    {u'A', u'Z'},
    {0x2160, 0x216B},
    {0x2170, 0x217B},
    // numbering characters
    {0x002E, 0x002E},
    {0xFF0E, 0xFF0E},
    {0x2022, 0x2022},
    {0x4E00, 0x4E00},
    {0x4E8C, 0x4E8C},
    {0x4E09, 0x4E09},
    {0x56DB, 0x56DB},
    {0x4E94, 0x4E94},
    {0x516D, 0x516D},
    {0x4E03, 0x4E03},
    {0x516B, 0x516B},
    {0x4E5D, 0x4E5D},
    {0x5341, 0x5341},
    // ア イ ウ エ オ カ キ ク ケ コ サ シ ス セ ソ タ チ ツ テ ト
    {0x30A2, 0x30A2},
    {0x30A4, 0x30A4},
    {0x30A6, 0x30A6},
    {0x30A8, 0x30A8},
    {0x30AA, 0x30AA},
    {0x30AB, 0x30AB},
    {0x30AD, 0x30AD},
    {0x30AF, 0x30AF},
    {0x30B1, 0x30B1},
    {0x30B3, 0x30B3},
    {0x30B5, 0x30B5},
    {0x30B7, 0x30B7},
    {0x30B9, 0x30B9},
    {0x30BB, 0x30BB},
    {0x30BD, 0x30BD},
    {0x30BF, 0x30BF},
    {0x30C1, 0x30C1},
    {0x30C4, 0x30C4},
    {0x30C6, 0x30C6},
    {0x30C8, 0x30C8},
    // ナ to ハ, ヒ フ ヘ ホ マ ミ, ム to モ, ヤ ユ, ヨ to ロ, ワ, ヲ ン
    {0x30CA, 0x30CF},
    {0x30D2, 0x30D2},
    {0x30D5, 0x30D5},
    {0x30D8, 0x30D8},
    {0x30DB, 0x30DB},
    {0x30DE, 0x30DE},
    {0x30DF, 0x30DF},
    {0x30E0, 0x30E2},
    {0x30E4, 0x30E4},
    {0x30E6, 0x30E6},
    {0x30E8, 0x30ED},
    {0x30EF, 0x30EF},
    {0x30F2, 0x30F3},
    // 壱 弐 参 伍
    {0x58F1, 0x58F1},
    {0x5F10, 0x5F10},
    {0x53C2, 0x53C2},
    {0x4F0D, 0x4F0D},
};
// Index of the full stop row in kLabelRows. The seven rows before it hold digits, halfwidth kana,
// Latin letters and Roman numerals; a row added or removed there must change this number, or
// IsNumberingChar would accept letters or miss the stop.
constexpr size_t kFirstNumberingRow = 7;

// The hyphen rows count as numerals too, so "- 5 -" is settled by its last two characters.
constexpr CharRange kLineEndNumerals[] = {
    {u'0', u'9'},
    {u'c', u'd'},
    {u'i', u'i'},
    {u'l', u'm'},
    {u'v', u'v'},
    {u'x', u'x'},
    {u'C', u'D'},
    {u'I', u'I'},
    {u'L', u'M'},
    {u'V', u'V'},
    {u'X', u'X'},
    {0x2160, 0x217F},
    {0x0020, 0x0020},
    {0x3000, 0x3000},
    {0xFF10, 0xFF19},
    {0xFF0D, 0xFF0D},
    {0x002D, 0x002D},
};

// Leaders keep the backward walk in CheckLineEnd going but do not satisfy it: "5…" ends a line, a
// row of middle dots alone does not.
constexpr CharRange kLeaders[] = {
    {0x2500, 0x2501},
    {0x2504, 0x2505},
    {0x2508, 0x2509},
    {0x254C, 0x254D},
    {0x002E, 0x002E},
    {0xFF65, 0xFF65},
    {0x30FB, 0x30FB},
    {0x0020, 0x0020},
    {0x3000, 0x3000},
    {0x2024, 0x2027},
    {0x2010, 0x2015},
    {0x22EF, 0x22EF},
};

// The ASCII closing bracket is not in this list, so a line ending in "(1)" goes on to the numeral
// walk and fails there at its last character.
constexpr char16_t kSentenceEnds[] = {u'.', u':', u';', u'?', 0x2019, 0x201D, 0x3002, 0x3009, 0x300B,
                                      0x300F, 0x3011, 0x3015, 0xFF09, 0xFF1A, 0xFF1F, 0xFF3D, 0xFF5D};

template <size_t N>
bool InTable(const CharRange (&table)[N], char16_t c, size_t from = 0) {
    for (size_t i = from; i < N; ++i)
        if (table[i].Holds(c))
            return true;
    return false;
}

bool IsDigit(char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= 0xFF10 && c <= 0xFF19);
}

bool IsLabelChar(char16_t c) {
    return InTable(kLabelRows, c);
}

bool IsNumberingChar(char16_t c) {
    return IsDigit(c) || InTable(kLabelRows, c, kFirstNumberingRow);
}

bool IsOneOf(char16_t c, std::initializer_list<char16_t> set) {
    return std::find(set.begin(), set.end(), c) != set.end();
}

// The character at i, or 0 past either end.
char16_t At(const icu::UnicodeString& s, int i) {
    // The 0 matches none of the characters the callers compare with, so they can look ahead
    // without checking the length.
    return i >= 0 && i < s.length() ? s.charAt(i) : char16_t(0);
}

// Whether the letters before a terminator are one letter repeated or Roman numerals, and
// whether they are all letters (open).
struct LetterCheck {
    bool open = true;
    bool uniform = true;
    char16_t remembered = 0;

    // Called from the character before the terminator back towards the line start, so remembered
    // is the letter nearest the terminator. "aa." and "iv." stay uniform, "abc." does not.
    void See(char16_t c) {
        // Anything outside the letter range, such as a digit, closes the check for good, and
        // DetectListLabel then ignores uniform. An opening bracket is let through so that "(a)"
        // still counts as letters only.
        if (open && (c < 0x003C || c > 0x007E) && c != u'(') {
            open = false;
            return;
        }
        if (!(open && uniform))
            return;
        if (remembered == 0)
            remembered = c;
        const bool roman = IsOneOf(c, {u'I', u'V', u'X', u'i', u'v', u'x'});
        // A Roman letter is accepted after any remembered letter except w; the remembered letter
        // itself need not be Roman.
        if (c == remembered || (roman && remembered != u'W' && remembered != u'w'))
            return;
        if (c >= 0x003C)
            uniform = false;
    }
};

// Looks for a year sign after two or four characters or a month sign after one or two, each with
// an optional space before it; the leading characters themselves are not checked. Lines of at most
// two characters also count as dates, which keeps "1 " from becoming a label.
bool IsDate(const icu::UnicodeString& s) {
    constexpr char16_t year = 0x5E74, month = 0x6708;
    if (s.length() <= 2)
        return true;
    return At(s, 2) == year || (At(s, 2) == u' ' && At(s, 3) == year) || At(s, 4) == year ||
           (At(s, 4) == u' ' && At(s, 5) == year) || At(s, 1) == month || At(s, 2) == month ||
           (At(s, 1) == u' ' && At(s, 2) == month) || (At(s, 2) == u' ' && At(s, 3) == month);
}

} // namespace

// Each test that settles the question returns, so the order of the tests is their priority. The
// caller's previous may be null; the last test is then skipped.
void CKOLT_TextLine::DetectListLabel(CKOLT_Page& page, const CKOLT_TextLine* previous, bool admitInCell) {
    CheckLineEnd(page);
    if (textIds.empty())
        return;
    auto lookup = [&](int textId) -> CKOLT_Text* {
        auto it = page.texts.find(textId);
        return it == page.texts.end() ? nullptr : it->second.get();
    };
    CKOLT_Text* first = lookup(textIds.front());
    // Ends up as the first text not skipped, or the last one if all are skipped, or null if a text
    // is missing from the page. Only the label ended by a space uses it; the other paths label the
    // first text of the line.
    CKOLT_Text* t = nullptr;
    for (int textId : textIds) {
        CKOLT_Text* candidate = lookup(textId);
        t = candidate;
        if (!candidate)
            break; // a missing text leaves nothing to label with
        const bool skipped = candidate->HasFlag(KOLT_TEXT_INLINE_AREA | KOLT_FLAG_TAKEN) ||
                             (!admitInCell && candidate->HasFlag(KOLT_TEXT_IN_CELL));
        if (skipped)
            continue;
        if (DetectBulletFont(page, *candidate)) {
            lineFlags |= KOLT_LINE_LIST_ITEM;
            return;
        }
        break;
    }

    const icu::UnicodeString& s = text;
    if (s.isEmpty())
        return;
    int ei = 0;
    while (ei < s.length() && s.charAt(ei) == u' ')
        ++ei;
    if (ei >= s.length())
        return;
    const char16_t e = s.charAt(ei);
    // With nothing after e, f repeats e. Each row that holds e then holds f as well, so a lone
    // bullet character is not taken as a label.
    const char16_t f = ei + 1 < s.length() ? s.charAt(ei + 1) : e;

    // Bullets.
    for (const CharRange& row : kBulletRows) {
        if (!row.Holds(e))
            continue;
        // "◆◆" and "①②" stay inside their rows and pass on, while "①本" leaves its row and is a
        // bullet.
        if (f != 0 && !row.Holds(f)) {
            if (!first)
                return;
            lineFlags |= KOLT_LINE_LIST_ITEM;
            // With "一.本文" the second character is a stop, so the label takes two characters
            // instead of one.
            const bool dotted = s.length() > 1 && IsOneOf(s.charAt(1), {u'.', 0xFF0E, 0x2022});
            SetListLabel(page, first, dotted ? 2 : 1);
            return;
        }
    }

    // A numbering label ended by a space.
    int count = 0;
    // Counts non-space characters up to a space and tests that many from the start of the line.
    // "1. Intro" reaches the space with a count of 2, and "1." passes. A leading space fails the
    // test, since a space is no numbering character.
    for (int i = 0; i < s.length(); ++i) {
        const char16_t c = s.charAt(i);
        if (KOLT_IsNonSpaceChar(c)) {
            ++count;
            continue;
        }
        if (count == 0)
            continue;
        bool numbering = true;
        for (int k = 0; k < count && numbering; ++k)
            numbering = IsNumberingChar(s.charAt(k));
        if (!numbering)
            continue;
        if (IsDate(s) || !t)
            return;
        lineFlags |= KOLT_LINE_LIST_ITEM;
        SetListLabel(page, t, 0);
        return;
    }

    // A numbering label ended by a terminator.
    bool labelled = false; // go on to the list continuation
    bool stop = false;
    // The terminator has to stand among the first five characters. The search runs backwards, so
    // the last one in that stretch is tried first.
    int from = std::min(s.length() - 1, 4);
    while (from >= 0 && !labelled && !stop) {
        int p = from;
        while (p >= 0 && !IsOneOf(s.charAt(p), {u'.', 0xFF0E, u')', 0xFF09}))
            --p;
        if (p < 0)
            break; // no terminator: a separate label line, perhaps
        LetterCheck letters;
        int failing = -1;
        for (int k = p - 1; k >= 0; --k) {
            const char16_t c = s.charAt(k);
            letters.See(c);
            if (!IsLabelChar(c)) {
                failing = k;
                break;
            }
        }
        // The failing character lies below the terminator just tried, so from shrinks on each pass
        // and the loop ends.
        if (failing >= 2) {
            from = failing; // resume the terminator search below the failing character
            continue;
        }
        // An opening bracket is not a label character, so "(1) text" fails at 0 and is still
        // accepted here. Any other failure at 0 leaves the loop for the test of the previous line,
        // whereas the two exits below give up on the line altogether.
        if (failing == 0 && !IsOneOf(s.charAt(0), {u'(', 0xFF08}))
            break;
        if (failing == 0 && s.length() < 6) {
            stop = true;
            break;
        }
        // Keeps short words such as "etc." from being read as labels. With a digit among the
        // letters the check is closed and the label goes through to SetListLabel.
        if (letters.open && !letters.uniform)
            return;
        labelled = true;
    }
    if (stop)
        return;
    if (labelled) {
        ContinueList(page, previous, first);
        return;
    }

    // A label standing on a line of its own before this one.
    if (previous && !previous->textIds.empty()) {
        // The previous line must hold a single numbering character and lie at nearly the same
        // across position, that is, beside this line.
        CKOLT_Text* label = lookup(previous->textIds.front());
        if (label && !label->HasFlag(KOLT_TEXT_INLINE_AREA) &&
            std::fabs(previous->across - across) < 3.6 && previous->charCount == 1 &&
            !label->Chars().isEmpty() && IsNumberingChar(label->Chars().charAt(0)))
            ContinueList(page, previous, first);
    }
}

void CKOLT_TextLine::CheckLineEnd(CKOLT_Page& page) {
    if (textIds.empty())
        return;
    const icu::UnicodeString& s = text;
    int last = s.length() - 1;
    while (last >= 0 && !KOLT_IsNonSpaceChar(s.charAt(last)))
        --last;
    if (last < 0)
        return;
    // True when the average advance per character is under half the line height: 200 long, 10 high
    // and 50 characters gives 0.4.
    const bool narrow = height > 0 && charCount > 0 && std::fabs(end - start) / height / charCount < 0.5;

    if (std::find(std::begin(kSentenceEnds), std::end(kSentenceEnds), s.charAt(last)) != std::end(kSentenceEnds)) {
        lineFlags |= KOLT_LINE_END;
        if (last < s.length() - 1) {
            auto it = page.texts.find(textIds.back());
            if (it != page.texts.end() && it->second && !it->second->HasFlag(KOLT_TEXT_INLINE_AREA))
                it->second->TrimTrailingSpace();
        }
        return;
    }

    int examined = 0;
    bool numeral = false;
    bool counting = false; // a numeral or leader has been counted
    for (int i = last; i >= 0 && examined < 6; --i) {
        const char16_t c = s.charAt(i);
        const char16_t before = At(s, i - 1);
        ++examined;
        bool counted = false;
        if (!KOLT_IsNonSpaceChar(c)) {
            counted = counting;
        } else {
            const bool asciiLetter = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
            // In narrow lines a letter next to a different letter is read as part of a word, so
            // "mix" does not end in the numeral x. "iii" still passes because its neighbours are
            // equal, but "vi" does not.
            const bool letterAfterLetter = narrow && asciiLetter && before != c && before >= 0x0041 && before <= 0x007A;
            if (InTable(kLineEndNumerals, c) && !letterAfterLetter) {
                counted = numeral = true;
            } else if (InTable(kLeaders, c)) {
                counted = true;
            }
        }
        if (!counted)
            return;
        counting = true;
        // Two characters are needed, at least one of them a numeral, within the last six. "Scope …
        // 12" is settled by "12"; a line consisting of "5" alone is not flagged.
        if (examined >= 2 && numeral) {
            lineFlags |= KOLT_LINE_END;
            return;
        }
    }
}

// The font name alone decides, whatever the character, and the label is one character long. This
// runs before the empty-text test in DetectListLabel, so it also serves lines without text.
bool CKOLT_TextLine::DetectBulletFont(CKOLT_Page& page, CKOLT_Text& t) {
    const icu::UnicodeString& font = t.run.Font().fontName;
    if (font != u"Symbol" && font != u"Wingdings" && font != u"ZapfDingbats")
        return false;
    if (font == u"ZapfDingbats")
        t.run.EditFace().fontInfo.fontName = u"Symbol";
    SetListLabel(page, &t, 1);
    return true;
}

void CKOLT_TextLine::ContinueList(CKOLT_Page& page, const CKOLT_TextLine* previous, CKOLT_Text* t) {
    // Zero flags mean that the previous line neither ended a sentence nor was a list item, so this
    // line can be its continuation. The ends must agree within 15 unless this line has at most 6
    // characters, as a short last line would.
    if (previous && std::fabs(previous->start - start) < 3.0 && previous->lineFlags == 0 &&
        std::fabs(previous->across - across) < 15.0 &&
        (std::fabs(previous->end - end) < 15.0 || text.length() <= 6)) {
        // An ordinary line of the same block: this one only happens to start like a label.
        lineFlags &= ~KOLT_LINE_LIST_ITEM;
        return;
    }
    if (!t)
        return;
    lineFlags |= KOLT_LINE_LIST_ITEM;
    SetListLabel(page, t, 0);
}

// A length above 0 is taken as given; 0 asks for it to be worked out from the text.
void CKOLT_TextLine::SetListLabel(CKOLT_Page& page, CKOLT_Text* t, int length) {
    if (!t)
        return;
    const icu::UnicodeString& s = text;
    // s refers to text, so the filled-in bullet is visible to the code below.
    if (!t->Chars().isEmpty() && t->Chars().charAt(0) == 0xF06C) {
        if (text.isEmpty())
            text = icu::UnicodeString(char16_t(0x25CF));
        t->run.fontKey = 2;
    }
    // Labels outside 5 to 90 percent of the page are left without a length: on a page 800 high,
    // RefY must lie from 40 to 720. The negated form also turns away NaN.
    if (page.IsVertical()) {
        if (!(t->RefX() >= 0.05 * page.width && t->RefX() <= 0.9 * page.width))
            return;
    } else if (!(t->RefY() >= 0.05 * page.height && t->RefY() <= 0.9 * page.height)) {
        return;
    }

    auto notAListItem = [&] { lineFlags &= ~KOLT_LINE_LIST_ITEM; };
    if (length <= 0) {
        int d = 0;
        while (d < s.length() && IsNumberingChar(s.charAt(d)))
            ++d;
        const char16_t atD = At(s, d);
        // Covers labels not starting with a numbering character, and digits before a closing
        // bracket. "a. Text" gives 2, "(1) Text" gives 3 and "1) Text" gives 2. With no terminator
        // up to index 4, length stays at d, and a d of 0 withdraws the flag below.
        if (d == 0 || IsOneOf(At(s, 0), {u'(', 0xFF08}) || IsOneOf(atD, {u')', 0xFF09})) {
            length = d;
            const int last = std::min(s.length(), 4);
            for (int i = d; i <= last && i < s.length(); ++i) {
                const char16_t c = s.charAt(i);
                if (IsOneOf(c, {u')', 0xFF09})) {
                    if (i == 0)
                        break;
                    for (int k = 0; k < i; ++k) {
                        const char16_t b = s.charAt(k);
                        if (!IsOneOf(b, {u'(', 0xFF08}) && !IsLabelChar(b)) {
                            notAListItem();
                            return;
                        }
                    }
                    length = i + 1;
                    break;
                }
                if (IsOneOf(c, {u'.', 0xFF0E, 0x2022})) {
                    if (i > 0)
                        length = i + 1;
                    break;
                }
            }
        } else if (IsOneOf(atD, {0x00B0, 0x5E74, 0x6B73, u'%'})) {
            notAListItem(); // a quantity, not a label
            return;
        } else {
            const auto& ts = t->run.textState;
            // A single numbering character running straight into other text is no label: "5th.
            // floor" has d = 1 followed by "t".
            if (d == 1 && s.length() >= 4 && ts.charSpacing >= -1.5 && ts.wordSpacing <= 1.5 &&
                !IsOneOf(At(s, 1), {u'.', 0xFF0E, 0x2022, u' '})) {
                notAListItem();
                return;
            }
            const bool terminated = IsOneOf(s.charAt(d - 1), {u'.', 0xFF0E, 0x2022});
            // The label never reaches past the end of the line.
            length = terminated ? d : std::min(d + 1, s.length());
        }
    }
    if (length > 0) {
        listLabelLength = length;
        listId = 1;
    } else {
        notAListItem();
    }
}

} // namespace KOLT_ANALYZER
