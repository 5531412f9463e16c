// The glyphs of a page by horizontal bands, so that an extraction from a small region of the page
// looks at the glyphs near it only instead of every glyph of the page.
#pragma once

#include <vector>

#include "ExtractTypes.h"

namespace QXToolkitNS::extract {

class GlyphRows {
public:
    explicit GlyphRows(const std::vector<Glyph>& glyphs);

    // The indices, ascending, of every glyph whose box (top to bottom, edges included) meets the
    // band of some region, and of every glyph whose place is not a finite number; all of them when
    // a region's place is not finite. The caller still tests each against its regions.
    std::vector<int> near(const std::vector<Box>& regions) const;

private:
    int band(double y) const;

    int m_count = 0;
    double m_top = 0;    // the least y of a finite glyph
    double m_height = 1; // the height of a band
    int m_bands = 1;
    std::vector<int> m_first;   // for each band, where its glyphs start in m_members (one past the last band too)
    std::vector<int> m_members; // the glyphs of each band, band after band
    std::vector<int> m_always;  // glyphs of no finite place, or over too many bands
};

} // namespace QXToolkitNS::extract
