/*
 * Builds the main window around the page view and turns what the user does into numbered commands.
 * Ribbon, status bar and view report a command id to OnCommand, which runs the registered handler
 * or passes the id to the view, then refreshes the controls. A control's state is worked out
 * afresh from a snapshot of the program, after a command and on a timer, so no handler has to
 * update buttons itself. Widgets must exist before their signals are connected, and the default
 * commands go in before other parts replace them.
 */
#include "corvane_window/CMainFrame.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QMimeData>
#include <QScrollBar>
#include <QSpinBox>
#include <QTimer>

#include "brasken_common/CRVProfile.h"
#include "brasken/CRVRibbonBar.h"
#include "brasken/CRVStatusBar.h"
#include "corvane_frame/CKTPageData.h"
#include "corvane_frame/CPageThumbPane.h"
#include "corvane_frame/CSortThumbPane.h"
#include "corvane_frame/CThumbnailLists.h"
#include "corvane_window/CWindowApp.h"
#include "corvane_frame/CommandIds.h"
#include "corvane_frame/CommandTable.h"
#include "corvane_frame/MainRibbon.h"
#include "corvane_view/CCorvaneView.h"

using namespace Corvane;

namespace {
const QString kPlacementSection = QStringLiteral("Settings");
const QString kPlacementKey = QStringLiteral("Window Position");
constexpr int kManualOrderTool = 14;
} // namespace

// The order matters: CreatePanes comes before ConnectCommands, which connects to the thumbnail
// window inside the page pane, and the first UpdateCommandUI comes last because it reads the
// ribbon, the status bar, the view and the command map.
CMainFrame::CMainFrame(CWindowApp& app) : m_app(app) {
    setObjectName(QStringLiteral("mainFrame"));
    setAcceptDrops(true);
    setMinimumSize(400, 300);
    setDockOptions(QMainWindow::AnimatedDocks);

    m_ribbon = new CRVRibbonBar(this);
    m_zoomCombo = CreateRibbon(*m_ribbon, app.GetScreenDpi());
    setMenuWidget(m_ribbon);

    m_statusBar = new CRVStatusBar(this);
    CreateStatusBar(*m_statusBar);
    // Numbers next to Japanese words come out in one face, not half in the Japanese one.
    QFont paneFont = m_statusBar->font();
    paneFont.setFamilies({QStringLiteral("Noto Sans CJK JP"), QStringLiteral("IPAPGothic"), paneFont.family()});
    m_statusBar->setFont(paneFont);
    setStatusBar(m_statusBar);

    m_view = new CorvaneView::CCorvaneView(app, this);
    m_view->setObjectName(QStringLiteral("pageView"));
    setCentralWidget(m_view);
    // Both are watched because keys go to the view, which has the focus, while mouse events go to
    // its viewport.
    m_view->installEventFilter(this);
    m_view->viewport()->installEventFilter(this);
    m_view->viewport()->setMouseTracking(true);
    // The ribbon's fields hand the keyboard back to the page when they are done.
    m_ribbon->SetFocusHome(m_view);

    CreatePanes();
    InstallDefaultCommands();
    ConnectCommands();

    const CGeneralSettings& general = app.GeneralSettings();
    ShowPageThumbPane(general.thumbnailWndVisible);
    if (!general.statusBarVisible) m_statusBar->hide();

    // The controls follow the program's state as it changes (the ribbon asks on every idle
    // turn in the original; a short timer does here).
    m_updateTimer = new QTimer(this);
    m_updateTimer->setInterval(200);
    connect(m_updateTimer, &QTimer::timeout, this, &CMainFrame::UpdateCommandUI);
    m_updateTimer->start();
    UpdateCommandUI();
}

CMainFrame::~CMainFrame() {
    // The panes' workers and the view's page loader stop with their widgets, before the
    // application's document they read.
    m_updateTimer->stop();
}

CKTPageThumbWnd* CMainFrame::GetPageThumbWnd() const { return m_pagePane ? m_pagePane->GetPageThumbWnd() : nullptr; }

