// Runs the analysis of one page on a thread of its own while the caller goes on with the page
// before it: one page ahead at most. Start and Finish are called on the document's thread; the
// analysis started reads nothing of the document (CPageAnalysis).
//   ahead.Finish(document, i);     // page i's areas: analysed ahead, or now
//   ahead.Start(document, i + 1);  // then page i is written while page i + 1 is analysed
#pragma once

#include "corvane_batch_export.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "batch/PageAnalysis.h"

class CORVANE_BATCH_EXPORT CAnalysisAhead {
public:
    CAnalysisAhead() = default;
    // Waits for the analysis under way; its result is dropped.
    ~CAnalysisAhead();
    CAnalysisAhead(const CAnalysisAhead&) = delete;
    CAnalysisAhead& operator=(const CAnalysisAhead&) = delete;

    // Readies page pageIndex for its analysis and runs the analysis on the thread; one started
    // before and not finished is waited for and dropped.
    void Start(COpenDocument& document, int pageIndex);
    // Puts page pageIndex's areas on the page: those of the analysis started for it, once run,
    // else of one run now (one started for another page is waited for and dropped).
    CorvaneJobs::RecognizeResult Finish(COpenDocument& document, int pageIndex);
    // Waits for the analysis under way and drops it.
    void Drop();
    // The pages whose analysis Finish took from the thread.
    int PagesTakenAhead() const { return m_takenAhead; }

private:
    std::unique_ptr<CPageAnalysis> Wait();

    void Loop();

    std::unique_ptr<CPageAnalysis> m_analysis;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_running = false; // m_analysis is being run on the thread
    bool m_quit = false;
    std::thread m_thread; // made with the first analysis started
    int m_takenAhead = 0;
};
