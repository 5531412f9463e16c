// Mouse editing: the hand and zoom tools, selecting, moving and resizing areas, drawing new
// areas and selection rectangles, table dividers and paragraph-break markers.
#include <algorithm>
#include <cmath>

#include <QMouseEvent>
#include <QScrollBar>

#include "brasken_common/CRVCommon.h"
#include "corvane_frame/CommandIds.h"
#include "gleaner/GleanerGeometry.h"
#include "corvane_view/CCorvaneView.h"
#include "corvane_view/CViewHost.h"
#include "corvane_view/ViewCommandIds.h"

using Tallowin::CGleanerArea;
using Tallowin::GleanerRect;
using Tallowin::RoundHalfUp;

namespace CorvaneView {

namespace {

// Turns left-button presses, moves and releases into edits of the page's areas. A press picks one
// action and records it in members such as m_bMoving, m_pDividerTracker, m_pResizeTracker or
// m_bRubberPending; moves read those to update the screen, and the release finishes the action and
// resets the press state. Resizing and rubber bands clear m_bButtonDown when they start, so the
// move and release handlers test for them before the general drag. Moves and resizes change only
// the tracker rectangles until the release calls StoreAreaTrackers.
bool IsEditMode(int mode) { return (mode >= ToolSelect && mode <= ToolHeading6) || mode == ToolOmissionCheck; }

GleanerRect Normalized(GleanerRect r) {
    if (r.left > r.right) std::swap(r.left, r.right);
    if (r.top > r.bottom) std::swap(r.top, r.bottom);
    return r;
}

GleanerRect UnionRect(const GleanerRect& a, const GleanerRect& b) {
    return GleanerRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                       std::max(a.bottom, b.bottom));
}

// The area type a rubber band draws in a tool mode; −1 for none.
int NewAreaType(int mode) {
    switch (mode) {
    case ToolBody: return Tallowin::GleanerAreaNormal;
    case ToolImage:
    // The select tool borrows the image type only to have a band to draw; FinishRubberBand then
    // selects what lies inside and adds no area.
    case ToolSelect: return Tallowin::GleanerAreaImage;
    case ToolExtractRange: return Tallowin::GleanerAreaBorder;
    case ToolExcludeRange: return Tallowin::GleanerAreaExclude;
    default:
        // Heading tools map to area types 1 to 6 by their distance from ToolHeading1, so the tool
        // ids must stay consecutive.
        if (mode >= ToolHeading1 && mode <= ToolHeading6) return mode - ToolHeading1 + 1;
        return -1;
    }
}

} // namespace

void CCorvaneView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    const QPoint p = event->position().toPoint();
    switch (ToolMode()) {
    case ToolHand:
        m_bButtonDown = true;
        viewport()->setCursor(Qt::ClosedHandCursor);
        m_ptPress = p;
        return;
    case ToolZoom:
        m_bButtonDown = true;
        m_ptPress = p;
        return;
    case ToolManualOrder: QAbstractScrollArea::mousePressEvent(event); return;
    default: PressSelect(event); return;
    }
}

