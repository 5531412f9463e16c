// Working types of the section pass: the page's frames in position order, extents along and
// across the flow, and the column slots a region starts from.
#pragma once

#include <algorithm>
#include <map>
#include <vector>

#include "kolt_containers.h"
#include "kolt_util.h"

namespace KOLT_ANALYZER {

// One entry of the position-ordered frame set.
struct KOLT_FrameRef {
    KOLT_Point key;
    int id = 0;
};
// The frame set walked in position order; positions are indexes, the size stands for the end.
using KOLT_FrameOrder = std::vector<KOLT_FrameRef>;

// An interval of one axis.
struct KOLT_Span {
    double lo = 0;
    double hi = 0;
    double Length() const { return hi - lo; }
};

// Along the flow is x in horizontal writing and y in vertical writing; across the flow the
// other axis. Boxes are normalised first.
inline KOLT_Span KOLT_Along(const KOLT_Box& box, bool vertical) {
    const KOLT_Box b = KOLT_NormalizedBox(box);
    return vertical ? KOLT_Span{b.y0, b.y1} : KOLT_Span{b.x0, b.x1};
}
inline KOLT_Span KOLT_Across(const KOLT_Box& box, bool vertical) {
    const KOLT_Box b = KOLT_NormalizedBox(box);
    return vertical ? KOLT_Span{b.x0, b.x1} : KOLT_Span{b.y0, b.y1};
}
// Whether two intervals meet (touching counts).
inline bool KOLT_SpansMeet(const KOLT_Span& a, const KOLT_Span& b) {
    return a.lo <= b.hi && b.lo <= a.hi;
}
// Whether two extents, each shrunk by 3 pt at both ends, overlap as closed intervals.
inline bool KOLT_ShrunkOverlap(const KOLT_Span& a, const KOLT_Span& b) {
    return a.lo + 3 <= b.hi - 3 && b.lo + 3 <= a.hi - 3;
}

// A column slot: the union of the along-flow ranges of the frames of one column, and the
// across-flow range they cover.
struct KOLT_ColumnSlot {
    KOLT_Span along;
    KOLT_Span across;
};
// Slots keyed by their start in whole points.
using KOLT_ColumnSlots = std::map<int, KOLT_ColumnSlot>;

// A coordinate as a whole number of points, kept inside the int range (NaN counts as 0).
inline int KOLT_WholePoints(double v) {
    if (!(v == v))
        return 0;
    return static_cast<int>(std::clamp(v, -2.0e9, 2.0e9));
}

} // namespace KOLT_ANALYZER
