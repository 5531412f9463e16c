// A multi-selection tree whose selected items are dragged together (whole branches) onto
// another item, with items that may not start a drag, check marks that cascade to a branch,
// and the expanded, selected and checked state kept in the settings profile as one
// comma-separated list ("%d," per item in pre-order: 1 checked + 2 expanded + 4 selected).
//
// The owner decides whether a drop is allowed (SetDropFilter, or an override of QueryDrop)
// and hears of every move through the signals.
#pragma once

#include "brasken_export.h"

#include <functional>

#include <QList>
#include <QPixmap>
#include <QTreeWidget>

class CRVProfile;

class BRASKEN_EXPORT CRVTreeCtrl : public QTreeWidget {
    Q_OBJECT
public:
    explicit CRVTreeCtrl(QWidget* parent = nullptr);
    ~CRVTreeCtrl() override;

    // The selected items in tree order.
    QList<QTreeWidgetItem*> GetSelectedItems() const;
    // Exactly these items selected.
    void SelectItems(const QList<QTreeWidgetItem*>& items);
    QTreeWidgetItem* GetLastSelectedItem() const;
    // True when item is ancestor or lies in its branch (an item is its own child).
    static bool IsChildNodeOf(const QTreeWidgetItem* item, const QTreeWidgetItem* ancestor);
    void ExpandAll(QTreeWidgetItem* item);
    void SetCheckChildItems(QTreeWidgetItem* item, bool check);
    // A copy of item (texts, icons, data, check mark, whole branch) under newParent (null:
    // top level) at position (−1: last); the caller deletes the source.
    QTreeWidgetItem* TransferItem(QTreeWidgetItem* item, QTreeWidgetItem* newParent, int position);
    void SetDisableDragItem(QTreeWidgetItem* item) { m_noDrag.append(item); }

    void SaveState(CRVProfile& profile, const QString& section, const QString& entry) const;
    void LoadState(const CRVProfile& profile, const QString& section, const QString& entry);
    void GetState(const QTreeWidgetItem* item, QString* text) const;
    void RestoreState(QTreeWidgetItem* item, const QString& text, int* index);

    // Whether the dragged items may be dropped on target.
    void SetDropFilter(std::function<bool(QTreeWidgetItem* dragged, QTreeWidgetItem* target)> filter) {
        m_dropFilter = std::move(filter);
    }
    bool IsDragging() const { return m_dragging; }
    QTreeWidgetItem* GetDropTarget() const { return m_dropTarget; }

signals:
    // One moved item has its new copy; the old one is deleted right after.
    void itemMoved(QTreeWidgetItem* newItem, QTreeWidgetItem* oldItem);
    // A drop moved these items (their new copies, now selected).
    void itemsMoved(const QList<QTreeWidgetItem*>& newItems);
    // The user clicked an item's check box.
    void stateIconClicked(QTreeWidgetItem* item);
    void rightButtonDown(QTreeWidgetItem* item);

protected:
    virtual bool QueryDrop(QTreeWidgetItem* dragged, QTreeWidgetItem* target);
    // A picture of the selected items' icons and texts, shown while dragging.
    QPixmap CreateMultiSelectedDragImage() const;
    void OnButtonUp();

    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void beginDrag(QTreeWidgetItem* item);
    void dragOver(QPoint pos);

    QList<QTreeWidgetItem*> m_noDrag;
    std::function<bool(QTreeWidgetItem*, QTreeWidgetItem*)> m_dropFilter;
    bool m_dragging = false;
    QTreeWidgetItem* m_dragItem = nullptr;
    QTreeWidgetItem* m_dropTarget = nullptr;
    QTreeWidgetItem* m_pressItem = nullptr;
    QTreeWidgetItem* m_restoreSelect = nullptr;
    QPoint m_pressPos;
    bool m_leftDown = false;
};