// Tries the selected areas first, so their handles and dividers win over other areas beneath the
// pointer. Only when none is hit does it look for a new area, and failing that it prepares a
// rubber band.
void CCorvaneView::PressSelect(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    m_nFocusedId = 0;
    if (!HasPages()) return;
    m_bButtonDown = true;
    const CViewTransform t = Transform();
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const QList<CAreaTracker*> selection = m_selection;
    for (CAreaTracker* tracker : selection) {
        const int code = tracker->HitTestArea(p, t, GetSelectedArea() == tracker);
        if (code == HitNothing) continue;
        // Ctrl on a selected area takes it out. Returning here matters, as SelectAtPoint below
        // would add it straight back.
        if (ctrl) {
            m_selection.removeAll(tracker);
            InvalidateTracker(*tracker);
            RepaintInvalidRegion();
            StoreAreaTrackers(true);
            return;
        }
        // Dividers are checked before the middle of the area, otherwise pressing one would move
        // the whole table.
        if (tracker->m_area.is_table && tracker->m_area.hit_part != -1) {
            m_ptPress = p;
            m_pDividerTracker = tracker;
            // The table's client rectangle is fixed at the press and serves as the frame for the
            // line during the drag.
            m_rcDividerDrag = Normalized(t.ToClient(tracker->m_rect));
            TrackTableDivider(p, true, false);
            return;
        }
        // The selection is left as it is, so dragging one of several selected areas moves them
        // all.
        if (code == HitMiddle) {
            m_ptPress = p;
            m_bMoving = true;
            return;
        }
        // A handle: the rectangle follows the mouse until the button comes up.
        m_bButtonDown = false;
        // Break markers have no resize drag. With m_bButtonDown already cleared, later moves of
        // the mouse leave them alone.
        if (tracker->m_area.area_type != Tallowin::GleanerAreaBreak) {
            m_pResizeTracker = tracker;
            m_nResizeHandle = code;
            m_rcResizeStart = Normalized(t.ToClient(tracker->m_rect));
            m_rcResizeBefore = tracker->m_rect;
            m_ptPress = p;
        } else {
            StoreAreaTrackers(true);
        }
        return;
    }
    m_bMoving = false;
    bool hit = false;
    // Each type is tried even after a hit. Without Ctrl a later hit replaces an earlier one, so an
    // exclusion range wins over a body area at the same point.
    for (int type : {int(Tallowin::GleanerAreaNormal), int(Tallowin::GleanerAreaImage), int(Tallowin::GleanerAreaBreak),
                     int(Tallowin::GleanerAreaBorder), int(Tallowin::GleanerAreaExclude)}) {
        ResetInvalidRegion();
        if (SelectAtPoint(type, event->modifiers(), p)) hit = true;
        RepaintInvalidRegion();
    }
    m_ptPress = p;
    if (hit) {
        viewport()->setCursor(Qt::SizeAllCursor);
    } else {
        // A press on empty page clears the selection, even with Ctrl held. The band itself starts
        // only once the mouse moves, so a plain click can still mean something else.
        m_selection.clear();
        m_bRubberPending = true;
    }
    InvalidateView();
}

// The order of the tests matters: a resize or band in progress must take the move before the tool
// modes are considered, since neither counts as dragging here.
void CCorvaneView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    const int mode = ToolMode();
    if (m_pResizeTracker) {
        UpdateResize(p);
        return;
    }
    if (m_bRubberBand) {
        m_rcRubber.setBottomRight(p);
        viewport()->update();
        return;
    }
    const bool dragging = (event->buttons() & Qt::LeftButton) && m_bButtonDown;
    if (dragging && mode == ToolHand) {
        const QPoint target = ScrollPosition() + (m_ptPress - p);
        // Limits scrolling to the content: a total of 2000 in a viewport of 800 allows 0 to 1200,
        // and content that fits stays at 0.
        auto axis = [](int v, int client, int total) { return client < total ? std::clamp(v, 0, total - client) : 0; };
        ScrollToPosition(QPoint(axis(target.x(), viewport()->width(), m_totalSize.width()),
                                axis(target.y(), viewport()->height(), m_totalSize.height())));
        // The anchor follows the mouse, so each event scrolls by the latest step only.
        m_ptPress = p;
        return;
    }
    if (dragging && mode == ToolZoom) {
        const QPoint clamped = ClampToPage(p);
        m_rcMarquee = QRect(m_ptPress, clamped).normalized() & PageExtent();
        viewport()->update();
        return;
    }
    if (!IsEditMode(mode)) return;
    if (dragging && p != m_ptPress) {
        DragSelect(event);
        return;
    }
    if (!HasPages()) return;
    bool set = false;
    // The call stands before the || so that each type is tested; the other way round, the first
    // hit would stop later types from setting their cursor.
    for (int type : {int(Tallowin::GleanerAreaNormal), int(Tallowin::GleanerAreaImage), int(Tallowin::GleanerAreaBreak),
                     int(Tallowin::GleanerAreaBorder), int(Tallowin::GleanerAreaExclude)})
        set = SetHandleCursor(type, p) || set;
    if (!set) viewport()->setCursor(mode == ToolBreak ? Qt::CrossCursor : Qt::ArrowCursor);
}

