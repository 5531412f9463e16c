// Pages recognised in parallel: the caller's thread hands in page images (rendered there, so
// that the document and the renderer stay on one thread), worker threads each with an OCR
// engine of their own recognise them, and the caller takes the outcomes back by job number.
// At most as many images as workers wait or are being worked on at a time.
#pragma once

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "qxocr/OcrEngine.h"
#include "qxocr/OcrImage.h"
#include "GraphicsWriter.h"

namespace QXOCRIRISNS {

struct PageJob {
    int number = 0; // order of submission, from 0
    QXOCRNS::OcrImage image;
    QXOCRNS::OcrSettings settings;
    bool wantPictures = false;  // JPEGs of the picture zones
    bool wantPageImage = false; // a JPEG of the whole (upright, straightened) image
    int jpegQuality = 80;
};

struct PageOutcome {
    bool ok = false;
    QXOCRNS::OcrPage page;
    std::vector<PlacedJpeg> pictures; // by picture zone, in zone order
    PlacedJpeg pageImage;
    // The engine's failure when not ok.
    unsigned code = 0;
    std::string file;
    unsigned line = 0;
    std::string message;
};

class RecognitionPipeline {
public:
    explicit RecognitionPipeline(int workers);
    ~RecognitionPipeline(); // stops the workers (jobs not started are dropped)
    RecognitionPipeline(const RecognitionPipeline&) = delete;
    RecognitionPipeline& operator=(const RecognitionPipeline&) = delete;

    int workers() const { return static_cast<int>(m_threads.size()); }
    void submit(PageJob job);
    // Waits for the job's outcome.
    PageOutcome take(int number);

    // The number of workers for `pages` pages when `wanted` is asked (0: every core).
    static int workerCount(int wanted, int pages);

private:
    void work();

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<PageJob> m_queue;
    std::map<int, PageOutcome> m_done;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};

// The console report of an engine failure.
void reportEngineFailure(const PageOutcome& outcome);

} // namespace QXOCRIRISNS
