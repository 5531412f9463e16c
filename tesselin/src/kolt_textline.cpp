/*
 * Turns a collected line state into a line with its boxes, decides whether a line goes on with the
 * paragraph before it, and marks page numbers in the texts of short lines. ContinuesParagraph is a
 * chain of tests in which the first match decides, so later tests rely on what earlier ones ruled
 * out. The answer lies in the return value and both codes together, while the context carries the
 * reference line and first-line end into the next call; lines must therefore be passed in order
 * with the same context.
 */
#include "kolt_textline.h"

#include <algorithm>
#include <cmath>

#include "kolt_page_elements.h"

namespace KOLT_ANALYZER {

namespace {

// The span (lo, hi) of a rotated line along its own axis; a negative start folds over.
std::pair<double, double> RotatedSpan(double start, double end) {
    const double lo = std::min(start, end), hi = std::max(start, end);
    if (lo < 0)
        return {hi, hi - lo};
    return {lo, hi};
}

} // namespace

// The state gives geometry only: text, fontKey and textObjectNo keep their defaults here, and all
// three across positions start out equal.
CKOLT_TextLine::CKOLT_TextLine(int& lineNumber, const KOLT_LineState& state, const std::vector<int>& ids)
    : across(state.across), minAcross(state.across), maxAcross(state.across), height(state.height),
      start(state.start), end(state.end), vertical(state.vertical), rotation(state.rotation),
      lineFlags(state.wideGap ? KOLT_LINE_END : 0), textIds(ids) {
    id = lineNumber;
}

bool CKOLT_TextLine::IsRotated() const {
    return KOLT_IsRightAngle(rotation);
}

bool CKOLT_TextLine::IsNarrow() const {
    if (charCount < 1)
        return true;
    // A line without thickness says nothing about the width of its characters.
    if (!(height > 0))
        return false;
    return std::fabs(end - start) / height / charCount < 0.5;
}

KOLT_Box CKOLT_TextLine::GetBox() const {
    if (vertical) {
        if (!IsRotated())
            return KOLT_Box{across, start, across + height, end};
        const auto [lo, hi] = RotatedSpan(start, end);
        return KOLT_Box{lo, across - height, hi, across};
    }
    if (IsRotated()) {
        const auto [lo, hi] = RotatedSpan(start, end);
        return KOLT_Box{across - height, lo, across, hi};
    }
    // The bottom follows the lowest text, while the top is measured from the position that most
    // characters share.
    return KOLT_Box{start, across - height, end, maxAcross};
}

void CKOLT_TextLine::UpdateBox() {
    // Only the positive right angles count here.
    if (vertical && rotation != 90 && rotation != 270) {
        SetBox(KOLT_Box{minAcross, start, maxAcross + height, end});
        return;
    }
    // Unlike GetBox, this form also serves rotated horizontal lines and vertical ones turned by 90
    // or 270, without swapping the axes. A negative top is cut to 0.
    const double top = minAcross - height;
    SetBox(KOLT_Box{start, top > 0 ? top : 0.0, end, maxAcross});
}

bool CKOLT_TextLine::ContinuesParagraph(bool pageVertical, const CKOLT_TextLine& B, const CKOLT_TextLine& C,
                                        KOLT_ParaContext& R, int& code1, int& code2, bool notSecondLine,
                                        const KOLT_Box* bodyBox, bool oneSectionPerPage, bool relayout) const {
    const CKOLT_TextLine& A = *this;
    const double tA = A.height;
    const bool narrow = A.IsNarrow() && B.IsNarrow() && C.IsNarrow();

    // The band tests read the previous line's object box, so that must be set beforehand. A body
    // box with x0 or x1 at 1 or less is ignored.
    if (bodyBox && bodyBox->x0 > 1.0 && bodyBox->x1 > 1.0) {
        if (pageVertical) {
            const double m = std::min(B.x0, B.x1);
            if (m >= bodyBox->x1) {
                code1 = 4;
                code2 = 2;
                return false;
            }
            if (m <= bodyBox->x0) {
                code1 = 5;
                code2 = 2;
                return false;
            }
        } else {
            if (std::max(B.y0, B.y1) <= bodyBox->y0) {
                code1 = 4;
                code2 = 2;
                return false;
            }
            if (std::min(B.y0, B.y1) >= bodyBox->y1) {
                code1 = 5;
                code2 = 2;
                return false;
            }
        }
    }
    if ((B.vertical != 0) != pageVertical) {
        code1 = 3;
        return false;
    }
    if ((A.vertical != 0) != pageVertical) {
        code2 = 3;
        // This line is left out, yet the paragraph stays open if the next line runs in the page's
        // direction again.
        return (C.vertical != 0) == pageVertical;
    }
    if (A.rotation != B.rotation || B.rotation != 0) {
        code1 = 3;
        code2 = 2;
        return false;
    }
    const bool singleChar = A.text.length() == 1;
    if ((B.lineFlags & KOLT_LINE_END) || (A.lineFlags & KOLT_LINE_LIST_ITEM)) {
        // At the end next is this line itself, and its distance of 0 would pass for a close
        // neighbour; the address test prevents that.
        const bool closeBelow = &C != this && C.across - A.across < 5;
        code2 = singleChar && (A.height > 25 || closeBelow) ? 3 : 2;
        return false;
    }

    const double d = std::fabs(A.across - B.across);
    if (d > tA && d > B.height && std::fabs(tA - B.height) > 1.0) {
        code2 = singleChar && A.height > 25 ? 3 : 2;
        return false;
    }
    if (d > 1.8 * tA && d > 1.8 * B.height && A.fontKey != B.fontKey) {
        code2 = 2;
        return false;
    }

    if (d < 3.6) { // the same line
        if (KOLT_LessEqualWithin(B.start, A.start, 3.6) && KOLT_LessEqualWithin(A.end, B.end, 3.6)) {
            code2 = 3;
            return true;
        }
        if (oneSectionPerPage) {
            code2 = 3;
            return true;
        }
        if ((relayout || A.vertical || A.textObjectNo == B.textObjectNo) && A.start > B.end - 1.5 * tA) {
            code2 = 3;
            return true;
        }
        if (notSecondLine || (!A.vertical && std::fabs(B.end - B.start) > std::fabs(A.end - A.start))) {
            code2 = 3;
            return std::fabs(A.across - C.across) < 3.6;
        }
        code1 = 3;
        code2 = 2;
        return false;
    }

    // Lines that get here are at least 3.6 apart, so this only tells the direction: upwards in
    // horizontal writing, rightwards in vertical.
    const bool backwards = pageVertical ? A.across > B.across - 3.6 : A.across < B.across + 3.6;
    if (backwards) {
        if (pageVertical) {
            code2 = 2;
            return false;
        }
        if (C.across >= B.across || B.across - C.across < 3.6 || notSecondLine) {
            code2 = 2;
            return false;
        }
        if (C.across >= A.across || A.across - C.across < 3.6) {
            // B.height / tA > 2, read as infinite for a candidate without thickness.
            const bool muchTaller = tA > 0 ? B.height > 2 * tA : B.height > 0;
            // With the previous line at 100 and 30 high, and this one at 90 and 10 high, the top
            // at 80 lies below 70 and 30 exceeds 20, so the previous line is excluded.
            if (A.across - tA > B.across - B.height && muchTaller)
                code1 = 3;
            code2 = 2;
            return false;
        }
        if (singleChar && B.text.length() == 1) {
            code2 = 3;
            return true;
        }
        code2 = 2;
        return false;
    }

    if (d > 2.5 * tA) {
        code2 = 2;
        return false;
    }
    // True when the last call moved the reference onto its own line. Branches that leave the
    // reference behind send the following line through the tests below instead.
    if (std::fabs(R.reference - B.across) < 3.6)
        return ContinuesFromReferenceLine(B, C, R, code2, narrow);
    if (R.firstLineEnd - B.end > 1.5 * tA && !narrow) {
        code2 = 2;
        return false;
    }
    // Narrow lines are compared by character count: 20 characters after 15 start a new paragraph,
    // because 16 exceeds 15.
    if (A.charCount * 0.8 > B.charCount && narrow) {
        code2 = 2;
        return false;
    }
    if (A.end - B.end > 1.5 * tA && !narrow) {
        code2 = 2;
        return false;
    }
    // At a height of 10, an indent of 10 or an outdent of 30 breaks the paragraph; narrow lines
    // already break at an indent above 3.
    if (A.start - B.start >= tA || B.start - A.start >= 3 * tA || (A.start - B.start > 3 && narrow)) {
        code2 = 2;
        return false;
    }
    // With the reference moved here, the next call finds it at its previous line and takes
    // ContinuesFromReferenceLine.
    R.reference = A.across;
    R.firstLineEnd = A.end;
    return true;
}

bool CKOLT_TextLine::ContinuesFromReferenceLine(const CKOLT_TextLine& B, const CKOLT_TextLine& C,
                                                KOLT_ParaContext& R, int& code2, bool narrow) const {
    const CKOLT_TextLine& A = *this;
    const double tA = A.height;
    // After a line of 20 characters, 17 to 19 count as similar.
    const bool similarCount = A.charCount < B.charCount && A.charCount > 0.8 * B.charCount;

    if (std::fabs(A.start - R.firstLineStart) < 3 * tA) {
        if (A.end - B.end > tA) {
            if (B.charCount * 0.8 < A.charCount || !narrow) {
                code2 = 2;
                return false;
            }
            code2 = 1;
            R.firstLineEnd = A.end;
            return true;
        }
        if (A.charCount * 0.8 > B.charCount && narrow) {
            code2 = 2;
            return false;
        }
        // The reference stays on the previous line here, so the line after this one meets the
        // general tests. When this is the last line, the distance to next is 0 and the branch is
        // passed over.
        if (B.end - A.end > tA && std::fabs(A.across - C.across) > 0.5 * tA &&
            (!narrow || B.charCount * 0.8 >= A.charCount)) {
            code2 = 1;
            R.firstLineEnd = std::max(R.firstLineEnd, A.end);
            return true;
        }
        code2 = 1;
        R.reference = A.across;
        R.firstLineEnd = A.end;
        return true;
    }

    if (B.start - A.start >= 4 * tA) {
        code2 = 2;
        return false;
    }
    if (((B.end - A.end > tA && !narrow) || (similarCount && narrow)) && B.start > A.start) {
        code2 = 2;
        return false;
    }
    if (A.end - B.end > tA && !narrow) {
        if (A.end - B.end > 3 * tA) {
            code2 = 2;
            return false;
        }
        code2 = 1;
        R.firstLineEnd = A.end;
        return true;
    }
    if (similarCount && narrow) {
        code2 = 1;
        R.firstLineEnd = A.end;
        return true;
    }
    // Outdents of four heights or more were turned away above, so this catches indents only.
    if (std::fabs(B.start - A.start) > 4 * tA) {
        code2 = 2;
        return false;
    }
    if (std::fabs(A.start - B.start) > tA) {
        if ((B.lineFlags & KOLT_LINE_LIST_ITEM) && !(B.lineFlags & KOLT_LINE_END)) {
            code2 = 1;
            return true;
        }
        code2 = 2;
        return false;
    }
    code2 = 1;
    R.reference = A.across;
    R.firstLineEnd = A.end;
    return true;
}

void CKOLT_TextLine::MarkPageNumberTexts(KOLT_PageElements& page) {
    if (text.length() > 8)
        return;
    bool found = false;
    for (int textId : textIds) {
        auto it = page.texts.find(textId);
        if (it == page.texts.end() || !it->second)
            continue;
        CKOLT_Text& t = *it->second;
        if (t.HasFlag(KOLT_TEXT_INLINE_AREA) || t.charCount <= 0 || t.Chars().isEmpty())
            continue;
        if (!t.FindPageNumber())
            continue;
        if (found && t.pageNoStart != 0) {
            // A word stands before this number: not the page number.
            t.flags &= ~KOLT_TEXT_PAGE_NUMBER;
            t.pageNoStart = t.pageNoEnd = -1;
        } else if (t.pageNoEnd != t.Chars().length() - 1) {
            // pageNoEnd is inclusive, so characters remain after the number: the search stops, and
            // this text keeps its mark.
            break;
        }
        found = true;
    }
}

} // namespace KOLT_ANALYZER
