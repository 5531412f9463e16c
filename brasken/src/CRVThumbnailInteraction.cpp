// The thumbnail control and the user: selection by mouse and keys, the insertion caret,
// the mark box, groups, drag and drop with auto-scroll, cut and paste.
#include <algorithm>
#include <cstdlib>

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyleHints>

#include "brasken/CRVThumbnailCtrl.h"

using TD = CRVThumbData;

namespace {
constexpr int kDragThreshold = 8;
}

// --- Hooks ----------------------------------------------------------------------------

void CRVThumbnailCtrl::ChangeSelThumb(CRVThumbData* entry) { emit thumbFocused(entry); }

void CRVThumbnailCtrl::ModifiedContents() { emit contentsModified(); }

CRVThumbData* CRVThumbnailCtrl::GetNewContents() { return new CRVThumbData; }

// --- Selection helpers ----------------------------------------------------------------

CRVThumbData* CRVThumbnailCtrl::GetSelectedThumb(uint32_t mask, int* index) const {
    // Any one bit of the mask is enough. The index is written only on a hit.
    if (!m_list) return nullptr;
    for (int i = 0; i < m_list->size(); ++i) {
        if (m_list->at(i) && (m_list->at(i)->GetSelect() & mask)) {
            if (index) *index = i;
            return m_list->at(i);
        }
    }
    return nullptr;
}

CRVThumbData* CRVThumbnailCtrl::GetSelectedTailThumb(uint32_t mask, int* index) const {
    if (!m_list) return nullptr;
    for (int i = int(m_list->size()) - 1; i >= 0; --i) {
        if (m_list->at(i) && (m_list->at(i)->GetSelect() & mask)) {
            if (index) *index = i;
            return m_list->at(i);
        }
    }
    return nullptr;
}

void CRVThumbnailCtrl::SelectThumb(int index) {
    if (!m_list) return;
    // Clears the focus, anchor and caret bits too, and does so even when index has no entry.
    m_list->UnSelectAll();
    CRVThumbData* e = m_list->GetIndexThumb(index);
    if (!e) return;
    e->Select(1);
    SchorollToPos(index);
}

void CRVThumbnailCtrl::SelectedThumbAll(uint32_t bits) {
    if (!m_list) return;
    for (CRVThumbData* e : *m_list) e->SetSelect(e->GetSelect() | bits);
}

void CRVThumbnailCtrl::UnSelectedThumbAll(uint32_t bits) {
    if (!m_list) return;
    for (CRVThumbData* e : *m_list) e->SetSelect(e->GetSelect() & ~bits);
}

void CRVThumbnailCtrl::SelectRangeThumbs(CRVThumbData* anchor, CRVThumbData* target, uint32_t code, int direction) {
    // Saved before UnSelectAll wipes every bit, so the anchor keeps its focus, caret and start
    // mark.
    const uint32_t kept = anchor->GetSelect() & (TD::SEL_POINTED | TD::SEL_INSERTED | TD::SEL_INSERTEDB | TD::SEL_START);
    m_list->UnSelectAll();
    anchor->SetSelect(kept);
    const int a = m_list->GetIndex(anchor);
    const int t = m_list->GetIndex(target);
    if (direction >= 0) {
        for (int i = a; i <= t; ++i) {
            // A caret before the target leaves the target out: anchor 2 and target 5 then select
            // 2, 3 and 4.
            if (i == t && (code & TD::SEL_INSERTED)) break;
            m_list->at(i)->Select(1);
        }
    } else {
        for (int i = t; i <= a; ++i) {
            // Going backwards, a caret before the anchor leaves the anchor out in the same way.
            if (i == a && (kept & TD::SEL_INSERTED)) break;
            m_list->at(i)->Select(1);
        }
    }
    // handleArrowKey picks up this end mark to extend the range with Shift.
    target->SetEnd(1);
}

void CRVThumbnailCtrl::SelSameGIDThumbs() {
    QList<int> groups;
    for (const CRVThumbData* e : *m_list)
        if (e->IsSelected() && e->GetGroupID() != 0 && !groups.contains(e->GetGroupID())) groups.append(e->GetGroupID());
    for (int g : groups) SelectGIDThumbs(g);
}

