#include "CIDToUnicode.h"

#include <fstream>
#include <map>
#include <mutex>

namespace QXPDFNS::cidtounicode {

namespace {

constexpr size_t kMaxEntries = 1u << 17;
constexpr const char* kDataDirectory = "/usr/share/poppler/cidToUnicode";

// The tables read so far. Process-wide on purpose, as the predefined CMaps: read from system
// files that do not change, never changed once made, wanted again by every page copy.
struct Cache {
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<const std::vector<char32_t>>> tables;
};

Cache& cache() {
    static Cache* c = new Cache(); // lives for the process
    return *c;
}

} // namespace

std::shared_ptr<const std::vector<char32_t>> table(std::string_view registryOrdering) {
    // Only the known collections: the name never reaches the file system otherwise.
    static const char* const kKnown[] = {"Adobe-Japan1", "Adobe-GB1", "Adobe-CNS1", "Adobe-Korea1"};
    std::string name;
    for (const char* k : kKnown)
        if (registryOrdering == k) name = k;
    if (name.empty()) return nullptr;
    auto& c = cache();
    std::lock_guard<std::mutex> lock(c.mutex);
    auto it = c.tables.find(name);
    if (it != c.tables.end()) return it->second;
    auto t = std::make_shared<std::vector<char32_t>>();
    std::ifstream in(std::string(kDataDirectory) + "/" + name);
    std::string line;
    while (t->size() < kMaxEntries && std::getline(in, line)) {
        char32_t v = 0;
        size_t digits = 0;
        for (char ch : line) {
            int h = (ch >= '0' && ch <= '9') ? ch - '0' : (ch >= 'a' && ch <= 'f') ? ch - 'a' + 10
                                                      : (ch >= 'A' && ch <= 'F')   ? ch - 'A' + 10
                                                                                   : -1;
            if (h < 0) break;
            if (++digits > 6) break;
            v = v * 16 + char32_t(h);
        }
        if (v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) v = 0;
        t->push_back(v);
    }
    std::shared_ptr<const std::vector<char32_t>> result = t->empty() ? nullptr : t;
    c.tables.emplace(name, result);
    return result;
}

} // namespace QXPDFNS::cidtounicode
