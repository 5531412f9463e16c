/*
 * Recognises pages on a set of worker threads and hands each outcome back by page number. A job
 * goes from submit into m_queue, through work and run, and into m_done, where take waits for it.
 * m_mutex guards the queue, the outcomes and the stop flag, and recognition itself runs outside
 * the lock. Failures inside run travel as fields of the outcome, not as exceptions.
 */
#include "RecognitionPipeline.h"

#include <algorithm>
#include <iostream>

#include <malloc.h>

namespace QXOCRIRISNS {

using namespace QXOCRNS;

RecognitionPipeline::RecognitionPipeline(int workers) {
    for (int i = 0; i < std::max(workers, 1); ++i) m_threads.emplace_back([this] { work(); });
}

RecognitionPipeline::~RecognitionPipeline() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
        // Jobs not yet started are dropped; those in work are finished, since join waits for them.
        m_queue.clear();
    }
    m_changed.notify_all();
    for (auto& t : m_threads) t.join();
}

int RecognitionPipeline::workerCount(int wanted, int pages) {
    int n = wanted > 0 ? wanted : static_cast<int>(std::thread::hardware_concurrency());
    // Never more workers than pages: 8 cores and 3 pages give 3. The lower bound covers no pages
    // and a core count reported as 0.
    return std::clamp(std::min(n, pages), 1, 64);
}

void RecognitionPipeline::submit(PageJob job) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_queue.push_back(std::move(job));
    }
    // Workers and take wait on the same condition, so waking just one thread could wake a take and
    // leave the job lying.
    m_changed.notify_all();
}

PageOutcome RecognitionPipeline::take(int number) {
    std::unique_lock<std::mutex> lock(m_mutex);
    // Waits for this page only, whatever order the workers finish in. The number must have been
    // submitted and not yet taken, or the wait does not end.
    m_changed.wait(lock, [&] { return m_done.count(number) != 0; });
    PageOutcome out = std::move(m_done[number]);
    m_done.erase(number);
    return out;
}

namespace {

PlacedJpeg jpegOf(const OcrImage& image, const OcrRect& rect, int quality) {
    PlacedJpeg j;
    j.bytes = image.encodeJpeg(quality);
    j.width = image.width();
    j.height = image.height();
    j.rect = rect;
    return j;
}

PageOutcome run(OcrEngine& engine, PageJob& job) {
    PageOutcome out;
    try {
        OcrImage frame;
        out.page = engine.recognise(job.image, job.settings, &frame);
        job.image = OcrImage(); // the rendered page is no longer needed
        if (job.wantPictures) {
            for (const auto& z : out.page.zones) {
                if (z.type != OcrZonePicture) continue;
                OcrRect r = z.rect;
                // Zones may reach past the frame: in one 1200 pixels wide, left -3 becomes 0 and
                // right 1210 becomes 1200. The clipped rectangle is also the one stored, so it
                // matches the pixels cut out.
                r.left = std::max(r.left, 0);
                r.top = std::max(r.top, 0);
                r.right = std::min(r.right, frame.width());
                r.bottom = std::min(r.bottom, frame.height());
                out.pictures.push_back(jpegOf(frame.extract(r), r, job.jpegQuality));
            }
        }
        if (job.wantPageImage)
            out.pageImage = jpegOf(frame, OcrRect{0, 0, frame.height(), frame.width()}, job.jpegQuality);
        out.ok = true;
    } catch (const OcrEngineError& e) {
        out.code = e.code();
        out.file = e.file();
        out.line = e.line();
        out.message = e.what();
    } catch (const std::exception& e) {
        // Failures from outside the engine get the general recognition code and this place in the
        // source.
        out.code = OcrEngineError::Recognition;
        out.file = __FILE__;
        out.line = __LINE__;
        out.message = e.what();
    }
    return out;
}

} // namespace

void RecognitionPipeline::work() {
    // Each worker recognises with one thread of its own: the workers already fill the cores.
    OcrEngine::useCallingThreadOnly();
    // Built at the thread's first job and reused for its later ones; a thread that gets no job
    // builds none.
    std::unique_ptr<OcrEngine> engine;
    for (;;) {
        PageJob job;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_changed.wait(lock, [&] { return m_stopping || !m_queue.empty(); });
            // Tested before the queue is touched, because the wait also ends on a stop with
            // nothing queued.
            if (m_stopping) return;
            job = std::move(m_queue.front());
            m_queue.pop_front();
        }
        if (!engine) engine = std::make_unique<OcrEngine>();
        PageOutcome outcome = run(*engine, job);
        // The page's images were freed into this thread's own heap, where the other threads'
        // next pages cannot use them: given back, they stop adding to the run's peak.
        malloc_trim(0);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // A second outcome for a number not yet taken would replace the first.
            m_done[job.number] = std::move(outcome);
        }
        m_changed.notify_all();
    }
}

void reportEngineFailure(const PageOutcome& outcome) {
    std::cerr << "An error occured in the OCR engine." << std::endl;
    std::cerr << "Code " << outcome.code << std::endl;
    std::cerr << "File " << outcome.file << std::endl;
    std::cerr << "Line " << outcome.line << std::endl;
    // Only these three codes get a hint; others end with the line number.
    if (outcome.code == OcrEngineError::BadImage)
        std::cerr << "No imaging module is ready. An imaging module is necessary to load/save image files." << std::endl;
    else if (outcome.code == OcrEngineError::BadZone)
        std::cerr << "The recognition zone has invalid dimensions (related to the object it is attached to)." << std::endl;
    else if (outcome.code == OcrEngineError::NoData)
        std::cerr << "Unable to load the specified file. Please check its path." << std::endl;
}

} // namespace QXOCRIRISNS
