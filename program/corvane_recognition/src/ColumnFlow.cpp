/*
 * Reading order is worked out as a graph: pairs of frames get "comes before" links, then the
 * frames are taken out one by one. Frames that overlap across are linked by height, frames side by
 * side from left to right unless another frame parts them. Order keeps the links in next and each
 * frame's count of unread predecessors in waiting.
 */
#include "ColumnFlow.h"

#include <algorithm>

namespace ColumnFlow {

using Tallowin::GleanerRect;

namespace {

bool overlapAcross(const GleanerRect& a, const GleanerRect& b) {
    return std::min(a.right, b.right) - std::max(a.left, b.left) > 0;
}

// Twice the centre's height, which spares the halving: top 10 and bottom 15 give 25, not 12.5.
long long middle(const GleanerRect& r) { return (long long)r.top + r.bottom; }

bool earlierRow(const GleanerRect& a, const GleanerRect& b) {
    if (a.top != b.top) return a.top < b.top;
    return a.left < b.left;
}

} // namespace

std::vector<size_t> Order(const std::vector<GleanerRect>& frames) {
    const size_t n = frames.size();
    std::vector<std::vector<size_t>> next(n);
    std::vector<size_t> waiting(n, 0);
    auto precede = [&](size_t a, size_t b) {
        next[a].push_back(b);
        ++waiting[b];
    };
    for (size_t i = 0; i < n; ++i) {
        for (size_t j = i + 1; j < n; ++j) {
            const GleanerRect& a = frames[i];
            const GleanerRect& b = frames[j];
            if (overlapAcross(a, b)) {
                earlierRow(a, b) ? precede(i, j) : precede(j, i);
                continue;
            }
            const size_t left = a.right <= b.left ? i : j, right = left == i ? j : i;
            const long long lo = std::min(middle(a), middle(b)), hi = std::max(middle(a), middle(b));
            bool spanned = false;
            for (size_t k = 0; k < n && !spanned; ++k) {
                const GleanerRect& c = frames[k];
                // Middles are compared strictly, so two frames level with each other are not
                // parted. A parted pair gets no link of its own; the overlap rule links each of
                // the two with c instead.
                spanned = k != i && k != j && middle(c) > lo && middle(c) < hi && overlapAcross(c, a) && overlapAcross(c, b);
            }
            if (!spanned) precede(left, right);
        }
    }
    // Of the frames whose predecessors have all been read, the highest first; where the order
    // closes on itself (ragged frames), the highest frame left breaks the circle.
    std::vector<size_t> order;
    std::vector<bool> done(n, false);
    order.reserve(n);
    while (order.size() < n) {
        // n stands for "none found yet", as no frame has that position.
        size_t pick = n;
        for (size_t i = 0; i < n; ++i)
            if (!done[i] && waiting[i] == 0 && (pick == n || earlierRow(frames[i], frames[pick]))) pick = i;
        if (pick == n)
            for (size_t i = 0; i < n; ++i)
                if (!done[i] && (pick == n || earlierRow(frames[i], frames[pick]))) pick = i;
        done[pick] = true;
        order.push_back(pick);
        for (size_t k : next[pick])
            if (waiting[k] > 0) --waiting[k];
    }
    return order;
}

} // namespace ColumnFlow
