// Tables drawn with rules: horizontal and vertical rules that cross each other enclose a grid of
// cells. Cells whose separating rule is missing are joined, so a cell may span rows or columns.
// The words recognised inside a table move from the text zones into its cells, and no text zone
// keeps the table's place.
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

// Which of the tables are pictures rather than tables: the grid of rules that a drawing or an
// engraving holds (its hatching, a building's lines). Its cells hold no text (the words of the
// text zones whose centre lies in it, read with some confidence, have fewer characters than it
// has cells) and its inside, away from the rules, is ink on the image, dense or continuous-tone,
// where a table's cells are white round their text.
QXOCR_EXPORT std::vector<bool> pictures(const std::vector<OcrZone>& tables, const std::vector<OcrZone>& text,
                                        const OcrImage& image);

// Moves every word of the text zones whose centre lies in a cell of one of the tables into that
// cell (one cell line per text line it came from). Lines and zones left empty go; the others
// shrink to what they keep, and one whose lines still lie round a table is cut into zones of
// consecutive lines (a line into runs of words) clear of every table, so that no zone takes in
// a table's place.
QXOCR_EXPORT void fillCells(std::vector<OcrZone>& tables, std::vector<OcrZone>& text);

} // namespace RuledTables
} // namespace QXOCRNS
