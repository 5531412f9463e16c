// The program's main window: the ribbon with its file menu, the page view in the middle, the
// page-thumbnail pane on the left, the output-order pane on the right and the status bar. It
// turns every ribbon, menu, status-bar and key command into a call on the application
// (CWindowApp), which holds the document, and keeps the controls' enabled, checked and shown
// states current. Commands of other parts of the window (export, templates, options, colour
// galleries, the quick-access toolbar) are added with RegisterCommand.
#pragma once

#include "corvane_window_export.h"

#include <functional>
#include <map>

#include <QMainWindow>
#include <QPoint>
#include <QPointer>

#include "corvane_window/FrameCommandState.h"

class CKTPageThumbWnd;
class CKTSortThumbWnd;
class CPageThumbPane;
class CRVRibbonBar;
class CRVStatusBar;
class CSortThumbPane;
class CWindowApp;
class QComboBox;
class QTimer;

namespace CorvaneView {
class CCorvaneView;
}

class CORVANE_WINDOW_EXPORT CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    // Builds the window (not shown): ribbon, status bar, view and panes, with the pane layout
    // of the application's settings.
    explicit CMainFrame(CWindowApp& app);
    ~CMainFrame() override;

    CWindowApp& App() const { return m_app; }
    CorvaneView::CCorvaneView* GetView() const { return m_view; }
    CRVRibbonBar* GetRibbon() const { return m_ribbon; }
    CRVStatusBar* GetStatusBar() const { return m_statusBar; }
    QComboBox* GetZoomCombo() const { return m_zoomCombo; }
    CPageThumbPane* GetPageThumbPane() const { return m_pagePane; }
    CSortThumbPane* GetSortThumbPane() const { return m_sortPane; }
    CKTPageThumbWnd* GetPageThumbWnd() const;
    CKTSortThumbWnd* GetSortThumbWnd() const;

    // --- Services of the window.
    // Redraws the page (and its areas) and the page thumbnails after a change.
    void RefreshViews();
    void ShowPageThumbPane(bool show);
    void ShowSortThumbPane(bool show);
    bool IsPageThumbPaneShown() const;
    // The ribbon's close button, shown while a document is open.
    void ShowCloseControl(bool show);
    // The placement and pane layout of the last run (settings "Settings/Window Position"),
    // then shows the window.
    void LoadWindowPlacement();
    void SaveWindowPlacement();

    // --- Commands.
    using CommandHandler = std::function<void()>;
    using CommandStateFn = std::function<Corvane::FrameCommandState()>;
    // Runs command id with run, its state from state (default: the window's rule for id, or
    // always enabled). Replaces a handler registered before, and the window's own.
    void RegisterCommand(int id, CommandHandler run, CommandStateFn state = {});
    // What the export commands' state asks: the document has text areas to export. The default
    // asks whether any page has a text area.
    void SetExportCheck(std::function<bool()> check) { m_exportCheck = std::move(check); }
    // Runs a command as the ribbon, a menu, the status bar or a key would; nothing when the
    // command is disabled.
    void OnCommand(int id);
    Corvane::FrameCommandState GetCommandState(int id) const;
    // A snapshot of what the state rules look at.
    Corvane::FrameState CurrentState() const;
    // Updates the enabled, checked and shown state of every control and the status-bar texts.
    void UpdateCommandUI();

    // --- Document commands.
    void OnFileOpenDocument();
    // Opens the first of the dropped files.
    void OpenDroppedFiles(const QStringList& paths);
    // Opens recent file n (1 to 9); drops it from the list when the file is gone.
    void OpenRecentFile(int n);
    void OnFileMruClear();
    // Saves the package to the file it came from, or as a new one. True when saved.
    bool OnFileSaveInfo();
    // Saves the package under a name the user chooses. True when saved.
    bool OnFileSaveInfoAs();
    void OnFileCloseDocument();
    void OnAppAbout();
    void OnAppHelp();
    void OnAppManual();

    // --- Recognition, pages, zoom, rotation, offsets.
    void OnRecognizeAnalyze();
    void OnRecognizeRange();
    void OnPageFirst();
    void OnPagePrev();
    void OnPageNext();
    void OnPageLast();
    // A page chosen in the page pane.
    void OnSelectPage(int page, bool record);
    void OnZoomIn();
    void OnZoomOut();
    void OnZoomPreset(int zoom);
    void OnZoomFitPage();
    void OnZoomFitWidth();
    // Turns the current page: 0 none, 1 right 90, 2 180, 3 left 90.
    void OnRotate(int quarterTurns);
    void OnPageOffset(int id, const QString& text);
    void OnApplyOtherPages();

    // File choosers of the open and save commands (the tests put their own in): the chosen
    // path, empty when cancelled.
    std::function<QString(const QString& start)> chooseOpenFile;
    std::function<QString(const QString& suggested)> chooseSaveFile;

signals:
    // The window closes (its document is closed): what the window keeps of its own (the
    // quick-access toolbar, say) is saved now.
    void closing();

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreatePanes();
    void ConnectCommands();
    void InstallDefaultCommands();
    void UpdateStatusTexts(const Corvane::FrameState& state);
    void UpdateRecentFileItems();
    void SetZoomComboValue(int zoom);
    // A zoom step to preset with the view history and the zoom box.
    void ApplyZoom(int preset);
    void ApplyFitMode(int mode);
    bool IsManualOrder() const;
    // Saves the document's package at path (ending manual ordering first); false after the
    // failure was shown.
    bool SavePackageTo(const QString& path);
    // Keeps the user out of the window during a long operation.
    void SetBusy(bool busy);

    CWindowApp& m_app;
    CRVRibbonBar* m_ribbon = nullptr;
    CRVStatusBar* m_statusBar = nullptr;
    QComboBox* m_zoomCombo = nullptr;
    CorvaneView::CCorvaneView* m_view = nullptr;
    CPageThumbPane* m_pagePane = nullptr;
    CSortThumbPane* m_sortPane = nullptr;
    QTimer* m_updateTimer = nullptr;
    struct Command {
        CommandHandler run;
        CommandStateFn state;
    };
    std::map<int, Command> m_commands;
    std::function<bool()> m_exportCheck;
    bool m_mouseInView = false;
    QPoint m_mouse; // viewport pixels
    bool m_spaceDown = false;
    bool m_closing = false;
};
