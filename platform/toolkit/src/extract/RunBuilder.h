// Turns ordered lines into runs: the glyphs' texts with spaces where words stand apart, one
// quadrilateral per run and per UTF-16 unit.
#pragma once

#include <vector>

#include "ExtractTypes.h"

namespace QXToolkitNS::extract {

class RunBuilder {
public:
    // Glyphs further apart than this (em) have a space put between them.
    static constexpr double kSpaceGap = 0.3;

    RunBuilder(bool needSpace, bool perCharacter) : m_needSpace(needSpace), m_perCharacter(perCharacter) {}
    std::vector<KeldTool_ExtractedText> build(const std::vector<Glyph>& glyphs, const std::vector<Line>& lines) const;

private:
    bool m_needSpace;
    bool m_perCharacter;
};

} // namespace QXToolkitNS::extract
