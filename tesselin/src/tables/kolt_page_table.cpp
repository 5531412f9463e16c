// Table detection: the ruled cells of the page are cut into rows and the rows gathered into
// tables, in three passes around the cell-grid steps that complete the grids.
#include <algorithm>
#include <cmath>

#include "kolt_error.h"
#include "tesselin/KOLT_Converter.h"
#include "kolt_page.h"

namespace KOLT_ANALYZER {

namespace {

double FullOrBottom(const CKOLT_Row& r) {
    return r.FullOrBottom();
}

// Whether row N goes on the table (box T) after its current row C; may move C's bottom up to
// N's when C reaches far below it.
bool RowContinuesTable(const KOLT_Box& T, CKOLT_Row& C, const CKOLT_Row& N, int pass, double t) {
    // Pass 1 lets N be narrower than the table and only limits how far it may stick out: by t on
    // the left and by about 3 + t on the right. The later passes want both edges within t of the
    // table's.
    if (pass == 1) {
        if (!(KOLT_LessEqualWithin(N.y0, T.y1, 3) && KOLT_LessEqualWithin(N.x1 - 3 - t, T.x1, 0) &&
              N.x0 >= T.x0 - t && KOLT_LessEqualWithin(N.y0, C.y1, 3) && N.y0 < T.y1 + 3))
            return false;
        if (C.y1 - N.y1 < 3)
            return true;
        // Reached when C ends 3 or more below N. With C down to 200 and N down to 150, C keeps 200
        // in fullBottom and its y1 becomes 150, provided C starts at the table's left edge and N
        // ends at its right edge.
        if (std::fabs(T.x0 - C.x0) < t && std::fabs(T.x1 - N.x1) < t) {
            C.fullBottom = C.y1;
            C.y1 = N.y1;
            return true;
        }
        return false;
    }
    // Only the last pass asks for equal cell counts, so there a row with a different number of
    // cells than its predecessor ends up outside this table.
    if (pass == 3 && C.cellIds.size() != N.cellIds.size())
        return false;
    return KOLT_LessEqualWithin(N.y0, T.y1, 3) && KOLT_LessEqualWithin(N.y0, C.y1, 3) && N.y0 < T.y1 + 3 &&
           std::fabs(T.x1 - N.x1) < t && std::fabs(T.x0 - N.x0) < t;
}

} // namespace

// Gives the cells gapless numbers from 0 in map order and files each number's key in cellKeys.
// Rows store these numbers, not keys, so rows built before a renumbering must be dropped. Clearing
// KOLT_CELL_IN_ROW lets the next BuildRows start afresh.
void CKOLT_Page::NumberCells() {
    cellKeys.clear();
    int n = 0;
    for (auto& [key, cell] : cells) {
        cell->flags &= ~KOLT_CELL_IN_ROW;
        cell->id = n;
        cellKeys[n] = key;
        ++n;
    }
}

// Leaves the cells in place, so the next pass can number them again and group them differently.
void CKOLT_Page::DropTables() {
    cellKeys.clear();
    rows.clear();
    tables.clear();
}

void CKOLT_Page::DropCellsAndTables() {
    DropTables();
    cells.clear();
}

namespace {

// A rule at an undefined place bounds no cell; left among the others it would upset the
// ordering and merging of the real rules beside it.
void DropUnplaceableRules(KOLT_RuleLineSet& set) {
    for (auto it = set.begin(); it != set.end();) {
        if (std::isfinite(it->position) && std::isfinite(it->start) && std::isfinite(it->end))
            ++it;
        else
            it = set.erase(it);
    }
}

} // namespace

// Works on the rules first, then builds tables four times; w serves as the tolerance t throughout.
// Only the tables of the last build remain, since each earlier set is dropped once it has served
// to correct the cells. The results of BuildTables are not looked at, and the return value is
// always true.
bool CKOLT_Page::DetectTables(double w) {
    DropUnplaceableRules(rules.vertical);
    DropUnplaceableRules(rules.horizontal);
    MergeVerticalRuleLines();
    AlignVerticalRuleLines();
    MergeHorizontalRuleLines();
    AlignHorizontalRuleLines();

    auto numberWithDiagonals = [&] {
        NumberCells();
        for (auto& [key, cell] : cells)
            cell->DetectDiagonalBorders(*this);
    };

    DetectCellGrid(w);
    NumberCells();
    if (!cells.empty())
        BuildTables(1, w);
    // The first grid is a trial. If it yields tables, its cells give up their border lines and the
    // low state bits of the rules are cleared (two on vertical rules, one on horizontal ones)
    // before the grid is detected again from the same rules.
    if (!tables.empty()) {
        for (auto& [key, cell] : cells)
            cell->ReleaseBorderLines(*this);
        for (KOLT_RuleLine& l : rules.vertical)
            l.stateFlags &= ~3;
        for (KOLT_RuleLine& l : rules.horizontal)
            l.stateFlags &= ~1;
    }
    DropCellsAndTables();

    DetectCellGrid(w);
    numberWithDiagonals();
    if (!cells.empty())
        BuildTables(1, w);
    if (!tables.empty())
        RebuildTableCells(w);

    // The rows must go before the cells are renumbered, and also because BuildTables looks its
    // rows up by ids counted from 0.
    DropTables();
    numberWithDiagonals();
    if (!cells.empty()) {
        BuildTables(2, w);
        SplitCellsAtRowLines(w);
        FillCellGaps(w);
    }

    DropTables();
    numberWithDiagonals();
    if (!cells.empty())
        BuildTables(3, w);
    return true;
}

// Searches from the newest row back and returns the first that spans the cell's width, give or
// take 3.6. Heights are not compared here, so callers test the row's bottom themselves. The row
// stays owned by the rows map; null means that no row is wide enough.
CKOLT_Row* CKOLT_Page::FindRowAbove(const CKOLT_Cell& cell) const {
    const double cx0 = std::min(cell.x0, cell.x1), cx1 = std::max(cell.x0, cell.x1);
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        if (it->second->x0 <= cx0 + 3.6 && it->second->x1 >= cx1 - 3.6)
            return it->second.get();
    return nullptr;
}

// Decides whether new row N touches the last row L closely enough for AddRow to end L where N
// begins. N may not start below L's bottom.
bool CKOLT_Page::RowAdjoinsLast(const CKOLT_Row& N, const CKOLT_Row& L) const {
    if (N.y0 > L.y1)
        return false;
    const bool lefts = std::fabs(N.x0 - L.x0) < 3.6;
    const bool rights = std::fabs(N.x1 - L.x1) < 3.6;
    auto firstHasLeft = [&](const CKOLT_Row& r) {
        const CKOLT_Cell* c = r.cellIds.empty() ? nullptr : FindCell(r.cellIds.front());
        return c && c->HasFlag(KOLT_CELL_LEFT);
    };
    auto lastHasRight = [&](const CKOLT_Row& r) {
        const CKOLT_Cell* c = r.cellIds.empty() ? nullptr : FindCell(r.cellIds.back());
        return c && c->HasFlag(KOLT_CELL_RIGHT);
    };
    if (lefts && rights)
        return true;
    // With one edge in common, the narrower row must have a drawn border at its free end. If both
    // end at 300 while L starts at 100 and N at 50, L's first cell needs its left border.
    if (rights) {
        if (L.x0 > N.x0 && firstHasLeft(L))
            return true;
        if (N.x0 > L.x0 && !N.cellIds.empty())
            return firstHasLeft(N);
        return false;
    }
    if (lefts) {
        if (N.x1 < L.x1 && lastHasRight(N))
            return true;
        if (N.x1 > L.x1 && !N.cellIds.empty())
            return lastHasRight(L);
        return false;
    }
    // With no edge in common, the rows must stand side by side, one starting where the other ends.
    return std::fabs(N.x1 - L.x0) < 3.6 || std::fabs(N.x0 - L.x1) < 3.6;
}

// Appends the row's last cell, then stores the row. The cell goes in first because RowAdjoinsLast
// reads the border flags of the first and last cells through cellIds.
bool CKOLT_Page::AddRow(std::unique_ptr<CKOLT_Row> row, int cellIndex, CKOLT_Cell& cell) {
    cell.flags |= KOLT_CELL_IN_ROW;
    row->id = static_cast<int>(rows.size());
    while (rows.count(row->id))
        ++row->id; // never replace a row
    row->cellIds.push_back(cellIndex);
    row->widths.push_back(std::fabs(cell.x1 - cell.x0));
    // Done before the row is stored, while rbegin() still gives the previous row. If that one
    // reached down to 120 and the new row starts at 100, it now ends at 100.
    if (!rows.empty() && RowAdjoinsLast(*row, *rows.rbegin()->second))
        rows.rbegin()->second->y1 = row->y0;
    rows[row->id] = std::move(row);
    return true;
}

// Walks the cells by number. P is the pending cell, not yet entered in the row, and L is the cell
// after it; P is entered once L has shown whether the row goes on. Returns false only if a
// numbered cell is no longer in the map.
bool CKOLT_Page::BuildRows(int pass, double t) {
    if (cellKeys.empty())
        return true;
    const int lastIndex = cellKeys.rbegin()->first;
    auto row = std::make_unique<CKOLT_Row>();
    CKOLT_Cell* P = nullptr;
    int pIndex = -1;
    bool lastSeen = false;
    CKOLT_Row* above = nullptr;

    auto cellAt = [&](int k, bool& missingPoint) -> CKOLT_Cell* {
        missingPoint = false;
        auto key = cellKeys.find(k);
        if (key == cellKeys.end())
            return nullptr;
        auto it = cells.find(key->second);
        if (it == cells.end()) {
            missingPoint = true;
            return nullptr;
        }
        return it->second.get();
    };
    // Needs a non-null P, which becomes the row's last cell. Since k is not touched, the cell that
    // ended the row is read again and becomes the next P; this is what keeps the loop moving after
    // each close.
    auto closeRow = [&] {
        if (P->HasFlag(KOLT_CELL_RIGHT)) {
            row->flags |= KOLT_ROW_RIGHT;
            row->rightSide = P->sides[KOLT_SIDE_RIGHT];
        }
        AddRow(std::move(row), pIndex, *P);
        row = std::make_unique<CKOLT_Row>();
        P = nullptr;
        pIndex = -1;
    };

    int k = 0;
    for (;;) {
        bool missingPoint = false;
        CKOLT_Cell* cellK = cellAt(k, missingPoint);
        if (missingPoint)
            return false;
        // The first number without a key ends the walk, and a P still pending must be stored here
        // or it would be lost.
        if (!cellK) {
            if (k > 0 && P && !row->cellIds.empty()) {
                row->ComputeVerticalExtent(*this);
                closeRow();
            } else if (P) {
                // The last cell starts a row of its own: it is that row.
                row->CloseWithCell(*P, *this);
                closeRow();
            }
            return true;
        }
        if (!P && !lastSeen) {
            P = cellK;
            pIndex = k;
            above = FindRowAbove(*P);
            ++k;
            continue;
        }
        if (!P) {
            // The last cell, left over when the row before it was closed: a row of its own.
            P = cellK;
            pIndex = k;
            row->CloseWithCell(*P, *this);
            closeRow();
            return true;
        }
        // From here on, a close that leaves L unused must not make it a pending P, as no further
        // cell would come to settle it; lastSeen sends it to the branch above instead.
        if (k == lastIndex && !lastSeen) {
            lastSeen = true;
            above = FindRowAbove(*P);
        }
        CKOLT_Cell& L = *cellK;
        const KOLT_Box lb = L.OrderedBox();
        const KOLT_Box pb = P->OrderedBox();
        if (row->ExtendWithCell(L, *P, above)) {
            // P is entered only if L starts about at P's right edge or beyond it. A gap wider than
            // t gets a width of its own: with P from 10 to 50, L from 70 and t = 5, the widths 40
            // and 20 are added, so widths can outnumber cellIds.
            if (KOLT_LessEqualWithin(pb.x1 - 5, lb.x0, 3.6)) {
                row->cellIds.push_back(pIndex);
                if (lb.y1 < row->y1 + 3.6)
                    row->y1 = lb.y1;
                row->widths.push_back(std::fabs(pb.x1 - pb.x0));
                P->flags |= KOLT_CELL_IN_ROW;
                if (lb.x0 - pb.x1 > t)
                    row->widths.push_back(lb.x0 - pb.x1);
            } else if (row->cellIds.empty()) {
                // P overlaps L and no cell is entered yet, so the box gathered so far is discarded
                // and the row starts over from L.
                row->SetBox(KOLT_Box{});
            } else if (pass == 2 && KOLT_BoxWithin(lb, pb, 3.6)) {
                // L lies inside P, so P is cut back to L's left edge: P from 0 to 100 with L from
                // 60 to 100 leaves P ending at 60.
                row->cellIds.push_back(pIndex);
                P->x1 = lb.x0;
                row->widths.push_back(std::fabs(lb.x0 - pb.x0));
                P->flags |= KOLT_CELL_IN_ROW;
            }
            P = &L;
            pIndex = k;
            ++k;
            if (k > lastIndex) {
                row->ComputeVerticalExtent(*this);
                closeRow();
            }
            continue;
        }

        // L did not extend the row. It is now measured against the bottom and sides of the row
        // above, or against P's own when there is none.
        const double H = above ? above->FullOrBottom() : pb.y1;
        const double J = above ? above->x0 : pb.x0;
        const double I = above ? above->x1 : pb.x1;
        const bool rowsOrStarted = !rows.empty() || k > 0;
        // L starts at that bottom and shares its left or right edge, so it opens a new line and P
        // closes the current row.
        if ((std::fabs(H - lb.y0) < 3.6 && std::fabs(J - lb.x0) < 3.6 && rowsOrStarted) ||
            (std::fabs(H - lb.y0) < 3.6 && std::fabs(I - lb.x1) < 3.6 && rowsOrStarted)) {
            row->CloseWithCell(*P, *this);
            closeRow();
            continue;
        }
        if ((std::fabs(H - lb.y0) >= 3.6 || std::fabs(I - lb.x1) >= 3.6) && k > 0 && !row->cellIds.empty()) {
            if (pb.y0 < row->y0)
                row->y0 = pb.y0;
            row->ComputeVerticalExtent(*this);
            closeRow();
            continue;
        }
        if (P->HasFlag(KOLT_CELL_LEFT)) {
            row->flags |= KOLT_ROW_LEFT;
            row->leftSide = P->sides[KOLT_SIDE_LEFT];
        }
        const KOLT_Point& pKey = cellKeys[pIndex];
        if (above && std::fabs(above->FullOrBottom() - pKey.a) < 3 && pKey.b >= above->x0 - 3 &&
            pKey.b <= above->x1 + 3) {
            row->CloseWithCell(*P, *this);
            closeRow();
            continue;
        }
        // A cell below P inside P's column means P heads a column of its own: close the row.
        int found = 0, topChanges = 0;
        double lastTop = pb.y0;
        for (int j = pIndex + 1; j <= lastIndex && topChanges < 3 && found < 2; ++j) {
            bool missing = false;
            const CKOLT_Cell* c = cellAt(j, missing);
            if (!c)
                break;
            const KOLT_Box cb = c->OrderedBox();
            if (std::fabs(cb.y0 - lastTop) > 3.6) {
                ++topChanges;
                lastTop = cb.y0;
            }
            if (std::fabs(cb.y0 - pb.y1) < 3.6 && cb.x0 > pb.x0 - 3.6 && cb.x1 < pb.x1 + 3.6)
                ++found;
        }
        // With nothing beneath it, P is passed over and joins no row; otherwise it becomes a row
        // and L is tried again. The search gives up after three changes of top, so it looks only a
        // short way down.
        if (found == 0) {
            P = &L;
            pIndex = k;
            ++k;
        } else {
            row->CloseWithCell(*P, *this);
            closeRow();
        }
    }
}

// Starts a table at each row not yet taken and adds later rows that fit. cur is the table's latest
// row and is entered only once a successor is found, so the final one is handled after the inner
// loop. Expects rows to be empty on entry, because ids must run from 0 without gaps.
bool CKOLT_Page::BuildTables(int pass, double t) {
    if (!BuildRows(pass, t))
        return false;
    const int rowCount = static_cast<int>(rows.size());
    for (int i = 0; i < rowCount; ++i) {
        auto ri = rows.find(i);
        if (ri == rows.end())
            return false;
        if (ri->second->HasFlag(KOLT_ROW_TAKEN))
            continue;
        std::unique_ptr<CKOLT_Table> table;
        try {
            table = std::make_unique<CKOLT_Table>(static_cast<int>(tables.size()));
        } catch (const std::bad_alloc&) {
            KOLT_THROW(KOLT_TABLE_ERROR);
        }
        CKOLT_Table& T = *table;
        CKOLT_Row* cur = ri->second.get();
        T.columnCount = static_cast<int>(cur->cellIds.size());
        T.columnWidths = cur->widths;
        KOLT_Box tb;
        KOLT_UnionBox(tb, cur->GetBox());
        T.SetBox(tb);

        auto take = [&](CKOLT_Row& r) {
            r.flags |= KOLT_ROW_TAKEN;
            if (pass == 1)
                T.MergeColumnEdges(r, t);
            T.rowIds.push_back(r.id);
            for (int cellId : r.cellIds)
                if (CKOLT_Cell* c = FindCell(cellId))
                    c->ownerTableId = T.id;
        };
        for (int j = i + 1; j < rowCount; ++j) {
            auto rj = rows.find(j);
            if (rj == rows.end())
                return false;
            CKOLT_Row& N = *rj->second;
            if (N.HasFlag(KOLT_ROW_TAKEN) || !RowContinuesTable(T.GetBox(), *cur, N, pass, t))
                continue;
            // Two single-cell rows at the same height, such as 100 to 200 and 110 to 190, do not
            // follow one another, so N is left for another table.
            if (N.y0 >= cur->y0 - 3.6 && N.y1 <= cur->y1 + 3.6 && cur->cellIds.size() == 1 && N.cellIds.size() == 1)
                continue;
            take(*cur);
            // N sticks out to the left, so the table gains a leading column: with T.x0 at 100 and
            // N.x0 at 96, a width of 4 goes in front.
            if (N.x0 < T.x0) {
                T.columnCount = std::max(T.columnCount, static_cast<int>(cur->cellIds.size()) + 1);
                std::vector<double> widths{T.x0 - N.x0};
                widths.insert(widths.end(), cur->widths.begin(), cur->widths.end());
                T.columnWidths = std::move(widths);
                T.x0 = cur->x0 = N.x0;
            }
            if (T.x1 < N.x1)
                T.x1 = cur->x1 = N.x1;
            if (FullOrBottom(N) >= T.y1)
                T.y1 = FullOrBottom(N);
            cur = &N;
        }
        // No row followed and there is just one cell: a lone box makes no table.
        if (T.rowIds.empty() && cur->cellIds.size() == 1) {
            cur->DropCells(*this);
            continue;
        }
        // cur is not marked as taken at this point, so if it stands after row i the outer loop
        // comes to it again as a possible first row.
        if (!T.AcceptsLastRow(*cur, *this)) {
            ReleaseTakenRows(T);
            continue;
        }
        cur->flags |= KOLT_ROW_TAKEN;
        T.rowIds.push_back(cur->id);
        for (int cellId : cur->cellIds)
            if (CKOLT_Cell* c = FindCell(cellId))
                c->ownerTableId = T.id;
        if (T.rowIds.size() == 1) {
            for (int cellId : cur->cellIds) {
                if (const CKOLT_Cell* c = FindCell(cellId)) {
                    cur->y0 = std::min(cur->y0, std::min(c->y0, c->y1));
                    cur->y1 = std::max(cur->y1, std::max(c->y0, c->y1));
                }
            }
            cur->fullBottom = cur->y1;
        }
        if (FullOrBottom(*cur) >= T.y1)
            T.y1 = FullOrBottom(*cur);
        if (pass == 1)
            T.MergeColumnEdges(*cur, t);
        // A single row counts as a table only if one of its cells has at least three drawn sides.
        // The search stops at the first cell that is gone or in no row.
        bool keep = T.rowIds.size() >= 2;
        if (!keep) {
            for (int cellId : cur->cellIds) {
                const CKOLT_Cell* c = FindCell(cellId);
                if (!c || !c->HasFlag(KOLT_CELL_IN_ROW))
                    break;
                int sides = 0;
                for (uint32_t f : {KOLT_CELL_LEFT, KOLT_CELL_RIGHT, KOLT_CELL_TOP, KOLT_CELL_BOTTOM})
                    sides += c->HasFlag(f) ? 1 : 0;
                if (sides >= 3) {
                    keep = true;
                    break;
                }
            }
        }
        if (keep)
            tables[T.id] = std::move(table);
        else
            ReleaseTakenRows(T);
    }

    // Tables are numbered in reading order: by top, then left.
    KOLT_PointMap<int> order;
    // A table whose key is refused is tried again with its top raised in steps of 0.2, up to 2.0,
    // which makes eleven tries. If one still finds no place, all tables keep their old numbers, so
    // none is lost.
    bool allKeyed = true;
    for (const auto& [index, tp] : tables) {
        bool inserted = false;
        for (double raise = 0; raise <= 2.0 + 1e-9 && !inserted; raise += 0.2)
            inserted = order.insert(KOLT_Point{tp->y0 + raise, tp->x0}, index).second;
        allKeyed = allKeyed && inserted;
    }
    if (allKeyed) {
        KOLT_OwnedMap<CKOLT_Table> renumbered;
        int n = 0;
        for (const auto& entry : order)
            renumbered[n++] = std::move(tables[entry.second]);
        tables = std::move(renumbered);
    }
    return true;
}

// Ids come from tables.size(), so the next table started gets the same id as the one given up;
// cells still naming it would seem to belong to that table. The rows keep KOLT_ROW_TAKEN and are
// not tried again.
void CKOLT_Page::ReleaseTakenRows(CKOLT_Table& table) {
    // A table given up after it took rows leaves no cell naming it.
    for (int rowId : table.rowIds)
        if (auto it = rows.find(rowId); it != rows.end())
            for (int cellId : it->second->cellIds)
                if (CKOLT_Cell* c = FindCell(cellId); c && c->ownerTableId == table.id)
                    c->ownerTableId = -1;
}

} // namespace KOLT_ANALYZER
