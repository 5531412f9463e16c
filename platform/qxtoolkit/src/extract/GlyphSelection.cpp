#include "GlyphSelection.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include <unicode/uchar.h>
#include <unicode/utf16.h>

namespace QXToolkitNS::extract {

namespace {

// Kept glyphs by the grid cells their boxes touch, so a new glyph is compared with its
// neighbours only. Boxes touching too many cells go to a list checked every time.
class GlyphGrid {
public:
    explicit GlyphGrid(double cell) : m_cell(cell > 0 ? cell : 10.0) {}

    template <class F>
    bool any(const Box& b, F&& f) const {
        const Span s = span(b);
        if (s.cells() > kMaxCells) { // a large box: every kept glyph is a neighbour
            for (int i = 0; i < m_count; ++i)
                if (f(i)) return true;
            return false;
        }
        for (int i : m_large)
            if (f(i)) return true;
        for (long long x = s.x0; x <= s.x1; ++x)
            for (long long y = s.y0; y <= s.y1; ++y) {
                auto it = m_cells.find(key(x, y));
                if (it == m_cells.end()) continue;
                for (int i : it->second)
                    if (f(i)) return true;
            }
        return false;
    }

    void add(const Box& b, int index) {
        m_count = std::max(m_count, index + 1);
        const Span s = span(b);
        if (s.cells() > kMaxCells) {
            m_large.push_back(index);
            return;
        }
        for (long long x = s.x0; x <= s.x1; ++x)
            for (long long y = s.y0; y <= s.y1; ++y) m_cells[key(x, y)].push_back(index);
    }

private:
    static constexpr long long kMaxCells = 64;

    // The cells a box touches, its corners' cells included.
    struct Span {
        long long x0, x1, y0, y1;
        long long cells() const { return (x1 - x0 + 1) * (y1 - y0 + 1); }
    };

    long long coord(double v) const { return static_cast<long long>(std::floor(std::clamp(v / m_cell, -1e6, 1e6))); }
    Span span(const Box& b) const { return {coord(b.x0), coord(b.x1), coord(b.y0), coord(b.y1)}; }
    static long long key(long long x, long long y) { return x * 4000003 + y; }

    double m_cell;
    std::unordered_map<long long, std::vector<int>> m_cells;
    std::vector<int> m_large;
    int m_count = 0;
};

// A glyph that shows only white space, a combining mark set over its base, or an accent of its
// own drawn over a letter (TeX sets "ö" as the spacing diaeresis and the o, one over the
// other): drawn where other text is by design, it neither hides other text nor is hidden by it.
bool overlapsByDesign(const std::u16string& text) {
    if (text.empty()) return true;
    const UChar32 first = U16_IS_LEAD(text[0]) && text.size() > 1 ? U16_GET_SUPPLEMENTARY(text[0], text[1]) : text[0];
    const int8_t type = u_charType(first);
    if (type == U_NON_SPACING_MARK || type == U_ENCLOSING_MARK || type == U_MODIFIER_SYMBOL) return true;
    // The spacing modifier letters (circumflex, caron and the like); not the modifier letters
    // of other scripts, such as the Japanese prolonged sound mark.
    if (type == U_MODIFIER_LETTER && first >= 0x02B0 && first <= 0x02FF) return true;
    for (char16_t c : text)
        if (!u_isUWhiteSpace(c)) return false;
    return true;
}

double medianSize(const std::vector<const Glyph*>& glyphs) {
    if (glyphs.empty()) return 10.0;
    std::vector<double> sizes;
    sizes.reserve(glyphs.size());
    for (const Glyph* g : glyphs) sizes.push_back(g->size);
    std::nth_element(sizes.begin(), sizes.begin() + long(sizes.size() / 2), sizes.end());
    return sizes[sizes.size() / 2];
}

} // namespace

bool GlyphSelection::inside(const Glyph& g) const {
    if (m_options.regions.empty()) return true;
    const double area = g.view.area();
    for (const Box& r : m_options.regions) {
        if (area <= 0) {
            if (r.contains((g.view.x0 + g.view.x1) / 2, (g.view.y0 + g.view.y1) / 2)) return true;
        } else if (g.view.intersectionArea(r) / area > m_options.overlapRatio) {
            return true;
        }
    }
    return false;
}

std::vector<Glyph> GlyphSelection::select(const std::vector<Glyph>& glyphs, const GlyphRows* rows) const {
    // An area takes a small part of its page: the glyphs inside come first, and only they are
    // compared (the grid's cell size changes how fast neighbours are found, not which).
    std::vector<const Glyph*> candidates;
    if (rows && !m_options.regions.empty()) {
        for (int i : rows->near(m_options.regions))
            if (inside(glyphs[size_t(i)])) candidates.push_back(&glyphs[size_t(i)]);
    } else {
        for (const Glyph& g : glyphs)
            if (inside(g)) candidates.push_back(&g);
    }
    std::vector<Glyph> kept;
    kept.reserve(candidates.size());
    const bool omitSame = m_options.sameTextOmitRatio > 0;
    const bool omitOther = m_options.differentTextOmit && m_options.differentTextOmitRatio > 0;
    if (!omitSame && !omitOther) {
        for (const Glyph* g : candidates) kept.push_back(*g);
        return kept;
    }
    GlyphGrid grid(medianSize(candidates));
    for (const Glyph* candidate : candidates) {
        const Glyph& g = *candidate;
        const double area = g.view.area();
        if (area > 0) {
            const bool covered = grid.any(g.view, [&](int i) {
                const Glyph& k = kept[size_t(i)];
                const double common = g.view.intersectionArea(k.view);
                if (common <= 0) return false;
                if (k.text == g.text) return omitSame && common / area > m_options.sameTextOmitRatio;
                if (overlapsByDesign(g.text) || overlapsByDesign(k.text)) return false;
                // Small text set inside a larger glyph's box (reading marks beside kanji,
                // indices and limits beside a large operator, text over a large letter) is
                // placed there by design, whichever of the two is drawn first.
                if (area * 2 <= k.view.area() || k.view.area() * 2 <= area) return false;
                const double smaller = std::min(area, k.view.area());
                return omitOther && smaller > 0 && common / smaller > m_options.differentTextOmitRatio;
            });
            if (covered) continue;
        }
        grid.add(g.view, int(kept.size()));
        kept.push_back(g);
    }
    return kept;
}

} // namespace QXToolkitNS::extract
