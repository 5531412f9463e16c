// The line and paragraph passes on hand-made pages: the whole line walk and paragraph walk on
// pages of two columns, and the joining of line pieces, which compares every line with every
// later one. Run by hand: build/release/bench/analyser/bench_analyser_lines
#include <benchmark/benchmark.h>

#include "ScriptedPageSource.h"
#include "kolt_page.h"

using namespace KOLT_ANALYZER;
using namespace KOLT_TEST;

namespace {

void SetUp(CKOLT_Page& page) {
    page.Clear();
    page.width = 595;
    page.height = 842;
    page.pageBox = page.contentBox = {0, 0, 595, 842};
}

// Rows 10 pt apart, each of runs spread over two columns; every tenth row a larger heading.
void FillPage(CKOLT_Page& page, int rows, int runsPerRow) {
    SetUp(page);
    for (int l = 0; l < rows; ++l) {
        const double size = l % 10 == 0 ? 9 : 8;
        const double y = 30 + 10.0 * l;
        for (int r = 0; r < runsPerRow; ++r) {
            const double x = 30 + r * (500.0 / runsPerRow) + (r >= runsPerRow / 2 ? 30 : 0);
            CQXPW_Text run = MakeRun(u"word", x, y, size);
            int cursor = 0;
            auto t = std::make_unique<CKOLT_Text>(page.NextTextId(), 0, run, cursor, 4);
            CKOLT_Text& ref = *t;
            page.directionTally += 4;
            page.RegisterText(std::move(t), ref.GetBox());
        }
    }
}

void BM_LinesAndParagraphs(benchmark::State& state) {
    CKOLT_Page page;
    size_t lines = 0, paragraphs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        FillPage(page, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
        state.ResumeTiming();
        page.BuildTextLines();
        page.BuildParagraphs();
        lines = page.lines.size();
        paragraphs = page.paragraphs.size();
    }
    state.counters["lines"] = static_cast<double>(lines);
    state.counters["paragraphs"] = static_cast<double>(paragraphs);
    state.counters["pages/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LinesAndParagraphs)->Args({20, 12})->Args({78, 12})->Args({78, 48})->Unit(benchmark::kMillisecond);

// n line pieces in rows of four that never join: the cost of comparing every pair.
void BM_MergeLinePieces(benchmark::State& state) {
    CKOLT_Page page;
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        SetUp(page);
        for (int i = 0; i < n; ++i) {
            KOLT_LineState s;
            s.across = 20 + (i / 4) * (800.0 / (n / 4 + 1));
            s.start = 30 + (i % 4) * 140;
            s.end = s.start + 100;
            s.height = 0.5;
            int id = i;
            page.lines[i] = std::make_unique<CKOLT_TextLine>(id, s, std::vector<int>{});
            page.lines[i]->UpdateBox();
        }
        state.ResumeTiming();
        page.MergeTextLines();
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_MergeLinePieces)->RangeMultiplier(4)->Range(64, 4096)->Complexity()->Unit(benchmark::kMillisecond);

} // namespace
