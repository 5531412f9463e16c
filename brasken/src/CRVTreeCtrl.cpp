/*
 * Extends QTreeWidget with moving of several selected items by mouse, and with saving and
 * restoring the state of one branch as text. A left press records the item and position, a move
 * far enough from there starts the drag, each further move picks or refuses a drop target, and the
 * release carries out the move. The press, drag and target members link these events, so they have
 * to be cleared once the button is up. A move copies each branch under the target and then deletes
 * the original, so item pointers held elsewhere do not survive it.
 */
#include "brasken/CRVTreeCtrl.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

#include "brasken_common/CRVProfile.h"

namespace {
// Appends an item before its children, which gives the order of the rows in a fully expanded tree.
void preOrder(QTreeWidgetItem* item, QList<QTreeWidgetItem*>& out) {
    out.append(item);
    for (int i = 0; i < item->childCount(); ++i) preOrder(item->child(i), out);
}
} // namespace

CRVTreeCtrl::CRVTreeCtrl(QWidget* parent) : QTreeWidget(parent) {
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setDragEnabled(false);
    setHeaderHidden(true);
}

CRVTreeCtrl::~CRVTreeCtrl() = default;

// Walks the whole tree instead of asking the selection model, so the result is in tree order and
// not in the order of clicking. GetLastSelectedItem, the drag image and OnButtonUp depend on that
// order. Selected items inside collapsed branches are included.
QList<QTreeWidgetItem*> CRVTreeCtrl::GetSelectedItems() const {
    QList<QTreeWidgetItem*> all, out;
    for (int i = 0; i < topLevelItemCount(); ++i) preOrder(topLevelItem(i), all);
    for (QTreeWidgetItem* item : all)
        if (item->isSelected()) out.append(item);
    return out;
}

void CRVTreeCtrl::SelectItems(const QList<QTreeWidgetItem*>& items) {
    clearSelection();
    for (QTreeWidgetItem* item : items) item->setSelected(true);
    // NoUpdate moves the current item without touching the selection; the default command would
    // reduce the selection built above to this one item.
    if (!items.isEmpty()) setCurrentItem(items.last(), 0, QItemSelectionModel::NoUpdate);
}

QTreeWidgetItem* CRVTreeCtrl::GetLastSelectedItem() const {
    const auto items = GetSelectedItems();
    return items.isEmpty() ? nullptr : items.last();
}

// Climbs from the item to the root, so an item counts as lying in its own branch. A null item or a
// null ancestor gives false.
bool CRVTreeCtrl::IsChildNodeOf(const QTreeWidgetItem* item, const QTreeWidgetItem* ancestor) {
    for (const QTreeWidgetItem* i = item; i; i = i->parent())
        if (i == ancestor) return true;
    return false;
}

void CRVTreeCtrl::ExpandAll(QTreeWidgetItem* item) {
    if (!item) return;
    item->setExpanded(true);
    for (int i = 0; i < item->childCount(); ++i) ExpandAll(item->child(i));
}

// Sets the item itself as well as its whole branch. An item that had no check box gets one,
// because setting a check state creates the data the box is drawn from.
void CRVTreeCtrl::SetCheckChildItems(QTreeWidgetItem* item, bool check) {
    if (!item) return;
    item->setCheckState(0, check ? Qt::Checked : Qt::Unchecked);
    for (int i = 0; i < item->childCount(); ++i) SetCheckChildItems(item->child(i), check);
}

// Builds a copy of the item under newParent, or at the top level when that is null, and moves the
// whole branch below it. A negative position appends. The original is left without children but
// alive, so the caller has to delete it. newParent must not lie inside the item's own branch,
// since that branch is taken apart here. Only text, icon, user data, flags and the first column's
// check state are carried over.
QTreeWidgetItem* CRVTreeCtrl::TransferItem(QTreeWidgetItem* item, QTreeWidgetItem* newParent, int position) {
    auto* copy = new QTreeWidgetItem;
    for (int c = 0; c < item->columnCount(); ++c) {
        copy->setText(c, item->text(c));
        copy->setIcon(c, item->icon(c));
        copy->setData(c, Qt::UserRole, item->data(c, Qt::UserRole));
    }
    copy->setFlags(item->flags());
    // Copied only where a state exists, because setting one would give a plain item a check box.
    if (item->data(0, Qt::CheckStateRole).isValid()) copy->setCheckState(0, item->checkState(0));
    if (newParent) {
        newParent->insertChild(position < 0 ? newParent->childCount() : position, copy);
    } else {
        insertTopLevelItem(position < 0 ? topLevelItemCount() : position, copy);
    }
    // Deleting a child removes it from its parent, so child(0) is the next one on each pass.
    // Appending with -1 keeps the children in their order.
    while (item->childCount() > 0) {
        QTreeWidgetItem* child = item->child(0);
        TransferItem(child, copy, -1);
        delete child;
    }
    return copy;
}

