// Rule-line clean-up before tables are looked for: pieces of one drawn rule are joined, lines
// on top of each other become one, close parallel pairs become double lines, nearly equal
// positions are made equal, small gaps are closed and tiny pieces dropped. A line removed as
// a joined piece, a covered line or a double line's partner has its operator marked used.
//
// The steps work on a copy of a set's lines in set order and put the survivors back, so that
// changing a line's extent or position never disturbs the set's ordering.
#include <algorithm>
#include <cmath>
#include <vector>

#include "kolt_page.h"

namespace KOLT_ANALYZER {

namespace {

struct WorkLine {
    KOLT_RuleLine line;
    bool removed = false;
    // Distance to the next piece, used by CloseGaps alone and added to the upper end there.
    double gap = 0;

    // A line may run from its higher end to its lower, so comparisons go through Lo and Hi.
    // Setting an extent through SetExtent loses that direction.
    double Lo() const { return std::min(line.start, line.end); }
    double Hi() const { return std::max(line.start, line.end); }
    double Length() const { return std::fabs(line.end - line.start); }
    void SetExtent(double lo, double hi) {
        line.start = lo;
        line.end = hi;
    }
    void Unite(const WorkLine& o) { SetExtent(std::min(Lo(), o.Lo()), std::max(Hi(), o.Hi())); }
};

// Leaves the set empty. Until the lines are put back, this copy is the only place that holds them.
std::vector<WorkLine> TakeOut(KOLT_RuleLineSet& set) {
    std::vector<WorkLine> lines;
    lines.reserve(set.size());
    for (const KOLT_RuleLine& l : set)
        lines.push_back(WorkLine{l});
    set.clear();
    return lines;
}

// Puts a line back; a line whose key is taken widens the line holding it instead.
void PutBack(KOLT_RuleLineSet& set, KOLT_RuleLine line) {
    if (line.start > line.end)
        std::swap(line.start, line.end);
    auto [it, inserted] = set.insert(line);
    if (!inserted) {
        // Only the upper end is taken over; the line already held keeps its other fields.
        it->end = std::max(it->end, line.end);
    }
}

void PutBackAll(KOLT_RuleLineSet& set, const std::vector<WorkLine>& lines) {
    for (const WorkLine& w : lines)
        if (!w.removed)
            PutBack(set, w.line);
}

// The style of a line meeting one more parallel partner: single becomes double, double
// becomes triple.
int AddPartner(int style, int styleAtStart) {
    if (styleAtStart & 0x8)
        return (style & ~0x8) | 0x10;
    if ((styleAtStart & 0x3) && !(styleAtStart & 0x10))
        return style | 0x8;
    return style;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Merging

namespace {

// The constructor empties the set and the destructor fills it again, so the set is empty as long
// as a merger lives. Two mergers on one set must not overlap in lifetime.
class RuleMerger {
public:
    RuleMerger(CKOLT_Page& page, KOLT_RuleLineSet& set) : m_page(page), m_set(set), m_lines(TakeOut(set)) {}
    ~RuleMerger() { PutBackAll(m_set, m_lines); }

    void Remove(size_t i) {
        // The line is only flagged, not erased, so the indices held by the walks stay valid.
        m_lines[i].removed = true;
        m_page.MarkSegmentUsed(m_lines[i].line.graphicId, m_lines[i].line.operatorIndex);
    }

    void MergeVerticalFirstWalk();
    void MergeHorizontalFirstWalk();
    void CollapseDoubles();

    std::vector<WorkLine>& Lines() { return m_lines; }

private:
    // True when n lies within t of a and reaches both of its ends, give or take 3.6.
    bool Covers(const WorkLine& n, const WorkLine& a, double t) const {
        return std::fabs(a.line.position - n.line.position) < t && n.line.start < a.Lo() + 3.6 &&
               n.line.end > a.Hi() - 3.6;
    }
    bool Bridged(size_t ai, size_t bi, double t) const;
    bool Live(size_t i, bool verticalWalk) const {
        // In the vertical walk, lines with a style of 0x20 or above neither absorb others nor are
        // absorbed; they go back unchanged.
        return !m_lines[i].removed && (!verticalWalk || m_lines[i].line.style < 0x20);
    }

    CKOLT_Page& m_page;
    KOLT_RuleLineSet& m_set;
    std::vector<WorkLine> m_lines;
};

// Tells whether a third line covers a while a and b overlap or lie less than 2.3 apart. Such a
// line lets MergeVerticalFirstWalk unite pieces that merely overlap, and look past its position
// limit.
bool RuleMerger::Bridged(size_t ai, size_t bi, double t) const {
    const WorkLine& a = m_lines[ai];
    const WorkLine& b = m_lines[bi];
    if (b.Lo() - a.Hi() >= 2.3 || a.Lo() - b.Hi() >= 2.3)
        return false;
    // Lines are in position order, so covering lines lie near a in the list.
    for (size_t n = bi + 1; n < m_lines.size(); ++n) {
        if (m_lines[n].line.position >= a.line.position + t + KOLT_RuleLineSet::kTolerance)
            break;
        if (!m_lines[n].removed && Covers(m_lines[n], a, t))
            return true;
    }
    for (size_t n = 0; n < ai; ++n) {
        if (m_lines[n].removed || !Covers(m_lines[n], a, t))
            continue;
        // Among the lines before a, the first live one covering it decides. It must reach beyond a
        // at both ends, without the 3.6 allowance.
        return m_lines[n].line.start < a.Lo() && m_lines[n].line.end > a.Hi();
    }
    return false;
}

// Compares each line with those after it. After every change bi goes back to the line following a,
// since a widened or replaced a may now meet lines that were passed over.
void RuleMerger::MergeVerticalFirstWalk() {
    for (size_t start = 0; start < m_lines.size(); ++start) {
        if (!Live(start, true))
            continue;
        size_t ai = start;
        size_t bi = ai + 1;
        while (bi < m_lines.size()) {
            if (!Live(bi, true)) {
                ++bi;
                continue;
            }
            WorkLine& a = m_lines[ai];
            WorkLine& b = m_lines[bi];
            const bool bridged = Bridged(ai, bi, 1.8);
            if (std::fabs(a.line.position - b.line.position) > 1.8 && !bridged)
                break;
            // Pieces meeting end to end are united: 10 to 50 and 51 to 90 become 10 to 90. Pieces
            // that overlap, such as 10 to 60 and 40 to 90, are united only when bridged and
            // otherwise both stay.
            if (std::fabs(a.Hi() - b.Lo()) < 2.3 || (bridged && a.Lo() < b.Lo() && b.Lo() < a.Hi() && a.Hi() < b.Hi())) {
                a.Unite(b);
                Remove(bi);
                bi = ai + 1;
            } else if (a.Hi() > b.Hi() - 3.6 && b.Lo() > a.Lo() - 3.6) {
                Remove(bi);
                bi = ai + 1;
            } else if (a.Hi() < b.Hi() + 3.6 && b.Lo() < a.Lo() + 3.6) {
                // Here b covers a, so b takes over as the line being compared and the walk goes on
                // from it.
                Remove(ai);
                ai = bi;
                bi = ai + 1;
            } else {
                ++bi;
            }
        }
    }
}

// Unlike the vertical walk, this one unites overlapping pieces without a bridging line.
void RuleMerger::MergeHorizontalFirstWalk() {
    for (size_t ai = 0; ai < m_lines.size(); ++ai) {
        if (m_lines[ai].removed)
            continue;
        size_t bi = ai + 1;
        while (bi < m_lines.size()) {
            if (m_lines[bi].removed) {
                ++bi;
                continue;
            }
            WorkLine& a = m_lines[ai];
            WorkLine& b = m_lines[bi];
            const double d = std::fabs(a.line.position - b.line.position);
            const bool touch = std::fabs(a.Hi() - b.Lo()) < 3;
            // Lines are in position order, so the walk can stop at the first one too far away.
            // Touching ends allow a distance of 2.5 instead of 1.8.
            if (d > 1.8 && !(d <= 2.5 && touch))
                break;
            if (touch || (a.Lo() < b.Lo() && b.Lo() < a.Hi() && a.Hi() <= b.Hi())) {
                a.Unite(b);
                Remove(bi);
                bi = ai + 1;
            } else if (b.Lo() < a.Lo() && a.Lo() < b.Hi() && b.Hi() <= a.Hi()) {
                // The union is stored in b, the later line, and the outer loop goes on with it
                // when it gets there.
                b.Unite(a);
                Remove(ai);
                break;
            } else if (b.Lo() > a.Lo() && a.Hi() > b.Hi()) {
                Remove(bi);
                bi = ai + 1;
            } else if (b.Lo() < a.Lo() && a.Hi() < b.Hi()) {
                Remove(ai);
                break;
            } else {
                // Lines with the same lower end also come here, because the overlap tests are
                // strict: 10 to 50 and 10 to 60 both stay for CollapseDoubles to judge.
                ++bi;
            }
        }
    }
}

// Folds close parallel lines of similar length into the first of them. The style is read once into
// s, so however many partners follow, a line goes up one step per call.
void RuleMerger::CollapseDoubles() {
    for (size_t ai = 0; ai < m_lines.size(); ++ai) {
        if (m_lines[ai].removed)
            continue;
        const int s = m_lines[ai].line.style;
        for (size_t bi = ai + 1; bi < m_lines.size(); ++bi) {
            if (m_lines[bi].removed)
                continue;
            WorkLine& a = m_lines[ai];
            WorkLine& b = m_lines[bi];
            if (std::fabs(a.line.position - b.line.position) > 1.8)
                break;
            const double lows = std::fabs(a.Lo() - b.Lo());
            // Lower ends may differ by 1.8 for a single line and 2.8 for a double one, lengths by
            // 7.
            const bool partner = ((lows <= 1.8 && (s & 0x3)) || (lows <= 2.8 && (s & 0x8))) &&
                                 std::fabs(a.Length() - b.Length()) <= 7;
            if (!partner)
                continue;
            if ((s & 0x8) || ((s & 0x3) && !(s & 0x10))) {
                a.line.style = AddPartner(a.line.style, s);
                // The line moves to the middle, which shifts what counts as near. Lines at 100 and
                // 101 give 100.5, and a third at 102.2 is then within 1.8 although it was 2.2 from
                // the first.
                a.line.position = (a.line.position + b.line.position) / 2;
            }
            Remove(bi);
        }
    }
}

} // namespace

bool CKOLT_Page::MergeVerticalRuleLines() {
    {
        // The inner block ends the first merger so that its destructor refills the set. Without it
        // the second merger would take out an empty set.
        RuleMerger m(*this, rules.vertical);
        m.MergeVerticalFirstWalk();
    }
    RuleMerger m(*this, rules.vertical);
    m.CollapseDoubles();
    return true;
}

bool CKOLT_Page::MergeHorizontalRuleLines() {
    {
        RuleMerger m(*this, rules.horizontal);
        m.MergeHorizontalFirstWalk();
    }
    RuleMerger m(*this, rules.horizontal);
    m.CollapseDoubles();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Aligning and gap closing

namespace {

// Groups neighbours by their distance from the running mean, then gives the group that mean. For
// 100, 101 and 102, the last is compared with 100.5, so all three end at 101.
void AlignPositions(KOLT_RuleLineSet& set, bool retryLowerStart) {
    std::vector<WorkLine> lines = TakeOut(set);
    size_t i = 0;
    while (i < lines.size()) {
        double sum = lines[i].line.position;
        size_t n = 1;
        while (i + n < lines.size() && std::fabs(lines[i + n].line.position - sum / n) <= 1.8) {
            sum += lines[i + n].line.position;
            ++n;
        }
        const double mean = sum / n;
        for (size_t k = i; k < i + n; ++k) {
            KOLT_RuleLine line = lines[k].line;
            if (n > 1)
                line.position = mean;
            // Aligned lines can end up with the same key. With retryLowerStart the line is tried
            // once more with its start 0.1 lower; a line that still finds its key taken is left
            // out.
            if (set.insert(line).second || !retryLowerStart)
                continue;
            line.start -= 0.1;
            set.insert(line);
        }
        i += n;
    }
}

// Handles lines less than 1 apart in position as one group. The pieces remain separate lines, but
// each is lengthened to meet the next when the gap is small.
void CloseGaps(CKOLT_Page& page, KOLT_RuleLineSet& set, bool horizontal) {
    std::vector<WorkLine> lines = TakeOut(set);
    size_t i = 0;
    while (i < lines.size()) {
        const size_t a = i;
        const int styleAtStart = lines[a].line.style;
        size_t end = a + 1;
        while (end < lines.size() && std::fabs(lines[end].line.position - lines[a].line.position) < 1)
            ++end;
        size_t p = a;
        for (size_t b = a + 1; b < end; ++b) {
            WorkLine& P = lines[p];
            WorkLine& B = lines[b];
            // A gap above 0.5 and up to 4 is closed. With P from 10 to 50 and B from 53 to 90, P
            // gets a gap of 3 and ends at 53.
            if (P.Lo() < B.Lo() && B.Lo() <= P.Hi() + 4 && P.Hi() < B.Lo() - 0.5) {
                P.gap = B.Lo() - P.Hi();
                p = b;
            } else if (B.Lo() > P.Lo() - 3.6 && B.Hi() < P.Hi() + 3.6) {
                // The partner is credited to the first line of the group, which need not be the P
                // that covers B.
                lines[a].line.style = AddPartner(lines[a].line.style, styleAtStart);
                B.removed = true;
                page.MarkSegmentUsed(B.line.graphicId, B.line.operatorIndex);
            } else {
                P.gap = 0;
                p = b;
            }
        }
        lines[p].gap = 0;
        for (size_t k = a; k < end; ++k) {
            WorkLine& w = lines[k];
            if (w.removed)
                continue;
            // The gap is added to the higher end, whichever of the two fields holds it.
            if (w.line.end > w.line.start)
                w.line.end += w.gap;
            else
                w.line.start += w.gap;
            PutBack(set, w.line);
        }
        i = end;
    }

    lines = TakeOut(set);
    if (horizontal) {
        for (size_t k = 0; k + 1 < lines.size(); ++k) {
            WorkLine& a = lines[k];
            WorkLine& b = lines[k + 1];
            if (a.removed || b.removed || std::fabs(a.line.position - b.line.position) >= 1)
                continue;
            // For a from 10 to 100 and b from 12 to 102, both ends agree within 3 and b goes.
            if (a.line.start < b.line.start + 3 && a.line.end > b.line.end - 3)
                b.removed = true;
            else if (b.line.start < a.line.start + 3 && a.line.end > b.line.end - 3)
                a.removed = true;
        }
    }
    // Short pieces are dropped only now, after the gaps are closed: a piece 3 long that grew by 2
    // is kept, one still 4 long is not.
    for (WorkLine& w : lines)
        if (!w.removed && w.Length() > 4)
            PutBack(set, w.line);
}

} // namespace

bool CKOLT_Page::CloseVerticalRuleGaps() {
    CloseGaps(*this, rules.vertical, false);
    return true;
}

bool CKOLT_Page::CloseHorizontalRuleGaps() {
    CloseGaps(*this, rules.horizontal, true);
    return true;
}

bool CKOLT_Page::AlignVerticalRuleLines() {
    AlignPositions(rules.vertical, false);
    // Gap closing groups only lines less than 1 apart, so positions must be made equal before it.
    return CloseVerticalRuleGaps();
}

bool CKOLT_Page::AlignHorizontalRuleLines() {
    AlignPositions(rules.horizontal, true);
    return CloseHorizontalRuleGaps();
}

// Sweeps the lines in position order with one growing line R, which goes back into the set when a
// line that does not belong to it appears. R keeps the position of the piece it began with.
bool CKOLT_Page::JoinHorizontalRuleLines() {
    std::vector<WorkLine> lines = TakeOut(rules.horizontal);
    if (lines.empty())
        return true;
    WorkLine R = lines.front();
    R.SetExtent(R.Lo(), R.Hi());
    for (size_t k = 1; k < lines.size(); ++k) {
        const WorkLine& b = lines[k];
        const double u = std::fabs(R.line.position - b.line.position);
        const double g = std::fabs(R.Hi() - b.Lo());
        auto restart = [&] {
            PutBack(rules.horizontal, R.line);
            R = b;
            R.SetExtent(R.Lo(), R.Hi());
        };
        if (u >= 3.6) {
            restart();
        } else if (g < 3.6 || (u < 1 && g < 15)) {
            R.line.end = std::max(R.Hi(), b.Hi()); // a piece ending inside R never shortens it
            // R takes over the references of the piece joined last, so it points to that operator
            // and no longer to the first.
            R.line.graphicId = b.line.graphicId;
            R.line.operatorIndex = b.line.operatorIndex;
            R.line.stateFlags = b.line.stateFlags;
        } else if (b.line.start < R.Hi() + 3.6 && b.line.end > R.Hi() - 3.6) {
            R.line.end = std::max(R.Hi(), b.line.end);
        } else if (R.Lo() - b.Lo() >= 3.6 || (b.line.end - R.Hi() >= 3.6 && b.line.end > R.Hi())) {
            restart();
        }
    }
    // The loop stores R only when another line replaces it, so the last one is put back here.
    PutBack(rules.horizontal, R.line);
    return true;
}

} // namespace KOLT_ANALYZER
