// The main window's document commands (open, recent files, save, close, help) and its page,
// recognition, zoom, rotation and offset commands. The work is the application's and its
// document jobs'; here are the dialogs, questions and order of steps around them.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

#include "corvane_batch/DocumentJobs.h"
#include "brasken_common/CRVCommon.h"
#include "brasken/CRVRibbonBar.h"
#include "corvane_res/StringTable.h"
#include "corvane_docsvc/KeldTool.h"
#include "corvane_frame/CAboutDlg.h"
#include "corvane_frame/CAnalyzePageDlg.h"
#include "corvane_frame/CDialogFolders.h"
#include "brasken/CRVStatusBar.h"
#include "corvane_frame/CKTPageData.h"
#include "corvane_frame/CPageThumbPane.h"
#include "corvane_frame/CSortThumbPane.h"
#include "corvane_window/CMainFrame.h"
#include "corvane_frame/CProgressDialog.h"
#include "corvane_frame/CSettingCopyDlg.h"
#include "corvane_frame/CThumbnailLists.h"
#include "corvane_window/CWindowApp.h"
#include "corvane_frame/CommandIds.h"
#include "corvane_frame/MainRibbon.h"
#include "corvane_frame/ThumbRender.h"
#include "corvane_view/CCorvaneView.h"
#include "corvane_view/ViewCommandIds.h"

using namespace Corvane;
using Tallowin::CGleanerPage;

namespace {

// MB_DEFBUTTON2 makes No the default button, so a reflexive Enter does not clear the history,
// overwrite a file or drop a page's areas.
constexpr int kYesNoWarning = MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2;
constexpr int kYesNoQuestion = MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2;

QString lowerExtension(QString path) {
    QString folder, name, extension;
    CCorvaneApp::SplitPath(path, folder, name, extension);
    return extension.toLower();
}

} // namespace

// --- Documents.

void CMainFrame::OnFileOpenDocument() {
    // Where this dialog last opened a file, else beside the last file opened, else the
    // documents folder.
    CDialogFolders& folders = m_app.DialogFolders();
    const QStringList& recent = m_app.GeneralSettings().recentFiles;
    const QString fallback = !recent.isEmpty()
                                 ? recent.first()
                                 : QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QStringLiteral("/.");
    const QString start = folders.StartPath(CDialogFolders::Pdf, QString(), fallback);
    // When chooseOpenFile is set it replaces the dialog, which lets a test supply the path.
    const QString path =
        chooseOpenFile ? chooseOpenFile(start)
                       : QFileDialog::getOpenFileName(this, QString(), start,
                                                      QStringLiteral("PDF/IVOR ファイル (*.pdf *.ivor)"));
    if (path.isEmpty()) return;
    // Remembered before the open is tried, so the folder is kept even if the document turns out to
    // be unreadable.
    folders.Remember(CDialogFolders::Pdf, path);
    m_app.OpenDocument(path);
}

void CMainFrame::OpenDroppedFiles(const QStringList& paths) {
    // Only the first of several files is opened.
    if (paths.isEmpty() || paths.first().isEmpty()) return;
    m_app.OpenDocument(paths.first());
}

void CMainFrame::OpenRecentFile(int n) {
    QStringList& files = m_app.GeneralSettings().recentFiles;
    if (n < 1 || n - 1 >= files.size()) return;
    // A copy, because opening a document rearranges this list and a reference into it might not
    // survive the call.
    const QString path = files.at(n - 1);
    if (m_app.OpenDocument(path)) return;
    // A file that is still there (locked, damaged, a password not given) stays in the list.
    if (!QFileInfo::exists(path)) files.removeAll(path);
}

void CMainFrame::OnFileMruClear() {
    if (m_app.MessageBoxText(QStringLiteral("ファイル履歴をクリアします。"), kYesNoWarning) == IDNO) return;
    m_app.GeneralSettings().recentFiles.clear();
}

