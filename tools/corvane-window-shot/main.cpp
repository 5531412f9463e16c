// corvane-window-shot PDF OUT.png [PAGE] [order|ribbon]: starts the program's main window on a PDF
// with private settings and the quick-access toolbar the program ships with, recognises the page
// (the first by default) by layout analysis, points the mouse at the page and saves a picture of
// the whole window once the page and its thumbnails are drawn; with "order" it also enters manual
// output order, so the area pane shows the page's area thumbnails; with "ribbon" it also saves the
// ribbon on each of its tabs as OUT-tab1.png, OUT-tab2.png and so on. Run it under Xvfb
// (scripts/screenshot-window).
#include <algorithm>
#include <cstdio>

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QTemporaryDir>

#include "brasken/CRVRibbonBar.h"
#include "corvane_frame/CKTPageData.h"
#include "corvane_window/CMainFrame.h"
#include "corvane_window/CWindowApp.h"
#include "corvane_frame/CommandIds.h"
#include "corvane_frame/QuickAccessSettings.h"
#include "corvane_view/CCorvaneView.h"

namespace {

void settle(QApplication& app, int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) app.processEvents(QEventLoop::AllEvents, 20);
}

} // namespace

int main(int argc, char** argv) {
    // The user's own settings and a running copy of the program stay out of it.
    QTemporaryDir settings;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(settings.filePath(QStringLiteral("config"))));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(settings.path()));
    QApplication qapp(argc, argv);
    const QStringList args = qapp.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: corvane-window-shot PDF OUT.png [PAGE] [order|ribbon]\n");
        return 2;
    }
    int status = 1;
    {
        CWindowApp app;
        if (!app.InitInstance({args[1]}) || !app.GetMainFrame() || app.GetPageCount() == 0) {
            std::fprintf(stderr, "cannot open %s in the window\n", qPrintable(args[1]));
            app.ExitInstance();
            return 1;
        }
        CMainFrame& frame = *app.GetMainFrame();
        frame.resize(1360, 860);
        if (args.size() > 3) app.SetCurrentPage(std::clamp(args[3].toInt() - 1, 0, app.GetPageCount() - 1), true);
        frame.OnCommand(Corvane::ID_RECOGNIZE_ANALYZE);
        CorvaneView::CCorvaneView& view = *frame.GetView();
        QElapsedTimer timer;
        timer.start();
        while (!view.IsPageImageReady() && timer.elapsed() < 30000) qapp.processEvents(QEventLoop::AllEvents, 50);
        if (args.size() > 4 && args[4] == QLatin1String("order")) frame.OnCommand(Corvane::ID_OUTPUT_ORDER_MANUAL);
        // The thumbnails of the pages and areas in view, and the position under the mouse.
        settle(qapp, 1500);
        // A slow build draws the thumbnails later: the pictures in view are waited for.
        auto thumbnailsInView = [&frame] {
            CKTPageThumbWnd* thumbs = frame.GetPageThumbWnd();
            const CRVThumbDataLst* list = thumbs ? thumbs->GetThumbDataLst() : nullptr;
            if (!list) return true;
            int first = 0, last = -1;
            thumbs->GetShowThumb(first, last);
            for (int i = std::max(0, first); i <= last && i < int(list->size()); ++i)
                if (!list->at(i)->HasBitmap()) return false;
            return true;
        };
        timer.restart();
        while (!thumbnailsInView() && timer.elapsed() < 60000) qapp.processEvents(QEventLoop::AllEvents, 50);
        QWidget* viewport = view.viewport();
        const QPoint at(viewport->width() / 2, viewport->height() / 3);
        QMouseEvent move(QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
        frame.UpdateCommandUI();
        settle(qapp, 300);
        // The quick-access toolbar the program ships with, as a first start shows it.
        CRVRibbonBar& ribbon = *frame.GetRibbon();
        if (ribbon.GetQuickAccessCommands().isEmpty())
            Corvane::LoadQuickAccessSettings(ribbon, Corvane::QuickAccessFilePath(QCoreApplication::applicationDirPath() +
                                                                                  QStringLiteral("/../../program")));
        if (args.size() > 4 && args[4] == QLatin1String("ribbon")) {
            QString base = args[2];
            base.chop(4);
            for (int t = 0; t < ribbon.GetTabCount(); ++t) {
                ribbon.SetCurrentTab(t);
                frame.UpdateCommandUI();
                settle(qapp, 200);
                ribbon.grab().save(base + QStringLiteral("-tab%1.png").arg(t + 1));
            }
            ribbon.SetCurrentTab(0);
        }
        frame.UpdateCommandUI();
        settle(qapp, 300);
        const QImage shot = frame.grab().toImage();
        if (shot.save(args[2])) {
            std::printf("%s: page %d of %d, %d text and %d image areas\n", qPrintable(args[2]),
                        app.GetCurrentPageIndex() + 1, app.GetPageCount(), int(app.GetCurrentPage().text_areas.size()),
                        int(app.GetCurrentPage().image_areas.size()));
            status = view.IsPageImageReady() ? 0 : 1;
        } else {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(args[2]));
        }
        // Nothing is asked or kept: the settings folder goes with this run.
        app.GetGleanerAppData().modified = 0;
        app.ExitInstance();
    }
    return status;
}
