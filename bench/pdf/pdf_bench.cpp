// Reading every operator of every page of the corpus through the PDF layer, beside two
// baselines that only have QPDF tokenise the same content streams. Run from the project root
// (the corpus is read from ../shared/corpus/pdf).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include <qpdf/BufferInputSource.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFTokenizer.hh>

#include "qxpdf/QXPDFLib.h"
#include "qxpdf/QXPDFQPDF.h"

using namespace QXPDFNS;
using QXCommonNS::QXPtr;

namespace {

// Opened documents are kept for the whole process, so the benchmarks walk the same set. A file for
// which begin returns anything but QXPDF_OK is left out for all of them.
struct Corpus {
    std::vector<QXPtr<QXPDF>> docs; // the files that open without a password
    Corpus() {
        const std::filesystem::path dir = "../shared/corpus/pdf";
        // With the error code, a missing folder gives an empty range instead of an exception, and
        // the benchmarks then run over no documents.
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
            if (e.path().extension() != ".pdf") continue;
            std::ifstream in(e.path(), std::ios::binary);
            QXPtr<QXPDF> pdf(new QXPDF());
            if (pdf->begin(in) == QXPDF_OK) docs.push_back(pdf);
        }
    }
};

// The first call opens the files. Each benchmark calls this before its timed loop, so opening is
// not measured.
const Corpus& corpus() {
    static const Corpus c;
    return c;
}

// A page's /Contents may be one stream or an array of them. Array order is kept and elements that
// are not streams are dropped, so [stream, null, stream] gives two entries; a page without
// contents gives none.
std::vector<QPDFObjectHandle> contentStreams(QPDFObjectHandle page) {
    std::vector<QPDFObjectHandle> out;
    QPDFObjectHandle c = page.getKey("/Contents");
    if (c.isStream()) out.push_back(c);
    else if (c.isArray())
        for (int i = 0; i < c.getArrayNItems(); ++i)
            if (c.getArrayItem(i).isStream()) out.push_back(c.getArrayItem(i));
    return out;
}

// QPDF reports operands and operators alike; only operators count, so "1 0 0 RG" adds 1, not 4.
class CountingCallbacks : public QPDFObjectHandle::ParserCallbacks {
public:
    long count = 0;
    void handleObject(QPDFObjectHandle obj, size_t, size_t) override {
        if (obj.isOperator()) ++count;
    }
    // Pure virtual in the base class, so it has to be defined even though nothing is left to do at
    // the end.
    void handleEOF() override {}
};

} // namespace

// The layer: every operator with the graphics and text state kept (all categories returned).
static void BM_LayerAllOperators(benchmark::State& state) {
    const auto& c = corpus();
    // Summed over all iterations, then divided by their number because the rate flag multiplies by
    // it again: 3 passes of 1000 operators give 3000 / 3 = 1000, reported as 3000 over the elapsed
    // time.
    long operators = 0;
    for (auto _ : state) {
        for (const auto& pdf : c.docs) {
            // Page numbers start at 1, so the last page is getPageCount() itself.
            for (int n = 1; n <= pdf->getPageCount(); ++n) {
                auto content = pdf->getPage(n)->beginContent();
                while (auto op = content->nextOperator(OC_All)) ++operators;
            }
        }
    }
    // Operators per second.
    state.counters["operators"] =
        benchmark::Counter(double(operators) / double(state.iterations()), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_LayerAllOperators)->Unit(benchmark::kMillisecond);

// The layer as the page walker reads: its default mask.
static void BM_LayerWalkerMask(benchmark::State& state) {
    const auto& c = corpus();
    for (auto _ : state) {
        for (const auto& pdf : c.docs) {
            for (int n = 1; n <= pdf->getPageCount(); ++n) {
                auto content = pdf->getPage(n)->beginContent();
                while (auto op = content->nextOperator(0x1D91A)) benchmark::DoNotOptimize(op.get());
            }
        }
    }
}
BENCHMARK(BM_LayerWalkerMask)->Unit(benchmark::kMillisecond);

// Baseline: QPDF parses the same streams into objects and operators.
static void BM_QPDFParseContentStream(benchmark::State& state) {
    const auto& c = corpus();
    for (auto _ : state) {
        for (const auto& pdf : c.docs) {
            QPDF* q = QXPDFNS::qpdfOf(*pdf);
            for (QPDFObjectHandle page : q->getAllPages()) {
                CountingCallbacks cb;
                try {
                    // Takes a stream or an array, which QPDF reads as one joined content. A page
                    // that throws keeps the count reached so far and the run goes on.
                    QPDFObjectHandle::parseContentStream(page.getKey("/Contents"), &cb);
                } catch (std::exception&) {
                }
                benchmark::DoNotOptimize(cb.count);
            }
        }
    }
}
BENCHMARK(BM_QPDFParseContentStream)->Unit(benchmark::kMillisecond);

// Baseline: QPDF's tokenizer alone over the decoded streams.
static void BM_QPDFTokenizer(benchmark::State& state) {
    const auto& c = corpus();
    for (auto _ : state) {
        for (const auto& pdf : c.docs) {
            QPDF* q = QXPDFNS::qpdfOf(*pdf);
            for (QPDFObjectHandle page : q->getAllPages()) {
                for (QPDFObjectHandle s : contentStreams(page)) {
                    // Declared outside the try block because the input source below only points at
                    // this buffer, which must outlive it.
                    std::shared_ptr<Buffer> data;
                    try {
                        // Decoding is part of the measured time. A stream whose filters cannot be
                        // decoded at this level throws and is skipped.
                        data = s.getStreamData(qpdf_dl_specialized);
                    } catch (std::exception&) {
                        continue;
                    }
                    auto input = std::make_shared<BufferInputSource>("content", data.get());
                    QPDFTokenizer tokenizer;
                    // Makes the end of input a tt_eof token, the loop's only exit. Otherwise it
                    // would come back as a bad token, which readToken is told to accept here, and
                    // the loop would not stop.
                    tokenizer.allowEOF();
                    long tokens = 0;
                    while (true) {
                        auto t = tokenizer.readToken(input, "content", true);
                        if (t.getType() == QPDFTokenizer::tt_eof) break;
                        // Inline image data after ID is binary and must not be split into tokens.
                        // QPDF first looks for its end, then the extra read takes the data whole,
                        // so ID and its data count as one.
                        if (t.getType() == QPDFTokenizer::tt_word && t.getValue() == "ID") {
                            tokenizer.expectInlineImage(input);
                            tokenizer.readToken(input, "content", true);
                        }
                        ++tokens;
                    }
                    benchmark::DoNotOptimize(tokens);
                }
            }
        }
    }
}
BENCHMARK(BM_QPDFTokenizer)->Unit(benchmark::kMillisecond);
