// The export driver: files and encodings, the page range, the choice and order of areas,
// progress and cancel, the document frame and the image summary.
#include "corvane_export/COutputHtml.h"

#include <ostream>

#include <QFileInfo>

#include "EncodedTextFile.h"
#include "ExportError.h"
#include "ExportStaging.h"
#include "PageAreas.h"
#include "corvane_export/COutputCsv.h"
#include "corvane_export/COutputImage.h"
#include "corvane_export/ExportProgress.h"
#include "corvane_export/ExportServices.h"
#include "gleaner/GleanerAccess.h"
#include "gleaner/GleanerMessages.h"

using Tallowin::CGleanerArea;

namespace {

const char16_t* const kSummaryHeader = u"\"PageNo\",\"FileName\",\"Width\",\"Height\",\"AltText\"\n";

} // namespace

COutputHtml::COutputHtml(int html, int encoding, const QString& outputPath, int csvEncoding,
                         CExportServices& services)
    : m_html(html), m_encoding(encoding), m_outputPath(outputPath), m_csvEncoding(csvEncoding),
      m_services(services), m_model(services.GetGleanerAppData().gleaner_template) {}

// Commits a file that OpenOutput left open; Run itself ends with the file either closed or
// abandoned.
COutputHtml::~COutputHtml() { CloseOutput(); }

bool COutputHtml::IsStaged() const { return m_staging && m_staging->IsActive(); }

// The images, CSV files and summary take their folders from this path, so while staging is active
// they gather beside the staged main file. Messages and the list of written files use PublicPath
// to name the final place instead.
QString COutputHtml::WorkingOutputPath() const {
    return IsStaged() ? m_staging->StagedPath() : m_outputPath;
}

QString COutputHtml::PublicPath(const QString& path) const {
    return m_staging ? m_staging->PublicPath(path) : path;
}

// Leaves by exception, which Run turns into a stopped export, so call it only from code that runs
// inside Run's try block. Without a stop function it does nothing.
void COutputHtml::CheckStop() {
    if (m_stopRequested && m_stopRequested()) throw CExportError(CExportError::Stopped);
}

// Also resets the paragraph, capture and previous-area state, so that nothing from an earlier run
// joins the first text of this one. When the file cannot be opened, m_file stays null, which Run
// tests.
bool COutputHtml::OpenOutput(int* error) {
    CloseOutput();
    m_file = std::make_unique<CEncodedTextFile>(WorkingOutputPath(), MainFileEncoding(m_html != 0, m_encoding), IsStaged());
    m_paragraphOpen = false;
    m_paragraphTail.clear();
    m_prevAreaType = 8;
    m_capturing = false;
    m_capture.clear();
    if (!m_file->IsOpen()) {
        if (error) *error = m_file->Error();
        m_file.reset();
        return false;
    }
    return true;
}

// With no file open this succeeds and leaves error untouched. The error is read before the file
// object is released.
bool COutputHtml::CloseOutput(int* error) {
    if (!m_file) return true;
    const bool ok = m_file->Commit();
    if (error) *error = m_file->Error();
    m_file.reset();
    return ok;
}

void COutputHtml::AbandonOutput() {
    if (m_file) m_file->Discard();
    m_file.reset();
}

void COutputHtml::Fail(const QString& why) { m_errors.append(why); }

// A nonzero error is turned into the system's text; with 0 the reason is sought in the folder that
// holds path.
void COutputHtml::FailWrite(const QString& message, const QString& path, int error) {
    FailWithReason(message, error != 0 ? Tallowin::FileErrorText(error) : Tallowin::FolderWriteProblem(QFileInfo(path).absolutePath()));
}

void COutputHtml::FailImage(const QString& path, const QString& why, int error) {
    const QString message = QStringLiteral(u"画像ファイル %1 を書き込めませんでした。").arg(PublicPath(path));
    if (why.isEmpty()) FailWrite(message, path, error);
    else FailWithReason(message, why);
}

// Only the first write failure of a run is reported. One full disk can make many pictures fail,
// and the user then gets one message instead of one for each file.
void COutputHtml::FailWithReason(const QString& message, const QString& reason) {
    if (m_writeFailed) return;
    m_writeFailed = true;
    Fail(reason.isEmpty() ? message : message + u' ' + reason);
}

// Adds no message of its own, and Run's handler adds one only for Stopped, so record the failure
// with FailWrite or FailImage before calling this.
void COutputHtml::StopAfterWriteFailure() { throw CExportError(CExportError::WriteFailed); }

bool COutputHtml::OutputFile(CExportProgress& progress) { return Run(&progress, nullptr); }

bool COutputHtml::OutputFileConsole(std::ostream& console) { return Run(nullptr, &console); }

