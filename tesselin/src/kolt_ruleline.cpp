/*
 * Sorts drawn segments into vertical, horizontal and slanted rules, joining pieces of one line as
 * they arrive. Direction is decided first; a straight segment then looks for a line under its own
 * key, and only without one for a neighbour it touches. A segment merges with one line at most, so
 * the result can depend on the order of arrival.
 */
#include "kolt_ruleline.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace KOLT_ANALYZER {

namespace {

double Ratio(double num, double den) {
    return den == 0 ? std::numeric_limits<double>::infinity() : num / den;
}

// Inserts a merged line; when another line already holds its key, that line takes in the
// merged extent instead, so nothing that was removed for the merge is lost.
void InsertMerged(KOLT_RuleLineSet& set, const KOLT_RuleLine& line) {
    auto [it, inserted] = set.insert(line);
    if (!inserted)
        it->end = std::max(it->end, line.end);
}

// The straight-line part shared by vertical and horizontal rules. pos is the line's
// constant coordinate, a and b its ends along it.
void AddStraight(KOLT_RuleLineSet& set, bool horizontal, double pos, double a, double b,
                 const KOLT_RuleSegment& seg) {
    KOLT_RuleLine line;
    line.position = pos;
    line.start = std::min(a, b);
    line.end = std::max(a, b);
    line.width = seg.width;
    line.style = seg.style;
    line.graphicId = seg.graphicId;
    line.operatorIndex = seg.operatorIndex;

    auto found = set.find(line.position, line.start);
    if (found != set.end()) {
        // Copied, since the erase below would invalidate a reference into the set.
        const KOLT_RuleLine r = *found;
        bool duplicate = std::fabs(r.end - line.end) < 2.3;
        if (horizontal)
            duplicate = duplicate && std::fabs(r.start - line.start) < 2.3;
        if (duplicate)
            return;
        // Negative when the extents overlap: 10 to 50 against 10 to 30 gives 40 * -20 = -800, and
        // one line from 10 to 50 replaces both.
        if ((line.end - r.start) * (line.start - r.end) < -1) {
            line.start = std::min(line.start, r.start);
            line.end = std::max(line.end, r.end);
            set.erase(found);
            InsertMerged(set, line);
            return;
        }
        line.position = pos + 0.1;
        set.insert(line);
        return;
    }

    // Reached only when no line has the same key, so a short or closing piece can still lengthen
    // one above.
    if (seg.closing || line.end - line.start <= 4.0)
        return;
    const double reach = horizontal ? 3.6 : 2.0;
    for (auto it = set.begin(); it != set.end(); ++it) {
        const KOLT_RuleLine& s = *it;
        if (std::fabs(s.position - pos) >= reach)
            continue;
        bool touches = std::fabs(s.end - line.start) < 2.3 || std::fabs(s.start - line.end) < 2.3;
        if (horizontal)
            touches = touches || std::fabs(s.start - line.start) < 2.3 ||
                      std::fabs(s.end - line.end) < 2.3;
        if (!touches)
            continue;
        // Horizontal lines at 100 from 50 to 200 and at 102 from 201 to 300 become one at 101 from
        // 50 to 300. The erase ends s, so it is read before.
        line.position = (s.position + pos) / 2;
        line.start = std::min(line.start, s.start);
        line.end = std::max(line.end, s.end);
        set.erase(it);
        InsertMerged(set, line);
        return;
    }
    set.insert(line);
}

} // namespace

void KOLT_AddRuleLine(KOLT_PageRules& rules, const KOLT_RuleSegment& seg) {
    const double dx = std::fabs(seg.x1 - seg.x2);
    const double dy = std::fabs(seg.y1 - seg.y2);
    // Tested first, so a segment within 2 both ways counts as vertical. A longer one may lean: 3
    // across over 200 is 0.015.
    if (dx <= 2.0 || (dx > 0 && Ratio(dx, dy) <= 0.02)) {
        AddStraight(rules.vertical, false, seg.x1, seg.y1, seg.y2, seg);
        return;
    }
    if (dy <= 2.0 || (dy > 0 && Ratio(dy, dx) <= 0.02)) {
        AddStraight(rules.horizontal, true, seg.y1, seg.x1, seg.x2, seg);
        return;
    }
    auto key = std::make_pair(KOLT_KeyValue(seg.x1), KOLT_KeyValue(seg.y1));
    // The first slanted line from a point stays; another is dropped even if it ends elsewhere.
    if (rules.slanted.count(key))
        return;
    rules.slanted.emplace(key, KOLT_SlantedLine{seg.x1, seg.y1, seg.x2, seg.y2, seg.width,
                                                seg.style, seg.graphicId, seg.operatorIndex, 0});
}

} // namespace KOLT_ANALYZER