void CCorvaneView::DragSelect(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    if (m_pDividerTracker) {
        // The first call marks the line as hidden and the second shows it again; both repaint the
        // old and new places, and neither changes the table.
        TrackTableDivider(p, false, false);
        TrackTableDivider(p, true, false);
        return;
    }
    if (m_bMoving) {
        DragMove(p);
        return;
    }
    if (m_bRubberPending) {
        m_bButtonDown = false;
        const int mode = ToolMode();
        // These tools draw no band. m_bRubberPending stays set, so a slight slip of the mouse in
        // break mode still places a marker on release.
        if (mode == ToolBreak || mode == ToolOmissionCheck) return;
        StartRubberBand();
        m_rcRubber.setBottomRight(p);
        viewport()->update();
    }
}

// Moves the whole selection by the step since the last event. All trackers get the same dx and dy,
// which keeps their spacing.
void CCorvaneView::DragMove(QPoint client) {
    if (m_selection.isEmpty()) return;
    const QPoint p = ClampToPage(client);
    const Tallowin::CGleanerPage& page = m_host.GetCurrentPage();
    GleanerRect u = m_selection.front()->m_rect;
    for (const CAreaTracker* tracker : m_selection) u = UnionRect(u, Normalized(tracker->m_rect));
    u.OffsetRect(page.page_offset_x, page.page_offset_y);
    const double scale = GetDisplayScale();
    // The leftover fractions belong to one zoom, so a new zoom starts from zero.
    if (m_host.GetZoom() != m_residueZoom) {
        m_residueZoom = m_host.GetZoom();
        m_residueX = m_residueY = 0.0;
    }
    // Converts screen pixels to whole page pixels and carries the remainder. At scale 2 a
    // one-pixel move gives 0.5 and returns 0; the next brings the residue to 1.0 and returns 1.
    // Without the carry, slow drags at high zoom would never move anything.
    auto step = [scale](int pixels, double& residue) {
        const double f = pixels / scale;
        residue += f;
        int s = int(std::trunc(f));
        const int g = int(std::trunc(residue));
        if (g >= 1 || g <= -1) {
            s = g;
            residue -= g;
        } else if (s != 0) {
            // Reached when the residue had the opposite sign: from -0.6, a step of 1.5 leaves 0.9,
            // returns 1 and keeps -0.1.
            residue -= s;
        }
        return s;
    };
    const QPoint delta = p - m_ptPress;
    int dx = step(delta.x(), m_residueX);
    int dy = step(delta.y(), m_residueY);
    // The bounds come from the union, so the outermost area stops the group. With u from 30 to 80
    // on a page 100 wide, dx may be -30 to 20. Including 0 keeps the range valid when the
    // selection already sticks out, and still lets it move back.
    dx = std::clamp(dx, std::min(0, -u.left), std::max(0, m_sizePage.width() - u.right));
    dy = std::clamp(dy, std::min(0, -u.top), std::max(0, m_sizePage.height() - u.bottom));
    ResetInvalidRegion();
    for (CAreaTracker* tracker : m_selection) {
        const GleanerRect before = tracker->m_rect;
        tracker->m_rect.OffsetRect(dx, dy);
        RepaintTrackerMove(*tracker, before);
    }
    RepaintInvalidRegion();
    // Stores the clamped point, so travel outside the page does not build up.
    m_ptPress = p;
}

void CCorvaneView::RepaintTrackerMove(CAreaTracker& tracker, const GleanerRect& before) {
    InvalidateAreaUnion(before, tracker.m_rect);
    const QSize label = tracker.m_sizeLabel;
    // The size label can be larger than a small area, so its box is repainted at both the old and
    // the new position.
    if (before.Width() < label.width() || before.Height() < label.height()) {
        InvalidateAreaRect(GleanerRect(before.left, before.top, before.left + label.width(), before.top + label.height()));
        InvalidateAreaRect(GleanerRect(tracker.m_rect.left, tracker.m_rect.top, tracker.m_rect.left + label.width(),
                                       tracker.m_rect.top + label.height()));
    }
}

