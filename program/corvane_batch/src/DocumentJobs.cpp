/*
 * The jobs a caller runs on a document: opening, recognising pages, applying a template,
 * exporting, saving and closing. OpenDocument works on a private copy of a PDF, or on the one a
 * package unpacks, and opens it first in the toolkit and then in the renderer, which shares that
 * reading. Recognition fills the areas of a page, and export and saving work from the same
 * document data. CloseDocument restores the options and releases the files. Failures come back as
 * results with a message, whose first line is the headline and whose rest is the reason.
 */
#include "corvane_batch/DocumentJobs.h"

#include <algorithm>
#include <cerrno>
#include <exception>
#include <mutex>
#include <sstream>

#include <fcntl.h>
#include <unistd.h>

#include <QFile>

#include "corvane_batch/PageAnalysis.h"
#include "corvane_cmdline/AppPaths.h"
#include "corvane_recognition/CLayoutRecognizer.h"
#include "corvane_recognition/COcrRecognizer.h"
#include "corvane_res/AppTexts.h"
#include "corvane_res/StringTable.h"
#include "corvane_docsvc/KeldTool.h"
#include "corvane_docsvc/PageRecord.h"
#include "corvane_export/COutputHtml.h"
#include "gleaner/GleanerMessages.h"
#include "qxocr/OcrEngine.h"
#include "qxrender/PDFDocument.h"

using Tallowin::CGleanerArea;
using Tallowin::CGleanerPage;

namespace CorvaneJobs {

namespace {

// The code is a hundred times the major version plus the minor, as versionReason splits it: 103 to
// 107 are 1.3 to 1.7, and 200 is 2.0.
bool isAcceptedVersion(int code) { return (code >= 103 && code <= 107) || code == 200; }

// Copied by length, so a null character inside the string does not cut it short.
std::u16string toU16(const QString& s) { return std::u16string(reinterpret_cast<const char16_t*>(s.utf16()), size_t(s.size())); }

// The message of a string-table entry, with why on a line of its own when known.
JobResult openFailed(unsigned messageId, const QString& why = QString()) {
    // The line break is relied on: CBatchRun::OpenInput splits the message there and puts the
    // file's name between headline and reason.
    const QString text = CorvaneRes::LoadResString(messageId);
    return JobResult::Failed(why.isEmpty() ? text : text + u'\n' + why);
}

// False with the system's error number in error when the copy cannot be made.
bool copyToWorkingCopy(const QString& source, const QString& target, int& error) {
    // Set in advance for the one failure without a system call, an empty target.
    error = ENOENT;
    if (target.isEmpty()) return false;
    const int in = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        error = errno;
        return false;
    }
    // The copy is private to this run's folder: created new, never through an existing name.
    const int out = ::open(QFile::encodeName(target).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0) {
        // Saved before close(), which may overwrite errno. The target is not removed on this path,
        // as a file already there is not ours.
        error = errno;
        ::close(in);
        return false;
    }
    char buffer[1 << 16];
    bool ok = true;
    while (ok) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        // A signal that interrupts the read is no failure, so the read is simply tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = errno;
            ok = false;
            break;
        }
        if (n == 0) break;
        // One write may take less than it was given: of 65536 bytes it may accept 40000, and the
        // next round offers the remaining 25536.
        for (ssize_t done = 0; done < n && ok;) {
            const ssize_t w = ::write(out, buffer + done, size_t(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                // A write that returns 0 sets no errno, so it is told as a full disk.
                error = w < 0 ? errno : ENOSPC;
                ok = false;
            } else {
                done += w;
            }
        }
    }
    ::close(in);
    // Some file systems report a failed write only on closing, so this counts as a failure too. An
    // earlier error is kept, being the first cause.
    if (::close(out) != 0 && ok) {
        error = errno;
        ok = false;
    }
    // A half-written copy is removed so that it cannot be taken for a whole one.
    if (!ok) ::unlink(QFile::encodeName(target).constData());
    else error = 0;
    return ok;
}

// Anything but 0 means that no password was given. Without a callback the password stays as it
// came, and the file is tried with that.
int checkPassword(const OpenRequest& request, const QString& name, const QString& path, QString& password) {
    return request.checkPassword ? request.checkPassword(name, path, password) : 0;
}

