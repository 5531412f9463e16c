/*
 * Finds column edges by cutting the content's width into strips at the edges of the narrow frames
 * and taking white strips near the expected lines as gutters. Find then uses Range to assign
 * frames to the columns it has built and rejects the layout if a column holds too little. An empty
 * result means no columns, whichever test failed.
 */
#include "ColumnLayout.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace ColumnLayout {

using Tallowin::GleanerRect;

namespace {

// A column holds running text down at least this part of the page.
constexpr double kRunningText = 0.3;

// A strip of the content's width between two frame edges, and whether no frame that fits a
// column reaches into it.
struct Strip {
    int left = 0, right = 0;
    bool white = false;
};

// The length of the union of the rectangles' heights.
long long coveredHeight(std::vector<std::pair<int, int>> spans) {
    std::sort(spans.begin(), spans.end());
    long long covered = 0;
    int top = 0, bottom = 0;
    bool open = false;
    for (const auto& [t, b] : spans) {
        // Spans are sorted by top, so one that starts at or above the current bottom extends the
        // run, and a lower one closes it. (0,10), (5,20), (30,40) give 20 + 10 = 30: overlapping
        // frames are not counted twice.
        if (!open || t > bottom) {
            if (open) covered += (long long)bottom - top;
            top = t;
            bottom = b;
            open = true;
        } else {
            bottom = std::max(bottom, b);
        }
    }
    if (open) covered += (long long)bottom - top;
    return covered;
}

} // namespace

Columns Find(const std::vector<GleanerRect>& frames, const GleanerRect& content, int count, int pageHeight) {
    if (count < 2 || frames.size() > kMaxFrames || pageHeight <= 0) return {};
    const long long span = (long long)content.right - content.left;
    // A quotient above zero also proves content.left < content.right, which std::clamp below
    // requires, and the upper limit keeps the cast to int exact.
    if (span / count <= 0 || span / count > INT32_MAX) return {};
    const int w = int(span / count);
    // A frame wider than a column spans columns: it says nothing of where the gutters are.
    std::vector<GleanerRect> fitting;
    for (const GleanerRect& r : frames)
        if (double(r.right) - r.left <= 1.1 * w) fitting.push_back(r);
    std::vector<int> edges = {content.left, content.right};
    for (const GleanerRect& r : fitting) {
        edges.push_back(std::clamp(r.left, content.left, content.right));
        edges.push_back(std::clamp(r.right, content.left, content.right));
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    std::vector<Strip> strips;
    for (size_t i = 0; i + 1 < edges.size(); ++i) {
        const int a = edges[i], b = edges[i + 1];
        // Strips lie between neighbouring edges, so a frame covers a strip wholly or not at all;
        // strict comparisons keep a frame that just touches it from counting.
        const bool covered = std::any_of(fitting.begin(), fitting.end(),
                                         [&](const GleanerRect& r) { return r.left < b && r.right > a; });
        strips.push_back({a, b, !covered});
    }
    // Each gutter is the white strip nearest to a line between equal columns, within half a
    // column of it, and no wider than half a column.
    Columns columns;
    int left = content.left;
    for (int k = 1; k < count; ++k) {
        // With content 0 to 900 and three columns, w is 300; the first line is 300, and strips
        // reaching into 150 to 450 are candidates.
        const double line = content.left + double(k) * w, lo = line - w / 2.0, hi = line + w / 2.0;
        size_t best = strips.size();
        double bestDistance = 0;
        for (size_t i = 0; i < strips.size(); ++i) {
            const Strip& s = strips[i];
            if (!s.white || s.right <= lo || s.left >= hi) continue;
            const double distance =
                s.left <= line && line <= s.right ? 0 : std::min(std::fabs(s.left - line), std::fabs(s.right - line));
            // The strict comparison keeps the leftmost of equally near strips.
            if (best == strips.size() || distance < bestDistance) {
                best = i;
                bestDistance = distance;
            }
        }
        if (best == strips.size()) return {};
        // A frame of zero width adds an edge without covering either side, so one white gap can be
        // split into several strips; they are joined again before the width is measured.
        size_t first = best, last = best;
        while (first > 0 && strips[first - 1].white) --first;
        while (last + 1 < strips.size() && strips[last + 1].white) ++last;
        const int gutterLeft = strips[first].left, gutterRight = strips[last].right;
        if (double(gutterRight) - gutterLeft > w / 2.0) return {};
        columns.emplace_back(left, gutterLeft);
        left = gutterRight;
    }
    columns.emplace_back(left, content.right);
    // A column comes out empty or reversed when a gutter touches the content's edge, or when two
    // lines chose the same gutter.
    for (const auto& [l, r] : columns)
        if (r <= l) return {};
    for (size_t k = 0; k < columns.size(); ++k) {
        std::vector<std::pair<int, int>> spans;
        for (const GleanerRect& r : frames) {
            // All frames are looked at here, wide ones too, but a frame reaching into several
            // columns counts for none of them. On a page 1000 high, a column with 250 covered
            // fails.
            const auto [first, last] = Range(r, columns);
            if (first == int(k) && last == int(k)) spans.emplace_back(r.top, r.bottom);
        }
        if (double(coveredHeight(std::move(spans))) < kRunningText * pageHeight) return {};
    }
    return columns;
}

std::pair<int, int> Range(const GleanerRect& rect, const Columns& columns) {
    int first = -1, last = -1;
    for (int k = 0; k < int(columns.size()); ++k) {
        const auto [l, r] = columns[size_t(k)];
        // Touching an edge is not reaching in. With columns (0,100) and (120,220), a rectangle
        // from 90 to 130 gives {0, 1}; one from 102 to 112 reaches neither, and its centre 107 is
        // 57 from the first column's centre and 63 from the second's, so it gives {0, 0}.
        if (std::min(rect.right, r) > std::max(rect.left, l)) {
            if (first < 0) first = k;
            last = k;
        }
    }
    if (first >= 0) return {first, last};
    const double centre = (double(rect.left) + rect.right) / 2;
    int nearest = 0;
    double nearestDistance = 0;
    for (int k = 0; k < int(columns.size()); ++k) {
        const double distance = std::fabs((double(columns[size_t(k)].first) + columns[size_t(k)].second) / 2 - centre);
        if (k == 0 || distance < nearestDistance) {
            nearest = k;
            nearestDistance = distance;
        }
    }
    // Without columns this is {0, 0} too, so a caller must not index an empty list with it.
    return {nearest, nearest};
}

} // namespace ColumnLayout
