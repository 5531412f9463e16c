// The order in which the text zones of a recognised page are read, the same for the OCR
// plug-in's text layer and the program's OCR characters. Inline, so that the program orders
// results without loading the engine's library.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include "qxocr/OcrResult.h"

namespace QXOCRNS {

// More of the page's text is set in vertical writing than horizontally: each text zone counts
// its characters (one when it has none).
inline bool mostlyVertical(const OcrPage& page) {
    long long vertical = 0, horizontal = 0;
    for (const OcrZone& z : page.zones) {
        if (z.type != OcrZoneText) continue;
        long long characters = 0;
        for (const OcrLine& l : z.lines)
            for (const OcrWord& w : l.words) characters += static_cast<long long>(w.chars.size());
        (z.direction == OcrVertical ? vertical : horizontal) += std::max(characters, 1LL);
    }
    return horizontal < vertical;
}

namespace ReadingOrderDetail {

// Zones in bands down the page (zones overlapping down the page stand in one band, however far
// apart across it); each band in the order `across` gives.
template <class Across>
void inBands(std::vector<const OcrZone*>& zones, Across across) {
    std::stable_sort(zones.begin(), zones.end(), [](const OcrZone* a, const OcrZone* b) { return a->rect.top < b->rect.top; });
    std::vector<const OcrZone*> ordered;
    ordered.reserve(zones.size());
    for (size_t first = 0; first < zones.size();) {
        size_t last = first + 1;
        int bottom = zones[first]->rect.bottom;
        while (last < zones.size() && zones[last]->rect.top < bottom) bottom = std::max(bottom, zones[last++]->rect.bottom);
        std::vector<const OcrZone*> band(zones.begin() + static_cast<std::ptrdiff_t>(first),
                                         zones.begin() + static_cast<std::ptrdiff_t>(last));
        across(band);
        ordered.insert(ordered.end(), band.begin(), band.end());
        first = last;
    }
    zones = std::move(ordered);
}

// One tier of a vertical page: its columns from the right, then from the top. A horizontal line
// in it comes before the first column it heads (one below it that it spans), else after the last
// column it stands under (a caption), else where its right edge puts it.
inline void orderTier(std::vector<const OcrZone*>& tier) {
    std::vector<const OcrZone*> down, across;
    for (const OcrZone* z : tier) (z->direction == OcrVertical ? down : across).push_back(z);
    const auto rightToLeft = [](const OcrZone* a, const OcrZone* b) {
        if (a->rect.right != b->rect.right) return a->rect.right > b->rect.right;
        return a->rect.top < b->rect.top;
    };
    std::stable_sort(down.begin(), down.end(), rightToLeft);
    if (across.empty()) {
        tier = std::move(down);
        return;
    }
    // Horizontal lines among themselves: line after line, each from the left.
    inBands(across, [](std::vector<const OcrZone*>& band) {
        std::stable_sort(band.begin(), band.end(), [](const OcrZone* a, const OcrZone* b) { return a->rect.left < b->rect.left; });
    });
    std::vector<std::vector<const OcrZone*>> before(down.size() + 1);
    constexpr size_t none = static_cast<size_t>(-1);
    for (const OcrZone* h : across) {
        size_t heads = none, under = none, byEdge = down.size();
        for (size_t i = 0; i < down.size(); ++i) {
            const OcrRect& v = down[i]->rect;
            const bool spans = h->rect.left < v.right && v.left < h->rect.right;
            if (spans && v.top + v.bottom > h->rect.top + h->rect.bottom) {
                if (heads == none) heads = i;
            } else if (spans) {
                under = i + 1;
            }
            if (byEdge == down.size() && rightToLeft(h, down[i])) byEdge = i;
        }
        if (heads == none) heads = under != none ? under : byEdge;
        before[heads].push_back(h);
    }
    tier.clear();
    for (size_t i = 0; i <= down.size(); ++i) {
        tier.insert(tier.end(), before[i].begin(), before[i].end());
        if (i < down.size()) tier.push_back(down[i]);
    }
}

} // namespace ReadingOrderDetail

// Zones of a page of vertical writing in reading order: tiers from the top (zones overlapping
// down the page stand in one tier, however far apart across it), each tier's columns from the
// right, then from the top, with its horizontal lines before the columns they head. A header
// across the top or a heading over a tier stands in a tier of its own. Rectangles of the
// recognition frame, left <= right and top <= bottom.
inline void orderVerticalZones(std::vector<const OcrZone*>& zones) { ReadingOrderDetail::inBands(zones, ReadingOrderDetail::orderTier); }

// The page's text zones in reading order: the engine's own on a horizontal page (its layout
// analysis already reads column after column), tier after tier on a vertical one.
inline std::vector<const OcrZone*> textZonesInReadingOrder(const OcrPage& page) {
    std::vector<const OcrZone*> zones;
    for (const OcrZone& z : page.zones)
        if (z.type == OcrZoneText) zones.push_back(&z);
    if (mostlyVertical(page)) orderVerticalZones(zones);
    return zones;
}

} // namespace QXOCRNS
