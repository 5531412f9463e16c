// Opening and closing the document, passwords, and the page services of the open document.
#include "corvane/CCorvaneApp.h"

#include <cerrno>
#include <sstream>

#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>

#include "brasken/CRVProfile.h"
#include "corvane/CLayoutRecognizer.h"
#include "corvane/COcrRecognizer.h"
#include "corvres/AppTexts.h"
#include "corvres/StringTable.h"
#include "docsvc/AreaImageExporter.h"
#include "docsvc/AreaTextExtractor.h"
#include "docsvc/KeldTool.h"
#include "docsvc/PageCopy.h"
#include "docsvc/PageRecord.h"
#include "gleaner/GleanerAccess.h"
#include "gleaner/GleanerMessages.h"
#include "qxocr/OcrEngine.h"
#include "qxrender/PDFDocument.h"

using namespace Corvane;
using Tallowin::CGleanerPage;

namespace {
// A version that could not be read arrives here as 0 and is refused like an unknown one.
bool isAcceptedVersion(int code) { return (code >= 103 && code <= 107) || code == 200; }

std::u16string toU16(const QString& s) { return std::u16string(reinterpret_cast<const char16_t*>(s.utf16()), size_t(s.size())); }
} // namespace

// Returns false in every case, so a caller can report and leave in one statement. It closes
// nothing: what OpenDocument has set by then, such as doc_open and the working copy's path, stays
// until CloseDocument runs.
bool CCorvaneApp::OpenFailed(unsigned messageId, const QString& why) {
    MessageBoxText(why.isEmpty() ? LoadResString(messageId) : LoadResString(messageId) + u'\n' + why);
    return false;
}

// Copies source into a new file in blocks of 64 KiB. On success error is 0; on failure it holds an
// errno value for the message, and a partly written target is deleted.
bool CCorvaneApp::CopyToWorkingCopy(const QString& source, const QString& target, int& error) {
    error = ENOENT;
    if (target.isEmpty()) return false;
    const int in = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        error = errno;
        return false;
    }
    // The copy is private to this run's folder: created new, never through an existing name.
    const int out = ::open(QFile::encodeName(target).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    // An existing target ends here with EEXIST, before the unlink below, so a file this call did
    // not create is never deleted by it.
    if (out < 0) {
        error = errno;
        ::close(in);
        return false;
    }
    char buffer[1 << 16];
    bool ok = true;
    while (ok) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        // A signal cut the read short before any data came; that is no failure, so it is tried
        // again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = errno;
            ok = false;
            break;
        }
        if (n == 0) break;
        // A write may take less than it was given. If 65536 bytes were read and 40000 written, the
        // next turn writes the remaining 25536 from buffer + 40000.
        for (ssize_t done = 0; done < n && ok;) {
            const ssize_t w = ::write(out, buffer + done, size_t(n - done));
            if (w < 0 && errno == EINTR) continue;
            // A write of 0 bytes sets no errno and would repeat forever, so it counts as a full
            // disk.
            if (w <= 0) {
                error = w < 0 ? errno : ENOSPC;
                ok = false;
            } else {
                done += w;
            }
        }
    }
    ::close(in);
    // Some file systems report a failed write only at close. An error found earlier is kept, since
    // it is the first cause.
    if (::close(out) != 0 && ok) {
        error = errno;
        ok = false;
    }
    if (!ok) ::unlink(QFile::encodeName(target).constData());
    else error = 0;
    return ok;
}

// Answers as if the user had cancelled and leaves the password as it was. CheckPdfPassword then
// returns 112 and OpenDocument gives up.
int CCorvaneApp::PromptPassword(const QString&, const QString&, QString&) { return IDCANCEL; }

// Finds a password for the file at path by opening it with a tool of its own, asking again until
// one fits. Returns 0 when the caller may go on to load the file and 112 when the prompt is not
// confirmed. On the command line nothing is tried here: the given password is passed on, and
// OpenDocument's own load reports a refusal.
int CCorvaneApp::CheckPdfPassword(const QString& name, const QString& path, QString& password) {
    if (IsCommandLineMode()) {
        password = m_commandLine.Password();
        return 0;
    }
    Keld::KeldTool tool;
    tool.SetPath(path);
    for (;;) {
        try {
            tool.SetPassword(password);
            tool.Open();
            auto& document = tool.GetDocument();
            const auto* encrypt = document.getEncrypt();
            // Opening alone is not enough: a file with standard encryption that opens without
            // owner rights still leads to a prompt. Other kinds of encryption are let through. The
            // cast below relies on this filter check.
            if (!document.isEncrypted() || !encrypt || encrypt->getFilterType() != QXToolkitNS::PtlEncrypt::FilterStandard ||
                document.hasOwnerAuthority())
                return 0;
            const auto* standard = static_cast<const QXToolkitNS::PtlEncryptStandard*>(encrypt);
            const char* reason = standard->hasOwnerPassword() ? CorvaneText::kOwnerPasswordSet : CorvaneText::kPasswordSet;
            if (PromptPassword(name, QString::fromUtf8(reason), password) != IDOK) return 112;
        } catch (const Keld::PtlException& e) {
            // Only a refused password is worth another prompt; for a damaged file a new password
            // would change nothing.
            if (!e.isPasswordRefusal()) return 0; // the caller's own load reports it
            if (PromptPassword(name, QString::fromUtf8(CorvaneText::kPasswordSet), password) != IDOK) return 112;
        }
    }
}

// Opens a .pdf or an .ivor package in a fixed order: working copy, password, toolkit, version,
// trial page copy, renderer, then page records and views. Each step relies on the ones before it,
// and the first failure shows a message and returns false. True also comes back when the user
// cancels closing the previous document, which then stays open.
bool CCorvaneApp::OpenDocument(const QString& pathIn) {
    Tallowin::CGleanerAppData& data = m_data;
    Tallowin::CGleanerTemplate& tmpl = data.gleaner_template;
    if (data.doc_open && !CloseDocument()) return true;

    QString path = pathIn, folder, name, extension;
    SplitPath(path, folder, name, extension);
    extension = extension.toLower();

    tmpl.option.LoadProfile(*m_profile);
    tmpl.color.LoadProfile(*m_profile);
    tmpl.pages.clear();
    data.modified = 0;

    m_keldTool = std::make_unique<Keld::KeldTool>();
    m_renderer = std::make_unique<QXRenderNS::PDFDocument>();
    m_currentPage = 0;
    m_fitMode = 0;
    m_zoom = 100;
    data.from_pdf = 0;

    QString password;
    if (extension == QStringLiteral(".pdf")) {
        data.from_pdf = 1;
        // Set before the first step that can fail, so that the next OpenDocument goes through
        // CloseDocument and clears what a failed attempt left behind.
        data.doc_open = 1;
        data.work_pdf_path = GetTempFilePath(QStringLiteral("_copy"));
        int error = 0;
        if (!CopyToWorkingCopy(pathIn, data.work_pdf_path, error))
            return OpenFailed(CorvaneRes::IDS_PDF_OPEN_FAILED, QString::fromUtf8(CorvaneText::kWorkingCopyFailed) + u' ' +
                                                                   Tallowin::FileErrorText(error));
        if (CheckPdfPassword(name, data.work_pdf_path, password) != 0) return OpenFailed(CorvaneRes::IDS_PDF_OPEN_FAILED);
        data.pdf_name = name;
        data.pdf_path = pathIn;
        data.password = password;
    } else if (extension == QStringLiteral(".ivor")) {
        data.doc_open = 1;
        QString why;
        if (!data.OpenPackage(pathIn, &why)) return OpenFailed(CorvaneRes::IDS_PACKAGE_READ_FAILED, why);
        // Tells CloseDocument to reload options and colours from the profile before saving them,
        // so the values used with this package do not become the user's defaults.
        data.options_from_template = 1;
        if (CheckPdfPassword(data.pdf_name, data.work_pdf_path, password) != 0)
            return OpenFailed(CorvaneRes::IDS_PDF_OPEN_FAILED);
        data.pdf_name = name;
        data.password = password;
    }
    // Any other extension ends here, because neither branch above has set a working copy. This
    // relies on CloseDocument clearing the path of the document before.
    if (data.work_pdf_path.isEmpty()) return OpenFailed(CorvaneRes::IDS_PDF_OPEN_FAILED);

    try {
        // CheckPdfPassword used a tool that is gone by now; this one stays open, as the page
        // copies and text extraction work on it.
        m_keldTool->SetPath(data.work_pdf_path);
        m_keldTool->SetPassword(password);
        m_keldTool->Open();
    } catch (const Keld::PtlException& e) {
        // A refused password says which: none given, or not the right one.
        if (e.isPasswordRefusal())
            return OpenFailed(CorvaneRes::IDS_PDF_OPEN_FAILED,
                              QString::fromUtf8(password.isEmpty() ? CorvaneText::kPasswordNeeded : CorvaneText::kWrongPassword));
        return OpenFailed(CorvaneRes::IDS_PDF_OPEN_FAILED);
    }

    int version = 0;
    try {
        version = m_keldTool->GetDocument().getDocProperty().getVersion();
    } catch (const std::exception&) {
        version = 0;
    }
    if (!isAcceptedVersion(version)) {
        MessageBoxText(QString::fromUtf8(CorvaneText::kUnsupportedVersion));
        return false;
    }

    // A file without pages has nothing to copy: it is unreadable, not signed.
    if (m_keldTool->GetDocument().getPageCount() <= 0) return OpenFailed(CorvaneRes::IDS_PDF_OPEN_FAILED);
    {
        // Copies the first page into memory as a trial, since the layout analysis reads its pages
        // through such copies. A document that refuses is reported as signed.
        std::stringstream probe(std::ios::in | std::ios::out | std::ios::binary);
        if (!WritePageCopy(0, 0, probe)) return OpenFailed(CorvaneRes::IDS_SIGNED_PDF);
    }

    if (!m_renderer->openDocument(QFile::encodeName(data.work_pdf_path).toStdString(), toU16(password)))
        return OpenFailed(CorvaneRes::IDS_PDF_OPEN_FAILED);
    // The toolkit and the renderer may read a repaired file differently; use the pages both see.
    const int pageCount = std::min(m_renderer->getPageCount(), m_keldTool->GetDocument().getPageCount());
    if (pageCount <= 0) return OpenFailed(CorvaneRes::IDS_PDF_OPEN_FAILED);

    // A fresh PDF gets the full page range, for example 1 to 12 for 12 pages. For a package the
    // range is left alone.
    if (data.from_pdf) {
        tmpl.option.exp_pageno_mode = 0;
        tmpl.option.exp_pageno_top = 1;
        tmpl.option.exp_pageno_end = pageCount;
    }
    AddRecentFile(pathIn);
    m_ocrImagePaths.clear();
    // Building records starts by clearing the list, which would throw away the areas a package
    // brought with it, so only a PDF gets new ones.
    if (data.from_pdf) BuildPageRecords(pageCount);
    // One empty entry for each page lets the list be indexed by page number from 0; an empty
    // string means there is no OCR image to delete.
    for (int i = 0; i < pageCount; ++i) m_ocrImagePaths.append(QString());

    m_toolMode = Tallowin::ToolModeSelect;
    OnDocumentOpened();
    SetCurrentPage(0, false);
    const int dpi = tmpl.option.text_dpi;
    for (int k = 0; k <= Tallowin::GetPageDataCount(); ++k) Tallowin::GetPageData(k).SetDisplayDpi(dpi, true);
    return true;
}

// Replaces all page records with new ones, record i being made from toolkit page i. pageCount must
// not exceed the toolkit's own count; OpenDocument passes the smaller of the two counts.
void CCorvaneApp::BuildPageRecords(int pageCount) {
    Tallowin::CGleanerTemplate& tmpl = m_data.gleaner_template;
    tmpl.pages.clear();
    auto& pages = m_keldTool->GetDocument().getPages();
    for (int i = 0; i < pageCount; ++i) tmpl.pages.append(MakePageRecord(pages.get(i), tmpl.option.opt_rotate));
}