// Exactly one of progress and console is given. The order is: check the options and range, open
// the staged main file, write the pages, wait for the pictures, write the summary, close the main
// file, publish. A failure at one step keeps the later ones from publishing, so the old set of
// files is replaced only by a complete new one.
bool COutputHtml::Run(CExportProgress* progress, std::ostream* console) {
    m_errors.clear();
    m_written.clear();
    m_imageSummary.clear();
    m_stopped = false;
    m_writeFailed = false;
    const Tallowin::CGleanerOption& options = m_model.option;
    const int pageCount = int(m_model.pages.size());
    const PageRange range = ExportPageRange(options, pageCount, m_currentPage);
    // Checked before anything is written, so a bad range leaves no partial files behind.
    if (!options.HasSafeValues()) {
        Fail(QStringLiteral(u"ファイル名の設定に、ファイル名に使えない文字が含まれています。"));
        return false;
    }
    // A range with start after end passes this test: it has no pages, and the loop below does not
    // run.
    if (range.start <= range.end && (range.start < 1 || range.end > pageCount)) {
        Fail(QStringLiteral(u"ページ %1 は文書の %2 ページの範囲外です。")
                 .arg(range.start < 1 ? range.start : range.end)
                 .arg(pageCount));
        return false;
    }
    m_staging = std::make_unique<CExportStaging>();
    QString why;
    bool begun = false;
    try {
        m_staging->Begin(m_outputPath);
        begun = true;
    } catch (const CExportError& e) {
        why = e.reason();
    }
    int openError = 0;
    if (begun && !OpenOutput(&openError)) why = Tallowin::FileErrorText(openError);
    // Covers both failures: when staging cannot begin, OpenOutput is not called and no file is
    // open. These early returns come before progress->Begin, so they need no End.
    if (!m_file) {
        Fail(QStringLiteral(u"ファイル %1 を書き込めません。").arg(m_outputPath) + (why.isEmpty() ? QString() : u' ' + why));
        m_staging.reset();
        return false;
    }
    // The command line's CSV files always take the text encoding exactly.
    const int csvEncoding = console ? 1 : m_csvEncoding;

    bool ok = true;
    if (progress) progress->Begin();
    try {
        if (m_html) {
            WriteString(QStringLiteral("<html>\r\n<head>\r\n"
                                       "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\"/>\r\n"
                                       "</head>\r\n<body>\r\n"));
        }
        // The divisor is the number of steps between pages, at least 1. For pages 3 to 7 it is 4,
        // so page 3 shows 0, page 5 shows 50 and page 7 shows 100 percent; a single page shows 0
        // and does not divide by zero.
        const int span = range.end - range.start == 0 ? 1 : range.end - range.start;
        for (int i = range.start; i <= range.end; ++i) {
            if (progress) {
                progress->SetProgress((i - range.start) * 100 / span, QString::asprintf("%d ", i) + QStringLiteral(u"ページ保存中"));
                // Cancelling leaves the loop without an exception; ok is false, so the closing
                // tags are skipped and the file is abandoned below.
                if (progress->IsCancelled()) {
                    Fail(QStringLiteral(u"出力は取り消されました。"));
                    ok = false;
                    break;
                }
            }
            CheckStop();
            // The prepare function gets the zero-based page, and its refusal counts as a stop, not
            // as a write failure.
            if (m_prepare && !m_prepare(i - 1)) throw CExportError(CExportError::Stopped);
            if (console) *console << i << ' ' << std::flush;
            WritePage(i, csvEncoding);
            // The main file is written through a buffer: a full disk shows here first.
            if (m_file && !m_file->Good()) {
                FailWrite(QStringLiteral(u"ファイル %1 を最後まで書き込めませんでした。").arg(m_outputPath), WorkingOutputPath(),
                          m_file->Error());
                StopAfterWriteFailure();
            }
        }
        if (ok) {
            CloseParagraph();
            if (m_html) WriteString(QStringLiteral("</body>\r\n</html>\r\n"));
        }
        // A stop requested during the last page still prevents publishing.
        CheckStop();
    } catch (const CExportError& e) {
        if (e.category() == CExportError::Stopped) {
            m_stopped = true;
            Fail(QStringLiteral(u"出力は中断されました。"));
        }
        // For a write failure the message is already in m_errors, so only the result is set here.
        ok = false;
    } catch (const std::bad_alloc&) {
        Fail(QStringLiteral(u"内部エラーのため出力を中止しました。") + u' ' + QStringLiteral(u"メモリーが足りません。"));
        ok = false;
    } catch (const std::exception& e) {
        Fail(QStringLiteral(u"内部エラーのため出力を中止しました。") + u' ' + QString::fromUtf8(e.what()));
        ok = false;
    }

    // Every picture is written before anything is published (or the staging folder goes).
    for (const CExportServices::ImageNotWritten& image : m_services.FinishAreaImages(!ok || !m_errors.isEmpty()))
        FailImage(image.fileName, QString(), image.error);
    // Drawing failures go straight to Fail, so each picture gets its own message, unlike the write
    // failures above. Either kind fills m_errors and so blocks the summary and publishing.
    for (const CExportServices::ImageNotDrawn& image : m_services.TakeImagesNotDrawn())
        Fail(QStringLiteral(u"画像ファイル %1 の画像を描画できませんでした。").arg(PublicPath(image.fileName)) + image.why);

    // The summary, then the main file; then all of them replace the old set together, only
    // when every file of the export was written.
    if (ok && m_errors.isEmpty() && !m_imageSummary.isEmpty()) {
        // Page and serial are 0 because the summary's file name does not use them.
        COutputCsv summary(m_encoding, 0, 0, WorkingOutputPath(), csvEncoding, m_model.option);
        if (IsStaged()) summary.DeferSync();
        if (summary.OutputFile(QString::fromUtf16(kSummaryHeader) + m_imageSummary, true) == COutputCsv::Written)
            m_written.append(PublicPath(summary.GetFilePath()));
        else
            FailWrite(QStringLiteral(u"画像一覧ファイル %1 を書き込めませんでした。").arg(PublicPath(summary.GetFilePath())),
                      summary.GetFilePath(), summary.GetError());
    }
    // m_errors is tested again because a failed summary adds a message but leaves ok true.
    if (ok && m_errors.isEmpty()) {
        int error = 0;
        // The main file must be committed and closed before Publish moves the staged set into
        // place.
        if (!CloseOutput(&error)) {
            FailWrite(QStringLiteral(u"ファイル %1 を最後まで書き込めませんでした。").arg(m_outputPath), WorkingOutputPath(),
                      error);
            ok = false;
        } else {
            try {
                m_staging->Publish();
                m_written.append(m_outputPath);
            } catch (const CExportError& e) {
                Fail(QStringLiteral(u"ファイル %1 を置き換えられませんでした。").arg(m_outputPath) + u' ' + e.reason());
                ok = false;
            }
        }
    } else {
        AbandonOutput();
    }
    // Files are listed as they are staged; if the set was not published, none of them exists at
    // its public path, so the list is emptied.
    if (!ok || !m_errors.isEmpty()) m_written.clear();
    // Released last, after the pictures are finished and the main file is closed, since both lie
    // in the staged place.
    m_staging.reset();

    if (progress) progress->End();
    m_services.ClearPageCache();
    return ok && m_errors.isEmpty();
}

