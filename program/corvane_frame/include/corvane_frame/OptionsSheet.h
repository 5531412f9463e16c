// The options command: the options sheet with its general page and quick-access toolbar page.
#pragma once

#include "corvane_frame_export.h"

#include <QString>

#include "corvane_frame/QuickAccessSettings.h"
#include "gleaner/CGleanerOption.h"

class CFrameHost;
class CRVRibbonBar;
class CPropertySheet;
class QWidget;

namespace Corvane {

struct CORVANE_FRAME_EXPORT OptionsSheetOutcome {
    bool accepted = false;
    // language, flow or text_dpi changed: the window saves the options to the profile, drops
    // the OCR page images, rescales the current page to the new text_dpi, clears the selection
    // and redraws.
    bool changed = false;
};

// Opens the sheet at the general page, or at the quick-access page with quickAccessPage. The
// toolbar is written to backupPath first (a new file in the work folder) and read back from
// it unless the sheet ends with OK; the general page writes options when it is left or OK'd.
// defaultQuickAccess: the file the toolbar page's reset loads.
CORVANE_FRAME_EXPORT OptionsSheetOutcome ShowOptionsSheet(CFrameHost& host, Tallowin::CGleanerOption& options, CRVRibbonBar& ribbon,
                                                          const QString& backupPath, bool quickAccessPage,
                                                          const QString& defaultQuickAccess = DefaultQuickAccessPath());

// The sheet itself with its two pages (for ShowOptionsSheet and the pictures of the dialogs).
CORVANE_FRAME_EXPORT CPropertySheet* CreateOptionsSheet(CFrameHost& host, Tallowin::CGleanerOption& options, CRVRibbonBar& ribbon,
                                                        bool quickAccessPage, const QString& defaultQuickAccess, QWidget* parent);

} // namespace Corvane
