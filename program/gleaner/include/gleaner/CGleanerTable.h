// The table grid of an area: divider offsets from the area's left and top edges,
// in display units. Copying keeps both lists sorted ascending.
#pragma once

#include "gleaner_export.h"

#include <utility>

#include <QList>
#include <QString>

#include "gleaner/GleanerTypes.h"

namespace Tallowin {

// A block of cells that recognition found merged: its first (top left) cell by zero-based row
// and column, and how many rows and columns it covers.
struct GLEANER_EXPORT GleanerCellSpan {
    int row = 0;
    int column = 0;
    int rows = 1;
    int columns = 1;
    bool operator==(const GleanerCellSpan&) const = default;
};

class GLEANER_EXPORT CGleanerTable {
public:
    QList<float> x;        // column dividers
    QList<float> y;        // row dividers
    int row_priority = 0;  // 0: rows are added and removed at the top edge, 1: at the bottom
    int cell_priority = 0; // 0: columns at the left edge, 1: at the right
    // Run time: merged cells of the grid recognition made, whose text belongs to their first
    // cell. Not stored and not compared; a block that no longer fits the grid counts for none.
    QList<GleanerCellSpan> spans;

    CGleanerTable() = default;
    CGleanerTable(const CGleanerTable& other);
    CGleanerTable& operator=(const CGleanerTable& other);
    virtual ~CGleanerTable() = default;

    bool operator==(const CGleanerTable& other) const;

    // The grid's cells inside rect (the area's rectangle), row by row: each cell starts where
    // the one before ends and ends at the area's edge plus its divider, cut to whole display
    // units; the last column and row end at the rectangle's edges. A divider outside the
    // rectangle, or not a number, is taken at the nearest edge.
    QList<QList<GleanerRect>> CellRects(const GleanerRect& rect) const;
    // The first cell of the merged block that holds (row, column) among spans that fit a grid
    // of rows x columns; the cell itself when none does. The first fitting block wins.
    std::pair<int, int> SpanOwner(int row, int column, int rows, int columns) const;
};

// The text of one table cell as the text services give it: one box (view pixels) per UTF-16
// unit; ok is false when the cell could not be read.
struct GLEANER_EXPORT GleanerCellText {
    QString text;
    QList<GleanerRect> boxes;
    bool ok = true;
};
using GleanerTableText = QList<QList<GleanerCellText>>; // rows of cells

} // namespace Tallowin
