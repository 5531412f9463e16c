// Runs the analysis of one page on a thread of its own while the caller goes on with the page
// before it: one page ahead at most. The caller makes the analysis (CPageAnalysis) on the
// document's thread, starts it here, and takes it back once the export reaches its page.
#pragma once

#include "corvane_batch_export.h"

#include <memory>
#include <thread>

#include "batch/PageAnalysis.h"

class CORVANE_BATCH_EXPORT CAnalysisAhead {
public:
    CAnalysisAhead() = default;
    // Waits for the analysis under way; its result is dropped.
    ~CAnalysisAhead();
    CAnalysisAhead(const CAnalysisAhead&) = delete;
    CAnalysisAhead& operator=(const CAnalysisAhead&) = delete;

    // Runs analysis on the thread; one started before and not taken is waited for and dropped.
    void Start(std::unique_ptr<CPageAnalysis> analysis);
    // The analysis of pageIndex once it has run; null when none was started for that page (one
    // of another page is waited for and dropped).
    std::unique_ptr<CPageAnalysis> Take(int pageIndex);
    // Waits for the analysis under way and drops it.
    void Drop();

private:
    std::unique_ptr<CPageAnalysis> Wait();

    std::unique_ptr<CPageAnalysis> m_analysis;
    std::thread m_thread;
};
