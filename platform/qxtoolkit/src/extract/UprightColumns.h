// Vertical writing set one upright character at a time: some producers draw each character of
// a column with a horizontal font, below the one before. Read as they are drawn, the glyphs of
// neighbouring columns would make short lines across the columns.
#pragma once

#include <vector>

#include "ExtractTypes.h"

namespace QXToolkitNS::extract {

// Glyphs in content order. Two or more characters of scripts set without spaces, each drawn on
// its own below the one before (their middles within a third of an em across, the next starting
// no more than half an em below the previous one's end), read top to bottom.
void stackUprightColumns(std::vector<Glyph>& glyphs);

} // namespace QXToolkitNS::extract
