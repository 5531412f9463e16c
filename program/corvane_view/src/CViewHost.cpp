/*
 * Supplies the view's host behaviour and its page drawing. The index, table and text-check dialogs
 * run modally and write to the caller's arguments just on acceptance, so a cancel leaves them as
 * they were. The page lookup knows the current page alone. RenderPageImage stands apart from the
 * class and draws a page, or a clipped part of it, into an image that owns its pixels.
 */
#include "corvane_view/CViewHost.h"

#include "corvane_frame/CDlgCheckArea.h"
#include "corvane_frame/CDlgIndexSelect.h"
#include "corvane_frame/CFrameHost.h"
#include "corvane_frame/CSelectTableDlg.h"
#include "qxrender/PDFDocument.h"

CFrameHost& CViewHost::GetFrameHost() { return PlainFrameHost(); }

bool CViewHost::RunIndexSelect(QWidget* parent, int last, int current, int& chosen) {
    CDlgIndexSelect dlg(GetFrameHost(), parent, last, current, current);
    if (dlg.exec() != QDialog::Accepted) return false;
    chosen = dlg.GetIndex();
    return true;
}

bool CViewHost::RunTableSettings(QWidget* parent, Tallowin::CGleanerArea& area) {
    CSelectTableDlg dlg(GetFrameHost(), parent);
    dlg.SetArea(area);
    if (dlg.exec() != QDialog::Accepted) return false;
    area = dlg.GetArea();
    return true;
}

bool CViewHost::RunCheckArea(QWidget* parent, const QString& text, QString& edited, int& mode) {
    CDlgCheckArea dlg(GetFrameHost(), text, edited, mode, parent);
    if (dlg.exec() != QDialog::Accepted) return false;
    mode = dlg.GetMode();
    edited = dlg.GetEditedText();
    return true;
}

bool CViewHost::RunAreaProperties(QWidget*, Tallowin::CGleanerArea&) { return false; }

// Any index but the current one gives null, and so does a negative one; CopyAreasToPages skips
// such pages.
Tallowin::CGleanerPage* CViewHost::GetPage(int pageIndex) {
    if (pageIndex == GetCurrentPageIndex() && pageIndex >= 0) return &GetCurrentPage();
    return nullptr;
}

void CViewHost::ShowSortThumbnails(bool) {}

namespace CorvaneView {

bool RenderPageImage(QXRenderNS::PDFDocument& document, int pageIndex, int degrees, double dpi, const QRect& clip,
                     QImage& image) {
    if (dpi <= 0 || !document.setPageRotation(pageIndex + 1, degrees)) return false;
    QXRenderNS::TwipRect twips;
    if (!clip.isNull()) {
        // Twips are measured up from the page's bottom edge.
        const long height = document.getPageSize(pageIndex + 1).cy;
        // Rounds to the nearest twip, 1440 to the inch: at 144 dpi, 100 px becomes 1000.
        auto toTwips = [dpi](int px) { return long(px * 1440.0 / dpi + 0.5); };
        twips.left = toTwips(clip.left());
        // The far edge is left plus width, because QRect::right() lies one pixel short of it.
        twips.right = toTwips(clip.left() + clip.width());
        twips.top = height - toTwips(clip.top());
        twips.bottom = height - toTwips(clip.top() + clip.height());
    }
    QXRenderNS::RasterImage raster;
    if (!document.renderPage(pageIndex + 1, dpi, "1.0", clip.isNull() ? nullptr : &twips, raster)) return false;
    // QImage wraps the raster's buffer without owning it, so the deep copy must be made before
    // raster goes out of scope.
    image = QImage(raster.pixels.data(), raster.width, raster.height, raster.stride, QImage::Format_ARGB32_Premultiplied)
                .copy();
    return !image.isNull();
}

} // namespace CorvaneView