CKTSortThumbWnd* CMainFrame::GetSortThumbWnd() const { return m_sortPane ? m_sortPane->GetSortThumbWnd() : nullptr; }

// Makes a pane only if it does not exist yet, so a repeated call adds no second one.
void CMainFrame::CreatePanes() {
    const CGeneralSettings& general = m_app.GeneralSettings();
    if (!m_pagePane) {
        m_pagePane = new CPageThumbPane(this);
        addDockWidget(Qt::LeftDockWidgetArea, m_pagePane);
        resizeDocks({m_pagePane}, {general.thumbnailWndSep}, Qt::Horizontal);
    }
    if (!m_sortPane) {
        m_sortPane = new CSortThumbPane(this);
        addDockWidget(Qt::RightDockWidgetArea, m_sortPane);
        resizeDocks({m_sortPane}, {general.sortThumbnailWndSep}, Qt::Horizontal);
        // The output-order pane is shown only while manual output order is on.
        m_sortPane->hide();
    }
}

void CMainFrame::ConnectCommands() {
    connect(m_ribbon, &CRVRibbonBar::commandTriggered, this, &CMainFrame::OnCommand);
    connect(m_statusBar, &CRVStatusBar::commandTriggered, this, &CMainFrame::OnCommand);
    connect(m_ribbon, &CRVRibbonBar::commandTextChanged, this, [this](int id, const QString& text) {
        // The zoom text goes through toInt, which gives 0 for anything but a whole number, so
        // OnZoomPreset has to cope with 0.
        if (id == ID_PAGE_OFFSET_X || id == ID_PAGE_OFFSET_Y)
            OnPageOffset(id, text);
        else if (id == ID_ZOOM_COMBO && GetCommandState(ID_ZOOM_COMBO).enabled)
            OnZoomPreset(text.toInt());
    });
    connect(m_view, &CorvaneView::CCorvaneView::frameCommandRequested, this, &CMainFrame::OnCommand);
    connect(m_view, &CorvaneView::CCorvaneView::manualOrderChanged, this, [this] { UpdateCommandUI(); });
    connect(m_view, &CorvaneView::CCorvaneView::zoomShown, this, &CMainFrame::SetZoomComboValue);
    connect(GetPageThumbWnd(), &CKTPageThumbWnd::pageSelected, this, [this](int page) { OnSelectPage(page, true); });
}

// A second registration of an id replaces the handler and the state function together. Registering
// without a state function therefore also drops an earlier one, and the id falls back to the rules
// in GetCommandState.
void CMainFrame::RegisterCommand(int id, CommandHandler run, CommandStateFn state) {
    m_commands[id] = Command{std::move(run), std::move(state)};
}

// Takes a snapshot that the state rules and the status texts work from. Without a document the
// page index of -1 becomes 0 and the page fields keep their defaults, because GetCurrentPage may
// be called only when there is a page.
FrameState CMainFrame::CurrentState() const {
    FrameState s;
    s.pageCount = m_app.GetPageCount();
    s.currentPage = std::max(0, m_app.GetCurrentPageIndex());
    s.toolMode = m_app.GetToolMode();
    s.recentFileCount = int(m_app.GeneralSettings().recentFiles.size());
    s.fitMode = m_app.GetFitMode();
    s.zoom = m_app.GetZoom();
    s.pagePaneVisible = IsPageThumbPaneShown();
    s.statusBarVisible = m_statusBar && !m_statusBar->isHidden();
    if (s.pageCount > 0) {
        const Tallowin::CGleanerPage& page = m_app.GetCurrentPage();
        s.modified = m_app.GetGleanerAppData().modified != 0;
        s.pageRotate = page.page_rotate;
        s.pageHasAnyArea = m_app.PageHasAreas(true, page);
        // An installed check replaces the plain test for text areas; it does not add to it.
        s.exportAllowed = m_exportCheck ? m_exportCheck() : m_app.HasTextAreas();
    }
    return s;
}

// Asks four sources in turn, and the first with an answer wins: the command's own state function,
// the frame's rules, a plain "enabled, unchecked" for a registered command neither of them covers,
// and the view for ids nobody registered. A command that must be greyed out at times thus needs a
// state function or a rule.
FrameCommandState CMainFrame::GetCommandState(int id) const {
    const auto registered = m_commands.find(id);
    if (registered != m_commands.end() && registered->second.state) return registered->second.state();
    if (const auto rule = GetFrameCommandState(id, CurrentState())) return *rule;
    if (registered != m_commands.end()) return {true, false};
    const CorvaneView::CommandState view = m_view->GetCommandState(id);
    return {view.enabled, view.checked};
}

// Ids without an entry in the map go to the view, with no state check here. Registered ones are
// checked again before they run, since a shortcut can arrive while the button is disabled. Both
// ways refresh the controls at once instead of waiting for the timer.
void CMainFrame::OnCommand(int id) {
    const auto registered = m_commands.find(id);
    if (registered == m_commands.end()) {
        // The view's tools, edits and area commands.
        m_view->OnCommand(id);
        UpdateCommandUI();
        return;
    }
    if (!GetCommandState(id).enabled) return;
    // The handler may replace itself (or the window may close): run a copy.
    const CommandHandler run = registered->second.run;
    // The placeholders are registered with an empty handler, and calling an empty std::function
    // would throw.
    if (run) run();
    UpdateCommandUI();
}

void CMainFrame::InstallDefaultCommands() {
    auto add = [this](int id, CommandHandler run) { RegisterCommand(id, std::move(run)); };
    add(ID_FILE_OPEN_DOCUMENT, [this] { OnFileOpenDocument(); });
    add(ID_FILE_SAVE_INFO, [this] { OnFileSaveInfo(); });
    add(ID_FILE_SAVE_INFO_AS, [this] { OnFileSaveInfoAs(); });
    add(ID_FILE_CLOSE_DOCUMENT, [this] { OnFileCloseDocument(); });
    add(ID_FILE_EXIT, [this] { close(); });
    add(ID_FILE_MRU_CLEAR, [this] { OnFileMruClear(); });
    // Relies on nine consecutive ids: n = 3 registers ID_FILE_MRU1 + 2 and opens the third recent
    // file.
    for (int n = 1; n <= 9; ++n) add(ID_FILE_MRU1 + n - 1, [this, n] { OpenRecentFile(n); });
    add(ID_APP_VERSION, [this] { OnAppAbout(); });
    add(ID_APP_HELP, [this] { OnAppHelp(); });
    add(ID_APP_MANUAL, [this] { OnAppManual(); });
    // The page view recognises its page (ID_RECOGNIZE_ANALYZE); the button of the popup does
    // the same.
    add(ID_RECOGNIZE_AUTO, [this] { OnRecognizeAnalyze(); });
    add(ID_RECOGNIZE_RANGE, [this] { OnRecognizeRange(); });
    add(ID_PAGE_FIRST, [this] { OnPageFirst(); });
    add(ID_PAGE_PREV, [this] { OnPagePrev(); });
    add(ID_PAGE_NEXT, [this] { OnPageNext(); });
    add(ID_PAGE_LAST, [this] { OnPageLast(); });
    add(ID_ZOOM_IN, [this] { OnZoomIn(); });
    add(ID_ZOOM_OUT, [this] { OnZoomOut(); });
    add(ID_ZOOM_FIT_PAGE, [this] { OnZoomFitPage(); });
    add(ID_ZOOM_FIT_WIDTH, [this] { OnZoomFitWidth(); });
    add(ID_ROTATE_0, [this] { OnRotate(0); });
    add(ID_ROTATE_RIGHT90, [this] { OnRotate(1); });
    add(ID_ROTATE_180, [this] { OnRotate(2); });
    add(ID_ROTATE_LEFT90, [this] { OnRotate(3); });
    add(ID_APPLY_OTHER_PAGES, [this] { OnApplyOtherPages(); });
    add(ID_VIEW_THUMBNAIL, [this] { ShowPageThumbPane(!IsPageThumbPaneShown()); });
    // Passing the hidden state to setVisible makes this a toggle: hidden becomes shown, and shown
    // becomes hidden.
    add(ID_VIEW_STATUS_BAR, [this] { m_statusBar->setVisible(m_statusBar->isHidden()); });
    // Handled by the export, template and option parts of the window once they are added;
    // until then their commands do nothing.
    for (int id : {ID_APP_OPTIONS, ID_SAVE_HTML, ID_SAVE_TEXT, ID_SAVE_TAGGED_PDF, ID_SAVE_PAGE_RANGE,
                   ID_TEMPLATE_OPEN, ID_TEMPLATE_SAVE})
        add(id, {});
}

