#include "corvane_docsvc/AreaImageQueue.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <limits>

#include "qxcommon/QXProcessMemory.h"
#include "qxcommon/QXSafeOFStream.h"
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

int DrawerCount(int asked) {
    if (asked > 0) return asked;
    // Two where the machine has the cores. The long reports keep both busy from start to end,
    // yet a third gains nothing over the corpus: the manual's drawings are held back by the
    // memory limits, the book is no faster, and only the 117-page file gains 0.2 s. Each holds
    // a document of its own, read again with its fonts and pages (about 13 MB on the 101-page
    // manual; a third took the book's peak from about 100 to 110 MB).
    return std::thread::hardware_concurrency() >= 4 ? 2 : 1;
}

// At least the bytes of the pixels of region at the job's resolution.
std::size_t BytesOf(const CAreaImageExporter::Job& job, const QXRenderNS::TwipRect& region) {
    const auto side = [&job](long a, long b) {
        return std::size_t(std::max(0.0, std::fabs(double(b) - double(a)) * std::max(job.dpi, 0) / 1440.0)) + 2;
    };
    return side(region.left, region.right) * side(region.top, region.bottom) * 4;
}

// At least the bytes of the pixels the job's image will have (its clip at its resolution).
std::size_t BytesOf(const CAreaImageExporter::Job& job) { return BytesOf(job, job.clip); }

// The bytes of what drawing the job draws: the page region its picture is cut from, or the
// picture.
std::size_t DrawingBytesOf(const CAreaImageExporter::Job& job) {
    return job.keepPage ? std::max(BytesOf(job, job.keepRegion), BytesOf(job)) : BytesOf(job);
}

} // namespace

CAreaImageQueue::CAreaImageQueue(const Tallowin::CGleanerTemplate& model, CSharedRenderer& renderer, int encoders, std::size_t budget, int drawers,
                                 std::size_t drawingBudget, std::size_t pageDrawingBudget, std::size_t residentLimit,
                                 std::size_t pairResidentLimit)
    : m_model(model), m_exporter(model, renderer), m_renderer(renderer),
      m_encoderCount(EncoderCount(encoders)), m_drawerCount(DrawerCount(drawers)), m_budget(budget),
      m_drawingBudget(drawingBudget), m_pageDrawingBudget(pageDrawingBudget), m_residentLimit(residentLimit),
      m_pairResidentLimit(pairResidentLimit) {
    for (int i = 0; i < m_drawerCount; ++i) m_drawers.push_back(std::make_unique<Drawer>());
}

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
    item.job.sync = QXCommonNS::QXSafeOFStream::Sync::Data;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // The threads start with the first image: an export without pictures makes none.
        try {
            if (m_threads.empty()) {
                m_threads.reserve(m_drawers.size() + size_t(m_encoderCount));
                m_threads.emplace_back([this] { DrawLoop(*m_drawers.front()); });
                for (int i = 0; i < m_encoderCount; ++i) m_threads.emplace_back([this] { EncodeLoop(); });
                for (size_t i = 1; i < m_drawers.size(); ++i)
                    m_threads.emplace_back([this, i] { DrawLoop(*m_drawers[i]); });
            }
        } catch (const std::exception&) {
            // Nothing to write it with: the stop lets the threads made go. Drawing threads
            // beyond the first are not needed.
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

std::size_t CAreaImageQueue::PeakHeld() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_peakHeld;
}

std::size_t CAreaImageQueue::PeakDrawing() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_peakDrawing;
}

std::size_t CAreaImageQueue::PeakDrawingBytes() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_peakDrawingBytes;
}

void CAreaImageQueue::SetPagesPerEngine(int pages) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_pagesPerEngine = std::max(1, pages);
}

std::size_t CAreaImageQueue::EnginesReleased() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_enginesReleased;
}

