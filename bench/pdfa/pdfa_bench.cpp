// Checks every file of ../shared/pdfa at its level in one process (validate runs), and repairs
// them (fix runs, output written to memory). Counters: files, findings, and the peak resident
// size, which must stay flat however many files went before. BM_FixCorpus repairs every file
// of ../shared/corpus and gives the slowest repair.
//
//   build/release/bench/pdfa/pdfa_bench --benchmark_min_time=1
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "mendrix/QXPDFFixUp.h"

namespace {

using QXPDFFixUpNS::QXPDFFixUp;

struct TestFile {
    std::string name;
    QXPDFFixUp::PDFA_TYPE level;
    std::string bytes;
};

const std::vector<TestFile>& files() {
    static const std::vector<TestFile> out = [] {
        static const std::map<std::string, QXPDFFixUp::PDFA_TYPE> levels = {
            {"1a", QXPDFFixUp::PDFA_1A}, {"1b", QXPDFFixUp::PDFA_1B}, {"2a", QXPDFFixUp::PDFA_2A}, {"2b", QXPDFFixUp::PDFA_2B}, {"2u", QXPDFFixUp::PDFA_2U}, {"3a", QXPDFFixUp::PDFA_3A}, {"3b", QXPDFFixUp::PDFA_3B}, {"3u", QXPDFFixUp::PDFA_3U}};
        std::vector<TestFile> result;
        std::ifstream manifest(std::string(PDFA_DIR) + "/MANIFEST.tsv");
        std::string line;
        std::getline(manifest, line); // header
        while (std::getline(manifest, line)) {
            std::istringstream fields(line);
            std::string name, level;
            std::getline(fields, name, '\t');
            std::getline(fields, level, '\t');
            auto lv = levels.find(level);
            if (lv == levels.end()) continue;
            std::ifstream in(std::string(PDFA_DIR) + "/pdf/" + name, std::ios::binary);
            result.push_back({name, lv->second, std::string(std::istreambuf_iterator<char>(in), {})});
        }
        return result;
    }();
    return out;
}

long peakResidentKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void BM_ValidateAll(benchmark::State& state) {
    const auto& all = files();
    size_t findings = 0;
    for (auto _ : state) {
        for (const TestFile& f : all) {
            auto fixUp = QXCommonNS::makeQX<QXPDFFixUp>();
            std::istringstream in(f.bytes);
            fixUp->validatePDFA(f.level, &in);
            findings += fixUp->getError().size();
        }
    }
    state.counters["files"] = double(all.size());
    state.counters["findings"] = double(findings);
    state.counters["peak_KiB"] = double(peakResidentKiB());
}
BENCHMARK(BM_ValidateAll)->Unit(benchmark::kSecond)->Iterations(1);

void BM_FixAll(benchmark::State& state) {
    const auto& all = files();
    for (auto _ : state) {
        for (const TestFile& f : all) {
            auto fixUp = QXCommonNS::makeQX<QXPDFFixUp>();
            fixUp->setICCProfileRGB(QXCommonNS::QXUri(icu::UnicodeString(u"/usr/share/color/icc/sRGB.icc")));
            fixUp->setICCProfileCMYK(
                QXCommonNS::QXUri(icu::UnicodeString(u"/usr/share/color/icc/ghostscript/default_cmyk.icc")));
            std::istringstream in(f.bytes);
            fixUp->fixUpPDFA(f.level, &in);
            if (auto doc = fixUp->getQXPDF()) {
                std::ostringstream out;
                doc->output(out);
            }
        }
    }
    state.counters["files"] = double(all.size());
    state.counters["peak_KiB"] = double(peakResidentKiB());
}
BENCHMARK(BM_FixAll)->Unit(benchmark::kSecond)->Iterations(1);

// Repairs every file of ../shared/corpus towards 2b and 1b, one at a time (each run includes the
// check of what the repair wrote). Counters: the slowest repair in seconds and its file number
// in the manifest; the goal is at most 2 s a file.
void BM_FixCorpus(benchmark::State& state) {
    const auto level = state.range(0) == 1 ? QXPDFFixUp::PDFA_1B : QXPDFFixUp::PDFA_2B;
    std::vector<std::string> corpus;
    std::ifstream manifest(std::string(CORPUS_DIR) + "/MANIFEST.tsv");
    std::string line;
    std::getline(manifest, line);
    while (std::getline(manifest, line)) {
        std::string name = line.substr(0, line.find('\t'));
        std::ifstream in(std::string(CORPUS_DIR) + "/pdf/" + name, std::ios::binary);
        corpus.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    double slowest = 0;
    size_t slowestIndex = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < corpus.size(); ++i) {
            const auto start = std::chrono::steady_clock::now();
            auto fixUp = QXCommonNS::makeQX<QXPDFFixUp>();
            fixUp->setICCProfileRGB(QXCommonNS::QXUri(icu::UnicodeString(u"/usr/share/color/icc/sRGB.icc")));
            fixUp->setICCProfileCMYK(
                QXCommonNS::QXUri(icu::UnicodeString(u"/usr/share/color/icc/ghostscript/default_cmyk.icc")));
            std::istringstream in(corpus[i]);
            fixUp->fixUpPDFA(level, &in);
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            if (seconds > slowest) {
                slowest = seconds;
                slowestIndex = i + 1;
            }
        }
    }
    state.counters["files"] = double(corpus.size());
    state.counters["slowest_s"] = slowest;
    state.counters["slowest_file"] = double(slowestIndex);
}
BENCHMARK(BM_FixCorpus)->Arg(2)->Arg(1)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace
