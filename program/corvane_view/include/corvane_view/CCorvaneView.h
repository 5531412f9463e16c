// The page view: the current page of the open document drawn at the display scale (rendered on
// a worker thread and shown once drawn), the page's areas drawn over it through area trackers,
// and their editing with the mouse, the keyboard and the view's commands. It holds no document
// data of its own: pages, options, zoom, fit mode, tool mode and the undo list are the host's.
#pragma once

#include "corvane_view_export.h"

#include <list>
#include <memory>

#include <QAbstractScrollArea>
#include <QImage>
#include <QKeyCombination>
#include <QList>
#include <QRegion>

#include "corvane_frame/CKTSortData.h"
#include "gleaner/CGleanerArea.h"
#include "corvane_view/CAreaTracker.h"
#include "corvane_view/CPageImageLoader.h"
#include "corvane_view/ViewTransform.h"

class CViewHost;
class QMenu;

namespace CorvaneView {

using TrackerList = std::list<CAreaTracker>;

// Whether a command can run now and whether it shows a check mark.
struct CORVANE_VIEW_EXPORT CommandState {
    bool enabled = false;
    bool checked = false;
    bool operator==(const CommandState&) const = default;
};

// How a recognition of the page ended: status 0 done, 1 the user declined, −1 not available
// (no document or no OCR engine, or manual output order is on), −2 the page is too large to
// render at the text resolution, −11 the analysis or OCR failed (the page is left without text
// and image areas; one undo brings them back). message: for the user, when not done.
struct CORVANE_VIEW_EXPORT RecognizeOutcome {
    enum : int {
        Done = 0,
        Declined = 1,
        Unavailable = -1,
        PageTooLarge = -2,
        Failed = -11
    };
    int status = Done;
    QString message;
};

// The kinds of areas copied to other pages.
struct CORVANE_VIEW_EXPORT AreaKinds {
    bool text = true;
    bool image = true;
    bool breaks = true;
    bool range = true;
    bool exclude = true;
};

// A key and the command it runs; commands of the main window are handed on with
// frameCommandRequested.
struct CORVANE_VIEW_EXPORT KeyBinding {
    QKeyCombination key;
    int command;
};

class CORVANE_VIEW_EXPORT CCorvaneView : public QAbstractScrollArea, public CSortThumbTarget {
    Q_OBJECT
public:
    explicit CCorvaneView(CViewHost& host, QWidget* parent = nullptr);
    ~CCorvaneView() override;

    CViewHost& Host() const { return m_host; }

    // --- Display: scale, scroll sizes, fit modes, centring, reloading.
    // Reloads the page and repaints the whole view; true in every case.
    bool RefreshPage();
    // Recomputes the page's display size for text_dpi (only the character boxes are dropped
    // while a zoom changes) and rebuilds the trackers, outside manual output order.
    void ReloadPage();
    void UpdateScrollSizes();
    void UpdateCentring();
    double GetDisplayScale() const;
    // The view window in screen pixels, scroll bars included.
    QRect GetViewWindowRect() const;
    void SetZoomUpdate(int update) { m_bZoomUpdate = update; }
    // Where the page is drawn inside the window when it is smaller than the window.
    QPoint GetPageOffset() const { return m_ptCentring; }
    QSize TotalSize() const { return m_totalSize; }
    QSize PageSize() const { return m_sizePage; }
    QPoint ScrollPosition() const;
    void ScrollToPosition(QPoint position);
    // Display units ↔ client pixels for the current page, zoom and scroll position.
    CViewTransform Transform() const;
    // The next zoom preset above (in) or below: fit mode 0, a view-history entry, the page
    // refreshed. False when there is none.
    bool ZoomStep(bool in);
    // Another document is shown (or none): the page images, trackers, selection, copies,
    // snapshots and the gesture of the old one are dropped.
    void OnDocumentChanged();
    // The page image of the current page, zoom and rotation has been drawn.
    bool IsPageImageReady() const;
    // The page image shown (null until one is drawn), and over it the sharp part of a page too
    // large to be drawn whole at the zoom (null when the whole page is sharp).
    const QImage& PageImage() const { return m_pageImage; }
    const QImage& DetailImage() const { return m_detailImage; }
    QRect DetailRect() const { return m_detailKey.clip; }

    // --- Repaint region: rectangles are collected, then repainted at once.
    void ResetInvalidRegion();
    void InvalidateAreaRect(const Tallowin::GleanerRect& rect);
    void InvalidateArea(Tallowin::CGleanerArea& area);
    void InvalidateTracker(CAreaTracker& tracker);
    void InvalidateAreaUnion(const Tallowin::GleanerRect& a, const Tallowin::GleanerRect& b);
    void RepaintInvalidRegion();
    void InvalidateView();
    QRegion PendingRegion() const { return m_rgnInvalid; }