// Prepares the area the band may become. Its number is one past the list's size, and text and
// image areas share one output order. The rectangle is still in client pixels here;
// FinishRubberBand replaces it with page coordinates.
void CCorvaneView::StartRubberBand() {
    const int mode = ToolMode();
    const int type = NewAreaType(mode);
    CGleanerArea area;
    area.area_type = type;
    area.rect = GleanerRect(m_ptPress.x(), m_ptPress.y(), m_ptPress.x(), m_ptPress.y());
    area.id = int(GetTrackerList(type).size()) + 1;
    if (Tallowin::IsTextAreaType(type) || type == Tallowin::GleanerAreaImage)
        area.output_order = CountTextAndImageAreas() + 1;
    area.tate = m_host.GetCurrentPage().tate;
    area.runs = 0;
    area.text_ocr = m_host.GetOptions().text_ocr;
    m_rubberArea = area;
    m_bRubberBand = true;
    m_rcRubber = QRect(m_ptPress, m_ptPress);
}

void CCorvaneView::FinishRubberBand() {
    m_bRubberBand = false;
    const QPoint a = m_rcRubber.topLeft();
    const QPoint b = m_rcRubber.bottomRight();
    // The band's state is reset before any of the early returns below, so a rejected band leaves
    // nothing pending.
    m_ptPress = QPoint(0, 0);
    m_bRubberPending = false;
    viewport()->update();
    // A click without a drag draws nothing.
    if (a.x() == b.x() || a.y() == b.y()) return;
    GleanerRect r = Transform().FromClient(GleanerRect(a.x(), a.y(), b.x(), b.y()));
    // Negative coordinates are cut to 0: a band from -12 to 80 becomes 0 to 80. One lying wholly
    // on the negative side shrinks to nothing and is dropped by the empty test.
    r.left = std::max(0, r.left);
    r.top = std::max(0, r.top);
    r.right = std::max(0, r.right);
    r.bottom = std::max(0, r.bottom);
    r = Normalized(r);
    if (r.IsRectEmpty()) return;
    CGleanerArea area = m_rubberArea;
    area.rect = r;
    const int type = area.area_type;
    TrackerList& list = GetTrackerList(type);
    if ((type == Tallowin::GleanerAreaBorder || type == Tallowin::GleanerAreaExclude) && !list.empty()) {
        // One extraction range and one exclusion range per page.
        SelectOnly(&list.front());
        return;
    }
    if (ToolMode() == ToolSelect) {
        m_selection.clear();
        for (int t : {int(Tallowin::GleanerAreaNormal), int(Tallowin::GleanerAreaImage), int(Tallowin::GleanerAreaBreak),
                      int(Tallowin::GleanerAreaBorder), int(Tallowin::GleanerAreaExclude)})
            SelectInsideRect(t, r);
        return;
    }
    list.emplace_back(area);
    SelectOnly(&list.back());
    StoreAreaTrackers(true);
}