bool CMainFrame::IsManualOrder() const { return m_app.GetToolMode() == kManualOrderTool; }

// Runs about five times a second as well as after commands, so it must not disturb a field in use:
// boxes with the focus are skipped. The page box counts from 1, so index 0 of 12 pages reads
// "1/12".
void CMainFrame::UpdateCommandUI() {
    const FrameState state = CurrentState();
    const CRVCommandTable& table = m_ribbon->GetCommandTable();
    QList<int> ids = table.GetIds();
    // Recognition by OCR (the view's command) is not in the command table.
    ids << ID_ZOOM_COMBO << ID_PAGE_OFFSET_X << ID_PAGE_OFFSET_Y << ID_PAGE_NUMBER << ID_RECOGNIZE_OCR;
    for (int id : ids) {
        if (id <= 0) continue;
        const FrameCommandState s = GetCommandState(id);
        m_ribbon->SetCommandEnabled(id, s.enabled);
        // An unchecked plain button is left alone, but a checkable one must also be told when its
        // mark goes.
        if (s.checked || m_ribbon->GetAction(id)->isCheckable()) m_ribbon->SetCommandChecked(id, s.checked);
    }
    UpdateRecentFileItems();

    // The page-number box shows the page unless it is being typed in.
    for (QWidget* w : m_ribbon->FindControls(ID_PAGE_NUMBER))
        if (auto* edit = qobject_cast<QLineEdit*>(w); edit && !edit->hasFocus())
            edit->setText(state.pageCount > 0 ? QStringLiteral("%1/%2").arg(state.currentPage + 1).arg(state.pageCount)
                                              : QString());
    // The offset boxes show the current page's offsets; a box being typed in is left alone.
    if (state.pageCount > 0) {
        const Tallowin::CGleanerPage& page = m_app.GetCurrentPage();
        for (int id : {ID_PAGE_OFFSET_X, ID_PAGE_OFFSET_Y}) {
            const int offset = id == ID_PAGE_OFFSET_X ? page.page_offset_x : page.page_offset_y;
            for (QWidget* w : m_ribbon->FindControls(id))
                if (auto* spin = qobject_cast<QSpinBox*>(w); spin && !spin->hasFocus() && spin->value() != offset) {
                    // Without the block, setValue would signal a change, which could come back as
                    // an offset the user had entered.
                    const QSignalBlocker block(spin);
                    spin->setValue(offset);
                }
        }
    }
    // The status bar has page and zoom controls of its own, which follow the same states as the
    // ribbon's. A command without a pane there is passed over.
    for (int id : {ID_PAGE_FIRST, ID_PAGE_PREV, ID_PAGE_NEXT, ID_PAGE_LAST, ID_ZOOM_OUT, ID_ZOOM_IN, ID_ZOOM_FIT_PAGE,
                   ID_ZOOM_FIT_WIDTH})
        if (QWidget* pane = m_statusBar->GetPane(m_statusBar->CommandToIndex(id)))
            pane->setEnabled(GetCommandState(id).enabled);
    UpdateStatusTexts(state);
}

// Entries are numbered from 1, as in the command ids. An empty caption means there is no such
// file, and its item is hidden rather than left blank.
void CMainFrame::UpdateRecentFileItems() {
    const QStringList& files = m_app.GeneralSettings().recentFiles;
    for (int n = 1; n <= 9; ++n) {
        QAction* item = m_ribbon->GetAction(ID_FILE_MRU1 + n - 1);
        const QString caption = RecentFileCaption(files, n);
        item->setVisible(!caption.isEmpty());
        if (!caption.isEmpty()) item->setText(caption);
    }
}

