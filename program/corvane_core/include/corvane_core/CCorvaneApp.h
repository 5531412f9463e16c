// The application object: start-up and exit, the settings, the single-instance guard, the work
// folder, the command line, the view state, the undo list and view history, and the messages to
// the user. It owns the one document slot (COpenDocument) and runs the document jobs on it
// (DocumentJobs.h): its document members below are thin calls into them, adding what only the
// application knows (questions, undo records, the view). The windows (added later) derive from
// it and fill its hooks; without them the object runs the command-line batch (CBatchRun).
#pragma once

#include "corvane_core_export.h"

#include <memory>
#include <mutex>
#include <ostream>

#include <QList>
#include <QString>
#include <QStringList>

#include "corvane_batch/CBatchRun.h"
#include "corvane_batch/COpenDocument.h"
#include "corvane_res/AppMessageBox.h"
#include "corvane_cmdline/CConsole.h"
#include "corvane_core/CGeneralSettings.h"
#include "corvane_cmdline/CKTCommandLineInfo.h"
#include "corvane_recognition/COcrEngine.h"
#include "corvane_core/CSingleInstanceLock.h"
#include "corvane_core/CTempWorkFolder.h"
#include "corvane_export/ExportServices.h"
#include "gleaner/CDataDiff.h"
#include "gleaner/CGleanerAppData.h"
#include "gleaner/CGleanerHost.h"
#include "gleaner/CUndoHistory.h"

class CRVProfile;
namespace Keld {
class KeldTool;
}
namespace QXRenderNS {
class PDFDocument;
}

class CORVANE_CORE_EXPORT CCorvaneApp : public Tallowin::CGleanerHost, public CExportServices {
public:
    // Process exit codes (ExitOk, ExitJobFailed, ...): the batch's.
    using ExitStatus = CBatchRun::ExitStatus;
    using enum CBatchRun::ExitStatus;

    // Registers itself as the extraction model's host. The settings profile is read from its
    // default place (under the XDG config folder) unless profilePath names another file.
    explicit CCorvaneApp(CConsole& console = CConsole::Standard(), const QString& profilePath = QString());
    ~CCorvaneApp() override;
    CCorvaneApp(const CCorvaneApp&) = delete;
    CCorvaneApp& operator=(const CCorvaneApp&) = delete;

    // --- Start-up and exit.
    // Start-up with the arguments after the program name. False: the program ends (the batch
    // has run, or start-up was refused); ExitInstance follows in every case.
    virtual bool InitInstance(const QStringList& arguments);
    // Releases everything the run holds and answers the process exit code.
    virtual int ExitInstance();
    int ExitCode() const { return m_exitCode; }
    const QString& VersionText() const { return m_versionText; }
    const QString& SettingsFolder() const { return m_settingsFolder; }
    CGeneralSettings& GeneralSettings() { return m_general; }
    // Set before InitInstance. Null: a build without OCR.
    void SetOcrEngine(std::unique_ptr<COcrEngine> engine);
    // The OCR engine while it runs; null when OCR is not available.
    COcrEngine* RunningOcrEngine() { return m_ocr->IsRunning() ? m_ocr.get() : nullptr; }

    // --- Command line.
    // Parses the arguments after the program name into the command line (start-up does it).
    void ParseCommandLine(const QStringList& arguments) { m_commandLine.Parse(arguments); }
    const CKTCommandLineInfo& CommandLine() const { return m_commandLine; }
    bool IsCommandLineMode() const;
    // Checks the parsed switches; prints the version, the usage or the error. False: start-up
    // ends here.
    bool CheckCommandLine();
    // The batch job (CBatchRun) over the application's document and work folder.
    void RunCommandLine();
    // The usage text on standard output.
    void WriteUsage();
    // Asks a running batch to stop before its next page; safe to call from a signal handler.
    static void RequestBatchStop();

