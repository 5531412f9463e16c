// The line and paragraph passes on hand-made pages of many short runs: the line walk, the
// joining of line pieces (every line against every later one) and the paragraph walk.
// Run by hand: build/release/bench/analyser/bench_analyser_lines
#include <benchmark/benchmark.h>

#include "ScriptedPageSource.h"
#include "kolt_page.h"

using namespace KOLT_ANALYZER;
using namespace KOLT_TEST;

namespace {

// A page of lines, each of runs spread over two columns; every tenth line a larger heading.
void FillPage(CKOLT_Page& page, int lines, int runsPerLine)
{
    page.Clear();
    page.width = 595;
    page.height = 842;
    page.pageBox = page.contentBox = {0, 0, 595, 842};
    for (int l = 0; l < lines; ++l) {
        const double size = l % 10 == 0 ? 14 : 8;
        const double y = 30 + l * (780.0 / lines);
        for (int r = 0; r < runsPerLine; ++r) {
            const double x = 30 + r * (520.0 / runsPerLine) + (r >= runsPerLine / 2 ? 20 : 0);
            CQXPW_Text run = MakeRun(u"word", x, y, size);
            int cursor = 0;
            auto t = std::make_unique<CKOLT_Text>(page.NextTextId(), 0, run, cursor, 4);
            CKOLT_Text& ref = *t;
            page.directionTally += 4;
            page.RegisterText(std::move(t), ref.GetBox());
        }
    }
}

void BM_LinesAndParagraphs(benchmark::State& state)
{
    CKOLT_Page page;
    size_t lines = 0, paragraphs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        FillPage(page, static_cast<int>(state.range(0)), 12);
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
BENCHMARK(BM_LinesAndParagraphs)->Arg(60)->Arg(240)->Arg(960)->Unit(benchmark::kMillisecond);

} // namespace