void CCorvaneView::UpdateResize(QPoint client) {
    CAreaTracker& tracker = *m_pResizeTracker;
    const QPoint delta = client - m_ptPress;
    // Every step starts again from the rectangle at the press, so rounding does not add up over a
    // long drag.
    GleanerRect r = m_rcResizeStart;
    switch (m_nResizeHandle) {
    case HitTopLeft:
        r.left += delta.x();
        r.top += delta.y();
        break;
    case HitTopRight:
        r.right += delta.x();
        r.top += delta.y();
        break;
    case HitBottomRight:
        r.right += delta.x();
        r.bottom += delta.y();
        break;
    case HitBottomLeft:
        r.left += delta.x();
        r.bottom += delta.y();
        break;
    case HitTop: r.top += delta.y(); break;
    case HitRight: r.right += delta.x(); break;
    case HitBottom: r.bottom += delta.y(); break;
    case HitLeft: r.left += delta.x(); break;
    default: break;
    }
    // The framework's minimum size, kept at the edge that does not move.
    const int minSize = CAreaTracker::minTrackSize;
    // Also catches an edge dragged past its opposite. With a minimum of 10, a left edge pulled
    // from 100 to 250 against a right edge of 200 gives width -50, and left is set to 190.
    if (r.Width() < minSize) {
        if (r.left != m_rcResizeStart.left) r.left = r.right - minSize;
        else r.right = r.left + minSize;
    }
    if (r.Height() < minSize) {
        if (r.top != m_rcResizeStart.top) r.top = r.bottom - minSize;
        else r.bottom = r.top + minSize;
    }
    // The area stays on the displayed page.
    const QRect extent = PageExtent();
    // A step that would cross the page edge is refused as a whole, and the area keeps its last
    // accepted size. Left plus width is used because QRect::right() is one less.
    if (r.left < extent.left() || r.top < extent.top() || r.right > extent.left() + extent.width() ||
        r.bottom > extent.top() + extent.height())
        return;
    const GleanerRect before = tracker.m_rect;
    tracker.m_rect = Transform().FromClient(r);
    ResetInvalidRegion();
    RepaintTrackerMove(tracker, before);
    RepaintInvalidRegion();
}

void CCorvaneView::FinishResize() {
    CAreaTracker* tracker = m_pResizeTracker;
    m_pResizeTracker = nullptr;
    m_nResizeHandle = -1;
    ResetInvalidRegion();
    // Covers everything between the size at the press and the final one.
    InvalidateAreaUnion(m_rcResizeBefore, tracker->m_rect);
    RepaintInvalidRegion();
    StoreAreaTrackers(true);
}

void CCorvaneView::FinishMarquee() {
    const QRect marquee = m_rcMarquee;
    m_rcMarquee = QRect();
    viewport()->update();
    // A click without a drag leaves here, before the history entry, so it adds no step to the view
    // history.
    if (marquee.isEmpty()) return;
    m_host.AddViewHistory();
    // From client to content coordinates, which the scroll arithmetic below needs.
    const QRect r = marquee.translated(ScrollPosition() - m_ptCentring);
    const QSize window = GetViewWindowRect().size();
    const double cw = window.width(), ch = window.height();
    // The tighter direction decides. A marquee of 200 by 100 in a window of 800 by 600 is wider in
    // proportion, so the factor is 800 / 200 = 4 and its height of 400 still fits.
    double factor = double(r.width()) / double(r.height()) > cw / ch ? cw / r.width() : ch / r.height();
    m_host.SetFitMode(0, false);
    const int zoom = m_host.GetZoom();
    double newZoom = zoom * factor;
    if (newZoom > 1600) {
        newZoom = 1600;
        // The factor must shrink with the capped zoom, as the sizes and centre below are
        // multiplied by it. From zoom 600, a factor of 4 would give 2400, so it becomes about
        // 2.67.
        factor = 1600.0 / zoom;
    }
    m_host.SetZoom(RoundHalfUp(newZoom), false);
    emit zoomShown(m_host.GetZoom());
    const QSize total(RoundHalfUp(m_totalSize.width() * factor), RoundHalfUp(m_totalSize.height() * factor));
    SetScrollSizes(total);
    const double cx = r.left() + r.width() / 2.0, cy = r.top() + r.height() / 2.0;
    // Puts the marquee's centre in the middle of the window: a centre at 200 with factor 4 and a
    // window of 800 gives 800 - 400 = 400. The limits then keep the view within the content.
    int x = std::max(0, RoundHalfUp(cx * factor - cw / 2));
    int y = std::max(0, RoundHalfUp(cy * factor - ch / 2));
    if (total.width() > window.width()) x = std::min(x, RoundHalfUp(total.width() - cw));
    if (total.height() > window.height()) y = std::min(y, RoundHalfUp(total.height() - ch));
    ScrollToPosition(QPoint(x, y));
    InvalidateView();
}

