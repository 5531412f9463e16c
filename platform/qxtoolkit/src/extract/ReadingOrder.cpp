/*
 * Puts lines into reading order by cutting the set again and again at its widest empty stretch.
 * order() takes the box of each line in one common frame; cut() weighs the widest gap between
 * columns against the widest between rows, splits the set there and appends the line indices part
 * by part; order() then moves the lines into that sequence. Where no gap is left, or the set is
 * too large or too deeply cut, a plain sort by rows takes over.
 */
#include "ReadingOrder.h"

#include <algorithm>
#include <array>

namespace QXToolkitNS::extract {

namespace {

struct Item {
    LineBox box;
    int line;
};

// Rows first from the top (highest w), then along the row.
bool rowOrder(const Item& a, const Item& b) {
    if (a.box.w1 != b.box.w1) return a.box.w1 > b.box.w1;
    return a.box.u0 < b.box.u0;
}

struct Gap {
    double width = 0;
    double at = 0;       // a coordinate inside the gap
    bool alongU = false; // a gap in the u projection: between columns
};

// The widest empty stretch of the items' projection on u (alongU) or w.
Gap widestGap(std::vector<Item>& items, bool alongU) {
    auto lo = [&](const Item& i) { return alongU ? i.box.u0 : i.box.w0; };
    auto hi = [&](const Item& i) { return alongU ? i.box.u1 : i.box.w1; };
    std::sort(items.begin(), items.end(), [&](const Item& a, const Item& b) { return lo(a) < lo(b); });
    Gap best;
    best.alongU = alongU;
    // The furthest end so far, not the end of the previous item, since a long item can cover later
    // ones: extents 0 to 100, 10 to 20 and 110 to 120 leave one gap of 10, cut at 105.
    double reach = hi(items.front());
    for (size_t i = 1; i < items.size(); ++i) {
        const double gap = lo(items[i]) - reach;
        if (gap > best.width) {
            best.width = gap;
            best.at = reach + gap / 2;
        }
        reach = std::max(reach, hi(items[i]));
    }
    return best;
}

void cut(std::vector<Item> items, std::vector<int>& out, size_t depth) {
    if (items.size() <= 1 || depth > ReadingOrder::kMaxCutDepth) {
        std::stable_sort(items.begin(), items.end(), rowOrder);
        for (const Item& i : items) out.push_back(i.line);
        return;
    }
    const Gap columns = widestGap(items, true);
    const Gap rows = widestGap(items, false);
    // Gaps of equal width are cut between rows.
    const Gap& g = columns.width > rows.width ? columns : rows;
    // Items that touch or overlap in both projections cannot be parted by a straight cut.
    if (g.width <= 0) {
        std::stable_sort(items.begin(), items.end(), rowOrder);
        for (const Item& i : items) out.push_back(i.line);
        return;
    }
    std::vector<Item> first, second;
    for (const Item& i : items) {
        // Columns: the lower u first (reading direction); rows: the higher w first.
        const bool before = g.alongU ? i.box.u1 <= g.at : i.box.w0 >= g.at;
        (before ? first : second).push_back(i);
    }
    cut(std::move(first), out, depth + 1);
    cut(std::move(second), out, depth + 1);
}

} // namespace

Direction ReadingOrder::dominantDirection(const std::vector<Glyph>& glyphs) {
    std::array<size_t, 4> votes{};
    for (const Glyph& g : glyphs) ++votes[size_t(g.direction)];
    // max_element returns the first of equal counts, so a tie goes to the lower Direction value,
    // and a page without glyphs gets the value 0.
    return Direction(std::max_element(votes.begin(), votes.end()) - votes.begin());
}

void ReadingOrder::order(std::vector<Line>& lines, Direction frame) {
    std::vector<Item> items;
    items.reserve(lines.size());
    for (size_t i = 0; i < lines.size(); ++i) items.push_back({LineBox::of(lines[i].view, frame), int(i)});
    std::vector<int> order;
    order.reserve(lines.size());
    if (lines.size() > kMaxCutLines) {
        std::stable_sort(items.begin(), items.end(), rowOrder);
        for (const Item& i : items) order.push_back(i.line);
    } else {
        cut(std::move(items), order, 0);
    }
    std::vector<Line> sorted;
    sorted.reserve(lines.size());
    // Each index stands in order exactly once, so no line is moved from twice.
    for (int i : order) sorted.push_back(std::move(lines[size_t(i)]));
    lines = std::move(sorted);
}

} // namespace QXToolkitNS::extract
