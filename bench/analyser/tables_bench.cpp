// The table passes on a ruled grid drawn one segment at a time, with a word in every cell:
// cell detection (with shading and cell clashes), texts into cells, the finishing passes.
// Run by hand: build/release/bench/analyser/bench_analyser_tables
#include <benchmark/benchmark.h>

#include <string>

#include "ScriptedPageSource.h"
#include "kolt_lib.h"

using namespace KOLT_ANALYZER;
using namespace KOLT_TEST;

namespace {

// n x n cells of 40 x 14 pt, each side its own segment (4 n^2 segments).
void FillGrid(CKOLT_Lib& lib, CKOLT_Page& page, int n) {
    page.Clear();
    page.context = &lib;
    page.width = 40.0 * n + 40;
    page.height = 14.0 * n + 40;
    page.pageBox = page.contentBox = page.objectBox = KOLT_Box{0, 0, page.width, page.height};
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) {
            const double left = 20 + 40.0 * c, top = 20 + 14.0 * r;
            page.AddGraphic(MakeLine(left, top, left + 40, top));
            page.AddGraphic(MakeLine(left, top + 14, left + 40, top + 14));
            page.AddGraphic(MakeLine(left, top, left, top + 14));
            page.AddGraphic(MakeLine(left + 40, top, left + 40, top + 14));
            const std::string word = std::string(1, 'r').append(std::to_string(r)).append(1, 'c').append(std::to_string(c));
            CQXPW_Text run = MakeRun(std::u16string(word.begin(), word.end()), left + 3, top + 10, 6);
            int cursor = 0;
            auto t = std::make_unique<CKOLT_Text>(page.NextTextId(), lib.NextSerial(), run, cursor,
                                                  static_cast<int>(run.charCounts.size()));
            t->run.originX = left + 3;
            t->run.originY = top + 10;
            t->UpdateBox();
            page.directionTally += t->charCount;
            CKOLT_Text& ref = *t;
            page.RegisterText(std::move(t), ref.GetBox());
        }
}

void BM_RuledGrid(benchmark::State& state) {
    CKOLT_Lib lib(std::make_unique<ScriptedPageSource>(ScriptedDocument{}, std::make_shared<ScriptedLog>()));
    lib.CreateStandardStyles();
    CKOLT_Page& page = lib.Page();
    const int n = static_cast<int>(state.range(0));
    size_t cells = 0;
    for (auto _ : state) {
        state.PauseTiming();
        FillGrid(lib, page, n);
        state.ResumeTiming();
        page.DetectTables(3);
        page.ValidateTables();
        page.AssignTextsToCells();
        if (!page.cells.empty() && !page.tables.empty()) {
            page.BuildCellParagraphs();
            page.FinishTables();
        }
        cells = page.cells.size();
    }
    state.counters["segments"] = 4.0 * n * n;
    state.counters["cells"] = static_cast<double>(cells);
    state.SetComplexityN(4 * n * n);
}
BENCHMARK(BM_RuledGrid)->Arg(10)->Arg(25)->Arg(50)->Arg(100)->Complexity()->Unit(benchmark::kMillisecond);

} // namespace
