#include "docsvc/AreaImageQueue.h"

#include <algorithm>
#include <filesystem>
#include <set>

#include <fcntl.h>
#include <unistd.h>

#include "qxrender/PDFDocument.h"

namespace {

// Drawn pixels kept for the next images: enough for most pictures, not for the few large.
constexpr std::size_t kSpareBytes = std::size_t(4) << 20;

int EncoderCount(int asked) {
    if (asked > 0) return asked;
    // The caller and the drawing keep a core each.
    const int cores = int(std::thread::hardware_concurrency());
    return std::clamp(cores - 2, 1, 3);
}

// One sync of each folder's file system makes the files written there durable together: far
// cheaper than a sync of every file and of its folder after each.
bool SyncFileSystems(const std::vector<std::string>& files) {
    std::set<std::string> folders;
    for (const std::string& file : files) folders.insert(std::filesystem::path(file).parent_path().string());
    for (const std::string& folder : folders) {
        const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return false;
        const bool synced = ::syncfs(fd) == 0;
        ::close(fd);
        if (!synced) return false;
    }
    return true;
}

} // namespace

CAreaImageQueue::CAreaImageQueue(const Tallowin::CGleanerTemplate& model, QXRenderNS::PDFDocument& renderer,
                                 std::mutex& renderLock, int encoders, std::size_t budget)
    : m_exporter(model, renderer, renderLock), m_encoderCount(EncoderCount(encoders)), m_budget(budget) {}

CAreaImageQueue::~CAreaImageQueue() {
    Finish(true);
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_stopping = true;
    }
    m_changed.notify_all();
    for (std::thread& t : m_threads) t.join();
}

bool CAreaImageQueue::Add(int page, const Tallowin::CGleanerArea& area, const QString& fileName) {
    Item item;
    if (!m_exporter.PrepareJob(page, area, fileName, item.job)) return false;
    item.job.sync = QXCommonNS::QXSafeOFStream::Sync::Scratch;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // The threads start with the first image: an export without pictures makes none.
        try {
            if (m_threads.empty()) {
                m_threads.emplace_back([this] { DrawLoop(); });
                for (int i = 0; i < m_encoderCount; ++i) m_threads.emplace_back([this] { EncodeLoop(); });
            }
        } catch (const std::exception&) {
            // Nothing to write it with: the stop lets the threads made go.
            if (m_threads.size() < size_t(1 + m_encoderCount)) return false;
        }
        item.order = m_added++;
        m_toDraw.push_back(std::move(item));
    }
    m_changed.notify_all();
    return true;
}

bool CAreaImageQueue::IdleLocked() const { return m_toDraw.empty() && m_toEncode.empty() && m_busy == 0; }

void CAreaImageQueue::Wait() {
    std::unique_lock<std::mutex> guard(m_lock);
    m_changed.wait(guard, [this] { return IdleLocked(); });
}

QStringList CAreaImageQueue::Finish(bool discard) {
    std::unique_lock<std::mutex> guard(m_lock);
    if (discard) {
        m_toDraw.clear();
        m_changed.notify_all();
    }
    m_changed.wait(guard, [this] { return IdleLocked(); });
    if (!discard && !m_written.empty()) {
        std::vector<std::string> paths;
        for (const Written& w : m_written) paths.push_back(w.path);
        if (!SyncFileSystems(paths))
            for (const Written& w : m_written) m_failed.emplace_back(w.order, w.fileName);
    }
    m_written.clear();
    // In the order the images were added, whichever thread failed them.
    std::sort(m_failed.begin(), m_failed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QStringList failed;
    for (const auto& f : m_failed) failed.append(f.second);
    m_failed.clear();
    return failed;
}

bool CAreaImageQueue::MayDrawLocked() const {
    if (m_toDraw.empty()) return false;
    // Drawing waits while enough pixels wait for their encoding (one image always goes).
    if (m_inFlight != 0 && m_inFlight >= m_budget) return false;
    // Another page is drawn over the last one's drawing once its pictures are written.
    return m_toDraw.front().job.pageNo == m_lastPage || m_reading == 0;
}

void CAreaImageQueue::DrawLoop() {
    for (;;) {
        Item item;
        {
            std::unique_lock<std::mutex> guard(m_lock);
            m_changed.wait(guard, [this] { return m_stopping || MayDrawLocked(); });
            if (m_stopping) return;
            item = std::move(m_toDraw.front());
            m_toDraw.pop_front();
            ++m_busy;
            if (!m_spare.empty()) {
                item.image = std::move(m_spare.back());
                m_spare.pop_back();
            }
        }
        // One thread draws, in the order the images came: the pictures of a page are cut from
        // one drawing of it, and the renderer's memory stays in one heap.
        if (!item.image) item.image = std::make_unique<QXRenderNS::DrawnImage>();
        const CAreaImageExporter::DrawResult drawn = m_exporter.Draw(item.job, *item.image);
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_lastPage = item.job.pageNo;
            if (drawn == CAreaImageExporter::DrawResult::Drawn) {
                m_inFlight += item.image->size();
                if (item.image->readsPageImage()) ++m_reading;
                m_toEncode.push_back(std::move(item));
            } else {
                if (drawn == CAreaImageExporter::DrawResult::Failed) m_failed.emplace_back(item.order, item.job.fileName);
                else m_written.push_back({item.order, item.job.fileName, item.job.path});
                item.image->release();
                if (m_spare.size() < size_t(m_encoderCount) + 1) m_spare.push_back(std::move(item.image));
            }
            --m_busy;
        }
        m_changed.notify_all();
    }
}

void CAreaImageQueue::EncodeLoop() {
    for (;;) {
        Item item;
        {
            std::unique_lock<std::mutex> guard(m_lock);
            m_changed.wait(guard, [this] { return m_stopping || !m_toEncode.empty(); });
            if (m_toEncode.empty()) return;
            item = std::move(m_toEncode.front());
            m_toEncode.pop_front();
            ++m_busy;
        }
        const bool ok = CAreaImageExporter::WriteDrawn(item.job, *item.image);
        const std::size_t bytes = item.image->size();
        const bool reading = item.image->readsPageImage();
        // The page drawing it was cut from is free for the next once its pictures are written.
        item.image->release();
        // The storage of a large picture goes; the next is drawn into fresh memory.
        if (bytes > kSpareBytes) item.image.reset();
        {
            std::lock_guard<std::mutex> guard(m_lock);
            if (!ok) m_failed.emplace_back(item.order, item.job.fileName);
            else m_written.push_back({item.order, item.job.fileName, item.job.path});
            m_inFlight -= bytes;
            if (reading) --m_reading;
            if (item.image && m_spare.size() < size_t(m_encoderCount) + 1) m_spare.push_back(std::move(item.image));
            --m_busy;
        }
        m_changed.notify_all();
    }
}
