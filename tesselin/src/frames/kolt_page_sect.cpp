// The section pass of a page and its column finder: how many columns each band of the page
// has, which frames leave the flow, and whether the page becomes one section or a section per
// column region.
#include <cmath>

#include "kolt_lib.h"
#include "kolt_page.h"

namespace KOLT_ANALYZER {

namespace {

// The column-count step stops after this many passes whatever happens; every pass that
// changes something takes a frame out of the flow or sets one aside, so real pages settle
// long before.
constexpr int kMaxCountPasses = 64;

// Three characters and an extent of 50 along the line direction (x in horizontal writing, y in
// vertical) are the least that pass. AssignColumnCounts asks this of both frames before it lets a
// count of two or more stand.
bool HasEnoughText(const CKOLT_TextFrame& f, bool vertical) {
    return f.charCount > 2 && KOLT_Along(f.GetBox(), vertical).Length() >= 50;
}

} // namespace

// FindColumns runs before the choice is made, and it floats frames and changes column counts on
// the way, so even a relayout page that ends in BuildSectionsFromBlocks sees those effects. An
// empty list, a lone run of one column or more than ten runs leads there too.
bool CKOLT_Page::BuildSections() {
    if (Options() & KOLT_OPT_ONE_SECTION)
        return BuildShapePageSection();
    regions.clear();
    std::vector<int> counts;
    FindColumns(counts);
    const bool relayout = context && context->IsRelayout();
    if (counts.empty() || counts.size() > 10 || (counts.size() == 1 && counts.front() < 2) || relayout)
        return BuildSectionsFromBlocks();
    RebuildRegions();
    return BuildSectionsFromRegions();
}

// Leaves one entry per run of neighbouring frames with equal column counts, so frames counted 1,
// 1, 2, 2, 1 give {1, 2, 1}. The order of steps matters: overlapping frames leave first, the rest
// are counted, regions are built, and only then can set-aside frames be matched against region
// columns.
void CKOLT_Page::FindColumns(std::vector<int>& counts) {
    counts.clear();
    if (framePositions.empty())
        return;
    const bool vertical = IsVertical();
    double reference = 0;
    if (vertical) {
        if (contentBox.x0 > 0 && contentBox.x1 > width / 2)
            reference = contentBox.x0;
    } else if (contentBox.y0 > 0 && contentBox.y1 > height / 2) {
        reference = contentBox.y0;
    }
    // This exit comes before any frame is floated or any region built; the lone 1 sends
    // BuildSections to the block path.
    if (IsSingleStack()) {
        counts.push_back(1);
        return;
    }
    ResolveOverlappingFrames();
    setAsideFrames.clear();
    AssignColumnCounts();
    BuildColumnRegions();

    // Frames set aside find a column span of a region they lie in, or leave the flow.
    for (int frameId : setAsideFrames) {
        CKOLT_TextFrame* F = FindFrame(frameId);
        if (!F || F->IsFloating())
            continue;
        const KOLT_Box f = KOLT_NormalizedBox(F->GetBox());
        const KOLT_Span along = KOLT_Along(f, vertical);
        bool placed = false;
        for (const auto& [index, region] : regions) {
            if (!KOLT_BoxWithin(f, KOLT_NormalizedBox(region.box), 3.6))
                continue;
            const std::vector<double>& e = region.columnEdges;
            // Edges come in pairs, the start and end of one column. With {50, 290, 310, 550} a
            // frame from 320 to 540 fits the second pair, while one from 200 to 400 straddles the
            // gap, fits neither, and floats unless another region takes it.
            for (size_t i = 0; i + 1 < e.size(); i += 2) {
                if (e[i] < along.lo && e[i + 1] > along.hi) {
                    F->columnCount = region.columnCount;
                    placed = true;
                    break;
                }
            }
            if (placed)
                break;
        }
        if (!placed)
            MakeFloating(F);
    }

    std::vector<double> edges;
    CollectColumnRuns(counts, edges);

    // With two or three runs, a multi-column run must end more than 16 past the previous run's
    // edge, or past the content top for the first. If a one-column run has its edge at 125 and the
    // two-column run after it ends at 133, its edge is 138; 13 is too little, and the cleared list
    // sends the page to the block path.
    if (!vertical && (counts.size() == 2 || counts.size() == 3)) {
        bool stands = false;
        for (size_t i = 0; i < counts.size() && !stands; ++i) {
            if (counts[i] > 1 && std::fabs(edges[i] - reference) > 16)
                stands = true;
            else
                reference = edges[i];
        }
        if (!stands)
            counts.clear();
    }
}

// Compares each pair of extents across the flow, y in horizontal writing, so two frames side by
// side make it false. No frames, or just one, give true.
bool CKOLT_Page::IsSingleStack() const {
    const bool vertical = IsVertical();
    std::vector<KOLT_Span> extents;
    for (const auto& [key, frameId] : framePositions)
        if (const CKOLT_TextFrame* f = FindFrame(frameId))
            extents.push_back(KOLT_Across(f->GetBox(), vertical));
    for (size_t a = 0; a < extents.size(); ++a)
        for (size_t b = a + 1; b < extents.size(); ++b)
            if (KOLT_ShrunkOverlap(extents[a], extents[b]))
                return false;
    return true;
}

// Of two overlapping frames the one with fewer characters floats, and A does on a tie. A floated A
// ends its inner loop, and a floated B is passed over when its own turn comes. Frames of different
// writing direction are not compared here; AssignColumnCounts floats those that differ from the
// page.
void CKOLT_Page::ResolveOverlappingFrames() {
    const KOLT_FrameOrder order = FrameOrder();
    for (size_t ai = 0; ai < order.size(); ++ai) {
        CKOLT_TextFrame* A = FindFrame(order[ai].id);
        if (!A || A->IsFloating())
            continue;
        for (size_t bi = ai + 1; bi < order.size() && !A->IsFloating(); ++bi) {
            CKOLT_TextFrame* B = FindFrame(order[bi].id);
            if (!B || B->IsFloating() || B->vertical != A->vertical)
                continue;
            const KOLT_Box a = KOLT_NormalizedBox(A->GetBox());
            const KOLT_Box b = KOLT_NormalizedBox(B->GetBox());
            bool overlap = false;
            if (A->vertical) {
                if (b.x1 - 2 < a.x0)
                    break;
                overlap = (b.y0 + 2 < a.y1 && a.y1 < b.y1 - 2) || (a.y0 < b.y1 - 2 && b.y1 + 2 < a.y1);
            } else {
                // Leaving the loop at the first B clear of A relies on FrameOrder: frames after B
                // must not lie nearer to A than B does.
                if (a.y1 < b.y0 + 2)
                    break;
                overlap = (b.x0 + 2 < a.x1 && a.x1 < b.x1 - 2) || (a.x0 < b.x1 - 2 && b.x1 + 2 < a.x1);
            }
            if (overlap)
                MakeFloating(B->charCount < A->charCount ? B : A);
        }
    }
}

bool CKOLT_Page::AssignColumnCounts() {
    const KOLT_FrameOrder order = FrameOrder();
    const bool vertical = IsVertical();
    std::vector<KOLT_Box> bands;
    GetRuleBands(bands);
    KOLT_Box content = KOLT_NormalizedBox(contentBox);
    for (double* v : {&content.x0, &content.y0, &content.x1, &content.y1})
        *v = std::max(*v, 0.1);

    auto onePass = [&]() -> bool {
        bool changed = false;
        for (size_t fi = 0; fi < order.size(); ++fi) {
            CKOLT_TextFrame* F = FindFrame(order[fi].id);
            if (!F || F->IsFloating())
                continue;
            if (vertical && F->kind == KOLT_FRAME_TABLE) {
                MakeFloating(F);
                continue;
            }
            if ((F->vertical != 0) != vertical) {
                MakeFloating(F);
                changed = true;
                continue;
            }
            if (setAsideFrames.count(F->id))
                continue;
            if (!bands.empty() && ReachesRuleBands(vertical, F->GetBox(), bands)) {
                F->columnCount = std::max(static_cast<int>(bands.size()), 1);
                continue;
            }
            int n = 1;
            const size_t gi = CountColumnsFrom(order, fi, n);
            CKOLT_TextFrame* G = gi < order.size() ? FindFrame(order[gi].id) : nullptr;
            if (!G || G->IsFloating())
                continue;
            // A count of two or more needs enough text on both sides. If F has it, G is the weak
            // one and floats; if F lacks it, F floats, whatever G holds.
            if (n >= 2 && !(HasEnoughText(*F, vertical) && HasEnoughText(*G, vertical))) {
                MakeFloating(HasEnoughText(*F, vertical) ? G : F);
                changed = true;
                continue;
            }
            if (n >= 11) {
                MakeFloating(F);
                changed = true;
                continue;
            }
            // True means that a frame was newly set aside, which ends the pass at once. Otherwise
            // n may have been raised to G's count, so it is stored only after this call.
            if (ReconcileColumnCounts(*F, *G, n, content))
                return true;
            F->columnCount = std::max(n, 1);
        }
        return changed;
    };

    for (int pass = 1; pass <= kMaxCountPasses; ++pass) {
        if (onePass()) {
            if (pass == kMaxCountPasses)
                break; // keep what the last pass found
            // Counts go back to 1 before the next pass because they were found with a frame that
            // has since left or been set aside. The floating state and setAsideFrames carry over,
            // so that frame is not counted again.
            for (const KOLT_FrameRef& ref : order)
                if (CKOLT_TextFrame* f = FindFrame(ref.id))
                    f->columnCount = 1;
            continue;
        }
        // A first pass without changes is not enough. The second one keeps its counts, so
        // ReconcileColumnCounts can compare F with counts already given to frames later in the
        // order.
        if (pass >= 2)
            break;
    }
    return true;
}

// Settles a difference between F's new count n and the count w that G already holds. Returns true
// only when a frame is newly set aside; an adopted count returns false and lets the pass go on.
bool CKOLT_Page::ReconcileColumnCounts(CKOLT_TextFrame& F, CKOLT_TextFrame& G, int& n, const KOLT_Box& content) {
    const bool vertical = IsVertical();
    const int w = G.columnCount;
    const double fExtent = KOLT_Along(F.GetBox(), vertical).Length();
    const double gExtent = KOLT_Along(G.GetBox(), vertical).Length();
    const double contentExtent = KOLT_Along(content, vertical).Length();
    if (n < w) {
        if (n < 2)
            return false;
        // With a content extent of 480, n = 2 and w = 3, an F of 150 is narrower than 480 / 3 =
        // 160 and takes the count 3. An F of 230 beside a G of 150 cannot be such a column and is
        // set aside.
        if (fExtent < contentExtent / w || std::fabs(gExtent - fExtent) < 3.6) {
            n = w;
            return false;
        }
        return setAsideFrames.insert(F.id).second;
    }
    if (n > w && w >= 2) {
        if (contentExtent / n > gExtent || std::fabs(gExtent - fExtent) < 3.6) {
            G.columnCount = n;
            return false;
        }
        if (setAsideFrames.count(F.id) || F.charCount >= G.charCount)
            return setAsideFrames.insert(G.id).second;
        setAsideFrames.insert(F.id);
        return true;
    }
    return false;
}

bool CKOLT_Page::ReachesRuleBands(bool vertical, const KOLT_Box& frame, const std::vector<KOLT_Box>& bands) {
    for (const KOLT_Box& band : bands) {
        if (!vertical && band.y0 <= (frame.y0 + frame.y1) / 2)
            return true;
        if (vertical && band.x1 >= (frame.x0 + frame.x1) / 2)
            return true;
    }
    return false;
}

// Equal neighbours in framePositions order share a run, whose edge is its far side plus 5: the
// bottom in horizontal writing, the left side in vertical. FindColumns measures the height of runs
// by these edges.
void CKOLT_Page::CollectColumnRuns(std::vector<int>& counts, std::vector<double>& edges) const {
    counts.clear();
    edges.clear();
    const bool vertical = IsVertical();
    for (const auto& [key, frameId] : framePositions) {
        const CKOLT_TextFrame* f = FindFrame(frameId);
        if (!f || f->IsFloating())
            continue;
        const KOLT_Box b = KOLT_NormalizedBox(f->GetBox());
        if (counts.empty() || counts.back() != f->columnCount) {
            counts.push_back(f->columnCount);
            edges.push_back(vertical ? b.x0 - 5 : b.y1 + 5);
        } else if (!vertical && edges.back() < b.y1) {
            edges.back() = b.y1 + 5;
        } else if (vertical && edges.back() > b.x0) {
            edges.back() = b.x0 - 5;
        }
    }
}

} // namespace KOLT_ANALYZER
