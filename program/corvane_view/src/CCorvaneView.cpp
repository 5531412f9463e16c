/*
 * Shows the host's current page in a scrolling window, with its areas drawn on top. A reload works
 * out scroll size, zoom and centring first, because the key that names the wanted page picture
 * depends on them. Loaders deliver the pictures later through signals, and until then painting
 * stretches an older picture of the same page or shows white. Picture, key and requested key
 * belong together: they decide what may be shown and whether anything has to be asked for again.
 * Areas are drawn by trackers, given a transform built from the current scroll and zoom.
 */
#include "corvane_view/CCorvaneView.h"

#include <algorithm>
#include <cmath>

#include <QPainter>
#include <QPaintEvent>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include "corvane_docsvc_paint/HighlightPainter.h"
#include "corvane_frame/CommandIds.h"
#include "gleaner/GleanerGeometry.h"
#include "corvane_view/CViewHost.h"
#include "corvane_view/ViewCommandIds.h"

using Tallowin::CGleanerArea;
using Tallowin::GleanerRect;
using Tallowin::RoundHalfUp;

namespace CorvaneView {

namespace {

// A whole page larger than this is drawn at a lower resolution and stretched, and the part in
// the window is drawn again sharp over it, with this margin around the window.
constexpr double maxPageImagePixels = 16.0e6;
// Said on a page whose drawing failed.
constexpr const char* kPageNotDrawn = "このページを描画できません。";
constexpr int detailMargin = 256;

// Red is in the lowest byte: 0x000000FF becomes QColor(255, 0, 0).
QColor FromColorRef(Tallowin::COLORREF c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

} // namespace

CCorvaneView::CCorvaneView(CViewHost& host, QWidget* parent) : QAbstractScrollArea(parent), m_host(host) {
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    // Qt then does not clear the viewport before painting, so paintEvent has to fill the whole
    // rectangle it is given.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    // Both loaders draw through this function, which keeps a reference to the host, so the host
    // must outlive them. Each loader has its own slot, which keeps whole pages and sharp parts
    // apart.
    auto render = [&host](const PageImageKey& key, QImage& image) {
        return host.RenderPage(key.page, key.degrees, key.dpi, key.clip, image);
    };
    m_loader = std::make_unique<CPageImageLoader>(render);
    m_detailLoader = std::make_unique<CPageImageLoader>(render);
    connect(m_loader.get(), &CPageImageLoader::imageReady, this, &CCorvaneView::OnPageImage);
    connect(m_detailLoader.get(), &CPageImageLoader::imageReady, this, &CCorvaneView::OnDetailImage);
}

CCorvaneView::~CCorvaneView() {
    // The loaders go first, while the images and keys that their signals write to still exist.
    m_loader.reset();
    m_detailLoader.reset();
}

bool CCorvaneView::HasPages() const { return m_host.IsDocumentOpen() && m_host.GetPageCount() > 0; }

int CCorvaneView::ToolMode() const { return m_host.GetToolMode(); }

bool CCorvaneView::IsManualOrder() const { return ToolMode() == ToolManualOrder; }

double CCorvaneView::GetDisplayScale() const {
    return DisplayScale(m_host.GetScreenDpi(), m_host.GetOptions().text_dpi, m_host.GetZoom());
}

// The size is that of the whole widget, scroll bars included, so fit and centring do not shift as
// the bars come and go. The scroll ranges use the smaller viewport instead.
QRect CCorvaneView::GetViewWindowRect() const { return QRect(mapToGlobal(QPoint(0, 0)), size()); }

QPoint CCorvaneView::ScrollPosition() const {
    return QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

// The bars clamp to their range, so the range for a new page size must be set before scrolling to
// a position in it.
void CCorvaneView::ScrollToPosition(QPoint position) {
    horizontalScrollBar()->setValue(position.x());
    verticalScrollBar()->setValue(position.y());
}

// A snapshot: scrolling, zooming or a page change makes it out of date, so take a new one
// afterwards.
CViewTransform CCorvaneView::Transform() const {
    CViewTransform t;
    t.scale = GetDisplayScale();
    if (HasPages()) {
        const Tallowin::CGleanerPage& page = m_host.GetCurrentPage();
        t.pageOffset = QPoint(page.page_offset_x, page.page_offset_y);
    }
    t.scroll = ScrollPosition();
    t.centring = m_ptCentring;
    return t;
}

bool CCorvaneView::RefreshPage() {
    if (HasPages()) {
        ReloadPage();
        // Read after the reload, since a fit mode may have changed the zoom in it.
        emit zoomShown(m_host.GetZoom());
        InvalidateView();
    }
    return true;
}

void CCorvaneView::ReloadPage() {
    m_bReloading = true;
    UpdateScrollSizes();
    if (!HasPages()) {
        m_sizePage = QSize(0, 0);
    } else {
        Tallowin::CGleanerPage& page = m_host.GetCurrentPage();
        // Character boxes are view pixels and go stale with the zoom, while the page's display
        // units do not depend on it; a zoom step therefore only drops the boxes.
        if (m_bZoomUpdate) {
            for (CGleanerArea& area : page.text_areas) area.char_boxes.clear();
        } else {
            page.SetDisplayDpi(m_host.GetOptions().text_dpi, true);
        }
        // Taken after SetDisplayDpi, so that a change it makes to the page size is picked up.
        m_sizePage = QSize(page.page_width, page.page_height);
        if (!IsManualOrder()) BuildAreaTrackers();
        if (m_host.GetOptions().exp_text_emphasis) InvalidateView();
    }
    // The first call still used the previous page size; this one fits the scroll area to the page
    // now loaded. It has to come before RequestPageImage, whose key depends on the total size and
    // zoom.
    UpdateScrollSizes();
    m_bReloading = false;
    RequestPageImage();
}

void CCorvaneView::UpdateScrollSizes() {
    // Remembered before the ranges change, because a shrinking range would clamp it.
    const QPoint position = ScrollPosition();
    const QSize window = GetViewWindowRect().size();
    const int fitMode = m_host.GetFitMode();
    const ScrollFit fit =
        FitPage(fitMode, window, m_sizePage, m_host.GetOptions().text_dpi, m_host.GetScreenDpi(), m_host.GetZoom());
    // The zoom found by the fit goes back to the host, so the display scale and the picture's
    // resolution agree with the scroll size.
    if (fitMode == 1 || fitMode == 2) {
        m_host.SetZoom(fit.zoom, false);
        emit zoomShown(fit.zoom);
    }
    if (fit.size == m_totalSize) return;
    const QSize old = m_totalSize;
    SetScrollSizes(fit.size);
    // Keeps the same relative place on the page: position 300 of an old size 1000 becomes 450 when
    // the size grows to 1500. An axis that fits the window, or had no size before, goes to 0.
    auto axis = [](int pos, int extent, int newSize, int oldSize) {
        if (extent >= newSize || oldSize == 0) return 0;
        return int(float(pos) * (float(newSize) / float(oldSize)));
    };
    ScrollToPosition(QPoint(axis(position.x(), window.width(), fit.size.width(), old.width()),
                            axis(position.y(), window.height(), fit.size.height(), old.height())));
}

void CCorvaneView::SetScrollSizes(QSize total) {
    m_totalSize = total;
    UpdateScrollBars();
    UpdateCentring();
}

void CCorvaneView::UpdateScrollBars() {
    const QSize client = viewport()->size();
    QScrollBar* h = horizontalScrollBar();
    QScrollBar* v = verticalScrollBar();
    // A total of 1000 in a viewport of 800 can scroll to 200; a page that fits gets the range 0 to
    // 0.
    h->setRange(0, std::max(0, m_totalSize.width() - client.width()));
    v->setRange(0, std::max(0, m_totalSize.height() - client.height()));
    h->setPageStep(std::max(1, client.width()));
    v->setPageStep(std::max(1, client.height()));
    h->setSingleStep(std::max(1, m_totalSize.width() / 100));
    v->setSingleStep(std::max(1, m_totalSize.height() / 100));
}

// A window 1000 wide and a page 600 wide give an offset of 200. An axis on which the page fills
// the window gets 0.
void CCorvaneView::UpdateCentring() {
    const QSize window = GetViewWindowRect().size();
    const int cx = window.width() > m_totalSize.width() ? (window.width() - m_totalSize.width()) / 2 : 0;
    const int cy = window.height() > m_totalSize.height() ? (window.height() - m_totalSize.height()) / 2 : 0;
    m_ptCentring = QPoint(cx, cy);
}

// Returns false at the last preset and then changes nothing, the fit mode included.
bool CCorvaneView::ZoomStep(bool in) {
    const int preset = NextZoomPreset(m_host.GetZoom(), in);
    if (preset < 0) return false;
    // Without this the reload below would fit the page again and overwrite the preset.
    m_host.SetFitMode(0, false);
    m_host.SetZoom(preset, true);
    emit zoomShown(preset);
    RefreshPage();
    return true;
}

// --- Page image.

PageImageKey CCorvaneView::CurrentImageKey() const {
    PageImageKey key;
    if (!HasPages() || m_host.GetCurrentPageIndex() < 0) return key;
    key.document = m_host.GetDocumentSerial();
    key.page = m_host.GetCurrentPageIndex();
    static constexpr int degrees[] = {0, 90, 180, 270};
    // The mask keeps the index within the table: a rotation of 5 counts as 1, 90 degrees.
    key.degrees = degrees[m_host.GetCurrentPage().GetRotation() & 3];
    double dpi = m_host.GetScreenDpi() * (m_host.GetZoom() / 100.0);
    const double pixels = double(m_totalSize.width()) * double(m_totalSize.height());
    // Pixels grow with the square of the resolution, hence the root: a page of 64 million pixels
    // is four times the limit, so its resolution is halved.
    if (pixels > maxPageImagePixels) dpi *= std::sqrt(maxPageImagePixels / pixels);
    key.dpi = dpi;
    return key;
}

// Gives a key without a page when no sharp part is needed: the whole page is already drawn at full
// resolution, or none of it is in the window.
PageImageKey CCorvaneView::CurrentDetailKey() const {
    PageImageKey key = CurrentImageKey();
    const double full = m_host.GetScreenDpi() * (m_host.GetZoom() / 100.0);
    if (key.page < 0 || key.dpi >= full) return PageImageKey();
    key.dpi = full;
    const QRect page(QPoint(0, 0), m_totalSize);
    const QRect visible = QRect(ScrollPosition() - m_ptCentring, viewport()->size()) & page;
    if (visible.isEmpty()) return PageImageKey();
    // The part already drawn serves while it covers the window.
    if (m_detailKey.document == key.document && m_detailKey.page == key.page && m_detailKey.degrees == key.degrees && m_detailKey.dpi == key.dpi &&
        m_detailKey.clip.contains(visible))
        return m_detailKey;
    // The margin lets short scrolls stay inside the part drawn, where the test above returns
    // m_detailKey and nothing new is requested. Cutting with the page keeps the clip from reaching
    // past its edges.
    key.clip = visible.adjusted(-detailMargin, -detailMargin, detailMargin, detailMargin) & page;
    return key;
}

// An older picture stretched to the new zoom does not count as ready, nor does a drawing that came
// back empty.
bool CCorvaneView::IsPageImageReady() const {
    const PageImageKey key = CurrentImageKey();
    return key.page >= 0 && key == m_imageKey && !m_pageImage.isNull();
}

// Can be called freely, from painting and scrolling too: a key already shown or on its way is not
// requested again. A failed page keeps its key in m_imageKey, so repainting does not ask for it
// over and over.
void CCorvaneView::RequestPageImage() {
    const PageImageKey key = CurrentImageKey();
    if (key.page < 0 || key.dpi <= 0) {
        m_loader->CancelPending();
        return;
    }
    if (!(key == m_imageKey || key == m_requestedKey)) {
        // Noted before the call, so that a picture delivered during it would still find its key
        // and clear it.
        m_requestedKey = key;
        m_loader->Request(key);
    }
    const PageImageKey detail = CurrentDetailKey();
    if (detail.page < 0 || detail == m_detailKey || detail == m_requestedDetail) return;
    m_requestedDetail = detail;
    m_detailLoader->Request(detail);
}

// Zoom and rotation are left out on purpose of the comparison: a picture of the same page at
// another zoom can be shown stretched until the right one arrives.
bool CCorvaneView::IsCurrentDocumentPage(const PageImageKey& key) const {
    return key.document == m_host.GetDocumentSerial() && key.page == m_host.GetCurrentPageIndex();
}

// The requested keys are cleared with the pictures, because a key left behind after CancelPending
// would still count as on its way and hold back a new request.
void CCorvaneView::OnDocumentChanged() {
    // Pictures drawn (or being drawn) from the old document are never shown for the new one.
    m_loader->CancelPending();
    m_detailLoader->CancelPending();
    m_pageImage = QImage();
    m_imageKey = PageImageKey();
    m_requestedKey = PageImageKey();
    m_detailImage = QImage();
    m_detailKey = PageImageKey();
    m_requestedDetail = PageImageKey();
    // Nothing of the old document's areas or gestures stays (its options are not touched).
    ClearAreaTrackers();
    m_copyBuffer.clear();
    m_bButtonDown = m_bMoving = m_bRubberPending = m_bRubberBand = m_bDividerLineShown = false;
    m_rcMarquee = QRect();
    m_nFocusedId = 0;
    m_nResizeHandle = -1;
    m_sortMarks.clear();
    m_textSnapshot.clear();
    m_imageSnapshot.clear();
    m_rangeSnapshot.clear();
    m_excludeSnapshot.clear();
    m_bZoomUpdate = 0;
    m_residueX = m_residueY = 0.0;
    // Another document starts at its top.
    ScrollToPosition(QPoint(0, 0));
    viewport()->update();
}

void CCorvaneView::OnDetailImage(const PageImageKey& key, const QImage& image) {
    // A late picture from an earlier request leaves a newer request standing.
    if (key == m_requestedDetail) m_requestedDetail = PageImageKey();
    if (!IsCurrentDocumentPage(key) || image.isNull()) return;
    m_detailImage = image;
    m_detailKey = key;
    viewport()->update();
}

// An empty picture is stored as well: with its key it tells paintEvent that the drawing failed.
// The signal goes out only for the key wanted now, not for a late picture of another zoom.
void CCorvaneView::OnPageImage(const PageImageKey& key, const QImage& image) {
    if (key == m_requestedKey) m_requestedKey = PageImageKey();
    if (!IsCurrentDocumentPage(key)) return;
    m_pageImage = image;
    m_imageKey = key;
    viewport()->update();
    if (key == CurrentImageKey()) emit pageImageShown();
}

// --- Repaint region.

void CCorvaneView::ResetInvalidRegion() { m_rgnInvalid = QRegion(); }

void CCorvaneView::InvalidateAreaRect(const GleanerRect& rect) {
    GleanerRect r = Transform().ToClient(rect);
    if (r.left > r.right) std::swap(r.left, r.right);
    if (r.top > r.bottom) std::swap(r.top, r.bottom);
    // The region grows by 8 pixels on each side because pen and handles reach outside the
    // rectangle: 100 to 150 becomes 92 to 158.
    m_rgnInvalid += QRect(r.left - 8, r.top - 8, r.Width() + 16, r.Height() + 16);
}

void CCorvaneView::InvalidateArea(CGleanerArea& area) {
    InvalidateAreaRect(area.rect);
    if (!Tallowin::IsTextAreaType(area.area_type)) return;
    // Boxes fetched here stay in the area, where DrawAreas uses them for the highlight, until
    // something such as a zoom clears them.
    if (area.char_boxes.isEmpty()) {
        QString text;
        m_host.GetAreaText(area, text, area.char_boxes);
    }
    // Character boxes are view pixels.
    const QPoint shift = m_ptCentring - ScrollPosition();
    for (const GleanerRect& box : area.char_boxes)
        m_rgnInvalid += QRect(box.left + shift.x() - 8, box.top + shift.y() - 8, box.Width() + 16, box.Height() + 16);
}

void CCorvaneView::InvalidateTracker(CAreaTracker& tracker) { InvalidateAreaRect(tracker.m_rect); }

// One rectangle around both, for instance the old and new place of a moved area. The edges of each
// must be in order, as the smallest left and the largest right are taken.
void CCorvaneView::InvalidateAreaUnion(const GleanerRect& a, const GleanerRect& b) {
    InvalidateAreaRect(GleanerRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                                   std::max(a.bottom, b.bottom)));
}

// The region is not emptied here; call ResetInvalidRegion before collecting the next one.
void CCorvaneView::RepaintInvalidRegion() {
    viewport()->update(m_rgnInvalid);
}

void CCorvaneView::InvalidateView() { viewport()->update(); }

// --- Painting.

TrackerPalette CCorvaneView::Palette() const {
    TrackerPalette palette;
    for (int i = 0; i < 15; ++i) palette.colors[size_t(i)] = FromColorRef(m_host.GetAreaTypeColor(i));
    return palette;
}

// Picture and areas are painted in view pixels through the translation, the gesture feedback after
// it in client pixels.
void CCorvaneView::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    painter.fillRect(event->rect(), QColor(128, 128, 128));
    if (!m_host.IsDocumentOpen() || m_host.GetCurrentPageIndex() < 0) return;
    painter.translate(m_ptCentring - ScrollPosition());
    const QRect page(QPoint(0, 0), m_totalSize);
    if (!m_pageImage.isNull() && IsCurrentDocumentPage(m_imageKey)) {
        // Smoothing is needed only when the picture is stretched; at its own size it is copied
        // pixel for pixel.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, m_pageImage.size() != m_totalSize);
        painter.drawImage(page, m_pageImage);
    } else {
        painter.fillRect(page, Qt::white);
        // A drawing that came back empty is said in the part of the page in the window, rather
        // than looking like one still to come.
        if (m_imageKey.page >= 0 && m_imageKey == CurrentImageKey()) {
            painter.setPen(QColor(96, 96, 96));
            painter.drawText(QRect(ScrollPosition() - m_ptCentring, viewport()->size()) & page, Qt::AlignCenter,
                             QString::fromUtf8(kPageNotDrawn));
        }
    }
    // The key equals m_detailKey only while the sharp part covers the visible page at the current
    // zoom, so an outdated part is never laid over the page.
    const PageImageKey detail = CurrentDetailKey();
    if (!m_detailImage.isNull() && detail.page >= 0 && detail == m_detailKey) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(m_detailKey.clip.topLeft(), m_detailImage);
    }
    RequestPageImage();
    DrawAreas(painter);
    // Feedback of the gesture in progress.
    painter.resetTransform();
    if (!m_rcMarquee.isNull() || m_bRubberBand) {
        QPen pen(Qt::black, 1, Qt::DotLine);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect((m_bRubberBand ? m_rcRubber : m_rcMarquee).normalized());
    }
    if (m_bDividerLineShown) {
        painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
        painter.drawLine(m_rcDividerLine);
    }
}

