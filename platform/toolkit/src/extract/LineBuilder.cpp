/*
 * Groups glyphs into lines in two passes. The first follows content order and lets a glyph join
 * only the latest fragment; the second sorts the fragments by where they start and joins those
 * that continue one another on the same row. Both passes use the same row test and the same limits
 * for gap and back step. Lines hold indices into the glyph vector passed in, so they are only
 * meaningful together with it.
 */
#include "LineBuilder.h"

#include <algorithm>

namespace QXToolkitNS::extract {

namespace {

// Fragments are only merged on pages with few of them; beyond that content order stands.
constexpr size_t kMaxMergedFragments = 5000;

// box is line.view seen along the line (u) and across it (w), and must be recomputed whenever view
// grows. em is the largest glyph size so far.
struct Fragment {
    Line line;
    LineBox box;
    double em = 0;
};

// The floor keeps the gap limits from shrinking to nothing for glyphs of size zero.
double emOf(const Glyph& g) { return std::max(g.size, 1e-3); }

} // namespace

bool LineBuilder::sameRow(const LineBox& a, const LineBox& b) const {
    const double common = std::min(a.w1, b.w1) - std::max(a.w0, b.w0);
    const double smaller = std::min(a.w1 - a.w0, b.w1 - b.w0);
    // A flat box has no extent to take a share of, so touching is enough.
    if (smaller <= 0) return common >= 0;
    return common >= m_lineOverlap * smaller;
}

std::vector<Line> LineBuilder::build(const std::vector<Glyph>& glyphs) const {
    std::vector<Fragment> fragments;
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const Glyph& g = glyphs[i];
        const LineBox b = LineBox::of(g.view, g.direction);
        if (!fragments.empty()) {
            Fragment& f = fragments.back();
            const double em = std::max(f.em, emOf(g));
            // With em 10 and a line ending at 100, a glyph may start anywhere from 95 to 130.
            if (f.line.direction == g.direction && sameRow(f.box, b) && b.u0 >= f.box.u1 - kBackStep * em &&
                b.u0 <= f.box.u1 + kMaxGap * em) {
                f.line.glyphs.push_back(int(i));
                f.line.view.add(g.view);
                f.box = LineBox::of(f.line.view, f.line.direction);
                f.em = em;
                continue;
            }
        }
        Fragment f;
        f.line.glyphs.push_back(int(i));
        f.line.direction = g.direction;
        f.line.view = g.view;
        f.box = b;
        f.em = emOf(g);
        fragments.push_back(std::move(f));
    }

    // The pass compares pairs, up to about 12.5 million of them for 5000 fragments.
    if (fragments.size() <= kMaxMergedFragments) {
        // Fragments of one row, in order along it, become one line when nothing but a short gap
        // parts them.
        std::vector<size_t> byStart(fragments.size());
        for (size_t i = 0; i < byStart.size(); ++i) byStart[i] = i;
        // Only indices are sorted; the fragments themselves stay in content order, which is the
        // order of the result.
        std::stable_sort(byStart.begin(), byStart.end(),
                         [&](size_t a, size_t b) { return fragments[a].box.u0 < fragments[b].box.u0; });
        std::vector<bool> merged(fragments.size(), false);
        for (size_t ai = 0; ai < byStart.size(); ++ai) {
            Fragment& a = fragments[byStart[ai]];
            if (merged[byStart[ai]]) continue;
            for (size_t bi = ai + 1; bi < byStart.size(); ++bi) {
                const size_t b = byStart[bi];
                if (merged[b]) continue;
                const Fragment& f = fragments[b];
                const double em = std::max(a.em, f.em);
                if (f.line.direction != a.line.direction || !sameRow(a.box, f.box)) continue;
                if (f.box.u0 < a.box.u1 - kBackStep * em || f.box.u0 > a.box.u1 + kMaxGap * em) continue;
                a.line.glyphs.insert(a.line.glyphs.end(), f.line.glyphs.begin(), f.line.glyphs.end());
                a.line.view.add(f.line.view);
                // Later candidates are measured from the new end, so a chain of short gaps joins
                // up even when its last part lies far from the first.
                a.box = LineBox::of(a.line.view, a.line.direction);
                a.em = em;
                merged[b] = true;
            }
        }
        std::vector<Fragment> kept;
        for (size_t i = 0; i < fragments.size(); ++i)
            if (!merged[i]) kept.push_back(std::move(fragments[i]));
        fragments = std::move(kept);
    }

    std::vector<Line> lines;
    lines.reserve(fragments.size());
    for (Fragment& f : fragments) lines.push_back(std::move(f.line));
    return lines;
}

} // namespace QXToolkitNS::extract