// Saves the settings, frees all that belongs to the document and deletes the temporary files.
// False means the user cancelled and nothing was changed. It also copes with a half-opened
// document, where the renderer or the working copy may not exist.
bool CCorvaneApp::CloseDocument() {
    Tallowin::CGleanerAppData& data = m_data;
    Tallowin::CGleanerTemplate& tmpl = data.gleaner_template;
    // RunAnalysisJob sets modified to 0 before it calls this, so the question does not come up
    // there.
    if (data.modified) {
        const int answer = MessageBoxText(QString::fromUtf8(CorvaneText::kAskSaveChanges),
                                          MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2);
        if (answer == IDCANCEL) return false;
        if (answer == IDYES) SavePackageAs();
    }
    // Must come before SaveProfile below, which would otherwise write the package's options and
    // colours into the profile.
    if (data.options_from_template) {
        tmpl.option.LoadProfile(*m_profile);
        tmpl.color.LoadProfile(*m_profile);
        data.options_from_template = 0;
    }
    // The page range and the text emphasis go with one document. They are put back to their
    // defaults before saving, so a range of 1 to 12 does not turn up with the next file.
    const Tallowin::CGleanerOption fresh;
    tmpl.option.exp_pageno_mode = fresh.exp_pageno_mode;
    tmpl.option.exp_pageno_top = fresh.exp_pageno_top;
    tmpl.option.exp_pageno_end = fresh.exp_pageno_end;
    tmpl.option.exp_text_emphasis = fresh.exp_text_emphasis;
    tmpl.option.SaveProfile(*m_profile);
    tmpl.color.SaveProfile(*m_profile);

    // Called while the document, its pages and the caches are still there; OnDocumentClosed below
    // follows once they are gone.
    OnDocumentClosing();
    m_pageCache.Clear();
    m_ocrChars.Clear();
    // The files go before the list is cleared, since their paths are taken from it.
    for (const QString& image : m_ocrImagePaths)
        if (!image.isEmpty()) QFile::remove(image);
    m_ocrImagePaths.clear();

    // Toolkit and renderer were both opened on the working copy, so they are let go before the
    // file is deleted.
    m_keldTool.reset();
    if (m_renderer) m_renderer->closeDocument();
    m_renderer.reset();
    if (!data.work_pdf_path.isEmpty()) {
        QFile::remove(data.work_pdf_path);
        data.work_pdf_path.clear();
    }
    data.doc_open = 0;
    tmpl.pages.clear();

    m_fitMode = 0;
    m_zoom = 0;
    m_currentPage = 0;
    m_undo.Clear();
    m_viewHistory.Clear();
    OnDocumentClosed();
    RefreshViews();
    return true;
}

// Gets the page as a document of its own from the cache, with the lambda as the means of making
// one. pageIndex counts from 0. Null means no document is loaded or no copy could be had. The
// shared pointer keeps the bytes alive for the caller even after CloseDocument clears the cache.
std::shared_ptr<const std::string> CCorvaneApp::GetPageCopy(int pageIndex, int rotation) {
    if (!m_keldTool || !m_keldTool->IsLoaded()) return nullptr;
    return m_pageCache.GetCopy(pageIndex, rotation, [this](int index, int turns, std::ostream& out) {
        return CPageCopy::WritePageCopy(*m_keldTool, index, turns, out);
    });
}

// Writes the page copy to out and returns whether all of it was accepted.
bool CCorvaneApp::WritePageCopy(int pageIndex, int rotation, std::ostream& out) {
    const std::shared_ptr<const std::string> copy = GetPageCopy(pageIndex, rotation);
    if (!copy) return false;
    out.write(copy->data(), std::streamsize(copy->size()));
    // Read before clear(), which wipes the failure flags. Callers therefore have to go by the
    // return value, not by the state of the stream.
    const bool written = bool(out);
    out.clear();
    return written;
}

