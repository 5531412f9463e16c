// The page's line pass: texts in reading order grouped into text lines.
#include <algorithm>
#include <cmath>
#include <map>

#include "kolt_font.h"
#include "kolt_lib.h"
#include "kolt_page.h"

namespace KOLT_ANALYZER {

namespace {

// Control characters fail as well, so the 0 that FirstChar and LastChar return for an empty string
// does not count as ASCII.
bool IsAscii(char16_t c) {
    return c >= 0x0020 && c <= 0x007F;
}

// The first charCount characters of the text, when it has that many.
template <class Pred>
bool FirstCharsAll(const CKOLT_Text& t, Pred pred) {
    // charCount and the string's length can differ. Zero characters, or fewer in the string than
    // counted, give false, so an empty text is neither a space text nor upright ASCII; characters
    // beyond the count are not looked at.
    const int c = t.charCount;
    if (c <= 0 || t.Chars().length() < c)
        return false;
    for (int i = 0; i < c; ++i)
        if (!pred(t.Chars().charAt(i)))
            return false;
    return true;
}

// Characters drawn upright: ASCII, no space.
bool IsUprightAscii(const CKOLT_Text& t) {
    return FirstCharsAll(t, [](char16_t c) { return c <= 0x007F && c != 0x0020; });
}

bool IsSpaceText(const CKOLT_Text& t) {
    return FirstCharsAll(t, [](char16_t c) { return !KOLT_IsNonSpaceChar(c); });
}

// Anything above 0x7F counts, accented Latin letters included. The smaller of count and length
// bounds the scan, so a text with a count of 0 has no wide character.
bool HasWideChar(const CKOLT_Text& t) {
    const int n = std::min(t.charCount, t.Chars().length());
    for (int i = 0; i < n; ++i)
        if (t.Chars().charAt(i) > 0x007F)
            return true;
    return false;
}

// Judged by the font, not by the characters: the named encoding decides, and the standard-font
// test is used when the encoding is empty.
bool IsLatin(const CKOLT_Text& t) {
    const icu::UnicodeString& encoding = t.run.Font().encoding;
    return encoding.isEmpty() ? t.UsesStandardFont() : KOLT_IsStandardEncoding(encoding);
}

bool IsSingleBlank(const CKOLT_Text& t) {
    return t.Chars().length() == 1 && !KOLT_IsNonSpaceChar(t.Chars().charAt(0));
}

char16_t LastChar(const icu::UnicodeString& s) {
    return s.isEmpty() ? char16_t(0) : s.charAt(s.length() - 1);
}

char16_t FirstChar(const icu::UnicodeString& s) {
    return s.isEmpty() ? char16_t(0) : s.charAt(0);
}

// The across value tells which line a text belongs to, the along value where in that line it
// stands. For horizontal text they are y1 and x0, for vertical text x0 and y0.
struct LineCoords {
    double across;
    double along;
};

// Where a text lies across and along a line.
LineCoords CoordsOf(const CKOLT_Text& t) {
    if (t.vertical && !KOLT_IsRightAngle(t.rotation))
        return {t.x0, t.y0};
    return {t.y1, t.x0};
}

// As CoordsOf; short upright ASCII inside a vertical line stands across it.
LineCoords CoordsInLine(const CKOLT_Text& t, bool verticalLine) {
    LineCoords c = CoordsOf(t);
    // The axes swap here, since CoordsOf gave y1 and x0. With x0 = 100, y1 = 300 and size 10 the
    // result is across 105 (half a size in from the left edge) and along 290, comparable with the
    // vertical line's own values.
    if (verticalLine && !t.vertical && IsUprightAscii(t) && t.Chars().length() <= 2)
        c = {c.along + t.FontSize() / 2, c.across - t.FontSize()};
    return c;
}

// Called after a trailing space has been trimmed, to keep both counts in step with the string;
// neither goes below 0.
void DropCounts(CKOLT_Text& t) {
    t.charCount = std::max(t.charCount - 1, 0);
    t.spaceCount = std::max(t.spaceCount - 1, 0);
}

} // namespace

// Walks the texts once, keeping the open line in lineState, its text ids in ids and its last
// joined text in previousText. A null entry in texts ends the pass with false: lines built so far
// stay, but the merging and ordering at the end are skipped.
bool CKOLT_Page::BuildTextLines() {
    lines.clear();
    lineState.Clear();
    previousText = nullptr;
    std::vector<int> ids;
    int n = 0;
    // Advances only when CreateTextLine stores a line, so a rejected line leaves no hole in the
    // ids and counter - 1 is the line stored last.
    int counter = 0;
    directionTally = 0;

    // Start and end both become the text's along position, so ExtendLineEnd has to follow to cover
    // the text's width.
    auto startLineFrom = [&](CKOLT_Text& t, double a, double l) {
        lineState.vertical = t.vertical ? 1 : 0;
        lineState.across = a;
        lineState.start = lineState.end = l;
        lineState.height = (!t.vertical || t.HasFlag(KOLT_TEXT_TURNED_VERTICAL)) ? t.FontSize()
                                                                                 : t.run.textState.fontWidthSize;
        lineState.rotation = t.rotation;
    };

    for (auto& [textId, owned] : texts) {
        if (!owned)
            return false;
        CKOLT_Text& T = *owned;
        // A taken text is passed over without closing the line: previousText stays, and the next
        // text is still measured against it.
        if (T.HasFlag(KOLT_FLAG_TAKEN))
            continue;
        // A cell text ends the open line and joins none. The state is cleared here as well because
        // CreateTextLine clears it only on success, and previousText is reset so that no later
        // text is joined across the cell.
        if (T.HasFlag(KOLT_TEXT_IN_CELL)) {
            if (previousText && n > 0 && CreateTextLine(counter, ids))
                T.lineMark = true;
            lineState.Clear();
            ids.clear();
            n = 0;
            previousText = nullptr;
            lineState.firstTextId = T.id;
            continue;
        }

        LineCoords c = CoordsInLine(T, lineState.vertical != 0);
        bool newLine = false;
        if (layoutMode > 1 && !dividingRules.empty()) {
            // A rule cuts when it overlaps the line's band, starts past the line's end, and the
            // text's reference point lies beyond its start. For across 500, height 10 and end 280,
            // a rule from y 100 to 700 at x 300 overlaps the band 490 to 500 and cuts off a text
            // at x 320.
            for (const KOLT_Box& rule : dividingRules) {
                const bool cut = IsVertical()
                                     ? lineState.across - lineState.height <= rule.x1 && rule.x0 <= lineState.across &&
                                           rule.y0 > lineState.end && T.RefY() > rule.y0
                                     : lineState.across - lineState.height <= rule.y1 && rule.y0 <= lineState.across &&
                                           rule.x0 > lineState.end && T.RefX() > rule.x0;
                if (cut) {
                    newLine = true;
                    break;
                }
            }
        }
        // Directions must agree, since otherwise the line's end and the text's along position
        // could be measured on different axes.
        if (!newLine && previousText && !gutters.empty() && (T.vertical != 0) == (lineState.vertical != 0) &&
            GutterBetween(lineState.across, lineState.height, lineState.end, c.along))
            newLine = true; // the text stands beyond a column gutter
        // Asked last because it is more than a test: when it joins the text it may append a space
        // to the previous one and it moves the line's end, which must not happen once a rule or
        // gutter has already parted the two.
        if (!newLine)
            newLine = StartsNewLine(T);

        if (newLine) {
            // Saved before CreateTextLine, which clears lineState on success; the check for
            // upright digits below still needs the old line's direction, end and position.
            const bool v = lineState.vertical != 0;
            const double E = lineState.end;
            const double A = lineState.across;
            if (previousText && n > 0) {
                if (CreateTextLine(counter, ids))
                    T.lineMark = true;
                lineState.firstTextId = T.id;
                ids.clear();
                n = 0;
            } else if (n == 0) {
                lineState.firstTextId = T.id;
            }
            // Taken afresh without regard to the old line's direction, as the text now opens a
            // line of its own.
            c = CoordsOf(T);
            if (v && std::fabs(E - c.across) <= 100 && std::fabs(A - c.along) <= 50 && !T.vertical &&
                IsUprightAscii(T) && T.sourceCharCount <= 2) {
                // Upright digits inside vertical writing keep to the vertical line.
                c = {c.along + T.FontSize() / 2, c.across - T.FontSize()};
                T.vertical = true;
            }
            startLineFrom(T, c.across, c.along);
            ExtendLineEnd(T);
        }

        // An across of 0 is read as no position set yet. The end drops back to 0 after the start
        // is stored, so a leading lone space at a positive position is not taken for one inside
        // the covered span.
        if (lineState.across == 0) {
            startLineFrom(T, c.across, c.along);
            lineState.end = 0;
            ExtendLineEnd(T);
        } else if (!previousText) {
            lineState.across = c.across;
        } else if (lineState.across - lineState.height < c.across && c.across < lineState.across) {
            // The line's position follows its texts: at across 500 and height 10, a text at 496
            // moves it to 498. Later texts are compared with the moved value. Texts outside the
            // band, or exactly on its edges, do not shift it.
            lineState.across = (lineState.across + c.across) / 2;
        }

        // A space says nothing of the line's height: OCR text layers size spaces to the gaps.
        const double extent = T.vertical ? T.x1 - T.x0 : T.y1 - T.y0;
        if (!IsSpaceText(T))
            lineState.height = std::max(lineState.height, extent);
        if (!previousText)
            T.lineMark = true;

        if (c.along <= lineState.end && IsSingleBlank(T)) {
            ++n; // a space inside the covered span adds nothing
            continue;
        }
        if (previousText) {
            const double gap = lineState.vertical ? T.y0 - previousText->y1 : T.x0 - previousText->x1;
            if (gap > 300)
                lineState.wideGap = 1;
        }
        previousText = &T;
        ids.push_back(T.id);
        n += T.Chars().length();
    }
    // The last line has no following text to close it.
    if (previousText && n > 0)
        CreateTextLine(counter, ids);

    MergeTextLines();
    OrderLinesByColumns();
    OrderLinesByGutters();
    return true;
}

// Answers whether the text breaks the line and, when it does not, joins it through InsertGapSpace.
// The tests it calls may also turn texts vertical, so it should be called once per text. With no
// previous text it returns false before changing anything.
bool CKOLT_Page::StartsNewLine(CKOLT_Text& T) {
    const LineCoords c = CoordsInLine(T, lineState.vertical != 0);
    if (!previousText)
        return false;
    CKOLT_Text& P = *previousText;
    const double pEnd = P.vertical && !KOLT_IsRightAngle(P.rotation) ? P.y1 : P.x1;
    // Comes before the geometry, so texts of different forms part however close they stand.
    if (T.formNo != P.formNo)
        return true;

    // Size and position alone do not break here; the text must also differ from the line in
    // direction. Deciding this first keeps JoinsVerticalRun and the upright ASCII exception from
    // pulling such a text into the line.
    if (P.lineMark && T.FontSize() > P.FontSize() && std::fabs(lineState.across - c.across) < 0.8 * P.FontSize() &&
        c.along > pEnd) {
        // A larger text right after the line's first one: a heading run or a drop initial.
        if (lineState.vertical ? !T.vertical : (T.vertical || T.HasFlag(KOLT_TEXT_TURNED_VERTICAL)))
            return true;
    }
    const bool breaks = lineState.vertical ? BreaksVerticalLine(T, c.across, c.along)
                                           : BreaksHorizontalLine(T, c.across, c.along);
    if (breaks)
        return true;
    InsertGapSpace(T);
    return false;
}

// The order matters: a vertical text breaks at once, and a text that continues a vertical run is
// accepted before the position tests, since a character stacked one size below the last would fail
// them.
bool CKOLT_Page::BreaksHorizontalLine(CKOLT_Text& T, double a, double l) {
    const CKOLT_Text& P = *previousText;
    const double h = lineState.height;
    const char16_t c = LastChar(P.Chars());
    const char16_t f = FirstChar(T.Chars());
    const bool oneSection = Options() & KOLT_OPT_ONE_SECTION;
    const bool relayout = context && context->IsRelayout();

    if (T.vertical || T.HasFlag(KOLT_TEXT_TURNED_VERTICAL))
        return true;
    if (!KOLT_IsRightAngle(T.rotation) && JoinsVerticalRun(T))
        return false;
    // The limit comes from the line's height, capped at 200 unless the one-section option is set.
    // Height 10 allows 8 units; height 300 allows 160, or 240 with the option.
    if (lineState.across > a && lineState.across - a > 0.8 * (oneSection ? h : std::min(200.0, h)))
        return true;
    // In this direction the new text's own size sets the limit, so a size of 10 breaks beyond 8
    // units.
    if (a > lineState.across && a - lineState.across > 0.8 * std::min(200.0, T.FontSize()))
        return true;
    // At height 10 a gap over 45 units breaks. A relayout waives this; without a context the limit
    // applies.
    if (!relayout && l - lineState.end > 4.5 * h)
        return true;
    // A size jump counts only where neither side of the joint is a space or 0x00AE. At height 12,
    // sizes 12 and 20 differ by 8, more than 7.2, and part.
    if (c != 0x0020 && c != 0x00AE && f != 0x0020 && f != 0x00AE && std::fabs(P.FontSize() - T.FontSize()) > 0.6 * h)
        return true;
    // An outsized single character breaks only when its id is at least 5 past the line's first
    // text, so one near the start of the line may stay.
    if (T.charCount == 1 && T.FontSize() - h > 8 && T.id - lineState.firstTextId >= 5 && !IsSpaceText(T))
        return true;
    // The absolute value makes a jump backwards along the line break too.
    if (oneSection && std::fabs(l - lineState.end) > 3.2 * h)
        return true;
    return false;
}

// Texts not marked vertical are settled in the first block, by exception or by a break; the
// distance tests after it see vertical texts only.
bool CKOLT_Page::BreaksVerticalLine(CKOLT_Text& T, double a, double l) {
    const CKOLT_Text& P = *previousText;
    const double h = lineState.height;
    const bool oneSection = Options() & KOLT_OPT_ONE_SECTION;

    if (!T.vertical) {
        // The coordinates were already swapped by CoordsInLine, so both distances are on the
        // vertical line's axes.
        if (T.Chars().length() <= 2 && IsUprightAscii(T) && std::fabs(l - lineState.end) < 2.5 * h &&
            std::fabs(lineState.across - a) < T.FontSize())
            return false;
        // The text is changed although the line breaks: BuildTextLines then reads its coordinates
        // again and opens the new line from it as a vertical one.
        if (KOLT_IsRightAngle(T.rotation) && std::fabs(lineState.across - l) > T.FontSize()) {
            T.vertical = true;
            T.rotation = 0;
            return true;
        }
        if (JoinsVerticalRun(T))
            return false;
        // Of what remains, a lone blank stays in the line and everything else breaks it.
        return !(T.Chars().length() == 1 && IsSpaceText(T));
    }
    const char16_t c = LastChar(P.Chars());
    const char16_t f = FirstChar(T.Chars());
    // Together with the later test in the same direction, the smaller limit decides: at height 20
    // and size 12, without the one-section option, a text breaks beyond 9.6 units rather than 20.
    if (a > lineState.across && a - lineState.across > (oneSection ? 0.8 * h : h))
        return true;
    if (lineState.across > a && lineState.across - a > 0.8 * T.FontSize())
        return true;
    if (a > lineState.across && a - lineState.across > 0.8 * T.FontSize())
        return true;
    if (c != 0x0020 && f != 0x0020 && std::fabs(P.FontSize() - T.FontSize()) > 0.6 * h)
        return true;
    if (T.charCount == 1 && T.FontSize() - h > 8 && T.id - lineState.firstTextId >= 5 && !IsSpaceText(T))
        return true;
    // Unlike the horizontal case, only a forward gap counts, and it may reach 7 heights, 70 units
    // at height 10.
    if (oneSection && l > lineState.end && l - lineState.end > 7 * h)
        return true;
    return false;
}

// Tells whether the text continues a vertical run, either stacked after the previous text or set
// beside it at a right angle. On success it may turn both texts vertical and rewrite lineState;
// the space trimming in the stacked case stays in force even when the answer is false.
bool CKOLT_Page::JoinsVerticalRun(CKOLT_Text& T) {
    if (!previousText)
        return false;
    CKOLT_Text& P = *previousText;
    const bool verticalLine = lineState.vertical != 0;
    if (!HasWideChar(T))
        return false;
    // A horizontal line can turn vertical only at its very beginning: with first id 7, a text with
    // id 8 may still do it, id 9 may not.
    if (!verticalLine && T.id - lineState.firstTextId > 1)
        return false;
    if (T.Chars().length() > 3 || T.rotation != P.rotation)
        return false;

    // The previous text's width is used as its advance down the page. From y 100 with width and
    // size 10, the next reference point may lie between 98 and 122.
    if (std::fabs(T.RefY() - (P.RefY() + P.Width())) <= 1.2 * P.FontSize()) { // stacked
        if (T.TrimTrailingSpaceAfterWide())
            DropCounts(T);
        if (P.TrimTrailingSpaceAfterWide())
            DropCounts(P);
        const bool single = !T.vertical && !T.run.shownByTJ && T.sourceCharCount == 1;
        // On a vertical line the text has to stand near the line's position. On a horizontal one
        // the previous text must itself be a single wide character in the same column, as the two
        // then found the vertical line together.
        const bool taken =
            single && (verticalLine ? std::fabs(T.RefX() - lineState.across) < 0.5 * lineState.height
                                    : P.sourceCharCount == 1 && HasWideChar(P) &&
                                          std::fabs(T.RefX() - P.RefX()) < 0.5 * lineState.height);
        if (taken) {
            // The trimming above may have emptied the previous text. Leaving here happens before
            // any flag or direction is changed.
            if (P.Chars().isEmpty())
                return false;
            T.flags |= KOLT_TEXT_TURNED_VERTICAL;
            T.vertical = true;
            if (!P.vertical) {
                P.flags |= KOLT_TEXT_TURNED_VERTICAL;
                P.vertical = true;
            }
            lineState.across = P.RefX();
            // Start and end still hold x values from the horizontal line and are replaced by y
            // values. This has to precede ExtendLineEnd, which keeps the larger end and would let
            // a stale x win.
            if (!verticalLine) {
                lineState.start = P.RefY() - P.FontSize();
                lineState.end = T.RefY() - T.FontSize() + T.Width();
            }
            lineState.vertical = 1;
            ExtendLineEnd(T);
            return true;
        }
        // Reached by stacked texts not taken above. They join only when exactly one of the two is
        // vertical and the text stands within 3.6 units of the line's position.
        if (T.vertical == P.vertical || T.run.shownByTJ || T.sourceCharCount != 1 ||
            std::fabs(T.RefX() - lineState.across) >= 3.6)
            return false;
        const double size = std::fabs(T.FontSize());
        // A font size of 0 falls back to the leading. The width is set before ExtendLineEnd
        // measures the text.
        T.run.totalWidth = size != 0 ? size : std::fabs(T.run.textState.leading);
        if (!T.vertical) {
            T.flags |= KOLT_TEXT_TURNED_VERTICAL;
            T.vertical = true;
        }
        ExtendLineEnd(T);
        return true;
    }

    // BreaksHorizontalLine asks only about texts not at a right angle, so this case comes up from
    // vertical lines. With the previous text at x 100, width 20 and size 10, the next may start
    // between 114 and 126. Across then holds a y value and start and end hold x values.
    if (std::fabs(T.RefY() - P.RefY()) < 3.6 && KOLT_IsRightAngle(T.rotation) &&
        std::fabs(T.RefX() - (P.RefX() + P.Width())) <= 0.6 * P.FontSize()) {
        if (std::fabs(lineState.across - P.RefY()) >= 3.6) {
            lineState.across = P.RefY();
            lineState.start = P.RefX() - P.Width();
        }
        lineState.end = std::max(lineState.end, T.RefX());
        return true;
    }
    return false;
}

// Joins the text to the line. A missing word space is appended to the previous text, not put
// before the new one, and the line's end is then extended whether or not a space was added.
void CKOLT_Page::InsertGapSpace(CKOLT_Text& T) {
    if (lineState.vertical && previousText) {
        // Latin texts turned a right angle: a gap along the line as wide as a space is one.
        CKOLT_Text& P = *previousText;
        // Latin or ASCII, as on a horizontal line.
        const bool q = IsAscii(LastChar(P.Chars()));
        if (P.HasFlag(KOLT_TEXT_TURNED_VERTICAL) && T.HasFlag(KOLT_TEXT_TURNED_VERTICAL) && (IsLatin(P) || q) &&
            (IsLatin(T) || q) && KOLT_IsNonSpaceChar(LastChar(P.Chars())) && KOLT_IsNonSpaceChar(FirstChar(T.Chars()))) {
            // Works in either reading direction: the gap is taken between the facing edges, and
            // overlapping texts give a negative value that adds no space. At size 12 the gap has
            // to exceed 3 units.
            const double gap = std::max(T.y0, T.y1) < std::min(P.y0, P.y1) ? std::min(P.y0, P.y1) - std::max(T.y0, T.y1)
                                                                           : std::min(T.y0, T.y1) - std::max(P.y0, P.y1);
            if (gap > 0.25 * P.FontSize())
                P.AppendSpace(*this);
        }
    }
    if (!lineState.vertical && previousText) {
        CKOLT_Text& P = *previousText;
        const bool q = IsAscii(LastChar(P.Chars()));
        const auto& ps = P.run.textState;
        if ((IsLatin(P) || q) && (IsLatin(T) || q)) {
            double x = T.RefX() - (P.RefX() + P.Width());
            if (P.charCount > 1)
                x += ps.charSpacing;
            const bool styleChange =
                T.run.boldByRendering != P.run.boldByRendering || T.run.oblique != P.run.oblique;
            const bool endsInSpace = !KOLT_IsNonSpaceChar(LastChar(P.Chars()));
            // An existing space on either side of the joint prevents a second one. One at the
            // previous text's end does not count if that text is flagged as substituted or as a
            // Latin line end.
            const bool keepAsIs = (!P.HasFlag(KOLT_TEXT_SUBSTITUTED | KOLT_TEXT_LATIN_LINE_END) && endsInSpace) ||
                                  FirstChar(T.Chars()) == 0x0020;
            // A style change merely lets a smaller gap through to the next test, which still
            // decides. At size 12 without extra spacing, a gap of 1.6 passes the 1.5 here but
            // fails the 1.8 below, while a gap of 2 gets a space.
            if ((x > 0.125 * P.FontSize() || styleChange) && !keepAsIs) {
                // Spaces that fit into the gap, kept as a double: a zero-size font must not
                // make the count overflow.
                const double space = 0.5 * P.FontSize() + ps.charSpacing + ps.wordSpacing;
                const double spaces = space != 0 ? x / space : 0.0;
                if (spaces >= 1 || (std::fabs(spaces) < 1 && x > 0.15 * P.FontSize() + ps.charSpacing + ps.wordSpacing))
                    P.AppendSpace(*this);
            }
        }
    }
    ExtendLineEnd(T);
}

// The end only grows, so a text lying inside the covered span leaves it alone.
void CKOLT_Page::ExtendLineEnd(const CKOLT_Text& T) {
    double x = 0;
    if (lineState.vertical) {
        if (KOLT_IsRightAngle(T.rotation))
            x = T.x1;
        else if (T.ReadsUp())
            x = std::max(T.y0, T.y1); // its reference point is its lower end: it reads up from there
        else
            x = T.RefY() - T.FontSize() + T.Width();
    } else {
        // A lone space does not extend a horizontal line, so the next gap is measured from the
        // last text that did.
        if (T.Chars() == u" " && !T.HasFlag(KOLT_TEXT_SUBSTITUTED))
            return;
        x = T.RefX() + T.Width();
    }
    lineState.end = std::max(lineState.end, x);
}

// Turns the open line into a stored one. On success it clears lineState and advances the counter.
// On false nothing is stored and lineState is left as it is, though spaces may already have been
// trimmed from the texts.
bool CKOLT_Page::CreateTextLine(int& lineCounter, const std::vector<int>& textIds) {
    // An end of 0 means not set and is not swapped.
    if (lineState.end < lineState.start && lineState.end != 0)
        std::swap(lineState.start, lineState.end);
    auto line = std::make_unique<CKOLT_TextLine>(lineCounter, lineState, textIds);
    CKOLT_TextLine& L = *line;
    L.rotation = 0;
    if (lineState.firstTextId >= 0) {
        auto first = texts.find(lineState.firstTextId);
        if (first != texts.end() && first->second) {
            const CKOLT_Text& F = *first->second;
            if (!F.Chars().isEmpty() && F.Chars() != u" " && KOLT_IsRightAngle(F.rotation))
                L.rotation = F.rotation;
            L.fontKey = F.run.fontKey;
            L.textObjectNo = F.run.textObjectNo;
        }
    }

    CKOLT_TextLine* previous = nullptr;
    bool strip = true;
    // A previous line within 3.6 units across counts as the same row, and the spaces between the
    // two are kept. Otherwise they are real line ends: the earlier line loses its trailing spaces
    // and this one its leading ones. The first line has no predecessor and is stripped.
    if (auto prev = lines.find(lineCounter - 1); prev != lines.end() && prev->second) {
        previous = prev->second.get();
        if (std::fabs(previous->across - L.across) < 3.6) {
            strip = false;
        } else {
            TrimLineTrailingSpaces(*previous);
            strip = true;
        }
    }

    std::map<double, int> acrossHistogram;
    std::map<double, int> alongHistogram;
    std::multimap<double, int> order;
    int c = 0, s = 0, w = 0, r = 0;
    const bool verticalLine = L.vertical != 0;
    for (int textId : textIds) {
        auto it = texts.find(textId);
        if (it == texts.end() || !it->second)
            break;
        CKOLT_Text& F = *it->second;
        if (verticalLine && F.Chars().length() == 1 && IsSpaceText(F))
            continue;
        if (F.HasFlag(KOLT_FLAG_TAKEN | KOLT_TEXT_IN_CELL))
            continue;
        c += F.charCount;
        w += F.narrowCount;
        s += F.spaceCount;
        // Stripping goes on from text to text until one keeps visible characters, is substituted
        // or is shorter than two characters.
        if (strip) {
            if (F.Chars().length() < 2 || F.HasFlag(KOLT_TEXT_SUBSTITUTED)) {
                strip = false;
            } else if (!KOLT_IsNonSpaceChar(F.Chars().charAt(0))) {
                int k = 0;
                while (F.TrimLeadingSpace())
                    ++k;
                if (k > F.charCount) {
                    F.run.totalWidth = 0;
                    F.charCount = 0;
                    F.spaceCount = 0;
                } else {
                    F.TrimSpaceExtent(k, true, *this);
                    if (F.charCount > 0)
                        strip = false;
                }
                r += k;
            } else {
                strip = false;
            }
            // While leading texts are being emptied, the start moves on to the text that remains.
            if (F.charCount > 0)
                L.start = verticalLine && !L.IsRotated() ? F.y0 : F.x0;
        }
        if (F.charCount > 0) {
            // The multimap sorts the ids by position along the line and keeps texts with equal
            // keys. The line's string is instead joined in the order the ids came in.
            order.emplace(KOLT_KeyValue(F.ReadingAlong(verticalLine)), F.id);
            L.text += F.Chars();
            const LineCoords lc = CoordsInLine(F, lineState.vertical != 0);
            acrossHistogram[KOLT_KeyValue(lc.across)] += F.charCount;
            alongHistogram[KOLT_KeyValue(lc.along)] += F.charCount;
            if (L.rotation == 0) {
                if (verticalLine) {
                    L.start = std::min(L.start, F.y0);
                    L.end = std::max(L.end, F.y1);
                } else {
                    L.start = std::min(L.start, F.x0);
                    L.end = std::max(L.end, F.x1);
                }
            }
        }
    }
    // The count was summed before the spaces were removed, so they are taken off here: "  ab" adds
    // 4, loses 2 and counts as 2.
    if (r > 0) {
        L.end = std::max(L.end, L.start);
        c -= r;
    }
    L.charCount = c;
    L.spaceCount = s;
    L.narrowCount = w;

    const std::map<double, int>* histogram = &acrossHistogram;
    // For instance, three texts at across 100, 110 and 120 that all stand at along 50 give three
    // keys against one, so the along value becomes the line's position.
    if (!alongHistogram.empty() && alongHistogram.size() < acrossHistogram.size() && L.IsRotated()) {
        // A rotated line whose texts share their along position: the axes are the other way.
        L.start = acrossHistogram.begin()->first;
        histogram = &alongHistogram;
        if (!L.vertical)
            L.vertical = 1;
    }
    if (!histogram->empty()) {
        int most = -1;
        // The position carrying the most characters wins, not the average: 3 characters at 500 and
        // 12 at 502 give 502. On a tie the smaller position stays, as the map is ascending and the
        // comparison strict.
        for (const auto& [key, chars] : *histogram)
            if (chars > most) {
                most = chars;
                L.across = key;
            }
        L.minAcross = histogram->begin()->first;
        L.maxAcross = histogram->rbegin()->first;
        if (!L.vertical && L.IsRotated()) {
            L.vertical = 1;
            L.rotation = 0;
        }
    }
    if (c < 1)
        return false;
    // Weighted by characters: horizontal lines add to the tally, vertical ones subtract.
    directionTally += L.vertical ? -c : c;
    // Relies on previousText still being this line's last text. It may remove the only character,
    // hence the check for an empty string after it.
    FinishLineEnd(L);
    if (L.text.isEmpty())
        return false;
    L.DetectListLabel(*this, previous, false);
    if (L.end < L.start)
        std::swap(L.start, L.end);
    L.UpdateBox();
    lineState.Clear();
    // Replaced by the sorted ids, which leaves out texts that were skipped or have no characters.
    L.textIds.clear();
    for (const auto& [key, textId] : order)
        L.textIds.push_back(textId);

    L.id = lineCounter;
    lines[lineCounter] = std::move(line);
    ++lineCounter;
    return true;
}

// Settles how the line's last word meets the next line: a hyphen is removed, or a space is
// appended. The line's string is already a copy of its texts, so each removal is made in both
// places.
void CKOLT_Page::FinishLineEnd(CKOLT_TextLine& line) {
    icu::UnicodeString& s = line.text;
    if (s.isEmpty())
        return;
    CKOLT_Text* P = previousText;
    const bool latin = P && IsLatin(*P);
    const char16_t e = s.charAt(s.length() - 1);
    char16_t g = 0;
    // Looks back past spaces for the character before the last. For a one-character line g stays
    // 0, which fails IsAscii, so a lone hyphen is kept.
    if (s.length() > 1) {
        int i = s.length() - 2;
        while (i > 0 && !KOLT_IsNonSpaceChar(s.charAt(i)))
            --i;
        g = s.charAt(i);
    }

    bool dehyphenated = false;
    // "infor-" becomes "infor" and gets no space, so the next line's text can follow directly.
    // After a digit or a period the mark is kept, as in "1990-".
    if ((e == u'-' || e == 0x2013) && P && !P->Chars().isEmpty() && IsAscii(g) && !(g >= u'0' && g <= u'9') &&
        g != u'.') {
        P->run.parts.SetText(P->run.parts.Text().substr(0, P->run.parts.Text().size() - 1));
        P->charCount = std::max(P->charCount - 1, 0);
        s.remove(s.length() - 1, 1);
        dehyphenated = true;
    }
    if (P) {
        if (latin || (IsAscii(e) && g != 0 && IsAscii(g))) {
            // TrimLineTrailingSpaces tests this flag before it trims, which lets the space
            // appended below outlast the creation of the next line.
            P->flags |= KOLT_TEXT_LATIN_LINE_END;
        } else if (P->TrimTrailingSpaceAfterWide()) {
            DropCounts(*P);
            if (!s.isEmpty())
                s.remove(s.length() - 1, 1);
        }
    }
    const char16_t m = LastChar(s);
    // Judged after any removal. "word" and "word," get a space, "end." does not, and a wide last
    // character fails IsAscii.
    const bool wordEnd = IsAscii(m) && m != u' ' && m != u'\'' && m != u'-' && m != u'.' && m != u':' &&
                         m != u';' && m != u'?';
    if (P && wordEnd && !dehyphenated)
        P->AppendSpace(*this);
}

// Walks back from the line's last text. CreateTextLine calls it on the previous line once the new
// one proves to be on another row.
void CKOLT_Page::TrimLineTrailingSpaces(CKOLT_TextLine& line) {
    int r = 0;
    for (auto it = line.textIds.rbegin(); it != line.textIds.rend(); ++it) {
        auto found = texts.find(*it);
        if (found == texts.end() || !found->second)
            continue;
        CKOLT_Text& t = *found->second;
        if (t.HasFlag(KOLT_TEXT_INLINE_AREA | KOLT_FLAG_TAKEN | KOLT_TEXT_IN_CELL))
            continue;
        // Visible text at the end, a flagged text or one of at most one character ends the walk,
        // so spaces further inside the line are untouched.
        if (t.Chars().length() <= 1 || t.HasFlag(KOLT_TEXT_SUBSTITUTED | KOLT_TEXT_LATIN_LINE_END) ||
            KOLT_IsNonSpaceChar(LastChar(t.Chars())))
            break;
        while (t.TrimTrailingSpace()) {
            t.flags &= ~KOLT_TEXT_SPACE_APPENDED;
            ++r;
        }
        // Two spaces taken from a last text counting 5 characters shorten its extent and end the
        // walk. If more were removed than the text counts, it is emptied and the text before it is
        // looked at.
        if (r <= t.charCount) {
            t.TrimSpaceExtent(r, false, *this);
            break;
        }
        t.run.totalWidth = 0;
        t.charCount = 0;
        t.spaceCount = 0;
    }
    if (r > 0)
        line.end = std::max(line.end, line.start);
}

} // namespace KOLT_ANALYZER
