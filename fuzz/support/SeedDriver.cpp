// Runs a fuzz target without libFuzzer, in the test build: every input given (a folder gives
// its files), then random changes of them until the time is up. Not guided by coverage; it
// catches what the seeds and blind changes of them reach under the test build's sanitizers.
// An input that crashes, trips a sanitizer or runs past its time is written to the artifact
// prefix and its file named; run the target on that file to replay it.
//   fuzz_<name> [-max_total_time=S] [-timeout=S] [-seed=N] [-artifact_prefix=P] FILE|FOLDER...
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <sanitizer/common_interface_defs.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// As libFuzzer does: an abort in a target's own checks is reported like a sanitizer error, and
// an allocation beyond 2 GB is a failure rather than a slow swap.
// UndefinedBehaviorSanitizer ends with an abort too, so that the input is saved.
extern "C" const char* __asan_default_options() { return "handle_abort=1:max_allocation_size_mb=2048"; }
extern "C" const char* __ubsan_default_options() { return "abort_on_error=1"; }

namespace {

using Bytes = std::vector<uint8_t>;

// The input being run and the file it goes to if the run dies; the handlers only write them.
Bytes g_current;
std::string g_artifact;

void writeAll(int fd, const void* data, size_t size) {
    const auto* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n <= 0) return;
        p += n;
        size -= static_cast<size_t>(n);
    }
}

void saveCurrent() {
    if (g_artifact.empty()) return;
    const int fd = ::open(g_artifact.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return;
    writeAll(fd, g_current.data(), g_current.size());
    ::close(fd);
    static constexpr std::string_view kHead = "\n== the failing input is in ";
    writeAll(2, kHead.data(), kHead.size());
    writeAll(2, g_artifact.data(), g_artifact.size());
    writeAll(2, "\n", 1);
}

void onTimeout(int) {
    static constexpr std::string_view kMessage = "\n== an input ran past its time limit (-timeout)";
    writeAll(2, kMessage.data(), kMessage.size());
    saveCurrent();
    ::_exit(70);
}

void run(const Bytes& input, unsigned timeout) {
    g_current = input;
    // A copy of the exact size, so that reading past the end is caught.
    std::unique_ptr<uint8_t[]> copy(new uint8_t[std::max<size_t>(input.size(), 1)]);
    std::copy(input.begin(), input.end(), copy.get());
    ::alarm(timeout);
    LLVMFuzzerTestOneInput(copy.get(), input.size());
    ::alarm(0);
}

Bytes readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class Mutator {
public:
    Mutator(const std::vector<Bytes>& seeds, uint64_t seed) : m_seeds(seeds), m_random(seed) {
        size_t longest = 0;
        for (const auto& s : seeds) longest = std::max(longest, s.size());
        m_maxLength = std::clamp<size_t>(2 * longest, 4096, size_t(1) << 20);
    }

    Bytes next() {
        Bytes b = m_seeds[below(m_seeds.size())];
        for (size_t n = 1 + below(4); n > 0; --n) change(b);
        if (b.size() > m_maxLength) b.resize(m_maxLength);
        return b;
    }

private:
    size_t below(size_t n) { return n == 0 ? 0 : std::uniform_int_distribution<size_t>(0, n - 1)(m_random); }

    void change(Bytes& b) {
        static constexpr char kSpecial[] = "\0\x01\x7f\x80\xff 09-.+<>()[]{}/\\%\"'&#\n\r\t";
        static constexpr std::string_view kBytes(kSpecial, sizeof kSpecial - 1);
        static constexpr std::string_view kNumbers[] = {"0", "-1", "1", "255", "256", "65535", "65536",
                                                        "2147483647", "4294967296", "-2147483649",
                                                        "99999999999999999999", "1e308", ".0000001", "NaN"};
        const size_t at = below(b.size() + 1);
        switch (below(b.empty() ? 2 : 8)) {
        case 0: { // insert a few random bytes
            Bytes more(1 + below(16));
            for (auto& c : more) c = static_cast<uint8_t>(below(256));
            b.insert(b.begin() + at, more.begin(), more.end());
            break;
        }
        case 1: { // insert a piece of a seed
            const Bytes& other = m_seeds[below(m_seeds.size())];
            const size_t from = below(other.size() + 1);
            const size_t length = std::min(other.size() - from, 1 + below(64));
            b.insert(b.begin() + at, other.begin() + from, other.begin() + from + length);
            break;
        }
        case 2: b[below(b.size())] ^= static_cast<uint8_t>(1u << below(8)); break;
        case 3: b[below(b.size())] = static_cast<uint8_t>(below(256)); break;
        case 4: b[below(b.size())] = static_cast<uint8_t>(kBytes[below(kBytes.size())]); break;
        case 5: { // erase a piece
            const size_t from = below(b.size());
            b.erase(b.begin() + from, b.begin() + from + std::min(b.size() - from, 1 + below(64)));
            break;
        }
        case 6: { // repeat a piece
            const size_t from = below(b.size());
            const Bytes piece(b.begin() + from, b.begin() + from + std::min(b.size() - from, 1 + below(64)));
            b.insert(b.begin() + below(b.size() + 1), piece.begin(), piece.end());
            break;
        }
        default: { // put another number in place of a number, or in at a place
            size_t from = below(b.size());
            while (from < b.size() && !std::isdigit(b[from])) ++from;
            size_t to = from;
            while (to < b.size() && (std::isdigit(b[to]) || b[to] == '.')) ++to;
            const std::string_view number = kNumbers[below(std::size(kNumbers))];
            b.erase(b.begin() + std::min(from, b.size()), b.begin() + to);
            b.insert(b.begin() + std::min(from, b.size()), number.begin(), number.end());
            break;
        }
        }
    }

    const std::vector<Bytes>& m_seeds;
    std::mt19937_64 m_random;
    size_t m_maxLength;
};

} // namespace

