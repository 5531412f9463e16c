// A grid of thumbnail entries, each a picture with its 1-based position above it, scrolled
// vertically. Users select entries by click, Ctrl-click, Shift-click and the arrow keys, put
// an insertion caret between entries, toggle a mark box on each picture and (in derived
// controls that start drags) move the selected entries by drag and drop with auto-scroll;
// the owner cuts and pastes entries through the control.
//
// Pictures come from worker threads through the control's channel (GetChannel): the control
// asks for the entries in and near the view, shows a placeholder until each picture
// arrives, and keeps the pictures it installed within a byte limit, dropping those farthest
// from use (they are asked for again when they come back into view).
//
// The control never owns the list or its entries. The owner calls Init after rebuilding the
// list; an entry must stay alive while it is in the list.
#pragma once

#include "brasken_export.h"

#include <cstdint>
#include <list>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include <QCursor>
#include <QHash>
#include <QTimer>
#include <QWidget>

#include "brasken/CRVThumbChannel.h"
#include "brasken/CRVThumbData.h"

class QScrollBar;

class BRASKEN_EXPORT CRVThumbnailCtrl : public QWidget {
    Q_OBJECT
public:
    // Hit codes of SearchThumbByAp (they are state bits too).
    enum : uint32_t {
        HitPicture = 3,
        HitBefore = 4,
        HitAfter = 8
    };

    explicit CRVThumbnailCtrl(QWidget* parent = nullptr, const QCursor& dragCursor = QCursor(Qt::DragMoveCursor));
    ~CRVThumbnailCtrl() override;

    // --- Set-up.
    // Marks the control set up and lays it out; until then it paints empty and ignores input.
    virtual void Setup();
    // After the owner rebuilt the list: drops pending results, lays out, repaints.
    void Init();
    void SetThumbDataLst(CRVThumbDataLst* list) {
        m_list = list;
        m_indexDirty = true;
    }
    CRVThumbDataLst* GetThumbDataLst() const { return m_list; }
    // The box a picture is fitted into; the cell adds the margins. No re-layout.
    void SetThumbSize(QSize size);
    QSize GetThumbSize() const { return QSize(m_thumbWidth, m_thumbHeight); }
    void SetDrawMark(bool draw) { m_drawMarks = draw; }
    // The 1-based position of an entry drawn without marks (−1: none).
    void SetSrcPage(int position) { m_srcPage = position; }
    int GetSetupFlag() const { return m_setup; }
    void GetShowThumb(int& first, int& last) const {
        first = m_firstShown;
        last = m_lastShown;
    }
    CRVPosMap* GetModifyMapLst() { return &m_modifyMap; }
    int IsDragOtherWindow() const { return m_dragOtherWindow; }
    void InvalidateWnd();

    // --- Pictures.
    // The link to the workers that render this control's pictures.
    std::shared_ptr<CRVThumbChannel> GetChannel() const { return m_channel; }
    // Bytes of installed pictures kept (default 64 MiB); pictures beyond it are dropped,
    // the least recently shown first, never one in view.
    void SetCacheLimit(qint64 bytes);
    qint64 GetCacheBytes() const { return m_cacheBytes; }
    // Rows above and below the view that are asked for ahead of scrolling (default: one
    // view's worth).
    void SetPrefetchRows(int rows) { m_prefetchRows = rows; }
    // Asks the workers for the entries in and near the view that have no picture yet.
    void UpdateRequests();

    // --- Selection and editing.
    CRVThumbData* GetSelectedThumb(uint32_t mask, int* index = nullptr) const;
    // Only the entry at index selected, scrolled into view; nothing selected outside the list.
    void SelectThumb(int index);
    void SelectedThumbAll(uint32_t bits);
    void UnSelectedThumbAll(uint32_t bits);
    void SchorollToPos(const CRVThumbData* entry);
    // Where a paste goes in: the entry and whether before it; null when nowhere.
    CRVThumbData* CanInsertedThumb(int* position, int* before) const;
    // Moves the selected entries to destination; 0 when no entry could keep the focus.
    int CutThumbs(CRVThumbDataLst* destination, CRVPosMap* map);
    // Inserts the source's entries (copies made by GetNewContents when copy) at the
    // insertion place; 0 with an empty source or no place.
    int PasteThumbs(CRVThumbDataLst* source, int copy);
    // Ends an armed or running drag; 1 when a drag was running.
    virtual int CancelDrag();

