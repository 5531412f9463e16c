// Shrinks a TrueType font to the glyphs a test uses, keeping every glyph id where it was
// (CID = glyph id stays true), so fixtures do not carry megabytes of unused outlines.
#pragma once

#include <set>
#include <string>

namespace testsupport {

// Glyph 0 and the components of composite glyphs are kept as well. Throws std::runtime_error
// on a font it cannot read.
std::string subsetTrueType(const std::string& font, std::set<unsigned> glyphs);

} // namespace testsupport