// pageNo counts from 1 here, while the page copies count from 0: the current page 0 is asked for
// as 1. The mutex is the one also handed to the area image exporter and the OCR page image, so
// that they take turns on the one renderer.
bool CCorvaneApp::IsPageRenderable(int pageNo, int dpi, int colorType) {
    std::lock_guard<std::mutex> guard(m_renderMutex);
    return CPageCopy::IsPageRenderable(m_renderer.get(), pageNo, dpi, colorType);
}

// Builds an extractor for a single call on the open document. It dereferences m_keldTool, so
// callers must first check that a document is loaded, as the three methods below do.
CAreaTextExtractor CCorvaneApp::TextExtractor() {
    CAreaTextExtractor extractor(*m_keldTool, m_pageCache, &m_ocrChars, [this] { return GetDisplayScale(); });
    // An area that asks for OCR keeps its text layer when the page cannot be recognised; the
    // user is told which area missed its OCR characters.
    extractor.SetOcrFailureSink([this](int page, const Tallowin::GleanerRect& rect, const QString& why) {
        // Pages count from 0 inside the program and from 1 for the user, so page 0 is named as 1.
        MessageBoxText(QString::fromUtf8(CorvaneText::kOcrAreaFailed)
                           .arg(page + 1)
                           .arg(rect.left)
                           .arg(rect.top)
                           .arg(rect.right)
                           .arg(rect.bottom)
                           .arg(why),
                       MB_OK | MB_ICONWARNING);
    });
    return extractor;
}

bool CCorvaneApp::GetAreaText(int page, const Tallowin::CGleanerArea& area, QString& text,
                              QList<Tallowin::GleanerRect>& boxes, bool applyRange) {
    // Without a loaded document the call fails and leaves text and boxes as they were.
    if (!m_keldTool || !m_keldTool->IsLoaded()) return false;
    return TextExtractor().GetAreaText(page, area, text, boxes, applyRange);
}

bool CCorvaneApp::GetTableCells(int page, const Tallowin::CGleanerArea& area, bool applyRange,
                                Tallowin::GleanerTableText& cells) {
    if (!m_keldTool || !m_keldTool->IsLoaded()) return false;
    return TextExtractor().GetTableCells(page, area, applyRange, cells);
}

bool CCorvaneApp::ExtractAreaText(int page, int percent, int omitRatio, int overlapRatio, int excludeRatio,
                                  int useOcr, const Tallowin::GleanerRect& rect, QString& text,
                                  QList<Tallowin::GleanerRect>& boxes, bool applyRange, bool applyExclusion) {
    if (!m_keldTool || !m_keldTool->IsLoaded()) return false;
    return TextExtractor().ExtractAreaText(page, percent, omitRatio, overlapRatio, excludeRatio, useOcr, rect, text,
                                           boxes, applyRange, applyExclusion);
}

bool CCorvaneApp::SaveAreaImage(int page, const Tallowin::CGleanerArea& area, const QString& fileName) {
    // There is a renderer only between opening and closing a document; without one no image can be
    // made.
    if (!m_renderer) return false;
    return CAreaImageExporter(*m_renderer, m_renderMutex).SaveAreaImage(page, area, fileName);
}

bool CCorvaneApp::SaveAreaImageById(int page, int id, const QString& fileName) {
    if (!m_renderer) return false;
    return CAreaImageExporter(*m_renderer, m_renderMutex).SaveAreaImageById(page, id, fileName);
}