    // --- Geometry.
    // The thumbnail area: the client less the scroll bar when shown.
    QRect CalcWndRect() const;
    CRVThumbData* SearchThumbByAp(QPoint point, uint32_t* code, int dragMode) const;
    int GetColumns() const { return m_columns; }
    int GetRows() const { return m_rows; }
    int GetVisibleRows() const { return m_visibleRows; }
    int GetScrollPos() const;
    // Scrolls to the position (limited to the scroll range); the previous position.
    int SetVScrollPos(int position);
    int GetScrollLimit() const;
    QSize GetCellSize() const { return QSize(m_cellWidth, m_cellHeight); }
    bool IsScrollBarShown() const { return m_scrollBarShown; }
    bool IsDragging() const { return m_dragging; }

signals:
    // An entry received the focus.
    void thumbFocused(CRVThumbData* entry);
    // The entries, their order or their marks changed (GetModifyMapLst tells the moves).
    void contentsModified();
    // A rendered picture was installed.
    void pictureInstalled(CRVThumbData* entry, int index);

public slots:
    // Takes the results the workers posted and installs them.
    void collectResults();

protected:
    // --- Hooks for derived controls.
    virtual void ButtonDown(Qt::KeyboardModifiers modifiers, QPoint point, int mayDrag);
    virtual void ChangeSelThumb(CRVThumbData* entry);
    virtual void ModifiedContents();
    virtual CRVThumbData* GetNewContents();
    virtual void OnLButtonUp(Qt::KeyboardModifiers modifiers, QPoint point);
    virtual void OnMouseMove(Qt::KeyboardModifiers modifiers, QPoint point);
    // Installs one result; false when no listed entry has its request number.
    virtual bool OnPostTNImage(CRVThumbItem& item);
    // The position of the listed entry with that request number; −1 when none.
    int FindByRequestNo(uint64_t requestNo);
    // Fills the request for the entry at index; false to leave it without a picture.
    virtual bool MakeRequest(const CRVThumbData& entry, int index, CRVThumbRequest& request) const;

    // --- Layout and scrolling.
    void ResizeWnd();
    void CalcScrollRange();
    void CalcShowThumb();
    void CalcShowThumbAll(int* first, int* last) const;
    void SchorollToPos(int index);
    void OutsideScroll(QPoint point);
    void IndicateDropTarget(QPoint point);
    void RemovePostMessage();

    // --- Selection helpers.
    CRVThumbData* GetSelectedTailThumb(uint32_t mask, int* index = nullptr) const;
    CRVThumbData* GetPointedThumb(int* index = nullptr) const { return GetSelectedThumb(CRVThumbData::SEL_POINTED, index); }
    CRVThumbData* GetDraggingThumb() const { return GetSelectedThumb(CRVThumbData::SEL_DRAGGING); }
    CRVThumbData* GetDragOverThumb() const {
        return GetSelectedThumb(CRVThumbData::SEL_DRAGOVER | CRVThumbData::SEL_DRAGOVERB);
    }
    void SelectRangeThumbs(CRVThumbData* anchor, CRVThumbData* target, uint32_t code, int direction);
    void SelSameGIDThumbs();
    void SelectGIDThumbs(int id);
    CRVThumbData* FindUnSelectedThumb(CRVThumbData* from);
    // Inserts source at the drop marker, keeping its order.
    int InsertTumbs(CRVThumbDataLst* source);
    // The drop of a running drag: moves the selection to the marked gap.
    void DropSelection();
    // Called by a drop once the entries stand in their new order, before the move map is made.
    virtual void OnDropInserted() {}
    // One tick of the auto-scroll timer.
    void OnAutoScrollTimer();
    bool IsAutoScrolling() const { return m_autoScroll.isActive(); }

    // --- Qt events.
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

    // Members that derived controls read and write.
    QScrollBar* m_scrollBar;
    int m_setup = 0;
    int m_cellWidth = 122;
    int m_cellHeight = 137;
    int m_thumbWidth = 100;
    int m_thumbHeight = 100;
    int m_topMargin = 32;
    int m_bottomMargin = 5;
    int m_leftMargin = 17;
    int m_rightMargin = 5;
    int m_columns = 1;
    int m_rows = 0;
    int m_visibleRows = 1;
    CRVThumbDataLst* m_list = nullptr;
    bool m_scrollBarShown = false;
    bool m_dragArmed = false;
    QPoint m_pressPoint{0, 0};
    bool m_dragging = false;
    bool m_outside = false;
    QCursor m_dragCursor;
    bool m_inTimer = false;
    QPoint m_lastPoint{0, 0};
    int m_firstShown = 0;
    int m_lastShown = 0;
    CRVPosMap m_modifyMap;
    int m_dragOtherWindow = 0;
    bool m_drawMarks = false;
    int m_srcPage = -1;

private:
    bool calcThumbRowCol();
    void rebuildIndex();
    void touchCache(uint64_t requestNo);
    void forgetCache(uint64_t requestNo);
    void trimCache();
    void paintEntries(QPainter& painter);
    void onScrollValue(int value);
    void handleArrowKey(int key, bool shift);

    std::shared_ptr<CRVThumbChannel> m_channel;
    QTimer m_autoScroll;
    QHash<uint64_t, int> m_indexOfRequest;
    bool m_indexDirty = true;
    qsizetype m_indexedSize = 0;
    // Entries whose worker answered without a picture: not asked for again.
    std::unordered_set<uint64_t> m_answered;
    // Pictures installed from results, most recently used first.
    std::list<uint64_t> m_lru;
    std::unordered_map<uint64_t, std::pair<std::list<uint64_t>::iterator, qint64>> m_cache;
    qint64 m_cacheBytes = 0;
    qint64 m_cacheLimit = qint64(64) << 20;
    int m_prefetchRows = -1;
};