void CRVThumbnailCtrl::SelectGIDThumbs(int id) {
    for (CRVThumbData* e : *m_list)
        if (e->GetGroupID() == id) e->Select(1);
}

CRVThumbData* CRVThumbnailCtrl::FindUnSelectedThumb(CRVThumbData* from) {
    const int start = m_list->GetIndex(from);
    if (start < 0) return nullptr;
    // Looks from the given entry to the end, then back to the start. With 2 to 4 of entries 0 to 4
    // selected, a start at 3 ends at 1, marked with DragOverB. Null means that all entries are
    // selected or that from is not in the list.
    for (int i = start; i < m_list->size(); ++i) {
        CRVThumbData* e = m_list->at(i);
        if (e->IsSelected()) continue;
        if (!(e->GetSelect() & (TD::SEL_DRAGOVER | TD::SEL_DRAGOVERB))) e->DragOver(1);
        return e;
    }
    for (int i = start; i >= 0; --i) {
        CRVThumbData* e = m_list->at(i);
        if (e->IsSelected()) continue;
        e->DragOverB(1);
        return e;
    }
    return nullptr;
}

// --- Mouse ----------------------------------------------------------------------------

void CRVThumbnailCtrl::mousePressEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        ButtonDown(event->modifiers(), point, 1);
    } else if (event->button() == Qt::RightButton) {
        CancelDrag();
        ButtonDown(event->modifiers(), point, 0);
    }
    event->accept(); // keeps the mouse until the release
}

void CRVThumbnailCtrl::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) OnLButtonUp(event->modifiers(), event->position().toPoint());
    event->accept();
}

void CRVThumbnailCtrl::mouseMoveEvent(QMouseEvent* event) {
    OnMouseMove(event->modifiers(), event->position().toPoint());
    event->accept();
}

void CRVThumbnailCtrl::ButtonDown(Qt::KeyboardModifiers modifiers, QPoint point, int mayDrag) {
    if (!m_setup || !m_list) return;
    setFocus(Qt::MouseFocusReason);
    m_dragOtherWindow = 0;
    uint32_t code = 0;
    CRVThumbData* hit = SearchThumbByAp(point, &code, 0);
    CRVThumbData* focused = GetPointedThumb();
    int anchorIndex = -1;
    CRVThumbData* anchor = GetSelectedThumb(TD::SEL_START, &anchorIndex);
    if (!hit) return;
    UnSelectedThumbAll(TD::SEL_END);
    const uint32_t old = hit->GetSelect();
    uint32_t next = old;
    CRVThumbData* rangeEnd = nullptr;
    if (modifiers & Qt::ControlModifier) {
        if (code == HitPicture) {
            if (focused) {
                // Ctrl toggles the entry and moves the focus to it. SetSelect(next) below runs
                // after Point(0), so the focus bit survives when hit already had it.
                next = (old ^ TD::SEL_SELECTED) | TD::SEL_POINTED;
                focused->Point(0);
            }
            UnSelectedThumbAll(TD::SEL_START | TD::SEL_INSERTED | TD::SEL_INSERTEDB);
            next |= TD::SEL_START;
        }
    } else if ((modifiers & Qt::ShiftModifier) && anchor) {
        SelectRangeThumbs(anchor, hit, code, m_list->GetIndex(hit) - anchorIndex);
        if (hit != anchor) rangeEnd = hit;
        // From here on the anchor stands in for hit, so the final SetSelect writes back the
        // anchor's own bits and the focus does not jump to the far end.
        hit = anchor;
        next = anchor->GetSelect();
        // SelectRangeThumbs kept the focus bit of the anchor alone, so a focus elsewhere is put
        // back.
        if (focused && focused != anchor) focused->Point(1);
    } else {
        // The mark box: a 16 × 16 square at the picture's corner.
        const QPoint start = hit->GetImageStartPos(QSize(m_thumbWidth, m_thumbHeight));
        // Margins are taken off to get coordinates within the thumbnail box, the same base as
        // GetImageStartPos.
        const int xIn = point.x() % m_cellWidth - m_leftMargin;
        const int yIn = (point.y() + GetScrollPos()) % m_cellHeight - m_topMargin;
        if (code == HitPicture && xIn >= start.x() && xIn < start.x() + 16 && yIn >= start.y() && yIn < start.y() + 16) {
            hit->SetMark(hit->GetMark() == 0 ? 1 : 0);
            ModifiedContents();
        }
        // The hit code is used directly as state bits, so its values must match those of the SEL_
        // flags for selection and caret.
        next = code | TD::SEL_START;
        if (anchor) anchor->SetSelect(anchor->GetSelect() & TD::SEL_SELECTED);
        if (hit == focused) next |= TD::SEL_POINTED;
        // Pressing an entry that is already selected keeps the whole selection, so that several
        // entries can move together; a plain release later reduces it to one. A gap or an
        // unselected entry starts afresh.
        if ((next & (TD::SEL_INSERTED | TD::SEL_INSERTEDB)) || !(old & TD::SEL_SELECTED)) {
            m_list->UnSelectAll();
            if (!(next & TD::SEL_POINTED) && focused) focused->Point(1);
        } else if ((next & TD::SEL_POINTED) && focused && focused != hit && focused->IsPointed()) {
            focused->Point(0);
        }
    }
    hit->SetSelect(next);
    if (mayDrag && (next & TD::SEL_POINTED)) {
        hit->Dragging(1);
        m_dragArmed = true;
        m_pressPoint = point;
        setFocus(Qt::MouseFocusReason);
    }
    if (hit->IsPointed()) {
        // After a Shift range the far end is scrolled into view, since that is where the user
        // clicked. No thumbFocused goes out, as the focus has not moved.
        if (rangeEnd) {
            SchorollToPos(rangeEnd);
        } else {
            ChangeSelThumb(hit);
            SchorollToPos(hit);
        }
    }
    InvalidateWnd();
}

