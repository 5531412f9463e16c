// The command line's batch: the job the switches name, run over the document jobs with the
// document it is given, told on the console, ending in the process exit status.
//   /T template        open, apply the template, export as text or HTML
//   package + /P       open the package, export its areas as they are
//   otherwise          open, analyse every page, save the package (or, with /P and an output
//                      that is no package, export each page as it is analysed)
#pragma once

#include "corvane_batch_export.h"

#include <functional>
#include <ostream>

#include <QList>
#include <QString>

#include "corvane_batch/COpenDocument.h"
#include "corvane_batch/DocumentJobs.h"
#include "corvane_cmdline/CConsole.h"
#include "corvane_cmdline/CKTCommandLineInfo.h"

class CRVProfile;

class CORVANE_BATCH_EXPORT CBatchRun {
public:
    // Process exit codes.
    enum ExitStatus : int {
        ExitOk = 0,
        ExitJobFailed = 1,     // the document, template or output could not be read or written
        ExitBadArguments = 2,  // the command line was refused (or names nothing to do)
        ExitNotStarted = 3,    // a second instance, no work folder, the OCR engine failed
        ExitPageErrors = 4,    // the output was saved, but a page could not be analysed or read whole
        ExitInterrupted = 130, // stopped on request (an interrupt) before the job was done
    };

    // None of them is owned; the document holds no open document.
    CBatchRun(CConsole& console, const CKTCommandLineInfo& commandLine, COpenDocument& document, CRVProfile& profile,
              CorvaneJobs::TempFilePath tempFilePath);

    // Runs the job; answers the exit status.
    int Run();

    // Asks a running batch to stop before its next page or file; safe from a signal handler.
    static void RequestStop();
    static bool StopRequested();

    // The lower-case extension of the output path.
    static QString OutputExtension(const CKTCommandLineInfo& commandLine);
    // An analysis job given a format and an output that is no package exports the analysed
    // pages in that format instead of saving them; a package named as input is exported with
    // its own areas, not analysed again.
    static bool WantsDirectExport(const CKTCommandLineInfo& commandLine);
    static bool InputIsPackage(const CKTCommandLineInfo& commandLine);

    // The export of the open document to the console's reader: "N " per page to the request's
    // pages stream, then why it failed on standard error. stopped tells whether it ended on a
    // stop request.
    static bool SaveConsoleExport(CConsole& console, COpenDocument& document, const CorvaneJobs::ExportRequest& request,
                                  bool& stopped);

private:
    // Refuses an output path whose folder does not exist, before any work; clears what killed
    // runs left beside the output.
    bool CheckOutputPlace();
    // Opens the input, telling why on standard error when it cannot.
    bool OpenInput();
    void CloseInput();
    void RunTemplateJob();
    void RunAnalysisJob();
    void RunPackageExportJob();
    // The text or HTML export of the open document to the output path, told on the console.
    // prepare (may be empty) readies each page as the export reaches it; what it tells the
    // console comes first, the export's own lines after.
    bool ExportToOutput(const std::function<bool(int page)>& prepare);
    bool Export(std::ostream& pages, const std::function<bool(int page)>& prepare);
    void Interrupted();
    // Names on standard error the analysed pages that gave pictures but no text (scans), and
    // the tool that gives them a text layer; then those whose text has no Unicode values.
    void TellPagesWithoutText() const;
    // The status of a job whose output was written: incomplete when a page could not be
    // analysed or lost its text for want of Unicode values.
    int WrittenExitCode(int pageError) const;

    CConsole& m_console;
    const CKTCommandLineInfo& m_commandLine;
    COpenDocument& m_document;
    CRVProfile& m_profile;
    CorvaneJobs::TempFilePath m_tempFilePath;
    int m_exitCode = ExitOk;
    QList<int> m_pagesWithoutText;    // 1-based
    QList<int> m_pagesWithoutUnicode; // 1-based: text drawn, (nearly) none of it readable
};
