#include "corvane_batch/AnalysisAhead.h"

#include <algorithm>
#include <climits>
#include <system_error>

namespace {

int WorkerCount(int asked) {
    if (asked > 0) return asked;
    // Two where the machine has the cores: the caller writes the pages and the picture export
    // draws and encodes beside them. Each analysis under way holds about 15 MB more (a third
    // took a 93-page manual with 145 pictures from 131 to 150 MB for 0.1 to 0.3 s).
    return std::clamp(int(std::thread::hardware_concurrency()) / 2, 1, 2);
}

} // namespace

CAnalysisAhead::CAnalysisAhead(int workers, MakeAnalysis make)
    : m_workers(WorkerCount(workers)),
      m_make(make ? std::move(make) : [](COpenDocument& document, int pageIndex) {
          return std::make_unique<CPageAnalysis>(document, pageIndex);
      }) {}

void CAnalysisAhead::BeginLocked(bool& beside) {
    m_underWay.push_back(&beside);
    if (m_underWay.size() > 1)
        for (bool* flag : m_underWay) *flag = true;
}

void CAnalysisAhead::EndLocked(bool& beside) { std::erase(m_underWay, &beside); }

bool CAnalysisAhead::RunHere(CPageAnalysis& analysis) {
    bool beside = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        BeginLocked(beside);
    }
    analysis.Run();
    std::lock_guard<std::mutex> lock(m_mutex);
    EndLocked(beside);
    return beside;
}

CAnalysisAhead::~CAnalysisAhead() {
    Drop();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_quit = true;
    }
    m_changed.notify_all();
    for (std::thread& t : m_threads) t.join();
}

void CAnalysisAhead::Loop(int worker) {
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        auto next = m_started.end();
        // A thread takes an analysis only while those before it are busy: an analysis holds its
        // thread's memory pool at its peak afterwards, so pages analysed one at a time keep to
        // the first thread's.
        m_changed.wait(lock, [this, &next, worker] {
            if (m_quit) return true;
            if (m_alone || m_running < worker) return false;
            next = std::find_if(m_started.begin(), m_started.end(),
                                [](const auto& s) { return !s.second.running && !s.second.done; });
            return next != m_started.end();
        });
        if (m_quit) return;
        Started& job = next->second;
        job.running = true;
        ++m_running;
        BeginLocked(job.beside);
        m_changed.notify_all();
        CPageAnalysis* analysis = job.analysis.get();
        lock.unlock();
        analysis->Run();
        lock.lock();
        // The entry stays where it is: only Finish and Drop erase, and they wait for it.
        EndLocked(job.beside);
        --m_running;
        job.running = false;
        job.done = true;
        m_changed.notify_all();
    }
}

bool CAnalysisAhead::StartThreads() {
    if (!m_threads.empty()) return true;
    try {
        m_threads.reserve(size_t(m_workers));
        for (int i = 0; i < m_workers; ++i) m_threads.emplace_back([this, i] { Loop(i); });
    } catch (const std::system_error&) {
        // Fewer threads, or none: Finish runs what no thread took on the caller's thread.
    }
    return !m_threads.empty();
}

void CAnalysisAhead::Start(COpenDocument& document, int pageIndex) {
    if (IsStarted(pageIndex)) return;
    std::unique_ptr<CPageAnalysis> analysis = m_make(document, pageIndex);
    const bool threads = StartThreads();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_started[pageIndex].analysis = std::move(analysis);
    }
    // Without a thread it waits for Finish.
    if (threads) m_changed.notify_all();
}

bool CAnalysisAhead::IsStarted(int pageIndex) {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_started.count(pageIndex) != 0;
}

void CAnalysisAhead::DropBefore(std::unique_lock<std::mutex>& lock, int before) {
    const auto end = m_started.lower_bound(before);
    m_changed.wait(lock, [this, end] {
        return std::none_of(m_started.begin(), end, [](const auto& s) { return s.second.running; });
    });
    // Freed outside the lock: an analysis holds its page's copy and record.
    std::vector<std::unique_ptr<CPageAnalysis>> dropped;
    for (auto it = m_started.begin(); it != end; it = m_started.erase(it)) dropped.push_back(std::move(it->second.analysis));
    lock.unlock();
    dropped.clear();
    lock.lock();
}

CorvaneJobs::RecognizeResult CAnalysisAhead::Finish(COpenDocument& document, int pageIndex) {
    std::unique_ptr<CPageAnalysis> analysis;
    bool beside = false, done = false;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        DropBefore(lock, pageIndex);
        auto it = m_started.find(pageIndex);
        if (it != m_started.end()) {
            m_changed.wait(lock, [&it] { return !it->second.running; });
            analysis = std::move(it->second.analysis);
            beside = it->second.beside;
            done = it->second.done;
            m_started.erase(it);
        }
    }
    if (analysis)
        ++m_takenAhead;
    else
        analysis = m_make(document, pageIndex);
    // One no thread took up runs here.
    if (!done) beside = RunHere(*analysis);
    CorvaneJobs::RecognizeResult result = analysis->Finish(document);
    if (result.status == CorvaneJobs::RecognizeDone || !analysis->OverBudget() || !beside) return result;

    // Given up while other pages grew the process too: the page again, with nothing beside it.
    analysis.reset();
    std::unique_ptr<CPageAnalysis> again = m_make(document, pageIndex);
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_alone = true;
        m_changed.wait(lock, [this] { return m_underWay.empty(); });
    }
    struct Release {
        CAnalysisAhead& ahead;
        ~Release() {
            {
                std::lock_guard<std::mutex> lock(ahead.m_mutex);
                ahead.m_alone = false;
            }
            ahead.m_changed.notify_all();
        }
    } release{*this};
    ++m_analysedAgain;
    again->Run();
    return again->Finish(document);
}

void CAnalysisAhead::Drop() {
    std::unique_lock<std::mutex> lock(m_mutex);
    DropBefore(lock, INT_MAX);
}
