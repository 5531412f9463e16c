// corvane-view-shot PACKAGE.ivor OUT.png [PAGE] [ZOOM|fit]: shows one page of an extraction
// package with its areas in the page view and saves a picture of the window once the page is
// drawn. Run it under Xvfb (tools/screenshot-view).
#include <algorithm>
#include <cstdio>
#include <mutex>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMainWindow>

#include "gleaner/CGleanerAppData.h"
#include "gleaner/CUndoHistory.h"
#include "gleaner/GleanerAccess.h"
#include "qxrender/PDFDocument.h"
#include "view/CCorvaneView.h"
#include "view/CViewHost.h"

namespace {

// A host over a package's data: no text services, an undo list and view history of its own.
class PackageHost : public CViewHost {
public:
    // Keeps a reference, so the data must outlive the host.
    explicit PackageHost(Tallowin::CGleanerAppData& data) : m_data(data) {}

    // Must succeed before the view asks for a page, since RenderPage draws from this same
    // renderer.
    bool Open(const QString& pdf) { return m_renderer.openDocument(pdf.toStdString()); }

    bool IsDocumentOpen() const override { return true; }
    int GetPageCount() const override { return int(m_data.gleaner_template.pages.size()); }
    int GetCurrentPageIndex() const override { return page; }
    // The index is not checked here; main keeps it in range by refusing an empty package and
    // clamping the page argument.
    Tallowin::CGleanerPage& GetCurrentPage() override { return m_data.gleaner_template.pages[page]; }
    Tallowin::CGleanerOption& GetOptions() override { return m_data.gleaner_template.option; }
    Tallowin::COLORREF GetAreaTypeColor(int index) override { return m_data.gleaner_template.color.GetColor(index); }
    void SetModified(bool) override {}
    int GetScreenDpi() const override { return 96; }
    int GetZoom() const override { return zoom; }
    void SetZoom(int z, bool) override { zoom = z; }
    int GetFitMode() const override { return fitMode; }
    void SetFitMode(int mode, bool) override { fitMode = mode; }
    // The tool mode is fixed, because SetToolMode drops whatever the view asks for.
    int GetToolMode() const override { return 2; }
    void SetToolMode(int) override {}
    bool IsSpaceHeld() const override { return false; }
    Tallowin::CDataDiff* AddUndoRecord() override { return m_undo.AddUndoRecord(); }
    bool CanUndo() const override { return m_undo.CanUndo(); }
    bool CanRedo() const override { return m_undo.CanRedo(); }
    // The step is applied to the page shown now, along with the template that holds it.
    bool Undo() override { return m_undo.Undo(GetCurrentPage(), m_data.gleaner_template); }
    bool Redo() override { return m_undo.Redo(GetCurrentPage(), m_data.gleaner_template); }
    void AddViewHistory() override {}
    bool CanGoBack() const override { return false; }
    bool CanGoForward() const override { return false; }
    void GoBack() override {}
    void GoForward() override {}
    // The lock lets one call at a time use the shared renderer, whichever thread the call comes
    // from.
    bool RenderPage(int pageIndex, int degrees, double dpi, const QRect& clip, QImage& image) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        return CorvaneView::RenderPageImage(m_renderer, pageIndex, degrees, dpi, clip, image);
    }
    bool GetAreaText(const Tallowin::CGleanerArea&, QString&, QList<Tallowin::GleanerRect>&) override { return false; }
    bool ExtractAreaText(int, int, int, int, int, const Tallowin::GleanerRect&, QString&,
                         QList<Tallowin::GleanerRect>&) override {
        return false;
    }
    bool GetCheckText(const Tallowin::CGleanerArea&, QString&) override { return false; }
    bool SaveAreaImage(const Tallowin::CGleanerArea&, const QString&) override { return false; }
    QString GetTempFilePath(const QString&) override { return QString(); }
    void ClearPageCache() override {}

    // Zero-based, while the command line and the printed summary count from 1.
    int page = 0;
    int zoom = 100;
    // Stays 1 when the zoom argument is missing or "fit"; main sets it to 0 when a zoom is given.
    int fitMode = 1;

private:
    Tallowin::CGleanerAppData& m_data;
    Tallowin::CUndoList m_undo;
    std::mutex m_mutex;
    QXRenderNS::PDFDocument m_renderer;
};

} // namespace

// Loads the package, shows the page in a real window, pumps events until the page is drawn,
// selects an area and then grabs the window. Returns 2 for too few arguments, 1 when loading,
// drawing or saving fails, and 0 otherwise.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: corvane-view-shot PACKAGE.ivor OUT.png [PAGE] [ZOOM|fit]\n");
        return 2;
    }
    Tallowin::CGleanerAppData& data = Tallowin::GetGleanerAppData();
    QString why;
    if (!data.OpenPackage(args[1], &why)) {
        std::fprintf(stderr, "cannot read %s: %s\n", qPrintable(args[1]), qPrintable(why));
        return 1;
    }
    PackageHost host(data);
    // The test for zero pages also protects the clamp below, whose upper bound would otherwise be
    // -1, under its lower bound.
    if (!host.Open(data.work_pdf_path) || host.GetPageCount() == 0) {
        std::fprintf(stderr, "cannot draw the package's PDF\n");
        return 1;
    }
    // For a package of 3 pages, "10" becomes index 9 and is clamped to 2, the last page; text that
    // is not a number reads as 0, becomes -1 and ends up as the first page.
    if (args.size() > 3) host.page = std::clamp(args[3].toInt() - 1, 0, host.GetPageCount() - 1);
    if (args.size() > 4 && args[4] != QLatin1String("fit")) {
        host.fitMode = 0;
        // "5" is raised to 25, and so is text that is not a number, since toInt gives 0 for it.
        host.zoom = std::clamp(args[4].toInt(), 25, 1600);
    }
    // Declared after the host, so the window and its child view are destroyed while the host still
    // exists.
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Corvane"));
    auto* view = new CorvaneView::CCorvaneView(host, &window);
    window.setCentralWidget(view);
    window.resize(1000, 800);
    window.show();
    view->RefreshPage();
    QElapsedTimer timer;
    // Limits the wait to 30 seconds; after that the program goes on with whatever has been drawn.
    timer.start();
    // The whole page, and at high zoom its sharp part in the window.
    auto drawn = [view] {
        // One pixel of difference in width is accepted: a view 800 wide is satisfied by an image
        // of 799. A narrower page image counts only once a detail image is there too.
        return view->IsPageImageReady() && (view->PageImage().width() >= view->TotalSize().width() - 1 ||
                                            !view->DetailImage().isNull());
    };
    while (!drawn() && timer.elapsed() < 30000) app.processEvents(QEventLoop::AllEvents, 50);
    // Gives events queued after the image arrived, such as repaints, a chance to run.
    for (int i = 0; i < 20; ++i) app.processEvents(QEventLoop::AllEvents, 10);
    // The first text area selected (Tab), so its handles show, and scrolled into the window.
    view->OnCommand(34032);
    // Null when the command selected nothing; the picture is then taken without scrolling.
    if (CorvaneView::CAreaTracker* selected = view->GetSelectedArea()) {
        CorvaneView::CViewTransform t = view->Transform();
        const Tallowin::GleanerRect r = t.ToView(selected->m_rect);
        // Leaves a margin of 40 pixels above and to the left of the area, but never scrolls below
        // 0: a left edge at 300 gives 260, one at 25 gives 0.
        view->ScrollToPosition(QPoint(std::max(0, r.left - 40), std::max(0, r.top - 40)));
        // Scrolling can call for a new detail image, so the wait starts again with its full time.
        timer.restart();
        while (!drawn() && timer.elapsed() < 30000) app.processEvents(QEventLoop::AllEvents, 50);
        for (int i = 0; i < 20; ++i) app.processEvents(QEventLoop::AllEvents, 10);
    }
    // Paints at once rather than through the event queue, so the grab below follows a finished
    // paint.
    view->viewport()->repaint();
    const QImage shot = window.grab().toImage();
    // QImage picks the file format from the suffix of the given name.
    if (!shot.save(args[2])) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(args[2]));
        return 1;
    }
    std::printf("%s: page %d, %d text and %d image areas, zoom %d%%\n", qPrintable(args[2]), host.page + 1,
                int(host.GetCurrentPage().text_areas.size()), int(host.GetCurrentPage().image_areas.size()),
                host.zoom);
    // The picture is saved even if the page image never became ready; only the exit code tells the
    // two cases apart.
    return view->IsPageImageReady() ? 0 : 1;
}
