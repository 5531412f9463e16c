// The main window on corpus files (offscreen, private settings; run from the project root so
// that ../shared/corpus is found): the time from turning to a page until the view shows it at
// 100 % (mean and longest over the first pages), and the recognition of a page through the
// window's command beside the batch's job on the same page (the window adds only its undo
// record and the rebuilt frames).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include "BenchApp.h"
#include "corvane_batch/DocumentJobs.h"
#include "corvane_window/CMainFrame.h"
#include "corvane_window/CWindowApp.h"
#include "corvane_view/CCorvaneView.h"

namespace {

QTemporaryDir& privateFolders() {
    static QTemporaryDir* dir = [] {
        auto* d = new QTemporaryDir;
        QDir().mkpath(d->filePath(QStringLiteral("config")));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(d->filePath(QStringLiteral("config"))));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(d->path()));
        return d;
    }();
    return *dir;
}

void ensureWindowApp() {
    privateFolders();
    EnsureBenchApp();
}

QString corpusPath(const std::string& name) { return QString::fromStdString("../shared/corpus/pdf/" + name); }

// The window open on a corpus file; null (the benchmark skipped) when it cannot be.
std::unique_ptr<CWindowApp> openWindow(benchmark::State& state, const std::string& name) {
    ensureWindowApp();
    const QString path = corpusPath(name);
    if (!QFileInfo::exists(path)) {
        state.SkipWithError("corpus file missing");
        return nullptr;
    }
    auto app = std::make_unique<CWindowApp>();
    if (!app->InitInstance({path})) {
        state.SkipWithError("the window did not open");
        app->ExitInstance();
        return nullptr;
    }
    return app;
}

double msSince(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

// Turns to each of the first pages and waits until its image is shown.
void BM_WindowPagePaint(benchmark::State& state, const std::string& name) {
    const std::unique_ptr<CWindowApp> opened = openWindow(state, name);
    if (!opened) return;
    CWindowApp& app = *opened;
    CMainFrame& frame = *app.GetMainFrame();
    frame.resize(1360, 860);
    CorvaneView::CCorvaneView& view = *frame.GetView();
    const int pages = std::min(app.GetPageCount(), 20);
    // The thumbnails in view are drawn first (they share the render lock with the view).
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 3000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    std::vector<double> times;
    for (auto _ : state) {
        for (int page = 1; page <= pages; ++page) {
            QElapsedTimer t;
            t.start();
            app.SetCurrentPage(page % app.GetPageCount(), false);
            while (!view.IsPageImageReady() && t.elapsed() < 30000)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
            view.viewport()->repaint();
            times.push_back(msSince(t));
        }
    }
    std::sort(times.begin(), times.end());
    double total = 0;
    for (double ms : times) total += ms;
    state.counters["pages"] = pages;
    state.counters["mean_ms"] = times.empty() ? 0 : total / double(times.size());
    state.counters["median_ms"] = times.empty() ? 0 : times[times.size() / 2];
    state.counters["longest_ms"] = times.empty() ? 0 : times.back();
    app.ExitInstance();
}
BENCHMARK_CAPTURE(BM_WindowPagePaint, corpus_108, std::string("ja-jlshort-book.pdf"))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_WindowPagePaint, corpus_117, std::string("big-geotopo-117p.pdf"))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The window's recognition command and the batch's job, page by page, alternating.
void BM_WindowRecognitionBesideBatch(benchmark::State& state, const std::string& name) {
    const std::unique_ptr<CWindowApp> opened = openWindow(state, name);
    if (!opened) return;
    CWindowApp& app = *opened;
    const int pages = std::min(app.GetPageCount(), 10);
    double window = 0, batch = 0;
    CorvaneView::CCorvaneView& view = *app.GetMainFrame()->GetView();
    for (auto _ : state) {
        for (int page = 0; page < pages; ++page) {
            app.SetCurrentPage(page, false);
            // Each starts without the page copies the other made; which goes first alternates.
            for (int turn = 0; turn < 2; ++turn) {
                const bool windowTurn = (turn + page) % 2 == 0;
                app.ClearPageCache();
                QElapsedTimer t;
                t.start();
                if (windowTurn)
                    view.RecognizeCurrentPage(false, false); // what the window's command runs
                else
                    CorvaneJobs::RecognizePageByAnalysis(app.Document(), page);
                (windowTurn ? window : batch) += msSince(t);
            }
        }
    }
    state.counters["pages"] = pages;
    state.counters["window_ms_per_page"] = window / pages;
    state.counters["batch_ms_per_page"] = batch / pages;
    state.counters["ratio"] = batch > 0 ? window / batch : 0;
    app.GetGleanerAppData().modified = 0;
    app.ExitInstance();
}
BENCHMARK_CAPTURE(BM_WindowRecognitionBesideBatch, corpus_108, std::string("ja-jlshort-book.pdf"))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace
