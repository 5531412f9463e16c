/*
 * Holds one opened document for the jobs: the toolkit's reading of the file, the renderer, the
 * cached page copies, the OCR characters and the queue of pictures being written. CreateDocuments
 * has to run before anything else here is of use, and ReleaseDocuments undoes it. Page copies are
 * made on demand by a writer passed to the page cache, and the text calls build an extractor for
 * each request over the same cache. Pictures are either saved directly or put in a queue that is
 * created with the first of them. Calls that need the toolkit check IsLoaded, while the picture
 * calls check only the renderer.
 */
#include "corvane_batch/COpenDocument.h"

#include <limits>

#include <QFile>
#include <QFileInfo>

#include "corvane_docsvc/AreaImageExporter.h"
#include "corvane_docsvc/AreaImageQueue.h"
#include "corvane_docsvc/AreaTextExtractor.h"
#include "corvane_docsvc/KeldTool.h"
#include "corvane_docsvc/PageCopy.h"
#include "corvane_res/AppTexts.h"
#include "qxrender/PDFDocument.h"

// The OCR cache fetches its page copies through a function that captures this, so the object has
// to stay at its address for as long as the cache is used.
COpenDocument::COpenDocument(COcrCharCache::Recognizer recognise)
    : m_ocrChars(
          m_data.gleaner_template, [this](int page, int rotation) { return GetPageCopy(page, rotation); },
          std::move(recognise)) {}

// The page copies go before the documents they were made from (the members' order).
COpenDocument::~COpenDocument() = default;

// An index outside the list gives the shared default page instead of failing: with 3 pages, both
// -1 and 3 do. Whoever writes through the reference must check the index first, or the default
// page is changed.
Tallowin::CGleanerPage& COpenDocument::Page(int index) {
    Tallowin::CGleanerTemplate& t = m_data.gleaner_template;
    if (index >= 0 && index < t.pages.size()) return t.pages[index];
    return t.default_page;
}

// The tool exists from here on but has no file yet, so IsLoaded stays false until OpenDocument has
// opened one.
void COpenDocument::CreateDocuments() {
    m_keldTool = std::make_unique<Keld::KeldTool>();
    m_renderer.Create();
}

// The order matters: the queue goes first because it was built on the template and the renderer,
// then the cached copies, then the tool and the renderer, and last the file they were reading.
void COpenDocument::ReleaseDocuments() {
    m_imageQueue.reset();
    m_pageCache.Clear();
    m_ocrChars.Clear();
    // Pages that had no OCR picture made have an empty entry.
    for (const QString& image : m_ocrImagePaths)
        if (!image.isEmpty()) QFile::remove(image);
    m_ocrImagePaths.clear();

    m_keldTool.reset();
    // A page view or thumbnail may still be drawing from it on another thread.
    m_renderer.Release();
    // The working copy is removed only once the tool and the renderer are let go. Clearing the
    // path keeps a second call from removing anything.
    if (!m_data.work_pdf_path.isEmpty()) {
        QFile::remove(m_data.work_pdf_path);
        m_data.work_pdf_path.clear();
    }
}

bool COpenDocument::IsLoaded() const { return m_keldTool && m_keldTool->IsLoaded(); }

// Dereferences m_keldTool, so callers check IsLoaded first. The extractor refers to this object's
// template, caches and tool and must not outlive them.
CAreaTextExtractor COpenDocument::TextExtractor() {
    CAreaTextExtractor extractor(m_data.gleaner_template, *m_keldTool, m_pageCache, &m_ocrChars,
                                 [this] { return GetDisplayScale(); });
    // An area that asks for OCR keeps its text layer when the page cannot be recognised; the
    // user is told which area missed its OCR characters.
    extractor.SetOcrFailureSink([this](int page, const Tallowin::GleanerRect& rect, const QString& why) {
        // Without a warning sink the failure goes untold. Page indexes count from 0, so the
        // message adds 1.
        if (!m_warn) return;
        m_warn(QString::fromUtf8(CorvaneText::kOcrAreaFailed)
                   .arg(page + 1)
                   .arg(rect.left)
                   .arg(rect.top)
                   .arg(rect.right)
                   .arg(rect.bottom)
                   .arg(why));
    });
    return extractor;
}

COnePageCache::CopyWriter COpenDocument::PageCopyWriter() {
    // The tool is looked up when the writer runs, not when it is made: the document must still be
    // loaded at that moment.
    return [this](int index, int turns, std::ostream& out) {
        return CPageCopy::WritePageCopy(*m_keldTool, index, turns, out);
    };
}

// Null means that no document is open, or is whatever the cache returned; WritePageCopy treats
// both as a failure.
std::shared_ptr<const std::string> COpenDocument::GetPageCopy(int pageIndex, int rotation) {
    if (!IsLoaded()) return nullptr;
    return m_pageCache.GetCopy(pageIndex, rotation, PageCopyWriter());
}

std::shared_ptr<QXPDFNS::QXPDFParse> COpenDocument::GetParsedPageCopy(int pageIndex, int rotation) {
    if (!IsLoaded()) return nullptr;
    return m_pageCache.GetParsedCopy(pageIndex, rotation, PageCopyWriter());
}

// Asks the cache through ParsedCopyOf, where GetParsedPageCopy uses GetParsedCopy. A parsed copy
// held by a caller is put in the cache by KeepPageCopy.
std::shared_ptr<QXPDFNS::QXPDFParse> COpenDocument::MakePageCopy(int pageIndex, int rotation) {
    if (!IsLoaded()) return nullptr;
    return m_pageCache.ParsedCopyOf(pageIndex, rotation, PageCopyWriter());
}

