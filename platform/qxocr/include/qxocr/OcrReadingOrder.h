// The order in which the text zones of a recognised page are read, the same for the OCR
// plug-in's text layer and the program's OCR characters. Inline, so that the program orders
// results without loading the engine's library.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include "qxocr/OcrResult.h"

namespace QXOCRNS {

// More of the page's text zones are set in vertical writing than horizontally.
inline bool mostlyVertical(const OcrPage& page) {
    int vertical = 0, horizontal = 0;
    for (const OcrZone& z : page.zones)
        if (z.type == OcrZoneText) (z.direction == OcrVertical ? vertical : horizontal) += 1;
    return horizontal < vertical;
}

// Zones of vertical writing in reading order: tiers from the top (zones overlapping down the
// page stand in one tier, however far apart across it), each tier's columns from the right, then
// from the top. Rectangles of the recognition frame, left <= right and top <= bottom.
inline void orderVerticalZones(std::vector<const OcrZone*>& zones) {
    std::stable_sort(zones.begin(), zones.end(), [](const OcrZone* a, const OcrZone* b) { return a->rect.top < b->rect.top; });
    std::vector<const OcrZone*> ordered;
    ordered.reserve(zones.size());
    for (size_t first = 0; first < zones.size();) {
        size_t last = first + 1;
        int bottom = zones[first]->rect.bottom;
        while (last < zones.size() && zones[last]->rect.top < bottom) bottom = std::max(bottom, zones[last++]->rect.bottom);
        std::vector<const OcrZone*> tier(zones.begin() + static_cast<std::ptrdiff_t>(first),
                                         zones.begin() + static_cast<std::ptrdiff_t>(last));
        std::stable_sort(tier.begin(), tier.end(), [](const OcrZone* a, const OcrZone* b) {
            if (a->rect.right != b->rect.right) return a->rect.right > b->rect.right;
            return a->rect.top < b->rect.top;
        });
        ordered.insert(ordered.end(), tier.begin(), tier.end());
        first = last;
    }
    zones = std::move(ordered);
}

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
