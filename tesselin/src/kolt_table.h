// Tables and table rows that the table passes assemble from ruled cells.
#pragma once

#include <vector>

#include "kolt_cell.h"
#include "kolt_obj.h"

namespace QXCommonNS {
class QXXmlSerializer;
}

namespace KOLT_ANALYZER {

class CKOLT_Page;
struct KOLT_PageElements;
class CKOLT_Table;

// Row and table flag bits (beside KOLT_FLAG_TAKEN for a dropped one).
constexpr uint32_t KOLT_ROW_TAKEN = 0x1;   // a row taken into a table
constexpr uint32_t KOLT_ROW_LEFT = 0x1000; // carries the table's left side
constexpr uint32_t KOLT_ROW_RIGHT = 0x2000;
constexpr uint32_t KOLT_TABLE_ROWS_TAKEN = 0x1;
constexpr uint32_t KOLT_TABLE_NESTED = 0x10;
constexpr uint32_t KOLT_TABLE_CELL_MEMBERS = 0x10000000;
constexpr uint32_t KOLT_TABLE_DRAWN_GRID = 0x20000000; // built from rules and text rows alone

// The box-growing rule of the row and table builders: a left or top edge is taken when it
// lies further out or the edge is not set yet (at most 1), a right or bottom edge when it
// lies further out.
void KOLT_UnionLeft(KOLT_Box& box, double x0);
void KOLT_UnionTop(KOLT_Box& box, double y0);
void KOLT_UnionRight(KOLT_Box& box, double x1);
void KOLT_UnionBottom(KOLT_Box& box, double y1);
void KOLT_UnionBox(KOLT_Box& box, const KOLT_Box& other);

// Whether the boxes overlap on one axis: the two extents together are at least as long as
// their union, or shorter by less than slack.
bool KOLT_ExtentsOverlap(double a0, double a1, double b0, double b1, double slack);

class CKOLT_Row : public CKOLT_Obj {
public:
    CKOLT_Row() = default;

    // Row building: whether cell L continues the row after cell P (A: the row above or null).
    bool ExtendWithCell(const CKOLT_Cell& L, const CKOLT_Cell& P, const CKOLT_Row* above);
    void ComputeVerticalExtent(const KOLT_PageElements& page);
    void CloseWithCell(const CKOLT_Cell& cell, const KOLT_PageElements& page);
    // The taken cells of the row become released ones (flag 8).
    void DropCells(KOLT_PageElements& page);
    bool HasStrongCells(const KOLT_PageElements& page) const;
    bool CellsShareTop(const KOLT_PageElements& page) const;
    double FullOrBottom() const { return fullBottom != 0 ? fullBottom : y1; }
    int ColumnCount() const { return static_cast<int>(widths.size()); }

    // PDF-XML writer: the row element with its cells; false (nothing written) when the page
    // has no current row.
    bool WriteXml(QXCommonNS::QXXmlSerializer& w, const icu::UnicodeString& ns, CKOLT_Page& page, bool lastRow);
    KOLT_Box ComputeBox(const CKOLT_Page& page, const CKOLT_Table* table, bool lastRow) const;

    std::vector<int> cellIds;   // left to right
    std::vector<double> widths; // one per cell plus gap columns
    double fullBottom = 0;
    double recordedBottom = 0;
    KOLT_CellSide leftSide;
    KOLT_CellSide rightSide;
};

// The page's graphics seen from a table: those inside it (each side within 3.6 pt), and those
// overlapping it on both axes (with the given slack) that neither lie inside nor contain it.
struct KOLT_GraphicTally {
    int insideOperators = 0, insideCurves = 0, insideSlanted = 0, insideAxis = 0;
    int outsideOperators = 0, outsideCurves = 0;
    double curveWidth = 0, curveHeight = 0; // largest inside graphic with curves
};

class CKOLT_Table : public CKOLT_Obj, public CKOLT_ObjText {
public:
    explicit CKOLT_Table(int tableId) { id = tableId; }

    void MergeColumnEdges(const CKOLT_Row& row, double tolerance);
    bool AcceptsLastRow(CKOLT_Row& row, KOLT_PageElements& page);
    bool HasRegularGrid(const KOLT_PageElements& page) const;
    bool IsDrawnFigure(KOLT_PageElements& page) const;
    KOLT_GraphicTally TallyGraphics(KOLT_PageElements& page, double overlapSlack) const;
    void CountCellText(KOLT_PageElements& page);
    void ReleaseCells(KOLT_PageElements& page);
    int RowCount() const { return static_cast<int>(rowIds.size()); }

    // PDF-XML writer: the table element with its columns and rows (the caller makes the table
    // the page's current table); false when a row cannot be written.
    bool WriteXml(QXCommonNS::QXXmlSerializer& w, const icu::UnicodeString& ns, CKOLT_Page& page);

    std::vector<int> rowIds; // top to bottom
    int columnCount = 0;
    std::vector<double> columnWidths; // from x0, left to right
    int cellCount = 0;
    int rotatedChars = 0;
};

} // namespace KOLT_ANALYZER
