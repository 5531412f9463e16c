// corvane-view-shot PACKAGE.ivor OUT.png [PAGE] [ZOOM|fit] [omission]: shows one page of an
// extraction package with its areas in the page view and saves a picture of the window once the
// page is drawn. With omission the omission check is on, every text area selected, and the
// page's last text area is left out, so that its text shows as text no area takes. Run it under
// Xvfb (tools/screenshot-view).
#include <algorithm>
#include <cstdio>
#include <mutex>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMainWindow>
#include <QTemporaryDir>

#include "corvane_batch/DocumentJobs.h"
#include "brasken_common/CRVProfile.h"
#include "corvane_frame/CommandIds.h"
#include "gleaner/CGleanerAppData.h"
#include "gleaner/CGleanerHost.h"
#include "gleaner/CUndoHistory.h"
#include "qxrender/PDFDocument.h"
#include "corvane_view/CCorvaneView.h"
#include "corvane_view/CViewHost.h"
#include "corvane_view/ViewCommandIds.h"

namespace {

// A host over a package opened by the document jobs: its area text, an undo list of its own,
// no view history.
class PackageHost : public CViewHost {
public:
    // Keeps references to the document and its data, so the document has to outlive the host; main
    // declares it first, and locals are destroyed in reverse order.
    explicit PackageHost(COpenDocument& document) : m_document(document), m_data(document.Data()) {}

    bool IsDocumentOpen() const override { return true; }
    int GetPageCount() const override { return int(m_data.gleaner_template.pages.size()); }
    int GetCurrentPageIndex() const override { return page; }
    // Indexes the pages with no range check, so page has to be valid before the view asks; main
    // refuses an empty package and clamps the argument.
    Tallowin::CGleanerPage& GetCurrentPage() override { return m_data.gleaner_template.pages[page]; }
    Tallowin::CGleanerOption& GetOptions() override { return m_data.gleaner_template.option; }
    Tallowin::COLORREF GetAreaTypeColor(int index) override { return m_data.gleaner_template.color.GetColor(index); }
    void SetModified(bool) override {}
    // A fixed value, so sizes derived from it do not follow the resolution of the display the tool
    // runs on.
    int GetScreenDpi() const override { return 96; }
    int GetZoom() const override { return zoom; }
    // The second argument, the request to record the step, is dropped because this host keeps no
    // view history.
    void SetZoom(int z, bool) override { zoom = z; }
    int GetFitMode() const override { return fitMode; }
    void SetFitMode(int mode, bool) override { fitMode = mode; }
    int GetToolMode() const override { return toolMode; }
    void SetToolMode(int mode) override { toolMode = mode; }
    bool IsSpaceHeld() const override { return false; }
    Tallowin::CDataDiff* AddUndoRecord() override { return m_undo.AddUndoRecord(); }
    bool CanUndo() const override { return m_undo.CanUndo(); }
    bool CanRedo() const override { return m_undo.CanRedo(); }
    bool Undo() override { return m_undo.Undo(GetCurrentPage(), m_data.gleaner_template); }
    bool Redo() override { return m_undo.Redo(GetCurrentPage(), m_data.gleaner_template); }
    void AddViewHistory() override {}
    bool CanGoBack() const override { return false; }
    bool CanGoForward() const override { return false; }
    void GoBack() override {}
    void GoForward() override {}
    // The lock is taken before the renderer is looked at and held until the image is made, so the
    // renderer cannot be changed in between by code that takes the same mutex. False without a
    // renderer.
    bool RenderPage(int pageIndex, int degrees, double dpi, const QRect& clip, QImage& image) override {
        std::lock_guard<std::mutex> lock(m_document.RenderMutex());
        return m_document.Renderer() &&
               CorvaneView::RenderPageImage(*m_document.Renderer(), pageIndex, degrees, dpi, clip, image);
    }
    // Looks the area up on the page now shown, so area has to belong to that page.
    bool GetAreaText(const Tallowin::CGleanerArea& area, QString& text, QList<Tallowin::GleanerRect>& boxes) override {
        return m_document.GetAreaText(page, area, text, boxes, true);
    }
    bool ExtractAreaText(int, int, int, int, int, const Tallowin::GleanerRect&, QString&,
                         QList<Tallowin::GleanerRect>&) override {
        return false;
    }
    bool GetCheckText(const Tallowin::CGleanerArea&, QString&) override { return false; }
    bool SaveAreaImage(const Tallowin::CGleanerArea&, const QString&) override { return false; }
    QString GetTempFilePath(const QString&) override { return QString(); }
    void ClearPageCache() override { m_document.ClearPageCache(); }

