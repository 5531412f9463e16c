// The omission check and manual output order: the highlights of what the selected text areas
// extract, and the order given by dragging the area pane's thumbnails.
#include <algorithm>

#include "gleaner/GleanerGeometry.h"
#include "corvane_view/CCorvaneView.h"
#include "corvane_view/CViewHost.h"
#include "corvane_view/ViewCommandIds.h"

using Tallowin::CGleanerArea;
using Tallowin::CGleanerPage;
using Tallowin::GleanerRect;

namespace CorvaneView {

namespace {

// Only the pointers change places, so the trackers stay where they are in their lists. Equal
// values keep the sequence they came in with, which for OrderedTrackers means text before images.
void StableSortByOrder(QList<CAreaTracker*>& trackers, int CGleanerArea::*field) {
    std::stable_sort(trackers.begin(), trackers.end(), [field](const CAreaTracker* a, const CAreaTracker* b) {
        return a->m_area.*field < b->m_area.*field;
    });
}

// The list sorted by output order (stably), ids 1, 2, … in that order.
void SortAndNumber(TrackerList& list) {
    // std::stable_sort needs random access iterators, which the list lacks, so the sort runs on
    // copies in a vector.
    std::vector<CAreaTracker> sorted(list.begin(), list.end());
    std::stable_sort(sorted.begin(), sorted.end(), [](const CAreaTracker& a, const CAreaTracker& b) {
        return a.m_area.output_order < b.m_area.output_order;
    });
    // Clearing destroys the trackers and the loop puts copies in their place. A pointer into the
    // list taken before this call is dangling afterwards, so callers have to drop theirs first.
    list.clear();
    int id = 1;
    for (CAreaTracker& tracker : sorted) {
        tracker.m_area.id = id++;
        list.push_back(tracker);
    }
}

} // namespace

bool CCorvaneView::IsOmissionCheckOn() const { return m_host.GetOptions().exp_text_emphasis != 0; }

// The option flag and the tool mode change together: switching on selects ToolOmissionCheck,
// switching off goes back to ToolSelect. The selection and copy buffer are emptied in both
// directions.
void CCorvaneView::ToggleOmissionCheck() {
    m_selection.clear();
    m_copyBuffer.clear();
    Tallowin::CGleanerOption& options = m_host.GetOptions();
    options.exp_text_emphasis = options.exp_text_emphasis ? 0 : 1;
    m_host.SetToolMode(options.exp_text_emphasis ? ToolOmissionCheck : ToolSelect);
    viewport()->setCursor(Qt::ArrowCursor);
    InvalidateView();
}

// Works from the difference between the snapshots of the last StoreAreaTrackers and the trackers
// as they are now, so it has to run before new snapshots are taken. With force, a range is
// repainted even if its rectangle is unchanged.
void CCorvaneView::RefreshOmissionHighlights(bool force) {
    if (!IsOmissionCheckOn()) return;
    ResetInvalidRegion();
    bool rangeMoved = false;
    auto ranges = [&](const QList<CGleanerArea>& snapshot, TrackerList& trackers) {
        if (snapshot.isEmpty()) return;
        rangeMoved = true;
        CGleanerArea before = snapshot.front();
        CGleanerArea now;
        // When the last range has been deleted, this stays a default-constructed area and the old
        // place is still repainted through the snapshot.
        if (!trackers.empty()) now = trackers.back().m_area;
        if (!(before.rect == now.rect) || force) {
            InvalidateArea(before);
            InvalidateArea(now);
        }
    };
    ranges(m_rangeSnapshot, m_rangeTrackers);
    ranges(m_excludeSnapshot, m_excludeTrackers);
    // A range that moved changes what every area extracts.
    if (rangeMoved) {
        for (CAreaTracker* tracker : m_selection) {
            InvalidateTracker(*tracker);
            tracker->m_area.char_boxes.clear();
        }
    }
    for (CAreaTracker& tracker : m_imageTrackers) {
        for (CGleanerArea& before : m_imageSnapshot) {
            // Snapshot and tracker are paired by id, and pairs with equal rectangles are passed
            // over. For a moved area both places are invalidated, the new one through the tracker
            // and the old one through the snapshot.
            if (before.id != tracker.m_area.id || before.rect == tracker.m_rect) continue;
            InvalidateTracker(tracker);
            InvalidateArea(before);
        }
    }
    for (CAreaTracker& tracker : m_textTrackers) {
        for (CGleanerArea& before : m_textSnapshot) {
            if (before.id != tracker.m_area.id || before.rect == tracker.m_rect) continue;
            auto selected = std::find_if(m_selection.begin(), m_selection.end(), [&](const CAreaTracker* t) {
                return t->m_area.id == tracker.m_area.id;
            });
            if (selected != m_selection.end()) {
                InvalidateTracker(**selected);
                (*selected)->m_area.char_boxes.clear();
            }
            InvalidateTracker(tracker);
            InvalidateArea(before);
        }
    }
    RepaintInvalidRegion();
}

// The pointers lead into the tracker lists themselves, so writing through them changes the view's
// areas. They last until the lists are rebuilt, as RenumberIdsByOutputOrder does. Text comes
// before images, which decides ties in the stable sorts.
QList<CAreaTracker*> CCorvaneView::OrderedTrackers() {
    QList<CAreaTracker*> trackers;
    for (CAreaTracker& tracker : m_textTrackers) trackers.append(&tracker);
    for (CAreaTracker& tracker : m_imageTrackers) trackers.append(&tracker);
    return trackers;
}

// Text and image ids both start at 1, so text area 1 and image area 1 can exist together and the
// rectangle tells them apart. The result is null when the area has moved or gone since the record
// was made.
CAreaTracker* CCorvaneView::FindOrderedTracker(int id, const GleanerRect& rect) {
    for (CAreaTracker* tracker : OrderedTrackers())
        if (tracker->m_area.id == id && tracker->m_rect == rect) return tracker;
    return nullptr;
}

// Ids are counted separately for each list while output_order stays as it was. Text areas with
// orders 3 and 1 and an image with order 2 become text ids 2 and 1 and image id 1. The selection
// goes first because its pointers would not survive SortAndNumber.
void CCorvaneView::RenumberIdsByOutputOrder() {
    m_selection.clear();
    SortAndNumber(m_textTrackers);
    SortAndNumber(m_imageTrackers);
    // The page's text and image lists are rewritten directly here. No undo step is made and the
    // snapshots are left alone; that is the work of StoreAreaTrackers.
    CGleanerPage& page = m_host.GetCurrentPage();
    page.text_areas.clear();
    for (CAreaTracker& tracker : m_textTrackers) {
        tracker.m_area.rect = tracker.m_rect;
        page.text_areas.append(tracker.m_area);
    }
    page.image_areas.clear();
    for (CAreaTracker& tracker : m_imageTrackers) {
        tracker.m_area.rect = tracker.m_rect;
        page.image_areas.append(tracker.m_area);
    }
}

// Works as a toggle: the first call enters manual ordering and the next one leaves it.
void CCorvaneView::OnOutputOrderManual() {
    if (!HasPages()) return;
    // Switched off before anything is stored, so that RefreshOmissionHighlights returns at once
    // inside the StoreAreaTrackers calls below.
    m_host.GetOptions().exp_text_emphasis = 0;
    m_selection.clear();
    m_copyBuffer.clear();
    if (!IsManualOrder()) {
        // The extract and exclude rectangles are read from the page, so the trackers have to be
        // written to it first.
        StoreAreaTrackers(false);
        m_host.SetToolMode(ToolManualOrder);
        const CGleanerPage& page = m_host.GetCurrentPage();
        const GleanerRect range = Tallowin::PageExtractRect(page);
        const GleanerRect exclusion = Tallowin::PageExcludeRect(page);
        QList<CAreaTracker*> inside, outside;
        for (CAreaTracker* tracker : OrderedTrackers()) {
            // Remembers the order at entry; the leaving branch sorts by it to place areas that
            // have no order by then.
            tracker->m_area.prev_output_order = tracker->m_area.output_order;
            (Tallowin::TakesPartInOutput(tracker->m_area.rect, range, exclusion) ? inside : outside).append(tracker);
        }
        // Areas that take no part in the output follow all those that do.
        if (!outside.isEmpty()) {
            // Each group keeps its own relative order. If the area with order 1 lies outside and
            // those with 2 and 3 inside, the inside ones become 1 and 2 and the outside one 3.
            StableSortByOrder(inside, &CGleanerArea::output_order);
            StableSortByOrder(outside, &CGleanerArea::output_order);
            int order = 1;
            for (CAreaTracker* tracker : inside + outside) {
                tracker->m_area.output_order = order;
                tracker->m_area.prev_output_order = order;
                ++order;
            }
            // The pointers in inside and outside are dangling after this call, so it comes last.
            RenumberIdsByOutputOrder();
        }
        // The pane is filled from the page as it now stands; its worker gets copies.
        m_host.ShowSortThumbnails(true);
        emit manualOrderChanged(true);
    } else {
        // Every change made in this mode was stored as its own undo step already; leaving only
        // numbers the ids, so that one undo takes back the last reordering, not a renumbering.
        StoreAreaTrackers(false);
        m_host.SetToolMode(ToolSelect);
        // The worker stops (and the marks go) before the page's lists are rewritten.
        m_host.ShowSortThumbnails(false);
        m_sortMarks.clear();
        QList<CAreaTracker*> trackers = OrderedTrackers();
        // Areas whose order is -1 are numbered after the highest order in use, in their sequence
        // from entry. Orders 2, -1, 1, -1 become 2, 3, 1, 4; if all are -1, numbering starts at 1.
        StableSortByOrder(trackers, &CGleanerArea::prev_output_order);
        int highest = 0;
        for (const CAreaTracker* tracker : trackers) highest = std::max(highest, tracker->m_area.output_order);
        for (CAreaTracker* tracker : trackers)
            if (tracker->m_area.output_order == -1) tracker->m_area.output_order = ++highest;
        RenumberIdsByOutputOrder();
        emit manualOrderChanged(false);
    }
    viewport()->setCursor(Qt::ArrowCursor);
    InvalidateView();
}

// Does nothing outside manual ordering, so the toggle can only leave the mode here. The store that
// follows renews the snapshots with the ids just given.
void CCorvaneView::EndManualOrder() {
    if (!IsManualOrder()) return;
    OnOutputOrderManual();
    StoreAreaTrackers(false);
}

// Records name an area by id and rectangle, not by pointer, so each is looked up again here. A
// record without a matching tracker is skipped and uses up no mark number.
void CCorvaneView::MarkSortSelection(const QList<CSortMarkRecord>& records) {
    m_selection.clear();
    m_sortMarks.clear();
    ResetInvalidRegion();
    for (const CSortMarkRecord& record : records) {
        if (!record.selected) continue;
        CAreaTracker* tracker = FindOrderedTracker(record.id, record.rect);
        if (!tracker) continue;
        m_selection.append(tracker);
        CGleanerArea mark;
        mark.rect = tracker->m_rect;
        mark.area_type = Tallowin::GleanerAreaThumb;
        mark.id = int(m_sortMarks.size()) + 1;
        m_sortMarks.emplace_back(mark);
        InvalidateTracker(*tracker);
    }
    // Marking changes no area: no undo step.
    StoreAreaTrackers(false);
    RepaintInvalidRegion();
}

// Positions count from 0 and output orders from 1, so position 0 gives order 1. The new orders go
// to the trackers alone at first; the page still holds the old ones when StoreAreaTrackers saves
// it for undo.
void CCorvaneView::ApplySortOrder(const QList<CSortOrderRecord>& records) {
    ResetInvalidRegion();
    bool changed = false;
    for (const CSortOrderRecord& record : records) {
        CAreaTracker* tracker = FindOrderedTracker(record.id, record.rect);
        if (!tracker || tracker->m_area.output_order == record.position + 1) continue;
        // Id and rectangle stay untouched, so the remaining records still find their trackers.
        tracker->m_area.output_order = record.position + 1;
        InvalidateTracker(*tracker);
        changed = true;
    }
    m_selection.clear();
    // One undo step for the whole drop; a drop that changes nothing makes none.
    if (changed) StoreAreaTrackers(true);
    RepaintInvalidRegion();
}

void CCorvaneView::ResetSortMarks() {
    ClearSortMarks();
    StoreAreaTrackers(false);
    // ClearSortMarks repaints only if there were marks; this call repaints in either case.
    InvalidateView();
}

void CCorvaneView::ClearSortMarks() {
    if (m_sortMarks.empty()) return;
    m_sortMarks.clear();
    InvalidateView();
}

void CCorvaneView::DeleteSortSelection() {
    m_sortMarks.clear();
    if (m_selection.isEmpty()) return;
    // Stores before deleting, so that the undo step holds the page with the areas still on it. The
    // second store, after the deletion, writes the shortened lists without another step.
    StoreAreaTrackers(true);
    for (int type : {int(Tallowin::GleanerAreaNormal), int(Tallowin::GleanerAreaImage), int(Tallowin::GleanerAreaBreak),
                     int(Tallowin::GleanerAreaBorder), int(Tallowin::GleanerAreaExclude)})
        DeleteSelectedAreas(type);
    m_selection.clear();
    StoreAreaTrackers(false);
    InvalidateView();
    // Leaving and entering again fills the pane anew.
    OnOutputOrderManual();
    OnOutputOrderManual();
}

} // namespace CorvaneView