// Adds a small square with its top-left corner at the click, converted from client to content to
// page coordinates. It is snapped to nearby text before it is stored, so the saved area has its
// final place.
void CCorvaneView::PlaceBreakMarker(QPoint client) {
    const double s = GetDisplayScale();
    const QPoint point = client + ScrollPosition() - m_ptCentring;
    const double side = double(CRVCommon::pt2Disp(3.0f, float(m_host.GetOptions().text_dpi))) * s * 3.0;
    GleanerRect square(point.x(), point.y(), int(point.x() + side), int(point.y() + side));
    square = ScaleRect(square, 1.0, s);
    const Tallowin::CGleanerPage& page = m_host.GetCurrentPage();
    square.OffsetRect(-page.page_offset_x, -page.page_offset_y);
    CGleanerArea area;
    area.area_type = Tallowin::GleanerAreaBreak;
    area.rect = square;
    area.id = int(m_breakTrackers.size()) + 1;
    m_breakTrackers.emplace_back(area);
    SelectOnly(&m_breakTrackers.back());
    SnapBreakMarker(m_breakTrackers.back());
    StoreAreaTrackers(true);
}

void CCorvaneView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseReleaseEvent(event);
        return;
    }
    const QPoint p = event->position().toPoint();
    const int mode = ToolMode();
    if (m_pResizeTracker) {
        FinishResize();
    } else if (m_bRubberBand) {
        m_rcRubber.setBottomRight(p);
        FinishRubberBand();
    } else if (mode == ToolHand) {
        viewport()->setCursor(Qt::OpenHandCursor);
    } else if (mode == ToolZoom) {
        // Needs a press made with this tool; without one there is no marquee to finish.
        if (m_bButtonDown) FinishMarquee();
    } else if (mode == ToolManualOrder) {
        m_host.ClearPageCache();
        QAbstractScrollArea::mouseReleaseEvent(event);
        return;
    } else if (m_bButtonDown || m_pDividerTracker || m_bMoving || m_bRubberPending) {
        ReleaseSelect(event);
    }
    m_bButtonDown = false;
    // Cleared only after the finishing calls, which still measure the drag from the press point.
    m_ptPress = QPoint(0, 0);
    m_host.ClearPageCache();
}

void CCorvaneView::ReleaseSelect(QMouseEvent* event) {
    ResetInvalidRegion();
    if (m_pDividerTracker) {
        CAreaTracker* tracker = m_pDividerTracker;
        InvalidateArea(tracker->m_area);
        // Commits while m_pDividerTracker is still set, since TrackTableDivider returns at once
        // without it.
        TrackTableDivider(event->position().toPoint(), false, true);
        StoreAreaTrackers(true);
        InvalidateTracker(*tracker);
        m_pDividerTracker = nullptr;
    } else if (m_bMoving) {
        m_bMoving = false;
        bool breaks = false;
        // Moved markers look for text again at their new place. A plain click on a marker also
        // passes here, because the press alone sets m_bMoving.
        for (CAreaTracker* tracker : m_selection) {
            if (tracker->m_area.area_type != Tallowin::GleanerAreaBreak) continue;
            SnapBreakMarker(*tracker);
            breaks = true;
        }
        StoreAreaTrackers(true);
        if (breaks) InvalidateView();
    } else if (m_bRubberPending) {
        // The press met empty page and no band began. Only the break tool acts on this; for the
        // others the cleared selection is the whole effect.
        m_bRubberPending = false;
        if (ToolMode() == ToolBreak) PlaceBreakMarker(event->position().toPoint());
    }
    RepaintInvalidRegion();
}

// Qt sends this in place of the second press, so PressSelect does not run for it and the selection
// from the first click is what the command finds.
void CCorvaneView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (IsEditMode(ToolMode()) && event->button() == Qt::LeftButton) {
        OnCommand(Corvane::ID_CHECK_RESULT);
        return;
    }
    QAbstractScrollArea::mouseDoubleClickEvent(event);
}

} // namespace CorvaneView
