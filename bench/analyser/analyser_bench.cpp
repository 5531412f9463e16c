// Page loading and the text passes after it, on synthetic pages: dense text, ruled tables
// and word-spaced runs. Run by hand: build/release/bench/analyser/bench_analyser
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "ScriptedPageSource.h"
#include "kolt_lib.h"

using namespace KOLT_ANALYZER;
using namespace KOLT_TEST;

namespace {

// A page of lines of words, a ruled grid and some bold (overprinted) headings.
ScriptedPage DensePage(int lines, int wordsPerLine) {
    // The lines share 760 pt of height whatever their number: 60 lines stand about 12.7 pt apart,
    // 240 only about 3.2 pt. Both counts must be above zero.
    ScriptedPage page;
    for (int l = 0; l < lines; ++l) {
        const double y = 40 + l * (760.0 / lines);
        for (int w = 0; w < wordsPerLine; ++w) {
            const double x = 30 + w * (540.0 / wordsPerLine);
            // Baselines within a line vary by 0, 0.2 and 0.4 pt, so words of one line do not share
            // an exact y.
            page.items.push_back(MakeRun(u"word", x, y + 0.2 * (w % 3), 8));
            // The first word of every twentieth line is drawn twice, 0.3 pt apart: 3 copies for 60
            // lines, 12 for 240.
            if (l % 20 == 0 && w == 0)
                page.items.push_back(MakeRun(u"word", x + 0.3, y, 8)); // faked bold
        }
    }
    // The 21 rules each way span 30 to 570 across and 40 to 800 down, the same area as the words.
    for (int i = 0; i <= 20; ++i) {
        page.items.push_back(MakeLine(30, 40 + i * 38, 570, 40 + i * 38, 0.5));
        page.items.push_back(MakeLine(30 + i * 27, 40, 30 + i * 27, 800, 0.5));
    }
    return page;
}

// One converter serves all iterations, so its construction is not timed.
void RunConversion(benchmark::State& state, ScriptedDocument doc) {
    TempDir dir;
    CKOLT_Lib lib(std::make_unique<ScriptedPageSource>(doc, nullptr));
    lib.SetOutFolder(dir.UPath());
    lib.SetBaseName(u"bench");
    size_t texts = 0;
    // The count grows over all iterations, which is why it is divided by iterations times pages
    // below.
    InspectBeforeWriting(lib, [&](CKOLT_Lib&, CKOLT_Page& page) { texts += page.texts.size(); });
    for (auto _ : state) {
        // The pages come from the scripted source; the stream only has to be there, and each
        // conversion gets a fresh one.
        std::istringstream in("%PDF");
        if (lib.Convert(&in) != KOLT_NO_ERROR)
            state.SkipWithError("conversion failed");
    }
    state.counters["texts/page"] = benchmark::Counter(static_cast<double>(texts) /
                                                      static_cast<double>(state.iterations() * doc.pages.size()));
    state.counters["pages/s"] = benchmark::Counter(static_cast<double>(state.iterations() * doc.pages.size()),
                                                   benchmark::Counter::kIsRate);
}

// With 12 words a line, a page has 723 runs for 60 lines and 2892 for 240, overprinted copies
// included.
void BM_DenseTextPages(benchmark::State& state) {
    ScriptedDocument doc;
    for (int i = 0; i < 10; ++i)
        doc.pages.push_back(DensePage(static_cast<int>(state.range(0)), 12));
    RunConversion(state, doc);
}
BENCHMARK(BM_DenseTextPages)->Arg(60)->Arg(240)->Unit(benchmark::kMillisecond);

void BM_LetterSpacedRuns(benchmark::State& state) {
    // Runs that loading splits into one text per character.
    ScriptedDocument doc;
    ScriptedPage page;
    for (int l = 0; l < 80; ++l) {
        CQXPW_Text run = MakeRun(u"L E T T E R S P A C E D  H E A D I N G", 30, 40 + 9 * l, 8);
        run.textState.charSpacing = 7;
        page.items.push_back(run);
    }
    doc.pages.assign(10, page);
    RunConversion(state, doc);
}
BENCHMARK(BM_LetterSpacedRuns)->Unit(benchmark::kMillisecond);

void BM_ReadingOrderSecondPass(benchmark::State& state) {
    // The full-page sort of the second layout pass, on its own.
    CKOLT_Page page;
    page.width = 595;
    page.height = 842;
    page.pageBox = {0, 0, 595, 842};
    const int n = static_cast<int>(state.range(0));
    std::vector<std::unique_ptr<CKOLT_Text>> texts;
    // Filling the page is kept out of the timing. It is repeated each round because the sort
    // leaves the texts already in order.
    for (auto _ : state) {
        state.PauseTiming();
        page.Clear();
        page.singleCharRuns = false;
        for (int i = 0; i < n; ++i) {
            // The steps 37 and 13 scatter the texts, so drawing order is far from reading order. A
            // position repeats only after 20520 texts, more than the largest run uses.
            CQXPW_Text run = MakeRun(u"x", 30 + (i * 37) % 540, 40 + (i * 13) % 760, 8);
            int cursor = 0;
            auto t = std::make_unique<CKOLT_Text>(page.NextTextId(), i, run, cursor, 1);
            // The box is copied first, because t may already be empty when the other argument of
            // RegisterText is evaluated.
            const KOLT_Box box = t->GetBox();
            page.RegisterText(std::move(t), box);
        }
        state.ResumeTiming();
        page.OrderTexts(true);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ReadingOrderSecondPass)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The corpus through the converter and the page walker: loading and the text passes of every
// page of the unencrypted files (the later passes and writers as far as this build has them).
void BM_Corpus(benchmark::State& state) {
    // The files are read into memory before the loop, so disk reads are not measured.
    std::vector<std::string> pdfs;
    // With the error code, a missing folder gives an empty list instead of an exception, and the
    // benchmark is skipped below.
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(TESSELIN_CORPUS_DIR, ec))
        if (e.path().extension() == ".pdf" && e.path().filename().string().rfind("enc-", 0) != 0) {
            std::ifstream in(e.path(), std::ios::binary);
            pdfs.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    if (pdfs.empty()) {
        state.SkipWithError("corpus not found");
        return;
    }
    TempDir dir;
    int pages = 0;
    for (auto _ : state) {
        for (const std::string& pdf : pdfs) {
            // Each file gets a new converter, whose construction is part of the measured time.
            CKOLT_Lib lib;
            lib.SetOutFolder(dir.UPath());
            lib.SetBaseName(u"bench");
            InspectBeforeWriting(lib, [&](CKOLT_Lib&, CKOLT_Page&) { ++pages; });
            std::istringstream in(pdf);
            // The result is not checked: a file that fails adds only the pages the hook saw.
            lib.Convert(&in);
        }
    }
    state.counters["pages/s"] = benchmark::Counter(pages, benchmark::Counter::kIsRate);
    state.counters["files"] = static_cast<double>(pdfs.size());
}
BENCHMARK(BM_Corpus)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
