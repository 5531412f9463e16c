// Tables drawn with rules: horizontal and vertical rules that cross each other enclose a grid of
// cells. Cells whose separating rule is missing are joined, so a cell may span rows or columns.
// The words recognised inside a table move from the text zones into its cells.
#pragma once

#include "qxocr_export.h"

#include <vector>

#include "qxocr/OcrResult.h"

namespace QXOCRNS {

class OcrImage;

namespace RuledTables {

// The table zones that the rules form (at least two horizontal and two vertical rules, each
// crossing at least two of the other kind), from the top, cells in rows from the top, each row
// from the left. resolution: dots per inch, for the tolerances; image, when given, for the
// colour of the borders; owners, when given, receives for each rule the index of its table, or
// -1.
QXOCR_EXPORT std::vector<OcrZone> find(const std::vector<OcrRuledLine>& rules, int resolution, const OcrImage* image = nullptr,
                                       std::vector<int>* owners = nullptr);

// Moves every word of the text zones whose centre lies in a cell of one of the tables into that
// cell (one cell line per text line it came from). Lines and zones left empty go; the others
// shrink to what they keep.
QXOCR_EXPORT void fillCells(std::vector<OcrZone>& tables, std::vector<OcrZone>& text);

} // namespace RuledTables
} // namespace QXOCRNS
