// The page pane on a generated 1000-page document and on the 117- and 108-page corpus files
// (offscreen; run from the project root so that ../shared/corpus is found): the time the
// window's thread spends filling the pane, the time until every thumbnail in view has its
// picture, the longest stretch the window's thread is busy while the pane is scrolled through
// the document and pictures come in, and the page worker's queue drained in time linear in
// its length (BigO reports the fit). The window's thread sleeps while it waits for pictures,
// as an idle window does, so the worker (at a lower priority) is not starved by the wait.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>

#include "BenchApp.h"
#include "corvane_docsvc/SharedRenderer.h"
#include "corvane_frame/CKTMakeThumbThread.h"
#include "corvane_frame/CPageThumbPane.h"
#include "corvane_frame/CThumbnailLists.h"
#include "qxrender/PDFDocument.h"
#include "qxtoolkit/PtlPDFDocument.h"
#include "testsupport/PdfBuilder.h"
#include "testsupport/TempDir.h"

namespace {


// 1000 A4 pages, each with a filled box, a rule grid and its number.
const std::string& documentPath() {
    static testsupport::TempDir dir;
    static const std::string path = [] {
        testsupport::PdfBuilder b;
        b.addFont("F1", testsupport::StandardFont{.baseFont = "Helvetica"});
        std::string grid;
        for (int i = 0; i < 40; ++i) grid += "50 " + std::to_string(60 + i * 18) + " m 545 " + std::to_string(60 + i * 18) + " l ";
        for (int i = 1; i <= 1000; ++i) {
            testsupport::Page page;
            page.contents.push_back("0.8 0.9 1 rg 50 50 495 742 re f 0 G 0.5 w " + grid +
                                    "S 0 g BT /F1 96 Tf 120 380 Td (" + std::to_string(i) + ") Tj ET");
            b.addPage(std::move(page));
        }
        return b.write(dir, "thousand.pdf").string();
    }();
    return path;
}

double msSince(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

// CPU time of the calling thread, ms: apart from the wall time, it leaves out the waits for a
// core on a loaded machine.
double threadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// Opens path in the toolkit and the renderer; a failure skips the benchmark with its reason.
bool openDocument(benchmark::State& state, const std::string& path, QXToolkitNS::PtlPDFDocument& toolkit,
                  CSharedRenderer& renderer) {
    try {
        QXToolkitNS::PtlParamInput input{QXToolkitNS::PtlParamString(QString::fromStdString(path).toStdU16String())};
        toolkit.load(input);
    } catch (const std::exception&) {
        state.SkipWithError("document not readable");
        return false;
    }
    if (!renderer.Draw()->openDocument(path)) {
        state.SkipWithError("document not renderable");
        return false;
    }
    return true;
}

bool allShownDrawn(CKTPageThumbWnd& ctrl, const CKTPageDataLst& list) {
    int first = 0, last = 0;
    ctrl.GetShowThumb(first, last);
    for (int i = first; i <= std::min(last, int(list.size()) - 1); ++i)
        if (!list.at(i)->HasBitmap()) return false;
    return true;
}

// A document to measure: the generated one, or a corpus file by its name.
std::string pathOf(const std::string& name) {
    return name == "generated" ? documentPath() : "../shared/corpus/pdf/" + name;
}

// Opening: toolkit document and renderer loaded, the pane filled, then the pictures in view.
void BM_OpenFirstVisibleThumbnails(benchmark::State& state, const std::string& name) {
    EnsureBenchApp();
    const std::string path = pathOf(name);
    double fill = 0, first = 0, load = 0;
    int pages = 0;
    for (auto _ : state) {
        CPageThumbPane pane;
        pane.resize(300, 800);
        pane.show();
        QCoreApplication::processEvents();
        QElapsedTimer t;
        t.start();
        QXToolkitNS::PtlPDFDocument toolkit;
        CSharedRenderer renderer(true);
        if (!openDocument(state, path, toolkit, renderer)) return;
        load = msSince(t);
        CThumbnailLists lists(renderer);
        lists.SetupPageThumbnails(*pane.GetPageThumbWnd(), toolkit, {});
        fill = msSince(t) - load;
        pages = int(lists.GetPageList().size());
        while (!allShownDrawn(*pane.GetPageThumbWnd(), lists.GetPageList()))
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        first = msSince(t);
        lists.ClearPageThumbnails();
    }
    state.counters["pages"] = pages;
    state.counters["load_ms"] = load;
    state.counters["fill_ms"] = fill;
    state.counters["first_visible_ms"] = first;
}
BENCHMARK_CAPTURE(BM_OpenFirstVisibleThumbnails, generated_1000, std::string("generated"))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_OpenFirstVisibleThumbnails, corpus_117, std::string("big-geotopo-117p.pdf"))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_OpenFirstVisibleThumbnails, corpus_108, std::string("ja-jlshort-book.pdf"))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// Scrolling through the whole document half a view at a time while the worker draws: the
// longest time one scroll step with the events it brings keeps the window's thread.
void BM_ScrollPagePane(benchmark::State& state, const std::string& name) {
    EnsureBenchApp();
    const std::string path = pathOf(name);
    QXToolkitNS::PtlPDFDocument toolkit;
    CSharedRenderer renderer(true);
    if (!openDocument(state, path, toolkit, renderer)) return;
    CPageThumbPane pane;
    pane.resize(300, 800);
    pane.show();
    CThumbnailLists lists(renderer);
    lists.SetupPageThumbnails(*pane.GetPageThumbWnd(), toolkit, {});
    CKTPageThumbWnd& ctrl = *pane.GetPageThumbWnd();
    std::vector<double> busy; // every stretch the window's thread was kept, ms
    double worstCpu = 0;      // the same in the thread's CPU time
    int steps = 0;
    for (auto _ : state) {
        for (int pos = 0; pos <= ctrl.GetScrollLimit(); pos += ctrl.height() / 2) {
            QElapsedTimer t;
            t.start();
            const double cpu = threadCpuMs();
            ctrl.SetVScrollPos(pos);
            ctrl.repaint();
            QCoreApplication::processEvents();
            busy.push_back(msSince(t));
            worstCpu = std::max(worstCpu, threadCpuMs() - cpu);
            ++steps;
            // A user scrolls half a view in a few tens of milliseconds; pictures come in meanwhile.
            QElapsedTimer pause;
            pause.start();
            while (pause.elapsed() < 20) {
                QElapsedTimer turn;
                turn.start();
                const double turnCpu = threadCpuMs();
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
                busy.push_back(msSince(turn));
                worstCpu = std::max(worstCpu, threadCpuMs() - turnCpu);
            }
        }
    }
    std::sort(busy.begin(), busy.end());
    state.counters["steps"] = steps;
    state.counters["worst_busy_ms"] = busy.empty() ? 0 : busy.back();
    state.counters["worst_busy_cpu_ms"] = worstCpu;
    state.counters["p99_busy_ms"] = busy.empty() ? 0 : busy[busy.size() * 99 / 100];
    state.counters["over_50ms"] = double(std::count_if(busy.begin(), busy.end(), [](double ms) { return ms > 50; }));
    state.counters["cache_MiB"] = double(ctrl.GetCacheBytes()) / (1 << 20);
}
BENCHMARK_CAPTURE(BM_ScrollPagePane, generated_1000, std::string("generated"))->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_ScrollPagePane, corpus_117, std::string("big-geotopo-117p.pdf"))->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_ScrollPagePane, corpus_108, std::string("ja-jlshort-book.pdf"))->Unit(benchmark::kMillisecond)->Iterations(1);

