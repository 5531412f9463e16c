// The jobs on the open document that both the batch and the window run: open, recognise a page,
// apply a template, export as text or HTML, save the package, close. They work on the document
// object and the page they are given, ask nothing and show nothing: a failure comes back as the
// message its caller shows (a message box, or standard error in the batch).
#pragma once

#include "corvane_batch_export.h"

#include <functional>
#include <ostream>

#include <QString>
#include <QStringList>

#include "corvane_batch/COpenDocument.h"
#include "corvane_batch/CTemplateApplier.h"

class CExportProgress;
class COcrEngine;
class CRVProfile;

namespace CorvaneJobs {

// Done, or failed with the message for the user.
struct CORVANE_BATCH_EXPORT JobResult {
    bool ok = true;
    QString message;
    explicit operator bool() const { return ok; }
    static JobResult Failed(const QString& message) { return {false, message}; }
};

// The password check's answer when no usable password was given.
inline constexpr int kPasswordNotGiven = 112;
// The password check of an open: 0 when the PDF at path may be used with password (in: the one
// to try first, out: the accepted one); kPasswordNotGiven otherwise.
using PasswordCheck = std::function<int(const QString& name, const QString& path, QString& password)>;
// A new file name ending with suffix in the run's work folder; empty when none can be made.
using TempFilePath = std::function<QString(const QString& suffix)>;

struct CORVANE_BATCH_EXPORT OpenRequest {
    QString path;                  // a PDF (.pdf) or a package (.ivor)
    CRVProfile* profile = nullptr; // where a new document's options and colours come from
    TempFilePath tempFilePath;     // names the PDF's working copy
    PasswordCheck checkPassword;
};

// Opens a PDF (through a private working copy) or a package into document, which must hold no
// open document. The document's open flag is set as soon as its working files exist, so that a
// failed open is cleaned up by CloseDocument like a finished one.
CORVANE_BATCH_EXPORT JobResult OpenDocument(COpenDocument& document, const OpenRequest& request);

// What closing does with the settings: the window keeps the options and colours the user last
// worked with; the command line writes no settings.
enum class SettingsOnClose {
    Save,
    Keep
};
// Puts the options a template or package brought back to the profile's, saves the options and
// colours to profile (unless asked to keep it as it is), and releases the document and its
// working files.
CORVANE_BATCH_EXPORT void CloseDocument(COpenDocument& document, CRVProfile& profile,
                                        SettingsOnClose settings = SettingsOnClose::Save);

// Recognition of one page by layout analysis.
enum RecognizeStatus : int {
    RecognizeDone = 0,
    RecognizePageTooLarge = -2,   // the page is too large to render at the text resolution
    RecognizeAnalysisFailed = -11 // the analysis failed; the page stays without areas
};
struct CORVANE_BATCH_EXPORT RecognizeResult {
    int status = RecognizeDone;
    QString message; // for a status other than done
    // Done, but the page shows text of which (nearly) nothing has a Unicode value: its areas
    // hold no text to export.
    bool textWithoutUnicode = false;
};
// The message of a page too large to recognise at the text resolution, naming the document's
// file and the page (zero-based index) after the string table's text.
CORVANE_BATCH_EXPORT QString PageTooLargeMessage(const COpenDocument& document, int pageIndex);
// The page emptied of its text and image areas, every page back at its place, the document
// marked as changed: where a recognition starts.
CORVANE_BATCH_EXPORT Tallowin::CGleanerPage& ClearForRecognition(COpenDocument& document, int pageIndex);
// Replaces the page's text and image areas with those the layout analysis finds (CPageAnalysis,
// run at once). keepApart:
// neighbouring frames stay separate areas (the window's recognition with Ctrl held).
CORVANE_BATCH_EXPORT RecognizeResult RecognizePageByAnalysis(COpenDocument& document, int pageIndex, bool keepApart = false);
// The same with text and tables by OCR of the page's image (engine), images still by layout
// analysis. The text and table areas take their text by OCR (text_ocr), except those in which
// the page's own text reads something. The page image is made in workFolder and kept in the
// document's OcrImagePaths until the page turns or the options change.
CORVANE_BATCH_EXPORT RecognizeResult RecognizePageByOcr(COpenDocument& document, int pageIndex, COcrEngine& engine, const QString& workFolder,
                                                        bool keepApart = false);

// Frees the areas of a page already written (text, image and break areas, with their storage):
// an export that analyses each page as it reaches it keeps nothing of the pages behind it.
CORVANE_BATCH_EXPORT void ReleasePageAreas(COpenDocument& document, int pageIndex);

// Applies a template file to the open document's pages (see CTemplateApplier::ApplyTemplate).
CORVANE_BATCH_EXPORT CTemplateApplier::Outcome ApplyTemplate(COpenDocument& document, const QString& path, bool repeat, bool applyOptions,
                                                             bool applyEdits,
                                                             CTemplateApplier::RepeatRule rule = CTemplateApplier::RepeatRule::RepeatOrOption);

struct CORVANE_BATCH_EXPORT ExportRequest {
    bool html = false; // HTML, else plain text
    QString path;
    bool csvEncoding = true; // the CSV files of tables in the text encoding too
    int currentPage = 0;     // the page exported when the options ask for the current page only
    // Answers true once the export is to stop before its next file.
    std::function<bool()> stopRequested;
    // Readies each page as the export reaches it (see COutputHtml::SetPagePreparer); may be empty.
    std::function<bool(int page)> preparePage;
    // Where the export tells its progress: a progress display with its cancel (the window's),
    // else "N " per page to the pages stream (the console's).
    CExportProgress* progress = nullptr;
    std::ostream* pages = nullptr;
};
struct CORVANE_BATCH_EXPORT ExportResult {
    bool ok = false;
    bool stopped = false;
    QStringList errors; // why it failed, one line each
};
// The export of the document's pages in the export range, in the document's text encoding.
CORVANE_BATCH_EXPORT ExportResult ExportDocument(COpenDocument& document, const ExportRequest& request);

// Saves the document with its areas as a package at path, its parts written first to files named
// by tempFilePath.
CORVANE_BATCH_EXPORT JobResult SavePackage(COpenDocument& document, const QString& path, const TempFilePath& tempFilePath);

} // namespace CorvaneJobs
