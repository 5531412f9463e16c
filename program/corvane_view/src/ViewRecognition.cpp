// Recognition of the current page from the view: the document's recognition jobs fill the
// page, and the view takes the result as its trackers in one undo step.
#include <QApplication>
#include <QGuiApplication>

#include "corvane_batch/DocumentJobs.h"
#include "corvane_res/AppMessageBox.h"
#include "corvane_res/StringTable.h"
#include "corvane_frame/CFrameHost.h"
#include "corvane_view/CCorvaneView.h"
#include "corvane_view/CViewHost.h"
#include "corvane_view/ViewCommandIds.h"

using Tallowin::CGleanerPage;

namespace CorvaneView {

namespace {

// Restores the cursor however the recognition ends.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace

void CCorvaneView::SaveCtrlKeyState() {
    m_bCtrlAtRecognition = (QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier) != 0;
}

void CCorvaneView::EndRecognition() {
    m_bCtrlAtRecognition = false;
    RenumberOutputOrder();
    StoreAreaTrackers(false);
}

RecognizeOutcome CCorvaneView::RecognizeCurrentPage(bool ocr, bool confirm) {
    COpenDocument* document = m_host.GetOpenDocument();
    COcrEngine* engine = ocr ? m_host.GetOcrEngine() : nullptr;
    if (!HasPages() || !document || (ocr && !engine) || IsManualOrder())
        return {RecognizeOutcome::Unavailable, QString()};
    const int pageIndex = m_host.GetCurrentPageIndex();
    CGleanerPage& page = m_host.GetCurrentPage();
    if (confirm && (!page.text_areas.isEmpty() || !page.image_areas.isEmpty()) &&
        m_host.GetFrameHost().MessageBoxText(
            this, CorvaneRes::LoadResString(CorvaneRes::IDS_CONFIRM_CLEAR_AREAS),
            Corvane::MB_YESNO | Corvane::MB_ICONQUESTION | Corvane::MB_DEFBUTTON2) != Corvane::IDYES)
        return {RecognizeOutcome::Declined, QString()};

    m_selection.clear();
    // The page as it was, and every other page whose offsets recognition sets to 0, make one
    // undo step.
    StoreAreaTrackers(false);
    if (Tallowin::CDataDiff* diff = m_host.AddUndoRecord()) {
        diff->SavePageBefore(pageIndex, page);
        for (int i = 0; i < m_host.GetPageCount(); ++i) {
            if (i == pageIndex) continue;
            const CGleanerPage* other = m_host.GetPage(i);
            if (other && (other->page_offset_x != 0 || other->page_offset_y != 0)) diff->SavePageBefore(i, *other);
        }
    }

    CorvaneJobs::RecognizeResult result;
    {
        WaitCursor wait;
        SaveCtrlKeyState();
        const bool keepApart = m_bCtrlAtRecognition;
        result = ocr ? CorvaneJobs::RecognizePageByOcr(*document, pageIndex, *engine, m_host.GetWorkFolder(), keepApart)
                     : CorvaneJobs::RecognizePageByAnalysis(*document, pageIndex, keepApart);
    }
    // Whatever the outcome, the trackers show the page as the job left it (without text and
    // image areas when it failed), so that no edit writes the old areas back.
    ReloadPage();
    EndRecognition();
    m_host.SetModified(true);
    InvalidateView();
    switch (result.status) {
    case CorvaneJobs::RecognizeDone: return {RecognizeOutcome::Done, QString()};
    case CorvaneJobs::RecognizePageTooLarge: return {RecognizeOutcome::PageTooLarge, result.message};
    default: return {RecognizeOutcome::Failed, result.message};
    }
}

void CCorvaneView::ShowRecognitionMessage(const RecognizeOutcome& outcome) {
    if (outcome.message.isEmpty()) return;
    const int style = outcome.status == RecognizeOutcome::Failed ? Corvane::MB_OK | Corvane::MB_ICONWARNING
                                                                 : Corvane::MB_OK;
    m_host.GetFrameHost().MessageBoxText(this, outcome.message, style);
}

} // namespace CorvaneView