void CRVThumbnailCtrl::OnLButtonUp(Qt::KeyboardModifiers modifiers, QPoint point) {
    if (!m_setup || !m_list) return;
    m_autoScroll.stop();
    m_inTimer = false;
    if (m_dragging) {
        DropSelection();
        UnSelectedThumbAll(TD::SEL_DRAGGING);
        unsetCursor();
        return;
    }
    m_dragArmed = false;
    UnSelectedThumbAll(TD::SEL_DRAGGING);
    // Without modifiers a release on a picture narrows the selection to that entry and makes it
    // focus and anchor. A release in a gap keeps what ButtonDown set.
    if (!(modifiers & (Qt::ShiftModifier | Qt::ControlModifier))) {
        uint32_t code = 0;
        CRVThumbData* e = SearchThumbByAp(point, &code, 0);
        if (e && code == HitPicture) {
            m_list->UnSelectAll();
            e->SetSelect(TD::SEL_SELECTED | TD::SEL_POINTED | TD::SEL_START);
            InvalidateWnd();
        }
    }
}

void CRVThumbnailCtrl::OnMouseMove(Qt::KeyboardModifiers, QPoint point) {
    // Kept for OnAutoScrollTimer, which has no pointer position of its own.
    m_lastPoint = point;
    if (m_dragArmed) {
        const int moved = std::max(std::abs(point.x() - m_pressPoint.x()), std::abs(point.y() - m_pressPoint.y()));
        if (moved > kDragThreshold) m_dragArmed = false;
    }
    if (m_dragging) IndicateDropTarget(point);
}

// --- Drag and drop --------------------------------------------------------------------