    // --- Tracker lists.
    void BuildAreaTrackers();
    void StoreAreaTrackers(bool recordUndo);
    void ClearAreaTrackers();
    static void ClampTableDividers(Tallowin::CGleanerArea& area, const Tallowin::GleanerRect& rect, float marginX,
                                   float marginY);
    void InvalidateAllAreas();
    bool HasSelection() const { return !m_selection.isEmpty(); }
    CAreaTracker* GetSelectedArea() const;
    void ClearSelection() { m_selection.clear(); }
    bool HasCopiedAreas() const { return !m_copyBuffer.empty(); }
    int CountTextAndImageAreas() const;
    void RenumberOutputOrder();
    static void SortTrackersById(TrackerList& list);
    void DeleteSelectedAreas(int areaType);
    TrackerList& GetTrackerList(int areaType);
    const QList<CAreaTracker*>& Selection() const { return m_selection; }
    const TrackerList& CopyBuffer() const { return m_copyBuffer; }
    // The table margin of StoreAreaTrackers: the trackers' minimum size in display units.
    float TrackerMargin() const;

    // --- Editing operations shared by the handlers.
    void SelectAllOfType(int areaType);
    void SelectInsideRect(int areaType, const Tallowin::GleanerRect& rect);
    // Click selection on one list; true when a tracker was hit.
    bool SelectAtPoint(int areaType, Qt::KeyboardModifiers modifiers, QPoint client);
    bool SetHandleCursor(int areaType, QPoint client);
    void AddTableDivider(QList<float>& dividers, int edge, int pageOffset, float position, float scroll);
    void TrackTableDivider(QPoint client, bool draw, bool commit);
    void SnapBreakMarker(CAreaTracker& tracker);
    void SetHeadingTool(int toolMode);
    void RetypeSelectedTextAreas(int areaType, int table);
    CommandState UpdateToolCommandUI(int toolMode) const;
    CommandState UpdateSelectionCommandUI() const;
    CommandState UpdateImageFormatCommandUI(int imageType) const;
    static bool EmptyClipboardData();
    static bool CopyTextToClipboard(const QString& text);
    static bool CopyImageFileToClipboard(const QString& path);

    // --- Commands, keys and the context menu.
    CommandState GetCommandState(int command) const;
    // Runs a command of the view; false when it is not the view's or is disabled.
    bool OnCommand(int command);
    static const QList<KeyBinding>& KeyBindings();
    // The context menu's pop-up: 0 text area, 1 image area, 2 paragraph break, 3 ranges, 4 output
    // order; items enabled as the commands are. The caller owns it.
    QMenu* CreateContextMenu(int index, QWidget* parent);
    // The pop-up the context menu at a client point opens (−1 none); sets the focused area and
    // the context-menu point as a right click there does.
    int ContextMenuIndexAt(QPoint client);
    int FocusedAreaId() const { return m_nFocusedId; }

    // --- Edit commands.
    void OnEditClear();
    void OnEditCopy();
    void OnEditCut();
    void OnEditPaste();
    void OnEditSelectAll();
    void OnEditUndo();
    void OnEditRedo();
    void OnViewBack();
    void OnViewForward();
    void OnAreaMerge();
    void OnAreaNumber();
    void OnSplitLineAdd();
    void OnSplitLineRemove();
    void OnTableSettings();
    void OnAreaProperties();
    void OnCheckResult();
    void OnOutputOrderAuto();
    void OnAreaNext();
    void OnAreaPrev();
    // Moves the selection by one scroll line (dx, dy of −1, 0, 1), kept on the page.
    void MoveSelection(int dx, int dy);
    // Copies the current page's areas of the chosen kinds onto each of pages (the current page
    // and pages outside the document skipped), replacing theirs, as one undo step. Answers
    // how many pages changed.
    int CopyAreasToPages(const QList<int>& pages, const AreaKinds& kinds);

    // --- Recognition of the current page through the document's jobs: its text and image
    // areas are replaced (by layout analysis, or text and tables by OCR of the page image and
    // images by layout analysis) in one undo step that also keeps the page offsets, which
    // recognition sets to 0 on every page. confirm: asks first when the page has text or
    // image areas. Ctrl held at the start keeps neighbouring frames apart. Shows nothing.
    RecognizeOutcome RecognizeCurrentPage(bool ocr, bool confirm);
    void SaveCtrlKeyState();
    // Numbers the output order (text areas, then images) and stores the trackers.
    void EndRecognition();

    // --- The omission check: the characters each selected text area extracts are painted,
    // so that text outside every area stands out.
    void ToggleOmissionCheck();
    bool IsOmissionCheckOn() const;
    // Repaints the highlights of areas and ranges that moved since the last store (all of
    // them with force).
    void RefreshOmissionHighlights(bool force);

