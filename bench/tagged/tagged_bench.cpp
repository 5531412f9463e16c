// The batch recognises every page of a long corpus document into a package; tag-pdf tags the
// package. Wall time and peak memory of both, and tag-pdf's peak memory on the first ten pages
// beside all of them (memory that does not grow with the page count stays close). And tag-pdf on
// the package of a hostile file of 65,542 objects in one object stream, a page of 32,768 links
// (goal: within 500 MB in release; its processor time is the figure to watch).
// Run by hand: build/release/bench/tagged/bench_tagged
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Run {
    double seconds = 0;
    double cpuSeconds = 0; // user and system
    double peakMb = 0;
    int status = -1;
};

// Runs the program with its own settings, runtime and temporary folders under sandbox.
Run RunProgram(const std::vector<std::string>& argv, const fs::path& sandbox) {
    Run run;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_RUNTIME_DIR", "TMPDIR"}) {
            const fs::path folder = sandbox / name;
            fs::create_directories(folder);
            fs::permissions(folder, fs::perms::owner_all);
            setenv(name, folder.c_str(), 1);
        }
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    if (pid < 0 || wait4(pid, &status, 0, &usage) < 0) return run;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    run.peakMb = double(usage.ru_maxrss) / 1024.0;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// A scratch folder for one benchmark's package and outputs, removed with it.
struct Scratch {
    fs::path dir = fs::temp_directory_path() / ("bench_tagged_" + std::to_string(getpid()));
    Scratch() { fs::create_directories(dir); }
    ~Scratch() {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
    std::string package() const { return (dir / "doc.ivor").string(); }
};

void BM_RecogniseThenTag(benchmark::State& state, const char* file) {
    const fs::path pdf = fs::path(TAGGED_CORPUS_DIR) / file;
    if (!fs::exists(pdf)) {
        state.SkipWithError("the corpus file is missing");
        return;
    }
    const Scratch scratch;
    const fs::path& dir = scratch.dir;
    const std::string package = scratch.package();
    for (auto _ : state) {
        const Run recognised = RunProgram({CORVANE_EXE, "/D", pdf.string(), "/O", package}, dir);
        const Run tagged = RunProgram({TAG_PDF_EXE, package, (dir / "doc.tag.pdf").string()}, dir);
        const Run first10 =
            RunProgram({TAG_PDF_EXE, package, (dir / "ten.tag.pdf").string(), "--pages", "1-10"}, dir);
        if (recognised.status != 0 || tagged.status != 0 || first10.status != 0) {
            state.SkipWithError("a run failed");
            break;
        }
        state.SetIterationTime(tagged.seconds);
        state.counters["recognise_s"] = recognised.seconds;
        state.counters["tag_s"] = tagged.seconds;
        state.counters["tag/recognise"] = tagged.seconds / recognised.seconds;
        state.counters["recognise_MB"] = recognised.peakMb;
        state.counters["tag_MB"] = tagged.peakMb;
        state.counters["tag_10pages_MB"] = first10.peakMb;
    }
}

void BM_TagHostilePackage(benchmark::State& state, const char* file) {
    const fs::path pdf = fs::path(TAGGED_HOSTILE_DIR) / file;
    if (!fs::exists(pdf)) {
        state.SkipWithError("the hostile file is missing");
        return;
    }
    const Scratch scratch;
    const fs::path& dir = scratch.dir;
    const std::string package = scratch.package();
    if (RunProgram({CORVANE_EXE, "/D", pdf.string(), "/O", package}, dir).status != 0) {
        state.SkipWithError("the package could not be made");
        return;
    }
    for (auto _ : state) {
        const Run tagged = RunProgram({TAG_PDF_EXE, package, (dir / "doc.tag.pdf").string()}, dir);
        if (tagged.status != 0) {
            state.SkipWithError("a run failed");
            break;
        }
        state.SetIterationTime(tagged.seconds);
        state.counters["tag_s"] = tagged.seconds;
        state.counters["tag_cpu_s"] = tagged.cpuSeconds;
        state.counters["tag_MB"] = tagged.peakMb;
    }
}

} // namespace

BENCHMARK_CAPTURE(BM_RecogniseThenTag, geotopo_117_pages, "big-geotopo-117p.pdf")
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_RecogniseThenTag, jlshort_108_pages, "ja-jlshort-book.pdf")
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_TagHostilePackage, links_32768_one_object_stream, "bug1978317.pdf")
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
