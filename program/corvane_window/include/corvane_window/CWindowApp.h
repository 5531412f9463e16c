// The application with its main window: the application object (CCorvaneApp: document,
// settings, undo, questions, the jobs) serving the page view (CViewHost) and the dialogs
// (CFrameHost), with the hooks of the window filled: the window is created at start-up, the
// questions are message boxes, a password is asked for, the views follow the document.
#pragma once

#include "corvane_window_export.h"

#include <memory>

#include "corvane_core/CCorvaneApp.h"
#include "corvane_frame/CDialogFolders.h"
#include "corvane_frame/CFileChooser.h"
#include "corvane_frame/CFrameHost.h"
#include "corvane_view/CViewHost.h"

class CInstanceChannel;
class CMainFrame;
class CThumbnailLists;

class CORVANE_WINDOW_EXPORT CWindowApp : public CCorvaneApp, public CViewHost, public CFrameHost {
public:
    explicit CWindowApp(CConsole& console = CConsole::Standard(), const QString& profilePath = QString());
    ~CWindowApp() override;

    // The window's own part of start-up: a second instance hands its file to the first one.
    bool InitInstance(const QStringList& arguments) override;
    int ExitInstance() override;

    CMainFrame* GetMainFrame() const { return m_frame.get(); }
    CThumbnailLists* GetThumbnailLists() const { return m_thumbs.get(); }
    // The last folder of each kind of file dialog, kept in the settings.
    CDialogFolders& DialogFolders() { return m_folders; }
    // The file dialogs of the window's commands, starting in those folders.
    CFileChooser& FileChooser() { return m_files; }
    // The name of the channel a second instance hands its file over (per user).
    static QString InstanceChannelName();

    // --- CCorvaneApp.
    int MessageBoxText(const QString& text, int style = Corvane::MB_OK) override;
    int PromptPassword(const QString& path, const QString& reason, QString& password) override;
    void SetCurrentPage(int page, bool record) override;
    double GetDisplayScale() const override;
    // Before a save: the order shown in manual output order goes into the page.
    void EndManualOrder() override;

    // --- CFrameHost.
    using CFrameHost::MessageBoxText;
    int MessageBoxText(QWidget* owner, const QString& text, int style) override;
    QString GetHelpPath(int topic) override { return CCorvaneApp::GetHelpPath(topic); }
    QWidget* GetMainWindow() override;
    QString GetVersionText() override { return VersionText(); }

    // --- CViewHost.
    bool IsDocumentOpen() const override;
    quint64 GetDocumentSerial() const override { return m_documentSerial; }
    int GetPageCount() const override;
    int GetCurrentPageIndex() const override;
    Tallowin::CGleanerPage& GetCurrentPage() override;
    Tallowin::CGleanerOption& GetOptions() override;
    Tallowin::COLORREF GetAreaTypeColor(int index) override;
    void SetModified(bool modified) override;
    int GetScreenDpi() const override { return m_screenDpi; }
    int GetZoom() const override { return CCorvaneApp::GetZoom(); }
    void SetZoom(int zoom, bool record) override { CCorvaneApp::SetZoom(zoom, record); }
    int GetFitMode() const override { return CCorvaneApp::GetFitMode(); }
    void SetFitMode(int mode, bool record) override { CCorvaneApp::SetFitMode(mode, record); }
    int GetToolMode() const override { return CCorvaneApp::GetToolMode(); }
    void SetToolMode(int mode) override { CCorvaneApp::SetToolMode(mode); }
    bool IsSpaceHeld() const override { return m_spaceHeld; }
    Tallowin::CDataDiff* AddUndoRecord() override { return CCorvaneApp::AddUndoRecord(); }
    bool CanUndo() const override { return CCorvaneApp::CanUndo(); }
    bool CanRedo() const override { return CCorvaneApp::CanRedo(); }
    bool Undo() override { return CCorvaneApp::Undo(); }
    bool Redo() override { return CCorvaneApp::Redo(); }
    void AddViewHistory() override { CCorvaneApp::AddViewHistory(); }
    bool CanGoBack() const override { return CCorvaneApp::CanGoBack(); }
    bool CanGoForward() const override { return CCorvaneApp::CanGoForward(); }
    void GoBack() override { CCorvaneApp::GoBack(); }
    void GoForward() override { CCorvaneApp::GoForward(); }
    bool RenderPage(int pageIndex, int degrees, double dpi, const QRect& clip, QImage& image) override;
    bool GetAreaText(const Tallowin::CGleanerArea& area, QString& text, QList<Tallowin::GleanerRect>& boxes) override;
    bool ExtractAreaText(int percent, int omitRatio, int overlapRatio, int excludeRatio, int useOcr,
                         const Tallowin::GleanerRect& rect, QString& text,
                         QList<Tallowin::GleanerRect>& boxes) override;
    bool GetCheckText(const Tallowin::CGleanerArea& area, QString& text) override;
    bool SaveAreaImage(const Tallowin::CGleanerArea& area, const QString& path) override;
    QString GetTempFilePath(const QString& suffix) override { return CCorvaneApp::GetTempFilePath(suffix); }
    void ClearPageCache() override { CCorvaneApp::ClearPageCache(); }
    CFrameHost& GetFrameHost() override { return *this; }
    bool RunAreaProperties(QWidget* parent, Tallowin::CGleanerArea& area) override;
    Tallowin::CGleanerPage* GetPage(int pageIndex) override;
    COpenDocument* GetOpenDocument() override;
    COcrEngine* GetOcrEngine() override { return RunningOcrEngine(); }
    QString GetWorkFolder() override { return GetTempFolder(); }
    void ShowSortThumbnails(bool show) override;

    // The window's keeping of the space key (the view hides plain frames while it is held).
    void SetSpaceHeld(bool held) { m_spaceHeld = held; }
    // The export commands' check: some page has a text area.
    bool HasTextAreas() const;

    // The page-image and area-image overloads of the application stay reachable.
    using CCorvaneApp::GetAreaText;
    using CCorvaneApp::ExtractAreaText;
    using CCorvaneApp::SaveAreaImage;

protected:
    bool CreateMainWindow() override;
    bool HandOverToRunningInstance() override;
    void RefreshViews() override;
    bool SavePackageAs() override;
    void OnDocumentOpened() override;
    void OnDocumentClosing() override;
    void OnDocumentClosed() override;

private:
    void SetTitle(const QString& name, const QString& extension);

    CDialogFolders m_folders;
    CFileChooser m_files;
    std::unique_ptr<CMainFrame> m_frame;
    std::unique_ptr<CThumbnailLists> m_thumbs;
    std::unique_ptr<CInstanceChannel> m_channel;
    int m_screenDpi = 96;
    bool m_spaceHeld = false;
    bool m_renderReady = false;   // the renderer document is open; read and written under the render lock
    quint64 m_documentSerial = 0; // counts the documents opened and closed (the window's thread)
};
