// The graphics-state part of every page item record.
#pragma once

#include <qxpdf/QXPDFGraphicState.h>

#include "pathwen/QXPWRecords.h"

namespace Pathwen {

// Line width in page units (the state's width times the larger of |a| and |b| of the CTM), the
// unscaled dash lengths, colours, pattern fill, cap and join.
void fillGraphicState(const QXPDFNS::QXPDFGraphicState& state, CQXPW_GraphicState& out);

} // namespace Pathwen
