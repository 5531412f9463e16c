/*
 * Sorts a page's glyphs once into equal horizontal bands, so that a query reads the bands its
 * regions touch instead of testing every glyph. The constructor measures the finite y range,
 * counts the glyphs of each band and packs their indices into one array; near() marks what it
 * finds there and returns it in ascending order. Both turn y into a band through band(), so a
 * banded glyph and a region that share a y also share a band. The indices refer to the vector
 * given at construction, which is not kept.
 */
#include "GlyphRows.h"

#include <algorithm>
#include <cmath>

namespace QXToolkitNS::extract {

namespace {

// A glyph over more bands than this (a rule drawn as a glyph, a huge letter) is tested every time.
constexpr int kMaxBands = 64;

bool finite(double a, double b) { return std::isfinite(a) && std::isfinite(b); }

} // namespace

GlyphRows::GlyphRows(const std::vector<Glyph>& glyphs) : m_count(int(glyphs.size())) {
    double top = 0, bottom = 0;
    bool any = false;
    for (const Glyph& g : glyphs) {
        if (!finite(g.view.y0, g.view.y1)) continue;
        const double lo = std::min(g.view.y0, g.view.y1), hi = std::max(g.view.y0, g.view.y1);
        top = any ? std::min(top, lo) : lo;
        bottom = any ? std::max(bottom, hi) : hi;
        any = true;
    }
    // About eight glyphs a band on a page of evenly spread text.
    m_bands = std::clamp(m_count / 8, 1, 4096);
    m_top = top;
    // With 80 glyphs between y 0 and 700 there are 10 bands 70 high, and a glyph from 130 to 145
    // goes into bands 1 and 2. The height 1.0 keeps band() from dividing by zero when there is no
    // usable range.
    m_height = any && bottom > top && std::isfinite(bottom - top) ? (bottom - top) / m_bands : 1.0;
    std::vector<std::pair<int, int>> spans(glyphs.size(), {-1, -1});
    std::vector<int> counts(size_t(m_bands) + 1, 0);
    for (int i = 0; i < m_count; ++i) {
        const Box& v = glyphs[size_t(i)].view;
        if (!finite(v.y0, v.y1)) {
            m_always.push_back(i);
            continue;
        }
        const int first = band(std::min(v.y0, v.y1)), last = band(std::max(v.y0, v.y1));
        if (last - first >= kMaxBands) {
            m_always.push_back(i);
            continue;
        }
        spans[size_t(i)] = {first, last};
        for (int b = first; b <= last; ++b) ++counts[size_t(b)];
    }
    m_first.assign(size_t(m_bands) + 1, 0);
    for (int b = 0; b < m_bands; ++b) m_first[size_t(b) + 1] = m_first[size_t(b)] + counts[size_t(b)];
    m_members.resize(size_t(m_first.back()));
    // The next free place of each band, in a copy because near() needs the starts in m_first
    // unchanged. Glyphs put in m_always still have the span -1, which the loop below skips.
    std::vector<int> fill(m_first.begin(), m_first.end() - 1);
    for (int i = 0; i < m_count; ++i)
        for (int b = spans[size_t(i)].first; b >= 0 && b <= spans[size_t(i)].second; ++b) m_members[size_t(fill[size_t(b)]++)] = i;
}

int GlyphRows::band(double y) const {
    // Clamped before the cast, so a y far off the page lands in an end band instead of overflowing
    // the int.
    const double at = std::floor((y - m_top) / m_height);
    return int(std::clamp(at, 0.0, double(m_bands - 1)));
}

std::vector<int> GlyphRows::near(const std::vector<Box>& regions) const {
    std::vector<int> found;
    bool everything = regions.empty();
    for (const Box& r : regions)
        if (!finite(r.y0, r.y1)) everything = true;
    if (everything) {
        found.resize(size_t(m_count));
        for (int i = 0; i < m_count; ++i) found[size_t(i)] = i;
        return found;
    }
    // Marked, then read in order: a glyph over several bands, or in several regions' bands, once.
    std::vector<char> marked(size_t(m_count), 0);
    for (int i : m_always) marked[size_t(i)] = 1;
    for (const Box& r : regions) {
        const int first = band(std::min(r.y0, r.y1)), last = band(std::max(r.y0, r.y1));
        for (int at = m_first[size_t(first)]; at < m_first[size_t(last) + 1]; ++at) marked[size_t(m_members[size_t(at)])] = 1;
    }
    for (int i = 0; i < m_count; ++i)
        if (marked[size_t(i)]) found.push_back(i);
    return found;
}

} // namespace QXToolkitNS::extract