// The first recent file stands for the open document. If it is an .ivor package it is overwritten
// without a question; a PDF, or an empty list, leads to the dialog of OnFileSaveInfoAs.
bool CMainFrame::OnFileSaveInfo() {
    const QString path = m_app.GeneralSettings().recentFiles.value(0);
    if (lowerExtension(path) != QStringLiteral(".ivor")) return OnFileSaveInfoAs();
    if (!SavePackageTo(path)) return false;
    // Reached only after a successful save, so a failed one leaves the document marked as changed
    // and closing still asks.
    m_app.GetGleanerAppData().modified = 0;
    return true;
}

// The writing step of both save commands. It reports a failure itself, so callers just return
// false, and it leaves the modified flag, the title and the recent files to them.
bool CMainFrame::SavePackageTo(const QString& path) {
    // The order shown on screen during manual ordering belongs in the saved pages.
    if (IsManualOrder()) m_app.EndManualOrder();
    const CorvaneJobs::JobResult saved = CorvaneJobs::SavePackage(m_app.Document(), path, m_app.TempFiles());
    if (!saved) m_app.MessageBoxText(saved.message);
    return bool(saved);
}

bool CMainFrame::OnFileSaveInfoAs() {
    Tallowin::CGleanerAppData& data = m_app.GetGleanerAppData();
    // Named after the document, where the last package was saved, else beside the file the
    // work came from.
    const QString from = m_app.GeneralSettings().recentFiles.value(0);
    const QString fallback = from.isEmpty()
                                 ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QStringLiteral("/.")
                                 : from;
    CDialogFolders& folders = m_app.DialogFolders();
    const QString suggested = folders.StartPath(CDialogFolders::Package, data.pdf_name + QStringLiteral(".ivor"), fallback);
    QString path = chooseSaveFile
                       ? chooseSaveFile(suggested)
                       : QFileDialog::getSaveFileName(this, QString(), suggested,
                                                      QStringLiteral("抽出情報ファイル (*.ivor)"), nullptr,
                                                      QFileDialog::DontConfirmOverwrite);
    if (path.isEmpty()) return false;
    folders.Remember(CDialogFolders::Package, path);
    // Must come before the existence check: "report" becomes "report.ivor", and that is the file
    // the question has to be about. The dialog's own overwrite question is off because it would
    // test the name before this step.
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".ivor");
    if (QFileInfo::exists(path)) {
        // Both placeholders are replaced in one go, so the resource text has to contain exactly
        // this sequence for the file name to appear.
        const QString ask = CCorvaneApp::LoadResString(CorvaneRes::IDS_CONFIRM_OVERWRITE)
                                .replace(QStringLiteral("%s\n%s"), QFileInfo(path).fileName() + u'\n' +
                                                                       QStringLiteral("保存する"));
        if (m_app.MessageBoxText(ask, kYesNoWarning) != IDYES) return false;
    }
    // The package is written beside the target and renamed over it only when complete, so a
    // failed save leaves the file that was there as it was: nothing is deleted here.
    if (!SavePackageTo(path)) return false;
    data.modified = 0;
    QString copy = path, savedFolder, name, extension;
    CCorvaneApp::SplitPath(copy, savedFolder, name, extension);
    // The name without its extension; the next save dialog suggests it again. Saving work.pdf as
    // final.ivor gives "final" here and final.ivor in the title.
    data.pdf_name = name;
    setWindowTitle(QStringLiteral(" %1 [ %2%3 ]")
                       .arg(CCorvaneApp::LoadResString(CorvaneRes::IDS_PRODUCT_NAME), name, extension.toLower()));
    // Puts the package at the head of the list, where OnFileSaveInfo looks, so the next plain save
    // writes to this file without asking.
    m_app.AddRecentFile(path);
    data.from_pdf = 0;
    return true;
}

void CMainFrame::OnFileCloseDocument() {
    // A cancelled save question or a failed save makes this false; the document then stays open
    // and the views are still right.
    if (m_app.CloseDocument()) RefreshViews();
}

