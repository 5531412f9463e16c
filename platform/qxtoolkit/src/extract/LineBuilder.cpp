#include "LineBuilder.h"

#include <algorithm>

namespace QXToolkitNS::extract {

namespace {

// Fragments are only merged on pages with few of them; beyond that content order stands.
constexpr size_t kMaxMergedFragments = 5000;

struct Fragment {
    Line line;
    LineBox box;
    double em = 0;
};

double emOf(const Glyph& g) { return std::max(g.size, 1e-3); }

double middleAlong(const Glyph& g, Direction d) {
    const LineBox b = LineBox::of(g.view, d);
    return (b.u0 + b.u1) / 2;
}

// Puts the glyphs into the line in their places along it: each after the last of the line's
// glyphs whose middle does not lie further on.
void insertAlong(Line& line, const std::vector<int>& added, const std::vector<Glyph>& glyphs) {
    for (int index : added) {
        const double at = middleAlong(glyphs[size_t(index)], line.direction);
        auto it = line.glyphs.end();
        while (it != line.glyphs.begin() && middleAlong(glyphs[size_t(*(it - 1))], line.direction) > at) --it;
        line.glyphs.insert(it, index);
    }
}

} // namespace

bool LineBuilder::sameRow(const LineBox& a, const LineBox& b) const {
    const double common = std::min(a.w1, b.w1) - std::max(a.w0, b.w0);
    const double smaller = std::min(a.w1 - a.w0, b.w1 - b.w0);
    if (smaller <= 0) return common >= 0;
    return common >= m_lineOverlap * smaller;
}

bool LineBuilder::scriptOf(const LineBox& a, double emA, const LineBox& b, double emB) {
    if (emB > kScriptSize * emA || b.w1 <= b.w0) return false;
    const double common = std::min(a.w1, b.w1) - std::max(a.w0, b.w0);
    return common >= kScriptOverlap * (b.w1 - b.w0);
}

std::vector<Line> LineBuilder::build(const std::vector<Glyph>& glyphs) const {
    std::vector<Fragment> fragments;
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const Glyph& g = glyphs[i];
        const LineBox b = LineBox::of(g.view, g.direction);
        if (!fragments.empty()) {
            Fragment& f = fragments.back();
            const double em = std::max(f.em, emOf(g));
            // A line's em is its largest; a raised or lowered run leaves it as it is.
            const bool onRow = sameRow(f.box, b) || scriptOf(f.box, f.em, b, emOf(g)) || scriptOf(b, emOf(g), f.box, f.em);
            if (f.line.direction == g.direction && onRow && b.u0 >= f.box.u1 - kBackStep * em &&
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

    if (fragments.size() <= kMaxMergedFragments) {
        // Fragments of one row, in order along it, become one line when nothing but a short gap
        // parts them.
        std::vector<size_t> byStart(fragments.size());
        for (size_t i = 0; i < byStart.size(); ++i) byStart[i] = i;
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
                if (f.line.direction != a.line.direction) continue;
                const bool row = sameRow(a.box, f.box);
                const bool script = !row && (scriptOf(a.box, a.em, f.box, f.em) || scriptOf(f.box, f.em, a.box, a.em));
                if (!row && !script) continue;
                // A raised or lowered run drawn after its line may stand inside it.
                const double from = script ? a.box.u0 : a.box.u1;
                if (f.box.u0 < from - kBackStep * em || f.box.u0 > a.box.u1 + kMaxGap * em) continue;
                insertAlong(a.line, f.line.glyphs, glyphs);
                a.line.view.add(f.line.view);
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