    // --- Manual output order: entered and left by the command (the host shows the area pane).
    void OnOutputOrderManual();
    // Leaves manual output order and stores the trackers (before a package is saved).
    void EndManualOrder();
    const TrackerList& SortMarks() const { return m_sortMarks; }
    // What the area pane asks of the view.
    void MarkSortSelection(const QList<CSortMarkRecord>& records) override;
    void ApplySortOrder(const QList<CSortOrderRecord>& records) override;
    void ResetSortMarks() override;
    void ClearSortMarks() override;
    void DeleteSortSelection() override;

signals:
    // The zoom box shows zoom.
    void zoomShown(int zoom);
    // A command of the main window (save, help, page keys).
    void frameCommandRequested(int command);
    // Manual output order was entered or left.
    void manualOrderChanged(bool on);
    // A page image was drawn and is shown.
    void pageImageShown();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    bool HasPages() const;
    int ToolMode() const;
    void SetToolCommand(int mode, bool toggle);
    void DrawAreas(QPainter& painter);
    TrackerPalette Palette() const;
    PageImageKey CurrentImageKey() const;
    // The key is of the document and page shown now.
    bool IsCurrentDocumentPage(const PageImageKey& key) const;
    // The sharp part of a page drawn at a lower resolution: the window and a margin; a null
    // key when the whole page is sharp.
    PageImageKey CurrentDetailKey() const;
    void OnDetailImage(const PageImageKey& key, const QImage& image);
    void RequestPageImage();
    void OnPageImage(const PageImageKey& key, const QImage& image);
    void SetScrollSizes(QSize total);
    void UpdateScrollBars();
    QRect PageExtent() const;
    QPoint ClampToPage(QPoint client) const;
    void EmptyEditingState();
    void SelectOnly(CAreaTracker* tracker);
    CAreaTracker* FocusedTracker() const;
    bool IsManualOrder() const;
    int SelectedCount(bool (*test)(int)) const;
    void RepaintTrackerMove(CAreaTracker& tracker, const Tallowin::GleanerRect& before);
    // The text trackers, then the image trackers.
    QList<CAreaTracker*> OrderedTrackers();
    CAreaTracker* FindOrderedTracker(int id, const Tallowin::GleanerRect& rect);
    // Sorts both lists by output order, numbers their ids 1, 2, … and writes them into the page.
    void RenumberIdsByOutputOrder();
    void ShowRecognitionMessage(const RecognizeOutcome& outcome);

    void PressSelect(QMouseEvent* event);
    void DragSelect(QMouseEvent* event);
    void ReleaseSelect(QMouseEvent* event);
    void DragMove(QPoint client);
    void StartRubberBand();
    void FinishRubberBand();
    void UpdateResize(QPoint client);
    void FinishResize();
    void FinishMarquee();
    void PlaceBreakMarker(QPoint client);

    CViewHost& m_host;
    std::unique_ptr<CPageImageLoader> m_loader;
    QImage m_pageImage;
    PageImageKey m_imageKey;     // of m_pageImage
    PageImageKey m_requestedKey; // last asked of the loader
    std::unique_ptr<CPageImageLoader> m_detailLoader;
    QImage m_detailImage;
    PageImageKey m_detailKey;
    PageImageKey m_requestedDetail;
    bool m_bReloading = false;
    QSize m_sizePage;
    QSize m_totalSize;
    QPoint m_ptCentring;
    QSize m_windowSize; // at the last reload after a resize
    QRegion m_rgnInvalid;
    int m_bZoomUpdate = 0;

    // Mouse state.
    bool m_bButtonDown = false;
    QPoint m_ptPress;
    bool m_bMoving = false;
    bool m_bRubberPending = false;
    QRect m_rcMarquee;
    int m_nFocusedId = 0;
    QPoint m_ptContext;
    bool m_bCtrlAtRecognition = false;
    double m_residueX = 0.0;
    double m_residueY = 0.0;
    int m_residueZoom = 100;
    // A handle drag (the framework's tracking loop elsewhere).
    CAreaTracker* m_pResizeTracker = nullptr;
    int m_nResizeHandle = -1;
    Tallowin::GleanerRect m_rcResizeStart;  // client pixels
    Tallowin::GleanerRect m_rcResizeBefore; // display units
    // A rubber band for a new area or a selection rectangle.
    bool m_bRubberBand = false;
    Tallowin::CGleanerArea m_rubberArea;
    QRect m_rcRubber; // client pixels, not normalised
    // A divider drag.
    CAreaTracker* m_pDividerTracker = nullptr;
    Tallowin::GleanerRect m_rcDividerDrag;
    QLine m_rcDividerLine;
    bool m_bDividerLineShown = false;

    QList<CAreaTracker*> m_selection;
    TrackerList m_copyBuffer;
    TrackerList m_textTrackers;
    TrackerList m_imageTrackers;
    TrackerList m_breakTrackers;
    TrackerList m_rangeTrackers;
    TrackerList m_excludeTrackers;
    TrackerList m_sortMarks;
    QList<Tallowin::CGleanerArea> m_textSnapshot;
    QList<Tallowin::CGleanerArea> m_imageSnapshot;
    QList<Tallowin::CGleanerArea> m_rangeSnapshot;
    QList<Tallowin::CGleanerArea> m_excludeSnapshot;
};

} // namespace CorvaneView