    int page = 0;
    int zoom = 100;
    // Whole page until main sets 0, which makes zoom count as a percentage.
    int fitMode = 1;
    int toolMode = CorvaneView::ToolSelect;

private:
    COpenDocument& m_document;
    Tallowin::CGleanerAppData& m_data;
    Tallowin::CUndoList m_undo;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: corvane-view-shot PACKAGE.ivor OUT.png [PAGE] [ZOOM|fit] [omission]\n");
        return 2;
    }
    // Declared before the document and the profile, so the folder is removed only after both are
    // destroyed. The settings live in it too, which keeps the run away from the user's own.
    QTemporaryDir work;
    if (!work.isValid()) return 1;
    COpenDocument document;
    CRVProfile profile(work.filePath(QStringLiteral("settings.ini")));
    CorvaneJobs::OpenRequest request;
    request.path = args[1];
    request.profile = &profile;
    request.tempFilePath = [&work](const QString& suffix) { return Tallowin::MakeTempFilePath(work.path(), suffix); };
    if (const CorvaneJobs::JobResult opened = CorvaneJobs::OpenDocument(document, request); !opened) {
        std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(args[1]), qPrintable(opened.message));
        return 1;
    }
    PackageHost host(document);
    // Has to come before the clamp of the page number, whose upper bound would be -1 with no
    // pages, below its lower bound.
    if (host.GetPageCount() == 0) {
        std::fprintf(stderr, "the package has no pages\n");
        return 1;
    }
    // PAGE counts from 1: "3" gives index 2, and "99" in a package of 5 pages gives 4. Text that
    // is no number reads as 0 and ends at the first page.
    if (args.size() > 3) host.page = std::clamp(args[3].toInt() - 1, 0, host.GetPageCount() - 1);
    // A number turns fitting off and is held to 25 to 1600, so "10" becomes 25; "fit" leaves the
    // host's defaults.
    if (args.size() > 4 && args[4] != QLatin1String("fit")) {
        host.fitMode = 0;
        host.zoom = std::clamp(args[4].toInt(), 25, 1600);
    }
    // Recognised only as the fifth argument, so PAGE and ZOOM have to be given with it.
    const bool omission = args.size() > 5 && args[5] == QLatin1String("omission");
    // Taken out of the data in memory before the view is built, so the view starts without it.
    if (omission && !host.GetCurrentPage().text_areas.isEmpty()) host.GetCurrentPage().text_areas.removeLast();
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Corvane"));
    auto* view = new CorvaneView::CCorvaneView(host, &window);
    // Area text boxes come in the view's pixels.
    document.SetDisplayScale([view] { return view->GetDisplayScale(); });
    window.setCentralWidget(view);
    window.resize(1000, 800);
    window.show();
    view->RefreshPage();
    QElapsedTimer timer;
    timer.start();
    // The whole page, and at high zoom its sharp part in the window.
    auto drawn = [view] {
        // An image one pixel short still counts as the whole page: for a total width of 800, 799
        // passes, while 798 needs the detail image.
        return view->IsPageImageReady() && (view->PageImage().width() >= view->TotalSize().width() - 1 ||
                                            !view->DetailImage().isNull());
    };
    while (!drawn() && timer.elapsed() < 30000) app.processEvents(QEventLoop::AllEvents, 50);
    // Once the wait ends, drawn or timed out, up to about 200 ms more of event handling lets
    // queued work such as paints run.
    for (int i = 0; i < 20; ++i) app.processEvents(QEventLoop::AllEvents, 10);
    if (omission) {
        view->OnCommand(Corvane::ID_OMISSION_CHECK);
        view->OnCommand(Corvane::ID_EDIT_SELECT_ALL);
    } else {
        // The first text area selected (Tab), so its handles show.
        view->OnCommand(Corvane::ID_AREA_NEXT);
    }
    // Scrolled to the first selected area.
    if (CorvaneView::CAreaTracker* selected = view->Selection().isEmpty() ? nullptr : view->Selection().front()) {
        CorvaneView::CViewTransform t = view->Transform();
        const Tallowin::GleanerRect r = t.ToView(selected->m_rect);
        // Leaves 40 pixels above and to the left of the area, and stops at the page view's origin:
        // a left edge at 100 scrolls to 60, one at 25 to 0.
        view->ScrollToPosition(QPoint(std::max(0, r.left - 40), std::max(0, r.top - 40)));
        // Scrolling can call for a new sharp part, so this wait gets its own 30 seconds.
        timer.restart();
        while (!drawn() && timer.elapsed() < 30000) app.processEvents(QEventLoop::AllEvents, 50);
        for (int i = 0; i < 20; ++i) app.processEvents(QEventLoop::AllEvents, 10);
    }
    // Paints at once instead of queueing an update, so the viewport is current before the grab.
    view->viewport()->repaint();
    const QImage shot = window.grab().toImage();
    if (!shot.save(args[2])) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(args[2]));
        return 1;
    }
    std::printf("%s: page %d, %d text and %d image areas, zoom %d%%\n", qPrintable(args[2]), host.page + 1,
                int(host.GetCurrentPage().text_areas.size()), int(host.GetCurrentPage().image_areas.size()),
                host.zoom);
    // Read now because the view is deleted before the return.
    const bool ready = view->IsPageImageReady();
    // The scale function holds a bare pointer to the view, so it is cleared before the view goes.
    document.SetDisplayScale({});
    // The view uses the document through the host, so it goes before the document is closed.
    // Deleting it also detaches it from the window, which therefore does not delete it again.
    delete view;
    CorvaneJobs::CloseDocument(document, profile);
    // After a timeout the picture has still been written, but the exit code is 1 if the page image
    // never became ready.
    return ready ? 0 : 1;
}
