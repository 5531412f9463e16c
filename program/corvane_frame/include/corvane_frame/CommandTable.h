// The command table: for every command shown on the ribbon, its file menu and its colour
// galleries, the caption on the control and the key tip shown under Alt. The position of an
// entry is the position of its icon; the recent file 1 stands twice (the second only takes
// an icon position), so lookups answer the first entry with an id.
#pragma once

#include "corvane_frame_export.h"

#include "brasken/CRVCommand.h"

namespace Corvane {

// The 93 entries in their fixed order, built once.
CORVANE_FRAME_EXPORT const CRVCommandTable& CommandTable();

} // namespace Corvane