void CRVThumbnailCtrl::IndicateDropTarget(QPoint point) {
    const QRect area = CalcWndRect();
    m_outside = !area.contains(point);
    uint32_t code = 0;
    // Drag mode turns the point into a gap. Outside the area the result is null, and the old
    // marker is then removed.
    CRVThumbData* t = SearchThumbByAp(point, &code, 1);
    CRVThumbData* m = GetDragOverThumb();
    if (m != t) {
        if (m) {
            m->DragOver(0);
            m->DragOverB(0);
        }
        if (t) {
            if (code == HitBefore)
                t->DragOver(1);
            else
                t->DragOverB(1);
        }
        InvalidateWnd();
    } else if (t) {
        const uint32_t wanted = code == HitBefore ? TD::SEL_DRAGOVER : TD::SEL_DRAGOVERB;
        if ((t->GetSelect() & (TD::SEL_DRAGOVER | TD::SEL_DRAGOVERB)) != wanted) {
            t->DragOver(wanted == TD::SEL_DRAGOVER);
            t->DragOverB(wanted != TD::SEL_DRAGOVER);
            InvalidateWnd();
        }
    }
    if (!m_outside || m_dragOtherWindow) {
        setCursor(m_dragCursor);
    } else {
        // Leaving the area starts the timer. Coming back does not stop it, but OutsideScroll then
        // finds no distance to scroll by; the release or CancelDrag ends it.
        setCursor(Qt::ForbiddenCursor);
        if (!m_autoScroll.isActive()) {
            m_inTimer = false;
            // A rate of 30 repeats a second gives 1000 / 30 = 33 ms; a rate of 0 gives interval 0,
            // a tick whenever the event loop is idle.
            const int rate = QGuiApplication::styleHints()->keyboardAutoRepeatRate();
            m_autoScroll.start(rate > 0 ? std::max(1, 1000 / rate) : 0);
        }
    }
}

void CRVThumbnailCtrl::OnAutoScrollTimer() {
    if (m_inTimer) return;
    m_inTimer = true;
    OutsideScroll(m_lastPoint);
    m_inTimer = false;
}

void CRVThumbnailCtrl::OutsideScroll(QPoint point) {
    const QRect area = CalcWndRect();
    const int p = GetScrollPos();
    int next = p;
    // Quadratic in the distance: the farther out, the faster.
    if (point.y() < area.top()) {
        const int d = area.top() - point.y();
        // 50 pixels out moves 2500 / 100 = 25 pixels a tick; below 10 pixels the division gives 0,
        // so 1 is the least.
        next -= std::max(1, d * d / 100);
    } else if (point.y() > area.bottom()) {
        const int d = point.y() - area.bottom();
        next += std::max(1, d * d / 100);
    }
    next = std::clamp(next, 0, GetScrollLimit());
    if (next != p) {
        SetVScrollPos(next);
        InvalidateWnd();
    }
}

void CRVThumbnailCtrl::DropSelection() {
    m_dragging = false;
    m_outside = false;
    CRVThumbData* m = GetDragOverThumb();
    if (!m) return;
    // Widened before the target is looked up, so groups move whole and their members are not taken
    // for entries that stay.
    SelSameGIDThumbs();
    CRVThumbData* d = FindUnSelectedThumb(m);
    // Everything is selected, so nothing stays for the rest to move around.
    if (!d) {
        m->DragOver(0);
        m->DragOverB(0);
        InvalidateWnd();
        return;
    }
    // The gap the marker shows, counted without the entries that move out of the list.
    int gap = m_list->GetIndex(m) + (m->IsDragOver() ? 0 : 1);
    for (CRVThumbData* e : {d, m}) {
        e->DragOver(0);
        e->DragOverB(0);
    }
    // With A, B, C, D, E, B and D selected and the marker before E, the gap is 4 and 2 movers lie
    // before it, so they go in at 2: A, C, B, D, E.
    int movingBefore = 0;
    for (int i = 0; i < gap && i < m_list->size(); ++i)
        if (m_list->at(i)->IsSelected()) ++movingBefore;
    gap -= movingBefore;
    // MakeMoveMap needs the old order, so it is noted before the cut.
    CRVThumbDataLst earlier;
    earlier.CopyAll(*m_list);
    CRVThumbDataLst moving;
    m_list->CutSelectedThumbs(&moving, nullptr);
    int at = gap;
    for (CRVThumbData* e : moving) m_list->insert(at++, e);
    m_indexDirty = true;
    OnDropInserted();
    m_modifyMap.clear();
    // Moving B and D before E in A, B, C, D, E maps 2 to 3 and 3 to 2. Dropping entries where they
    // were leaves the map empty, and no change is announced.
    const bool moved = m_list->MakeMoveMap(earlier, &m_modifyMap);
    InvalidateWnd();
    if (moved) ModifiedContents();
}

