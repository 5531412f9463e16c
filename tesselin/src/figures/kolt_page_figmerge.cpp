// Figure regions grow: touching regions merge, graphics beside or inside a region join it,
// and images inside a region are taken into it.
#include <algorithm>
#include <cmath>
#include <set>

#include "kolt_page.h"

namespace KOLT_ANALYZER {

namespace {

// The gap between two extents, 0 when they overlap.
double Gap(double a0, double a1, double b0, double b1) {
    return std::max({0.0, b0 - a1, a0 - b1});
}

// Either the gap across or the gap down must be under 10 pt while the other stays under 30: boxes
// 8 pt apart across and 25 down are near, boxes 12 pt apart both ways are not.
bool Near(const KOLT_Box& a, const KOLT_Box& b) {
    const double dx = Gap(a.x0, a.x1, b.x0, b.x1);
    const double dy = Gap(a.y0, a.y1, b.y0, b.y1);
    return (dx < 3.6 && dy < 3.6) || (dx < 10 && dy < 30) || (dx < 30 && dy < 10);
}

// Whether two extents overlap: together at least as long as their union, less 3.6 pt.
bool Overlap(double a0, double a1, double b0, double b1) {
    // The slack lets a small gap pass as overlap: 0..10 and 13..20 have lengths 10 + 7 = 17
    // against 20 - 3.6 = 16.4.
    return (a1 - a0) + (b1 - b0) >= std::max(a1, b1) - std::min(a0, b0) - 3.6;
}

int MarkedOperators(const CKOLT_Graphic& g) {
    return static_cast<int>(std::count_if(g.path.path.begin(), g.path.path.end(),
                                          [](const CQXPW_Operator& op) { return op.pointCount >= 256; }));
}

// Empties the map and hands the regions over in ascending number order. The caller must reset
// nextRegionNumber and put back what it keeps.
std::vector<CKOLT_FigureRegion> TakeRegions(std::map<int, CKOLT_FigureRegion>& map) {
    std::vector<CKOLT_FigureRegion> out;
    out.reserve(map.size());
    for (auto& [number, region] : map)
        out.push_back(std::move(region));
    map.clear();
    return out;
}

} // namespace

void CKOLT_Page::MergeRegions(bool first) {
    if (figureRegions.size() < 2)
        return;
    std::vector<CKOLT_FigureRegion> regions = TakeRegions(figureRegions);
    std::vector<bool> taken(regions.size(), false);
    nextRegionNumber = 0;
    for (size_t i = 0; i < regions.size(); ++i) {
        if (taken[i])
            continue;
        taken[i] = true;
        CKOLT_FigureRegion R = std::move(regions[i]);
        // Regions left without members go, except in the first merge.
        if (!first && R.members.empty())
            continue;
        // R.box grows during this scan, but regions already passed are not tried again. With
        // extents across of 0..10, 45..60 and 15..40 at one height, the first takes the third and
        // only then comes within reach of the second, so GroupFigures repeats the pass until the
        // count stays the same.
        for (size_t j = i + 1; j < regions.size(); ++j) {
            CKOLT_FigureRegion& S = regions[j];
            if (taken[j] || (!first && S.members.empty()) || !Near(R.box, S.box))
                continue;
            // Only box and members are joined; kind, manyTexts and isolated stay those of the
            // lower-numbered region.
            R.box = KOLT_BoxUnion(R.box, S.box);
            R.members.insert(R.members.end(), S.members.begin(), S.members.end());
            taken[j] = true;
        }
        figureRegions[nextRegionNumber++] = std::move(R);
    }
}

void CKOLT_Page::ExtendRegionsByGraphics(bool widen) {
    std::vector<CKOLT_FigureRegion> regions = TakeRegions(figureRegions);
    nextRegionNumber = 0;
    const KOLT_Box page{-1, -1, width + 1, height + 1};
    for (CKOLT_FigureRegion& R : regions) {
        std::set<KOLT_RegionMember> members(R.members.begin(), R.members.end());
        // Decided once, before the region grows. Such a region takes no graphics here but still
        // goes back into the map.
        const bool pageSized = R.Height() > 0.6 * height && R.Width() > 0.6 * width && R.MemberCount() <= 9;
        for (auto& [id, graphic] : graphics) {
            CKOLT_Graphic* G = graphic.get();
            if (pageSized || !G || G->HasFlag(KOLT_FLAG_TAKEN | KOLT_GRAPHIC_IN_FIGURE))
                continue;
            // Graphics that mostly serve as ruled lines or borders stay out.
            const int marked = MarkedOperators(*G);
            // The cast keeps the subtraction signed for an empty path. Asking for at least one
            // marked operator matters for short paths, where the half rounds to 0: with seven
            // operators, three marked ones exclude the graphic.
            if (marked >= 1 && marked >= (static_cast<int>(G->path.path.size()) - 1) / 2)
                continue;
            const KOLT_Box b = KOLT_NormalizedBox(G->GetBox());
            const double w = b.x1 - b.x0, h = b.y1 - b.y0;
            if ((h >= 0.6 * height && w >= 0.6 * width) || !KOLT_BoxWithin(b, page, 0))
                continue;
            const bool inside = KOLT_BoxWithin(b, R.box, 3.6);
            // One box's y1 must also fall strictly inside the other's height, so the 3.6 pt slack
            // helps only across. For a region at 100..200, a graphic at 150..250 qualifies, one at
            // 202..230 does not.
            const bool beside = Overlap(b.x0, b.x1, R.box.x0, R.box.x1) && Overlap(b.y0, b.y1, R.box.y0, R.box.y1) &&
                                ((R.box.y1 > b.y0 && R.box.y1 < b.y1) || (b.y1 > R.box.y0 && b.y1 < R.box.y1));
            if (!inside && !beside)
                continue;
            // The flag keeps later regions, and the second call from GroupFigures, from taking the
            // graphic again.
            G->flags |= KOLT_GRAPHIC_IN_FIGURE;
            members.insert({G->id, KOLT_KIND_GRAPHIC});
            R.box = KOLT_BoxUnion(R.box, b);
        }
        R.members.assign(members.begin(), members.end());
        // GroupFigures widens only in its first call, so the margins are not added twice, and
        // marks texts afterwards against the wider box.
        if (widen && (R.kind == KOLT_REGION_FROM_TABLE || R.manyTexts)) {
            // Labels around such a figure belong to it.
            R.box.x0 = std::max(R.box.x0 - 25, 0.0);
            R.box.x1 = std::min(R.box.x1 + 25, width - 2);
            R.box.y0 = std::max(R.box.y0 - 5, 0.0);
            R.box.y1 = std::min(R.box.y1 + 5, height - 2);
        }
        figureRegions[nextRegionNumber++] = std::move(R);
    }
}

void CKOLT_Page::AttachImagesToRegions() {
    for (auto& [id, image] : images) {
        CKOLT_Image* I = image.get();
        if (!I || placedImages.count(I->id))
            continue;
        // The image's own size: its box divided by the cosine of its turn.
        const double n = std::hypot(I->a, I->b);
        double c = n > 0 ? I->a / n : 0;
        // Turns of up to about 5.7 degrees count as none, so the box size is used as it is.
        if (std::fabs(c) > 0.995)
            c = c > 0 ? 1 : -1;
        const KOLT_Box box = KOLT_NormalizedBox(I->GetBox());
        double w = box.x1 - box.x0, h = box.y1 - box.y0;
        if (c != 0) {
            w /= std::fabs(c);
            h /= std::fabs(c);
        }
        if (w < 0.1 || h < 0.1 || (h > 0.5 * height && w > 0.5 * width))
            continue;
        for (auto& [number, R] : figureRegions) {
            const bool counts = R.Width() >= 3.6 && R.Height() >= 3.6 && R.Width() <= width && R.Height() <= height &&
                                (KOLT_BoxWithin(box, R.box, 3.6) || KOLT_BoxWithin(R.box, box, 3.6));
            if (!counts)
                continue;
            // The mark is set even when the region has too few members to take the image; the
            // search then goes on to later regions.
            I->flags |= KOLT_IMAGE_TOUCHES_FIGURE;
            if (R.MemberCount() >= 4 && I->imageKind < 2) {
                placedImages.insert(I->id);
                // The region's box stays unchanged even if the image encloses it.
                // ExportRegionFigure counts an image member as visible content, so a region of
                // white fills is then still exported.
                R.members.push_back({I->id, KOLT_KIND_IMAGE});
                break;
            }
        }
    }
}

} // namespace KOLT_ANALYZER