// A copy that arrives when no document is loaded is dropped, so that it cannot turn up as a page
// of the next one.
void COpenDocument::KeepPageCopy(int pageIndex, int rotation, std::shared_ptr<QXPDFNS::QXPDFParse> copy) {
    if (IsLoaded()) m_pageCache.Adopt(pageIndex, rotation, std::move(copy));
}

bool COpenDocument::WritePageCopy(int pageIndex, int rotation, std::ostream& out) {
    const std::shared_ptr<const std::string> copy = GetPageCopy(pageIndex, rotation);
    if (!copy) return false;
    out.write(copy->data(), std::streamsize(copy->size()));
    // The result is read before clear() wipes the stream's error state; the other way round a
    // failed write would pass as done. The caller gets a stream it can go on using.
    const bool written = bool(out);
    out.clear();
    return written;
}

bool COpenDocument::IsPageRenderable(int pageNo, int dpi, int colorType) {
    // The handle from Draw() is a temporary that lives to the end of this statement, so it is held
    // for the whole check.
    return CPageCopy::IsPageRenderable(m_renderer.Draw().get(), pageNo, dpi, colorType);
}

bool COpenDocument::GetAreaText(int page, const Tallowin::CGleanerArea& area, QString& text,
                                QList<Tallowin::GleanerRect>& boxes, bool applyRange) {
    // With no document open, text and boxes keep what the caller had in them.
    if (!IsLoaded()) return false;
    return TextExtractor().GetAreaText(page, area, text, boxes, applyRange);
}

bool COpenDocument::GetTableCells(int page, const Tallowin::CGleanerArea& area, bool applyRange,
                                  Tallowin::GleanerTableText& cells) {
    if (!IsLoaded()) return false;
    return TextExtractor().GetTableCells(page, area, applyRange, cells);
}

bool COpenDocument::ExtractAreaText(int page, int percent, int omitRatio, int overlapRatio, int excludeRatio,
                                    int useOcr, const Tallowin::GleanerRect& rect, QString& text,
                                    QList<Tallowin::GleanerRect>& boxes, bool applyRange, bool applyExclusion) {
    if (!IsLoaded()) return false;
    return TextExtractor().ExtractAreaText(page, percent, omitRatio, overlapRatio, excludeRatio, useOcr, rect, text,
                                           boxes, applyRange, applyExclusion);
}

bool COpenDocument::SaveAreaImage(int page, const Tallowin::CGleanerArea& area, const QString& fileName) {
    // Drawing a picture needs the renderer and not the toolkit, hence this check and not IsLoaded.
    if (!m_renderer.Exists()) return false;
    return CAreaImageExporter(m_data.gleaner_template, m_renderer).SaveAreaImage(page, area, fileName);
}

bool COpenDocument::StartAreaImage(int page, const Tallowin::CGleanerArea& area, const QString& fileName) {
    if (!m_renderer.Exists()) return false;
    // The memory limits are fixed when the first picture is queued, so a limit asked for later has
    // no effect on this queue. ReleaseDocuments drops the queue, and the next document gets a new
    // one.
    if (!m_imageQueue) {
        // The largest size_t stands for no limit, as no amount of memory can exceed it.
        constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
        m_imageQueue = std::make_unique<CAreaImageQueue>(
            m_data.gleaner_template, m_renderer, 0, CAreaImageQueue::kDefaultBudget, 0,
            CAreaImageQueue::kDefaultDrawingBudget, CAreaImageQueue::kDefaultPageDrawingBudget,
            m_limitImageMemory ? CAreaImageQueue::kBatchResidentLimit : kNone,
            m_limitImageMemory ? CAreaImageQueue::kBatchPairResidentLimit : kNone);
    }
    return m_imageQueue->Add(page, area, fileName);
}

QList<CExportServices::ImageNotWritten> COpenDocument::FinishAreaImages(bool discard) {
    QList<ImageNotWritten> failed;
    // Without a queue no picture was started, and the empty list says that none failed. The queue
    // itself is kept for further pictures.
    if (m_imageQueue)
        for (CAreaImageQueue::WriteFailure& f : m_imageQueue->Finish(discard)) failed.append({std::move(f.fileName), f.error});
    return failed;
}

QList<CExportServices::ImageNotDrawn> COpenDocument::TakeImagesNotDrawn() {
    QList<ImageNotDrawn> notDrawn;
    // A picture refused by rule is told where warnings go, the rest exported; without a place
    // for warnings it fails the export as any picture not drawn.
    if (m_imageQueue)
        for (CAreaImageQueue::Refusal& r : m_imageQueue->TakeRefused()) {
            if (m_warn)
                m_warn(QString::fromUtf8(CorvaneText::kPictureRefused)
                           .arg(m_data.pdf_path, QString::number(r.page), QFileInfo(r.fileName).fileName(), r.why));
            else notDrawn.append({r.fileName, r.why});
        }
    if (m_imageQueue)
        for (auto& [fileName, why] : m_imageQueue->TakeNotDrawn()) notDrawn.append({fileName, why});
    return notDrawn;
}

void COpenDocument::ClearPageCache() {
    // The queue draws with the same renderer, so its work has to end before the page image is
    // released below.
    if (m_imageQueue) m_imageQueue->Wait();
    m_pageCache.Clear();
    if (m_renderer.Exists()) CAreaImageExporter(m_data.gleaner_template, m_renderer).ReleasePageImage();
}

bool COpenDocument::SaveAreaImageById(int page, int id, const QString& fileName) {
    if (!m_renderer.Exists()) return false;
    return CAreaImageExporter(m_data.gleaner_template, m_renderer).SaveAreaImageById(page, id, fileName);
}