int CRVThumbnailCtrl::CancelDrag() {
    m_dragArmed = false;
    m_autoScroll.stop();
    m_inTimer = false;
    // The timer and the armed press are cleared in either case; 1 is returned just for a running
    // drag, which is how Escape knows whether it was used up.
    if (!m_dragging) return 0;
    if (CRVThumbData* picked = GetDraggingThumb()) picked->Dragging(0);
    if (CRVThumbData* m = GetDragOverThumb()) {
        m->DragOver(0);
        m->DragOverB(0);
        InvalidateWnd();
    }
    m_dragging = false;
    m_outside = false;
    unsetCursor();
    return 1;
}

int CRVThumbnailCtrl::InsertTumbs(CRVThumbDataLst* source) {
    CRVThumbData* m = GetDragOverThumb();
    if (!m || !source) return 1;
    const bool before = m->IsDragOver();
    m->DragOver(0);
    m->DragOverB(0);
    const int index = m_list->GetIndex(m);
    m_modifyMap.clear();
    // The key is the 1-based position where the new entries start: beside index 3 that is 4 for
    // before and 5 for after.
    m_modifyMap[index + 1 + (before ? 0 : 1)] = 0;
    int at = index + (before ? 0 : 1);
    // The list takes the source's own pointers, not copies, so the source must not delete them.
    for (CRVThumbData* e : *source) m_list->insert(at++, e);
    m_indexDirty = true;
    InvalidateWnd();
    ResizeWnd();
    ModifiedContents();
    return 1;
}

// --- Keys -----------------------------------------------------------------------------

void CRVThumbnailCtrl::keyPressEvent(QKeyEvent* event) {
    if (!m_setup || !m_list) {
        QWidget::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Escape:
        if (CancelDrag()) {
            event->accept();
            return;
        }
        break;
    case Qt::Key_PageUp:
        SetVScrollPos(std::max(0, GetScrollPos() - height()));
        break;
    case Qt::Key_PageDown:
        SetVScrollPos(std::min(GetScrollLimit(), GetScrollPos() + height()));
        break;
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
        handleArrowKey(event->key(), event->modifiers() & Qt::ShiftModifier);
        event->accept();
        return;
    default:
        break;
    }
    QWidget::keyPressEvent(event);
}

void CRVThumbnailCtrl::handleArrowKey(int key, bool shift) {
    int index = -1;
    CRVThumbData* cur = GetPointedThumb(&index);
    if (!cur) cur = GetSelectedTailThumb(TD::SEL_SELECTED, &index);
    if (!cur) return;
    int anchorIndex = -1;
    CRVThumbData* anchor = GetSelectedThumb(TD::SEL_START, &anchorIndex);
    // With Shift the move continues from the far end of the range, not from the focus, which stays
    // on the anchor.
    if (shift) {
        int endIndex = -1;
        if (CRVThumbData* end = GetSelectedThumb(TD::SEL_END, &endIndex)) {
            cur = end;
            index = endIndex;
        }
    }
    uint32_t next = TD::SEL_SELECTED | TD::SEL_POINTED | TD::SEL_START;
    bool moved = false;
    const int n = int(m_list->size());
    const int c = m_columns;
    switch (key) {
    case Qt::Key_Left:
        if (index > 0) {
            // A caret after the entry steps onto the entry itself, so the index stays.
            if (!cur->IsInsertedB()) --index;
            moved = true;
        } else if (!shift && !cur->IsInserted()) {
            moved = true;
            next = TD::SEL_INSERTED | TD::SEL_POINTED | TD::SEL_START;
        }
        break;
    case Qt::Key_Up:
        // Up keeps the column: with 4 columns 6 becomes 2, and 3 stays where it is.
        if (index >= c) {
            index -= c;
            moved = true;
        }
        break;
    case Qt::Key_Right:
        if (index + 1 < n) {
            if (!cur->IsInserted()) ++index;
            moved = true;
        } else if (!shift) {
            // At the last entry, a caret before it selects it, a selected one gets the caret
            // behind it, and a caret behind it stays.
            if (cur->IsInserted()) {
                moved = true;
            } else if (!cur->IsInsertedB()) {
                moved = true;
                next = TD::SEL_INSERTEDB | TD::SEL_POINTED | TD::SEL_START;
            }
        }
        break;
    case Qt::Key_Down:
        // Nothing directly below means no move, even if a shorter last row exists.
        if (index + c < n) {
            index += c;
            moved = true;
        }
        break;
    }
    if (!moved) return;
    m_list->UnSelectAll();
    CRVThumbData* e = m_list->at(index);
    if (shift && anchor) {
        SelectRangeThumbs(anchor, e, TD::SEL_SELECTED, index - anchorIndex);
        // Makes the anchor selected and focused again. When the range has shrunk to the anchor,
        // this also clears the end mark, so the next step starts from the focus.
        anchor->SetSelect(next);
    } else {
        e->SetSelect(next);
        ChangeSelThumb(e);
    }
    SchorollToPos(index);
}

