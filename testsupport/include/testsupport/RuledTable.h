// Content-stream operators that draw a ruled table: a 1-point rule round every cell and each
// cell's text (Latin, one line) shown in a font the page's resources name.
#pragma once

#include "testsupport_export.h"

#include <string>
#include <vector>

namespace testsupport {

struct TESTSUPPORT_EXPORT RuledTable {
    double left = 20; // the table's top-left corner, user space
    double top = 100;
    double columnWidth = 110;
    double rowHeight = 30;
    std::string font = "F1"; // resource name
    double fontSize = 14;
    std::vector<std::vector<std::string>> rows; // cell texts, rows from the top

    double width() const;
    double height() const;
    std::string content() const;
};

} // namespace testsupport
