/*
 * Manages the lifetime of a page's elements and looks for short rules near a position. Clear runs
 * DeleteObjects, empties the positioned objects and indexes, then has ResetState restore the plain
 * values. The maps own the elements, while previousText and serialIndex only point at texts, so
 * DeleteObjects and DestroyText drop those pointers before the text is freed.
 */
#include "kolt_page.h"

#include <algorithm>
#include <cmath>

#include "kolt_lib.h"

namespace KOLT_ANALYZER {

CKOLT_Page::CKOLT_Page() {
    formNo = -1;
}

CKOLT_Page::~CKOLT_Page() {
    DeleteObjects();
}

int CKOLT_Page::Options() const {
    return context ? context->Options() : 0;
}

// Called without Clear, this leaves the positioned objects, the rules and textPositions as they
// are.
void CKOLT_Page::DeleteObjects() {
    previousText = nullptr;
    textFaces.Clear();
    serialIndex.clear();
    sections.clear();
    frames.clear(); // frames, sections and columns
    framePositions.clear();
    setAsideFrames.clear();
    texts.clear();
    lines.clear(); // lines and paragraphs
    paragraphs.clear();
    // Tables: cells first (their lines and paragraphs go with them), then rows and tables.
    cells.clear();
    cellKeys.clear();
    rows.clear();
    tables.clear();
    figureRegions.clear();
    nextRegionNumber = 0;
    graphics.clear();
    images.clear();
    // The regions keep their keys and are only reset here; Clear removes them from the map.
    for (auto& [key, region] : regions)
        region.Reset();
}

void CKOLT_Page::ResetState() {
    contentBox = KOLT_Box{};
    objectBox = KOLT_Box{};
    width = height = 0;
    pageNo = 0;
    // At zero IsVertical answers false, so a page counts as horizontal until vertical characters
    // outweigh the others.
    directionTally = 0;
    overprintCount = 0;
    previousText = nullptr;
    layoutMode = 0;
    headerFooterMode = 0;
    relayoutMark = false;
    charCount = 0;
    spaceCount = 0;
    leftMargin = rightMargin = 72;
    topMargin = bottomMargin = 90;
    singleCharRuns = true;
    hTolerance = vTolerance = 2.0;
}

void CKOLT_Page::Clear() {
    DeleteObjects();
    regions.clear();
    pageObjects.clear();
    ruleObjects.clear();
    textPositions.clear();
    imageFiles.clear();
    rules.Clear();
    dividingRules.clear();
    gutters.clear();
    decorationBoxes.clear();
    figureBoxes.clear();
    borderedTextBoxes.clear();
    // Lines and paragraphs (the paragraph context keeps its values until the next pass).
    lineState.Clear();
    paraPositions.clear();
    excludedLines.clear();
    textboxAreaLines.clear();
    headerLineIds.clear();
    footerLineIds.clear();
    // Frames, sections and columns.
    headerLineMap.clear();
    footerLineMap.clear();
    headerBox = footerBox = KOLT_Box{};
    headerFlag = footerFlag = headerVertical = footerVertical = 0;
    ResetState();
}

void CKOLT_Page::DestroyText(int textId) {
    auto it = texts.find(textId);
    if (it == texts.end())
        return;
    CKOLT_Text* t = it->second.get();
    // Several texts can share a serial, so the loop erases just the entries that point at this
    // one.
    auto range = serialIndex.equal_range(t->serial);
    for (auto s = range.first; s != range.second;) {
        if (s->second == t)
            s = serialIndex.erase(s);
        else
            ++s;
    }
    textPositions.EraseId(textId);
    if (previousText == t)
        previousText = nullptr;
    texts.erase(it);
}

// Tests v against the x extent of the rule objects, or the y extent on a vertical page. The extent
// must be under 20, but the reach differs by kind: from 100 to 115, an image matches v from 90 to
// 110, a graphic any v above 90 and below 115.
bool CKOLT_Page::HasShortRuleNear(double v) {
    const bool verticalPage = IsVertical();
    for (auto& [key, object] : ruleObjects) {
        const int member = object.memberIds.empty() ? -1 : object.memberIds.front();
        if (object.kind == KOLT_PO_IMAGE) {
            auto image = images.find(member);
            if (image == images.end())
                return false;
            const CKOLT_Image& im = *image->second;
            if (verticalPage) {
                if (std::fabs(im.y1 - im.y0) < 20 && std::fabs(v - im.y0) <= 10)
                    return true;
            } else if (std::fabs(im.x1 - im.x0) < 20 && std::fabs(v - im.x0) <= 10) {
                return true;
            }
            continue;
        }
        auto graphic = graphics.find(member);
        if (graphic == graphics.end())
            return false;
        CKOLT_Graphic& g = *graphic->second;
        // Sorting the ends keeps the range test right even when x1 lies before x0.
        const double lo = verticalPage ? std::min(g.y0, g.y1) : std::min(g.x0, g.x1);
        const double hi = verticalPage ? std::max(g.y0, g.y1) : std::max(g.x0, g.x1);
        if (v > lo - 10 && v < hi && hi - lo < 20) {
            // The query has a side effect: a matched graphic is marked as taken up, while a
            // matched image stays unmarked.
            g.flags |= KOLT_FLAG_TAKEN;
            return true;
        }
    }
    return false;
}

} // namespace KOLT_ANALYZER