// Why the toolkit could not open a file, in the user's words; empty where it says nothing useful.
QString toolkitReason(int code) {
    switch (code) {
    case QXToolkitNS::PTL_ERR_DAMAGED: return QString::fromUtf8(CorvaneText::kNotAPdf);
    case QXToolkitNS::PTL_ERR_UNSUPPORTED: return QString::fromUtf8(CorvaneText::kUnsupportedSecurity);
    case QXToolkitNS::PTL_ERR_TOO_LARGE: return Tallowin::FileErrorText(EFBIG);
    case QXToolkitNS::PTL_ERR_READ: return Tallowin::FileErrorText(EIO);
    case QXToolkitNS::PTL_ERR_OPEN: return QString::fromUtf8(CorvaneText::kWorkingCopyUnreadable);
    default: return CorvaneText::FormatText(CorvaneText::kPdfReadFailedCode, code);
    }
}

// The version a refused file has, or that it has none that can be read.
QString versionReason(int code) {
    // OpenDocument also passes 0 when reading the version threw. Otherwise 104 is shown as 1.4.
    if (code <= 0) return QString::fromUtf8(CorvaneText::kVersionUnreadable);
    return QString::fromUtf8(CorvaneText::kVersionOfFile).arg(QStringLiteral("%1.%2").arg(code / 100).arg(code % 100));
}

// The recogniser keeps functions that refer to the document, so it must be used up while the
// document is still there.
CLayoutRecognizer layoutOf(COpenDocument& document) {
    CLayoutRecognizer layout(
        [&document](int index, int rotation, std::ostream& out) { return document.WritePageCopy(index, rotation, out); },
        document.Data().gleaner_template.option);
    // The analyser opens the cached copy from its parse handle, as the text extraction does.
    layout.SetPageCopies([&document](int index, int rotation) { return document.GetParsedPageCopy(index, rotation); });
    return layout;
}

void buildPageRecords(COpenDocument& document, int pageCount) {
    Tallowin::CGleanerTemplate& tmpl = document.Data().gleaner_template;
    tmpl.pages.clear();
    QXToolkitNS::PtlPDFDocument& source = document.KeldTool()->GetDocument();
    // The toolkit's document is locked for the whole loop, so no thread that takes the same lock
    // can use it between two pages.
    std::lock_guard<std::recursive_mutex> guard(source.useLock());
    auto& pages = source.getPages();
    // Pages are appended in file order, so an index into the list is also the toolkit's page
    // index.
    for (int i = 0; i < pageCount; ++i) tmpl.pages.append(MakePageRecord(pages.get(i), tmpl.option.opt_rotate));
}

} // namespace

QString PageTooLargeMessage(const COpenDocument& document, int pageIndex) {
    return CorvaneRes::LoadResString(CorvaneRes::IDS_PAGE_TOO_LARGE) + u'\n' +
           QString::fromUtf8(CorvaneText::kPageTooLargeWhere).arg(document.SourcePath()).arg(pageIndex + 1);
}

// Empties the page's text and image areas but leaves its break areas. The offsets go back to zero
// on all pages, not just this one. The index should be a valid one, as Page() would otherwise hand
// over the default page to be cleared.
CGleanerPage& ClearForRecognition(COpenDocument& document, int pageIndex) {
    Tallowin::CGleanerAppData& data = document.Data();
    CGleanerPage& page = document.Page(pageIndex);
    page.text_areas.clear();
    page.image_areas.clear();
    for (CGleanerPage& p : data.gleaner_template.pages) {
        p.page_offset_x = 0;
        p.page_offset_y = 0;
    }
    data.modified = 1;
    return page;
}

