// Which detected tables are tables: the size tests after detection, the last check once the
// cells hold their texts, and handing the graphic segments to or back from the tables. A
// rejected table that is small enough becomes a figure region.
#include <algorithm>
#include <cmath>

#include "kolt_page.h"
#include "tesselin/KOLT_Converter.h"

namespace KOLT_ANALYZER {

namespace {

KOLT_Box Ordered(const CKOLT_Obj& o) {
    return KOLT_Box{std::min(o.x0, o.x1), std::min(o.y0, o.y1), std::max(o.x0, o.x1), std::max(o.y0, o.y1)};
}

bool IsLive(const CKOLT_Table& t) {
    return !t.HasFlag(KOLT_FLAG_TAKEN);
}

// A table of this many cells is a grid whatever its drawing or its text.
constexpr int kManyCells = 200;
// A cell of this many lines holds running text, not a table's entry.
constexpr size_t kRunningTextLines = 5;

// Whether the table is a frame drawn around running text: its cells stand in a single row or
// a single column (a box with a header band, a page divided by a rule) and one of them holds
// lines enough to be a text of its own.
bool FramesRunningText(const CKOLT_Page& page, const CKOLT_Table& T) {
    bool oneColumn = true, longText = false;
    for (int rowId : T.rowIds) {
        const auto row = page.rows.find(rowId);
        if (row == page.rows.end())
            continue;
        oneColumn = oneColumn && row->second->cellIds.size() <= 1;
        for (int cellId : row->second->cellIds) {
            const CKOLT_Cell* c = page.FindCell(cellId);
            longText = longText || (c && c->lines.size() >= kRunningTextLines);
        }
    }
    return longText && (oneColumn || T.RowCount() == 1);
}

} // namespace

void CKOLT_Page::ValidateTables() {
    bool big = false, huge = false, medium = false;
    for (const auto& [key, tp] : tables) {
        if (!IsLive(*tp))
            continue;
        const double w = std::fabs(tp->x1 - tp->x0), h = std::fabs(tp->y1 - tp->y0);
        if (w > 50 && h > 40) {
            big = true;
            if (w > 0.7 * width || h > 0.7 * height) {
                huge = true;
                break;
            }
        } else if (w > 19 && h > 19) {
            medium = true;
        }
    }
    const int cellTotal = CellCount();
    if (cellTotal < 10 || tables.size() > 40 || !big) {
        const size_t before = tables.size();
        RejectTables(false);
        const size_t after = tables.size();
        if ((cellTotal > 9 && after <= 40 && medium) || (before == after && before != 0) ||
            (Options() & KOLT_OPT_ONE_SECTION) || huge) {
            RejectTables(true);
            return;
        }
        ClearTables();
        if (figureBoxes.empty())
            DetectDrawnLineGrid();
        return;
    }
    RejectTables(true);
}

bool CKOLT_Page::RejectTables(bool makeFigureBoxes) {
    std::vector<int> listed;
    const bool tooMany = tables.size() > 40;
    for (auto& [key, tp] : tables) {
        CKOLT_Table& T = *tp;
        if (tooMany) {
            T.flags |= KOLT_FLAG_TAKEN;
            listed.push_back(key);
            continue;
        }
        if (!IsLive(T))
            continue;
        const double w = std::fabs(T.x1 - T.x0), h = std::fabs(T.y1 - T.y0);
        const bool keep = T.HasRegularGrid(*this) && (T.rowIds.empty() || h / T.RowCount() >= 5) &&
                          !(width * 0.125 > w - 10) && !T.IsDrawnFigure(*this);
        if (!keep)
            listed.push_back(key);
    }
    for (int key : listed) {
        auto it = tables.find(key);
        if (it == tables.end())
            continue;
        CKOLT_Table& T = *it->second;
        const double w = std::fabs(T.x1 - T.x0), h = std::fabs(T.y1 - T.y0);
        if (makeFigureBoxes && w < 400 && h < 400)
            AddFigureFromTable(T); // releases the cells
        else
            T.ReleaseCells(*this);
        tables.erase(it);
    }
    if (!figureBoxes.empty()) {
        for (auto it = tables.begin(); it != tables.end();) {
            CKOLT_Table& T = *it->second;
            const KOLT_Box tb = Ordered(T);
            const bool inFigure = IsLive(T) && std::any_of(figureBoxes.begin(), figureBoxes.end(),
                                                           [&](const KOLT_Box& f) { return KOLT_BoxWithin(tb, f, 3.6); });
            if (inFigure) {
                T.ReleaseCells(*this);
                it = tables.erase(it);
            } else {
                ++it;
            }
        }
    }
    return true;
}

void CKOLT_Page::ClearTables() {
    // Ruled cells stay for the boxed-text pass when it runs.
    if (!(Options() & KOLT_OPT_TEXT_BORDERS))
        cells.clear();
    cellKeys.clear();
    tables.clear();
    rows.clear();
}

int CKOLT_Page::FinishTables() {
    std::vector<int> rejected;
    auto dropRejected = [&] {
        for (int key : rejected)
            tables.erase(key);
    };
    for (auto& [key, tp] : tables) {
        CKOLT_Table& T = *tp;
        for (int rowId : T.rowIds) {
            if (!rows.count(rowId)) {
                dropRejected(); // tables already released never stay behind
                return -1;
            }
        }
        T.CountCellText(*this);
        bool reject = false;
        if (T.charCount < 15001) {
            for (int rowId : T.rowIds) {
                for (int cellId : rows[rowId]->cellIds) {
                    const CKOLT_Cell* c = FindCell(cellId);
                    if (c && c->IsTallNarrowBox(height))
                        reject = true;
                }
            }
            if (!reject && !graphics.empty()) {
                const KOLT_GraphicTally g = T.TallyGraphics(*this, 3.6);
                const int d = g.insideOperators + g.outsideOperators;
                const int s = g.insideAxis;
                const double area = std::fabs(T.x1 - T.x0) * std::fabs(T.y1 - T.y0);
                reject = d > 10 && 0.1 * d > s && T.cellCount < kManyCells && T.charCount < std::min(32, 8 * T.cellCount) &&
                         area < 0.5 * std::fabs(width * height);
            }
        } else {
            // So much text is a page of running text in a frame, unless a grid of many cells
            // spreads it (a large table of figures).
            reject = T.cellCount < kManyCells;
        }
        if (T.charCount <= 0 || T.charCount / 2 < T.rotatedChars ||
            (std::fabs(T.y1 - T.y0) > 0.85 * height && std::fabs(T.x1 - T.x0) < 35) || FramesRunningText(*this, T))
            reject = true;
        if (reject) {
            T.ReleaseCells(*this);
            rejected.push_back(key);
        }
    }
    dropRejected();
    return 0;
}

bool CKOLT_Page::MarkTableRuleSegments() {
    if (Options() & KOLT_OPT_TEXT_ONLY)
        return true;
    auto forEachSegment = [](CKOLT_Graphic& g, auto&& f) {
        for (size_t i = 0; i < g.path.path.size(); ++i)
            f(static_cast<int>(i), g.path.path[i]);
    };
    if (!(Options() & KOLT_OPT_TEXT_BORDERS) && tables.empty()) {
        for (auto& entry : graphics) {
            const auto gid = entry.first; // clang 14 cannot capture a structured binding
            forEachSegment(*entry.second, [&](int i, CQXPW_Operator&) { ReleaseSegment(gid, i); });
        }
        return true;
    }
    for (auto& entry : graphics) {
        const auto gid = entry.first;
        CKOLT_Graphic& g = *entry.second;
        const KOLT_Box b = Ordered(g);
        const bool inTable = std::any_of(tables.begin(), tables.end(), [&](const auto& t) {
            return IsLive(*t.second) && t.second->ContainsBox(b);
        });
        if (inTable) {
            forEachSegment(g, [&](int i, CQXPW_Operator& op) {
                if (!(op.pointCount & KOLT_OP_USED_AS_RULE))
                    MarkSegmentUsed(gid, i);
            });
            continue;
        }
        const bool apart = !tables.empty() && std::all_of(tables.begin(), tables.end(), [&](const auto& t) {
            const CKOLT_Table& T = *t.second;
            return IsLive(T) && (T.x0 > b.x1 || T.x1 < b.x0 || T.y0 > b.y1 || T.y1 < b.y0);
        });
        if (apart)
            forEachSegment(g, [&](int i, CQXPW_Operator&) { ReleaseSegment(gid, i); });
    }
    return true;
}

void CKOLT_Page::AddFigureFromTable(CKOLT_Table& table) {
    CKOLT_FigureRegion region;
    region.box = table.GetBox();
    region.kind = KOLT_REGION_FROM_TABLE;
    figureBoxes.push_back(region.box);
    for (int rowId : table.rowIds) {
        auto row = rows.find(rowId);
        if (row == rows.end())
            continue;
        for (int cellId : row->second->cellIds) {
            const CKOLT_Cell* c = FindCell(cellId);
            if (!c)
                continue;
            static constexpr uint32_t sideFlags[KOLT_SIDE_COUNT] = {KOLT_CELL_LEFT, KOLT_CELL_RIGHT, KOLT_CELL_TOP,
                                                                    KOLT_CELL_BOTTOM};
            // A side no drawing made (graphic -1) adds nothing to the figure.
            auto add = [&](int graphicId) {
                if (graphicId >= 0)
                    region.members.push_back({graphicId, KOLT_KIND_GRAPHIC});
            };
            for (int i = 0; i < KOLT_SIDE_COUNT; ++i)
                if (c->HasFlag(sideFlags[i]))
                    add(c->sides[i].graphicId);
            if (c->HasFlag(KOLT_CELL_RIGHT_UP))
                add(c->diagonals[KOLT_DIAG_RIGHT_UP].graphicId);
            if (c->HasFlag(KOLT_CELL_RIGHT_DOWN))
                add(c->diagonals[KOLT_DIAG_RIGHT_DOWN].graphicId);
        }
    }
    table.ReleaseCells(*this);
    figureRegions[nextRegionNumber++] = std::move(region);
}

} // namespace KOLT_ANALYZER
