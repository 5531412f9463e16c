// The application object: the one open document with its extraction data and its toolkit and
// renderer documents, the view state, the undo list and view history, the caches of the page
// services, the render lock, the work folder, the settings, the single-instance guard, the
// command line and its batch. The windows (added later) derive from it and fill its hooks;
// without them the object runs the command-line mode on its own.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <ostream>

#include <QList>
#include <QString>
#include <QStringList>

#include "corvane/AppMessageBox.h"
#include "corvane/CConsole.h"
#include "corvane/CGeneralSettings.h"
#include "corvane/CKTCommandLineInfo.h"
#include "corvane/COcrEngine.h"
#include "corvane/CSingleInstanceLock.h"
#include "corvane/CTempWorkFolder.h"
#include "docsvc/OcrCharCache.h"
#include "docsvc/OnePageCache.h"
#include "export/ExportServices.h"
#include "gleaner/CDataDiff.h"
#include "gleaner/CGleanerAppData.h"
#include "gleaner/CGleanerHost.h"
#include "gleaner/CUndoHistory.h"

class CAreaTextExtractor;
class CRVProfile;
namespace Keld {
class KeldTool;
}
namespace QXRenderNS {
class PDFDocument;
}

class CCorvaneApp : public Tallowin::CGleanerHost, public CExportServices {
public:
    // Process exit codes.
    enum ExitStatus : int {
        ExitOk = 0,
        ExitJobFailed = 1,      // the document, template or output could not be read or written
        ExitBadArguments = 2,   // the command line was refused (or names nothing to do)
        ExitNotStarted = 3,     // a second instance, no work folder, the OCR engine failed
        ExitPageErrors = 4,     // the package was saved, but a page could not be analysed
        ExitInterrupted = 130,  // stopped on request (an interrupt) before the job was done
    };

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

    // --- Command line.
    // Parses the arguments after the program name into the command line (start-up does it).
    void ParseCommandLine(const QStringList& arguments) { m_commandLine.Parse(arguments); }
    const CKTCommandLineInfo& CommandLine() const { return m_commandLine; }
    bool IsCommandLineMode() const;
    // Checks the parsed switches; prints the version, the usage or the error. False: start-up
    // ends here.
    bool CheckCommandLine();
    // The batch job.
    void RunCommandLine();
    // The usage text on standard output.
    void WriteUsage();
    // Asks a running batch to stop before its next page; safe to call from a signal handler.
    static void RequestBatchStop();

    // --- Tallowin::CGleanerHost.
    Tallowin::CGleanerAppData& GetGleanerAppData() override { return m_data; }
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
    // 0: the PDF may be used with password (in/out); 112: no usable password was given.
    virtual int CheckPdfPassword(const QString& name, const QString& path, QString& password);
    // Asks for a password; IDOK with the text in password. Without windows: IDCANCEL.
    virtual int PromptPassword(const QString& path, const QString& reason, QString& password);
    // Opens a PDF or a package (.ivor). False after a reported failure.
    virtual bool OpenDocument(const QString& path);
    // Asks about unsaved changes and closes. False only when the user cancelled.
    virtual bool CloseDocument();

