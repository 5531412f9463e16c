// Completing the cell grids of detected tables: rows are filled up to the table's columns and
// cells straddling a column edge are split (RebuildTableCells), cells straddling a row
// boundary are split (SplitCellsAtRowLines), and gaps between neighbouring cells of a row get
// cells of their own (FillCellGaps). The pieces are merged or covered cells, so that the
// writer can still say which cells form one block.
#include <algorithm>
#include <cmath>
#include <set>

#include "kolt_error.h"
#include "tesselin/KOLT_Converter.h"
#include "kolt_page.h"

namespace KOLT_ANALYZER {

namespace {

constexpr int kCellError = KOLT_FONT_ERROR; // 10: the code of cell processing
// Slack of the x-range containment tests between cells built from summed column widths and
// cells built from rule positions.
constexpr double kRangeSlack = 0.5;
// How far a rule must run into a cell to divide it: the height of the lowest cell.
constexpr double kMinDividedHeight = 3.5;

// The id is the page's cell count at the time of the call, so the callers here hand each cell to
// RegisterCell before they make the next one.
std::unique_ptr<CKOLT_Cell> NewCell(const CKOLT_Page& page, double x0, double y0, double x1, double y1) {
    std::unique_ptr<CKOLT_Cell> cell;
    try {
        cell = std::make_unique<CKOLT_Cell>(page.CellCount());
    } catch (const std::bad_alloc&) {
        KOLT_THROW(kCellError);
    }
    cell->SetBox(KOLT_Box{x0, y0, x1, y1});
    return cell;
}

// The extent a cell had before merges: its pre-merge box when it is a first cell.
KOLT_Box SpanBox(const CKOLT_Cell& c) {
    // Merging and splitting shorten a first cell's own box, so preMergeBox is then the one place
    // that still holds its full extent.
    return c.mergeState == KOLT_MERGE_FIRST ? c.preMergeBox : c.OrderedBox();
}

bool RangeContains(double ax0, double ax1, double bx0, double bx1) {
    return ax0 <= bx0 + kRangeSlack && ax1 >= bx1 - kRangeSlack;
}

// Keeps the order of cellIds and skips ids the page has no cell for, so the result can be shorter
// than the row's list. SplitCellsAtRowLines relies on that difference to notice such rows.
std::vector<CKOLT_Cell*> CellsOf(const CKOLT_Page& page, const CKOLT_Row& row) {
    std::vector<CKOLT_Cell*> out;
    for (int cellId : row.cellIds)
        if (CKOLT_Cell* c = page.FindCell(cellId))
            out.push_back(c);
    return out;
}

// Gives null both for an index outside the table and for a row id missing from the page, which
// lets Run ask for the row after the last one.
CKOLT_Row* RowAt(const CKOLT_Page& page, const CKOLT_Table& table, int index) {
    if (index < 0 || index >= table.RowCount())
        return nullptr;
    auto it = page.rows.find(table.rowIds[static_cast<size_t>(index)]);
    return it == page.rows.end() ? nullptr : it->second.get();
}

// The rebuilding of one table's rows.
class TableRebuild {
public:
    // The edges are running sums of the column widths from the table's left side, which is not
    // itself added. A missing width counts as 0 and falls together with the edge before it: x0 =
    // 50 with widths 100 and 80 but three columns gives 150 and 230.
    TableRebuild(CKOLT_Page& page, CKOLT_Table& table, double minWidth)
        : m_page(page), m_table(table), m_w(minWidth), m_tx(page.hTolerance), m_ty(page.vTolerance) {
        double x = table.x0;
        for (int i = 0; i < table.columnCount; ++i) {
            x += i < static_cast<int>(table.columnWidths.size()) ? table.columnWidths[static_cast<size_t>(i)] : 0.0;
            m_edges.insert(x);
        }
    }

    void Run();

private:
    // Leading cells fill the columns before the row's first own cell, trailing cells those after
    // its last. The kind decides which end of the row is compared when a merge state is copied
    // from above.
    enum class NewKind {
        Leading,
        Trailing
    };
    // Both are cells of earlier rows that hold the new cell's x-range: above by its extent before
    // merges, covering by its present box. A cell narrowed by a split can therefore be the first
    // without being the second.
    struct Found {
        CKOLT_Cell* above = nullptr;    // U
        CKOLT_Cell* covering = nullptr; // K
    };