// The page worker with a render that only fills a picture: every page of an n-page list asked
// for at once and drained; the time grows linearly with n.
void BM_PageWorkerDrain(benchmark::State& state) {
    EnsureBenchApp();
    const int n = int(state.range(0));
    QList<CPageThumbInfo> infos;
    for (int i = 0; i < n; ++i) infos.append({QSize(70, 100), 0, 0});
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<std::unique_ptr<CKTPageData>> entries;
        CKTPageDataLst list;
        MakePageEntries(infos, entries, list);
        CKTPageThumbWnd ctrl;
        ctrl.resize(300, 800);
        ctrl.SetPrefetchRows(n);
        ctrl.SetCacheLimit(qint64(1) << 40);
        int installed = 0;
        QObject::connect(&ctrl, &CRVThumbnailCtrl::pictureInstalled, [&](CRVThumbData*, int) { ++installed; });
        state.ResumeTiming();
        CKTMakeThumbThread worker(ctrl.GetChannel(), [](const CRVThumbRequest& r) {
            QImage image(r.size, QImage::Format_RGB32);
            image.fill(Qt::white);
            return image;
        });
        ctrl.SetThumbDataLst(&list);
        ctrl.Setup();
        while (installed < n) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        state.PauseTiming();
        worker.Stop();
        state.ResumeTiming();
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_PageWorkerDrain)->RangeMultiplier(4)->Range(1 << 8, 1 << 14)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

} // namespace

void EnsureBenchApp() {
    if (QApplication::instance()) return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "bench_frame";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
}
