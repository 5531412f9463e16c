// Boxed text: a ruled cell around exactly one paragraph is a box drawn around the text, not a
// table; the paragraph takes the cell's sides as its borders.
#include <cmath>

#include "kolt_page.h"

namespace KOLT_ANALYZER {

namespace {

// Both side tables are read with the same index when a cell's side becomes a paragraph's border,
// so left, right, top and bottom must stand at the same places in both.
constexpr uint32_t kSideBits[KOLT_SIDE_COUNT] = {KOLT_CELL_LEFT, KOLT_CELL_RIGHT, KOLT_CELL_TOP, KOLT_CELL_BOTTOM};
constexpr uint32_t kParaSideBits[KOLT_PB_COUNT] = {KOLT_PARA_BORDER_LEFT, KOLT_PARA_BORDER_RIGHT,
                                                   KOLT_PARA_BORDER_TOP, KOLT_PARA_BORDER_BOTTOM};
constexpr uint32_t kDiagonalBits[KOLT_DIAG_COUNT] = {KOLT_CELL_RIGHT_UP, KOLT_CELL_RIGHT_DOWN};

} // namespace

// Works in two passes over the cells. The first counts the paragraphs in each cell; the second
// turns a cell with a count of one into boxed text and gives back the segments of the others.
// Cells flagged KOLT_CELL_SKIP are left out of both.
void CKOLT_Page::DetectTextBoxBorders() {
    if (cells.empty() || paraPositions.empty())
        return;

    // Visits the paragraphs inside the box that are written in the flow, in reading position,
    // until visit answers false; a missing paragraph ends the walk.
    auto paragraphsInside = [&](const KOLT_Box& box, auto&& visit) {
        for (const auto& entry : paraPositions) {
            auto found = paragraphs.find(entry.second.paraId);
            if (found == paragraphs.end() || !found->second)
                return;
            CKOLT_Para& para = *found->second;
            if (para.HasFlag(KOLT_PARA_PLACED_ELSEWHERE))
                continue;
            // visit runs only for a paragraph inside the box; one outside is passed over and the
            // walk goes on.
            if (KOLT_BoxWithin(KOLT_NormalizedBox(para.GetBox()), box, 3.6) && !visit(para))
                return;
        }
    };
    auto graphicOf = [&](int graphicId) -> CKOLT_Graphic* {
        auto it = graphics.find(graphicId);
        return it == graphics.end() ? nullptr : it->second.get();
    };

    for (auto& [key, owned] : cells) {
        if (!owned || owned->HasFlag(KOLT_CELL_SKIP))
            continue;
        CKOLT_Cell& cell = *owned;
        cell.paraCount = 0;
        const KOLT_Box box = cell.OrderedBox();
        // A cell narrower than 100 keeps the count 0, so the second pass releases its segments as
        // it does for a cell with several paragraphs.
        if (box.x1 - box.x0 < 100)
            continue;
        paragraphsInside(box, [&](CKOLT_Para& para) {
            const KOLT_Box b = KOLT_NormalizedBox(para.GetBox());
            // A paragraph counts only if it takes up at least a quarter of the cell across its
            // lines: in a cell 40 high, a horizontal one 12 high counts and one 8 high does not.
            // Vertical text is measured by width instead.
            const bool fills = para.vertical ? (box.x1 - box.x0) * 0.25 <= b.x1 - b.x0
                                             : (box.y1 - box.y0) * 0.25 <= b.y1 - b.y0;
            if (fills)
                ++cell.paraCount;
            return true;
        });
    }

    int boxed = 0;
    for (auto& [key, owned] : cells) {
        if (!owned || owned->HasFlag(KOLT_CELL_SKIP))
            continue;
        CKOLT_Cell& cell = *owned;
        if (cell.paraCount != 1) {
            // A table cell after all: its ruling goes back to the figure.
            for (int side = 0; side < KOLT_SIDE_COUNT; ++side) {
                const KOLT_CellSide& s = cell.sides[side];
                // A segment is released only for a side the cell is flagged to have, whose graphic
                // is still on the page and whose operator index is not negative.
                if (cell.HasFlag(kSideBits[side]) && graphicOf(s.graphicId) && s.operatorIndex >= 0)
                    ReleaseSegment(s.graphicId, s.operatorIndex);
            }
            for (int d = 0; d < KOLT_DIAG_COUNT; ++d) {
                const KOLT_CellDiagonal& s = cell.diagonals[d];
                if (cell.HasFlag(kDiagonalBits[d]) && graphicOf(s.graphicId) && s.operatorIndex >= 0)
                    ReleaseSegment(s.graphicId, s.operatorIndex);
            }
            continue;
        }
        cell.flags |= KOLT_CELL_BOXED_TEXT;
        ++boxed;
        paragraphsInside(cell.OrderedBox(), [&](CKOLT_Para& para) {
            for (int side = 0; side < KOLT_SIDE_COUNT; ++side) {
                if (!cell.HasFlag(kSideBits[side]))
                    continue;
                const KOLT_CellSide& s = cell.sides[side];
                CKOLT_Graphic* g = graphicOf(s.graphicId);
                if (!g)
                    continue;
                para.flags |= kParaSideBits[side];
                para.borderRefs[side] = KOLT_SegmentRef{s.graphicId, s.operatorIndex, 0};
                CKOLT_Border& border = para.borders[side];
                border.type = KOLT_BORDER_SINGLE;
                border.width = 1.0;
                // Type and width are fixed; only the colour comes from the drawn line.
                border.color = g->path.state.strokeColor;
                MarkSegmentUsed(s.graphicId, s.operatorIndex);
                g->flags |= KOLT_FLAG_TAKEN;
            }
            for (int d = 0; d < KOLT_DIAG_COUNT; ++d) {
                if (!cell.HasFlag(kDiagonalBits[d]))
                    continue;
                const KOLT_CellDiagonal& s = cell.diagonals[d];
                // Diagonals give the paragraph no border; their segment is marked as used and
                // their graphic as taken, nothing more.
                if (CKOLT_Graphic* g = graphicOf(s.graphicId)) {
                    MarkSegmentUsed(s.graphicId, s.operatorIndex);
                    g->flags |= KOLT_FLAG_TAKEN;
                }
            }
            return false; // only the first paragraph in the box
        });
    }

    // A single table or boxed cell on the page is enough to skip this release.
    if (tables.empty() && boxed == 0) {
        // Neither tables nor boxed text: no segment of the page serves the layout.
        for (auto& [graphicId, g] : graphics)
            if (g)
                for (size_t op = 0; op < g->path.path.size(); ++op)
                    ReleaseSegment(graphicId, static_cast<int>(op));
    }
}

} // namespace KOLT_ANALYZER
