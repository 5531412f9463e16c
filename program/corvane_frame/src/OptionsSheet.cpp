/*
 * Builds the options dialog and runs it, with an undo for its toolbar page. The toolbar settings
 * are saved to a backup file before the dialog opens and loaded back if it is cancelled.
 */
#include "corvane_frame/OptionsSheet.h"

#include <memory>

#include "corvane_frame/CFrameHost.h"
#include "corvane_frame/CGeneralPPage.h"
#include "corvane_frame/CPropertySheet.h"
#include "corvane_frame/CQuickAccessPage.h"

namespace Corvane {

CPropertySheet* CreateOptionsSheet(CFrameHost& host, Tallowin::CGleanerOption& options, CRVRibbonBar& ribbon,
                                   bool quickAccessPage, const QString& defaultQuickAccess, QWidget* parent) {
    // The last argument is a page index and relies on the order below: general page 0, toolbar
    // page 1.
    auto* sheet = new CCustomizeOptionSheet(host, QStringLiteral("オプション"), parent, quickAccessPage ? 1 : 0);
    sheet->AddPage(new CGeneralPPage(host, options));
    sheet->AddPage(new CCustomizePageQuickAccessToolbar(host, ribbon, defaultQuickAccess));
    return sheet;
}

OptionsSheetOutcome ShowOptionsSheet(CFrameHost& host, Tallowin::CGleanerOption& options, CRVRibbonBar& ribbon,
                                     const QString& backupPath, bool quickAccessPage,
                                     const QString& defaultQuickAccess) {
    std::unique_ptr<CPropertySheet> sheet(
        CreateOptionsSheet(host, options, ribbon, quickAccessPage, defaultQuickAccess, host.GetMainWindow()));
    // With no path or a failed save there is no backup, and a Cancel then restores nothing.
    const bool backedUp = !backupPath.isEmpty() && SaveQuickAccessSettings(ribbon, backupPath);
    OptionsSheetOutcome outcome;
    outcome.accepted = sheet->exec() == QDialog::Accepted;
    // A Cancel undoes what the toolbar page did.
    if (!outcome.accepted && backedUp) LoadQuickAccessSettings(ribbon, backupPath);
    // The cast holds only while the general page is added first. It is read after a Cancel too.
    outcome.changed = static_cast<CGeneralPPage*>(sheet->GetPage(0))->IsChanged();
    return outcome;
}

} // namespace Corvane
