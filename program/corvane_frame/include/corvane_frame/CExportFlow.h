// The window's export commands on the open document: HTML, plain text and tagged PDF, each
// after the check for overlapping text areas, a save dialog and the question before a file is
// replaced, and the export page range. The exports themselves are the document jobs'
// (CorvaneJobs::ExportDocument) and the tagged-PDF writer's; this class adds the questions,
// the progress window and the messages after them. currentPage (zero-based) is the page an
// export range of "the current page" means.
#pragma once

#include "corvane_frame_export.h"

#include <QString>

#include "gleaner/CGleanerTemplate.h"

class QWidget;
class CFileChooser;
class CFrameHost;
class COpenDocument;

class CORVANE_FRAME_EXPORT CExportFlow {
public:
    // parent: the main window, owner of the dialogs and messages, disabled while an HTML or
    // text export runs.
    CExportFlow(CFrameHost& host, COpenDocument& document, QWidget* parent, CFileChooser& files);

    // Whether the export commands may run: a page of the export page range has a text area.
    // (The window adds that they never run while the output order is being set by hand.)
    static bool IsExportAllowed(const Tallowin::CGleanerTemplate& model, int currentPage);

    // False when text areas of the export range overlap and the user, asked, declined to go
    // on. The question is not asked while the option overlap_textarea is off.
    bool ConfirmOverlappingAreas(int currentPage);

    // The commands. currentPage (zero-based) is the page exported when the export range is
    // "the current page". True when a file was written; every outcome is told the user.
    bool SaveHtml(int currentPage);
    bool SaveText(int currentPage);
    bool SaveTaggedPdf(int currentPage);
    // The export page-range dialog; true when its choice was stored in the options.
    bool SavePageRange();

private:
    bool runExport(bool html, const QString& path, bool csvEncoding, int currentPage);

    CFrameHost& m_host;
    COpenDocument& m_document;
    QWidget* m_parent;
    CFileChooser& m_files;
};
