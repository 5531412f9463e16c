/*
 * Writes the PDF content stream for a table: first the grid as one stroked path, then the cell
 * texts in a single text object. The longest row sets the column count and so the grid's width;
 * shorter rows leave their last cells blank.
 */
#include "testsupport/RuledTable.h"

#include <algorithm>
#include <sstream>

#include "testsupport/TextEncoding.h"

namespace testsupport {

namespace {

size_t columnCount(const std::vector<std::vector<std::string>>& rows) {
    size_t n = 0;
    for (const auto& r : rows) n = std::max(n, r.size());
    return n;
}

} // namespace

double RuledTable::width() const { return columnWidth * static_cast<double>(columnCount(rows)); }
double RuledTable::height() const { return rowHeight * static_cast<double>(rows.size()); }

std::string RuledTable::content() const {
    std::ostringstream out;
    const size_t columns = columnCount(rows);
    const double bottom = top - height(), right = left + width();
    out << "q 0 G 1 w";
    for (size_t r = 0; r <= rows.size(); ++r) {
        const double y = top - rowHeight * static_cast<double>(r);
        out << ' ' << left << ' ' << y << " m " << right << ' ' << y << " l";
    }
    for (size_t c = 0; c <= columns; ++c) {
        const double x = left + columnWidth * static_cast<double>(c);
        out << ' ' << x << ' ' << top << " m " << x << ' ' << bottom << " l";
    }
    out << " S Q BT /" << font << ' ' << fontSize << " Tf";
    double atX = 0, atY = 0;
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c) {
            const double x = left + columnWidth * static_cast<double>(c) + 8;
            // Centres the font size in the row and lifts the baseline by a fifth of it. With top
            // 700, rowHeight 20 and fontSize 10, the first row gives 680 + 5 + 2 = 687.
            const double y = top - rowHeight * static_cast<double>(r + 1) + (rowHeight - fontSize) / 2 + fontSize * 0.2;
            // Td moves relative to the start of the previous line, so the last position is
            // subtracted.
            out << ' ' << x - atX << ' ' << y - atY << " Td " << pdfLiteral(rows[r][c]) << " Tj";
            atX = x;
            atY = y;
        }
    out << " ET";
    return out.str();
}

} // namespace testsupport