std::vector<CAreaImageQueue::WriteFailure> CAreaImageQueue::Finish(bool discard) {
    std::unique_lock<std::mutex> guard(m_lock);
    if (discard) {
        m_toDraw.clear();
        m_changed.notify_all();
    }
    m_changed.wait(guard, [this] { return IdleLocked(); });
    if (!discard && !m_written.empty()) {
        std::vector<std::filesystem::path> paths;
        for (const Written& w : m_written) paths.emplace_back(w.path);
        if (!QXCommonNS::QXSafeOFStream::syncFolders(paths)) {
            const int error = errno;
            for (const Written& w : m_written) m_failed.push_back({w.order, {w.fileName, error}});
        }
    }
    m_written.clear();
    // In the order the images were added, whichever thread failed them.
    std::sort(m_failed.begin(), m_failed.end(), [](const Failed& a, const Failed& b) { return a.order < b.order; });
    std::vector<WriteFailure> failed;
    for (Failed& f : m_failed) failed.push_back(std::move(f.failure));
    m_failed.clear();
    return failed;
}

std::vector<std::pair<QString, QString>> CAreaImageQueue::TakeNotDrawn() {
    std::lock_guard<std::mutex> guard(m_lock);
    std::sort(m_notDrawn.begin(), m_notDrawn.end(), [](const NotDrawn& a, const NotDrawn& b) { return a.order < b.order; });
    std::vector<std::pair<QString, QString>> notDrawn;
    std::vector<NotDrawn> refused;
    for (NotDrawn& n : m_notDrawn) {
        if (n.refused) refused.push_back(std::move(n));
        else notDrawn.emplace_back(std::move(n.fileName), std::move(n.why));
    }
    m_notDrawn = std::move(refused);
    return notDrawn;
}

std::vector<CAreaImageQueue::Refusal> CAreaImageQueue::TakeRefused() {
    std::lock_guard<std::mutex> guard(m_lock);
    std::stable_sort(m_notDrawn.begin(), m_notDrawn.end(), [](const NotDrawn& a, const NotDrawn& b) { return a.order < b.order; });
    std::vector<Refusal> refused;
    std::vector<NotDrawn> rest;
    for (NotDrawn& n : m_notDrawn) {
        if (n.refused) refused.push_back({std::move(n.fileName), n.page, std::move(n.why)});
        else rest.push_back(std::move(n));
    }
    m_notDrawn = std::move(rest);
    return refused;
}

std::size_t CAreaImageQueue::NeedLocked(const Drawer& drawer, const Item& item) const {
    const std::size_t bytes = DrawingBytesOf(item.job);
    // A page drawing goes into the storage the drawer keeps for them, or is cut from the one
    // kept there.
    if (item.job.keepPage) return bytes > drawer.kept ? bytes - drawer.kept : 0;
    return bytes;
}

std::size_t CAreaImageQueue::DrawingBytesLocked() const {
    std::size_t bytes = m_drawn;
    for (const auto& d : m_drawers) bytes += d->kept + d->drawing;
    return bytes;
}

bool CAreaImageQueue::MayDrawLocked(const Drawer& drawer, const Item& item) const {
    // A large drawing holds several times its pixels at its peak (the pictures decoded, scaled
    // and masked, the page region drawn): two go together only within the drawing budget, or
    // two page drawings within theirs. One that needs nothing beyond what its thread holds
    // always goes; so does one beside which no other holds bytes, so that whatever waits is
    // drawn once the others are done.
    const std::size_t need = NeedLocked(drawer, item);
    if (need == 0) return true;
    const std::size_t others = DrawingBytesLocked() - drawer.kept - drawer.drawing;
    const std::size_t bytes = others + drawer.kept + need;
    if (others == 0) return true;
    if (bytes <= m_drawingBudget) return HoldsAtMostLocked(m_residentLimit);
    // Pictures drawn on their own and waiting to be written would come on top of both.
    return item.job.keepPage && m_drawn == 0 && bytes <= m_pageDrawingBudget && HoldsAtMostLocked(m_pairResidentLimit);
}