// Each step relies on the one before: the options are loaded first, then the working copy is made,
// opened by the toolkit, checked for version and pages, and opened by the renderer. Only then is
// the page count known and are the page records built. The first step that fails ends the job with
// its message.
JobResult OpenDocument(COpenDocument& document, const OpenRequest& request) {
    Tallowin::CGleanerAppData& data = document.Data();
    Tallowin::CGleanerTemplate& tmpl = data.gleaner_template;

    QString path = request.path, folder, name, extension;
    CorvanePaths::SplitPath(path, folder, name, extension);
    extension = extension.toLower();

    // Without a profile the options already in the template stay in force.
    if (request.profile) {
        tmpl.option.LoadProfile(*request.profile);
        tmpl.color.LoadProfile(*request.profile);
    }
    tmpl.pages.clear();
    data.modified = 0;
    // Creates the tool and the renderer that the steps below fetch from the document.
    document.CreateDocuments();
    document.SetSourcePath(request.path);
    data.from_pdf = 0;

    QString password;
    if (extension == QStringLiteral(".pdf")) {
        data.from_pdf = 1;
        data.doc_open = 1;
        // Without a function for temporary names the target is empty, and the copy fails with
        // ENOENT.
        data.work_pdf_path = request.tempFilePath ? request.tempFilePath(QStringLiteral("_copy")) : QString();
        int error = 0;
        if (!copyToWorkingCopy(request.path, data.work_pdf_path, error))
            return openFailed(CorvaneRes::IDS_PDF_OPEN_FAILED, QString::fromUtf8(CorvaneText::kWorkingCopyFailed) + u' ' +
                                                                   Tallowin::FileErrorText(error));
        if (checkPassword(request, name, data.work_pdf_path, password) != 0)
            return openFailed(CorvaneRes::IDS_PDF_OPEN_FAILED, QString::fromUtf8(CorvaneText::kPasswordNotGiven));
        data.pdf_name = name;
        data.pdf_path = request.path;
        data.password = password;
    } else if (extension == QStringLiteral(".ivor")) {
        data.doc_open = 1;
        QString why;
        if (!data.OpenPackage(request.path, request.tempFilePath, &why)) return openFailed(CorvaneRes::IDS_PACKAGE_READ_FAILED, why);
        // A package comes with options of its own; this makes CloseDocument load the profile's
        // again.
        data.options_from_template = 1;
        // The password is asked for under the name read from the package; only afterwards does the
        // package's own file name take its place.
        if (checkPassword(request, data.pdf_name, data.work_pdf_path, password) != 0)
            return openFailed(CorvaneRes::IDS_PDF_OPEN_FAILED, QString::fromUtf8(CorvaneText::kPasswordNotGiven));
        data.pdf_name = name;
        data.password = password;
    }
    // An input that is neither a PDF nor a package took no branch above and has no working copy.
    if (data.work_pdf_path.isEmpty())
        return openFailed(CorvaneRes::IDS_PDF_OPEN_FAILED, QString::fromUtf8(CorvaneText::kNotPdfOrPackage));

    Keld::KeldTool& tool = *document.KeldTool();
    try {
        tool.SetPath(data.work_pdf_path);
        tool.SetPassword(password);
        tool.Open();
    } catch (const Keld::PtlException& e) {
        // A refused password says which: none given, or not the right one.
        if (e.isPasswordRefusal())
            return openFailed(CorvaneRes::IDS_PDF_OPEN_FAILED,
                              QString::fromUtf8(password.isEmpty() ? CorvaneText::kPasswordNeeded : CorvaneText::kWrongPassword));
        return openFailed(CorvaneRes::IDS_PDF_OPEN_FAILED, toolkitReason(e.getErrorCode()));
    }

    int version = 0;
    // A version that cannot be read is no reason to stop by itself: it becomes 0, which the check
    // below refuses and versionReason tells as unreadable.
    try {
        version = tool.GetDocument().getDocProperty().getVersion();
    } catch (const std::exception&) {
        version = 0;
    }
    if (!isAcceptedVersion(version))
        return JobResult::Failed(QString::fromUtf8(CorvaneText::kUnsupportedVersion) + u'\n' + versionReason(version));

    // A file without pages has nothing to copy: it is unreadable, not signed.
    const int toolkitPages = tool.GetDocument().getPageCount();
    if (toolkitPages <= 0) return openFailed(CorvaneRes::IDS_PDF_OPEN_FAILED, QString::fromUtf8(CorvaneText::kNoPages));
    {
        // Copies the first page into memory as a trial, so that a file whose pages cannot be
        // copied is refused now and not in the middle of a job.
        std::stringstream probe(std::ios::in | std::ios::out | std::ios::binary);
        if (!document.WritePageCopy(0, 0, probe)) {
            // A signed file's pages are not copied; any other file's first page is damaged.
            QXToolkitNS::PtlPDFDocument& source = tool.GetDocument();
            std::lock_guard<std::recursive_mutex> guard(source.useLock());
            if (source.isDigitallySigned()) return openFailed(CorvaneRes::IDS_SIGNED_PDF);
            return openFailed(CorvaneRes::IDS_PDF_OPEN_FAILED, QString::fromUtf8(CorvaneText::kFirstPageUnreadable));
        }
    }

    // The renderer reads the document through the toolkit's reading of it: one reading of the
    // file held, not two (a file of many objects costs hundreds of megabytes a reading), and
    // both see the same pages.
    int rendererPages = 0;
    {
        // The renderer is held only inside this block and is free again before the page records
        // are built.
        const CSharedRenderer::Drawing renderer = document.Renderer().Draw();
        if (!renderer->openDocument(tool.SharedDocument(), toU16(password)))
            return openFailed(CorvaneRes::IDS_PDF_OPEN_FAILED, QString::fromUtf8(CorvaneText::kNotDrawable));
        rendererPages = renderer->getPageCount();
    }
    // The smaller count keeps each index valid for both readers: with 12 and 10 pages, 10 are
    // used.
    const int pageCount = std::min(rendererPages, toolkitPages);
    if (pageCount <= 0) return openFailed(CorvaneRes::IDS_PDF_OPEN_FAILED, QString::fromUtf8(CorvaneText::kNoPages));

    // A PDF starts with its whole range for export, counted from 1. A package keeps the range it
    // was saved with.
    if (data.from_pdf) {
        tmpl.option.exp_pageno_mode = 0;
        tmpl.option.exp_pageno_top = 1;
        tmpl.option.exp_pageno_end = pageCount;
    }
    QStringList& ocrImages = document.OcrImagePaths();
    ocrImages.clear();
    // A package has brought its pages with it; building the records here would throw its areas
    // away.
    if (data.from_pdf) buildPageRecords(document, pageCount);
    // One empty entry a page, so that the list can be indexed by page and ReleaseDocuments can
    // tell where no picture was made.
    for (int i = 0; i < pageCount; ++i) ocrImages.append(QString());

    const int dpi = tmpl.option.text_dpi;
    // Done for either kind of input, as areas are kept in pixels at text_dpi. The default page is
    // included because Page() gives it out for an index outside the list.
    for (CGleanerPage& page : tmpl.pages) page.SetDisplayDpi(dpi, true);
    tmpl.default_page.SetDisplayDpi(dpi, true);
    return {};
}

