// The view's tracker lists: built from the current page, written back with an undo step,
// selection queries, deletion and renumbering.
#include <algorithm>

#include "brasken_common/CRVCommon.h"
#include "corvane_view/CCorvaneView.h"
#include "corvane_view/CViewHost.h"
#include "corvane_view/ViewCommandIds.h"

using Tallowin::CGleanerArea;
using Tallowin::CGleanerPage;
using Tallowin::GleanerRect;

namespace CorvaneView {

// Returns the member list itself, so erasing from the result removes the view's own trackers.
// Types without a case of their own, GleanerAreaNormal among them, go to the text list.
TrackerList& CCorvaneView::GetTrackerList(int areaType) {
    switch (areaType) {
    case Tallowin::GleanerAreaImage: return m_imageTrackers;
    case Tallowin::GleanerAreaBorder: return m_rangeTrackers;
    case Tallowin::GleanerAreaExclude: return m_excludeTrackers;
    case Tallowin::GleanerAreaBreak: return m_breakTrackers;
    case Tallowin::GleanerAreaThumb: return m_sortMarks;
    default: return m_textTrackers;
    }
}

void CCorvaneView::BuildAreaTrackers() {
    if (!HasPages()) return;
    const CGleanerPage& page = m_host.GetCurrentPage();
    auto fill = [](TrackerList& list, const QList<CGleanerArea>& areas) {
        list.clear();
        for (const CGleanerArea& area : areas) list.emplace_back(area);
    };
    // Filling the lists destroys the old trackers, so the selection's pointers have to go first.
    m_selection.clear();
    fill(m_textTrackers, page.text_areas);
    fill(m_imageTrackers, page.image_areas);
    ResetInvalidRegion();
    m_breakTrackers.clear();
    // Breaks don't go through fill because each one is snapped as soon as it stands in the list.
    for (const CGleanerArea& area : page.break_areas) {
        m_breakTrackers.emplace_back(area);
        SnapBreakMarker(m_breakTrackers.back());
    }
    RepaintInvalidRegion();
    fill(m_rangeTrackers, page.range_areas);
    fill(m_excludeTrackers, page.exclude_areas);
}

// Turns the minimum track size from screen pixels into points and then into units at text_dpi. At
// 96 dpi, 8 pixels would be 6 points. A screen dpi of 0 counts as 1, which avoids a division by
// zero.
float CCorvaneView::TrackerMargin() const {
    const float points = float(CAreaTracker::minTrackSize) * 72.0f / float(std::max(1, m_host.GetScreenDpi()));
    return CRVCommon::pt2Disp(points, float(m_host.GetOptions().text_dpi));
}

// While an area is edited, m_rect holds its current rectangle and m_area.rect the one last stored.
// This call makes the two equal, writes the page's lists from the trackers and renews the
// snapshots. The page is marked as modified even when no undo step is asked for.
void CCorvaneView::StoreAreaTrackers(bool recordUndo) {
    if (!HasPages()) return;
    CGleanerPage& page = m_host.GetCurrentPage();
    // The page has to be saved before its lists are cleared below. If no undo record is available,
    // storing goes on without one.
    if (recordUndo) {
        if (Tallowin::CDataDiff* diff = m_host.AddUndoRecord())
            diff->SavePageBefore(m_host.GetCurrentPageIndex(), page);
    }
    const float margin = TrackerMargin();
    page.text_areas.clear();
    for (CAreaTracker& tracker : m_textTrackers) {
        // Has to be compared before m_area.rect is overwritten below. Character boxes found for
        // the old rectangle don't fit the new one, and table dividers may now lie beyond its
        // edges.
        if (!(tracker.m_rect == tracker.m_area.rect)) {
            tracker.m_area.char_boxes.clear();
            if (tracker.m_area.is_table) ClampTableDividers(tracker.m_area, tracker.m_rect, margin, margin);
        }
        tracker.m_area.rect = tracker.m_rect;
        page.text_areas.append(tracker.m_area);
    }
    auto store = [](TrackerList& trackers, QList<CGleanerArea>& areas) {
        areas.clear();
        for (CAreaTracker& tracker : trackers) {
            tracker.m_area.rect = tracker.m_rect;
            areas.append(tracker.m_area);
        }
    };
    store(m_imageTrackers, page.image_areas);
    store(m_breakTrackers, page.break_areas);
    store(m_rangeTrackers, page.range_areas);
    store(m_excludeTrackers, page.exclude_areas);
    // Compares with the snapshots of the last store, so before they are taken anew.
    RefreshOmissionHighlights(false);
    if (m_host.GetOptions().exp_text_emphasis) InvalidateView();
    // By now m_area.rect equals m_rect, so the snapshots hold the stored rectangles. Breaks get no
    // snapshot because RefreshOmissionHighlights doesn't compare them.
    auto snapshot = [](const TrackerList& trackers, QList<CGleanerArea>& areas) {
        areas.clear();
        for (const CAreaTracker& tracker : trackers) areas.append(tracker.m_area);
    };
    snapshot(m_textTrackers, m_textSnapshot);
    snapshot(m_imageTrackers, m_imageSnapshot);
    snapshot(m_rangeTrackers, m_rangeSnapshot);
    snapshot(m_excludeTrackers, m_excludeSnapshot);
    m_host.SetModified(true);
}

// Empties the view's side only and leaves the page's lists alone. The divider and resize pointers
// lead into these lists, so they are reset along with them.
void CCorvaneView::ClearAreaTrackers() {
    m_textTrackers.clear();
    m_imageTrackers.clear();
    m_breakTrackers.clear();
    m_rangeTrackers.clear();
    m_excludeTrackers.clear();
    m_selection.clear();
    m_pDividerTracker = nullptr;
    m_pResizeTracker = nullptr;
    m_host.SetModified(false);
}

// Dividers are measured from the area's own left and top edge, not from the page, so the limits
// come from width and height alone. With width 200 and margin 10 the limits are 10 and 190: a
// divider at 195 moves to 190 and one at 4 to 10.
void CCorvaneView::ClampTableDividers(CGleanerArea& area, const GleanerRect& rect, float marginX, float marginY) {
    auto bounds = [](int extent, float margin) {
        if (float(extent) > 2.0f * margin) return std::pair<int, int>(int(margin), int(float(extent) - margin));
        // With no room for two margins, both limits fall on the middle and all dividers meet
        // there: width 15 with margin 10 puts them at 7.
        return std::pair<int, int>(extent / 2, extent / 2);
    };
    auto clamp = [](QList<float>& dividers, std::pair<int, int> b) {
        for (float& d : dividers) {
            if (d < float(b.first)) d = float(b.first);
            if (d > float(b.second)) d = float(b.second);
        }
    };
    clamp(area.table.x, bounds(rect.Width(), marginX));
    clamp(area.table.y, bounds(rect.Height(), marginY));
}

void CCorvaneView::InvalidateAllAreas() {
    ResetInvalidRegion();
    auto withLabels = [this](TrackerList& list) {
        for (CAreaTracker& tracker : list) {
            InvalidateAreaRect(tracker.m_rect);
            // A label larger than its area sticks out to the right or below, so its own rectangle,
            // from the same top left corner, is invalidated too.
            if (tracker.m_rect.Width() < tracker.m_sizeLabel.width() ||
                tracker.m_rect.Height() < tracker.m_sizeLabel.height())
                InvalidateAreaRect(GleanerRect(tracker.m_rect.left, tracker.m_rect.top,
                                               tracker.m_rect.left + tracker.m_sizeLabel.width(),
                                               tracker.m_rect.top + tracker.m_sizeLabel.height()));
        }
    };
    withLabels(m_textTrackers);
    withLabels(m_imageTrackers);
    for (CAreaTracker& tracker : m_breakTrackers) SnapBreakMarker(tracker);
    for (CAreaTracker& tracker : m_rangeTrackers) InvalidateAreaRect(tracker.m_rect);
    for (CAreaTracker& tracker : m_excludeTrackers) InvalidateAreaRect(tracker.m_rect);
    RepaintInvalidRegion();
    // Has to follow the repaint above, because it starts by resetting the invalid region and would
    // discard what was collected.
    RefreshOmissionHighlights(true);
    if (m_host.GetOptions().exp_text_emphasis) InvalidateView();
}

// Null stands both for an empty selection and for one of several areas.
CAreaTracker* CCorvaneView::GetSelectedArea() const { return m_selection.size() == 1 ? m_selection.front() : nullptr; }

int CCorvaneView::CountTextAndImageAreas() const { return int(m_textTrackers.size() + m_imageTrackers.size()); }

// One count runs through both lists by list position, whatever the orders were before: three text
// areas get 1 to 3 and two images then 4 and 5.
void CCorvaneView::RenumberOutputOrder() {
    int order = 1;
    for (CAreaTracker& tracker : m_textTrackers) tracker.m_area.output_order = order++;
    for (CAreaTracker& tracker : m_imageTrackers) tracker.m_area.output_order = order++;
}

// Expects the ids to be 1 up to the list's size, each used once; a tracker with an id outside that
// range is not carried over into the result.
void CCorvaneView::SortTrackersById(TrackerList& list) {
    TrackerList sorted;
    const int size = int(list.size());
    for (int id = 1; id <= size; ++id) {
        auto it = std::find_if(list.begin(), list.end(), [id](const CAreaTracker& t) { return t.m_area.id == id; });
        // Splicing moves the node without copying the tracker, so pointers to it stay valid,
        // unlike in SortAndNumber.
        if (it != list.end()) sorted.splice(sorted.end(), list, it);
    }
    list.swap(sorted);
}

// Changes the trackers only. Writing the page and recording undo are left to the caller, which has
// to store once before and once after, as DeleteSortSelection does.
void CCorvaneView::DeleteSelectedAreas(int areaType) {
    TrackerList& list = GetTrackerList(areaType);
    for (auto it = list.begin(); it != list.end();) {
        CAreaTracker* tracker = &*it;
        if (m_selection.contains(tracker)) {
            // Pointers to the tracker have to be dropped before erase destroys it.
            if (m_pDividerTracker == tracker) m_pDividerTracker = nullptr;
            if (m_pResizeTracker == tracker) m_pResizeTracker = nullptr;
            // The selection never keeps a pointer to a removed tracker.
            m_selection.removeAll(tracker);
            it = list.erase(it);
        } else {
            ++it;
        }
    }
    // Closes the gaps in the ids: after deleting 2 from 1, 2, 3, the remaining areas are 1 and 2.
    int id = 1;
    for (CAreaTracker& tracker : list) tracker.m_area.id = id++;
    SortTrackersById(list);
    // Text and image areas share one output order, so a deletion from either list renumbers both.
    // Orders 1, 3, 4 become 1, 2, 3. The other types have no part in it.
    if (Tallowin::IsTextAreaType(areaType) || areaType == Tallowin::GleanerAreaImage) {
        QList<CAreaTracker*> ordered;
        for (CAreaTracker& tracker : m_textTrackers) ordered.append(&tracker);
        for (CAreaTracker& tracker : m_imageTrackers) ordered.append(&tracker);
        std::stable_sort(ordered.begin(), ordered.end(), [](const CAreaTracker* a, const CAreaTracker* b) {
            return a->m_area.output_order < b->m_area.output_order;
        });
        int order = 1;
        for (CAreaTracker* tracker : ordered) tracker->m_area.output_order = order++;
    }
}

} // namespace CorvaneView