// Empties the current page before a new recognition and returns it, or returns null if the user
// chose to keep the existing areas. With confirm false nothing is asked.
CGleanerPage* CCorvaneApp::ClearPageForRecognition(bool confirm) {
    CGleanerPage& page = Tallowin::GetCurrentPageData();
    if (confirm && PageHasAreas(false, page) &&
        MessageBoxById(CorvaneRes::IDS_CONFIRM_CLEAR_AREAS, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return nullptr;
    // The record has to be taken before the areas are cleared, or undo would bring back an empty
    // page.
    AddUndoRecord()->SavePageBefore(m_currentPage, page);
    page.text_areas.clear();
    page.image_areas.clear();
    // The offsets are reset on every page of the document, not just on the one being recognised.
    for (CGleanerPage& p : m_data.gleaner_template.pages) {
        p.page_offset_x = 0;
        p.page_offset_y = 0;
    }
    m_data.modified = 1;
    return &page;
}

// Replaces the current page's areas with those the layout analysis finds. Returns 0 when done, and
// also when the user declined; -2 when the page cannot be rendered at the text resolution; -11
// when the analysis threw. RunAnalysisJob takes any value but 0 as a page error and analyses no
// further pages.
int CCorvaneApp::RecognizePageByAnalysis(bool confirm) {
    CGleanerPage* cleared = ClearPageForRecognition(confirm);
    if (!cleared) return 0;
    CGleanerPage& page = *cleared;
    const Tallowin::CGleanerOption& option = m_data.gleaner_template.option;
    if (!IsPageRenderable(m_currentPage + 1, option.text_dpi, 0)) {
        MessageBoxById(CorvaneRes::IDS_PAGE_TOO_LARGE);
        return -2;
    }
    try {
        // The recognizer reads pages through WritePageCopy, and so through the page cache, instead
        // of touching the toolkit itself.
        CLayoutRecognizer recognizer(
            [this](int index, int rotation, std::ostream& out) { return WritePageCopy(index, rotation, out); }, option);
        recognizer.RecognizePage(m_currentPage, page, false);
    } catch (...) {
        // Whatever the analyser or the copy throws, the page stays without areas.
        MessageBoxText(QString::fromUtf8(CorvaneText::kAnalysisFailed), MB_OK | MB_ICONWARNING);
        return -11;
    }
    RefreshViews();
    return 0;
}

// Same steps and return values as RecognizePageByAnalysis, but an image of the page is made first
// and the recognition works with both the OCR engine and the layout recognizer.
int CCorvaneApp::RecognizePageByOcr(bool confirm) {
    CGleanerPage* cleared = ClearPageForRecognition(confirm);
    if (!cleared) return 0;
    CGleanerPage& page = *cleared;
    const Tallowin::CGleanerOption& option = m_data.gleaner_template.option;
    COcrRecognizer ocr(*m_ocr, option, m_ocrImagePaths, GetTempFolder());
    // A missing renderer is answered like an image that could not be made, with -2.
    if (!m_renderer || !ocr.MakeOcrPageImage(m_currentPage, page, *m_renderer, m_renderMutex)) {
        MessageBoxById(CorvaneRes::IDS_PAGE_TOO_LARGE);
        return -2;
    }
    try {
        CLayoutRecognizer layout(
            [this](int index, int rotation, std::ostream& out) { return WritePageCopy(index, rotation, out); }, option);
        ocr.RecognizePage(m_currentPage, page, layout, false);
    } catch (const QXOCRNS::OcrEngineError& e) {
        // Engine errors are caught ahead of the general handler because they carry a code to show;
        // both give the caller -11.
        MessageBoxText(CorvaneText::FormatText(CorvaneText::kOcrFailedCode, (long long)e.code()), MB_OK | MB_ICONWARNING);
        return -11;
    } catch (...) {
        MessageBoxText(QString::fromUtf8(CorvaneText::kOcrFailed), MB_OK | MB_ICONWARNING);
        return -11;
    }
    RefreshViews();
    return 0;
}

// The recognizer is made for this one call. What it works on is the app's own m_ocrImagePaths, so
// no recognizer has to be kept between calls.
void CCorvaneApp::RemoveOcrPageImage(int pageIndex) {
    COcrRecognizer(*m_ocr, m_data.gleaner_template.option, m_ocrImagePaths, GetTempFolder()).RemoveOcrPageImage(pageIndex);
}

void CCorvaneApp::RemoveAllOcrPageImages() {
    COcrRecognizer(*m_ocr, m_data.gleaner_template.option, m_ocrImagePaths, GetTempFolder()).RemoveAllOcrPageImages();
}
