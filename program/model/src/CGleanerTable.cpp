/*
 * Copies a table grid with its divider lists sorted, and compares grids.
 */
#include "gleaner/CGleanerTable.h"

#include <algorithm>

namespace Tallowin {

CGleanerTable::CGleanerTable(const CGleanerTable& other) { *this = other; }

CGleanerTable& CGleanerTable::operator=(const CGleanerTable& other) {
    if (this == &other) return *this;
    row_priority = other.row_priority;
    cell_priority = other.cell_priority;
    x = other.x;
    std::sort(x.begin(), x.end());
    y = other.y;
    std::sort(y.begin(), y.end());
    return *this;
}

// The lists compare in order, so a table holding x = {30, 10} differs from its own copy, which
// holds {10, 30}.
bool CGleanerTable::operator==(const CGleanerTable& other) const {
    return x == other.x && y == other.y && row_priority == other.row_priority &&
           cell_priority == other.cell_priority;
}

} // namespace Tallowin
