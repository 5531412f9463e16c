// Page sections with their columns, and the regions of the column step.
#pragma once

#include <map>
#include <vector>

#include "kolt_containers.h"
#include "kolt_obj.h"

namespace KOLT_ANALYZER {

struct CKOLT_SectionColumn {
    KOLT_Box box;
    std::vector<int> memberIds; // blocks of the column, in column order
};

class CKOLT_Section : public CKOLT_Obj {
public:
    CKOLT_Section() = default;
    CKOLT_Section(double pageWidth, double pageHeight) : pageWidth(pageWidth), pageHeight(pageHeight) {}

    void AddColumn(int index, CKOLT_SectionColumn column) { columns[index] = std::move(column); }

    double pageWidth = 0;
    double pageHeight = 0;
    double leftMargin = 50.0;
    double rightMargin = 50.0;
    double topMargin = 50.0;
    double bottomMargin = 50.0;
    double columnGap = 0;
    int columnCount = 1;
    std::map<int, CKOLT_SectionColumn> columns;
};

struct CKOLT_LayoutRegion {
    KOLT_Box box;
    KOLT_PointMap<int> members; // frame position -> frame id
    int columnCount = 1;
    std::vector<double> columnEdges; // two per column
    int shortRuleMark = 0;

    void Reset()
    {
        members.clear();
        columnCount = 1;
        columnEdges.clear();
        shortRuleMark = 0;
    }
};

} // namespace KOLT_ANALYZER
