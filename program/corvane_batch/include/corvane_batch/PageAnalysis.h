// The layout analysis of one page as a job of its own, so that the analysis can run on another
// thread while the document's thread goes on (the batch writes one page while the next one is
// analysed):
//   CPageAnalysis analysis(document, i);   // the document's thread
//   analysis.Run();                        // any one thread; reads nothing of the document
//   RecognizeResult r = analysis.Finish(document); // the document's thread, after Run
// What the analysis reads is taken at construction: the page's record (emptied of its areas),
// the options and the page's one-page copy. The job owns the copy with its parse handle
// (qxpdf/QXPDFParse.h): the analyser's walk leaves its parse there, and Finish hands both to
// the document's page cache, where the text extraction of the page opens the copy from it
// without parsing it again. Run works on these alone, so analyses of several pages may run at
// once, each on a thread.
#pragma once

#include "corvane_batch_export.h"

#include <memory>
#include <string>

#include "corvane_batch/DocumentJobs.h"
#include "gleaner/CGleanerOption.h"
#include "gleaner/CGleanerPage.h"

namespace KOLT_ANALYZER {
class KOLT_WalkedPdf;
}
namespace QXPDFNS {
class QXPDFParse;
}

class CORVANE_BATCH_EXPORT CPageAnalysis {
public:
    // How the page is turned for the analysis.
    enum class Turn {
        // As the user turned it; a page shown upside down is read turned back (see
        // CLayoutRecognizer::AnalysisTurns) and keeps its turn.
        Kept,
        // A page whose text mostly stands turned (a table set sideways, a page scanned upside
        // down) is turned so that its text stands upright, and Run analyses it again as shown;
        // only a page that neither the user nor the options turned, and that has no extraction
        // or exclusion range. When that second analysis fails, the first one stays.
        Upright,
    };

    // Readies page pageIndex for recognition (see CorvaneJobs::ClearForRecognition); a page too
    // large to render is settled here and Run does nothing for it.
    CPageAnalysis(COpenDocument& document, int pageIndex, bool keepApart = false, Turn turn = Turn::Kept);
    virtual ~CPageAnalysis() = default;
    CPageAnalysis(const CPageAnalysis&) = delete;
    CPageAnalysis& operator=(const CPageAnalysis&) = delete;

    int PageIndex() const { return m_pageIndex; }
    // The analysis; whatever it throws ends as a failed result.
    void Run();
    // Whether Run failed because the analyser gave the page up past its work budget. The
    // memory it counts is the process's, so a page analysed beside another may be given up
    // for the other's growth.
    bool OverBudget() const { return m_overBudget; }
    // Puts what Run recognised on the document's page (which must not have changed since the
    // construction) and answers how it went; a page turned upright (see Turn::Upright) with
    // its new turn.
    CorvaneJobs::RecognizeResult Finish(COpenDocument& document);

protected:
    // Recognises the page's areas into page from its one-page copy. Throws what recognition
    // throws.
    virtual void Recognize(Tallowin::CGleanerPage& page);

private:
    // After the first analysis: the user turn that shows the text of the page upright, when
    // Run is to turn the page to it (see Turn::Upright); -1 when not.
    int UprightTurns() const;

    const int m_pageIndex;
    const bool m_keepApart;
    const Turn m_turn;
    bool m_asShown = false; // the page turned upright is read as shown
    // The walk of the copy, kept by Run while it may read the copy again.
    std::shared_ptr<KOLT_ANALYZER::KOLT_WalkedPdf> m_walk;
    const Tallowin::CGleanerOption m_options;
    Tallowin::CGleanerPage m_page;
    std::shared_ptr<QXPDFNS::QXPDFParse> m_copy; // with its parse; null when it could not be made
    int m_copyTurns = 0;                         // the quarter turns it was made with
    int m_textTurns = -1;                        // the turns that stand its text upright
    bool m_textWithoutUnicode = false;           // see RecognizeResult
    CorvaneJobs::RecognizeResult m_result;
    bool m_settled = false;
    bool m_overBudget = false;
};
