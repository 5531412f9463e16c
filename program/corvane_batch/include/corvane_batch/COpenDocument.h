// The program's one document slot: the extraction model of the document, and while a document is
// open its toolkit and renderer documents (the renderer with its lock), the cache of one-page copies, the OCR
// characters of its pages and its OCR page images. The application owns one and hands it to the jobs (DocumentJobs.h); the page
// services below are what recognition and the exporters read the document through.
#pragma once

#include "corvane_batch_export.h"

#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include <QList>
#include <QString>
#include <QStringList>

#include "corvane_docsvc/OcrCharCache.h"
#include "corvane_docsvc/OnePageCache.h"
#include "corvane_docsvc/SharedRenderer.h"
#include "corvane_export/ExportServices.h"
#include "gleaner/CGleanerAppData.h"

class CAreaImageQueue;
class CAreaTextExtractor;
namespace Keld {
class KeldTool;
}

class CORVANE_BATCH_EXPORT COpenDocument : public CExportServices {
public:
    // recognise: how the OCR characters of a page image are found (the application's OCR
    // engine); without it an area that asks for OCR keeps its text layer.
    explicit COpenDocument(COcrCharCache::Recognizer recognise = {});
    ~COpenDocument() override;
    COpenDocument(const COpenDocument&) = delete;
    COpenDocument& operator=(const COpenDocument&) = delete;

    // The extraction model: the document's pages and areas, its template options and flags.
    Tallowin::CGleanerAppData& Data() { return m_data; }
    const Tallowin::CGleanerAppData& Data() const { return m_data; }
    int PageCount() const { return int(m_data.gleaner_template.pages.size()); }
    // The page record at index, or the template's default page for an index outside the list.
    Tallowin::CGleanerPage& Page(int index);

    // Null while no document is loaded.
    Keld::KeldTool* KeldTool() { return m_keldTool.get(); }
    // The renderer document with the lock every call on it takes; no document while none is
    // loaded.
    CSharedRenderer& Renderer() { return m_renderer; }
    COnePageCache& PageCache() { return m_pageCache; }
    const COnePageCache& PageCache() const { return m_pageCache; }
    // One temporary OCR page image per page (empty until made); removed at close.
    QStringList& OcrImagePaths() { return m_ocrImagePaths; }
    const QStringList& OcrImagePaths() const { return m_ocrImagePaths; }
    // The OCR characters of the pages, as area text reads them; forgotten at close.
    COcrCharCache& OcrChars() { return m_ocrChars; }
    // Where the warnings met while reading the document go, as the text for the user: an area
    // that asks for OCR keeps its text layer when its page cannot be recognised. Unset: unseen.
    using WarningSink = std::function<void(const QString& text)>;
    void SetWarningSink(WarningSink sink) { m_warn = std::move(sink); }
    const WarningSink& GetWarningSink() const { return m_warn; }

    // The file the document was opened from (a PDF or a package), as the user named it.
    const QString& SourcePath() const { return m_sourcePath; }
    void SetSourcePath(const QString& path) { m_sourcePath = path; }

    // New, empty toolkit and renderer documents for an open.
    void CreateDocuments();
    // Releases the documents, the page copies, the OCR page images and the working copy.
    void ReleaseDocuments();

    // --- Page services.
    // The one-page copy of a page from the page cache: made once and shared by every reader of
    // the page until the job moves on. Null when it cannot be made.
    std::shared_ptr<const std::string> GetPageCopy(int pageIndex, int rotation);
    // The same copy with its parse handle, which its readers open it from one after another.
    std::shared_ptr<QXPDFNS::QXPDFParse> GetParsedPageCopy(int pageIndex, int rotation);
    // The copy with its parse handle for a page readied ahead of the job, owned by the page's
    // job (CPageAnalysis) and kept in the cache only once the job reaches the page and
    // KeepPageCopy puts it there, parsed by the analysis (COnePageCache::ParsedCopyOf).
    std::shared_ptr<QXPDFNS::QXPDFParse> MakePageCopy(int pageIndex, int rotation);
    void KeepPageCopy(int pageIndex, int rotation, std::shared_ptr<QXPDFNS::QXPDFParse> copy);
    // The same copy written to out. False when it cannot be made or written.
    bool WritePageCopy(int pageIndex, int rotation, std::ostream& out);
    // pageNo is the renderer's one-based number.
    bool IsPageRenderable(int pageNo, int dpi, int colorType);
    bool SaveAreaImageById(int page, int id, const QString& fileName);

    // --- CExportServices.
    Tallowin::CGleanerAppData& GetGleanerAppData() override { return m_data; }
    // A name from the namer set below; empty without one.
    QString GetTempFilePath(const QString& suffix) override { return m_tempFiles ? m_tempFiles(suffix) : QString(); }
    // Names the exporters' temporary files (the PDF-XML of a tagged export) in the work folder.
    void SetTempFileNamer(Tallowin::TempFileNamer namer) { m_tempFiles = std::move(namer); }
    bool GetAreaText(int page, const Tallowin::CGleanerArea& area, QString& text, QList<Tallowin::GleanerRect>& boxes,
                     bool applyRange) override;
    bool GetTableCells(int page, const Tallowin::CGleanerArea& area, bool applyRange,
                       Tallowin::GleanerTableText& cells) override;
    bool ExtractAreaText(int page, int percent, int omitRatio, int overlapRatio, int excludeRatio, int useOcr,
                         const Tallowin::GleanerRect& rect, QString& text, QList<Tallowin::GleanerRect>& boxes,
                         bool applyRange, bool applyExclusion) override;
    bool SaveAreaImage(int page, const Tallowin::CGleanerArea& area, const QString& fileName) override;
    // Area images drawn in order and encoded on worker threads while the caller goes on.
    bool StartAreaImage(int page, const Tallowin::CGleanerArea& area, const QString& fileName) override;
    QList<ImageNotWritten> FinishAreaImages(bool discard) override;
    QList<ImageNotDrawn> TakeImagesNotDrawn() override;
    // Area images started from now on keep to the memory limits of a run of its own (the
    // batch): their drawings go together only while the process holds little enough.
    void LimitImageMemory() { m_limitImageMemory = true; }
    // Drops the one-page copies and the page image kept for area images (once the images
    // started are written).
    void ClearPageCache() override;
    double GetDisplayScale() const override { return m_displayScale ? m_displayScale() : 1.0; }
    // View pixels per display unit, from the view that shows the document (1 without one).
    void SetDisplayScale(std::function<double()> scale) { m_displayScale = std::move(scale); }

private:
    bool IsLoaded() const;
    COnePageCache::CopyWriter PageCopyWriter();
    // The area text services with the OCR characters; needs the toolkit document loaded.
    CAreaTextExtractor TextExtractor();

    Tallowin::CGleanerAppData m_data;
    QString m_sourcePath;
    std::unique_ptr<Keld::KeldTool> m_keldTool;
    CSharedRenderer m_renderer;
    // Made with the first image started; goes before the renderer it draws with.
    std::unique_ptr<CAreaImageQueue> m_imageQueue;
    bool m_limitImageMemory = false;
    COnePageCache m_pageCache;
    COcrCharCache m_ocrChars;
    QStringList m_ocrImagePaths;
    std::function<double()> m_displayScale;
    Tallowin::TempFileNamer m_tempFiles;
    WarningSink m_warn;
};