void CMainFrame::OnAppAbout() {
    CAboutDlg dlg(m_app, this);
    dlg.exec();
}

void CMainFrame::OnAppHelp() { m_app.OpenHelp(this, 0); }

void CMainFrame::OnAppManual() {
    // The manual as a PDF beside the program when there is one, else the HTML manual.
    const QString pdf = CRVCommon::getModuleFolderPath() + QStringLiteral("CorvaneManualJ.pdf");
    if (QFileInfo(pdf).isFile())
        m_app.OpenWithDesktop(this, QUrl::fromLocalFile(pdf), pdf);
    else
        m_app.OpenHelp(this, 0);
}

// --- Recognition.

void CMainFrame::OnRecognizeAnalyze() {
    // The view redraws its page; the thumbnails do not change.
    m_view->OnCommand(ID_RECOGNIZE_ANALYZE);
}

// Recognises the chosen pages one by one, making each the view's current page. code tells how the
// run ended: 0 for finished, -101 for cancelled, -100 for an exception, otherwise the view's
// status. All these endings meet after the loop, where the earlier page and the controls are
// restored before any message. Pages already done are not rolled back here.
void CMainFrame::OnRecognizeRange() {
    COpenDocument& doc = m_app.Document();
    // The thumbnails in the dialog need both: the document for the page data and the renderer for
    // the pictures.
    if (!doc.KeldTool() || !doc.Renderer()) return;
    const int dpi = m_app.GetScreenDpi();
    CAnalyzePageDlg dlg(m_app,
                        MakePageThumbInfos(doc.KeldTool()->GetDocument(), doc.Data().gleaner_template.pages, dpi, dpi),
                        MakePageThumbRender(doc.Renderer(), doc.RenderMutex()), this);
    dlg.EnableOcr(m_app.GetOcrEngine() != nullptr);
    if (dlg.exec() != QDialog::Accepted) return;
    const QList<int> chosen = dlg.GetChosenPages();
    const bool ocr = dlg.m_nUseOcr != 0 && m_app.GetOcrEngine() != nullptr;
    const QString step = ocr ? QStringLiteral("%1 ページを画像化して認識") : QStringLiteral("%1 ページを解析して認識");
    QString why;

    int code = 0;
    const int remembered = m_app.GetCurrentPageIndex();
    // The window takes no commands meanwhile; the progress window (its child) stays usable.
    SetBusy(true);
    // An exception must not leave this function, or the window would stay disabled by SetBusy.
    // Leaving the block also destroys the progress window before the messages appear.
    try {
        CProgressDialog progress(this);
        progress.Create();
        // Happens once, before the first page, so a later cancel does not bring the cleared areas
        // back.
        if (dlg.m_nClearOther) m_app.ClearAllPageAreas(true);
        const int n = int(chosen.size());
        for (int j = 0; j < n; ++j) {
            const int page = chosen.at(j);
            // Counts finished pages only: four pages show 0, 25, 50 and 75.
            progress.SetProgress(j * 100 / n);
            progress.SetMessage(step.arg(page + 1));
            // Lets a click on cancel arrive before the flag is tested. A cancel therefore takes
            // effect between pages, and the page in progress is completed first.
            PumpDialogMessages(this);
            if (progress.m_bCancel) {
                code = -101;
                break;
            }
            // Passes false for recording, unlike the page commands, so going back does not step
            // through the pages of the run.
            m_app.SetCurrentPage(page, false);
            PumpDialogMessages(this);
            // The view recognises the page through the same job as the batch, one undo step
            // per page.
            const CorvaneView::RecognizeOutcome outcome = m_view->RecognizeCurrentPage(ocr, false);
            if (outcome.status != CorvaneView::RecognizeOutcome::Done) {
                // The first page that fails ends the run; the pages after it are not tried.
                code = outcome.status;
                why = outcome.message;
                break;
            }
        }
    } catch (...) {
        code = -100;
    }
    m_app.SetCurrentPage(remembered, false);
    PumpDialogMessages(this);
    SetBusy(false);
    // What the analysis or the OCR engine said, then how the run ended.
    if (!why.isEmpty()) m_app.MessageBoxText(why, MB_OK | MB_ICONWARNING);
    if (code == -101)
        m_app.MessageBoxText(QStringLiteral("自動認識を中断しました。"));
    else if (code != 0)
        m_app.MessageBoxText(QStringLiteral("自動認識でエラーが発生しました。(%1)").arg(code));
    else
        m_app.MessageBoxText(QStringLiteral("自動認識を終了しました。"));
    RefreshViews();
}