// pageNo is one-based, as in file names and messages; the model and the services take the
// zero-based page. The selected areas are walked twice: first to start the pictures, then to write
// text, tables and image references in output order.
void COutputHtml::WritePage(int pageNo, int csvEncoding) {
    const int page = pageNo - 1;
    const Tallowin::CGleanerPage& record = Tallowin::GetPageData(m_model, page);
    const Tallowin::GleanerRect extract = Tallowin::GetExtractRect(m_model, page);
    const Tallowin::GleanerRect exclude = Tallowin::GetExcludeRect(m_model, page);
    // One copy of the markers for the page: a marker breaks once, whichever area meets it.
    QList<CGleanerArea> markers = record.break_areas;
    const QList<CGleanerArea> areas = SelectExportAreas(record, extract, exclude);
    // The page's pictures are started before its text is written, so that they are drawn
    // meanwhile: the first drawing of a run loads the renderer. Their names follow their order.
    COutputImage images(pageNo, WorkingOutputPath(), m_services);
    QList<StartedImage> started;
    for (const CGleanerArea& area : areas) {
        if (area.area_type != Tallowin::GleanerAreaImage) continue;
        CheckStop();
        StartedImage image;
        // A picture that could not be started is only noted here. WriteImageArea reports it when
        // its turn comes, after the areas before it.
        image.written = images.OutputFile(area, image.reference) == COutputImage::Written;
        image.path = images.GetFilePath();
        image.why = images.GetWhy();
        started.append(image);
    }
    // started holds one entry per image area in the order of areas, so counting image areas in the
    // second loop finds the matching entry. Both loops must keep the same test for image areas.
    qsizetype next = 0;
    for (const CGleanerArea& area : areas) {
        if (Tallowin::IsTextAreaType(area.area_type)) WriteArea(page, area, markers, csvEncoding);
        else if (area.area_type == Tallowin::GleanerAreaImage) WriteImageArea(page, area, started[next++]);
    }
}
