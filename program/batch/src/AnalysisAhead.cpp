/*
 * Runs one page analysis at a time on a worker thread that the first Start creates. m_running
 * wakes the worker and also holds Wait back until the job has ended; m_mutex guards it together
 * with m_analysis and m_quit.
 */
#include "batch/AnalysisAhead.h"

#include <system_error>

CAnalysisAhead::~CAnalysisAhead() {
    // Dropping first waits out a running job, so the worker is idle when m_quit is set and leaves
    // its loop.
    Drop();
    if (!m_thread.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_quit = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void CAnalysisAhead::Loop() {
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_running || m_quit; });
        if (m_quit) return;
        // The raw pointer stays valid without the lock because Wait moves m_analysis out only once
        // m_running is false.
        CPageAnalysis* job = m_analysis.get();
        lock.unlock();
        job->Run();
        lock.lock();
        m_running = false;
        m_changed.notify_all();
    }
}

std::unique_ptr<CPageAnalysis> CAnalysisAhead::Wait() {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [this] { return !m_running; });
    return std::move(m_analysis);
}

void CAnalysisAhead::Start(COpenDocument& document, int pageIndex) {
    Drop();
    // Built on the caller's thread, since construction reads the document.
    std::unique_ptr<CPageAnalysis> analysis = std::make_unique<CPageAnalysis>(document, pageIndex);
    if (!m_thread.joinable()) {
        try {
            m_thread = std::thread([this] { Loop(); });
        } catch (const std::system_error&) {
            // No thread to be had: Finish runs the analysis on the caller's thread.
        }
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_analysis = std::move(analysis);
        m_running = m_thread.joinable();
    }
    m_changed.notify_all();
}

CorvaneJobs::RecognizeResult CAnalysisAhead::Finish(COpenDocument& document, int pageIndex) {
    std::unique_ptr<CPageAnalysis> analysis = Wait();
    if (analysis && analysis->PageIndex() == pageIndex) {
        ++m_takenAhead;
        return analysis->Finish(document);
    }
    // An analysis held for another page is thrown away: after Start for page 5, Finish for page 6
    // analyses page 6 here.
    analysis.reset();
    CPageAnalysis now(document, pageIndex);
    now.Run();
    return now.Finish(document);
}

void CAnalysisAhead::Drop() { Wait().reset(); }
