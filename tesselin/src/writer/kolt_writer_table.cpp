// Tables and rows of the page tree; the cells write themselves.
#include <algorithm>

#include <qxcommon/QXXmlSerializer.h>

#include "kolt_lib.h"
#include "kolt_page.h"
#include "kolt_writer_attrs.h"
#include "tesselin/PDFXMLVocabulary.h"

namespace KOLT_ANALYZER {

using QXCommonNS::QXXmlSerializer;

// Writes a table as its column widths followed by its rows, and a row as its box followed by its
// cells. A row finds its table through currentTableId in the page's write state, which the caller
// has to set before writing the table. ComputeBox derives the row's box from its cells and the
// table's sides, since a cell can reach past its row.
bool CKOLT_Table::WriteXml(QXXmlSerializer& w, const icu::UnicodeString& ns, CKOLT_Page& page) {
    w.startElement(ns, QXPDFXML::E_table);
    KOLT_WriteRectAttributes(w, ns, GetBox());
    w.attribute(ns, QXPDFXML::A_table_column_count, KOLT_FormatInt(columnCount));
    w.attribute(ns, QXPDFXML::A_table_row_count, KOLT_FormatInt(RowCount()));
    for (int c = 0; c < columnCount; ++c) {
        // A column without a stored width is written as 0, so the column elements match the count
        // written above.
        const double width = c < static_cast<int>(columnWidths.size()) ? columnWidths[static_cast<size_t>(c)] : 0.0;
        w.startElement(ns, QXPDFXML::E_table_column);
        w.attribute(ns, QXPDFXML::A_width, KOLT_FormatPoints(width));
        w.endElement(ns, QXPDFXML::E_table_column);
    }
    bool ok = true;
    for (size_t i = 0; i < rowIds.size(); ++i) {
        page.context->PageWriteState().currentRowId = rowIds[i];
        auto row = page.rows.find(rowIds[i]);
        // A missing row ends the table but leaves ok true; only a row that fails to write makes
        // the result false.
        if (row == page.rows.end() || !row->second)
            break;
        if (!row->second->WriteXml(w, ns, page, i + 1 == rowIds.size())) {
            ok = false;
            break;
        }
    }
    // Closed on every path, so that the file stays well formed.
    w.endElement(ns, QXPDFXML::E_table);
    return ok;
}

KOLT_Box CKOLT_Row::ComputeBox(const CKOLT_Page& page, const CKOLT_Table* table, bool lastRow) const {
    KOLT_Box box;
    const double ownBottom = std::max(y0, y1);
    bool anyCell = false;
    double lowest = 0;
    for (int cellId : cellIds) {
        const CKOLT_Cell* cell = page.FindCell(cellId);
        if (!cell)
            break;
        const double top = std::min(cell->y0, cell->y1);
        const double bottom = std::max(cell->y0, cell->y1);
        if (!anyCell || box.y0 == 0 || top < box.y0)
            box.y0 = top;
        // In the last row only a cell that reaches the row's own bottom counts, and the last such
        // cell sets the value.
        if (lastRow) {
            if (bottom >= ownBottom)
                box.y1 = bottom;
        } else if (box.y1 == 0) {
            // The first cell sets the bottom, held to the row's own: with a row ending at 120, a
            // cell reaching down to 150 gives 120.
            box.y1 = std::min(bottom, ownBottom);
        }
        lowest = anyCell ? std::max(lowest, bottom) : bottom;
        anyCell = true;
    }
    // The one row of a table reaches down to its lowest cell.
    if (anyCell && table && table->RowCount() == 1 && lowest > box.y1)
        box.y1 = lowest;
    // A last row whose cells all end above its own bottom keeps that bottom rather than none.
    if (anyCell && box.y1 == 0)
        box.y1 = ownBottom;
    if (table) {
        if (anyCell)
            box.x0 = table->x0;
        box.x1 = table->x1;
    }
    return box;
}

bool CKOLT_Row::WriteXml(QXXmlSerializer& w, const icu::UnicodeString& ns, CKOLT_Page& page, bool lastRow) {
    if (page.context->PageWriteState().currentRowId < 0)
        return false;
    const CKOLT_Table* table = nullptr;
    // An unknown table leaves the pointer null, and ComputeBox then sets no left or right side.
    if (auto it = page.tables.find(page.context->PageWriteState().currentTableId); it != page.tables.end())
        table = it->second.get();
    w.startElement(ns, QXPDFXML::E_row);
    KOLT_WriteRectAttributes(w, ns, ComputeBox(page, table, lastRow));
    for (int cellId : cellIds) {
        CKOLT_Cell* cell = page.FindCell(cellId);
        if (!cell)
            break;
        cell->WriteXml(w, ns, page);
    }
    w.endElement(ns, QXPDFXML::E_row);
    return true;
}

} // namespace KOLT_ANALYZER