    // --- Tallowin::CGleanerHost.
    Tallowin::CGleanerAppData& GetGleanerAppData() override { return m_document.Data(); }
    int GetCurrentPage() const override { return m_currentPage; }
    int GetZoom() const override { return m_zoom; }
    int GetFitMode() const override { return m_fitMode; }
    int GetToolMode() const override { return m_toolMode; }
    QString GetTempFilePath(const QString& suffix) override;
    CRVProfile& GetProfile() override { return *m_profile; }
    void EndManualOrder() override;
    void SetToolMode(int mode) { m_toolMode = mode; }

    // --- Undo list and view history.
    virtual Tallowin::CDataDiff* AddUndoRecord();
    virtual bool CanUndo() const { return m_undo.CanUndo(); }
    virtual bool Undo();
    virtual bool CanRedo() const { return m_undo.CanRedo(); }
    virtual bool Redo();
    virtual void AddViewHistory();
    virtual bool CanGoBack() const { return m_viewHistory.CanGoBack(); }
    virtual void GoBack();
    virtual bool CanGoForward() const { return m_viewHistory.CanGoForward(); }
    virtual void GoForward();
    virtual bool PageHasAreas(bool allKinds, const Tallowin::CGleanerPage& page) const;
    virtual bool AnyPageHasAreas(bool allKinds) const;
    virtual void ClearPageAreas(bool allKinds, Tallowin::CGleanerPage& page);
    virtual void ClearAllPageAreas(bool allKinds);
    const Tallowin::CUndoList& UndoList() const { return m_undo; }
    const Tallowin::CViewHistory& ViewHistory() const { return m_viewHistory; }

    // --- Documents.
    // 0: the PDF may be used with password (in/out); CorvaneJobs::kPasswordNotGiven: no usable
    // password was given.
    virtual int CheckPdfPassword(const QString& name, const QString& path, QString& password);
    // Asks for a password; IDOK with the text in password. Without windows: IDCANCEL.
    virtual int PromptPassword(const QString& path, const QString& reason, QString& password);
    // Opens a PDF or a package (.ivor) with the open job, after closing the open document.
    // False after a reported failure.
    virtual bool OpenDocument(const QString& path);
    // Asks about unsaved changes and closes with the close job. False only when the user
    // cancelled.
    virtual bool CloseDocument();
    // The document slot the jobs work on.
    COpenDocument& Document() { return m_document; }

    // --- Page services of the open document (also what the exporters use).
    // The one-page copy of a page, from the document's page cache: made once and shared by
    // every reader of the page until the job moves on.
    virtual bool WritePageCopy(int pageIndex, int rotation, std::ostream& out);
    // The same copy as bytes, without writing it anywhere; null when it cannot be made.
    std::shared_ptr<const std::string> GetPageCopy(int pageIndex, int rotation);
    // The job has moved on to pageIndex: the cached pages behind it are released.
    void ReleasePagesBut(int pageIndex) { m_document.PageCache().ReleaseAllBut(pageIndex); }
    const COnePageCache& PageCache() const { return m_document.PageCache(); }
    virtual bool IsPageRenderable(int pageNo, int dpi, int colorType);
    bool GetAreaText(int page, const Tallowin::CGleanerArea& area, QString& text, QList<Tallowin::GleanerRect>& boxes,
                     bool applyRange) override;
    bool GetTableCells(int page, const Tallowin::CGleanerArea& area, bool applyRange,
                       Tallowin::GleanerTableText& cells) override;
    bool ExtractAreaText(int page, int percent, int omitRatio, int overlapRatio, int excludeRatio, int useOcr,
                         const Tallowin::GleanerRect& rect, QString& text, QList<Tallowin::GleanerRect>& boxes,
                         bool applyRange, bool applyExclusion) override;
    bool SaveAreaImage(int page, const Tallowin::CGleanerArea& area, const QString& fileName) override;
    virtual bool SaveAreaImageById(int page, int id, const QString& fileName);
    // View pixels per display unit (1 without a view).
    double GetDisplayScale() const override { return 1.0; }
    // The whole document as plain text (or HTML) at path, pages numbered on the console as
    // they are written; the text encoding is the document's. False when the export failed.
    bool SaveTextConsole(const QString& path);
    bool SaveHtmlConsole(const QString& path);
    // Recognises the current page by layout analysis (asking first with confirm when it has
    // areas; an undo record keeps what it had): a CorvaneJobs::RecognizeStatus, done also when
    // declined; too large and failed are reported.
    virtual int RecognizePageByAnalysis(bool confirm);
    // The same by OCR of the page's image (image areas still by layout analysis): too large also
    // when the page's image cannot be made.
    virtual int RecognizePageByOcr(bool confirm);
    // Deletes the OCR image of a page (before it is turned), or of every page (the options
    // changed).
    void RemoveOcrPageImage(int pageIndex);
    void RemoveAllOcrPageImages();
    // The OCR characters of the open document's pages, as area text reads them.
    COcrCharCache& OcrChars() { return m_document.OcrChars(); }
    void ClearPageCache() override;

