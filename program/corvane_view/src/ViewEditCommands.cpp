// The commands that change areas or the view state: delete, copy, cut, paste, select all, undo
// and redo, the view history, merge, renumber, table dividers and settings, properties, the
// text check and the automatic output order.
#include <algorithm>
#include <map>
#include <vector>

#include <QFile>

#include "corvane_recognition/CFrameRect.h"
#include "corvane_recognition/CSectionProcessing.h"
#include "gleaner/GleanerGeometry.h"
#include "corvane_view/CCorvaneView.h"
#include "corvane_view/CViewHost.h"
#include "corvane_view/ViewCommandIds.h"

using Tallowin::CGleanerArea;
using Tallowin::GleanerRect;

namespace CorvaneView {

namespace {

// One type for each tracker list; headings have no entry of their own.
constexpr int listTypes[] = {Tallowin::GleanerAreaNormal, Tallowin::GleanerAreaImage, Tallowin::GleanerAreaBreak,
                             Tallowin::GleanerAreaBorder, Tallowin::GleanerAreaExclude};

// Compares half-open extents, so rectangles that merely touch do not intersect: a strip over x =
// 10 and 11 misses a probe that starts at 12.
bool Intersects(const QRect& a, const QRect& b) {
    return a.left() < b.left() + b.width() && b.left() < a.left() + a.width() && a.top() < b.top() + b.height() &&
           b.top() < a.top() + a.height();
}

} // namespace

// Looks in the selection alone, so a focused id left over from an earlier click gives null once
// that area is no longer selected. Callers must handle null.
CAreaTracker* CCorvaneView::FocusedTracker() const {
    for (CAreaTracker* tracker : m_selection)
        if (tracker->m_area.id == m_nFocusedId) return tracker;
    return nullptr;
}

void CCorvaneView::OnEditClear() {
    StoreAreaTrackers(true);
    for (int type : listTypes) DeleteSelectedAreas(type);
    // The selection holds pointers into the tracker lists, so it is emptied along with the
    // deletion and before anything else uses it.
    m_selection.clear();
    StoreAreaTrackers(false);
    InvalidateView();
}

// Fills two places: m_copyBuffer takes a copy of every selected tracker for pasting in the view,
// while the system clipboard gets the focused area alone, as text or as a picture. With no focused
// area, or with a break or a range in focus, the clipboard stays empty.
void CCorvaneView::OnEditCopy() {
    m_copyBuffer.clear();
    for (const CAreaTracker* tracker : m_selection) m_copyBuffer.push_back(CAreaTracker(*tracker));
    EmptyClipboardData();
    if (CAreaTracker* focused = FocusedTracker()) {
        const CGleanerArea& area = focused->m_area;
        if (Tallowin::IsTextAreaType(area.area_type)) {
            QString text;
            // Text the user has edited takes precedence; otherwise it is extracted anew from the
            // tracker's current rectangle.
            if (area.use_edited_text == 1) {
                text = area.edited_text;
            } else {
                QList<GleanerRect> boxes;
                m_host.ExtractAreaText(area.GetTextPoint(m_host.GetOptions()), area.same_text_omit_ratio, area.text_overlap_ratio,
                                       area.text_exclude_ratio, area.text_ocr, focused->m_rect, text, boxes);
            }
            CopyTextToClipboard(text);
        } else if (area.area_type == Tallowin::GleanerAreaImage) {
            // The BMP format and the current rectangle are set on a copy, so the area keeps its
            // own image format.
            CGleanerArea copy = area;
            copy.rect = focused->m_rect;
            copy.image_type = Tallowin::GleanerImageBmp;
            const QString path = m_host.GetTempFilePath(QStringLiteral(".bmp"));
            if (!path.isEmpty()) {
                if (m_host.SaveAreaImage(copy, path)) CopyImageFileToClipboard(path);
                // The temporary file is removed whether or not the image could be saved.
                QFile::remove(path);
            }
        }
    }
    m_host.ClearPageCache();
}

void CCorvaneView::OnEditCut() {
    // Copying must come first, because OnEditClear empties the selection that OnEditCopy reads.
    OnEditCopy();
    OnEditClear();
}

void CCorvaneView::OnEditPaste() {
    StoreAreaTrackers(true);
    // The loop works on its own copy, since the buffer is emptied here and filled again from the
    // pasted areas at the end.
    const TrackerList pasted = m_copyBuffer;
    m_selection.clear();
    m_copyBuffer.clear();
    for (const CAreaTracker& source : pasted) {
        const int type = source.m_area.area_type;
        TrackerList& list = GetTrackerList(type);
        CGleanerArea area = source.m_area;
        // Ids run from 1 within each list, so the new area takes the number after the last; the
        // list grows with each pasted area, so several in a row get successive ids.
        area.id = int(list.size()) + 1;
        if (Tallowin::IsTextAreaType(type) || type == Tallowin::GleanerAreaImage)
            area.output_order = CountTextAndImageAreas() + 1;
        if (type == Tallowin::GleanerAreaBorder || type == Tallowin::GleanerAreaExclude) {
            // One extraction range and one exclusion range per page, as drawing keeps them.
            if (!list.empty()) continue;
        } else if (std::any_of(list.begin(), list.end(), [&area](const CAreaTracker& t) { return t.m_rect == area.rect; })) {
            // An area that would lie exactly on another is shifted by 50 both ways, so that both
            // can be seen.
            area.rect.OffsetRect(50, 50);
        }
        // An area past the right edge goes to the left edge of the page, not just back inside: on
        // a page 1000 wide, 960–1060 becomes 0–100. The bottom edge sends it to the top in the
        // same way.
        if (area.rect.right > m_sizePage.width()) area.rect.OffsetRect(-area.rect.left, 0);
        if (area.rect.bottom > m_sizePage.height()) area.rect.OffsetRect(0, -area.rect.top);
        area.char_boxes.clear();
        list.emplace_back(area);
        // Appending to the list does not move its nodes, so pointers selected in earlier rounds
        // stay valid.
        m_selection.append(&list.back());
    }
    StoreAreaTrackers(false);
    // Refills the buffer with the areas just pasted, so repeated pasting steps onward: a left edge
    // at 100 is followed by 150 and then 200. A range that was skipped is not selected and so
    // drops out of the buffer.
    OnEditCopy();
    InvalidateView();
}

void CCorvaneView::OnEditSelectAll() {
    m_selection.clear();
    for (int type : listTypes) SelectAllOfType(type);
    InvalidateView();
}

void CCorvaneView::OnEditUndo() {
    // The page is reloaded just when the host reports a change, but the trackers are rebuilt
    // either way.
    if (m_host.Undo()) ReloadPage();
    BuildAreaTrackers();
    InvalidateView();
}

void CCorvaneView::OnEditRedo() {
    if (m_host.Redo()) ReloadPage();
    BuildAreaTrackers();
    InvalidateView();
}

void CCorvaneView::OnViewBack() {
    m_host.GoBack();
    ReloadPage();
    // The zoom is read after the host has stepped back, so the signal carries the zoom of the
    // restored view.
    emit zoomShown(m_host.GetZoom());
    InvalidateView();
}

void CCorvaneView::OnViewForward() {
    m_host.GoForward();
    ReloadPage();
    emit zoomShown(m_host.GetZoom());
    InvalidateView();
}

void CCorvaneView::OnAreaMerge() {
    CAreaTracker* focused = FocusedTracker();
    if (!focused && m_selection.isEmpty()) return;
    // The merged area inherits its settings from the focused area, or from the last selected one
    // if none is in focus. It is a copy, because the original may be deleted below.
    CGleanerArea merged = focused ? focused->m_area : m_selection.back()->m_area;
    const Tallowin::CGleanerPage& page = m_host.GetCurrentPage();
    // Starts inside out, with left and top at the page's far edges and right and bottom at 0, so
    // the first text area sets all four sides. Areas at 100–300 and 250–600 give 100–600.
    GleanerRect u(page.page_width, page.page_height, 0, 0);
    for (const CAreaTracker* tracker : m_selection) {
        if (!Tallowin::IsTextAreaType(tracker->m_area.area_type)) continue;
        u.left = std::min(u.left, tracker->m_rect.left);
        u.top = std::min(u.top, tracker->m_rect.top);
        u.right = std::max(u.right, tracker->m_rect.right);
        u.bottom = std::max(u.bottom, tracker->m_rect.bottom);
    }
    StoreAreaTrackers(true);
    DeleteSelectedAreas(Tallowin::GleanerAreaNormal);
    m_selection.clear();
    merged.rect = u;
    // Counted after the deletion: if three text areas remain, the merged one gets id 4.
    merged.id = int(m_textTrackers.size()) + 1;
    if (Tallowin::IsTextAreaType(merged.area_type) || merged.area_type == Tallowin::GleanerAreaImage)
        merged.output_order = CountTextAndImageAreas() + 1;
    merged.char_boxes.clear();
    m_textTrackers.emplace_back(merged);
    SelectOnly(&m_textTrackers.back());
    StoreAreaTrackers(true);
    InvalidateView();
}

void CCorvaneView::OnAreaNumber() {
    CAreaTracker* tracker = GetSelectedArea();
    if (!tracker) return;
    const int type = tracker->m_area.area_type;
    if (!Tallowin::IsTextAreaType(type) && type != Tallowin::GleanerAreaImage) return;
    const int n = CountTextAndImageAreas();
    const int current = tracker->m_area.output_order;
    int chosen = current;
    // A cancelled dialog or an unchanged number ends here, before any order is touched.
    if (!m_host.RunIndexSelect(this, n, current, chosen) || chosen == current) return;
    std::vector<CAreaTracker*> all;
    for (CAreaTracker& t : m_textTrackers) all.push_back(&t);
    for (CAreaTracker& t : m_imageTrackers) all.push_back(&t);
    for (CAreaTracker* t : all) {
        t->m_area.prev_output_order = t->m_area.output_order;
        // The moved area takes its number at once; −1 marks the others as still waiting for one.
        t->m_area.output_order = t == tracker ? chosen : -1;
    }
    std::vector<CAreaTracker*> bySaved = all;
    std::stable_sort(bySaved.begin(), bySaved.end(), [](const CAreaTracker* a, const CAreaTracker* b) {
        return a->m_area.prev_output_order < b->m_area.prev_output_order;
    });
    int next = 1;
    // The others keep their relative order and fill the numbers around the chosen one. Moving area
    // 2 of five to place 4 turns the old 1, 3, 4, 5 into 1, 2, 3, 5.
    for (CAreaTracker* t : bySaved) {
        if (t->m_area.output_order != -1) continue;
        if (next == chosen) ++next;
        t->m_area.output_order = next++;
    }
    // Sorting relinks the list's nodes, so the collected pointers stay good. Ids are then counted
    // anew from 1, which keeps them ascending for Tab and Shift+Tab.
    auto sortList = [](TrackerList& list) {
        list.sort([](const CAreaTracker& a, const CAreaTracker& b) { return a.m_area.output_order < b.m_area.output_order; });
        int id = 1;
        for (CAreaTracker& t : list) t.m_area.id = id++;
    };
    sortList(m_textTrackers);
    sortList(m_imageTrackers);
    m_selection.clear();
    StoreAreaTrackers(true);
    InvalidateView();
}

void CCorvaneView::OnSplitLineAdd() {
    CAreaTracker* tracker = GetSelectedArea();
    if (!tracker || !tracker->m_area.is_table) return;
    ResetInvalidRegion();
    InvalidateArea(tracker->m_area);
    const QPoint p = m_ptContext - m_ptCentring;
    const CViewTransform t = Transform();
    const GleanerRect r = t.ToClient(tracker->m_rect);
    CGleanerArea& area = tracker->m_area;
    // On a column divider a row divider is added, on a row divider a column one; elsewhere the
    // top and bottom borders add columns and everything else rows.
    bool column = false;
    if (area.hit_part == DividerColumn) {
        column = false;
    } else if (area.hit_part == DividerRow) {
        column = true;
    } else {
        const QPoint c = m_ptContext;
        // A square of 9 px centred on the click gives 4 px of tolerance: a top border at y = 200
        // is hit from 196 to 204.
        const QRect probe(c.x() - 4, c.y() - 4, 9, 9);
        column = Intersects(probe, QRect(r.left, r.top, r.Width(), 1)) ||
                 Intersects(probe, QRect(r.left, r.bottom - 1, r.Width(), 1));
    }
    const Tallowin::CGleanerPage& page = m_host.GetCurrentPage();
    const QPoint scroll = ScrollPosition();
    if (column)
        AddTableDivider(area.table.x, tracker->m_rect.left, page.page_offset_x, float(p.x()), float(scroll.x()));
    else
        AddTableDivider(area.table.y, tracker->m_rect.top, page.page_offset_y, float(p.y()), float(scroll.y()));
    StoreAreaTrackers(true);
    InvalidateTracker(*tracker);
    RepaintInvalidRegion();
}

void CCorvaneView::OnSplitLineRemove() {
    CAreaTracker* tracker = GetSelectedArea();
    if (!tracker || !tracker->m_area.is_table || tracker->m_area.hit_part == -1) return;
    ResetInvalidRegion();
    InvalidateArea(tracker->m_area);
    const CViewTransform t = Transform();
    const GleanerRect r = t.ToClient(tracker->m_rect);
    const QPoint c = m_ptContext;
    const QRect probe(c.x() - 4, c.y() - 4, 9, 9);
    CGleanerArea& area = tracker->m_area;
    // The kind of divider is read before hit_part is reset below.
    const bool column = area.hit_part == DividerColumn;
    QList<float>& list = column ? area.table.x : area.table.y;
    for (int i = 0; i < list.size(); ++i) {
        const int pos = tracker->DividerPosition(r, i, column, t.scale);
        // The strip covers two pixels, so with the probe a column divider at x = 50 is found from
        // 45 to 54.
        const QRect strip = column ? QRect(pos - 1, r.top, 2, r.Height()) : QRect(r.left, pos - 1, r.Width(), 2);
        if (Intersects(probe, strip)) {
            // Leaves the loop after one removal, so a click near two dividers takes away the
            // first, and the shifted indexes are not used.
            list.removeAt(i);
            break;
        }
    }
    // The recorded part may be the divider just removed; with −1 a second removal does nothing
    // until a new hit is recorded.
    area.hit_part = -1;
    StoreAreaTrackers(true);
    InvalidateTracker(*tracker);
    RepaintInvalidRegion();
}

void CCorvaneView::OnTableSettings() {
    CAreaTracker* tracker = GetSelectedArea();
    if (!tracker) return;
    CGleanerArea copy = tracker->m_area;
    // The dialog sees the tracker's current rectangle, but works on a copy, so a cancel changes
    // nothing.
    copy.rect = tracker->m_rect;
    if (!m_host.RunTableSettings(this, copy)) return;
    ResetInvalidRegion();
    InvalidateArea(tracker->m_area);
    // Puts the area's stored rectangle back, so neither the value lent to the dialog nor a change
    // made there reaches it.
    copy.rect = tracker->m_area.rect;
    tracker->m_area = copy;
    StoreAreaTrackers(true);
    InvalidateTracker(*tracker);
    RepaintInvalidRegion();
}

void CCorvaneView::OnAreaProperties() {
    CAreaTracker* focused = FocusedTracker();
    // With no focused area the dialog starts from a default area, whose type then decides which
    // selected areas are changed.
    CGleanerArea copy = focused ? focused->m_area : CGleanerArea();
    if (m_host.RunAreaProperties(this, copy)) {
        StoreAreaTrackers(true);
        const bool image = copy.area_type == Tallowin::GleanerAreaImage;
        for (CAreaTracker* tracker : m_selection) {
            CGleanerArea& area = tracker->m_area;
            // Settings go to areas of the same family as the edited one: images to images, body
            // text and headings to one another. Breaks and ranges are passed over.
            const bool family = image ? area.area_type == Tallowin::GleanerAreaImage : Tallowin::IsTextAreaType(area.area_type);
            if (!family) continue;
            area.text_overlap_ratio = copy.text_overlap_ratio;
            area.text_exclude_ratio = copy.text_exclude_ratio;
            area.same_text_omit_ratio = copy.same_text_omit_ratio;
            area.one_exclude_text = copy.one_exclude_text;
            area.one_text_point = copy.one_text_point;
            area.image_type = copy.image_type;
            area.save_text = copy.save_text;
            area.text_ocr = copy.text_ocr;
        }
        StoreAreaTrackers(false);
        ClearSelection();
    }
    InvalidateView();
}

void CCorvaneView::OnCheckResult() {
    if (m_selection.isEmpty()) return;
    auto it = std::find_if(m_selection.begin(), m_selection.end(),
                           [](const CAreaTracker* t) { return Tallowin::IsTextAreaType(t->m_area.area_type); });
    if (it != m_selection.end()) {
        CAreaTracker* tracker = *it;
        CGleanerArea probe = tracker->m_area;
        probe.rect = tracker->m_rect;
        QString text;
        m_host.GetCheckText(probe, text);
        // Stored text is offered just while it is in use; otherwise the dialog starts with an
        // empty edited text.
        QString edited = tracker->m_area.use_edited_text == 1 ? tracker->m_area.edited_text : QString();
        int mode = tracker->m_area.use_edited_text;
        if (m_host.RunCheckArea(this, text, edited, mode)) {
            tracker->m_area.use_edited_text = mode;
            // Edited text is dropped in any mode but 1, so no stale text stays behind an area that
            // uses the extracted one.
            tracker->m_area.edited_text = mode == 1 ? edited : QString();
            StoreAreaTrackers(true);
            InvalidateView();
        }
    }
    m_host.ClearPageCache();
}

void CCorvaneView::OnOutputOrderAuto() {
    EmptyEditingState();
    StoreAreaTrackers(true);
    const Tallowin::CGleanerPage& page = m_host.GetCurrentPage();
    // Orders a list by reading order; every field of each area is kept, and areas the ordering
    // leaves out (outside the extraction range) follow in their former order.
    auto order = [&](TrackerList& list, bool text) {
        std::vector<CFrameRect> frames;
        std::vector<CAreaTracker*> trackers;
        for (CAreaTracker& tracker : list) {
            CFrameRect frame;
            frame.vertical = text ? tracker.m_area.tate : 0;
            frame.rect = tracker.m_area.rect;
            frame.runs = text ? tracker.m_area.runs : 0;
            frame.areaType = tracker.m_area.area_type;
            // The frame's text serves as a tag holding the tracker's index, by which the ordered
            // frames are matched to their areas again.
            frame.text = QString::number(trackers.size());
            frames.push_back(frame);
            trackers.push_back(&tracker);
        }
        CSectionProcessing section(page, m_host.GetOptions().flow);
        section.SetOutputOrder(frames);
        std::vector<bool> placed(trackers.size(), false);
        TrackerList ordered;
        for (const CFrameRect& frame : section.OrderedFrames()) {
            const size_t index = frame.text.toULongLong();
            // Passes over an index out of range or already used, so no area is placed twice. With
            // three areas and ordered tags "2" and "0", the list becomes 2, 0 and then 1 from the
            // loop below.
            if (index >= trackers.size() || placed[index]) continue;
            placed[index] = true;
            ordered.push_back(*trackers[index]);
        }
        for (size_t i = 0; i < trackers.size(); ++i)
            if (!placed[i]) ordered.push_back(*trackers[i]);
        int id = 1;
        for (CAreaTracker& tracker : ordered) tracker.m_area.id = id++;
        // The former nodes are destroyed with the local list when the lambda returns, so no
        // earlier pointer into this list may be used afterwards.
        list.swap(ordered);
    };
    order(m_textTrackers, true);
    order(m_imageTrackers, false);
    // Runs after both lists have their new order, and before the areas are written to the page.
    RenumberOutputOrder();
    Tallowin::CGleanerPage& current = m_host.GetCurrentPage();
    current.text_areas.clear();
    for (CAreaTracker& tracker : m_textTrackers) current.text_areas.append(tracker.m_area);
    current.image_areas.clear();
    for (CAreaTracker& tracker : m_imageTrackers) current.image_areas.append(tracker.m_area);
    m_host.SetModified(true);
    InvalidateView();
}


int CCorvaneView::CopyAreasToPages(const QList<int>& pages, const AreaKinds& kinds) {
    if (!HasPages()) return 0;
    const int current = m_host.GetCurrentPageIndex();
    // Held by value, so the source stays the same while other pages are fetched and changed.
    const Tallowin::CGleanerPage source = m_host.GetCurrentPage();
    const int dpi = m_host.GetOptions().text_dpi;
    // Every target page goes into one undo step, however many there are.
    Tallowin::CDataDiff* diff = nullptr;
    int changed = 0;
    QList<int> done;
    for (int index : pages) {
        // Skips the current page and repeats: for pages 3, 3 and 5 with 5 current, page 3 alone is
        // changed and the result is 1.
        if (index == current || done.contains(index)) continue;
        Tallowin::CGleanerPage* target = m_host.GetPage(index);
        if (!target) continue;
        done.append(index);
        // Set before the areas are copied, so the target page is at the text dpi from the options
        // when it receives them.
        target->SetDisplayDpi(dpi, false);
        // The undo record is made at the first page that is really found, so a call without valid
        // targets leaves none behind.
        if (!diff) diff = m_host.AddUndoRecord();
        // The former state must be saved before the lists below are overwritten.
        if (diff) diff->SavePageBefore(index, *target);
        // Each chosen kind replaces the target's list outright, so an empty source list clears it.
        if (kinds.text) target->text_areas = source.text_areas;
        if (kinds.image) target->image_areas = source.image_areas;
        if (kinds.breaks) target->break_areas = source.break_areas;
        if (kinds.range) target->range_areas = source.range_areas;
        if (kinds.exclude) target->exclude_areas = source.exclude_areas;
        ++changed;
    }
    // Pages changed: the document must be saved before it closes.
    if (changed) m_host.SetModified(true);
    return changed;
}

} // namespace CorvaneView
