/*
 * Grows table rows from ruled cells, gathers rows into tables, and judges whether a finished table
 * is a real grid or a drawing. Rows hold cell ids and tables hold row ids, looked up in the page,
 * so an id may lead to nothing: the row methods stop at the first missing cell, the table methods
 * go on without the missing item. An edge of zero means not set yet, so a row is grown first and
 * its vertical extent worked out afterwards. Dropping and releasing work through flags on the
 * page's cells and rows and leave the id lists as they are.
 */
#include "kolt_table.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "kolt_page_elements.h"

namespace KOLT_ANALYZER {

namespace {

// An object's corners may be stored in either order; comparisons of widths and sides need the
// smaller value first.
KOLT_Box Ordered(const CKOLT_Obj& o) {
    return KOLT_Box{std::min(o.x0, o.x1), std::min(o.y0, o.y1), std::max(o.x0, o.x1), std::max(o.y0, o.y1)};
}

int BorderSides(const CKOLT_Cell& c) {
    int n = 0;
    for (uint32_t f : {KOLT_CELL_LEFT, KOLT_CELL_RIGHT, KOLT_CELL_TOP, KOLT_CELL_BOTTOM})
        n += c.HasFlag(f) ? 1 : 0;
    return n;
}

} // namespace

// An edge at 0.5 counts as unset, so x0 = 40 replaces it although it lies further in; an edge at
// 30 would stay.
void KOLT_UnionLeft(KOLT_Box& box, double x0) {
    if (x0 <= box.x0 || box.x0 <= 1)
        box.x0 = x0;
}

void KOLT_UnionTop(KOLT_Box& box, double y0) {
    if (y0 <= box.y0 || box.y0 <= 1)
        box.y0 = y0;
}

// No test for an unset edge is needed here: an edge still at zero gives way to any positive
// coordinate.
void KOLT_UnionRight(KOLT_Box& box, double x1) {
    if (x1 >= box.x1)
        box.x1 = x1;
}

void KOLT_UnionBottom(KOLT_Box& box, double y1) {
    if (y1 >= box.y1)
        box.y1 = y1;
}

void KOLT_UnionBox(KOLT_Box& box, const KOLT_Box& other) {
    KOLT_UnionLeft(box, other.x0);
    KOLT_UnionTop(box, other.y0);
    KOLT_UnionRight(box, other.x1);
    KOLT_UnionBottom(box, other.y1);
}

// The ends of an extent may come in either order. With 0 to 10 and 10.5 to 20 the lengths add up
// to 19.5 and the union is 20, so the gap of 0.5 passes with a slack of 1 and fails with 0.5.
bool KOLT_ExtentsOverlap(double a0, double a1, double b0, double b1, double slack) {
    const double sum = std::fabs(a1 - a0) + std::fabs(b1 - b0);
    const double uni = std::max({a0, a1, b0, b1}) - std::min({a0, a1, b0, b1});
    return sum >= uni || uni - sum < slack;
}

// ---------------------------------------------------------------------------------------------
// Rows

bool CKOLT_Row::ExtendWithCell(const CKOLT_Cell& Lc, const CKOLT_Cell& Pc, const CKOLT_Row* A) {
    // The box may change whichever way the answer goes, so a caller cannot treat false as "row
    // untouched".
    const KOLT_Box L = Lc.OrderedBox();
    const KOLT_Box P = Pc.OrderedBox();
    KOLT_Box box = GetBox();
    // A row that has cells ends at P, so P's right and bottom edges are still taken in; a row
    // without cells stays as it was.
    auto refuse = [&] {
        if (!cellIds.empty()) {
            KOLT_UnionRight(box, P.x1);
            KOLT_UnionBottom(box, P.y1);
            SetBox(box);
        }
        return false;
    };
    // P supplies the left, top and bottom edges only while the row is empty; later cells do not
    // move them here.
    auto takeP = [&] {
        if (cellIds.empty()) {
            KOLT_UnionLeft(box, P.x0);
            KOLT_UnionTop(box, P.y0);
            KOLT_UnionBottom(box, P.y1);
        }
    };
    if (!(std::fabs(L.y0 - P.y0) < 3.6))
        return refuse();
    // L starts where P ends, give or take 3.6: the plain case of two neighbours, and the one where
    // L's own right edge is taken too.
    if (std::fabs(L.x0 - P.x1) < 3.6) {
        takeP();
        KOLT_UnionRight(box, std::max(L.x1, P.x1));
        SetBox(box);
        return true;
    }
    // The first and last tests are one-sided: L may start any distance left of P and end any
    // distance above P's bottom, but the right edges must agree.
    const bool inColumn = P.x0 - L.x0 < 3.6 && std::fabs(L.x1 - P.x1) < 3.6 && L.y1 - P.y1 < 3.6;
    // Cells that do not touch can still belong together when both lie within the width of the row
    // above and L starts no lower than about that row's bottom.
    const bool underRowAbove = A && KOLT_LessEqualWithin(A->x0, P.x0, 3.6) && KOLT_LessEqualWithin(A->x0, L.x0, 3.6) &&
                               KOLT_LessEqualWithin(L.x1, A->x1, 3.6) && KOLT_LessEqualWithin(P.x1, A->x1, 3.6) &&
                               KOLT_LessEqualWithin(L.y0, A->y1, 3.6);
    if (inColumn || underRowAbove) {
        takeP();
        KOLT_UnionRight(box, P.x1);
        SetBox(box);
        return true;
    }
    return refuse();
}

// Narrows y0 and y1 to the band the cells share and keeps the deepest bottom in fullBottom. From
// an unset row, cells 100 to 120 and 100 to 150 give y0 = 100, y1 = 120 and fullBottom = 150, in
// either order. The work is done on local copies, so a missing cell leaves the row unchanged.
void CKOLT_Row::ComputeVerticalExtent(const KOLT_PageElements& page) {
    double top = y0, bottom = y1, full = fullBottom;
    for (int cellId : cellIds) {
        const CKOLT_Cell* c = page.FindCell(cellId);
        if (!c)
            return;
        const KOLT_Box b = c->OrderedBox();
        if ((top > 0 && b.y0 - top >= 2) || top == 0)
            top = b.y0;
        if ((bottom > 0 && bottom - b.y1 >= 2) || bottom == 0) {
            // The deeper bottom being replaced is remembered before it is lost.
            if (bottom > 0)
                full = std::max(full, bottom);
            bottom = b.y1;
        }
        if (bottom < b.y1)
            full = std::max(full, b.y1);
        else if (bottom > full)
            full = bottom;
    }
    y0 = top;
    y1 = bottom;
    fullBottom = full;
}

void CKOLT_Row::CloseWithCell(const CKOLT_Cell& cell, const KOLT_PageElements& page) {
    const KOLT_Box c = cell.OrderedBox();
    KOLT_Box box = GetBox();
    KOLT_UnionLeft(box, c.x0);
    KOLT_UnionTop(box, c.y0);
    KOLT_UnionRight(box, c.x1);
    // With cells present the bottom is left to ComputeVerticalExtent, which pulls it up to the
    // shallowest cell; an empty row gives that loop nothing, so the closing cell must supply it.
    if (cellIds.empty())
        KOLT_UnionBottom(box, c.y1);
    // Must come before ComputeVerticalExtent, which starts from the stored edges.
    SetBox(box);
    ComputeVerticalExtent(page);
}

void CKOLT_Row::DropCells(KOLT_PageElements& page) {
    for (int cellId : cellIds) {
        CKOLT_Cell* c = page.FindCell(cellId);
        if (!c)
            return;
        if (c->HasFlag(KOLT_CELL_IN_ROW)) {
            c->flags &= ~KOLT_CELL_IN_ROW;
            c->flags |= KOLT_FLAG_TAKEN;
        }
    }
}

// Three cells are enough unseen. With fewer, cells are tried in order, and one that is missing or
// no longer in a row ends the search before a later strong cell is reached.
bool CKOLT_Row::HasStrongCells(const KOLT_PageElements& page) const {
    if (cellIds.size() >= 3)
        return true;
    for (int cellId : cellIds) {
        const CKOLT_Cell* c = page.FindCell(cellId);
        if (!c || !c->HasFlag(KOLT_CELL_IN_ROW))
            return false;
        if (BorderSides(*c) >= 3)
            return true;
    }
    return false;
}

bool CKOLT_Row::CellsShareTop(const KOLT_PageElements& page) const {
    // A row 20 high allows 4, a row 100 high allows 10.
    const double slack = std::max(4.0, 0.1 * (y1 - y0));
    for (int cellId : cellIds) {
        const CKOLT_Cell* c = page.FindCell(cellId);
        if (!c)
            return true;
        if (!c->HasFlag(KOLT_CELL_IN_ROW) || std::fabs(std::min(c->y0, c->y1) - y0) > slack)
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Tables

KOLT_GraphicTally CKOLT_Table::TallyGraphics(KOLT_PageElements& page, double overlapSlack) const {
    const CKOLT_Obj& table = *this;
    KOLT_GraphicTally t;
    const KOLT_Box tb = Ordered(table);
    for (auto& [gid, gp] : page.graphics) {
        CKOLT_Graphic& g = *gp;
        g.CountSegments(0);
        const KOLT_Box b = Ordered(g);
        if (table.ContainsBox(b)) {
            t.insideOperators += g.drawingOperatorCount;
            t.insideCurves += g.curveCount;
            t.insideSlanted += g.slantedCount;
            t.insideAxis += g.axisParallelCount;
            // Width and height are maximised separately, so the two may come from different
            // graphics.
            if (g.curveCount > 0) {
                t.curveWidth = std::max(t.curveWidth, b.x1 - b.x0);
                t.curveHeight = std::max(t.curveHeight, b.y1 - b.y0);
            }
            continue;
        }
        // A graphic around the whole table, such as a frame, counts on neither side.
        if (g.ContainsBox(tb))
            continue;
        if (KOLT_ExtentsOverlap(b.x0, b.x1, tb.x0, tb.x1, overlapSlack) &&
            KOLT_ExtentsOverlap(b.y0, b.y1, tb.y0, tb.y1, overlapSlack)) {
            t.outsideOperators += g.drawingOperatorCount;
            t.outsideCurves += g.curveCount;
        }
    }
    return t;
}


// Turns widths into edges, adds the row's edges that are not within t of a known one, and turns
// the edges back into widths. Columns of 50 and 50 from 0, merged with a row of 30 and 70 from 0
// at t = 3, give edges 30, 50, 100 and so widths 30, 20, 50.
void CKOLT_Table::MergeColumnEdges(const CKOLT_Row& R, double t) {
    // Edges keyed by their whole-point value; the first edge of a point stays.
    std::map<long long, double> edges;
    auto put = [&](double x) { edges.emplace(static_cast<long long>(std::trunc(x)), x); };
    auto near = [&](double x, double within) {
        return std::any_of(edges.begin(), edges.end(), [&](const auto& e) { return std::fabs(e.second - x) < within; });
    };
    double x = x0;
    for (int i = 0; i < columnCount; ++i) {
        // A column without a recorded width adds nothing, so its edge falls on the previous one
        // and the map drops it.
        x += i < static_cast<int>(columnWidths.size()) ? columnWidths[static_cast<size_t>(i)] : 0.0;
        put(x);
    }
    if (R.x0 > x0 + t) {
        if (!near(R.x0, 2))
            put(R.x0);
    } else if (x0 > R.x0 + t) {
        if (!near(x0, 2))
            put(x0);
    }
    x = R.x0;
    for (double w : R.widths) {
        x += w;
        if (!near(x, t))
            put(x);
    }
    std::vector<double> widths;
    double previous = x0;
    for (const auto& [key, edge] : edges) {
        widths.push_back(edge - previous);
        previous = edge;
    }
    columnWidths = std::move(widths);
    // The count does not shrink when edges merge, so it may exceed the number of widths.
    columnCount = std::max(columnCount, static_cast<int>(edges.size()));
}

// Compares R with the table's first row only. A refusal also drops the cells of that first row,
// while rows between keep theirs and rowIds is not changed.
bool CKOLT_Table::AcceptsLastRow(CKOLT_Row& R, KOLT_PageElements& page) {
    if (rowIds.empty())
        return true;
    CKOLT_Row* F = nullptr;
    if (auto it = page.rows.find(rowIds.front()); it != page.rows.end())
        F = it->second.get();
    bool refused = !R.CellsShareTop(page);
    if (!refused && F && (!F->CellsShareTop(page) || (R.x1 - F->x1 > 6 && F->x1 > 0)))
        refused = true;
    // With a single row so far, R or that row must have strong cells.
    if (!refused && rowIds.size() == 1 && !R.HasStrongCells(page) && !(F && F->HasStrongCells(page)))
        refused = true;
    if (!refused && (x0 < -5 || y0 < -5))
        refused = true;
    if (!refused)
        return true;
    R.DropCells(page);
    if (F)
        F->DropCells(page);
    return false;
}

bool CKOLT_Table::HasRegularGrid(const KOLT_PageElements& page) const {
    if (rowIds.empty())
        return false;
    int m = 0, n = 0;
    std::map<double, int> edges;
    for (int rowId : rowIds) {
        auto it = page.rows.find(rowId);
        if (it == page.rows.end())
            continue;
        ++n;
        for (int cellId : it->second->cellIds) {
            const CKOLT_Cell* c = page.FindCell(cellId);
            if (!c)
                continue;
            ++m;
            // Edges are told apart by exact value, so two that differ by a hair count twice.
            ++edges[std::max(c->x0, c->x1)];
            ++edges[std::min(c->x0, c->x1)];
        }
    }
    if (n == 0)
        return false; // none of its rows is left: nothing to measure
    const int c = static_cast<int>(edges.size());
    const int t = columnCount;
    int w = 0;
    if (m > 0) {
        // Whole division: 11 cells in 3 rows give u = 3, and with 4 columns w is 4. From 20 cells
        // a row, or above 20 columns, the smaller figure is used instead.
        const int u = m / n;
        w = (t > 20 || u >= 20) ? std::min(t, u) : std::max(t, u);
    }
    const bool fewTables = page.tables.size() <= 40;
    const double width = std::fabs(x1 - x0), height = std::fabs(y1 - y0);
    // On a page with at most 40 tables the first two tests pass by themselves. With w = 4 up to 9
    // distinct edges are accepted, more only if the table spans 70% of the page one way. A drawn
    // grid of 3 rows and 4 columns needs more than 10.8 cells, so 11.
    return (n * w >= 2 || fewTables) && (fewTables || n + t > 5 || n + t <= c - 1) &&
           (c - 1 <= 2 * w || height >= 0.7 * page.height || width >= 0.7 * page.width) &&
           (!HasFlag(KOLT_TABLE_DRAWN_GRID) || m > 0.9 * n * t);
}

bool CKOLT_Table::IsDrawnFigure(KOLT_PageElements& page) const {
    const KOLT_GraphicTally g = TallyGraphics(page, 1.0);
    if (g.insideOperators > 0 && static_cast<double>(g.insideSlanted) / g.insideOperators > 0.2)
        return true;
    // Measured on graphics inside the table alone; curves that merely overlap it do not make this
    // true.
    const bool bigCurves = g.curveWidth > 14 || g.curveHeight > 14;
    const int all = g.insideOperators + g.outsideOperators;
    // With 40 operators in all, 6 curves are needed, at least one of them outside.
    if (g.outsideCurves >= 1 && g.insideCurves + g.outsideCurves > 0.125 * all && bigCurves)
        return true;
    return g.insideCurves >= 8 && g.insideCurves > g.insideOperators / 20.0 && bigCurves;
}

void CKOLT_Table::CountCellText(KOLT_PageElements& page) {
    // A positive count marks the work as done, so rows added later are not counted. A table that
    // found no cells is counted afresh, hence the reset of charCount.
    if (cellCount > 0)
        return;
    charCount = 0;
    for (int rowId : rowIds) {
        auto it = page.rows.find(rowId);
        if (it == page.rows.end())
            continue;
        cellCount += static_cast<int>(it->second->cellIds.size());
        for (int cellId : it->second->cellIds) {
            CKOLT_Cell* c = page.FindCell(cellId);
            if (c && c->HasFlag(KOLT_CELL_LEFT | KOLT_CELL_TOP))
                charCount += c->GetTextLength(page);
        }
    }
}

void CKOLT_Table::ReleaseCells(KOLT_PageElements& page) {
    for (int rowId : rowIds) {
        auto it = page.rows.find(rowId);
        if (it == page.rows.end())
            continue;
        for (int cellId : it->second->cellIds)
            if (CKOLT_Cell* c = page.FindCell(cellId))
                c->ReleaseContents(page);
        it->second->flags |= KOLT_FLAG_TAKEN;
    }
}

} // namespace KOLT_ANALYZER
