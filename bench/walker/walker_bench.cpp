// Walks every page of every corpus PDF, and runs pdftotext -raw (and pathwen-dump) on the same
// files for comparison. Run from anywhere; the corpus path is built in.
//
//   build/release/bench/walker/walker_bench --benchmark_min_time=5
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <pathwen/QXPDFExplorer.h>

// Times three ways of reading one set of PDFs: an in-process walk with QXPDFExplorer, and two
// command-line tools started once per file. All three take their files from corpus(), which on its
// first call loads paths, bytes and user passwords and keeps them until the program ends. The walk
// parses the bytes held in memory, while the child processes get a path and, where there is one,
// the password. The walk reports pages and items per second; the process runs report CPU time,
// taken as the difference of two readings around the loop.
extern char** environ;

namespace {

namespace fs = std::filesystem;

struct CorpusFile {
    fs::path path;
    std::string bytes;
    std::string password; // user password, empty when none
};

// Maps the first tab-separated column of a manifest line to its user password. A manifest that
// cannot be opened gives an empty map, and a later line for the same name replaces the earlier
// one.
std::map<std::string, std::string> userPasswords() {
    std::map<std::string, std::string> result;
    std::ifstream in(fs::path(CORPUS_DIR) / "MANIFEST.tsv");
    std::string line;
    while (std::getline(in, line)) {
        const size_t at = line.find("user=");
        if (at == std::string::npos) continue;
        const size_t end = line.find_first_of(";\t", at);
        // The value ends at a semicolon, a tab or the end of the line. In "a.pdf<tab>user=abc;x",
        // at is 6 and end is 14, so 14 - 6 - 5 = 3 characters are taken from position 11: "abc".
        const std::string value = line.substr(at + 5, end == std::string::npos ? std::string::npos : end - at - 5);
        // A password marked "(empty)" gets no entry, so corpus() stores an empty string and no
        // password is passed on.
        if (value != "(empty)") result[line.substr(0, line.find('\t'))] = value;
    }
    return result;
}

const std::vector<CorpusFile>& corpus() {
    static const std::vector<CorpusFile> files = [] {
        std::vector<CorpusFile> out;
        const auto passwords = userPasswords();
        std::vector<fs::path> paths;
        for (const auto& e : fs::directory_iterator(fs::path(CORPUS_DIR) / "pdf"))
            if (e.path().extension() == ".pdf") paths.push_back(e.path());
        // Directory iteration has no specified order; sorting gives each run the same sequence.
        std::sort(paths.begin(), paths.end());
        for (const fs::path& p : paths) {
            std::ifstream in(p, std::ios::binary);
            std::ostringstream bytes;
            bytes << in.rdbuf();
            auto it = passwords.find(p.filename().string());
            out.push_back({p, bytes.str(), it == passwords.end() ? "" : it->second});
        }
        return out;
    }();
    return files;
}

// Walks all pages of one file; returns the number of pages and adds the records to `items`.
int walkFile(const CorpusFile& f, unsigned mask, long long& items) {
    std::istringstream in(f.bytes);
    QXPDFExplorerSession session;
    QXPDFExplorer x(session);
    int flags = 0;
    int r = x.OpenPdfFile(in, flags, 0);
    // A password is tried only for result 2049 with the 2 bit set in flags. SetPassword's result
    // replaces r, so the pages are walked only if it gives 0.
    if (r == 2049 && (flags & 2) && !f.password.empty())
        r = x.SetPassword(2, icu::UnicodeString::fromUTF8(f.password));
    int pages = 0;
    if (r == 0 || (r == 2049 && !(flags & 2))) {
        pages = x.GetPageCount();
        for (int p = 1; p <= pages; ++p) {
            x.SetTargetBoxType(QXPW_CropBox);
            // A page that does not begin is passed over without EndPage, yet still counts in the
            // returned total.
            if (x.BeginPage(p) != 0) continue;
            for (int t; (t = x.LoadContents(mask)) != QXPW_ContentEnd;) {
                // Keeps the compiler from dropping the text length as an unused result.
                if (t == QXPW_ContentText) benchmark::DoNotOptimize(x.GetText()->text.length());
                ++items;
            }
            x.EndPage();
        }
    }
    x.ClosePdfFile();
    return pages;
}

void BM_WalkCorpus(benchmark::State& state) {
    const unsigned mask = static_cast<unsigned>(state.range(0));
    long long pages = 0, items = 0;
    for (auto _ : state) {
        for (const CorpusFile& f : corpus()) pages += walkFile(f, mask, items);
    }
    // Totals run over all iterations, and kIsRate divides them by the elapsed time: 3 rounds of
    // 100 pages in 2 s show 150 per second.
    state.counters["pages"] = benchmark::Counter(double(pages), benchmark::Counter::kIsRate);
    state.counters["items"] = benchmark::Counter(double(items), benchmark::Counter::kIsRate);
}
// The analyser's normal walk, its text-only walk, and the full default mask.
BENCHMARK(BM_WalkCorpus)->Arg(0xD11A)->Arg(0x811A)->Arg(0x1D91A)->Unit(benchmark::kMillisecond)->UseRealTime();

// Takes args by value because argv needs writable pointers, which stay valid until the spawn
// returns. The result is -1 when the spawn fails, otherwise the raw wait status, not an exit code.
int runProcess(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    int status = 0;
    // Waiting also matters for the figures: RUSAGE_CHILDREN counts only children that have been
    // waited for.
    waitpid(pid, &status, 0);
    return status;
}

// CPU seconds (user and system) of the children that have ended so far.
double childCpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// pdftotext -raw on every file, one process each.
void BM_PdftotextCorpus(benchmark::State& state) {
    // The reading is cumulative for the whole program, so the start value removes children of
    // earlier benchmarks.
    const double cpu = childCpuSeconds();
    for (auto _ : state) {
        for (const CorpusFile& f : corpus()) {
            std::vector<std::string> args = {"pdftotext", "-raw", "-enc", "UTF-8"};
            if (!f.password.empty()) args.insert(args.end(), {"-upw", f.password});
            args.insert(args.end(), {f.path.string(), "/dev/null"});
            runProcess(args);
        }
    }
    state.counters["childCPU_s"] = benchmark::Counter(childCpuSeconds() - cpu, benchmark::Counter::kAvgIterations);
}
// Real time is used because the parent mainly waits, so its own CPU time would say little about
// the work.
BENCHMARK(BM_PdftotextCorpus)->Unit(benchmark::kMillisecond)->UseRealTime();

// pathwen-dump on every file, one process each: the same start-up costs as pdftotext.
void BM_DumpProcessCorpus(benchmark::State& state) {
    const double cpu = childCpuSeconds();
    for (auto _ : state) {
        for (const CorpusFile& f : corpus()) {
            std::vector<std::string> args = {PATHWEN_DUMP, f.path.string()};
            if (!f.password.empty()) args.insert(args.end(), {"--password", f.password});
            runProcess(args);
        }
    }
    state.counters["childCPU_s"] = benchmark::Counter(childCpuSeconds() - cpu, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_DumpProcessCorpus)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
