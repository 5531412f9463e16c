// The window's export, template and options commands, its colour galleries and its quick-access
// toolbar, put into a main window built without them.
#pragma once

#include "corvane_window_export.h"

class CMainFrame;

namespace Corvane {

// Registers the commands with the window, fills its colour popups, loads the user's quick-access
// toolbar (saved again when the window closes) and makes the export commands' state follow the
// export page range.
CORVANE_WINDOW_EXPORT void InstallFlowCommands(CMainFrame& frame);

} // namespace Corvane