void CloseDocument(COpenDocument& document, CRVProfile& profile, SettingsOnClose settings) {
    Tallowin::CGleanerAppData& data = document.Data();
    Tallowin::CGleanerTemplate& tmpl = data.gleaner_template;
    // Comes before the saving below, or the options of a template or package would be written to
    // the profile as the user's.
    if (data.options_from_template) {
        tmpl.option.LoadProfile(profile);
        tmpl.color.LoadProfile(profile);
        data.options_from_template = 0;
    }
    // The page range and emphasis belong to the document being closed, so they go back to their
    // defaults before anything is saved.
    const Tallowin::CGleanerOption fresh;
    tmpl.option.exp_pageno_mode = fresh.exp_pageno_mode;
    tmpl.option.exp_pageno_top = fresh.exp_pageno_top;
    tmpl.option.exp_pageno_end = fresh.exp_pageno_end;
    tmpl.option.exp_text_emphasis = fresh.exp_text_emphasis;
    if (settings == SettingsOnClose::Save) {
        tmpl.option.SaveProfile(profile);
        tmpl.color.SaveProfile(profile);
    }

    // Released while the page list is still whole, since the picture queue was built on this
    // template.
    document.ReleaseDocuments();
    data.doc_open = 0;
    tmpl.pages.clear();
}

// Makes, runs and finishes the analysis in one go on the calling thread. The three steps are
// separate so that Run can also be done ahead of time.
RecognizeResult RecognizePageByAnalysis(COpenDocument& document, int pageIndex, bool keepApart) {
    CPageAnalysis analysis(document, pageIndex, keepApart);
    analysis.Run();
    return analysis.Finish(document);
}