// --- Cut and paste --------------------------------------------------------------------

CRVThumbData* CRVThumbnailCtrl::CanInsertedThumb(int* position, int* before) const {
    if (!m_list) return nullptr;
    int index = -1;
    // The anchor decides, then the focus, then the last selected entry.
    CRVThumbData* a = GetSelectedThumb(TD::SEL_START, &index);
    if (!a) a = GetSelectedThumb(TD::SEL_POINTED, &index);
    if (!a) a = GetSelectedTailThumb(TD::SEL_SELECTED, &index);
    if (!a) return nullptr;
    const int g = a->GetGroupID();
    // An insert must not split a group, so the place moves to the group's last member. With groups
    // 0, 7, 7, 7 index 2 becomes 3. A caret before the first member stays, as that gap is outside
    // the group.
    if (g != 0 && (!a->IsInserted() || (index > 0 && m_list->at(index - 1)->GetGroupID() == g))) {
        while (index + 1 < m_list->size() && m_list->at(index + 1)->GetGroupID() == g) ++index;
        a = m_list->at(index);
    }
    if (before) *before = a->IsInserted();
    if (position) *position = index;
    return a;
}

int CRVThumbnailCtrl::PasteThumbs(CRVThumbDataLst* source, int copy) {
    if (!source || source->isEmpty()) return 0;
    int position = -1, before = 0;
    if (!CanInsertedThumb(&position, &before)) return 0;
    int at = position + (before ? 0 : 1);
    for (CRVThumbData* s : *source) {
        CRVThumbData* e = s;
        // A copy gets its own request number and no selection, so its picture is requested apart
        // from the source's. Without copy the source's own pointers go into the list.
        if (copy) {
            e = GetNewContents();
            e->CopyContents(s);
        }
        m_list->insert(at++, e);
    }
    m_indexDirty = true;
    ResizeWnd();
    return 1;
}

int CRVThumbnailCtrl::CutThumbs(CRVThumbDataLst* destination, CRVPosMap* map) {
    if (!m_list) return 0;
    int index = -1;
    CRVThumbData* focused = GetPointedThumb(&index);
    if (focused && focused->IsSelected()) {
        CRVThumbData* heir = nullptr;
        // The focus must not leave the list with the cut. It goes to the nearest unselected entry
        // before it, or else after it; if there is none, nothing is cut and 0 is returned.
        for (int i = index; i >= 0 && !heir; --i)
            if (!m_list->at(i)->IsSelected()) heir = m_list->at(i);
        for (int i = index; i < m_list->size() && !heir; ++i)
            if (!m_list->at(i)->IsSelected()) heir = m_list->at(i);
        if (!heir) return 0;
        heir->Point(1);
        focused->Point(0);
    }
    // Only unlinks the entries; whoever reads destination then has to free them.
    m_list->CutSelectedThumbs(destination, map);
    m_indexDirty = true;
    ResizeWnd();
    return 1;
}
