// Ruled-line segments of a page: vertical and horizontal rule lines ordered by position, and
// slanted lines.
#pragma once

#include <map>
#include <utility>

#include "kolt_containers.h"

namespace KOLT_ANALYZER {

enum KOLT_RuleStyle : int {
    KOLT_RULE_VIRTUAL = 0,
    KOLT_RULE_SOLID = 1,
    KOLT_RULE_DASHED = 2
};

struct KOLT_RuleLine {
    double position = 0; // x of a vertical line, y of a horizontal one
    double start = 0;    // extent along the line, start <= end
    double end = 0;
    double width = 0;
    int style = KOLT_RULE_SOLID;
    int graphicId = -1;
    int operatorIndex = 0;
    int stateFlags = 0;
};

// Rule lines keyed by (position, start); positions within 0.5 pt count as one.
class KOLT_RuleLineSet : public KOLT_SnappedMap<std::map<std::pair<double, double>, KOLT_RuleLine>, KOLT_RuleLine> {
public:
    static constexpr double kTolerance = 0.5;

    KOLT_RuleLineSet() : KOLT_SnappedMap(kTolerance) {}

    std::pair<iterator, bool> insert(const KOLT_RuleLine& line) {
        return InsertPair(line.position, line.start, line);
    }
    iterator find(double position, double start) { return iterator(FindPair(position, start)); }
};

struct KOLT_SlantedLine {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    double width = 0;
    int style = KOLT_RULE_SOLID;
    int graphicId = -1;
    int operatorIndex = 0;
    int stateFlags = 0;
};

// Slanted lines keyed exactly by their first point, x first.
using KOLT_SlantedLineSet = std::map<std::pair<double, double>, KOLT_SlantedLine>;

// The page's three rule-line collections.
struct KOLT_PageRules {
    KOLT_RuleLineSet vertical;
    KOLT_RuleLineSet horizontal;
    KOLT_SlantedLineSet slanted;

    void Clear() {
        vertical.clear();
        horizontal.clear();
        slanted.clear();
    }
};

// One drawn segment on its way into the rule-line collections.
struct KOLT_RuleSegment {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    double width = 0;
    int style = KOLT_RULE_SOLID;
    int graphicId = -1;
    int operatorIndex = 0;
    bool closing = false; // closes a subpath
};

// Files a segment as a vertical, horizontal or slanted line: near-duplicates are dropped,
// overlapping and end-to-end lines are merged, short straight lines are left out.
void KOLT_AddRuleLine(KOLT_PageRules& rules, const KOLT_RuleSegment& segment);

} // namespace KOLT_ANALYZER
