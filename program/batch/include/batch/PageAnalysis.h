// The layout analysis of one page as a job of its own, so that the analysis can run on another
// thread while the document's thread goes on (the batch writes one page while the next one is
// analysed):
//   CPageAnalysis analysis(document, i);   // the document's thread
//   analysis.Run();                        // any one thread; reads nothing of the document
//   RecognizeResult r = analysis.Finish(document); // the document's thread, after Run
// What the analysis reads is taken at construction: the page's record (emptied of its areas),
// the options and the page's one-page copy, which goes to the document's page cache at Finish.
// Run works on these alone, so analyses of several pages may run at once, each on a thread.
#pragma once

#include "corvane_batch_export.h"

#include <memory>
#include <string>

#include "batch/DocumentJobs.h"
#include "gleaner/CGleanerOption.h"
#include "gleaner/CGleanerPage.h"

class CORVANE_BATCH_EXPORT CPageAnalysis {
public:
    // Readies page pageIndex for recognition (see CorvaneJobs::ClearForRecognition); a page too
    // large to render is settled here and Run does nothing for it.
    CPageAnalysis(COpenDocument& document, int pageIndex, bool keepApart = false);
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
    // construction) and answers how it went.
    CorvaneJobs::RecognizeResult Finish(COpenDocument& document);

protected:
    // Recognises the page's areas into page from its one-page copy. Throws what recognition
    // throws.
    virtual void Recognize(Tallowin::CGleanerPage& page);

private:
    const int m_pageIndex;
    const bool m_keepApart;
    const Tallowin::CGleanerOption m_options;
    Tallowin::CGleanerPage m_page;
    std::shared_ptr<const std::string> m_copy; // null when it could not be made
    int m_copyTurns = 0;                       // the quarter turns it was made with
    CorvaneJobs::RecognizeResult m_result;
    bool m_settled = false;
    bool m_overBudget = false;
};
