// The commands' icons: one drawing per command in the program's resources (program/corvane_res/icons),
// drawn at the ribbon's sizes (16 and 32 pixels) and at the doubles a high-density screen
// asks for. The ribbon takes them from its icon provider, so its buttons, menus and
// quick-access toolbar show the same icon for a command.
#pragma once

#include "corvane_frame_export.h"

#include <QIcon>

class CRVRibbonBar;

namespace Corvane {

// The icon of a command; null for an id without a drawing.
CORVANE_FRAME_EXPORT QIcon CommandIcon(int id);

// Makes CommandIcon the ribbon's icon provider; call before any control is added.
CORVANE_FRAME_EXPORT void LoadCommandIcons(CRVRibbonBar& ribbon);

} // namespace Corvane
