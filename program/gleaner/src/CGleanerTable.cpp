/*
 * Holds a table's divider positions and merged cells, and turns them into cell rectangles.
 * Dividers are offsets from the area's left or top edge, and copying puts them in ascending order,
 * which CellRects needs for cells that do not overlap.
 */
#include "gleaner/CGleanerTable.h"

#include <algorithm>
#include <cmath>

namespace Tallowin {

CGleanerTable::CGleanerTable(const CGleanerTable& other) { *this = other; }

CGleanerTable& CGleanerTable::operator=(const CGleanerTable& other) {
    if (this == &other) return *this;
    row_priority = other.row_priority;
    cell_priority = other.cell_priority;
    // Lists already in order stay shared with the other's (sorting would copy them).
    x = other.x;
    // cbegin() is used because begin() on a shared list would already make the copy.
    if (!std::is_sorted(x.cbegin(), x.cend())) std::sort(x.begin(), x.end());
    y = other.y;
    if (!std::is_sorted(y.cbegin(), y.cend())) std::sort(y.begin(), y.end());
    spans = other.spans;
    return *this;
}

bool CGleanerTable::operator==(const CGleanerTable& other) const {
    return x == other.x && y == other.y && row_priority == other.row_priority &&
           cell_priority == other.cell_priority;
}

QList<QList<GleanerRect>> CGleanerTable::CellRects(const GleanerRect& rect) const {
    const auto edge = [](int origin, float offset, int size) {
        // Offsets are held within the area and non-finite ones count as 0: with origin 10 and size
        // 100, an offset of 150 gives 110.
        const float inside = std::isfinite(offset) ? std::clamp(offset, 0.0f, float(std::max(size, 0))) : 0.0f;
        return int(float(origin) + inside);
    };
    // The area's own width closes the last column, so n dividers make n + 1 columns. With left 10,
    // width 100 and one divider at 40, the cells run 10 to 50 and 50 to 110.
    QList<float> columns = x;
    columns.append(float(rect.Width()));
    QList<float> rows = y;
    rows.append(float(rect.Height()));
    QList<QList<GleanerRect>> cells;
    int top = rect.top;
    for (const float r : rows) {
        const int bottom = edge(rect.top, r, rect.Height());
        QList<GleanerRect> row;
        int left = rect.left;
        for (const float c : columns) {
            const int right = edge(rect.left, c, rect.Width());
            row.append(GleanerRect(left, top, right, bottom));
            left = right;
        }
        cells.append(row);
        top = bottom;
    }
    return cells;
}

std::pair<int, int> CGleanerTable::SpanOwner(int row, int column, int rows, int columns) const {
    for (const GleanerCellSpan& s : spans) {
        // Spans reaching outside the grid are ignored. The subtraction avoids overflow in s.row +
        // s.rows for huge counts, and the sums in the next test are reached only for spans that
        // fit.
        const bool fits = s.row >= 0 && s.column >= 0 && s.rows >= 1 && s.columns >= 1 && s.row < rows &&
                          s.column < columns && s.rows <= rows - s.row && s.columns <= columns - s.column;
        if (fits && row >= s.row && row < s.row + s.rows && column >= s.column && column < s.column + s.columns)
            return {s.row, s.column};
    }
    // A cell under no span is its own owner; where spans overlap, the first in the list wins.
    return {row, column};
}

} // namespace Tallowin