int main(int argc, char** argv) {
    double seconds = 3;
    unsigned timeout = 25;
    uint64_t seed = std::random_device{}();
    std::string prefix = "./";
    std::vector<std::filesystem::path> files;
    bool corpus = false; // a folder was given: the changes follow the seeds
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const auto value = [&](std::string_view name) { return std::string(arg.substr(name.size())); };
        if (arg.starts_with("-max_total_time=")) seconds = std::stod(value("-max_total_time="));
        else if (arg.starts_with("-timeout=")) timeout = static_cast<unsigned>(std::stoul(value("-timeout=")));
        else if (arg.starts_with("-seed=")) seed = std::stoull(value("-seed="));
        else if (arg.starts_with("-artifact_prefix=")) prefix = value("-artifact_prefix=");
        else if (arg.starts_with("-")) std::fprintf(stderr, "ignored: %s\n", argv[i]);
        else if (std::filesystem::is_directory(arg)) {
            corpus = true;
            std::vector<std::filesystem::path> inside;
            for (const auto& entry : std::filesystem::directory_iterator(arg))
                if (entry.is_regular_file()) inside.push_back(entry.path());
            std::sort(inside.begin(), inside.end());
            files.insert(files.end(), inside.begin(), inside.end());
        } else
            files.emplace_back(arg);
    }
    if (files.empty()) {
        std::fprintf(stderr, "%s: no inputs (give files or folders of seeds)\n", argv[0]);
        return 2;
    }

    const std::string name = std::filesystem::path(argv[0]).filename().string();
    g_artifact = prefix + "crash-" + name;
    __sanitizer_set_death_callback(saveCurrent);
    ::signal(SIGALRM, onTimeout);

    std::vector<Bytes> seeds;
    for (const auto& file : files) {
        seeds.push_back(readFile(file));
        run(seeds.back(), timeout);
    }
    // Files alone are a replay.
    size_t changed = 0;
    if (corpus) {
        Mutator mutator(seeds, seed);
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            run(mutator.next(), timeout);
            ++changed;
        }
    }
    g_artifact.clear(); // a leak reported at exit belongs to no one input
    std::printf("%s: %zu seeds, %zu changed inputs (-seed=%llu)\n", name.c_str(), seeds.size(), changed,
                static_cast<unsigned long long>(seed));
    return 0;
}
