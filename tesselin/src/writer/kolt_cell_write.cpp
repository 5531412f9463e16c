// The cell element of the page tree: rectangle, merge attributes, cell style, and the cell's
// paragraphs with spacer paragraphs for the space between them.
#include <algorithm>
#include <cmath>

#include "kolt_cell.h"
#include "kolt_lib.h"
#include "kolt_page.h"
#include "kolt_para.h"
#include "kolt_xmlrect.h"
#include "tesselin/PDFXMLVocabulary.h"

namespace KOLT_ANALYZER {

namespace {

constexpr double kSpacerStep = 10.5;
// A hostile page can make a space of any size; more spacers than this are not written.
constexpr int kMaxSpacers = 10000;

int IndexOf(const std::vector<int>& ids, int id) {
    auto it = std::find(ids.begin(), ids.end(), id);
    return it == ids.end() ? 0 : static_cast<int>(it - ids.begin());
}

// Splits a space into whole spacer paragraphs and the remainder.
int SpacerCount(double& space) {
    if (!(space > kSpacerStep))
        return 0;
    const double n = std::floor(space / kSpacerStep);
    space = std::fmod(space, kSpacerStep);
    return n > kMaxSpacers ? kMaxSpacers : static_cast<int>(n);
}

// The cell in row i, column j of the table, or null.
const CKOLT_Cell* CellAt(const CKOLT_Page& page, const CKOLT_Table& table, int i, int j) {
    if (i < 0 || i >= table.RowCount() || j < 0)
        return nullptr;
    auto row = page.rows.find(table.rowIds[static_cast<size_t>(i)]);
    if (row == page.rows.end() || j >= static_cast<int>(row->second->cellIds.size()))
        return nullptr;
    return page.FindCell(row->second->cellIds[static_cast<size_t>(j)]);
}

// A first cell to the left, in this row or a row above, whose span reaches column c.
bool CoveredFromLeft(const CKOLT_Page& page, const CKOLT_Table& table, int r, int c) {
    for (int i = r; i >= 0; --i) {
        for (int j = c - 1; j >= 0; --j) {
            const CKOLT_Cell* cell = CellAt(page, table, i, j);
            if (!cell)
                return false;
            if (cell->mergeState != KOLT_MERGE_FIRST)
                continue;
            if (cell->hSpan > 1 && c < j + cell->hSpan)
                return true;
            break;
        }
    }
    return false;
}

// The nearest first cell above in column c, when its span reaches row r.
bool CoveredFromAbove(const CKOLT_Page& page, const CKOLT_Table& table, int r, int c) {
    for (int i = r - 1; i >= 0; --i) {
        const CKOLT_Cell* cell = CellAt(page, table, i, c);
        if (!cell)
            return false;
        if (cell->mergeState == KOLT_MERGE_FIRST)
            return cell->vSpan > 1 && r < i + cell->vSpan;
    }
    return false;
}

// Above a chain of covered cells in column c, a plain cell whose neighbour below is covered.
// The chain must hold at least one cell besides this one: a plain cell right above says
// nothing about what covers this cell.
bool CoveredByChain(const CKOLT_Page& page, const CKOLT_Table& table, int r, int c) {
    for (int i = r - 1; i >= 0; --i) {
        const CKOLT_Cell* cell = CellAt(page, table, i, c);
        if (!cell)
            return false;
        if (cell->mergeState != KOLT_MERGE_NONE)
            continue;
        if (i + 1 >= r)
            return false;
        const CKOLT_Cell* below = CellAt(page, table, i + 1, c);
        return below && below->mergeState == KOLT_MERGE_COVERED;
    }
    return false;
}

// Whether a merged block of the table covers the cell at row r, column c.
bool IsCovered(const CKOLT_Page& page, const CKOLT_Table& table, int r, int c) {
    return (c > 0 && CoveredFromLeft(page, table, r, c)) ||
           (r > 0 && (CoveredFromAbove(page, table, r, c) || CoveredByChain(page, table, r, c)));
}

} // namespace

void CKOLT_Cell::WriteAttributes(QXCommonNS::QXXmlSerializer& w, const icu::UnicodeString& ns, CKOLT_Page& page) {
    const CKOLT_Row* row = nullptr;
    const CKOLT_Table* table = nullptr;
    if (auto it = page.rows.find(page.context->PageWriteState().currentRowId); it != page.rows.end())
        row = it->second.get();
    if (auto it = page.tables.find(page.context->PageWriteState().currentTableId); it != page.tables.end())
        table = it->second.get();
    const KOLT_Box own = OrderedBox();
    const double rowTop = row ? row->y0 : own.y0;
    const double rowBottom = row ? row->y1 : own.y1;
    const int r = row && table ? IndexOf(table->rowIds, row->id) : 0;
    const int c = row ? IndexOf(row->cellIds, id) : 0;

    CKOLT_Style style(KOLT_STYLE_CELL, 0, {});
    auto border = [&](const KOLT_CellSide& side) {
        auto g = page.graphics.find(side.graphicId);
        return CKOLT_Border(g == page.graphics.end() ? nullptr : g->second.get(), side.style);
    };
    auto diagonal = [&](const KOLT_CellDiagonal& d) {
        auto g = page.graphics.find(d.graphicId);
        return CKOLT_Border(g == page.graphics.end() ? nullptr : g->second.get(), d.style);
    };
    if (HasFlag(KOLT_CELL_TOP) && rowTop - sides[KOLT_SIDE_TOP].position <= 3)
        style.borders[KOLT_SB_TOP] = border(sides[KOLT_SIDE_TOP]);
    if (HasFlag(KOLT_CELL_BOTTOM) && sides[KOLT_SIDE_BOTTOM].position - rowBottom <= 3)
        style.borders[KOLT_SB_BOTTOM] = border(sides[KOLT_SIDE_BOTTOM]);
    if (HasFlag(KOLT_CELL_LEFT))
        style.borders[KOLT_SB_LEFT] = border(sides[KOLT_SIDE_LEFT]);
    if (HasFlag(KOLT_CELL_RIGHT))
        style.borders[KOLT_SB_RIGHT] = border(sides[KOLT_SIDE_RIGHT]);
    if (HasFlag(KOLT_CELL_RIGHT_UP))
        style.borders[KOLT_SB_RIGHT_UP] = diagonal(diagonals[KOLT_DIAG_RIGHT_UP]);
    if (HasFlag(KOLT_CELL_RIGHT_DOWN))
        style.borders[KOLT_SB_RIGHT_DOWN] = diagonal(diagonals[KOLT_DIAG_RIGHT_DOWN]);
    if (shaded) {
        style.mesh.type = 1;
        style.mesh.depth = 100;
        style.mesh.color = shadingColor;
        style.mesh.backColor = shadingColor;
    }

    KOLT_Box rect = own;
    if (row && rect.y1 > row->y1)
        rect.y1 = row->y1;
    KOLT_WriteRectAttributes(w, ns, rect);

    if (mergeState == KOLT_MERGE_FIRST) {
        const int h = row ? std::min(hSpan, row->ColumnCount() - c) : hSpan;
        const int v = table ? std::min(vSpan, table->RowCount() - r) : vSpan;
        if (h <= 1 && v <= 1) {
            mergeState = KOLT_MERGE_NONE;
        } else {
            w.attribute(ns, QXPDFXML::A_bound_first, u"true");
            if (h >= 1)
                w.attribute(ns, QXPDFXML::A_bound_horizontal_num, KOLT_IntToString(h));
            if (v >= 1)
                w.attribute(ns, QXPDFXML::A_bound_vertical_num, KOLT_IntToString(v));
        }
    } else if (mergeState == KOLT_MERGE_COVERED) {
        if (table && IsCovered(page, *table, r, c))
            w.attribute(ns, QXPDFXML::A_bound, u"true");
        else
            mergeState = KOLT_MERGE_NONE;
    }

    if (!page.context)
        return;
    const int styleId = page.context->FindOrAddStyle(style);
    extraId = styleId;
    if (styleId != -1 && page.context->Styles().count(styleId))
        w.attribute(ns, QXPDFXML::A_s_id, u"s" + KOLT_IntToString(styleId));
}

bool CKOLT_Cell::WriteXml(QXCommonNS::QXXmlSerializer& w, const icu::UnicodeString& ns, CKOLT_Page& page) {
    w.startElement(ns, QXPDFXML::E_cell);
    WriteAttributes(w, ns, page);
    const KOLT_Box frame = OrderedBox();
    for (auto& [key, para] : paragraphs) {
        CKOLT_Para& P = *para;
        if (P.HasFlag(KOLT_PARA_PLACED_ELSEWHERE))
            continue;
        if (int n = SpacerCount(P.spaceBefore))
            KOLT_WriteSpacerParagraphs(w, ns, n, frame.x0, P.y0 - P.spaceBefore, false);
        P.WriteXml(w, ns, page, lines, frame);
        if (int n = SpacerCount(P.spaceAfter))
            KOLT_WriteSpacerParagraphs(w, ns, n, frame.x0, P.y1, false);
    }
    w.endElement(ns, QXPDFXML::E_cell);
    return true;
}

} // namespace KOLT_ANALYZER
