/*
 * Fills two thumbnail controls, one with the document's pages and one with the areas of a single
 * page in output order, and has a worker for each draw the pictures. The controls are given
 * pointers to lists kept here, while the entries belong to separate owning containers. Each setup
 * therefore runs in a fixed order: pause the worker, detach the list, rebuild the entries, attach
 * the list, start the worker. Both workers draw with the same renderer and the same lock.
 */
#include "corvane_frame/CThumbnailLists.h"

#include <algorithm>
#include <mutex>

#include "brasken_common/CRVCommon.h"
#include "corvane_frame/CKTSortThumbWnd.h"
#include "corvane_frame/ThumbRender.h"
#include "gleaner/CGleanerPage.h"
#include "gleaner/GleanerGeometry.h"
#include "qxtoolkit/PtlPDFDocument.h"

using Tallowin::CGleanerArea;
using Tallowin::CGleanerPage;
using Tallowin::GleanerRect;

namespace {

// The toolkit gives page sizes in millimetres, and a point is 1/72 inch: a width of 210 mm becomes
// about 595.3 points.
constexpr double kPointsPerMm = 72.0 / 25.4;
const QSize kThumbBox(100, 100);
const QSize kTextThumbSize(100, 15);

// Expects ordered edges. Rectangles that do not meet give crossed edges: 0 to 10 and 20 to 30
// yield left 20 and right 10.
GleanerRect intersection(const GleanerRect& a, const GleanerRect& b) {
    return GleanerRect(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                       std::min(a.bottom, b.bottom));
}

GleanerRect normalized(const GleanerRect& r) {
    return GleanerRect(std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
                       std::max(r.top, r.bottom));
}

// A picture of w × h (any unit) at dpi fitted into the thumbnail box; at least one pixel a side.
QSize fittedSize(double twipsW, double twipsH, int dpiX, int dpiY) {
    // Twenty twips make one point.
    return PageThumbSize(QSizeF(twipsW / 20.0, twipsH / 20.0), dpiX, dpiY, kThumbBox);
}

} // namespace

// Codes count quarter turns; any code outside 1 to 3 means no turn.
int RotationCodeDegrees(int code) {
    switch (code) {
    case 1: return 90;
    case 2: return 180;
    case 3: return 270;
    default: return 0;
    }
}

QList<CPageThumbInfo> MakePageThumbInfos(const QXToolkitNS::PtlPDFDocument& document,
                                         const QList<CGleanerPage>& pages, int dpiX, int dpiY) {
    QList<CPageThumbInfo> infos;
    // The renderer reads the same document, perhaps drawing on another thread.
    std::lock_guard<std::recursive_mutex> guard(document.useLock());
    const int n = document.getPageCount();
    infos.reserve(n);
    const QXToolkitNS::PtlPages& list = document.getPages();
    for (int i = 0; i < n; ++i) {
        CPageThumbInfo info;
        // Stays zero when the page cannot be read, so the entry is still added and positions in
        // the list keep matching page numbers.
        QSizeF points(0, 0);
        try {
            const QXToolkitNS::PtlPage page = list.get(i);
            const QXToolkitNS::PtlSize size = page.getSize();
            points = QSizeF(size.width * kPointsPerMm, size.height * kPointsPerMm);
            info.orgRotate = page.getRotateNative();
        } catch (const std::exception&) {
            // A page the toolkit cannot read gets the size of a page of no width.
        }
        info.imageSize = PageThumbSize(points, dpiX, dpiY, kThumbBox);
        // The page records hold the rotations as the program keeps them.
        if (i < pages.size()) {
            // The record replaces the rotation read from the file. A page without a record keeps
            // the file's own one.
            info.orgRotate = RotationCodeDegrees(pages.at(i).page_org_rotate);
            info.rotate = RotationCodeDegrees(pages.at(i).page_rotate);
        }
        infos.append(info);
    }
    return infos;
}

QString SortThumbLabel(const QString& text) {
    // Characters, not UTF-16 units, so a pair is never cut in two.
    const QList<uint> chars = text.toUcs4();
    // Up to ten characters stay whole; eleven or more become the first six and the three dots,
    // nine in all.
    if (chars.size() <= 10) return text;
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(chars.constData()), 6) + QStringLiteral("・・・");
}