// Disables the parts rather than the frame, which would take its child progress window with it.
// This is a plain switch without a count, so a nested pair of calls would enable everything at the
// inner false.
void CMainFrame::SetBusy(bool busy) {
    for (QWidget* part : {static_cast<QWidget*>(m_ribbon), static_cast<QWidget*>(m_statusBar),
                          static_cast<QWidget*>(m_view), static_cast<QWidget*>(m_pagePane),
                          static_cast<QWidget*>(m_sortPane)})
        part->setEnabled(!busy);
    if (busy)
        m_updateTimer->stop();
    else
        m_updateTimer->start();
}

// --- Pages.

void CMainFrame::OnPageFirst() {
    if (m_app.GetPageCount() > 0) m_app.SetCurrentPage(0, true);
}

void CMainFrame::OnPagePrev() {
    const int page = m_app.GetCurrentPageIndex();
    // The test also covers a negative index, so nothing is recorded when there is no earlier page.
    if (page > 0) m_app.SetCurrentPage(page - 1, true);
}

void CMainFrame::OnPageNext() {
    const int page = m_app.GetCurrentPageIndex();
    // On the last of three pages 2 < 2 fails, so the command does nothing.
    if (page >= 0 && page < m_app.GetPageCount() - 1) m_app.SetCurrentPage(page + 1, true);
}

void CMainFrame::OnPageLast() {
    // Becomes -1 without pages, which the next test rejects.
    const int last = m_app.GetPageCount() - 1;
    if (last >= 0) m_app.SetCurrentPage(last, true);
}

void CMainFrame::OnSelectPage(int page, bool record) {
    if (page < 0 || page >= m_app.GetPageCount()) return;
    // Manual ordering ends before the page changes, and also when the current page is chosen
    // again, in which case only the mode changes.
    if (IsManualOrder()) OnCommand(ID_INTERNAL_SELECT_MODE);
    if (page != m_app.GetCurrentPageIndex()) m_app.SetCurrentPage(page, record);
}

// --- Zoom.

void CMainFrame::OnZoomIn() {
    if (m_zoomCombo) m_view->ZoomStep(true);
    RefreshViews();
}

void CMainFrame::OnZoomOut() {
    if (m_zoomCombo) m_view->ZoomStep(false);
    RefreshViews();
}

void CMainFrame::OnZoomPreset(int zoom) {
    if (!m_zoomCombo || !ZoomPresets().contains(zoom)) return;
    // Mode 0 is neither of the two fits, so both fit commands lose their check mark once a fixed
    // zoom is chosen.
    m_app.SetFitMode(0, false);
    m_app.SetZoom(zoom, true);
    SetZoomComboValue(zoom);
    RefreshViews();
}

// Takes 1 for the page and 2 for the width, the values GetFrameCommandState compares with. The
// zoom update flag has to stay set until the refresh is over, so keep both steps between the two
// calls.
void CMainFrame::ApplyFitMode(int mode) {
    m_view->SetZoomUpdate(1);
    m_app.SetFitMode(mode, true);
    RefreshViews();
    m_view->SetZoomUpdate(0);
}

void CMainFrame::OnZoomFitPage() { ApplyFitMode(1); }

void CMainFrame::OnZoomFitWidth() { ApplyFitMode(2); }

