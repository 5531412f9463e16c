// The table grid of an area: divider offsets from the area's left and top edges,
// in display units. Copying keeps both lists sorted ascending.
#pragma once

#include <QList>

namespace Tallowin {

class CGleanerTable {
public:
    QList<float> x;          // column dividers
    QList<float> y;          // row dividers
    int row_priority = 0;    // 0: rows are added and removed at the top edge, 1: at the bottom
    int cell_priority = 0;   // 0: columns at the left edge, 1: at the right

    CGleanerTable() = default;
    CGleanerTable(const CGleanerTable& other);
    CGleanerTable& operator=(const CGleanerTable& other);
    virtual ~CGleanerTable() = default;

    bool operator==(const CGleanerTable& other) const;
};

} // namespace Tallowin
