// Runs the analyses of the pages ahead of the caller on threads of its own while the caller
// goes on with the page before them. Start and Finish are called on the document's thread; the
// analyses started read nothing of the document (CPageAnalysis), so several run at once.
//   for (j = i + 1; j <= i + ahead.Workers(); ++j) ahead.Start(document, j); // once a page
//   ahead.Finish(document, i);     // page i's areas: analysed ahead, or now
//   ...                            // page i is written while the pages after it are analysed
#pragma once

#include "corvane_batch_export.h"

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "batch/PageAnalysis.h"

class CORVANE_BATCH_EXPORT CAnalysisAhead {
public:
    // workers: the threads that analyse; 0 takes as many as the machine's cores allow.
    explicit CAnalysisAhead(int workers = 0);
    // Waits for the analyses under way; their results are dropped.
    ~CAnalysisAhead();
    CAnalysisAhead(const CAnalysisAhead&) = delete;
    CAnalysisAhead& operator=(const CAnalysisAhead&) = delete;

    int Workers() const { return m_workers; }
    // Readies page pageIndex for its analysis and hands it to the threads, which take the
    // pages in their order. A page already started is left as it is.
    void Start(COpenDocument& document, int pageIndex);
    bool IsStarted(int pageIndex);
    // Puts page pageIndex's areas on the page: those of the analysis started for it, once run
    // (run now, on the caller's thread, when no thread has taken it up yet), else of one run
    // now. The job has moved on: analyses started for the pages before it are dropped.
    CorvaneJobs::RecognizeResult Finish(COpenDocument& document, int pageIndex);
    // Waits for the analyses under way and drops every one started.
    void Drop();
    // The pages whose analysis Finish took from those started.
    int PagesTakenAhead() const { return m_takenAhead; }

private:
    struct Started {
        std::unique_ptr<CPageAnalysis> analysis;
        bool running = false; // on a thread now
        bool done = false;    // run on a thread
    };

    void Loop(int worker);
    bool StartThreads();
    // Drops the analyses of the pages before `before` (all with INT_MAX), waiting for those
    // under way.
    void DropBefore(std::unique_lock<std::mutex>& lock, int before);

    const int m_workers;
    std::map<int, Started> m_started; // by page
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_quit = false;
    int m_running = 0; // analyses running on the threads
    std::vector<std::thread> m_threads; // made with the first analysis started
    int m_takenAhead = 0;
};