// Appends one number per item in pre-order: 1 for checked, 2 for expanded, 4 for selected, added
// together. An expanded root with one checked, selected child gives "2,5,". RestoreState has to
// walk in the same order and use the same bits.
void CRVTreeCtrl::GetState(const QTreeWidgetItem* item, QString* text) const {
    if (!item || !text) return;
    int state = 0;
    if (item->data(0, Qt::CheckStateRole).isValid() && item->checkState(0) == Qt::Checked) state |= 1;
    if (item->isExpanded()) state |= 2;
    if (item->isSelected()) state |= 4;
    *text += QString::number(state) + u',';
    for (int i = 0; i < item->childCount(); ++i) GetState(item->child(i), text);
}

// Only the first top-level item and its branch are saved. An empty tree writes nothing, so an
// earlier entry stays as it was.
void CRVTreeCtrl::SaveState(CRVProfile& profile, const QString& section, const QString& entry) const {
    if (topLevelItemCount() == 0) return;
    QString text;
    GetState(topLevelItem(0), &text);
    profile.WriteProfileString(section, entry, text);
}

// Matches numbers to items purely by position in the walk, so the tree must have the shape it had
// when saved. Items beyond the end of the text read as 0. Bits only switch things on: a 0 neither
// collapses nor unchecks an item.
void CRVTreeCtrl::RestoreState(QTreeWidgetItem* item, const QString& text, int* index) {
    const QStringList fields = text.split(u',');
    const int state = *index < fields.size() ? fields[*index].trimmed().toInt() : 0;
    if (state & 2) item->setExpanded(true);
    if (state & 1) item->setCheckState(0, Qt::Checked);
    // Each selected item replaces the one before, so only the last in tree order is selected again
    // by LoadState.
    if (state & 4) m_restoreSelect = item;
    for (int i = 0; i < item->childCount(); ++i) {
        ++*index;
        RestoreState(item->child(i), text, index);
    }
}

void CRVTreeCtrl::LoadState(const CRVProfile& profile, const QString& section, const QString& entry) {
    const QString text = profile.GetProfileString(section, entry, QString());
    if (topLevelItemCount() == 0) return;
    // The first top-level item is the fallback when no saved number has the selected bit.
    m_restoreSelect = topLevelItem(0);
    int index = 0;
    RestoreState(topLevelItem(0), text, &index);
    SelectItems({m_restoreSelect});
    m_restoreSelect = nullptr;
}

bool CRVTreeCtrl::QueryDrop(QTreeWidgetItem* dragged, QTreeWidgetItem* target) {
    return m_dropFilter ? m_dropFilter(dragged, target) : true;
}

QPixmap CRVTreeCtrl::CreateMultiSelectedDragImage() const {
    const auto items = GetSelectedItems();
    if (items.isEmpty()) return QPixmap();
    const QRect first = visualItemRect(items.first());
    QRect all;
    // An item hidden in a collapsed branch has an empty rectangle, which adds nothing to the
    // union.
    for (QTreeWidgetItem* item : items) all |= visualItemRect(item);
    all.setRight(all.right() + 20);
    QPixmap image(all.size());
    image.fill(palette().color(QPalette::Base));
    QPainter painter(&image);
    painter.setFont(font());
    for (QTreeWidgetItem* item : items) {
        // Shifts viewport coordinates so that the first selected item lands at the image's top
        // left corner. The icon takes 16 pixels and the text starts at 18, which the 20 extra
        // pixels of width make room for.
        const QRect r = visualItemRect(item).translated(-first.topLeft());
        const QIcon icon = item->icon(0);
        if (!icon.isNull()) icon.paint(&painter, QRect(r.left(), r.top(), 16, r.height()));
        painter.setPen(palette().color(QPalette::Text));
        painter.drawText(r.adjusted(18, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, item->text(0));
    }
    return image;
}

void CRVTreeCtrl::mousePressEvent(QMouseEvent* event) {
    QTreeWidgetItem* item = itemAt(event->position().toPoint());
    if (event->button() == Qt::RightButton && item) emit rightButtonDown(item);
    if (event->button() == Qt::LeftButton) {
        m_leftDown = true;
        m_pressPos = event->position().toPoint();
        m_pressItem = item;
        // A press on a selected item keeps the selection, so that all of it can be dragged.
        if (item && item->isSelected() && !(event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier)) &&
            GetSelectedItems().size() > 1) {
            // Returning without the base class is what keeps the selection, as its handler would
            // reduce it to this item. mouseReleaseEvent does that later if no drag came of the
            // press.
            setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
            event->accept();
            return;
        }
    }
    QTreeWidget::mousePressEvent(event);
}

