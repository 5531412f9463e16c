// Joins glyphs into lines: runs of glyphs in content order that move on along one line, then
// fragments of one line shown at different times.
#pragma once

#include <vector>

#include "ExtractTypes.h"

namespace QXToolkitNS::extract {

class LineBuilder {
public:
    // A glyph stays on a line when the two overlap across the line by lineOverlap of the
    // smaller extent and it starts at most kMaxGap em after the line's end. A raised or lowered
    // run in smaller type (a note mark, an index, an exponent) needs to overlap the line by
    // kScriptOverlap of its own extent only, and it takes its place along the line even when it
    // is drawn after the line.
    static constexpr double kMaxGap = 3.0;
    static constexpr double kBackStep = 0.5;    // em a glyph may start before the line's end
    static constexpr double kScriptSize = 0.85; // at most this share of the line's em
    static constexpr double kScriptOverlap = 0.3;

    explicit LineBuilder(double lineOverlap) : m_lineOverlap(lineOverlap) {}
    std::vector<Line> build(const std::vector<Glyph>& glyphs) const;

private:
    bool sameRow(const LineBox& a, const LineBox& b) const;
    // Whether a run of em emB set across b stands on the line of em emA set across a as a
    // raised or lowered run of smaller type.
    static bool scriptOf(const LineBox& a, double emA, const LineBox& b, double emB);
    double m_lineOverlap;
};

} // namespace QXToolkitNS::extract
