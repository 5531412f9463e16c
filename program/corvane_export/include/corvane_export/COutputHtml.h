// The HTML and plain-text export of the marked content of a range of pages: one HTML or text
// file, one CSV file per table area (text export), one image file per image area and an image
// summary CSV file beside it.
//
//   CDocsvcExportServices services(extractor, imageExporter, cache);
//   COutputHtml out(1, textEncoding, "/out/doc.html", 1, services);
//   bool ok = out.OutputFileConsole(std::cout);   // or out.OutputFile(progress)
//
// The pages are those of the options exp_pageno_mode/top/end (all pages, the current page, or
// a one-based range) of the document the services give (CExportServices::GetGleanerAppData). The main
// file and its side folders (images, CSV files) are written aside and replace the old ones
// together only when the export succeeds; a failed, cancelled or stopped export leaves the
// files already there as they were. Any file that could not be written fails the export.
#pragma once

#include "corvane_export_export.h"

#include <functional>
#include <iosfwd>
#include <memory>

#include <QList>
#include <QString>
#include <QStringList>

#include "gleaner/CGleanerArea.h"
#include "gleaner/CGleanerTemplate.h"
#include "gleaner/GleanerTypes.h"

class CExportServices;
class CExportProgress;
class CEncodedTextFile;
class COutputImage;
class CExportStaging;

class CORVANE_EXPORT_EXPORT COutputHtml {
public:
    // html: 1 HTML, 0 plain text. encoding: TextEncoding 0–4 (0 UTF-8, 1 UTF-8 with BOM,
    // 2 Shift_JIS, 3 UTF-16LE, 4 UTF-16BE; HTML is always UTF-8). csvEncoding: 1 the CSV files
    // take the text encoding exactly, 0 a variant (UTF-8 gains a BOM, UTF-16BE becomes LE).
    // services is not owned and must outlive the exporter.
    COutputHtml(int html, int encoding, const QString& outputPath, int csvEncoding, CExportServices& services);
    virtual ~COutputHtml();
    COutputHtml(const COutputHtml&) = delete;
    COutputHtml& operator=(const COutputHtml&) = delete;

    // The export with a progress display and cancel; true when every file was written.
    bool OutputFile(CExportProgress& progress);
    // The export for the command line: "N " per page to console, CSV files in the text
    // encoding exactly. It stops before the next file once stopRequested answers true.
    bool OutputFileConsole(std::ostream& console);
    void SetStopCheck(std::function<bool()> stopRequested) { m_stopRequested = std::move(stopRequested); }
    // Whether the last export ended because it was asked to stop.
    bool WasStopped() const { return m_stopped; }
    // Called with each page's zero-based index just before the page is written, so a job can
    // make the page's areas as the export reaches it (and let go of the page before). Returning
    // false stops the export as a stop request does.
    void SetPagePreparer(std::function<bool(int page)> prepare) { m_prepare = std::move(prepare); }
    // The zero-based page exported when the options ask for the current page only; without it,
    // the first page.
    void SetCurrentPage(int page) { m_currentPage = page; }

    // Lower-level use (the area text check): open the output, write areas, close it.
    // OpenOutput closes an open output first; false when the file cannot be made. error, when
    // given, receives the system's error number of a failure (0 when it gave none).
    bool OpenOutput(int* error = nullptr);
    // Ends the output and puts the file in place; false when anything failed to be written.
    // Safe to call when nothing is open.
    bool CloseOutput(int* error = nullptr);
    // One text area (type 0 body, 1–6 headings) from the text services: its text, one box per
    // unit (view pixels), and the page's paragraph-break markers, of which a marker that
    // matches a character is removed. page: zero-based, for the markers' page offsets.
    void WriteTextArea(int areaType, const QString& text, const QList<Tallowin::GleanerRect>& boxes,
                       QList<Tallowin::CGleanerArea>& breakMarkers, int page);

    // What failed in the last export, one line each; empty after a success.
    const QStringList& GetErrors() const { return m_errors; }
    // Every file the last export wrote (the main file last), full paths.
    const QStringList& GetWrittenFiles() const { return m_written; }

private:
    bool Run(CExportProgress* progress, std::ostream* console);
    void WritePage(int pageNo, int csvEncoding);
    void WriteArea(int page, const Tallowin::CGleanerArea& area, QList<Tallowin::CGleanerArea>& markers,
                   int csvEncoding);
    void WriteTableToCsv(int page, const Tallowin::CGleanerArea& area, const QString& text,
                         const QList<Tallowin::GleanerRect>* boxes, QList<Tallowin::CGleanerArea>& markers,
                         int csvEncoding);
    void WriteHtmlTableFromCells(int page, const Tallowin::CGleanerArea& area,
                                 QList<Tallowin::CGleanerArea>& markers);
    // An image area's file as it was started: its reference from the main file and its path.
    struct StartedImage {
        bool written = false;
        QString reference;
        QString path;
        QString why; // the writer's own reason when it was not started
    };
    void WriteImageArea(int page, const Tallowin::CGleanerArea& area, const StartedImage& image);
    void WriteAreaString(int areaType, const QString& text, bool htmlTable);
    void WriteHeading(int areaType, const QString& text);
    void WriteCsvAsHtmlTable(const QString& csv);
    bool IsAtBreakMarker(const Tallowin::GleanerRect& box, QList<Tallowin::CGleanerArea>& markers, int page) const;

    void WriteString(const QString& s);
    void WriteNewLine();
    void OpenParagraph();
    void CloseParagraph();
    void BreakParagraph();
    void FlushText(QString& buffer, bool heading);
    // A space before text that continues the open paragraph, where the two meet in spaced
    // script (QXTextJoin): "report" + "Sales" reads "report Sales", Japanese runs on.
    void JoinParagraph(QString& buffer, const QString& text) const;
    int EffectiveType(int areaType) const;
    void AbandonOutput();
    void Fail(const QString& why);
    // Fails for a file (its staged path) that could not be written, with the system's reason
    // (error, its error number) or else the one the folder shows; only the first failed write
    // of an export is reported.
    void FailWrite(const QString& message, const QString& path, int error = 0);
    // The same for a picture; why, when given, is the reason the writer found itself, else
    // error the system's.
    void FailImage(const QString& path, const QString& why = QString(), int error = 0);
    void FailWithReason(const QString& message, const QString& reason);
    // Throws to end the export after a failed write: on a full disk the rest would fail too.
    [[noreturn]] void StopAfterWriteFailure();
    // Where the main file and its side files are written now (aside during an export), and
    // the path a file written there will have for the user.
    QString WorkingOutputPath() const;
    // Whether the files go to a staging folder, which is synced once before it is published:
    // its files need no sync of their own.
    bool IsStaged() const;
    QString PublicPath(const QString& path) const;
    // Throws to end the export when a stop was asked for.
    void CheckStop();

    int m_html;
    int m_encoding;
    QString m_outputPath;
    int m_csvEncoding;
    CExportServices& m_services;
    const Tallowin::CGleanerTemplate& m_model; // the services' document
    std::function<bool(int page)> m_prepare;
    int m_currentPage = 0;
    std::unique_ptr<CEncodedTextFile> m_file;

    bool m_paragraphOpen = false;
    QString m_paragraphTail; // the last characters written into the open paragraph, unescaped
    int m_prevAreaType = 8;
    bool m_capturing = false;
    QString m_capture;
    QString m_imageSummary;

    QStringList m_errors;
    QStringList m_written;
    std::unique_ptr<CExportStaging> m_staging;
    std::function<bool()> m_stopRequested;
    bool m_stopped = false;
    bool m_writeFailed = false;
};
