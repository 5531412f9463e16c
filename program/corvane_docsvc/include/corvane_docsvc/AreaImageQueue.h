// Area images written while the caller goes on: each image is drawn on a drawing thread (each
// with a document of its own opened from the caller's renderer) and encoded and written on one
// of a few worker threads, so an export analyses and writes text while the pictures of the
// pages behind it are drawn and compressed. The pictures of one page are drawn by one thread,
// in the order they were added, as long as the drawing budget lets that thread draw them. The
// files are the ones CAreaImageExporter::SaveAreaImage writes.
#pragma once

#include "corvane_docsvc_export.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <QString>
#include <QStringList>

#include "corvane_docsvc/AreaImageExporter.h"
#include "corvane_docsvc/SharedRenderer.h"
#include "qxrender/PDFDocument.h"

class CORVANE_DOCSVC_EXPORT CAreaImageQueue {
public:
    // Pixels held at once by default: a drawn page picture of 2480 x 3508 pixels being written
    // while the next is drawn.
    static constexpr std::size_t kDefaultBudget = std::size_t(72) << 20;
    // Pixels the drawings hold at once by default: a drawing of most of an A4 page at 300 dpi
    // (26 MB) beside a picture of up to 13 MB. With what drawing them decodes (not counted),
    // more took the 117-page file and the 101-page manual to 150 MB.
    static constexpr std::size_t kDefaultDrawingBudget = std::size_t(40) << 20;
    // Pixels two page drawings hold at once by default: two regions of an A4 page at 300 dpi,
    // so that the pages of a book with a picture on most are drawn two at a time.
    static constexpr std::size_t kDefaultPageDrawingBudget = std::size_t(54) << 20;
    // What drawings decode and the encoders' work come on top of the budgets and are counted
    // nowhere, so where the process must stay small the memory it holds decides too: a drawing
    // starts beside another only while the process holds at most the first, and a second page
    // drawing beyond the drawing budget at most the second (one adds about 30 MB). With these
    // the batch stays under 150 MB.
    static constexpr std::size_t kBatchResidentLimit = std::size_t(118) << 20;
    static constexpr std::size_t kBatchPairResidentLimit = std::size_t(110) << 20;
    // Pages a drawing thread draws before its document's drawing engine is let go and opened
    // again. The engine keeps every page it has drawn, with its annotations, until the
    // document closes: 3,000 pages of a book took the batch to 169 MB, 145 MB with this.
    // Opening it again costs the fonts and the page tree up to the page, so it is seldom: at
    // 1,000 pages it gains nothing (the peak a few MB higher).
    static constexpr int kDefaultPagesPerEngine = 300;

    // model and renderer as for CAreaImageExporter. encoders: the threads that
    // encode and write (0: by the machine's cores). drawers: the threads that draw (0: by the
    // machine's cores, at most two). budget: the bytes of pixels being drawn or drawn and not
    // yet written beyond which no further drawing starts (an image drawn when none is held may
    // exceed it). drawingBudget: the bytes of pixels the drawings hold at once (the pictures
    // drawn and not yet written, and the storage each thread keeps for the page regions whose
    // pictures are cut from one drawing): a drawing starts when no other holds any or when its
    // bytes and theirs stay within it, so that large drawings are made together only where
    // the memory allows while small ones spread over the threads. pageDrawingBudget: beyond
    // drawingBudget, a drawing of a page region for its pictures starts beside the other
    // threads' page drawings (and no picture drawn on its own and waiting) when the bytes stay
    // within it. residentLimit and pairResidentLimit: the memory limits above (none by default).
    CAreaImageQueue(const Tallowin::CGleanerTemplate& model, CSharedRenderer& renderer, int encoders = 0, std::size_t budget = kDefaultBudget,
                    int drawers = 0, std::size_t drawingBudget = kDefaultDrawingBudget,
                    std::size_t pageDrawingBudget = kDefaultPageDrawingBudget,
                    std::size_t residentLimit = std::numeric_limits<std::size_t>::max(),
                    std::size_t pairResidentLimit = std::numeric_limits<std::size_t>::max());
    // Drops the images not yet drawn and waits for the others.
    ~CAreaImageQueue();
    CAreaImageQueue(const CAreaImageQueue&) = delete;
    CAreaImageQueue& operator=(const CAreaImageQueue&) = delete;