// Paints from back to front, so selected areas and sort marks lie above the rest. While space is
// held only break markers, the selection and sort marks remain.
void CCorvaneView::DrawAreas(QPainter& painter) {
    if (!HasPages()) return;
    const CViewTransform t = Transform();
    const TrackerPalette palette = Palette();
    const bool space = m_host.IsSpaceHeld();
    if (!space) {
        for (CAreaTracker& tracker : m_textTrackers) {
            tracker.DrawFrame(painter, t, palette);
            tracker.DrawLabel(painter, t, palette);
        }
        for (CAreaTracker& tracker : m_imageTrackers) {
            tracker.DrawFrame(painter, t, palette);
            tracker.DrawLabel(painter, t, palette);
        }
    }
    for (CAreaTracker& tracker : m_breakTrackers) tracker.DrawBreakMarker(painter, t);
    if (!space) {
        for (CAreaTracker& tracker : m_rangeTrackers) tracker.DrawFrame(painter, t, palette);
        for (CAreaTracker& tracker : m_excludeTrackers) tracker.DrawFrame(painter, t, palette);
    }
    const bool omission = m_host.GetOptions().exp_text_emphasis != 0;
    for (CAreaTracker* tracker : m_selection) {
        tracker->DrawSelected(painter, t, palette, space);
        tracker->DrawLabel(painter, t, palette);
        CGleanerArea& area = tracker->m_area;
        if (omission && Tallowin::IsTextAreaType(area.area_type) && !area.use_edited_text) {
            if (area.char_boxes.isEmpty()) {
                QString text;
                // The text is looked up with a copy that has the tracker's rectangle, so the boxes
                // match the frame as drawn while the area's own rectangle stays unchanged.
                CGleanerArea probe = area;
                probe.rect = tracker->m_rect;
                m_host.GetAreaText(probe, text, area.char_boxes);
            }
            CHighlightPainter::DrawHighlight(area.char_boxes, m_host.GetAreaTypeColor(Tallowin::GleanerAreaEmphasis),
                                             &painter);
        }
    }
    for (CAreaTracker& tracker : m_sortMarks) {
        tracker.DrawFrame(painter, t, palette);
        tracker.DrawLabel(painter, t, palette);
    }
    m_host.ClearPageCache();
}

