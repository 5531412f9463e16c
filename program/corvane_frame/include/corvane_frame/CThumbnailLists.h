// The application's thumbnail lists: the page list of the main window's page pane (one entry
// per page of the open document, drawn by a page worker) and the area list of manual output
// order (one entry per text or image area of the current page that takes part in the output,
// in output order, with the area worker). The lists own their entries; the controls only
// show them.
//
// Everything here runs on the window's thread. The workers get copies of what they need; the
// document objects are passed in and read only here. Each control gets one worker thread for
// the life of this object, paused (asleep) while its list is empty; one lists object serves
// a control for the control's whole life.
#pragma once

#include "corvane_frame_export.h"

#include <memory>
#include <vector>

#include <QList>
#include <QPointer>
#include <QString>

#include "corvane_frame/CKTMakeSortThumbThread.h"
#include "corvane_frame/CKTMakeThumbThread.h"
#include "corvane_frame/CKTPageData.h"
#include "corvane_frame/CKTSortData.h"
#include "corvane_frame/CKTSortThumbWnd.h"
#include "gleaner/CGleanerPage.h"

namespace QXToolkitNS {
class PtlPDFDocument;
}
class CSharedRenderer;

// Where the labels of text areas come from (the application's area text extraction).
class CORVANE_FRAME_EXPORT CAreaTextSource {
public:
    virtual ~CAreaTextSource() = default;
    // The text of the area on the page (zero-based) with the page's extraction range applied.
    virtual QString GetAreaText(int pageIndex, const Tallowin::CGleanerArea& area) = 0;
    // Releases the one-page copies the texts were read through.
    virtual void ClearPageCache() {}
};

// The thumbnails of every page of document, at dpiX × dpiY, with the rotations of pages (the
// template's page records; a page without one has the document's own rotation).
CORVANE_FRAME_EXPORT QList<CPageThumbInfo> MakePageThumbInfos(const QXToolkitNS::PtlPDFDocument& document,
                                                              const QList<Tallowin::CGleanerPage>& pages, int dpiX, int dpiY);

// A page record's rotation code (quarter turns) in degrees: 1 → 90, 2 → 180, 3 → 270, else 0.
CORVANE_FRAME_EXPORT int RotationCodeDegrees(int code);

// The label of a text area: its text, cut to 6 characters followed by "・・・" when it has more
// than 10.
CORVANE_FRAME_EXPORT QString SortThumbLabel(const QString& text);

// The work of the area thumbnails of a page (zero-based pageIndex), in output order: the text
// areas, then the image areas, that meet the extraction range and do not lie wholly inside the
// exclusion range, sorted stably by output order. Labels come from texts; textDpi is the
// resolution of display units; dpiX and dpiY the screen's.
CORVANE_FRAME_EXPORT QList<CKTSrcSortThumbItem> MakeSortThumbItems(int pageIndex, const Tallowin::CGleanerPage& page, int textDpi,
                                                                   int dpiX, int dpiY, CAreaTextSource& texts);

class CORVANE_FRAME_EXPORT CThumbnailLists {
public:
    // renderer: the program's renderer document with its lock (without a document: no
    // pictures). It must outlive this object.
    explicit CThumbnailLists(CSharedRenderer& renderer);
    ~CThumbnailLists();
    CThumbnailLists(const CThumbnailLists&) = delete;
    CThumbnailLists& operator=(const CThumbnailLists&) = delete;

    // --- Pages.
    // One entry per page of document into the page list, shown in control, and a page worker
    // set to work on it. pages: the template's page records.
    void SetupPageThumbnails(CKTPageThumbWnd& control, const QXToolkitNS::PtlPDFDocument& document,
                             const QList<Tallowin::CGleanerPage>& pages);
    // The document closes: the worker stops and the list and its entries go.
    void ClearPageThumbnails();
    const CKTPageDataLst& GetPageList() const { return m_pageList; }
    // A page worker draws for the list (it pauses, its thread asleep, while there is none).
    bool IsPageWorkerRunning() const { return m_pageActive && m_pageWorker && m_pageWorker->IsRunning(); }
    // The user rotation of the current page's entries (degrees); the control shows it.
    void SetCurrentPageThumbRotation(CKTPageThumbWnd& control, int currentPage, int degrees);
    // The user rotation of the first entry of pageIndex from the page record; not repainted.
    void SetPageThumbRotation(int pageIndex, const Tallowin::CGleanerPage& page);

    // --- Areas of manual output order.
    // Starts the area worker on control and fills the area list for the page.
    void StartSortThumbThread(CKTSortThumbWnd& control, int pageIndex, const Tallowin::CGleanerPage& page,
                              int textDpi, CAreaTextSource& texts);
    // Fills the area list for the page and shows it in control (whose worker runs).
    void SetupSortThumbnails(CKTSortThumbWnd& control, int pageIndex, const Tallowin::CGleanerPage& page,
                             int textDpi, CAreaTextSource& texts);
    // Stops the area worker, empties the area list and has the view remove its output-order
    // marks (through the control's target).
    void StopSortThumbThread();
    const CKTSortDataLst& GetSortList() const { return m_sortList; }
    bool IsSortWorkerRunning() const { return m_sortActive && m_sortWorker && m_sortWorker->IsRunning(); }

private:
    CSharedRenderer& m_renderer;

    QPointer<CKTPageThumbWnd> m_pageControl;
    std::unique_ptr<CKTMakeThumbThread> m_pageWorker;
    std::vector<std::unique_ptr<CKTPageData>> m_pageEntries;
    CKTPageDataLst m_pageList;
    bool m_pageActive = false;

    QPointer<CKTSortThumbWnd> m_sortControl;
    std::unique_ptr<CKTMakeSortThumbThread> m_sortWorker;
    std::vector<std::unique_ptr<CKTSortData>> m_sortEntries;
    CKTSortDataLst m_sortList;
    bool m_sortActive = false;
};
