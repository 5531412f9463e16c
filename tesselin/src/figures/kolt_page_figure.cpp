// Figure grouping: runs of consecutive drawing graphics become figure regions, kept away from
// tables; small tables inside a figure are given up; the regions take in the texts, graphics
// and images that belong to them and merge when they touch.
#include <algorithm>
#include <cmath>

#include "kolt_figure.h"
#include "kolt_page.h"
#include "tesselin/KOLT_Converter.h"

namespace KOLT_ANALYZER {

namespace {

bool IsLiveTable(const std::unique_ptr<CKOLT_Table>& t) {
    return t && !t->HasFlag(KOLT_FLAG_TAKEN);
}

bool AllOperatorsAre(const CQXPW_Graphic& g, std::initializer_list<int> kinds) {
    return std::all_of(g.path.begin(), g.path.end(), [&](const CQXPW_Operator& op) {
        return std::find(kinds.begin(), kinds.end(), op.kind) != kinds.end();
    });
}

// Whether b lies more than 50 pt away from the run box in some direction.
bool FarFrom(const KOLT_Box& b, const KOLT_Box& run) {
    return b.y0 > run.y1 + 50 || b.x0 > run.x1 + 50 || b.y1 < run.y0 - 50 || b.x1 < run.x0 - 50;
}

// Whether two boxes sit side by side: top or bottom level, and one's right edge near the
// other's left edge (either way round).
bool SideBySide(const KOLT_Box& a, const KOLT_Box& b) {
    const bool level = std::fabs(a.y0 - b.y0) < 3.6 || std::fabs(a.y1 - b.y1) < 3.6;
    return level && (std::fabs(a.x1 - b.x0) < 30 || std::fabs(a.x0 - b.x1) < 30);
}

} // namespace

void CKOLT_Page::ClearFigureRegions() {
    figureRegions.clear();
    nextRegionNumber = 0;
    figureBoxes.clear();
    placedImages.clear();
}

bool CKOLT_Page::FindGraphicRun(KOLT_OwnedMap<CKOLT_Graphic>::iterator& start,
                                KOLT_OwnedMap<CKOLT_Graphic>::iterator& end, bool& manyTexts, bool& isolated) {
    manyTexts = isolated = false;
    end = graphics.end();
    if (start == graphics.end() || !start->second)
        return false;
    const int options = Options();
    int a = start->second->serial; // content order of the last graphic taken (or of the start)
    int n = 0;                     // operators taken
    int t = 0;                     // texts met in the gaps
    KOLT_Box run;
    for (auto it = start; it != graphics.end(); ++it) {
        CKOLT_Graphic* G = it->second.get();
        if (!G)
            return false;
        const KOLT_Box b = KOLT_NormalizedBox(G->GetBox());
        const double w = b.x1 - b.x0, h = b.y1 - b.y0;
        auto stopBefore = [&] {
            end = it;
            return true;
        };
        if (!G->IsDrawnContent(options) || G->HasFlag(KOLT_GRAPHIC_IN_FIGURE | KOLT_FLAG_TAKEN)) {
            if (n > 0 && stopBefore())
                break;
            // Nothing taken yet: the run starts further on.
            start = std::next(it);
            a = G->serial;
            continue;
        }
        if (n == 0) {
            start = it;
            a = G->serial;
        }
        const bool rectFill = G->path.paintType > 12 && G->path.path.size() >= 2 &&
                              AllOperatorsAre(G->path, {QXPW_OpRectangle, QXPW_OpMoveTo});
        if (!G->GetSubpathBoxes(b) || rectFill) {
            // A curved shape or a set of filled boxes stands apart from what is around it.
            isolated = true;
            if (it == start) {
                n += static_cast<int>(G->path.path.size());
                end = std::next(it);
            } else {
                end = it;
            }
            break;
        }
        const int p = G->path.paintType;
        const bool boxPaint = p == 9 || p == 10 || p == 13 || p == 15 || p == 16 || p == 19;
        if (AllOperatorsAre(G->path, {QXPW_OpRectangle}) && boxPaint && G->path.clips.empty() &&
            (h > 0.6 * height || w > 0.6 * width) && stopBefore())
            break;
        const int o = G->serial;
        if (o - a == 2) {
            if ((w >= 220 || h >= 220) && stopBefore())
                break;
            auto next = serialIndex.find(o + 1);
            if (next != serialIndex.end() && next->second && next->second->kind == KOLT_KIND_TEXT)
                ++t;
        } else if (o - a > 2 && stopBefore()) {
            break;
        }
        G->CountSegments(1);
        const bool far = n > 0 && FarFrom(b, run);
        const double rw = run.x1 - run.x0, rh = run.y1 - run.y0;
        if (far && (((w > 50 && h > 50) || o == a) || (rw > 10 && rh > 10)) && stopBefore())
            break;
        if (n > 80 && rh > 7 && rh < 16 && far && stopBefore())
            break;
        if (n > 0 && ((w > 5 && h > 5 && rh > 0.6 * height && rw > 0.6 * width && (w < 0.3 * rw || h < 0.3 * rh)) || (rw > 5 && rh > 5 && h > 0.6 * height && w > 0.6 * width && (rw < 0.3 * w || rh < 0.3 * h))) &&
            stopBefore())
            break;
        run = n == 0 ? b : KOLT_BoxUnion(run, b);
        n += static_cast<int>(G->path.path.size());
        a = o;
    }
    manyTexts = t >= 11;
    return n > 0;
}

bool CKOLT_Page::CheckTableBand(const KOLT_Box& box, KOLT_Box& band) const {
    band = KOLT_Box{};
    std::vector<const CKOLT_Table*> live;
    for (const auto& [key, t] : tables)
        if (IsLiveTable(t))
            live.push_back(t.get());
    if (live.empty())
        return false;
    for (const CKOLT_Table* T : live) {
        const KOLT_Box tb = KOLT_NormalizedBox(T->GetBox());
        if (T->ContainsBox(box) || (tb.x1 - tb.x0 > 0.8 * width && tb.y1 - tb.y0 > 0.8 * height))
            return true;
    }
    band = KOLT_NormalizedBox(live.front()->GetBox());
    for (size_t i = 1; i < live.size(); ++i) {
        const KOLT_Box P = KOLT_NormalizedBox(live[i - 1]->GetBox());
        const KOLT_Box T = KOLT_NormalizedBox(live[i]->GetBox());
        if (SideBySide(band, T))
            band = KOLT_BoxUnion(band, T);
        else if (SideBySide(P, T))
            band = KOLT_BoxUnion(P, T);
        if (std::fabs(band.y1 - T.y0) < 3.6 && (std::fabs(band.x0 - T.x0) < 30 || std::fabs(band.x1 - T.x1) < 30))
            band = KOLT_BoxUnion(band, T);
    }
    return false;
}

void CKOLT_Page::GroupFigures() {
    const int options = Options();
    placedImages.clear();

    // 1. Runs of drawing graphics become regions, unless they hold or lie in tables.
    for (auto it = graphics.begin(); it != graphics.end();) {
        if (!it->second || it->second->HasFlag(KOLT_GRAPHIC_IN_FIGURE)) {
            ++it;
            continue;
        }
        auto start = it, end = graphics.end();
        bool manyTexts = false, isolated = false;
        const bool found = FindGraphicRun(start, end, manyTexts, isolated);
        // The walk goes on after the run, or after the graphic the search stopped at: graphics
        // it passed over (rule lines, white boxes) are not looked at again, so that a page of
        // many of them takes one walk. It always moves forward.
        auto next = start == graphics.end() ? start : std::next(start);
        if (found)
            next = end;
        if (next != graphics.end() && next->first <= it->first)
            next = std::next(it);
        if (found) {
            KOLT_Box group;
            bool any = false;
            std::vector<KOLT_RegionMember> members;
            for (auto g = start; g != end; ++g) {
                CKOLT_Graphic* G = g->second.get();
                if (!G || G->HasFlag(KOLT_GRAPHIC_IN_FIGURE | KOLT_FLAG_TAKEN))
                    continue;
                members.push_back({G->id, KOLT_KIND_GRAPHIC});
                const KOLT_Box b = KOLT_NormalizedBox(G->GetBox());
                const bool speck = !G->path.path.empty() && G->path.path.front().kind == QXPW_OpRectangle &&
                                   b.x1 - b.x0 <= 1 && b.y1 - b.y0 <= 1;
                if (!G->IsDrawnContent(options) || speck)
                    continue;
                group = any ? KOLT_BoxUnion(group, b) : b;
                any = true;
            }
            KOLT_Box band;
            bool keep = any && !members.empty() && !CheckTableBand(group, band);
            for (const auto& [key, t] : tables)
                if (keep && IsLiveTable(t) && KOLT_BoxWithin(KOLT_NormalizedBox(t->GetBox()), group, 3.6))
                    keep = false;
            if (keep && band.x1 > 0 &&
                (KOLT_BoxWithin(group, band, 3.6) ||
                 (band.x1 - band.x0 > 0.8 * width && band.y1 - band.y0 > 0.6 * height)))
                keep = false;
            if (keep) {
                for (const KOLT_RegionMember& m : members)
                    graphics[m.id]->flags |= KOLT_GRAPHIC_IN_FIGURE;
                CKOLT_FigureRegion region;
                region.box = group;
                region.kind = KOLT_REGION_GRAPHICS;
                region.members = std::move(members);
                region.manyTexts = manyTexts;
                region.isolated = isolated;
                figureRegions[nextRegionNumber++] = std::move(region);
            }
        }
        it = next;
    }

    // 2. A small table inside a small figure is part of the drawing.
    std::vector<int> dropped;
    for (const auto& [number, R] : figureRegions) {
        if (!R.IsSmall())
            continue;
        for (const auto& [key, T] : tables) {
            if (!IsLiveTable(T) || std::find(dropped.begin(), dropped.end(), key) != dropped.end())
                continue;
            const KOLT_Box tb = KOLT_NormalizedBox(T->GetBox());
            const KOLT_Box u = KOLT_BoxUnion(tb, R.box);
            const double tw = tb.x1 - tb.x0, th = tb.y1 - tb.y0;
            if ((R.Width() + tw) * 0.7 > u.x1 - u.x0 && u.y1 - u.y0 < (R.Height() + th) * 0.7 && T->cellCount < 20 &&
                tw * th * 1.1 < R.Width() * R.Height()) {
                T->ReleaseCells(*this);
                dropped.push_back(key);
            }
        }
    }
    for (int key : dropped)
        tables.erase(key);

    const bool markTexts = !(options & (KOLT_OPT_TEXT_ONLY | KOLT_OPT_NO_TEXT_IN_FIGURES));
    // 3.
    if (markTexts)
        MarkTextsInSmallRegions();
    // 4. Touching regions become one; each merge can bring others within reach.
    MergeRegions(true);
    for (size_t before = 0; figureRegions.size() >= 2 && figureRegions.size() != before;) {
        before = figureRegions.size();
        MergeRegions(false);
    }
    // 5.
    if (tables.empty())
        ExtendRegionsByGraphics(true);
    // 6.
    if (markTexts)
        MarkTextsInSmallRegions();
    // 7.
    AttachImagesToRegions();
    // 8.
    if (tables.empty())
        ExtendRegionsByGraphics(false);
}

} // namespace KOLT_ANALYZER
