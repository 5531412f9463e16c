// Joins an accent drawn as a glyph of its own over a letter with that letter: TeX and other
// typesetters show "ö" as a spacing diaeresis and an o on one place (and some Japanese ones "ガ"
// as カ and a voiced sound mark), which reads as "¨o" or, worse, as two words.
#pragma once

#include <vector>

#include "ExtractTypes.h"

namespace QXToolkitNS::extract {

// Glyphs in content order. An accent next to a letter in that order, set over it (its middle
// inside the letter's extent along the line, the two overlapping across it), becomes the
// letter's combining mark, composed where Unicode has the accented letter; the accent's glyph
// goes and the letter keeps its own place.
std::vector<Glyph> joinAccents(std::vector<Glyph> glyphs);

} // namespace QXToolkitNS::extract
