// Joins glyphs into lines: runs of glyphs in content order that move on along one line, then
// fragments of one line shown at different times.
#pragma once

#include <vector>

#include "ExtractTypes.h"

namespace QXToolkitNS::extract {

class LineBuilder {
public:
    // A glyph stays on a line when the two overlap across the line by lineOverlap of the
    // smaller extent and it starts at most kMaxGap em after the line's end.
    static constexpr double kMaxGap = 3.0;
    static constexpr double kBackStep = 0.5; // em a glyph may start before the line's end

    explicit LineBuilder(double lineOverlap) : m_lineOverlap(lineOverlap) {}
    std::vector<Line> build(const std::vector<Glyph>& glyphs) const;

private:
    bool sameRow(const LineBox& a, const LineBox& b) const;
    double m_lineOverlap;
};

} // namespace QXToolkitNS::extract