    // --- Page services of the open document (also what the exporters use).
    // The one-page copy of a page, from the job's page cache: made once and shared by every
    // reader of the page until the job moves on.
    virtual bool WritePageCopy(int pageIndex, int rotation, std::ostream& out);
    // The same copy as bytes, without writing it anywhere; null when it cannot be made.
    std::shared_ptr<const std::string> GetPageCopy(int pageIndex, int rotation);
    // The job has moved on to pageIndex: the cached pages behind it are released.
    void ReleasePagesBut(int pageIndex) { m_pageCache.ReleaseAllBut(pageIndex); }
    const COnePageCache& PageCache() const { return m_pageCache; }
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
    // Recognises the current page by layout analysis: 0 done or declined, -2 the page is too
    // large to handle, -11 the analysis failed (both reported).
    virtual int RecognizePageByAnalysis(bool confirm);
    // The same by OCR of the page's image (image areas still by layout analysis): -2 the page is
    // too large or its image cannot be made, -11 the recognition failed (both reported).
    virtual int RecognizePageByOcr(bool confirm);
    // Deletes the OCR image of a page (before it is turned), or of every page (the options
    // changed).
    void RemoveOcrPageImage(int pageIndex);
    void RemoveAllOcrPageImages();
    // The OCR characters of the open document's pages, as area text reads them.
    COcrCharCache& OcrChars() { return m_ocrChars; }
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
    QXRenderNS::PDFDocument* GetViewerDocument() { return m_renderer.get(); }
    Keld::KeldTool* GetKeldTool() { return m_keldTool.get(); }
    std::mutex& RenderMutex() { return m_renderMutex; }
    const QStringList& OcrImagePaths() const { return m_ocrImagePaths; }

protected:
    // Hooks of the windows; the defaults do what a run without windows needs.
    // Creates and shows the main window; false ends start-up. Without windows: the usage text.
    virtual bool CreateMainWindow();
    virtual void RefreshViews() {}
    virtual void PumpMessages() {}
    // Saves the package under a new name (the answer Yes to the save question).
    virtual void SavePackageAs() {}
    virtual void OnDocumentOpened() {}
    // Before the documents are released: stop workers reading them.
    virtual void OnDocumentClosing() {}
    virtual void OnDocumentClosed() {}

private:
    // Reports the message, and why on a line of its own when known; false.
    bool OpenFailed(unsigned messageId, const QString& why = QString());
    // The password from standard input or a descriptor, when the command line asks for it;
    // false (reported) when it cannot be read.
    bool ResolvePassword();
    // Refuses an output path whose folder does not exist, before any work; clears what
    // killed runs left beside the output.
    bool CheckOutputPlace();
    void RestoreTmpDir();
    // The export of the open document; "N " per page goes to pages. prepare: see
    // COutputHtml::SetPagePreparer.
    bool SaveConsoleExport(int html, const QString& path, std::ostream& pages,
                           const std::function<bool(int page)>& prepare = {});
    // False with the system's error number in error when the copy cannot be made.
    bool CopyToWorkingCopy(const QString& source, const QString& target, int& error);
    void BuildPageRecords(int pageCount);
    void StopBatch();
    // The lower-case extension of the output path.
    QString OutputExtension() const;
    // An analysis job given a format and an output that is no package exports the analysed
    // pages in that format instead of saving them; a package named as input is exported with
    // its own areas, not analysed again.
    bool WantsDirectExport() const;
    // The text or HTML export of the open document to the output path, told on the console.
    // prepare (may be empty) readies each page as the export reaches it; what it tells the
    // console comes first, the export's own lines after.
    bool ExportToOutput(const std::function<bool(int page)>& prepare);
    void RunTemplateJob();
    void RunAnalysisJob();
    bool InputIsPackage() const;
    void RunPackageExportJob();
    // The area text services of the open document, with its OCR characters; needs the toolkit
    // document loaded.
    CAreaTextExtractor TextExtractor();
    // Empties the page's areas for recognition, with an undo step; null when the user declined.
    Tallowin::CGleanerPage* ClearPageForRecognition(bool confirm);

    CConsole& m_console;
    std::unique_ptr<CRVProfile> m_profile;
    Tallowin::CUndoList m_undo;
    Tallowin::CViewHistory m_viewHistory;
    CSingleInstanceLock m_lock;
    CGeneralSettings m_general;
    bool m_generalRead = false;
    QString m_settingsFolder;
    Tallowin::CGleanerAppData m_data;
    int m_currentPage = -1;
    int m_zoom = 100;
    int m_fitMode = 0;
    int m_toolMode = Tallowin::ToolModeSelect;
    QStringList m_ocrImagePaths;
    std::unique_ptr<COcrEngine> m_ocr;
    COcrCharCache m_ocrChars;
    std::mutex m_renderMutex;
    std::unique_ptr<Keld::KeldTool> m_keldTool;
    std::unique_ptr<QXRenderNS::PDFDocument> m_renderer;
    std::unique_ptr<CTempWorkFolder> m_workFolder;
    CKTCommandLineInfo m_commandLine;
    QString m_versionText;
    QString m_helpBase;
    COnePageCache m_pageCache;
    int m_exitCode = ExitOk;
    QByteArray m_savedTmpDir; // TMPDIR as the run found it, restored at exit
    bool m_tmpDirSet = false;
};
