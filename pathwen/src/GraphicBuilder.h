// Path-painting and clipping operators: painted paths become graphic records, W and W* add a
// clipping path to the clip list.
#pragma once

#include <vector>

#include <qxpdf/QXPDFContent.h>
#include <qxpdf/QXPDFOperator.h>

#include "ItemHead.h"
#include "PathReader.h"
#include "pathwen/QXPWRecords.h"

namespace Pathwen {

class GraphicBuilder {
public:
    // Reads the current path (the content's construction operators) at a painting or clipping
    // operator. For S s f F f* B B*
    // b b* fills `graphic` and returns true; for W and W* appends a clipping path to `clipList`;
    // for n (and anything else) only drops the path.
    bool paint(const QXPDFNS::QXPDFOperator& op, const std::vector<QXPDFNS::QXPDFPathSegment>& path,
               const QXPDFNS::QXPDFGraphicState& state, const PageSpace& space, const ItemHead& head,
               CQXPW_ClipList& clipList, CQXPW_Graphic& graphic);

    // The CQXPW_PaintType of a painting operator, and whether it closes the path first.
    static int paintTypeOf(QXPDFNS::QXPDFNameEnum op, bool& closes);

private:
    PathReader m_reader;
};

} // namespace Pathwen