// --- Window events.

void CCorvaneView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
    UpdateCentring();
    // The window's own size changed (not the viewport's, as scroll bars come and go): the page
    // is reloaded once the resize is over, as the reload command does.
    if (size() != m_windowSize) {
        m_windowSize = size();
        // A zero timer runs once control is back in the event loop, and Qt drops it if the view is
        // destroyed first.
        QTimer::singleShot(0, this, [this] { OnCommand(Corvane::ID_INTERNAL_RELOAD_PAGE); });
    }
    InvalidateView();
}

void CCorvaneView::scrollContentsBy(int, int) {
    viewport()->update();
    // The whole-page key does not depend on the scroll position, but the sharp part may no longer
    // cover the window.
    RequestPageImage();
}

// Zooming with Ctrl keeps the page point under the pointer in place; without Ctrl the wheel
// scrolls.
void CCorvaneView::wheelEvent(QWheelEvent* event) {
    if (!(event->modifiers() & Qt::ControlModifier)) {
        QAbstractScrollArea::wheelEvent(event);
        return;
    }
    const QPoint pt = event->position().toPoint();
    const QPoint doc = pt + ScrollPosition();
    const int z0 = m_host.GetZoom();
    // Makes the reload inside ZoomStep treat the change as a zoom only. It has to be reset
    // afterwards, or later reloads would skip SetDisplayDpi.
    m_bZoomUpdate = 1;
    ZoomStep(event->angleDelta().y() >= 0);
    m_bZoomUpdate = 0;
    const int z1 = m_host.GetZoom();
    const QSize client = viewport()->size();
    auto axis = [&](int d, int p, int extent, int total) {
        if (extent >= total || z0 == 0) return 0;
        // With the pointer at 200 and scroll at 300 the point is 500; going from 100 to 150
        // percent moves it to 750, so the scroll becomes 550. This replaces the proportional
        // position the reload had set.
        const int nd = int(std::lround(float(d) * float(z1) / float(z0)));
        return std::max(0, nd - p);
    };
    ScrollToPosition(QPoint(axis(doc.x(), pt.x(), client.width(), m_totalSize.width()),
                            axis(doc.y(), pt.y(), client.height(), m_totalSize.height())));
    event->accept();
}

// Refusing the focus change makes Qt pass Tab on to the view as an ordinary key press.
bool CCorvaneView::focusNextPrevChild(bool) { return false; }

QRect CCorvaneView::PageExtent() const { return QRect(m_ptCentring - ScrollPosition(), m_totalSize); }

// The far limit is one past the last pixel, so a rectangle with exclusive edges can reach the full
// page: at left 200 and width 600, x 900 becomes 800. The max keeps the upper bound from falling
// below the lower, which std::clamp requires.
QPoint CCorvaneView::ClampToPage(QPoint client) const {
    const QRect extent = PageExtent();
    return QPoint(std::clamp(client.x(), extent.left(), std::max(extent.left(), extent.left() + extent.width())),
                  std::clamp(client.y(), extent.top(), std::max(extent.top(), extent.top() + extent.height())));
}

} // namespace CorvaneView