bool CAreaImageQueue::HoldsAtMostLocked(std::size_t limit) const {
    if (limit == std::numeric_limits<std::size_t>::max()) return true;
    // Read at most once a millisecond: the threads ask for every picture waiting.
    const auto now = std::chrono::steady_clock::now();
    if (m_residentRead == std::chrono::steady_clock::time_point() ||
        now - m_residentRead > std::chrono::milliseconds(1)) {
        m_resident = std::size_t(QXCommonNS::residentBytes());
        m_residentRead = now;
    }
    return m_resident != 0 && m_resident <= limit;
}

bool CAreaImageQueue::HoldsBackLocked(const Drawer& drawer) const {
    if (drawer.kept == 0 || drawer.reading != 0 || drawer.drawing != 0) return false;
    return std::any_of(m_toDraw.begin(), m_toDraw.end(), [&](const Item& item) {
        return std::none_of(m_drawers.begin(), m_drawers.end(), [&](const auto& d) { return MayDrawLocked(*d, item); });
    });
}

std::deque<CAreaImageQueue::Item>::iterator CAreaImageQueue::NextToDrawLocked(const Drawer& drawer) {
    for (auto it = m_toDraw.begin(); it != m_toDraw.end(); ++it) {
        if (!MayDrawLocked(drawer, *it)) continue;
        const int page = it->job.pageNo;
        if (page != drawer.page) {
            // Another thread that may draw it has the page drawn there; another page is drawn
            // over this thread's page drawing once its pictures are written.
            const bool another = std::any_of(m_drawers.begin(), m_drawers.end(), [&](const auto& d) {
                return d.get() != &drawer && d->page == page && MayDrawLocked(*d, *it);
            });
            if (another || drawer.reading != 0) continue;
        }
        // Drawing waits while enough pixels are held (one image always goes).
        if (m_held != 0 && m_held + BytesOf(it->job) > m_budget) return m_toDraw.end();
        return it;
    }
    return m_toDraw.end();
}

void CAreaImageQueue::HoldLocked(std::size_t bytes) {
    m_held += bytes;
    m_peakHeld = std::max(m_peakHeld, m_held);
}