// Collects the areas that take part in the output, sorts them and describes one thumbnail for
// each.
QList<CKTSrcSortThumbItem> MakeSortThumbItems(int pageIndex, const CGleanerPage& page, int textDpi, int dpiX,
                                              int dpiY, CAreaTextSource& texts) {
    const GleanerRect range = Tallowin::PageExtractRect(page);
    const GleanerRect exclusion = Tallowin::PageExcludeRect(page);
    struct Taken {
        const CGleanerArea* area;
        int imageIndex; // −1 for text areas
    };
    // Holds pointers into page, which must not change while this runs.
    std::vector<Taken> taken;
    for (const CGleanerArea& area : page.text_areas)
        if (Tallowin::TakesPartInOutput(area.rect, range, exclusion)) taken.push_back({&area, -1});
    for (int i = 0; i < page.image_areas.size(); ++i)
        if (Tallowin::TakesPartInOutput(page.image_areas.at(i).rect, range, exclusion)) taken.push_back({&page.image_areas.at(i), i});
    // Areas with the same output_order keep the order of collection: text areas before images, and
    // each kind as listed in the page.
    std::stable_sort(taken.begin(), taken.end(),
                     [](const Taken& a, const Taken& b) { return a.area->output_order < b.area->output_order; });

    // A resolution of zero or less is replaced by 400, which also keeps it from becoming a divisor
    // of zero.
    const float dpi = float(textDpi > 0 ? textDpi : 400);
    const auto twips = [dpi](int v) { return CRVCommon::disp2Twip(float(v), dpi); };
    const float pageHeight = twips(page.page_height);
    // Edges are put in order first, since intersection works only on ordered ones. The range and
    // the area get the same offset, so they are compared in the same coordinates.
    GleanerRect shiftedRange = normalized(range);
    shiftedRange.OffsetRect(page.page_offset_x, page.page_offset_y);

    QList<CKTSrcSortThumbItem> items;
    items.reserve(qsizetype(taken.size()));
    for (const Taken& t : taken) {
        CKTSrcSortThumbItem item;
        item.pageNo = pageIndex + 1;
        item.rotation = page.GetRotation() * 90;
        item.areaId = t.area->id;
        item.rect = t.area->rect;
        if (t.imageIndex >= 0) {
            // Only the part inside the range is drawn, so the thumbnail takes its shape.
            GleanerRect area = normalized(t.area->rect);
            area.OffsetRect(page.page_offset_x, page.page_offset_y);
            const GleanerRect crop = intersection(shiftedRange, area);
            item.imageIndex = t.imageIndex;
            // The factor 20 cancels the division in fittedSize, so a crop of 300 by 200 is fitted
            // as 300 by 200.
            item.thumbSize = fittedSize(std::abs(crop.Width()) * 20.0, std::abs(crop.Height()) * 20.0, dpiX, dpiY);
            // The clip counts heights from the bottom of the page, so top and bottom change
            // places. On a page 1000 high, a crop from 100 down to 300 becomes 700 to 900. An
            // empty crop leaves the clip at its default.
            if (!crop.IsRectEmpty())
                item.clip = {long(twips(crop.left)), long(pageHeight - twips(crop.bottom)), long(twips(crop.right)),
                             long(pageHeight - twips(crop.top))};
        } else {
            item.thumbSize = kTextThumbSize;
            item.textFlag = 1;
            item.text = SortThumbLabel(texts.GetAreaText(pageIndex, *t.area));
        }
        items.append(item);
    }
    // Dropped only after the loop, so the text areas of one page can share what the source has
    // cached.
    texts.ClearPageCache();
    return items;
}

CThumbnailLists::CThumbnailLists(QXRenderNS::PDFDocument* renderer, std::mutex& lock)
    : m_renderer(renderer), m_lock(lock) {}

// Still uses the controls last set up, through both stop calls, so they have to outlive this
// object.
CThumbnailLists::~CThumbnailLists() {
    StopSortThumbThread();
    ClearPageThumbnails();
    // The threads end here; their controls' channels take no further worker.
    m_sortWorker.reset();
    m_pageWorker.reset();
}

void CThumbnailLists::SetupPageThumbnails(CKTPageThumbWnd& control, const QXToolkitNS::PtlPDFDocument& document,
                                          const QList<CGleanerPage>& pages) {
    ClearPageThumbnails();
    const QList<CPageThumbInfo> infos = MakePageThumbInfos(document, pages, control.logicalDpiX(), control.logicalDpiY());
    MakePageEntries(infos, m_pageEntries, m_pageList);
    // A worker is tied to the channel of one control, so it is kept for the next document and
    // replaced only when the control changes.
    if (m_pageControl != &control || !m_pageWorker) {
        // Ends the old thread first; a plain assignment would create the new worker while the old
        // one still ran.
        m_pageWorker.reset();
        m_pageWorker = std::make_unique<CKTMakeThumbThread>(control.GetChannel(), MakePageThumbRender(m_renderer, m_lock));
    }
    m_pageControl = &control;
    control.SetThumbDataLst(&m_pageList);
    control.Setup();
    control.Init();
    // Started last, when the list and its entries are in place.
    control.GetChannel()->SetRunning(true, false);
    m_pageActive = true;
}