    // Queues the area's image (page zero-based). False, with nothing queued, when the area
    // cannot give one (outside the extraction range, an unknown image type).
    bool Add(int page, const Tallowin::CGleanerArea& area, const QString& fileName);
    // A file that could not be written, with the system's reason: the errno value of the step
    // that failed (making the file, a write, the rename, the sync), 0 when it gave none.
    struct WriteFailure {
        QString fileName;
        int error = 0;
    };
    // Waits until every image added is written or has failed, makes the files written since
    // the last call durable (each file is synced as it is written, and here each of their
    // folders once; when that fails, they count as failed), and answers the files that could
    // not be written since the last call, in the order they were added. discard: the images
    // not yet drawn are dropped unwritten and unreported, and nothing is synced.
    std::vector<WriteFailure> Finish(bool discard = false);
    // The images whose drawing failed since the last call, each as its file and why (a
    // sentence for the user), in the order they were added; Finish does not list them. Asked
    // after Finish.
    std::vector<std::pair<QString, QString>> TakeNotDrawn();
    // The images refused by rule since the last call (CAreaImageExporter::DrawResult::Refused),
    // in the order they were added; TakeNotDrawn does not list them. Asked after Finish.
    struct Refusal {
        QString fileName;
        int page = 0; // one-based
        QString why;
    };
    std::vector<Refusal> TakeRefused();
    // Waits as Finish does and keeps the failures for it.
    void Wait();
    // The most bytes of pixels held at once so far, as the budget counts them.
    std::size_t PeakHeld();
    // The most images being drawn at once so far, and the most bytes the drawings held at
    // once, as the drawing budget counts them.
    std::size_t PeakDrawing();
    std::size_t PeakDrawingBytes();
    // The pages a drawing thread draws with one engine (see above); set before the first Add.
    void SetPagesPerEngine(int pages);
    // How often a drawing thread has let its engine go so far.
    std::size_t EnginesReleased();

private:
    // A drawing thread with the document it draws with.
    struct Drawer {
        CSharedRenderer renderer{true};               // its document, with its lock
        std::unique_ptr<CAreaImageExporter> exporter; // with its document, or the renderer
        // Pictures cut from a page's drawing read it where it is until written, so another
        // page is drawn (into the same storage) once they are: one page drawing is held at a
        // time. The page is also the one whose further pictures this thread draws.
        int page = 0;            // one-based
        std::size_t reading = 0; // images that read the page's drawing
        // Bytes counted against the drawing budget: of the storage kept for page drawings
        // (as large as the largest drawn), and of the drawing under way beyond that.
        std::size_t kept = 0;
        std::size_t drawing = 0;
        int pagesDrawn = 0; // pages begun with its engine
    };
    struct Item {
        std::size_t order = 0;
        CAreaImageExporter::Job job;
        std::unique_ptr<QXRenderNS::DrawnImage> image;
        std::size_t held = 0; // bytes counted against the budget
        Drawer* drawer = nullptr;
    };
    void DrawLoop(Drawer& drawer);
    void EncodeLoop();
    bool IdleLocked() const;
    // The bytes drawing the item adds to what the drawer holds.
    std::size_t NeedLocked(const Drawer& drawer, const Item& item) const;
    bool MayDrawLocked(const Drawer& drawer, const Item& item) const;
    std::size_t DrawingBytesLocked() const;
    // Whether the idle drawer's page drawing storage holds back a picture no thread may draw.
    bool HoldsBackLocked(const Drawer& drawer) const;
    // Whether the process holds at most limit.
    bool HoldsAtMostLocked(std::size_t limit) const;
    // The next image waiting that the drawer may draw now, or the end.
    std::deque<Item>::iterator NextToDrawLocked(const Drawer& drawer);
    void HoldLocked(std::size_t bytes);

    const Tallowin::CGleanerTemplate& m_model;
    CAreaImageExporter m_exporter;
    CSharedRenderer& m_renderer;
    std::mutex m_engineLock; // the drawing threads make their engines one at a time
    const int m_encoderCount;
    const int m_drawerCount;
    const std::size_t m_budget;
    const std::size_t m_drawingBudget;
    const std::size_t m_pageDrawingBudget;
    const std::size_t m_residentLimit;
    const std::size_t m_pairResidentLimit;
    // The memory the process held when last read, and when.
    mutable std::size_t m_resident = 0;
    mutable std::chrono::steady_clock::time_point m_residentRead;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<Item> m_toDraw;
    std::deque<Item> m_toEncode;
    std::size_t m_added = 0;
    std::size_t m_busy = 0;  // images taken by a thread and not handed on
    std::size_t m_held = 0;  // bytes being drawn or drawn and not yet written
    std::size_t m_drawn = 0; // of them, drawn into storage of their own
    std::size_t m_peakHeld = 0;
    std::size_t m_drawing = 0; // images being drawn
    std::size_t m_peakDrawing = 0;
    std::size_t m_peakDrawingBytes = 0;
    int m_pagesPerEngine = kDefaultPagesPerEngine;
    std::size_t m_enginesReleased = 0;
    bool m_stopping = false;
    std::vector<std::unique_ptr<Drawer>> m_drawers;
    struct Failed {
        std::size_t order;
        WriteFailure failure;
    };
    std::vector<Failed> m_failed;
    struct NotDrawn {
        std::size_t order;
        QString fileName;
        QString why;
        int page = 0;
        bool refused = false;
    };
    std::vector<NotDrawn> m_notDrawn;
    struct Written {
        std::size_t order;
        QString fileName;
        std::string path;
    };
    std::vector<Written> m_written; // since the last Finish, not yet synced
    // Pixel storage of written images for the next ones: fresh memory costs more than drawing.
    // One a drawing thread, as each draws one image at a time: more sat unused, counted in no
    // budget, at the peak of the long reports.
    std::vector<std::unique_ptr<QXRenderNS::DrawnImage>> m_spare;
    std::vector<std::thread> m_threads;
};