void CAreaImageQueue::DrawLoop(Drawer& drawer) {
    // Each thread draws with a document of its own, opened here off the caller's thread, so
    // that the caller's calls on the renderer (a page's size before it is analysed) do not
    // wait for a drawing. One that cannot be opened draws with the renderer under its lock.
    // Add makes every thread before it lets go of the queue: a thread made while another loads
    // the drawing engine's libraries waits for the loader.
    { std::lock_guard<std::mutex> guard(m_lock); }
    bool shared = false;
    {
        const CSharedRenderer::Drawing renderer = m_renderer.Draw();
        shared = renderer && drawer.renderer.Draw()->shareDocument(*renderer);
    }
    // The engine is made without the renderer's lock: the first of the process loads its
    // libraries and settings, while the analysis of the next page asks the renderer for sizes.
    bool ownDocument = false;
    if (shared) {
        std::lock_guard<std::mutex> guard(m_engineLock);
        ownDocument = drawer.renderer.Draw()->prepareDrawing();
    }
    if (ownDocument) {
        drawer.exporter = std::make_unique<CAreaImageExporter>(m_model, drawer.renderer);
    } else {
        drawer.renderer.Draw()->closeDocument();
        drawer.exporter = std::make_unique<CAreaImageExporter>(m_model, m_renderer);
    }
    for (;;) {
        Item item;
        bool releaseEngine = false;
        {
            std::unique_lock<std::mutex> guard(m_lock);
            std::deque<Item>::iterator next;
            m_changed.wait(guard, [&] {
                return m_stopping || (next = NextToDrawLocked(drawer)) != m_toDraw.end() || HoldsBackLocked(drawer);
            });
            if (m_stopping) return;
            if (next == m_toDraw.end()) {
                // A picture no thread may draw waits for the page drawing storage this idle
                // thread keeps: it goes.
                drawer.kept = 0;
                guard.unlock();
                drawer.exporter->ReleasePageImage();
                m_changed.notify_all();
                continue;
            }
            // Another page: none of this thread's pictures reads its page drawing any more.
            if (ownDocument && next->job.pageNo != drawer.page && ++drawer.pagesDrawn > m_pagesPerEngine) {
                // The storage kept for page drawings goes with the engine.
                releaseEngine = true;
                drawer.pagesDrawn = 1;
                drawer.kept = 0;
                ++m_enginesReleased;
            }
            drawer.drawing = NeedLocked(drawer, *next);
            item = std::move(*next);
            m_toDraw.erase(next);
            ++m_busy;
            drawer.page = item.job.pageNo;
            item.drawer = &drawer;
            item.held = BytesOf(item.job);
            HoldLocked(item.held);
            m_peakDrawing = std::max(m_peakDrawing, ++m_drawing);
            m_peakDrawingBytes = std::max(m_peakDrawingBytes, DrawingBytesLocked());
            if (!m_spare.empty()) {
                item.image = std::move(m_spare.back());
                m_spare.pop_back();
            }
        }
        if (releaseEngine) {
            drawer.renderer.Draw()->releaseEngine();
        }
        // The pictures of a page are cut from one drawing of it, by the one thread that draws
        // them in the order they came.
        CAreaImageExporter::DrawResult drawn = CAreaImageExporter::DrawResult::NotDrawn;
        QString why = CAreaImageExporter::FailureText(QXRenderNS::DrawFailure::OutOfMemory);
        int error = 0;
        try {
            if (!item.image) item.image = std::make_unique<QXRenderNS::DrawnImage>();
            drawn = drawer.exporter->Draw(item.job, *item.image, &why, &error);
        } catch (const std::bad_alloc&) {
        }
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_held -= item.held;
            --m_drawing;
            // The storage of a page drawing stays for the next: fresh memory costs more than
            // drawing into it.
            if (item.job.keepPage) drawer.kept = std::max(drawer.kept, DrawingBytesOf(item.job));
            drawer.drawing = 0;
            if (drawn == CAreaImageExporter::DrawResult::Drawn) {
                item.held = item.image->size();
                HoldLocked(item.held);
                if (item.image->readsPageImage()) ++drawer.reading;
                else m_drawn += item.held;
                m_toEncode.push_back(std::move(item));
            } else {
                if (drawn == CAreaImageExporter::DrawResult::NotDrawn ||
                    drawn == CAreaImageExporter::DrawResult::Refused)
                    m_notDrawn.push_back({item.order, item.job.fileName, why, item.job.pageNo,
                                          drawn == CAreaImageExporter::DrawResult::Refused});
                else if (drawn == CAreaImageExporter::DrawResult::Failed)
                    m_failed.push_back({item.order, {item.job.fileName, error}});
                else
                    m_written.push_back({item.order, item.job.fileName, item.job.path});
                if (item.image) {
                    item.image->release();
                    if (m_spare.size() < m_drawers.size())
                        m_spare.push_back(std::move(item.image));
                }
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
        QString why;
        int error = 0;
        const CAreaImageExporter::DrawResult written = CAreaImageExporter::WriteDrawn(item.job, *item.image, &why, &error);
        const std::size_t bytes = item.image->size();
        const bool reading = item.image->readsPageImage();
        const std::size_t own = reading ? 0 : bytes;
        // The page drawing it was cut from is free for the next once its pictures are written.
        item.image->release();
        // The storage of a large picture goes; the next is drawn into fresh memory.
        if (bytes > kSpareBytes) item.image.reset();
        {
            std::lock_guard<std::mutex> guard(m_lock);
            if (written == CAreaImageExporter::DrawResult::Written)
                m_written.push_back({item.order, item.job.fileName, item.job.path});
            else if (written == CAreaImageExporter::DrawResult::NotDrawn)
                m_notDrawn.push_back({item.order, item.job.fileName, why});
            else
                m_failed.push_back({item.order, {item.job.fileName, error}});
            m_held -= item.held;
            m_drawn -= own;
            if (reading) --item.drawer->reading;
            if (item.image && m_spare.size() < m_drawers.size())
                m_spare.push_back(std::move(item.image));
            --m_busy;
        }
        m_changed.notify_all();
    }
}
