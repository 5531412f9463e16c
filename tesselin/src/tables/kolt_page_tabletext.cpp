// Texts into table cells: every text lying in a table goes to the smallest live cell that
// holds it; rotated texts are only counted against their table. Then every live cell makes
// its own lines and paragraphs of them.
#include <algorithm>
#include <cmath>
#include <map>

#include "kolt_boxgrid.h"
#include "kolt_page.h"
#include "tesselin/KOLT_Converter.h"

namespace KOLT_ANALYZER {

namespace {

constexpr char16_t kDownTriangle = 0x25BC;

using SizeMap = KOLT_PointMap<CKOLT_Cell*>;

// The box a cell takes texts in; false for a cell that takes none (not in a row, taken, or
// covered by a merge).
bool TakingBox(const CKOLT_Cell& cell, KOLT_Box& box) {
    if (!cell.HasFlag(KOLT_CELL_IN_ROW) || cell.HasFlag(KOLT_FLAG_TAKEN))
        return false;
    if (cell.mergeState == KOLT_MERGE_FIRST)
        box = cell.preMergeBox;
    else if (cell.mergeState == KOLT_MERGE_NONE)
        box = cell.OrderedBox();
    else
        return false;
    return true;
}

// The cells that take texts, smallest first (the order of the size map), filed by position.
class TakingCells {
public:
    TakingCells(const CKOLT_Page& page, const SizeMap& sizes) : m_grid(KOLT_Box{0, 0, page.width, page.height}) {
        for (const auto& [size, cell] : sizes) {
            KOLT_Box box;
            if (!TakingBox(*cell, box))
                continue;
            m_grid.Insert(static_cast<int>(m_cells.size()), KOLT_Box{std::min(box.x0, box.x1), std::min(box.y0, box.y1),
                                                                     std::max(box.x0, box.x1), std::max(box.y0, box.y1)});
            m_cells.emplace_back(cell, box);
        }
    }
    bool Empty() const { return m_cells.empty(); }

    // The smallest cell holding inner (a text's box shrunk by g and l on each side), each side
    // allowed to fall short by g or l; null when none does. Such a cell lies within reach of
    // the text's box grown by 2g and 2l, so only the cells there are tried.
    CKOLT_Cell* Holding(const KOLT_Box& tb, const KOLT_Box& inner, double g, double l) const {
        const KOLT_Box reach{std::min(tb.x0, tb.x1) - 2 * g - 1, std::min(tb.y0, tb.y1) - 2 * l - 1,
                             std::max(tb.x0, tb.x1) + 2 * g + 1, std::max(tb.y0, tb.y1) + 2 * l + 1};
        for (int i : m_grid.Near(reach)) {
            const KOLT_Box& cb = m_cells[static_cast<size_t>(i)].second;
            if (cb.x0 - inner.x0 < g && cb.y0 - inner.y0 < l && inner.x1 - cb.x1 < g && inner.y1 - cb.y1 < l)
                return m_cells[static_cast<size_t>(i)].first;
        }
        return nullptr;
    }

private:
    KOLT_BoxGrid m_grid;
    std::vector<std::pair<CKOLT_Cell*, KOLT_Box>> m_cells; // smallest first
};

bool AssignTextToCell(CKOLT_Page& page, CKOLT_Text& T, const SizeMap& sizes, const TakingCells& taking) {
    const KOLT_Box tb = T.GetBox();
    const double g = 0.32 * std::fabs(tb.x1 - tb.x0);
    const double l = 0.32 * std::fabs(tb.y0 - tb.y1);
    const KOLT_Box inner{tb.x0 + g, tb.y0 + l, tb.x1 - g, tb.y1 - l};
    const bool inTable = std::any_of(page.tables.begin(), page.tables.end(),
                                     [&](const auto& t) { return KOLT_BoxWithin(inner, t.second->GetBox(), 3.6); });
    if (!inTable)
        return false;
    if (sizes.empty())
        return true;
    if (CKOLT_Cell* cell = taking.Holding(tb, inner, g, l)) {
        cell->AddText(T.id, T);
        return true;
    }
    return false;
}

} // namespace

void CKOLT_Page::AssignTextsToCells() {
    SizeMap sizes;
    // Where the last cell of each size found its key: keys are never removed, so the next cell
    // of that size goes on from there instead of trying every key its forerunners took.
    struct Grown {
        int tries;
        double w, h;
    };
    std::map<std::pair<double, double>, Grown> grown;
    for (auto& [key, cell] : cells) {
        if (cell->HasFlag(KOLT_FLAG_TAKEN))
            continue;
        const std::pair<double, double> start{std::fabs(cell->x1 - cell->x0), std::fabs(cell->y1 - cell->y0)};
        double w = start.first, h = start.second;
        const bool ordered = std::isfinite(w) && std::isfinite(h);
        int tries = 0;
        if (const auto last = ordered ? grown.find(start) : grown.end(); last != grown.end()) {
            tries = last->second.tries + 1;
            w = last->second.w + 0.1;
            h = last->second.h + 0.1;
        }
        // Equal sizes are told apart by growing the key; a NaN-free key always ends up new.
        for (; tries < 100000 && !sizes.insert(KOLT_Point{w, h}, cell.get()).second; ++tries) {
            w += 0.1;
            h += 0.1;
        }
        if (ordered)
            grown[start] = Grown{tries, w, h};
    }
    const TakingCells taking(*this, sizes);
    const bool verticalPage = IsVertical();
    const bool decorations = (Options() & KOLT_OPT_TEXT_BORDERS) != 0;
    for (auto& [textId, tp] : texts) {
        CKOLT_Text& T = *tp;
        if (!cells.empty() && !tables.empty() && (!verticalPage || !T.vertical)) {
            bool given = false;
            const bool marked = !T.Chars().isEmpty() && T.Chars().charAt(0) == kDownTriangle;
            if (T.rotation == 0 || marked)
                given = AssignTextToCell(*this, T, sizes, taking);
            if (T.rotation != 0 && !given) {
                for (auto& [key, table] : tables) {
                    if (T.RefX() > table->x0 && T.RefX() < table->x1 && T.RefY() > table->y0 && T.RefY() < table->y1) {
                        table->rotatedChars += T.charCount;
                        break;
                    }
                }
            }
        }
        if (decorations && !T.HasFlag(KOLT_TEXT_IN_CELL) && T.charCount != T.spaceCount)
            DetectTextDecorations(T);
    }
}

void CKOLT_Page::BuildCellParagraphs() {
    if (cells.empty() || tables.empty())
        return;
    for (auto& [key, cell] : cells) {
        if (cell->HasFlag(KOLT_FLAG_TAKEN))
            continue;
        cell->GroupTextLines(*this);
        if (!cell->lines.empty())
            cell->BuildParagraphs(*this);
    }
}

} // namespace KOLT_ANALYZER
