// Editing operations the view's handlers share: selection by point, rectangle or type, handle
// cursors, table dividers, paragraph-break markers, retyping, command states, the clipboard.
#include <algorithm>
#include <cmath>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>

#include "brasken_common/CRVCommon.h"
#include "gleaner/GleanerGeometry.h"
#include "corvane_view/CCorvaneView.h"
#include "corvane_view/CViewHost.h"
#include "corvane_view/ViewCommandIds.h"

using Tallowin::CGleanerArea;
using Tallowin::GleanerRect;
using Tallowin::RoundHalfUp;

namespace CorvaneView {

namespace {

// Picks areas on the displayed page and changes them. Methods that take an area type walk one
// tracker list, and m_selection holds pointers to trackers in those lists, not copies, so an edit
// made through the selection reaches the listed tracker itself. Edits that renumber or retype
// areas end in StoreAreaTrackers, while divider and break-marker changes leave that call to the
// mouse handlers. The command-state methods read the same selection and tool mode without changing
// them, and the clipboard helpers stand apart, using only the application clipboard.
bool IsImageType(int type) { return type == Tallowin::GleanerAreaImage; }

bool RectsIntersect(const GleanerRect& a, const GleanerRect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

} // namespace

void CCorvaneView::SelectOnly(CAreaTracker* tracker) {
    m_selection.clear();
    if (tracker) m_selection.append(tracker);
}

// Appends without clearing, so several types can be gathered by calling this once per type. The
// caller empties m_selection first, otherwise trackers already selected would be listed twice.
void CCorvaneView::SelectAllOfType(int areaType) {
    for (CAreaTracker& tracker : GetTrackerList(areaType)) m_selection.append(&tracker);
}

// Takes only areas lying wholly inside the rectangle, with touching edges counted as inside; an
// area that is merely crossed stays out. Like SelectAllOfType it adds to the selection and clears
// nothing. The rectangle must be in the same page coordinates as m_rect.
void CCorvaneView::SelectInsideRect(int areaType, const GleanerRect& rect) {
    for (CAreaTracker& tracker : GetTrackerList(areaType)) {
        const GleanerRect& r = tracker.m_rect;
        if (r.left >= rect.left && r.top >= rect.top && r.right <= rect.right && r.bottom <= rect.bottom)
            m_selection.append(&tracker);
    }
}

// Hit-tests one list at a client point. Without Ctrl each hit replaces the selection, so among
// overlapping areas the last in the list wins. With Ctrl the area is added and may be renumbered
// to follow those already selected. Returns true if anything was hit.
bool CCorvaneView::SelectAtPoint(int areaType, Qt::KeyboardModifiers modifiers, QPoint client) {
    TrackerList& list = GetTrackerList(areaType);
    const CViewTransform t = Transform();
    bool hit = false;
    for (CAreaTracker& tracker : list) {
        const bool sole = GetSelectedArea() && CAreaTracker::IsSameArea(GetSelectedArea()->m_area, tracker.m_area);
        if (tracker.HitTestArea(client, t, sole) == HitNothing) continue;
        hit = true;
        if (modifiers & Qt::ControlModifier) {
            bool consecutive = true;
            // Looks at the ids before the clicked area is appended; one gap in a longer selection
            // turns renumbering off, and the area is then only added.
            if (m_selection.size() > 2) {
                for (int i = 1; i < m_selection.size(); ++i)
                    if (m_selection[i]->m_area.id != m_selection[i - 1]->m_area.id + 1) consecutive = false;
            }
            m_selection.append(&tracker);
            if (consecutive) {
                // The clicked area gets the number after the run. With ids 2 and 3 selected in a
                // list of five, a Ctrl-click on 5 gives first 2, n 3 and wanted 4; the old 4
                // becomes 5.
                const int first = m_selection.front()->m_area.id;
                const int n = int(m_selection.size());
                // Ids run up to the list size, so a run that would end beyond it leaves the
                // numbers alone.
                if (first + n - 1 <= int(list.size())) {
                    // The ids stay unique: the area that had the number takes the clicked one's.
                    const int wanted = first + n - 1;
                    const int old = tracker.m_area.id;
                    if (old != wanted) {
                        for (CAreaTracker& other : list)
                            if (&other != &tracker && other.m_area.id == wanted) other.m_area.id = old;
                        tracker.m_area.id = wanted;
                        SortTrackersById(list);
                    }
                    InvalidateArea(m_selection.front()->m_area);
                    StoreAreaTrackers(true);
                }
            }
        } else {
            SelectOnly(&tracker);
        }
        // Arms a move at once, so the press that selects an area can go straight on into dragging
        // it.
        m_bMoving = true;
        m_nFocusedId = tracker.m_area.id;
        InvalidateTracker(tracker);
    }
    return hit;
}

// Sets the cursor for what lies under the pointer and reports whether it did, so the caller can
// fall back to the tool's own cursor. Where areas overlap, the last one hit decides.
bool CCorvaneView::SetHandleCursor(int areaType, QPoint client) {
    const CViewTransform t = Transform();
    bool set = false;
    for (CAreaTracker& tracker : GetTrackerList(areaType)) {
        const bool sole = GetSelectedArea() == &tracker;
        int code = tracker.HitTestArea(client, t, sole);
        if (code == HitNothing) continue;
        // Break markers cannot be resized by the mouse, so even over an edge they show the move
        // cursor.
        if (tracker.m_area.area_type == Tallowin::GleanerAreaBreak) code = HitMiddle;
        viewport()->setCursor(CAreaTracker::CursorForHit(code));
        set = true;
    }
    return set;
}

// Turns a display position into an offset from the area's edge in page pixels. With position 300,
// scroll 100, scale 2, edge 150 and page offset 20 it stores 400 / 2 - 170 = 30.
void CCorvaneView::AddTableDivider(QList<float>& dividers, int edge, int pageOffset, float position, float scroll) {
    const double s = GetDisplayScale();
    dividers.append(float(RoundHalfUp((double(position) + double(scroll)) / s) - (edge + pageOffset)));
    std::sort(dividers.begin(), dividers.end());
}

// Moves the divider line on screen and, when draw is false and commit is true, writes the new
// position to the table. The delta runs from the original press point, so m_ptPress must stay
// unchanged for the whole drag.
void CCorvaneView::TrackTableDivider(QPoint client, bool draw, bool commit) {
    if (!m_pDividerTracker) return;
    CGleanerArea& area = m_pDividerTracker->m_area;
    const bool column = area.hit_part == DividerColumn;
    // Both indexes share one integer, column in the low 16 bits and row in the high 16: 0x00020001
    // means column 1 or row 2. The cast to unsigned keeps the shift free of sign bits.
    const int index = column ? (area.hit_divider & 0xFFFF) : ((unsigned(area.hit_divider) >> 16) & 0xFFFF);
    QList<float>& list = column ? area.table.x : area.table.y;
    if (index < 0 || index >= list.size()) return;
    const double s = GetDisplayScale();
    const QPoint delta = client - m_ptPress;
    const GleanerRect& r = m_rcDividerDrag;
    QLine line;
    if (column) {
        const int x = std::clamp(RoundHalfUp(list[index] * s) + r.left + delta.x(), r.left, std::max(r.left, r.right));
        line = QLine(x, r.top, x, r.bottom);
    } else {
        const int y = std::clamp(RoundHalfUp(list[index] * s) + r.top + delta.y(), r.top, std::max(r.top, r.bottom));
        line = QLine(r.left, y, r.right, y);
    }
    // Must be taken before m_rcDividerLine is overwritten, since the old line needs repainting as
    // well as the new one.
    QRect dirty = QRect(m_rcDividerLine.p1(), m_rcDividerLine.p2()).normalized().adjusted(-2, -2, 2, 2);
    if (draw) {
        m_bDividerLineShown = true;
    } else {
        m_bDividerLineShown = false;
        if (commit) {
            float& d = list[index];
            // Screen pixels become whole page pixels, cut toward zero: 25 pixels at scale 2 move
            // the divider by 12.
            d += float(std::trunc((column ? delta.x() : delta.y()) / s));
            const float margin = TrackerMargin();
            const int extent = column ? area.rect.Width() : area.rect.Height();
            int lo, hi;
            // Keeps the divider a margin away from both edges: extent 100 with margin 5 allows 5
            // to 95. A table too narrow for two margins gets its middle, so lo never exceeds hi.
            if (float(extent) > 2.0f * margin) {
                lo = int(margin);
                hi = int(float(extent) - margin);
            } else {
                lo = hi = extent / 2;
            }
            if (d < float(lo)) d = float(lo);
            if (d > float(hi)) d = float(hi);
            // A divider dragged past its neighbour changes places with it, so index may no longer
            // name the same divider after this line.
            std::sort(list.begin(), list.end());
            area.char_boxes.clear();
        }
    }
    m_rcDividerLine = line;
    dirty |= QRect(line.p1(), line.p2()).normalized().adjusted(-2, -2, 2, 2);
    viewport()->update(dirty);
}

// Moves a break marker onto a nearby text box, or resets it to a small square at its top-left
// corner when none is found. During a reload it only repaints, leaving position and is_break as
// they were.
void CCorvaneView::SnapBreakMarker(CAreaTracker& tracker) {
    if (tracker.m_area.area_type != Tallowin::GleanerAreaBreak) return;
    if (m_bReloading) {
        InvalidateTracker(tracker);
        return;
    }
    const double s = GetDisplayScale();
    const float m = float(CRVCommon::pt2Disp(3.0f, float(m_host.GetOptions().text_dpi)) * s * 3.0 / s);
    const int w8 = tracker.m_rect.Width() / 8;
    const int h8 = tracker.m_rect.Height() / 8;
    const Tallowin::CGleanerPage& page = m_host.GetCurrentPage();
    CGleanerArea& area = tracker.m_area;
    bool found = false;
    // Searches from the centre outward. For a marker 80 wide the first pass has left and right
    // both at 40, the next spans 30 to 50 and the last 10 to 70, so text nearer the middle is
    // preferred.
    for (int k = 4; k >= 1 && !found; --k) {
        GleanerRect q = tracker.m_rect;
        q.left += k * w8;
        q.right -= k * w8;
        q.top += k * h8;
        q.bottom -= k * h8;
        QString text;
        QList<GleanerRect> boxes;
        m_host.ExtractAreaText(area.GetTextPoint(m_host.GetOptions()), area.same_text_omit_ratio, area.text_overlap_ratio,
                               area.text_exclude_ratio, area.text_ocr, q, text, boxes);
        for (const GleanerRect& box : boxes) {
            // Gives the box the same scaling and page offset as PlaceBreakMarker gives its square;
            // only then can it be compared with q.
            GleanerRect b = ScaleRect(box, 1.0, s);
            b.OffsetRect(-page.page_offset_x, -page.page_offset_y);
            if (!RectsIntersect(b, q)) continue;
            InvalidateTracker(tracker);
            tracker.m_rect = b;
            InvalidateTracker(tracker);
            found = true;
            break;
        }
    }
    area.is_break = found ? 1 : 0;
    if (!found) {
        tracker.m_rect.right = tracker.m_rect.left + int(m);
        tracker.m_rect.bottom = tracker.m_rect.top + int(m);
        area.rect = tracker.m_rect;
        InvalidateTracker(tracker);
    }
}

// Besides the selection, this drops the copied areas and resets an option held by the host, so
// switching tools loses all three.
void CCorvaneView::EmptyEditingState() {
    m_host.GetOptions().exp_text_emphasis = 0;
    m_selection.clear();
    m_copyBuffer.clear();
}

void CCorvaneView::SetHeadingTool(int toolMode) { SetToolCommand(toolMode, true); }

void CCorvaneView::SetToolCommand(int mode, bool toggle) {
    EmptyEditingState();
    // With toggle set, choosing the tool already in use returns to ToolSelect. The mode is read
    // back below so that the cursor matches what the host now reports.
    m_host.SetToolMode(toggle && ToolMode() == mode ? ToolSelect : mode);
    const int now = ToolMode();
    viewport()->setCursor(now == ToolHand ? Qt::OpenHandCursor : now == ToolZoom ? Qt::CrossCursor
                                                                                 : Qt::ArrowCursor);
    InvalidateView();
}

// Areas that are not text are skipped, so a mixed selection is fine. Trackers stay in their
// present list, and one store after the loop covers them all.
void CCorvaneView::RetypeSelectedTextAreas(int areaType, int table) {
    for (CAreaTracker* tracker : m_selection) {
        if (!Tallowin::IsTextAreaType(tracker->m_area.area_type)) continue;
        tracker->m_area.area_type = areaType;
        tracker->m_area.is_table = table;
    }
    StoreAreaTrackers(true);
    InvalidateView();
}

CommandState CCorvaneView::UpdateToolCommandUI(int toolMode) const {
    return {HasPages() && !IsManualOrder(), ToolMode() == toolMode};
}

CommandState CCorvaneView::UpdateSelectionCommandUI() const {
    // One text area is enough, because RetypeSelectedTextAreas passes over the rest.
    const bool text = std::any_of(m_selection.begin(), m_selection.end(),
                                  [](const CAreaTracker* t) { return Tallowin::IsTextAreaType(t->m_area.area_type); });
    return {text && !IsManualOrder(), false};
}

CommandState CCorvaneView::UpdateImageFormatCommandUI(int imageType) const {
    // Exactly one image must be selected, though other kinds may be selected with it. This also
    // guarantees that the find_if below finds something to dereference.
    if (SelectedCount(IsImageType) != 1) return {};
    const CAreaTracker* selected = *std::find_if(m_selection.begin(), m_selection.end(), [](const CAreaTracker* t) {
        return IsImageType(t->m_area.area_type);
    });
    bool checked = false;
    for (const CAreaTracker& tracker : m_imageTrackers)
        if (tracker.m_area.id == selected->m_area.id) {
            checked = tracker.m_area.image_type == imageType;
            break;
        }
    return {!IsManualOrder(), checked};
}

int CCorvaneView::SelectedCount(bool (*test)(int)) const {
    return int(std::count_if(m_selection.begin(), m_selection.end(),
                             [test](const CAreaTracker* t) { return test(t->m_area.area_type); }));
}

bool CCorvaneView::EmptyClipboardData() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) return false;
    clipboard->clear();
    return true;
}

bool CCorvaneView::CopyTextToClipboard(const QString& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) return false;
    clipboard->setText(text);
    return true;
}

bool CCorvaneView::CopyImageFileToClipboard(const QString& path) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) return false;
    // Loaded before the clipboard is touched, so an unreadable file returns false and leaves the
    // present contents in place.
    const QImage image(path);
    if (image.isNull()) return false;
    clipboard->setImage(image);
    return true;
}

} // namespace CorvaneView