// --- Rotation, offsets, copies to other pages.

void CMainFrame::OnRotate(int quarterTurns) {
    const int index = m_app.GetCurrentPageIndex();
    if (index < 0) return;
    CGleanerPage& page = m_app.GetCurrentPage();
    // Only a page that has areas asks, because turning it discards them. Any answer but Yes leaves
    // the page untouched.
    if (m_app.PageHasAreas(true, page) &&
        m_app.MessageBoxById(CorvaneRes::IDS_CONFIRM_CLEAR_AREAS, kYesNoQuestion) != IDYES)
        return;
    // The trackers, the areas and the OCR image belong to the old orientation, so they go before
    // page_rotate changes.
    m_view->ClearAreaTrackers();
    m_app.ClearPageAreas(true, page);
    m_app.RemoveOcrPageImage(index);
    // OnPageOffset gives all pages the same offsets, so they are reset on all pages too, not just
    // on the turned one.
    for (CGleanerPage& p : m_app.GetGleanerAppData().gleaner_template.pages) {
        p.page_offset_x = 0;
        p.page_offset_y = 0;
    }
    m_app.SetModified(true);
    // Keeps the value within 0 to 3: four turns become 0, and -1 becomes 3, a quarter turn to the
    // left.
    page.page_rotate = quarterTurns & 3;
    if (CThumbnailLists* lists = m_app.GetThumbnailLists(); lists && GetPageThumbWnd())
        lists->SetCurrentPageThumbRotation(*GetPageThumbWnd(), index, RotationCodeDegrees(page.page_rotate));
    RefreshViews();
}

void CMainFrame::OnPageOffset(int id, const QString& text) {
    // The state is checked here too, so a value entered during manual ordering changes nothing.
    if (m_app.GetPageCount() <= 0 || !GetCommandState(id).enabled) return;
    // Leading digits (with a sign) count; anything else is 0.
    int length = 0;
    if (length < text.size() && (text.at(0) == u'-' || text.at(0) == u'+')) ++length;
    while (length < text.size() && text.at(length).isDigit()) ++length;
    // "12abc" gives 12 and "-7" gives -7. A lone sign or a number too large for an int gives 0,
    // because toInt returns 0 when it fails.
    const int value = text.left(length).toInt();
    // Invalidated at the old offsets here and at the new ones after the loop, so that both the
    // places the areas leave and those they move to are redrawn.
    m_view->InvalidateAllAreas();
    for (CGleanerPage& p : m_app.GetGleanerAppData().gleaner_template.pages) {
        if (id == ID_PAGE_OFFSET_X)
            p.page_offset_x = value;
        else
            p.page_offset_y = value;
    }
    m_app.SetModified(true);
    m_view->InvalidateAllAreas();
    m_view->RepaintInvalidRegion();
}

void CMainFrame::OnApplyOtherPages() {
    COpenDocument& doc = m_app.Document();
    if (!doc.KeldTool() || !doc.Renderer()) return;
    const int dpi = m_app.GetScreenDpi();
    const int current = m_app.GetCurrentPageIndex();
    CSettingCopyDlg dlg(m_app,
                        MakePageThumbInfos(doc.KeldTool()->GetDocument(), doc.Data().gleaner_template.pages, dpi, dpi),
                        current, MakePageThumbRender(doc.Renderer(), doc.RenderMutex()), this);
    if (dlg.exec() != QDialog::Accepted) return;
    // Only the kinds of area marked in the dialog are copied to the marked pages.
    CorvaneView::AreaKinds kinds;
    kinds.text = dlg.m_nText;
    kinds.image = dlg.m_nImage;
    kinds.breaks = dlg.m_nBreak;
    kinds.range = dlg.m_nExtract;
    kinds.exclude = dlg.m_nExclude;
    // One undo step for all the pages.
    m_view->CopyAreasToPages(dlg.GetMarkedPages(), kinds);
}