void CMainFrame::UpdateStatusTexts(const FrameState& state) {
    // Writes a pane only when its text differs, because this runs on each mouse move over the page
    // and on the timer. Ids without a pane are ignored.
    auto set = [this](int id, const QString& text) {
        const int index = m_statusBar->CommandToIndex(id);
        if (index >= 0 && m_statusBar->GetPaneText(index) != text) m_statusBar->SetPaneText(index, text);
    };
    const int dpi = m_app.GetScreenDpi();
    set(ID_INDICATOR_PAGE, PagePaneText(state));
    set(ID_INDICATOR_DPI, DpiPaneText(m_app.GetGleanerAppData().gleaner_template.option.text_dpi));
    const QSize drawn = m_view->TotalSize();
    set(ID_INDICATOR_SIZE, SizePaneText(state, drawn.width(), drawn.height(), dpi));
    set(ID_INDICATOR_ZOOM, ZoomPaneText(state));
    if (m_mouseInView) {
        // Turns the viewport position into one on the page: with the mouse at x = 100, the view
        // scrolled by 250 and the page starting at 20, x on the page is 330.
        const QPoint onPage = m_mouse + m_view->ScrollPosition() - m_view->GetPageOffset();
        set(ID_INDICATOR_POSITION, PositionPaneText(state, &onPage, dpi));
    } else {
        set(ID_INDICATOR_POSITION, PositionPaneText(state, nullptr, dpi));
    }
}

void CMainFrame::RefreshViews() {
    // Override cursors are stacked, so this call needs its matching restore below; a return added
    // between them would leave the wait cursor on.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (m_view->RefreshPage()) m_view->viewport()->update();
    if (CKTPageThumbWnd* thumbs = GetPageThumbWnd()) thumbs->update();
    QApplication::restoreOverrideCursor();
    UpdateStatusTexts(CurrentState());
}

// Tests isHidden rather than isVisible: a pane inside a window not yet shown is not visible,
// though nobody has hidden it.
bool CMainFrame::IsPageThumbPaneShown() const { return m_pagePane && !m_pagePane->isHidden(); }

// Records the choice in the settings only when it changes something; a call that asks for the
// present state returns before touching them.
void CMainFrame::ShowPageThumbPane(bool show) {
    if (show == IsPageThumbPaneShown()) return;
    m_app.GeneralSettings().thumbnailWndVisible = show;
    m_pagePane->setVisible(show);
}

void CMainFrame::ShowSortThumbPane(bool show) {
    if (show == !m_sortPane->isHidden()) return;
    m_app.GeneralSettings().sortThumbnailWndVisible = show;
    m_sortPane->setVisible(show);
}

void CMainFrame::ShowCloseControl(bool show) { m_ribbon->ShowCloseControl(show); }

// Shows the window for the first time. With no stored geometry, or one Qt refuses, it starts at
// 1200 by 860. The geometry is binary, so it is kept as Base64 text in the profile.
void CMainFrame::LoadWindowPlacement() {
    const QString stored = m_app.GetProfile().GetProfileString(kPlacementSection, kPlacementKey, QString());
    if (stored.isEmpty() || !restoreGeometry(QByteArray::fromBase64(stored.toLatin1()))) resize(1200, 860);
    show();
    // The pane widths of the last run, once the window has its size.
    const CGeneralSettings& general = m_app.GeneralSettings();
    resizeDocks({m_pagePane}, {general.thumbnailWndSep}, Qt::Horizontal);
    // The keys start on the page, not in the first field of the ribbon.
    m_view->setFocus(Qt::OtherFocusReason);
}

