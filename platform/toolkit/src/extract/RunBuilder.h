// Turns ordered lines into runs: the glyphs' texts with spaces where words stand apart, one
// quadrilateral per run and per UTF-16 unit.
#pragma once

#include <vector>

#include "ExtractTypes.h"

namespace QXToolkitNS::extract {

class RunBuilder {
public:
    // Glyphs further apart than this (em) have a space put between them; between two CJK
    // characters, which are often set with spacing, only a gap of a whole em counts.
    static constexpr double kSpaceGap = 0.3;
    static constexpr double kCjkSpaceGap = 1.0;

    // lineOverlap: how much two lines must overlap across to stand on one row (a line that
    // follows another on its row, further on, starts with a space).
    RunBuilder(bool needSpace, bool perCharacter, double lineOverlap)
        : m_needSpace(needSpace), m_perCharacter(perCharacter), m_lineOverlap(lineOverlap) {}
    std::vector<KeldTool_ExtractedText> build(const std::vector<Glyph>& glyphs, const std::vector<Line>& lines) const;

private:
    bool spaceBetween(const Glyph& a, const Glyph& b, Direction d) const;

    bool m_needSpace;
    bool m_perCharacter;
    double m_lineOverlap;
};

} // namespace QXToolkitNS::extract
