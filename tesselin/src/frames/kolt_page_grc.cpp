// Header and footer boxes: the lines the paragraph pass put into the header and footer bands
// get a box each, and are ordered by position for the writer.
#include <cmath>

#include "kolt_page.h"

namespace KOLT_ANALYZER {

namespace {

// Boxes the lines of ids into box and keys them in map by position; true when one was placed.
bool PlaceBandLines(const CKOLT_Page& page, const std::vector<int>& ids, KOLT_Box& box, std::map<int, int>& map) {
    const bool vertical = page.IsVertical();
    double previousAcross = -1;
    double previousStart = -1;
    bool placed = false;
    box = KOLT_Box{};
    for (int lineId : ids) {
        auto it = page.lines.find(lineId);
        if (it == page.lines.end() || !it->second)
            continue;
        const CKOLT_TextLine& line = *it->second;
        const double p = line.across, h = line.height, s = line.start, e = line.end;
        const KOLT_Box lineBox = vertical ? KOLT_Box{p, s, p + h, e} : KOLT_Box{s, p - h, e, p};
        KOLT_ExtendBoxWithin(box, lineBox, page.pageBox);
        // A line on the band of the previous one sorts before or after it by its start.
        int k = KOLT_WholePoints(p);
        if (std::fabs(p - previousAcross) < h / 2)
            k = previousStart > s ? k - 2 : k + 2;
        while (map.count(vertical ? -k : k))
            k = k >= 1 ? k + 1 : k - 1;
        map[vertical ? -k : k] = lineId;
        previousAcross = p;
        previousStart = s;
        placed = true;
    }
    return placed;
}

// Moves a box that reaches below the page bottom up to end there.
void KeepAbovePageBottom(KOLT_Box& box, double pageHeight) {
    if (box.y1 > pageHeight) {
        box.y0 -= box.y1 - pageHeight;
        box.y1 = pageHeight;
    }
}

} // namespace

void CKOLT_Page::BuildHeaderFooterBoxes() {
    const bool vertical = IsVertical();
    if (PlaceBandLines(*this, headerLineIds, headerBox, headerLineMap))
        headerFlag = 1;
    if (PlaceBandLines(*this, footerLineIds, footerBox, footerLineMap))
        footerFlag = 1;

    if (headerFlag) {
        KOLT_Box& b = headerBox;
        if (!vertical) {
            b.x0 = std::min(b.x0, leftMargin);
            b.x1 = std::max(b.x1, width - rightMargin);
        } else {
            b.y0 = std::min(b.y0, topMargin);
            b.y1 = std::max(b.y1, height - bottomMargin);
        }
        if (b.y1 > height) {
            KeepAbovePageBottom(b, height);
        } else if (b.y1 - b.y0 < 14.4) {
            const double half = (14.4 - (b.y1 - b.y0)) / 2;
            b.y0 -= half;
            b.y1 += half;
        }
        headerVertical = vertical ? 1 : 0;
    }
    if (footerFlag) {
        KOLT_Box& b = footerBox;
        if (b.y1 < b.y0 + 14.4)
            b.y1 = b.y0 + 14.4;
        KeepAbovePageBottom(b, height);
        footerVertical = vertical ? 1 : 0;
    }
}

} // namespace KOLT_ANALYZER