void CMainFrame::SaveWindowPlacement() {
    m_app.GetProfile().WriteProfileString(kPlacementSection, kPlacementKey, QString::fromLatin1(saveGeometry().toBase64()));
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    // A further close event after an accepted one must not ask about the document, announce the
    // closing or save the placement a second time.
    if (m_closing) {
        event->accept();
        return;
    }
    // The user may keep the document (and the window) by cancelling the save question, and a
    // save that did not happen keeps it too.
    if (m_app.GetGleanerAppData().doc_open && !m_app.CloseDocument()) {
        event->ignore();
        return;
    }
    CGeneralSettings& general = m_app.GeneralSettings();
    general.statusBarVisible = !m_statusBar->isHidden();
    // A hidden pane keeps the width stored earlier.
    if (IsPageThumbPaneShown()) general.thumbnailWndSep = m_pagePane->width();
    // Sent while the window is still whole and after the user can no longer cancel, so listeners
    // can save what they hold.
    emit closing();
    SaveWindowPlacement();
    m_closing = true;
    event->accept();
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event) {
    QStringList paths;
    // dragEnterEvent accepts any URL, so a dropped web link gets this far; it is left out here,
    // and OpenDroppedFiles may then receive an empty list.
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile()) paths << url.toLocalFile();
    event->acceptProposedAction();
    // Opened after the drop has ended: opening may ask questions.
    QTimer::singleShot(0, this, [this, paths] { OpenDroppedFiles(paths); });
}

// Sees the keys that the focused widget did not use. The first matching accelerator wins, and the
// key counts as used even if OnCommand finds the command disabled.
void CMainFrame::keyPressEvent(QKeyEvent* event) {
    const QKeySequence pressed(event->keyCombination());
    for (const Accelerator& key : MainAccelerators()) {
        if (key.key == pressed) {
            OnCommand(key.command);
            event->accept();
            return;
        }
    }
    QMainWindow::keyPressEvent(event);
}

// Only watches: no case returns early, so the event still goes on to the base class and the view
// handles its keys and mouse as usual.
bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        auto* key = static_cast<QKeyEvent*>(event);
        // A held key repeats as press and release pairs; without the auto-repeat test the view
        // would flip between its two drawings while space is down.
        if (key->key() == Qt::Key_Space && !key->isAutoRepeat()) {
            // While space is held the view draws the page without the plain frames.
            const bool held = event->type() == QEvent::KeyPress;
            if (held != m_app.IsSpaceHeld()) {
                m_app.SetSpaceHeld(held);
                m_view->viewport()->update();
            }
        }
        break;
    }
    case QEvent::MouseMove:
        if (watched == m_view->viewport()) {
            m_mouseInView = true;
            m_mouse = static_cast<QMouseEvent*>(event)->position().toPoint();
            UpdateStatusTexts(CurrentState());
        }
        break;
    case QEvent::Leave:
        if (watched == m_view->viewport()) {
            // With the flag cleared, the position pane is given no point, so it stops showing the
            // last place of the mouse.
            m_mouseInView = false;
            UpdateStatusTexts(CurrentState());
        }
        break;
    default: break;
    }
    return QMainWindow::eventFilter(watched, event);
}

// Shows the zoom without setting it: signals are blocked so that choosing an entry here does not
// come back as a zoom command. If 137 is not a preset, indexOf gives -1, no entry is selected and
// "137" appears as the placeholder; a zoom of 0 or less leaves the box empty.
void CMainFrame::SetZoomComboValue(int zoom) {
    if (!m_zoomCombo) return;
    const QSignalBlocker block(m_zoomCombo);
    const int index = int(ZoomPresets().indexOf(zoom));
    // A zoom between the presets (a fit mode's) is shown as it is, in the box's own colours.
    m_zoomCombo->setPlaceholderText(index < 0 && zoom > 0 ? QString::number(zoom) : QString());
    QPalette palette = m_zoomCombo->palette();
    // Placeholder text is normally paler, which would make a valid zoom look like a hint.
    palette.setColor(QPalette::PlaceholderText, palette.color(QPalette::Text));
    m_zoomCombo->setPalette(palette);
    m_zoomCombo->setCurrentIndex(index);
}
