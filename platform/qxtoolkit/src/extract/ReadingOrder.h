// Orders lines for reading: the set is cut at its widest gap, across the lines (between
// columns) or along them (between rows), and each part is ordered the same way.
#pragma once

#include <vector>

#include "ExtractTypes.h"

namespace QXToolkitNS::extract {

class ReadingOrder {
public:
    // Sets of more lines than this are ordered by rows alone.
    static constexpr size_t kMaxCutLines = 4000;
    // Cuts nest at most this deep; deeper parts are ordered by rows.
    static constexpr size_t kMaxCutDepth = 256;

    // The direction most glyphs read in decides the frame of the cuts.
    static Direction dominantDirection(const std::vector<Glyph>& glyphs);
    static void order(std::vector<Line>& lines, Direction frame);
};

} // namespace QXToolkitNS::extract