void CThumbnailLists::ClearPageThumbnails() {
    // The worker pauses and drops its queue; a page being drawn is finished and its result,
    // whose entry is gone by then, refused. The thread sleeps until the next document.
    if (m_pageControl) {
        m_pageControl->GetChannel()->SetRunning(false, true);
        // A control that has meanwhile been given another list keeps it.
        if (m_pageControl->GetThumbDataLst() == &m_pageList) {
            m_pageControl->SetThumbDataLst(nullptr);
            m_pageControl->Init();
        }
    }
    m_pageActive = false;
    // The list holds plain pointers to the entries, so it is emptied before their owner frees
    // them.
    m_pageList.clear();
    m_pageEntries.clear();
}

// Takes degrees, not a rotation code, and refreshes the control, even when no entry matches the
// page.
void CThumbnailLists::SetCurrentPageThumbRotation(CKTPageThumbWnd& control, int currentPage, int degrees) {
    for (CRVThumbData* e : m_pageList) {
        // The cast is unchecked, so this list may hold nothing but CKTPageData.
        auto* page = static_cast<CKTPageData*>(e);
        if (page->GetPageIndex() == currentPage) page->SetRotate(degrees);
    }
    control.AnnouncePointed();
    control.Init();
}

// Takes the rotation from the page record and turns its code into degrees, so code 1 becomes 90.
// Only the entry changes; no control is refreshed here.
void CThumbnailLists::SetPageThumbRotation(int pageIndex, const CGleanerPage& page) {
    for (CRVThumbData* e : m_pageList) {
        auto* entry = static_cast<CKTPageData*>(e);
        if (entry->GetPageIndex() != pageIndex) continue;
        entry->SetRotate(RotationCodeDegrees(page.page_rotate));
        return;
    }
}

void CThumbnailLists::StartSortThumbThread(CKTSortThumbWnd& control, int pageIndex, const CGleanerPage& page,
                                           int textDpi, CAreaTextSource& texts) {
    // The old entries are dropped before new ones are built, so the worker has no queue left for
    // them.
    StopSortThumbThread();
    if (m_sortControl != &control || !m_sortWorker) {
        m_sortWorker.reset();
        m_sortWorker = std::make_unique<CKTMakeSortThumbThread>(control.GetChannel(), MakeAreaThumbRender(m_renderer, m_lock));
    }
    m_sortControl = &control;
    SetupSortThumbnails(control, pageIndex, page, textDpi, texts);
    // The worker starts only after the work items and the list are in the control.
    control.GetChannel()->SetRunning(true, false);
    m_sortActive = true;
}

void CThumbnailLists::SetupSortThumbnails(CKTSortThumbWnd& control, int pageIndex, const CGleanerPage& page,
                                          int textDpi, CAreaTextSource& texts) {
    // The items are complete before the old list is touched; from here on they are copies that no
    // longer point into the page.
    const QList<CKTSrcSortThumbItem> items =
        MakeSortThumbItems(pageIndex, page, textDpi, control.logicalDpiX(), control.logicalDpiY(), texts);
    // Detached before the entries are freed, so the control is not left with pointers to them.
    control.SetThumbDataLst(nullptr);
    m_sortList.clear();
    m_sortEntries.clear();
    QHash<uint64_t, CKTSrcSortThumbItem> work;
    for (const CKTSrcSortThumbItem& item : items) {
        auto entry = std::make_unique<CKTSortData>();
        entry->SetPageIndex(pageIndex);
        // The page's turn travels in the work item's rotation; the entry itself is not turned as
        // well.
        entry->SetRotate(0);
        entry->SetImageSize(item.thumbSize);
        // The area's id and rectangle from the start: a thumbnail whose picture has not come
        // yet (or never comes, out of view) still moves its area when the order is applied.
        entry->nValue = item.areaId;
        entry->rcRect = item.rect.toQRect();
        entry->nTextFlag = item.textFlag;
        entry->strText = item.text;
        // The request number links an entry to its work item, so a drawing request can be matched
        // to the area it is for.
        work.insert(entry->GetRequestNo(), item);
        // The plain pointer is taken before the move below empties entry; the object itself stays
        // at its address.
        m_sortList.append(entry.get());
        m_sortEntries.push_back(std::move(entry));
    }
    control.SetWorkItems(work);
    control.SetThumbDataLst(&m_sortList);
    control.Setup();
    control.Init();
}

// May be called when nothing was started, since each step on the control depends on one having
// been set.
void CThumbnailLists::StopSortThumbThread() {
    if (m_sortControl) {
        m_sortControl->GetChannel()->SetRunning(false, true);
        if (m_sortControl->GetThumbDataLst() == &m_sortList) {
            m_sortControl->SetThumbDataLst(nullptr);
            m_sortControl->SetWorkItems({});
            m_sortControl->Init();
        }
        // The marks are cleared even when the control no longer shows this list.
        if (CSortThumbTarget* target = m_sortControl->GetTarget()) target->ClearSortMarks();
    }
    m_sortActive = false;
    m_sortList.clear();
    m_sortEntries.clear();
}