RecognizeResult RecognizePageByOcr(COpenDocument& document, int pageIndex, COcrEngine& engine, const QString& workFolder,
                                   bool keepApart) {
    // The old areas go before anything can fail, so a page whose OCR fails ends up without them.
    CGleanerPage& page = ClearForRecognition(document, pageIndex);
    const Tallowin::CGleanerOption& option = document.Data().gleaner_template.option;
    COcrRecognizer ocr(engine, option, document.OcrImagePaths(), workFolder);
    // Tells whether an area has text in the page's own text layer. It asks with a copy that has
    // OCR and table switched off, so that recognised characters cannot count as the layer's. Text
    // of nothing but spaces counts as none.
    ocr.SetTextLayer([&document](int index, const CGleanerArea& area) {
        CGleanerArea plain = area;
        plain.text_ocr = 0;
        plain.is_table = 0;
        QString text;
        QList<Tallowin::GleanerRect> boxes;
        return document.GetAreaText(index, plain, text, boxes, true) && !text.trimmed().isEmpty();
    });
    // The page picture is what the engine reads, so it has to exist before RecognizePage.
    if (!ocr.MakeOcrPageImage(pageIndex, page, document.Renderer()))
        return {RecognizePageTooLarge, PageTooLargeMessage(document, pageIndex)};
    // An engine error has a code that goes into the message; other standard exceptions get the
    // general text. Neither leaves this function, so the caller sees only a status.
    try {
        CLayoutRecognizer layout = layoutOf(document);
        ocr.RecognizePage(pageIndex, page, layout, keepApart);
    } catch (const QXOCRNS::OcrEngineError& e) {
        return {RecognizeAnalysisFailed, CorvaneText::FormatText(CorvaneText::kOcrFailedCode, (long long)e.code())};
    } catch (const std::exception&) {
        return {RecognizeAnalysisFailed, QString::fromUtf8(CorvaneText::kOcrFailed)};
    }
    return {};
}

void ReleasePageAreas(COpenDocument& document, int pageIndex) {
    // Without this check a wrong index would empty the shared default page that Page() returns for
    // it.
    if (pageIndex < 0 || pageIndex >= document.PageCount()) return;
    CGleanerPage& page = document.Page(pageIndex);
    // clear() keeps a list's storage; assigning an empty one frees it.
    page.text_areas = {};
    page.image_areas = {};
    page.break_areas = {};
}

CTemplateApplier::Outcome ApplyTemplate(COpenDocument& document, const QString& path, bool repeat, bool applyOptions,
                                        bool applyEdits, CTemplateApplier::RepeatRule rule) {
    return CTemplateApplier::ApplyTemplate(document.Data(), path, repeat, applyOptions, applyEdits, rule);
}

// The stop check and the page preparer have to be set before the output starts, as they are for
// use while it runs. Whether it was stopped and what went wrong are asked afterwards;
// CBatchRun::Export tells an interrupted run from a failed one by the stopped flag.
ExportResult ExportDocument(COpenDocument& document, const ExportRequest& request) {
    COutputHtml output(request.html ? 1 : 0, document.Data().text_encoding, request.path, request.csvEncoding ? 1 : 0,
                       document);
    output.SetCurrentPage(request.currentPage);
    output.SetStopCheck(request.stopRequested);
    output.SetPagePreparer(request.preparePage);
    ExportResult result;
    if (request.progress) {
        result.ok = output.OutputFile(*request.progress);
    } else {
        // The console form needs a stream to write page numbers to; without one from the caller
        // they go here and are dropped.
        std::ostringstream unseen;
        result.ok = output.OutputFileConsole(request.pages ? *request.pages : unseen);
    }
    result.stopped = output.WasStopped();
    result.errors = output.GetErrors();
    return result;
}

JobResult SavePackage(COpenDocument& document, const QString& path, const TempFilePath& tempFilePath) {
    QString why;
    // The reason is filled in by the save and joined to the headline only on failure.
    if (document.Data().SavePackage(path, tempFilePath, &why)) return {};
    return openFailed(CorvaneRes::IDS_PACKAGE_SAVE_FAILED, why);
}

} // namespace CorvaneJobs
