// Dividing rules: long thin drawn lines between the columns of a page (between tiers in
// vertical writing), and the bands of the content box that they cut.
#include <algorithm>
#include <cmath>

#include "kolt_page.h"

namespace KOLT_ANALYZER {

// Judges an object by its first member alone. kind is written only for an image or a fitting rule
// and otherwise keeps its old value, so the caller must set it beforehand.
const CKOLT_Graphic* CKOLT_Page::GetDividingRuleCandidate(const CKOLT_PageObject& object, int& kind) const {
    const int member = object.memberIds.empty() ? -1 : object.memberIds.front();
    if (object.kind == KOLT_PO_IMAGE) {
        kind = images.count(member) ? KOLT_PO_IMAGE : 0;
        return nullptr; // thin images never divide the page
    }
    auto it = graphics.find(member);
    if (it == graphics.end())
        return nullptr;
    const CKOLT_Graphic& g = *it->second;
    const double w = std::fabs(g.x1 - g.x0), h = std::fabs(g.y1 - g.y0);
    // Both limits are strict and the sides are absolute lengths, so the direction of drawing does
    // not matter. In horizontal writing a stroke 3 wide and 400 high passes, while one 25 wide and
    // 400 high fails.
    const bool fits = IsVertical() ? (w > 100 && h < 20) : (h > 100 && w < 20);
    if (!fits)
        return nullptr;
    kind = KOLT_PO_RULE;
    return &g;
}

void CKOLT_Page::DetectDividingRules() {
    // A layout mode chosen earlier wins. The test comes before the clear, so the rules found then
    // stay as they are.
    if (layoutMode > 0)
        return;
    dividingRules.clear();
    const bool verticalWriting = IsVertical();
    bool haveReference = false;
    bool referenceHorizontal = false;
    KOLT_Box reference;
    for (const auto& [key, object] : ruleObjects) {
        int kind = 0;
        const CKOLT_Graphic* g = GetDividingRuleCandidate(object, kind);
        if (!g || kind != KOLT_PO_RULE)
            continue;
        const KOLT_Box b{std::min(g->x0, g->x1), std::min(g->y0, g->y1), std::max(g->x0, g->x1),
                         std::max(g->y0, g->y1)};
        if (!haveReference) {
            haveReference = true;
            reference = b;
            referenceHorizontal = b.x1 - b.x0 > b.y1 - b.y0;
            // The first candidate becomes the reference even when it is not kept as a divider. It
            // is kept only between one sixth and five sixths of the page: on a page 600 wide, x0
            // must lie between 100 and 500.
            if ((referenceHorizontal && verticalWriting && height / 6 < b.y0 && b.y0 < 5 * height / 6) ||
                (!referenceHorizontal && !verticalWriting && width / 6 < b.x0 && b.x0 < 5 * width / 6))
                dividingRules.push_back(b);
            continue;
        }
        // Only the two ends along the rule are compared, each to within 3.6. The position across
        // the page may differ, since several dividers stand side by side.
        const bool matches = referenceHorizontal
                                 ? std::fabs(b.x0 - reference.x0) < 3.6 && std::fabs(b.x1 - reference.x1) < 3.6
                                 : std::fabs(b.y0 - reference.y0) < 3.6 && std::fabs(b.y1 - reference.y1) < 3.6;
        if (!matches)
            return; // an unlike rule: the page has no consistent set of rules
        // Later rules must lie in the middle third, a narrower range than for the first: 200 to
        // 400 on a page 600 wide.
        if ((referenceHorizontal && verticalWriting && height / 3 < b.y0 && b.y0 < 2 * height / 3) ||
            (!referenceHorizontal && !verticalWriting && width / 3 < b.x0 && b.x0 < 2 * width / 3))
            dividingRules.push_back(b);
    }
    if (!dividingRules.empty())
        layoutMode = 2;
}

// Appends one band more than there are rules, and nothing when there are none. Entries already in
// bands are kept.
void CKOLT_Page::GetRuleBands(std::vector<KOLT_Box>& bands) const {
    const size_t n = dividingRules.size();
    if (n == 0)
        return;
    // Bands follow the rules from left to right (top to bottom in vertical writing), whatever
    // order the rules were found in.
    std::vector<KOLT_Box> rulesInOrder = dividingRules;
    const bool verticalWriting = IsVertical();
    std::stable_sort(rulesInOrder.begin(), rulesInOrder.end(), [&](const KOLT_Box& a, const KOLT_Box& b) {
        return verticalWriting ? a.y0 < b.y0 : a.x0 < b.x0;
    });
    double previousEdge = verticalWriting ? contentBox.y0 : contentBox.x0;
    for (size_t i = 0; i <= n; ++i) {
        // The last band has no rule after it, so it borrows the extent of the last one.
        const KOLT_Box& rule = rulesInOrder[std::min(i, n - 1)];
        KOLT_Box band;
        if (!verticalWriting) {
            band.y0 = rule.y0 - 3.6;
            band.y1 = rule.y1 + 3.6;
            // With a content box from x 50 to 550 and one rule from 298 to 300, the bands run from
            // 46.4 to 300 and from 296.4 to 553.6. Neighbours overlap by the 3.6 margin and share
            // no gap.
            band.x0 = previousEdge - 3.6;
            band.x1 = i < n ? rule.x1 : contentBox.x1 + 3.6;
            previousEdge = band.x1;
        } else {
            band.x0 = rule.x0 - 3.6;
            band.x1 = rule.x1 + 3.6;
            band.y0 = previousEdge - 3.6;
            band.y1 = i < n ? rule.y1 : contentBox.y1 + 3.6;
            previousEdge = band.y1;
        }
        bands.push_back(band);
    }
}

} // namespace KOLT_ANALYZER
