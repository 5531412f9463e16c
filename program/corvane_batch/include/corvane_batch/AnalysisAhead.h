// Runs the analyses of the pages ahead of the caller on threads of its own while the caller
// goes on with the page before them. Start and Finish are called on the document's thread; the
// analyses started read nothing of the document (CPageAnalysis), so several run at once.
//   for (j = i + 1; j <= i + ahead.Workers(); ++j) ahead.Start(document, j); // once a page
//   ahead.Finish(document, i);     // page i's areas: analysed ahead, or now
//   ...                            // page i is written while the pages after it are analysed
#pragma once

#include "corvane_batch_export.h"

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "corvane_batch/PageAnalysis.h"

class CORVANE_BATCH_EXPORT CAnalysisAhead {
public:
    // Makes the analysis of a page (a CPageAnalysis by default).
    using MakeAnalysis = std::function<std::unique_ptr<CPageAnalysis>(COpenDocument& document, int pageIndex)>;

    // workers: the threads that analyse; 0 takes as many as the machine's cores allow.
    explicit CAnalysisAhead(int workers = 0, MakeAnalysis make = {});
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
    // The analyser's memory budget counts the growth of the whole process, so a page given
    // up past its budget while another page was analysed beside it is analysed again, alone:
    // once the analyses under way have ended, and before any other starts.
    CorvaneJobs::RecognizeResult Finish(COpenDocument& document, int pageIndex);
    // The pages Finish analysed again alone so far.
    int PagesAnalysedAgain() const { return m_analysedAgain; }
    // Waits for the analyses under way and drops every one started.
    void Drop();
    // The pages whose analysis Finish took from those started.
    int PagesTakenAhead() const { return m_takenAhead; }

private:
    struct Started {
        std::unique_ptr<CPageAnalysis> analysis;
        bool running = false; // on a thread now
        bool done = false;    // run on a thread
        bool beside = false;  // another analysis was under way while it ran
    };

    void Loop(int worker);
    // An analysis begins or ends, on a thread or the caller's; beside is set, for it and for
    // those under way, whenever more than one is under way. Under the lock.
    void BeginLocked(bool& beside);
    void EndLocked(bool& beside);
    // Runs analysis on the caller's thread and answers whether another ran beside it.
    bool RunHere(CPageAnalysis& analysis);
    bool StartThreads();
    // Drops the analyses of the pages before `before` (all with INT_MAX), waiting for those
    // under way.
    void DropBefore(std::unique_lock<std::mutex>& lock, int before);

    const int m_workers;
    const MakeAnalysis m_make;
    std::map<int, Started> m_started; // by page
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_quit = false;
    int m_running = 0;                  // analyses running on the threads
    std::vector<bool*> m_underWay;      // the beside flags of the analyses under way anywhere
    bool m_alone = false;               // an analysis runs alone on the caller's thread: none starts
    std::vector<std::thread> m_threads; // made with the first analysis started
    int m_takenAhead = 0;
    int m_analysedAgain = 0;
};
