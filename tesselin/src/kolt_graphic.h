// A painted path of the page, with the rule lines that its segments make.
#pragma once

#include <optional>
#include <vector>

#include <pathwen/QXPWRecords.h>

#include "kolt_obj.h"
#include "kolt_ruleline.h"

namespace KOLT_ANALYZER {

// Marks kept above the low byte of an operator's pointCount.
constexpr int32_t KOLT_OP_USED_AS_RULE = 0x100;
constexpr int32_t KOLT_OP_DECORATION = 0x200;

inline bool KOLT_IsFillPaint(int paintType) {
    return (paintType >= QXPW_PaintFill && paintType <= QXPW_PaintCloseFillStroke) ||
           paintType == QXPW_PaintFillOther;
}

class CKOLT_Graphic : public CKOLT_Obj {
public:
    // Copies the record and classifies its segments into rule lines. Clipping narrows the
    // segments where the classification runs. The rule lines are filed into the page only
    // by FileRuleLines, once the page keeps the graphic.
    CKOLT_Graphic(int id, int serial, const CQXPW_Graphic& source, int options);

    void FileRuleLines(KOLT_PageRules& rules) const;

    // Box of the rebuilt path; the number of rectangle operators.
    int GetBounds(KOLT_Box& box) const;
    bool HasBoxOutline() const;
    bool GetSubpathBoxes(const KOLT_Box& reference) const;
    bool CountSegments(int mode);
    bool IsDrawnContent(int options) const;
    // Filled in plain near-white and not stroked: on a white page it shows nothing of its own.
    bool PaintsOnlyWhite() const;

    int serial = 0;
    CQXPW_Graphic path; // the source record with its operators rebuilt
    int axisParallelCount = 0;
    int slantedCount = 0;
    int drawingOperatorCount = 0;
    int curveCount = 0;
    int rectangleCount = 0;
    std::vector<int> closeIndexes;

private:
    struct DottedRule {
        bool vertical;
        KOLT_RuleLine line;
    };
    static std::optional<DottedRule> DetectDottedRule(const CQXPW_Graphic& g, int graphicId);
    void Classify(const CQXPW_Graphic& source, int options);
    void AddSegment(double x1, double y1, double x2, double y2, int operatorIndex, bool closing);

    std::vector<KOLT_RuleSegment> m_segments;
    std::optional<DottedRule> m_dotted;
};

// Box of a path record's operators (the graphic's GetBounds rule); rectangles counted in
// rectangleCount when given.
KOLT_Box KOLT_GetPathBounds(const CQXPW_Graphic& graphic, int* rectangleCount = nullptr);

struct KOLT_PointD {
    double x = 0, y = 0;
};

// Narrows the segment p-q to a rectangle (x0 <= x1, y0 <= y1).
void KOLT_ClipSegmentToRect(KOLT_PointD& p, KOLT_PointD& q, const KOLT_Box& rect);
// Narrows the segment p-q to the first clipping path, when it has straight edges only.
void KOLT_ClipSegmentToPath(KOLT_PointD& p, KOLT_PointD& q, const CQXPW_ClipList& clips);
// Crossing of segment s with edge e: 2 inside the segment's box, 1 inside the edge's box
// only, 0 none.
int KOLT_IntersectSegments(const KOLT_PointD& s1, const KOLT_PointD& s2, const KOLT_PointD& e1,
                           const KOLT_PointD& e2, KOLT_PointD& crossing);

} // namespace KOLT_ANALYZER