    // --- Helpers.
    virtual void SetCurrentPage(int page, bool record);
    void SetFitMode(int mode, bool record);
    void SetZoom(int zoom, bool record);
    // Every user message goes through these. In command-line mode nothing is asked and the
    // answer is IDOK; the text of a plain (OK) message goes to standard error.
    int MessageBoxById(unsigned id, int style = Corvane::MB_OK);
    virtual int MessageBoxText(const QString& text, int style = Corvane::MB_OK);
    QString GetTempFolder() const;
    static QString LoadResString(unsigned id);
    static void SplitPath(QString& path, QString& folder, QString& name, QString& extension);
    QString GetHelpPath(int dialogId);
    void AddRecentFile(const QString& path);

    // --- Accessors.
    QXRenderNS::PDFDocument* GetViewerDocument() { return m_document.Renderer(); }
    Keld::KeldTool* GetKeldTool() { return m_document.KeldTool(); }
    std::mutex& RenderMutex() { return m_document.RenderMutex(); }
    const QStringList& OcrImagePaths() const { return m_document.OcrImagePaths(); }

protected:
    // Hooks of the windows; the defaults do what a run without windows needs.
    // Creates and shows the main window; false ends start-up. Without windows: the usage text.
    virtual bool CreateMainWindow();
    virtual void RefreshViews() {}
    // Saves the package under a new name (the answer Yes to the save question); false when it
    // was not saved (cancelled or failed), which keeps the document open.
    virtual bool SavePackageAs() { return false; }
    // A second instance with windows: hands its file to the running one. True when the running
    // instance took it over (nothing more is said then).
    virtual bool HandOverToRunningInstance() { return false; }
    virtual void OnDocumentOpened() {}
    // Before the documents are released: stop workers reading them.
    virtual void OnDocumentClosing() {}
    virtual void OnDocumentClosed() {}

private:
    // Shows the job's message; false.
    bool OpenFailed(const QString& message);
    // The password from standard input or a descriptor, when the command line asks for it;
    // false (reported) when it cannot be read.
    bool ResolvePassword();
    void RestoreTmpDir();
    // The export of the open document with "N " per page on the console.
    bool SaveConsoleExport(bool html, const QString& path);
    // Asks before a recognition replaces the current page's areas and keeps them in an undo
    // record; false when the user declined.
    bool PrepareRecognition(bool confirm);
    // Tells the outcome of a recognition of the current page; answers its status.
    int RecognitionDone(const CorvaneJobs::RecognizeResult& result);

    CConsole& m_console;
    std::unique_ptr<CRVProfile> m_profile;
    Tallowin::CUndoList m_undo;
    Tallowin::CViewHistory m_viewHistory;
    CSingleInstanceLock m_lock;
    CGeneralSettings m_general;
    bool m_generalRead = false;
    QString m_settingsFolder;
    COpenDocument m_document;
    int m_currentPage = -1;
    int m_zoom = 100;
    int m_fitMode = 0;
    int m_toolMode = Tallowin::ToolModeSelect;
    std::unique_ptr<COcrEngine> m_ocr;
    std::unique_ptr<CTempWorkFolder> m_workFolder;
    CKTCommandLineInfo m_commandLine;
    QString m_versionText;
    QString m_helpBase;
    int m_exitCode = ExitOk;
    QByteArray m_savedTmpDir; // TMPDIR as the run found it, restored at exit
    bool m_tmpDirSet = false;
};
