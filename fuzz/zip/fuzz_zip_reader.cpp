// Opens the input as a ZIP archive, lists it, looks every entry up and extracts it, one by one
// and all at once, into a private temporary folder. Whatever the archive names, nothing may
// appear outside that folder, no link may be made, and what is extracted has the declared size.
//
// An input starting with "N\n" is a list of entries instead, one "name<TAB>content" a line,
// stored by libzip as they are: the mutations then reach the names rather than the format.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <system_error>

#include <zip.h>

#include <qxzip/QXZipReader.h>

using namespace QXZipNS;
namespace fs = std::filesystem;

namespace {

[[noreturn]] void fault(const std::string& what) {
    std::fprintf(stderr, "%s\n", what.c_str());
    std::abort();
}

// base/ holds the archive, the single-entry target and out/, the extraction folder.
struct Workspace {
    fs::path base, archive, out, single;
    Workspace() {
        std::string pattern = (fs::temp_directory_path() / "fuzz_zip-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) fault("no temporary folder");
        base = pattern;
        archive = base / "archive.zip";
        out = base / "out";
        single = base / "single";
        std::atexit([] { std::error_code ec; fs::remove_all(instance().base, ec); });
    }
    static Workspace& instance() {
        static Workspace w;
        return w;
    }
};

// Everything below base except what belongs there.
void checkNothingEscaped(const Workspace& w) {
    const std::set<fs::path> known = {w.archive, w.out, w.single};
    for (const auto& e : fs::directory_iterator(w.base))
        if (!known.count(e.path())) fault("something appeared beside the extraction folder: " + e.path().string());
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(w.base, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const fs::file_status s = it->symlink_status();
        if (fs::is_symlink(s)) fault("a link was made: " + it->path().string());
        if (!fs::is_regular_file(s) && !fs::is_directory(s)) fault("a special file was made: " + it->path().string());
    }
}

// Names that would leave the folder must not have been written where they point.
void checkEscapingNames(const Workspace& w, const std::vector<QXZipEntryInfo>& list, const std::set<std::string>& before) {
    for (const auto& e : list) {
        if (e.name.empty()) continue;
        const fs::path target = (w.out / e.name).lexically_normal();
        const fs::path rel = target.lexically_relative(w.out);
        if (!rel.empty() && *rel.begin() != ".." && fs::path(e.name).is_relative()) continue;
        const fs::path where = fs::path(e.name).is_absolute() ? fs::path(e.name).lexically_normal() : target;
        std::error_code ec;
        if (fs::exists(fs::symlink_status(where, ec)) && !before.count(where.string()))
            fault("an entry was written outside the folder: " + e.name);
    }
}

std::set<std::string> existingTargets(const Workspace& w, const std::vector<QXZipEntryInfo>& list) {
    std::set<std::string> found;
    for (const auto& e : list) {
        if (e.name.empty()) continue;
        const fs::path where = fs::path(e.name).is_absolute() ? fs::path(e.name).lexically_normal()
                                                              : (w.out / e.name).lexically_normal();
        std::error_code ec;
        if (fs::exists(fs::symlink_status(where, ec))) found.insert(where.string());
    }
    return found;
}

// Stores the listed entries with libzip; false when libzip refuses them.
bool writeListedArchive(const fs::path& path, const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    int error = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!z) return false;
    std::vector<std::string> contents; // libzip reads the buffers when it closes
    contents.reserve(64);
    size_t at = 2;
    while (at < text.size() && contents.size() < 64) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        const size_t tab = line.find('\t');
        const std::string name = line.substr(0, tab);
        contents.push_back(tab == std::string::npos ? std::string() : line.substr(tab + 1));
        zip_source_t* src = zip_source_buffer(z, contents.back().data(), contents.back().size(), 0);
        if (!src) continue;
        const zip_int64_t index = zip_file_add(z, name.c_str(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (index < 0) {
            zip_source_free(src);
            continue;
        }
        if (contents.back().size() % 3 == 1) zip_set_file_compression(z, zip_uint64_t(index), ZIP_CM_STORE, 0);
    }
    if (zip_close(z) != 0) {
        zip_discard(z);
        return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Workspace& w = Workspace::instance();
    std::error_code ec;
    // libFuzzer may end the process without running exit handlers: after each input only
    // the empty folder is left.
    struct Cleanup {
        const Workspace& w;
        ~Cleanup() {
            std::error_code ec;
            fs::remove_all(w.out, ec);
            fs::remove(w.single, ec);
            fs::remove(w.archive, ec);
        }
    } cleanup{w};
    if (size >= 2 && data[0] == 'N' && data[1] == '\n') {
        if (!writeListedArchive(w.archive, data, size)) return 0;
    } else {
        std::ofstream f(w.archive, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }

    // Small limits keep the disk safe while the checks run.
    QXZipLimits limits;
    limits.maxEntries = 200;
    limits.maxEntrySize = 1 << 20;
    limits.maxTotalSize = 4 << 20;
    limits.ratioFloor = 64 << 10;

    QXZipReader reader;
    if (!reader.open(w.archive.string(), limits)) {
        if (reader.lastError().empty()) fault("a refused archive without a reason");
        if (reader.isOpen()) fault("a refused archive stays open");
        return 0;
    }
    const std::vector<QXZipEntryInfo> list = reader.entries();
    if (list.size() > limits.maxEntries) fault("more entries than the limit");
    for (const auto& e : list) {
        if (!e.name.empty() && reader.find(e.name, false) < 0) fault("a listed entry is not found by its name: " + e.name);
        (void)reader.find(e.name, true);
        (void)safeEntryPath(e.name);
    }
    (void)reader.find("", false);

    const std::set<std::string> before = existingTargets(w, list);
    for (const auto& e : list) {
        if (!reader.extractToFile(e.index, w.single.string())) {
            if (fs::exists(fs::symlink_status(w.single, ec))) fault("a failed extraction left its file: " + e.name);
            continue;
        }
        if (e.isDirectory || e.encrypted) fault("a folder or encrypted entry was extracted to a file: " + e.name);
        if (fs::file_size(w.single, ec) != e.size) fault("an extracted entry differs from its declared size: " + e.name);
        fs::remove(w.single, ec);
    }
    (void)reader.extractToFile(-1, w.single.string());
    (void)reader.extractToFile(static_cast<int64_t>(list.size()) + 5, w.single.string());

    const bool all = reader.extractAll(w.out.string());
    if (all) {
        for (const auto& e : list) {
            const std::string rel = safeEntryPath(e.name);
            if (rel.empty()) fault("an archive with an unsafe name was extracted: " + e.name);
            const fs::path p = w.out / rel;
            if (e.isDirectory ? !fs::is_directory(p) : fs::file_size(p, ec) != e.size || ec)
                fault("an entry is missing or has another size after extracting all: " + e.name);
        }
    }
    checkNothingEscaped(w);
    checkEscapingNames(w, list, before);
    reader.close();
    if (reader.isOpen() || !reader.entries().empty() || reader.extractAll(w.out.string())) fault("a closed reader still reads");
    return 0;
}
