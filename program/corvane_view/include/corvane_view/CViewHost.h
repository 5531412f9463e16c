// What the page view needs of the application: the open document's current page and options,
// the view state (zoom, fit mode, tool mode), the undo list and view history, and the page
// services (page images, area text, area images). The application implements it; the view
// reaches nothing else of it. Everything runs on the window's thread except RenderPage.
#pragma once

#include "corvane_view_export.h"

#include <QImage>
#include <QList>
#include <QRect>
#include <QString>

#include "gleaner/CDataDiff.h"
#include "gleaner/CGleanerArea.h"
#include "gleaner/CGleanerOption.h"
#include "gleaner/CGleanerPage.h"
#include "gleaner/GleanerTypes.h"

class CFrameHost;
class COcrEngine;
class COpenDocument;
class QWidget;

namespace QXRenderNS {
class PDFDocument;
}

namespace CorvaneView {
// Draws a page image of an open renderer document for CViewHost::RenderPage: the page turned
// by degrees, at dpi, only clip (pixels at dpi) unless it is null. False when it cannot.
CORVANE_VIEW_EXPORT bool RenderPageImage(QXRenderNS::PDFDocument& document, int pageIndex, int degrees, double dpi, const QRect& clip,
                                         QImage& image);
} // namespace CorvaneView

class CORVANE_VIEW_EXPORT CViewHost {
public:
    virtual ~CViewHost() = default;

    // --- The document.
    // A document is open and can be drawn.
    virtual bool IsDocumentOpen() const = 0;
    // Names the document shown: it changes whenever a document is opened or closed, so that
    // what was drawn or kept for one document is never taken for another's.
    virtual quint64 GetDocumentSerial() const { return 0; }
    virtual int GetPageCount() const = 0;
    // Zero-based index of the page shown; −1 when none.
    virtual int GetCurrentPageIndex() const = 0;
    // The page shown (the default page when there are no pages).
    virtual Tallowin::CGleanerPage& GetCurrentPage() = 0;
    virtual Tallowin::CGleanerOption& GetOptions() = 0;
    // The colour of an area colour index (0x00BBGGRR).
    virtual Tallowin::COLORREF GetAreaTypeColor(int index) = 0;
    virtual void SetModified(bool modified) = 0;

    // --- View state.
    virtual int GetScreenDpi() const = 0;
    virtual int GetZoom() const = 0;
    // record: a view-history entry is made first.
    virtual void SetZoom(int zoom, bool record) = 0;
    virtual int GetFitMode() const = 0; // 0 zoom percent, 1 whole page, 2 page width
    virtual void SetFitMode(int mode, bool record) = 0;
    virtual int GetToolMode() const = 0;
    virtual void SetToolMode(int mode) = 0;
    // Space is held down: the plain area frames are hidden so the page can be read.
    virtual bool IsSpaceHeld() const = 0;

    // --- Undo list and view history.
    // A new undo step (dropping those undone), valid until the list changes.
    virtual Tallowin::CDataDiff* AddUndoRecord() = 0;
    virtual bool CanUndo() const = 0;
    virtual bool CanRedo() const = 0;
    // Whether the current page was restored.
    virtual bool Undo() = 0;
    virtual bool Redo() = 0;
    // Records the present page, zoom and fit mode.
    virtual void AddViewHistory() = 0;
    virtual bool CanGoBack() const = 0;
    virtual bool CanGoForward() const = 0;
    virtual void GoBack() = 0;
    virtual void GoForward() = 0;

    // --- Page services.
    // The page image of page (zero-based) turned by degrees (0, 90, 180, 270) at dpi pixels per
    // inch, premultiplied ARGB; only the part clip (pixels of that image) unless clip is null.
    // Called on worker threads, never on the window's; the host serialises it with its other
    // calls into the renderer (RenderPageImage does the drawing). False when it cannot be drawn.
    virtual bool RenderPage(int pageIndex, int degrees, double dpi, const QRect& clip, QImage& image) = 0;
    // The text of an area of the current page with one box (view pixels) per UTF-16 unit; a
    // table area gives CSV rows.
    virtual bool GetAreaText(const Tallowin::CGleanerArea& area, QString& text,
                             QList<Tallowin::GleanerRect>& boxes) = 0;
    // The text inside rect (display units) of the current page with the given small-text and
    // overlap settings, boxes in view pixels.
    virtual bool ExtractAreaText(int percent, int omitRatio, int overlapRatio, int excludeRatio, int useOcr,
                                 const Tallowin::GleanerRect& rect, QString& text,
                                 QList<Tallowin::GleanerRect>& boxes) = 0;
    // The area's text as the text export writes it (lines joined with "\r\n").
    virtual bool GetCheckText(const Tallowin::CGleanerArea& area, QString& text) = 0;
    // The area's image of the current page saved as a file of its image type.
    virtual bool SaveAreaImage(const Tallowin::CGleanerArea& area, const QString& path) = 0;
    // A new file name in the work folder ending with suffix; empty when none can be made.
    virtual QString GetTempFilePath(const QString& suffix) = 0;
    // Drops the one-page copies text extraction keeps.
    virtual void ClearPageCache() = 0;

    // A page of the document by zero-based index; null outside the document.
    virtual Tallowin::CGleanerPage* GetPage(int pageIndex);

    // --- Recognition: the jobs run on the open document whose pages the view shows (the
    // current page must be that document's page record). Null when the host has none.
    virtual COpenDocument* GetOpenDocument() { return nullptr; }
    // The OCR engine, started; null when OCR is not available.
    virtual COcrEngine* GetOcrEngine() { return nullptr; }
    // The work folder where OCR page images are kept.
    virtual QString GetWorkFolder() { return {}; }

    // --- Manual output order. show: the area pane is filled with the current page's text and
    // image areas as the page holds them now, shown, and its worker started (the worker gets
    // copies of what it draws); else the worker is stopped (removing the view's marks) and the
    // pane hidden. The default does nothing (no pane).
    virtual void ShowSortThumbnails(bool show);

    // --- Dialogs. The defaults run the program's dialogs over parent.
    // Message boxes and help of the dialogs.
    virtual CFrameHost& GetFrameHost();
    // The output number of an area: last and current number; the chosen one in chosen.
    virtual bool RunIndexSelect(QWidget* parent, int last, int current, int& chosen);
    // The table settings of a copy of a table area.
    virtual bool RunTableSettings(QWidget* parent, Tallowin::CGleanerArea& area);
    // The extracted text with the edited one; mode 1 when the edited text is in force.
    virtual bool RunCheckArea(QWidget* parent, const QString& text, QString& edited, int& mode);
    // The area property page on a copy of an area; false when cancelled or not available.
    virtual bool RunAreaProperties(QWidget* parent, Tallowin::CGleanerArea& area);
};