    Found FindCoveringCell(int previousIndex, double nx0, double nx1, double rowTop) const;
    bool MergeCellRows(CKOLT_Row& row, CKOLT_Row& previous, CKOLT_Cell& N, CKOLT_Cell& K, CKOLT_Cell* U,
                       int& span) const;
    // Splits the row's cells at the column edges; returns where the row's last cell reached
    // when that cell was divided at a drawn rule (it no longer spans there), else NaN.
    double SplitCells(CKOLT_Row& row);
    // A vertical rule at x that runs from the top or bottom edge of box well into it, dividing
    // that part of the box; null when there is none.
    const KOLT_RuleLine* DividingRule(double x, const KOLT_Box& box);
    // Whether a row of the table starts or ends inside the box's height.
    bool SpansRowEdge(const KOLT_Box& box) const;
    // Registers a new leading or trailing cell after merging it with the rows above.
    void AddRowCell(std::unique_ptr<CKOLT_Cell> N, CKOLT_Row& row, NewKind kind, bool firstLeading,
                    bool lastTrailing, int& span);

    CKOLT_Page& m_page;
    CKOLT_Table& m_table;
    double m_w, m_tx, m_ty;
    std::set<double> m_edges;
    // The last handled row whose successor starts lower on the page; null until there is one. New
    // cells take merges and outer borders from it.
    CKOLT_Row* m_previous = nullptr;
    int m_previousIndex = 0;
    // The vertical rules within the table's box by position, gathered at the first split.
    std::vector<const KOLT_RuleLine*> m_rules;
    bool m_rulesGathered = false;
};

// Searches from the table's top row down, so the topmost match wins, and stops at the first
// covering cell. Either member can stay null.
TableRebuild::Found TableRebuild::FindCoveringCell(int previousIndex, double nx0, double nx1, double rowTop) const {
    Found f;
    for (int i = 0; i <= previousIndex; ++i) {
        const CKOLT_Row* row = RowAt(m_page, m_table, i);
        if (!row)
            continue;
        for (CKOLT_Cell* c : CellsOf(m_page, *row)) {
            const KOLT_Box span = SpanBox(*c);
            // A cell ending exactly at rowTop still counts, so the plain neighbour directly above
            // is found as well as a cell reaching into the row.
            if (span.y1 < rowTop)
                continue;
            if (!f.above && RangeContains(span.x0, span.x1, nx0, nx1))
                f.above = c;
            const KOLT_Box now = c->OrderedBox();
            if (RangeContains(now.x0, now.x1, nx0, nx1)) {
                f.covering = c;
                return f;
            }
        }
    }
    return f;
}

// Makes K the first cell of a vertical merge and N a covered part of it. When it returns false,
// nothing has been changed and span keeps its value.
bool TableRebuild::MergeCellRows(CKOLT_Row& row, CKOLT_Row& previous, CKOLT_Cell& N, CKOLT_Cell& K, CKOLT_Cell* U,
                                 int& span) const {
    // K has to reach more than the tolerance below the row's top. After a merge K.y1 equals that
    // row's top, so a later call with the same K and row, or a lower one, ends here.
    if (std::max(K.y0, K.y1) <= row.y0 + m_ty)
        return false;
    const int last = m_table.RowCount() - 1;
    const double kTop = std::min(K.y0, K.y1);
    const double kBottom = SpanBox(K).y1;
    // First and last table row of K's extent. Without a matching top c stays at the last row and
    // the merge is refused; without a matching bottom the merge runs to the last row. K from 100
    // to 160 over rows 100-120, 120-140 and 140-160 gives c = 0, e = 2 and a vSpan of 3.
    int c = last, e = last;
    for (int i = 0; i <= last; ++i)
        if (const CKOLT_Row* r = RowAt(m_page, m_table, i); r && std::fabs(r->y0 - kTop) < 3.6) {
            c = i;
            break;
        }
    for (int i = 0; i <= last; ++i)
        if (const CKOLT_Row* r = RowAt(m_page, m_table, i); r && std::fabs(r->y1 - kBottom) < 3.6) {
            e = i;
            break;
        }
    if (c >= e)
        return false;
    // The row's own bottom is kept before y1 is stretched down to close a gap to the next row.
    previous.recordedBottom = previous.y1;
    if (previous.recordedBottom <= row.y0)
        previous.y1 = row.y0;
    // This must come before K.y1 is cut below, or the full height would be lost. A cell that is
    // already a first cell keeps its box and its hSpan, which may come from a merge across
    // columns.
    if (K.mergeState != KOLT_MERGE_FIRST) {
        K.hSpan = 1;
        K.preMergeBox = K.OrderedBox();
    }
    K.mergeState = KOLT_MERGE_FIRST;
    K.vSpan = e - c + 1;
    K.y1 = row.y0;
    K.mergedBox = 1;
    if (U)
        N.MergeBorders(*U);
    // The edge shared with K lies inside the block and gets no border. The bottom border goes too
    // while K's former extent runs on below N.
    N.flags &= ~KOLT_CELL_TOP;
    if (K.preMergeBox.y1 > std::max(N.y0, N.y1))
        N.flags &= ~KOLT_CELL_BOTTOM;
    N.mergeState = KOLT_MERGE_COVERED;
    N.mergedBox = 0;
    span = K.hSpan;
    return true;
}

// First looks for a merge with the rows above; only if that changes nothing can a first leading
// cell open a merge across the empty columns at the row's start. span carries the width of the
// current block in columns from one new cell of the row to the next, and above 1 it can make the
// following cells covered ones.
void TableRebuild::AddRowCell(std::unique_ptr<CKOLT_Cell> N, CKOLT_Row& row, NewKind kind, bool firstLeading,
                              bool lastTrailing, int& span) {
    bool changed = false;
    if (m_previous) {
        Found f = FindCoveringCell(m_previousIndex, N->x0, N->x1, row.y0);
        CKOLT_Cell* U = f.above;
        CKOLT_Cell* K = f.covering;
        if (!K) {
            if (U)
                N->MergeBorders(*U);
            if (span > 1) {
                N->mergeState = KOLT_MERGE_COVERED;
                changed = true;
            }
        } else if (K->mergeState == KOLT_MERGE_NONE ||
                   (K->mergeState == KOLT_MERGE_FIRST && K->preMergeBox.y1 < row.y1 && K->hSpan == 1)) {
            // Reached when K is unmerged, or is a first cell one column wide whose former extent
            // ends above this row's bottom.
            int reported = span;
            if (MergeCellRows(row, *m_previous, *N, *K, U, reported)) {
                span = reported;
                changed = true;
            }
        } else {
            if (U)
                N->MergeBorders(*U);
            // K's range holds N's, so a distance of 1 or more means that K starts further left and
            // N is an inner column of its block.
            if (std::fabs(K->x0 - N->x0) >= 1) {
                N->mergeState = KOLT_MERGE_COVERED;
                N->mergedBox = 0;
                changed = true;
            } else {
                int reported = span;
                if (MergeCellRows(row, *m_previous, *N, *K, U, reported)) {
                    span = reported;
                    changed = true;
                } else {
                    // K starts at N's left edge but cannot be merged down. Its state is copied
                    // only if the row's own cells line up with its former box: the first own cell
                    // at its right edge for a leading N, the last own cell at its left edge for a
                    // trailing one.
                    const std::vector<CKOLT_Cell*> own = CellsOf(m_page, row);
                    bool copy = false;
                    if (!own.empty()) {
                        if (kind == NewKind::Leading)
                            copy = std::fabs(own.front()->x0 - K->preMergeBox.x1) < 3.6;
                        else
                            copy = std::fabs(own.back()->x0 - K->preMergeBox.x0) < 3.6;
                    }
                    if (copy) {
                        N->mergeState = K->mergeState;
                        if (K->mergeState == KOLT_MERGE_FIRST) {
                            N->hSpan = K->hSpan;
                            N->vSpan = K->vSpan;
                            // The copy is a block of this row: it takes K's right edge but the
                            // row's own top and bottom.
                            N->preMergeBox = KOLT_Box{N->x0, row.y0, K->preMergeBox.x1, row.y1};
                        }
                        N->mergedBox = 0;
                        span = K->hSpan;
                        changed = true;
                    }
                }
            }
        }
    }
    // The outer border is also written to the row, so that the next row can take it over in the
    // same way.
    if (firstLeading && m_previous && m_previous->HasFlag(KOLT_ROW_LEFT)) {
        N->flags |= KOLT_CELL_LEFT;
        N->sides[KOLT_SIDE_LEFT] = m_previous->leftSide;
        row.flags |= KOLT_ROW_LEFT;
        row.leftSide = m_previous->leftSide;
    }
    if (firstLeading && !changed) {
        // Counts the columns before the row's start. With edges at 150, 250 and 400 and row.x0 =
        // 250, only 150 lies below 248, so span is 2: this cell becomes the first cell and the
        // next leading one is covered.
        span = 1 + static_cast<int>(std::count_if(m_edges.begin(), m_edges.end(),
                                                  [&](double x) { return x < row.x0 - 2; }));
        if (span > 1) {
            N->mergeState = KOLT_MERGE_FIRST;
            N->hSpan = span;
            N->vSpan = 1;
            N->mergedBox = 0;
            N->preMergeBox = KOLT_Box{N->x0, row.y0, row.x0, row.y1};
        }
    } else if (kind == NewKind::Leading && !firstLeading && !changed && span > 1) {
        N->mergeState = KOLT_MERGE_COVERED;
        N->mergedBox = 0;
    }
    if (lastTrailing && m_previous && m_previous->HasFlag(KOLT_ROW_RIGHT)) {
        N->flags |= KOLT_CELL_RIGHT;
        N->sides[KOLT_SIDE_RIGHT] = m_previous->rightSide;
        row.flags |= KOLT_ROW_RIGHT;
        row.rightSide = m_previous->rightSide;
    }
    N->ownerTableId = m_table.id;
    // The key is built before the call because N is moved away in it, and the order in which
    // arguments are evaluated is not fixed.
    const KOLT_Point key{row.y0, N->x0};
    m_page.RegisterCell(key, std::move(N), false, m_w);
}

// For a box from 100 to 120, a rule from 98 to 104 runs 4 into it and divides it, while one from
// 98 to 103 runs only 3 and does not.
const KOLT_RuleLine* TableRebuild::DividingRule(double x, const KOLT_Box& box) {
    if (!m_rulesGathered) {
        m_rulesGathered = true;
        // The list holds pointers into page.rules.vertical, so those rules must stay in place
        // while the table is rebuilt.
        for (const KOLT_RuleLine& r : m_page.rules.vertical)
            if (r.position > m_table.x0 - m_tx && r.position < m_table.x1 + m_tx && r.end > m_table.y0 &&
                r.start < m_table.y1)
                m_rules.push_back(&r);
        // The binary search below needs the rules ordered by position.
        std::stable_sort(m_rules.begin(), m_rules.end(),
                         [](const KOLT_RuleLine* a, const KOLT_RuleLine* b) { return a->position < b->position; });
    }
    auto it = std::lower_bound(m_rules.begin(), m_rules.end(), x - m_tx,
                               [](const KOLT_RuleLine* r, double v) { return r->position < v; });
    for (; it != m_rules.end() && (*it)->position < x + m_tx; ++it) {
        const KOLT_RuleLine& r = **it;
        const double inside = std::min(r.end, box.y1) - std::max(r.start, box.y0);
        const bool fromEdge = r.start <= box.y0 + m_ty || r.end >= box.y1 - m_ty;
        if (fromEdge && inside >= kMinDividedHeight)
            return &r;
    }
    return nullptr;
}

// Edges within the tolerance of the box's own top or bottom do not count, so a cell exactly one
// row high gives false.
bool TableRebuild::SpansRowEdge(const KOLT_Box& box) const {
    for (int i = 0; i < m_table.RowCount(); ++i)
        if (const CKOLT_Row* r = RowAt(m_page, m_table, i))
            for (double y : {r->y0, r->y1})
                if (y > box.y0 + m_ty && y < box.y1 - m_ty)
                    return true;
    return false;
}

// C keeps the part up to the first edge and each further column gets a piece. With edges at 150,
// 230 and 400, a cell from 50 to 400 becomes 50-150 with hSpan 3, plus covered pieces 150-230 and
// 230-400.
double TableRebuild::SplitCells(CKOLT_Row& row) {
    double dividedEnd = std::nan("");
    for (CKOLT_Cell* C : CellsOf(m_page, row)) {
        const KOLT_Box original = C->OrderedBox();
        // Only a cell within one band of rows is divided so: a taller one holds rows of its
        // own, which the row passes divide. Asked at the first split only.
        int band = -1;
        // Saved now because a dividing rule can overwrite C's right side; the outer border belongs
        // to the last piece and is put there after the loop.
        const bool hadRight = C->HasFlag(KOLT_CELL_RIGHT);
        const KOLT_CellSide rightSide = C->sides[KOLT_SIDE_RIGHT];
        // The pieces widen a merge that starts at C or, after a rule drawn into C at a column
        // edge, at the piece right of that rule: such a rule divides the cell there.
        CKOLT_Cell* head = C;
        int headSplits = 0;
        CKOLT_Cell* lastPiece = nullptr;
        CKOLT_Cell* before = C; // the cell left of the next piece
        bool divided = false;
        for (auto it = m_edges.begin(); it != m_edges.end(); ++it) {
            const double x = *it;
            auto next = std::next(it);
            // An edge divides the cell only if it lies clearly inside it and the column to its
            // right is at least m_w wide. The last edge has no column after it and starts no
            // piece.
            if (!(original.x0 + m_tx < x && x < original.x1 - m_tx) || next == m_edges.end() || *next - x < m_w)
                continue;
            if (band < 0)
                band = SpansRowEdge(original) ? 0 : 1;
            const KOLT_RuleLine* rule = band ? DividingRule(x, original) : nullptr;
            if (rule) {
                divided = true;
                // The merge to the left of the rule ends at the rule. In the example above, a rule
                // at 230 shortens the first cell's former box from 50-400 to 50-230, and 230-400
                // stands alone as the new head.
                if (head && headSplits > 0)
                    head->preMergeBox.x1 = x;
                before->flags |= KOLT_CELL_RIGHT;
                before->sides[KOLT_SIDE_RIGHT].SetFrom(*rule);
            } else if (head && headSplits++ == 0) {
                // The box runs to the original right end for now; a rule at a later edge cuts it
                // back.
                head->preMergeBox = KOLT_Box{head->OrderedBox().x0, original.y0, original.x1, original.y1};
                head->mergeState = KOLT_MERGE_FIRST;
                head->vSpan = 1;
                head->mergedBox = 0;
                head->hSpan = 2;
            } else if (head) {
                ++head->hSpan;
            }
            // The edges ascend, so only the first split shortens C.
            if (C->x1 > x)
                C->x1 = x;
            std::unique_ptr<CKOLT_Cell> piece = NewCell(m_page, x, original.y0, *next, original.y1);
            piece->CopyBorders(*C);
            piece->flags &= ~KOLT_CELL_LEFT;
            piece->flags |= KOLT_CELL_RIGHT;
            // A piece right of a rule starts unmerged. Without a head, because the piece at the
            // last rule was not registered, there is no block to be covered by.
            piece->mergeState = rule || !head ? KOLT_MERGE_NONE : KOLT_MERGE_COVERED;
            piece->ownerTableId = m_table.id;
            if (rule) {
                piece->flags |= KOLT_CELL_LEFT;
                piece->sides[KOLT_SIDE_LEFT].SetFrom(*rule);
            }
            // Taken before ownership passes to RegisterCell, and used only if that returns true.
            CKOLT_Cell* made = piece.get();
            const bool registered = m_page.RegisterCell(KOLT_Point{original.y0, x}, std::move(piece), false, m_w);
            if (registered) {
                lastPiece = made;
                before = made;
            }
            if (rule) {
                head = registered ? made : nullptr;
                headSplits = 0;
            }
        }
        if (lastPiece && hadRight) {
            lastPiece->flags |= KOLT_CELL_RIGHT;
            lastPiece->sides[KOLT_SIDE_RIGHT] = rightSide;
        }
        dividedEnd = divided ? original.x1 : std::nan("");
    }
    return dividedEnd;
}

// Each row gets its leading cells, then its splits, then its trailing cells. The rows must go from
// top to bottom, since each one takes merges and borders from those handled before it.
void TableRebuild::Run() {
    const int rowCount = m_table.RowCount();
    for (int ri = 0; ri < rowCount; ++ri) {
        CKOLT_Row* row = RowAt(m_page, m_table, ri);
        if (!row)
            continue;
        int span = 1;
        const std::vector<CKOLT_Cell*> own = CellsOf(m_page, *row);
        const bool leadingAllowed = ri == 0 || ri == m_previousIndex + 1;
        if (leadingAllowed && !own.empty()) {
            const double f0 = own.front()->x0;
            double pos = m_table.x0;
            bool first = true;
            for (double edge : m_edges) {
                // Columns ending at or before the first own cell are filled. With the table at 50,
                // edges at 150, 230 and 400 and the first cell at 230, the new cells are 50-150
                // and 150-230.
                if (f0 >= edge - 0.1) {
                    AddRowCell(NewCell(m_page, pos, row->y0, edge, row->y1), *row, NewKind::Leading, first, false,
                               span);
                    first = false;
                    pos = edge;
                }
                if (edge > f0)
                    break;
            }
        }
        const double dividedEnd = SplitCells(*row);
        // Re-read the row's cells: splitting does not change the row's list, only their boxes.
        const std::vector<CKOLT_Cell*> now = CellsOf(m_page, *row);
        // Trailing cells start where the last own cell reached before it was split. SpanBox gives
        // that for a merged cell, but a rule cuts the former box short, hence dividedEnd. A row
        // without cells starts at the table's left side and is filled completely.
        double pos = m_table.x0;
        if (!std::isnan(dividedEnd))
            pos = dividedEnd;
        else if (!now.empty())
            pos = SpanBox(*now.back()).x1;
        const double lastEdge = m_edges.empty() ? 0 : *m_edges.rbegin();
        for (double edge : m_edges) {
            if (edge <= pos + m_tx)
                continue;
            AddRowCell(NewCell(m_page, pos, row->y0, edge, row->y1), *row, NewKind::Trailing, false, edge == lastEdge,
                       span);
            pos = edge;
        }
        CKOLT_Row* next = RowAt(m_page, m_table, ri + 1);
        // A row whose successor does not start lower is not taken as previous, so new cells keep
        // looking to the earlier row.
        if (next && next->y0 > row->y0) {
            m_previous = row;
            m_previousIndex = ri;
        }
    }
}

} // namespace

bool CKOLT_Page::RebuildTableCells(double minWidth) {
    for (auto& [key, table] : tables)
        TableRebuild(*this, *table, minWidth).Run();
    return true;
}

// Cuts each cell at the row bottoms inside its height. With bottoms at 120, 140 and 160, a cell
// from 100 to 160 keeps 100-120 as first cell with vSpan 3 and gets covered pieces 120-140 and
// 140-160.
bool CKOLT_Page::SplitCellsAtRowLines(double minWidth) {
    for (auto& [key, tp] : tables) {
        CKOLT_Table& T = *tp;
        if (T.RowCount() < 2)
            continue;
        std::set<double> bounds;
        // The rows and their cells, looked up once: the pass adds cells to no row. (A row that
        // names a cell not there might come to name a piece made here: such a table is looked
        // up afresh each time.)
        std::vector<const CKOLT_Row*> rowAt(static_cast<size_t>(T.RowCount()));
        std::vector<std::vector<CKOLT_Cell*>> cellsOf(static_cast<size_t>(T.RowCount()));
        bool stale = false;
        for (int i = 0; i < T.RowCount(); ++i)
            if (const CKOLT_Row* r = RowAt(*this, T, i)) {
                bounds.insert(r->y1);
                rowAt[static_cast<size_t>(i)] = r;
                cellsOf[static_cast<size_t>(i)] = CellsOf(*this, *r);
                stale = stale || cellsOf[static_cast<size_t>(i)].size() != r->cellIds.size();
            }
        // Call it only for rows present in rowAt. The loop over G walks the vector returned for
        // row ri, and the calls inside it ask only for rows above, so a fresh lookup never
        // replaces the vector being walked.
        const auto cellsOfRow = [&](int i) -> const std::vector<CKOLT_Cell*>& {
            std::vector<CKOLT_Cell*>& row = cellsOf[static_cast<size_t>(i)];
            if (stale)
                row = CellsOf(*this, *rowAt[static_cast<size_t>(i)]);
            return row;
        };
        for (int ri = 0; ri < T.RowCount(); ++ri) {
            const CKOLT_Row* R = rowAt[static_cast<size_t>(ri)];
            if (!R)
                continue;
            for (CKOLT_Cell* G : cellsOfRow(ri)) {
                KOLT_Box from = SpanBox(*G);
                const KOLT_Box gBox = G->OrderedBox();
                bool covered = false;
                // A merged block from a row above reaching into this row covers the cell.
                for (int ai = ri - 1; ai >= 0 && !covered; --ai) {
                    const CKOLT_Row* A = rowAt[static_cast<size_t>(ai)];
                    if (!A)
                        continue;
                    for (CKOLT_Cell* M : cellsOfRow(ai)) {
                        if (M == G || M->mergeState != KOLT_MERGE_FIRST || M->vSpan <= 1)
                            continue;
                        // M's former box is compared because its present one may already be cut to
                        // its first row or column.
                        if (M->preMergeBox.y1 > R->y0 && RangeContains(M->preMergeBox.x0, M->preMergeBox.x1, gBox.x0, gBox.x1)) {
                            G->mergeState = KOLT_MERGE_COVERED;
                            G->mergedBox = 0;
                            // From here on the boundaries of the whole block count, not those of
                            // G. The pieces still have G's x-range, and G's own spans are left
                            // alone.
                            from = M->preMergeBox;
                            covered = true;
                            break;
                        }
                    }
                }
                const double a = std::min(from.y0, from.y1), b = std::max(from.y0, from.y1);
                // Read before the loop, which clears G's bottom flag at the first cut; the border
                // moves to the last piece.
                const bool hadBottom = G->HasFlag(KOLT_CELL_BOTTOM);
                const KOLT_CellSide bottomSide = G->sides[KOLT_SIDE_BOTTOM];
                CKOLT_Cell* lastPiece = nullptr;
                for (auto it = bounds.begin(); it != bounds.end(); ++it) {
                    const double y = *it;
                    auto nx = std::next(it);
                    const double y2 = nx == bounds.end() ? y : *nx;
                    // The last bottom is paired with itself, so its height of 0 starts no piece
                    // below the table.
                    if (a + 1 < y && y < b && std::fabs(y2 - y) >= 3.5) {
                        if (!covered) {
                            // A cell merged by MergeCellRows arrives with mergedBox 1 and a vSpan
                            // already set, so its count starts again at 2. mergedBox is then set
                            // to 0, which makes the following boundaries add to the count.
                            if (G->vSpan < 2 || G->mergedBox == 1) {
                                G->hSpan = std::max(G->hSpan, 1);
                                G->vSpan = 2;
                                G->y1 = y;
                                G->flags &= ~KOLT_CELL_BOTTOM;
                            } else {
                                ++G->vSpan;
                            }
                            if (G->mergeState != KOLT_MERGE_FIRST)
                                G->preMergeBox = from;
                            G->mergedBox = 0;
                            G->mergeState = KOLT_MERGE_FIRST;
                        }
                        std::unique_ptr<CKOLT_Cell> piece = NewCell(*this, gBox.x0, y, gBox.x1, y2);
                        piece->CopyBorders(*G);
                        piece->flags &= ~KOLT_CELL_TOP;
                        piece->flags |= KOLT_CELL_BOTTOM;
                        piece->mergeState = KOLT_MERGE_COVERED;
                        piece->ownerTableId = T.id;
                        CKOLT_Cell* made = piece.get();
                        if (RegisterCell(KOLT_Point{y, gBox.x0}, std::move(piece), false, minWidth))
                            lastPiece = made;
                    }
                    if (y >= b)
                        break;
                }
                if (lastPiece && hadBottom) {
                    lastPiece->flags |= KOLT_CELL_BOTTOM;
                    lastPiece->sides[KOLT_SIDE_BOTTOM] = bottomSide;
                }
            }
        }
    }
    return true;
}

// Compares neighbours in the order of the row's list. With cells 50-150 and 230-400 and a minWidth
// of 10, a cell 150-230 of the row's height is added, without any merge. Overlapping neighbours
// give a negative width and are passed over.
bool CKOLT_Page::FillCellGaps(double minWidth) {
    for (auto& [key, tp] : tables) {
        CKOLT_Table& T = *tp;
        for (int ri = 0; ri < T.RowCount(); ++ri) {
            const CKOLT_Row* R = RowAt(*this, T, ri);
            if (!R)
                continue;
            const std::vector<CKOLT_Cell*> own = CellsOf(*this, *R);
            // Written as i + 1 < size because size() - 1 would wrap around for a row without
            // cells.
            for (size_t i = 0; i + 1 < own.size(); ++i) {
                const double left = own[i]->x1, right = own[i + 1]->x0;
                if (right - left <= minWidth)
                    continue;
                std::unique_ptr<CKOLT_Cell> gap = NewCell(*this, left, R->y0, right, R->y1);
                gap->ownerTableId = T.id;
                RegisterCell(KOLT_Point{R->y0, left}, std::move(gap), false, minWidth);
            }
        }
    }
    return true;
}

} // namespace KOLT_ANALYZER