void CRVTreeCtrl::beginDrag(QTreeWidgetItem* item) {
    if (!item || m_noDrag.contains(item) || GetSelectedItems().isEmpty()) return;
    m_dragging = true;
    m_dragItem = item;
    m_dropTarget = nullptr;
    const QPixmap image = CreateMultiSelectedDragImage();
    if (!image.isNull()) setCursor(QCursor(image, 0, 0));
}

void CRVTreeCtrl::dragOver(QPoint pos) {
    QTreeWidgetItem* target = itemAt(pos);
    // A target inside a selected branch is refused because the copy would be placed under an item
    // that the move then deletes.
    bool refused = !target || target->isSelected();
    if (!refused)
        for (QTreeWidgetItem* s : GetSelectedItems())
            if (IsChildNodeOf(target, s)) refused = true;
    if (!refused && QueryDrop(m_dragItem, target)) {
        const QPixmap image = CreateMultiSelectedDragImage();
        setCursor(image.isNull() ? QCursor(Qt::ArrowCursor) : QCursor(image, 0, 0));
        m_dropTarget = target;
        // Marks the target as current only. Selecting it would add it to the set of items to be
        // moved.
        setCurrentItem(target, 0, QItemSelectionModel::NoUpdate);
        viewport()->update();
        return;
    }
    setCursor(Qt::ForbiddenCursor);
    m_dropTarget = nullptr;
}

void CRVTreeCtrl::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    // The distance is the sum of both axes: with a start distance of 10, 6 pixels across and 4
    // down begin a drag. The same event then goes on to dragOver, so a target is known at once.
    if (!m_dragging && m_leftDown && (event->buttons() & Qt::LeftButton) && m_pressItem &&
        (pos - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
        beginDrag(m_pressItem);
    }
    if (m_dragging) {
        dragOver(pos);
        event->accept();
        return;
    }
    QTreeWidget::mouseMoveEvent(event);
}

// Ends the drag. The filter is asked once more here, and a refused drop beeps and leaves the tree
// unchanged.
void CRVTreeCtrl::OnButtonUp() {
    if (!m_dragging) return;
    unsetCursor();
    QList<QTreeWidgetItem*> moved;
    // Released where the pointer showed "no" (no target), on the dragged item, or refused.
    if (!m_dropTarget || m_dropTarget == m_dragItem || !QueryDrop(m_dragItem, m_dropTarget)) {
        QApplication::beep();
    } else {
        // An item inside another selected item's branch travels with that branch.
        QList<QTreeWidgetItem*> items;
        const auto selected = GetSelectedItems();
        for (QTreeWidgetItem* item : selected) {
            bool inside = false;
            for (QTreeWidgetItem* other : selected)
                if (other != item && IsChildNodeOf(item, other)) inside = true;
            if (!inside) items.append(item);
        }
        // Runs backwards because each copy goes in at position 0: for A, B, C the inserts are C,
        // B, A, which leaves A, B, C at the top of the target. Prepending to moved gives the same
        // order.
        for (int i = int(items.size()) - 1; i >= 0; --i) {
            QTreeWidgetItem* copy = TransferItem(items[i], m_dropTarget, 0);
            // Sent while the original still exists, so receivers can carry things over from it.
            // Its children are already gone, and the pointer is dead after the delete below.
            emit itemMoved(copy, items[i]);
            moved.prepend(copy);
            delete items[i];
        }
    }
    // Cleared before the signal below, so its receivers find the drag finished. The dragged item
    // may be one of those just deleted.
    m_dragging = false;
    m_dragItem = nullptr;
    m_dropTarget = nullptr;
    if (!moved.isEmpty()) {
        SelectItems(moved);
        emit itemsMoved(moved);
    }
    viewport()->update();
}

void CRVTreeCtrl::mouseReleaseEvent(QMouseEvent* event) {
    m_leftDown = false;
    if (m_dragging) {
        OnButtonUp();
        // The pressed item may have been deleted by the move, so the pointer is dropped without
        // being read.
        m_pressItem = nullptr;
        event->accept();
        return;
    }
    QTreeWidgetItem* item = itemAt(event->position().toPoint());
    // Taken before the base class runs, because that is where a click on the check box changes the
    // state. Comparing afterwards tells such a click from one elsewhere on the row.
    const QVariant before = item ? item->data(0, Qt::CheckStateRole) : QVariant();
    // A release on a selected item that did not turn into a drag selects that item alone.
    if (event->button() == Qt::LeftButton && item && item == m_pressItem && item->isSelected() &&
        !(event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier)) && GetSelectedItems().size() > 1) {
        SelectItems({item});
    }
    QTreeWidget::mouseReleaseEvent(event);
    m_pressItem = nullptr;
    if (item && before.isValid() && item->data(0, Qt::CheckStateRole) != before) emit stateIconClicked(item);
}
