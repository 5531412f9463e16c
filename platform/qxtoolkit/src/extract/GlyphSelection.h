// Chooses the glyphs inside the regions and drops those drawn over earlier ones (white space,
// combining marks and accents take no part in dropping other text, nor are they dropped for it,
// and neither does text set inside a glyph at least twice its size).
#pragma once

#include <vector>

#include "ExtractTypes.h"
#include "GlyphRows.h"

namespace QXToolkitNS::extract {

struct SelectionOptions {
    std::vector<Box> regions;       // view space; none: everything counts as inside
    double overlapRatio = 0.5;      // part of a glyph's box that must lie in a region
    double sameTextOmitRatio = 0.8; // 0 or less: repeats are kept
    double differentTextOmitRatio = 0.7;
    bool differentTextOmit = false;
};

class GlyphSelection {
public:
    explicit GlyphSelection(SelectionOptions options) : m_options(std::move(options)) {}
    // The glyphs kept, in their order. rows, when given, is the index of these same glyphs: only
    // the glyphs near the regions are then looked at.
    std::vector<Glyph> select(const std::vector<Glyph>& glyphs, const GlyphRows* rows = nullptr) const;

private:
    bool inside(const Glyph& g) const;
    SelectionOptions m_options;
};

} // namespace QXToolkitNS::extract
