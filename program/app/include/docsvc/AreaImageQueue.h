// Area images written while the caller goes on: each image is drawn in the order it was
// added (one drawing at a time, under the render lock) and encoded and written on one of a few
// worker threads, so an export analyses and writes text while the pictures of the pages
// behind it are compressed. The files are the ones CAreaImageExporter::SaveAreaImage writes.
#pragma once

#include "corvane_docsvc_export.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <QString>
#include <QStringList>

#include "docsvc/AreaImageExporter.h"

class CORVANE_DOCSVC_EXPORT CAreaImageQueue {
public:
    // model, renderer and renderLock as for CAreaImageExporter. encoders: the threads that
    // encode and write (0: by the machine's cores), beside the one that draws. budget: the
    // bytes of drawn pixels waiting for their encoding beyond which drawing waits.
    CAreaImageQueue(const Tallowin::CGleanerTemplate& model, QXRenderNS::PDFDocument& renderer,
                    std::mutex& renderLock, int encoders = 0, std::size_t budget = std::size_t(8) << 20);
    // Drops the images not yet drawn and waits for the others.
    ~CAreaImageQueue();
    CAreaImageQueue(const CAreaImageQueue&) = delete;
    CAreaImageQueue& operator=(const CAreaImageQueue&) = delete;

    // Queues the area's image (page zero-based). False, with nothing queued, when the area
    // cannot give one (outside the extraction range, an unknown image type).
    bool Add(int page, const Tallowin::CGleanerArea& area, const QString& fileName);
    // Waits until every image added is written or has failed, makes the files written since
    // the last call durable (one sync of their file system; when it fails, they count as
    // failed), and answers the files that failed since the last call. discard: the images not
    // yet drawn are dropped unwritten and unreported, and nothing is synced.
    QStringList Finish(bool discard = false);
    // Waits as Finish does and keeps the failures for it.
    void Wait();

private:
    struct Item {
        std::size_t order = 0;
        CAreaImageExporter::Job job;
        std::unique_ptr<QXRenderNS::DrawnImage> image;
    };
    void DrawLoop();
    void EncodeLoop();
    bool IdleLocked() const;
    // Whether the next image waiting may be drawn now.
    bool MayDrawLocked() const;

    CAreaImageExporter m_exporter;
    const int m_encoderCount;
    const std::size_t m_budget;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<Item> m_toDraw;
    std::deque<Item> m_toEncode;
    std::size_t m_added = 0;
    std::size_t m_busy = 0;     // images taken by a thread and not handed on
    std::size_t m_inFlight = 0; // bytes drawn and not yet written
    bool m_stopping = false;
    // Pictures cut from a page's drawing read it where it is until written, so another page is
    // drawn (into the same storage) once they are: one page drawing is held at a time.
    std::size_t m_reading = 0; // images that read the last page's drawing
    int m_lastPage = 0;        // one-based
    std::vector<std::pair<std::size_t, QString>> m_failed; // by the order added
    struct Written {
        std::size_t order;
        QString fileName;
        std::string path;
    };
    std::vector<Written> m_written; // since the last Finish, not yet synced
    // Pixel storage of written images for the next ones: fresh memory costs more than drawing.
    std::vector<std::unique_ptr<QXRenderNS::DrawnImage>> m_spare;
    std::vector<std::thread> m_threads;
};
