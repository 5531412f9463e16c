/*
 * Connects exports, templates, the options sheet, the colour galleries and the quick access
 * toolbar to the main window. InstallFlowCommands needs the ribbon to exist already, since it
 * dereferences it. The handlers it registers hold references to the frame and the application, so
 * both must outlive them. Each export or template command builds its own flow object on the
 * application's document and drops it when done, so nothing carries over from one command to the
 * next except through the application.
 */
#include "corvane_window/FrameFlowCommands.h"

#include <QTimer>

#include "brasken/CRVRibbonBar.h"
#include "corvane_frame/CColorGallery.h"
#include "corvane_frame/CExportFlow.h"
#include "corvane_frame/CFileChooser.h"
#include "corvane_frame/CKTPageData.h"
#include "corvane_window/CMainFrame.h"
#include "corvane_frame/CTemplateFlow.h"
#include "corvane_frame/CThumbnailLists.h"
#include "corvane_window/CWindowApp.h"
#include "corvane_frame/CommandIds.h"
#include "corvane_frame/OptionsSheet.h"
#include "corvane_frame/QuickAccessSettings.h"
#include "corvane_view/CCorvaneView.h"

namespace Corvane {

namespace {

CExportFlow exportFlow(CMainFrame& frame) {
    CWindowApp& app = frame.App();
    return CExportFlow(app, app.Document(), &frame, app.FileChooser());
}

CTemplateFlow templateFlow(CMainFrame& frame) {
    CWindowApp& app = frame.App();
    return CTemplateFlow(app, app.Document(), &frame, app.FileChooser());
}

// The pages a template replaced show their turns in the page pane.
void showTemplateRotations(CMainFrame& frame) {
    CWindowApp& app = frame.App();
    CThumbnailLists* lists = app.GetThumbnailLists();
    CKTPageThumbWnd* control = frame.GetPageThumbWnd();
    if (!lists || !control) return;
    const QList<Tallowin::CGleanerPage>& pages = app.GetGleanerAppData().gleaner_template.pages;
    for (int i = 0; i < pages.size(); ++i) lists->SetPageThumbRotation(i, pages.at(i));
    control->Init();
}

// Serves both the options command and the quick access command. Unless the sheet is accepted and
// reports a change, no settings are saved here and no page images are dropped.
void showOptions(CMainFrame& frame, bool quickAccessPage) {
    CWindowApp& app = frame.App();
    Tallowin::CGleanerOption& options = app.GetGleanerAppData().gleaner_template.option;
    const OptionsSheetOutcome outcome = ShowOptionsSheet(app, options, *frame.GetRibbon(),
                                                         app.GetTempFilePath(QStringLiteral(".qat")), quickAccessPage);
    if (!outcome.accepted || !outcome.changed) return;
    // The resolution, language or column layout changed: what was made for the old ones goes.
    options.SaveProfile(app.GetProfile());
    app.RemoveAllOcrPageImages();
    // Only the current page is given the new resolution here, and only if there is a page at all.
    if (app.GetPageCount() > 0) app.GetCurrentPage().SetDisplayDpi(options.text_dpi, true);
    if (CorvaneView::CCorvaneView* view = frame.GetView()) view->ClearSelection();
    frame.RefreshViews();
}

} // namespace

void InstallFlowCommands(CMainFrame& frame) {
    CWindowApp& app = frame.App();
    // The page index is read when the command runs, not when it is registered, so the export
    // follows the page then current.
    frame.RegisterCommand(ID_SAVE_HTML, [&frame, &app] { exportFlow(frame).SaveHtml(app.GetCurrentPageIndex()); });
    frame.RegisterCommand(ID_SAVE_TEXT, [&frame, &app] { exportFlow(frame).SaveText(app.GetCurrentPageIndex()); });
    frame.RegisterCommand(ID_SAVE_TAGGED_PDF, [&frame, &app] { exportFlow(frame).SaveTaggedPdf(app.GetCurrentPageIndex()); });
    // The page range decides whether exports are allowed, so the command states are brought up to
    // date right after it may have changed.
    frame.RegisterCommand(ID_SAVE_PAGE_RANGE, [&frame] {
        exportFlow(frame).SavePageRange();
        frame.UpdateCommandUI();
    });
    // Looks at the template and the current page at each call; no answer is stored that could go
    // stale.
    frame.SetExportCheck([&app] {
        return CExportFlow::IsExportAllowed(app.Document().Data().gleaner_template, app.GetCurrentPageIndex());
    });
    frame.RegisterCommand(ID_TEMPLATE_OPEN, [&frame] {
        // The thumbnails are turned only after a successful open, while the views are refreshed
        // either way.
        if (!templateFlow(frame).OpenTemplate()) {
            frame.RefreshViews();
            return;
        }
        showTemplateRotations(frame);
        frame.RefreshViews();
    });
    frame.RegisterCommand(ID_TEMPLATE_SAVE, [&frame] { templateFlow(frame).SaveTemplate(); });
    frame.RegisterCommand(ID_APP_OPTIONS, [&frame] { showOptions(frame, false); });
    frame.RegisterCommand(ID_CUSTOMIZE_QUICK_ACCESS, [&frame] { showOptions(frame, true); });

    CRVRibbonBar& ribbon = *frame.GetRibbon();
    // The document slot lives as long as the application, and its model with it.
    Tallowin::CGleanerColor& colors = app.Document().Data().gleaner_template.color;
    AddColorGalleries(ribbon, colors, [&frame, &app](int) {
        // The user's colours are kept in the settings at once; a package's own colours go
        // into the package when it is saved.
        Tallowin::CGleanerAppData& data = app.GetGleanerAppData();
        // Both flags count: with no document open, the colours go to the user's settings whatever
        // options_from_template says.
        if (data.doc_open && data.options_from_template)
            data.modified = 1;
        else
            data.gleaner_template.color.SaveProfile(app.GetProfile());
        frame.RefreshViews();
    });
    // A package or template may bring other colours: the swatches follow (drawn only on change).
    auto* swatches = new QTimer(&frame);
    // The frame is both the timer's parent and the context of the connection, so the captured
    // references are not used once the frame is destroyed.
    QObject::connect(swatches, &QTimer::timeout, &frame, [&ribbon, &colors] { UpdateColorSwatches(ribbon, colors); });
    // Swatches can trail a newly opened document by about half a second.
    swatches->start(500);

    LoadUserQuickAccessSettings(ribbon, app.SettingsFolder());
    // The toolbar is written while the ribbon still exists; with no settings folder nothing is
    // written.
    QObject::connect(&frame, &CMainFrame::closing, &frame, [&app, &ribbon] {
        if (!app.SettingsFolder().isEmpty())
            SaveQuickAccessSettings(ribbon, QuickAccessFilePath(app.SettingsFolder()));
    });
}

} // namespace Corvane
