/*
 * Reads CMaps, which cut a string into character codes and map the codes to CIDs or Unicode text.
 * predefined() finds a named CMap in the data directory and keeps it in a process-wide registry,
 * while parse() reads one from given bytes; both fill the object through parseData(), which sorts
 * the ranges for binary search. A CMap may build on a parent, named by usecmap, and the lookups
 * try the CMap's own data before moving up the chain. Loading a parent re-enters predefined()
 * while the registry lock is held.
 */
#include "CMap.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>

#include "../ContentLexer.h"

namespace QXPDFNS {

namespace {

// Bounds chains of usecmap twice: by the depth given to parseData() and by the number of CMaps
// being loaded at once.
constexpr int kMaxUseDepth = 8;
constexpr size_t kMaxCMapFile = size_t(16) << 20;

std::string& dataDirectory() {
    static std::string dir = "/usr/share/poppler/cMap";
    return dir;
}

// The mutex is recursive because parsing a predefined CMap may load its parent on the same thread.
// A null in loaded records a name that could not be loaded, and loading holds the names still
// being parsed, to detect cycles.
struct Registry {
    std::recursive_mutex mutex;
    bool indexed = false;
    std::map<std::string, std::filesystem::path> files;
    std::map<std::string, std::shared_ptr<const CMap>> loaded;
    std::set<std::string> loading;
};

Registry& cmapRegistry() {
    static Registry* r = new Registry(); // lives for the process
    return *r;
}

// Names of predefined CMaps: letters, digits and "-+._", not starting with '.'.
bool validName(std::string_view name) {
    if (name.empty() || name.size() > 64 || name[0] == '.') return false;
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '_' || c == '.')) return false;
    return true;
}

void indexFiles(Registry& r) {
    if (r.indexed) return;
    // Set before the scan, so a missing directory is not searched again until setDataDirectory()
    // resets the index.
    r.indexed = true;
    std::error_code ec;
    std::filesystem::path root(dataDirectory());
    for (const auto& collection : std::filesystem::directory_iterator(root, ec)) {
        if (!collection.is_directory(ec)) continue;
        size_t count = 0;
        for (const auto& file : std::filesystem::directory_iterator(collection.path(), ec)) {
            if (++count > 10000) break;
            if (!file.is_regular_file(ec)) continue;
            std::string n = file.path().filename().string();
            // emplace() keeps the first file found when two collections hold the same name.
            if (validName(n)) r.files.emplace(n, file.path());
        }
    }
}

// Big-endian value of the first four bytes at most: the bytes 82 A0 give 0x82A0.
uint32_t codeValue(const std::string& bytes) {
    uint32_t v = 0;
    for (size_t i = 0; i < bytes.size() && i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(bytes[i]);
    return v;
}

std::u16string utf16be(const std::string& bytes) {
    std::u16string out;
    // A single byte is taken as a whole character, for maps that write their destinations in one
    // byte instead of two.
    if (bytes.size() == 1) {
        out += char16_t(static_cast<unsigned char>(bytes[0]));
        return out;
    }
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        out += char16_t((static_cast<unsigned char>(bytes[i]) << 8) | static_cast<unsigned char>(bytes[i + 1]));
    return out;
}

// The byte count sits above the code, so <41> and <0041> get the different keys 0x100000041 and
// 0x200000041. Ranges of different code lengths therefore cannot overlap.
uint64_t cidKey(uint32_t code, int bytes) { return (uint64_t(uint32_t(bytes)) << 32) | code; }

} // namespace

// CMaps already handed out stay alive through their shared pointers; later calls to predefined()
// read from the new directory. The two Identity CMaps are not affected, as they use no file.
void CMap::setDataDirectory(const std::string& dir) {
    auto& r = cmapRegistry();
    std::lock_guard<std::recursive_mutex> lock(r.mutex);
    dataDirectory() = dir;
    r.indexed = false;
    r.files.clear();
    r.loaded.clear();
}

std::shared_ptr<const CMap> CMap::predefined(std::string_view nameView) {
    std::string name(nameView);
    if (name == "Identity-H" || name == "Identity-V") {
        static const std::shared_ptr<const CMap> h = [] {
            auto m = std::shared_ptr<CMap>(new CMap());
            m->m_name = "Identity-H";
            m->m_identity = true;
            m->m_registry = "Adobe";
            m->m_ordering = "Identity";
            // One codespace of two-byte codes, 00 00 to FF FF.
            m->m_codespace.push_back({2, {0, 0, 0, 0}, {0xFF, 0xFF, 0, 0}});
            return m;
        }();
        static const std::shared_ptr<const CMap> v = [] {
            auto m = std::shared_ptr<CMap>(new CMap(*h));
            m->m_name = "Identity-V";
            m->m_vertical = true;
            return m;
        }();
        return name == "Identity-H" ? h : v;
    }
    if (!validName(name)) return nullptr;
    auto& r = cmapRegistry();
    std::lock_guard<std::recursive_mutex> lock(r.mutex);
    auto it = r.loaded.find(name);
    if (it != r.loaded.end()) return it->second;
    // This null is not stored in loaded, because it depends on what is being loaded now; the same
    // name may succeed on a later call.
    if (r.loading.count(name) || r.loading.size() >= size_t(kMaxUseDepth)) return nullptr; // cycle or too deep
    indexFiles(r);
    auto f = r.files.find(name);
    if (f == r.files.end()) {
        // Remembering the failure spares later calls the search.
        r.loaded.emplace(name, nullptr);
        return nullptr;
    }
    std::string data;
    {
        std::ifstream in(f->second, std::ios::binary);
        if (in) {
            std::ostringstream ss;
            ss << in.rdbuf();
            data = ss.str();
        }
    }
    std::shared_ptr<const CMap> result;
    if (!data.empty() && data.size() <= kMaxCMapFile) {
        // The name must be listed before parsing, or a usecmap leading back to it would recurse.
        // The size of the set then serves as depth, 1 for the outermost CMap.
        r.loading.insert(name);
        auto m = std::shared_ptr<CMap>(new CMap());
        m->parseData(data, int(r.loading.size()));
        r.loading.erase(name);
        if (m->m_name.empty()) m->m_name = name;
        result = m;
    }
    // An empty, unreadable or oversized file is stored as null and not read again.
    r.loaded.emplace(name, result);
    return result;
}

std::shared_ptr<const CMap> CMap::parse(std::string_view data, int depth) {
    auto m = std::shared_ptr<CMap>(new CMap());
    m->parseData(data, depth);
    return m;
}

void CMap::parseData(std::string_view data, int depth) {
    ContentLexer lexer;
    lexer.reset(data);
    // The entries of a block arrive as the operands of its closing keyword, so one operator can
    // carry a very long list.
    lexer.setMaxOperands(size_t(1) << 20);
    std::vector<QXPDFOperand> ops;
    std::string_view keyword;
    while (lexer.nextOperator(ops, keyword)) {
        const size_t n = ops.size();
        if (keyword == "usecmap") {
            // The first parent that loads is kept, and later usecmap operators are ignored. A
            // parent that fails to load leaves the CMap with its own data.
            if (n >= 1 && ops[n - 1].isName() && depth < kMaxUseDepth && !m_parent) {
                auto parent = predefined(ops[n - 1].getBytes());
                if (parent.get() != this) m_parent = parent;
            }
        } else if (keyword == "def") {
            // The name and value are the last two operands; anything before them is ignored.
            if (n < 2 || !ops[n - 2].isName()) continue;
            const std::string& key = ops[n - 2].getBytes();
            const QXPDFOperand& value = ops[n - 1];
            if (key == "CMapName" && value.isName()) m_name = value.getBytes();
            else if (key == "WMode") m_vertical = value.getInt() == 1;
            else if (key == "Registry" && value.isString()) m_registry = value.getBytes();
            else if (key == "Ordering" && value.isString()) m_ordering = value.getBytes();
            else if (key == "CIDSystemInfo" && value.isDictionary()) {
                if (const QXPDFOperand* v = value.find("Registry"); v && v->isString()) m_registry = v->getBytes();
                if (const QXPDFOperand* v = value.find("Ordering"); v && v->isString()) m_ordering = v->getBytes();
            }
        } else if (keyword == "endcodespacerange") {
            // Entries are taken in full pairs, and an invalid one is skipped without giving up the
            // rest of the block.
            for (size_t i = 0; i + 1 < n; i += 2) {
                const auto& lo = ops[i].getBytes();
                const auto& hi = ops[i + 1].getBytes();
                if (!ops[i].isString() || !ops[i + 1].isString() || lo.empty() || lo.size() > 4 || lo.size() != hi.size())
                    continue;
                CodespaceRange r{int(lo.size()), {0, 0, 0, 0}, {0, 0, 0, 0}};
                for (size_t k = 0; k < lo.size(); ++k) {
                    r.low[k] = static_cast<uint8_t>(lo[k]);
                    r.high[k] = static_cast<uint8_t>(hi[k]);
                }
                if (m_codespace.size() < 1000) m_codespace.push_back(r);
            }
        } else if (keyword == "endcidrange") {
            for (size_t i = 0; i + 2 < n; i += 3) {
                if (!ops[i].isString() || !ops[i + 1].isString() || !ops[i + 2].isNumber()) continue;
                const auto& lo = ops[i].getBytes();
                const auto& hi = ops[i + 1].getBytes();
                if (lo.empty() || lo.size() > 4 || lo.size() != hi.size()) continue;
                uint32_t l = codeValue(lo), h = codeValue(hi);
                // A negative CID must be refused before the conversion to unsigned.
                if (h < l || ops[i + 2].getNumber() < 0) continue;
                m_cids.push_back({cidKey(l, int(lo.size())), cidKey(h, int(lo.size())), uint32_t(ops[i + 2].getNumber())});
            }
        } else if (keyword == "endcidchar") {
            for (size_t i = 0; i + 1 < n; i += 2) {
                if (!ops[i].isString() || !ops[i + 1].isNumber()) continue;
                const auto& c = ops[i].getBytes();
                if (c.empty() || c.size() > 4 || ops[i + 1].getNumber() < 0) continue;
                uint64_t k = cidKey(codeValue(c), int(c.size()));
                // A single code is stored as a range of one, so lookupCID() has one kind of entry
                // to search.
                m_cids.push_back({k, k, uint32_t(ops[i + 1].getNumber())});
            }
        } else if (keyword == "endbfchar") {
            for (size_t i = 0; i + 1 < n; i += 2) {
                if (!ops[i].isString()) continue;
                const auto& c = ops[i].getBytes();
                if (c.empty() || c.size() > 4) continue;
                UniRange r{codeValue(c), codeValue(c), int(c.size()), {}, {}};
                if (ops[i + 1].isString()) r.base = utf16be(ops[i + 1].getBytes());
                else continue; // glyph-name destinations are not used for text
                // lookupUnicode() changes the last unit of base, so an empty destination must not
                // be stored.
                if (r.base.empty()) continue;
                m_unis.push_back(std::move(r));
            }
        } else if (keyword == "endbfrange") {
            for (size_t i = 0; i + 2 < n; i += 3) {
                if (!ops[i].isString() || !ops[i + 1].isString()) continue;
                const auto& lo = ops[i].getBytes();
                const auto& hi = ops[i + 1].getBytes();
                if (lo.empty() || lo.size() > 4 || hi.empty() || hi.size() > 4) continue;
                uint32_t l = codeValue(lo), h = codeValue(hi);
                if (h < l) continue;
                UniRange r{l, h, int(lo.size()), {}, {}};
                if (ops[i + 2].isString()) {
                    r.base = utf16be(ops[i + 2].getBytes());
                    if (r.base.empty()) continue;
                } else if (ops[i + 2].isArray()) {
                    const auto& items = ops[i + 2].getItems();
                    // Items beyond the end of the range are dropped. The addition is done in
                    // size_t so that a range over every 32-bit code does not wrap to zero where
                    // size_t is wider.
                    size_t count = std::min<size_t>(items.size(), size_t(h - l) + 1);
                    for (size_t k = 0; k < count; ++k)
                        r.array.push_back(items[k].isString() ? utf16be(items[k].getBytes()) : std::u16string());
                    if (r.array.empty()) continue;
                    // A short array shortens the range: <10> to <1F> with three items covers 0x10
                    // to 0x12.
                    r.hi = r.lo + uint32_t(r.array.size() - 1);
                } else {
                    continue;
                }
                m_unis.push_back(std::move(r));
            }
        }
    }
    if (m_parent) {
        // A CMap that uses another belongs to the same character collection.
        if (m_registry.empty()) m_registry = m_parent->m_registry;
        if (m_ordering.empty()) m_ordering = m_parent->m_ordering;
    }
    // The lookups need ranges ordered by start. Stability matters for equal starts: the lookups
    // step backwards, so the range defined last is tried first.
    std::stable_sort(m_cids.begin(), m_cids.end(), [](const CidRange& a, const CidRange& b) { return a.lo < b.lo; });
    std::stable_sort(m_unis.begin(), m_unis.end(), [](const UniRange& a, const UniRange& b) { return a.lo < b.lo; });
}

bool CMap::hasCodespace() const {
    for (const CMap* m = this; m; m = m->m_parent.get())
        if (!m->m_codespace.empty()) return true;
    return false;
}

// Appends the codes of the string to out, each with its byte count. The nearest CMap in the chain
// with a codespace decides alone; its ranges are not merged with those of its parents.
void CMap::splitCodes(std::string_view bytes, std::vector<QXPDFCharCode>& out, int fallbackBytes) const {
    const std::vector<CodespaceRange>* ranges = nullptr;
    for (const CMap* m = this; m; m = m->m_parent.get()) {
        if (!m->m_codespace.empty()) {
            ranges = &m->m_codespace;
            break;
        }
    }
    const auto* s = reinterpret_cast<const uint8_t*>(bytes.data());
    const size_t size = bytes.size();
    size_t p = 0;
    if (!ranges) {
        // The clamp keeps the length at one or more, without which the loop would not advance. The
        // last code may be shorter than the others.
        int len = std::clamp(fallbackBytes, 1, 4);
        while (p < size) {
            int n = int(std::min<size_t>(size_t(len), size - p));
            uint32_t v = 0;
            for (int k = 0; k < n; ++k) v = (v << 8) | s[p + size_t(k)];
            out.push_back({v, n});
            p += size_t(n);
        }
        return;
    }
    while (p < size) {
        int matched = 0;
        int partialLen = 0;
        // Shorter codes are tried first. With ranges <00>-<80> and <8140>-<9FFC>, the bytes 41 82
        // A0 split into 0x41 and 0x82A0.
        for (int len = 1; len <= 4 && !matched; ++len) {
            if (p + size_t(len) > size) break;
            for (const auto& r : *ranges) {
                if (r.bytes != len) continue;
                bool ok = true;
                // Each byte has its own bounds: 81 FF lies outside <8140>-<9FFC> although its
                // value lies between the two ends.
                for (int k = 0; k < len && ok; ++k) ok = s[p + size_t(k)] >= r.low[k] && s[p + size_t(k)] <= r.high[k];
                if (ok) {
                    matched = len;
                    break;
                }
            }
        }
        if (!matched) {
            // No range holds the bytes: take as many as the shortest range whose first byte fits.
            for (const auto& r : *ranges) {
                // In the same example, 82 20 is consumed as one two-byte code, so the bytes after
                // it stay in step.
                if (s[p] >= r.low[0] && s[p] <= r.high[0] && (partialLen == 0 || r.bytes < partialLen)) partialLen = r.bytes;
            }
            matched = partialLen ? partialLen : 1;
            // A code cut off by the end of the string takes what is left, which is at least one
            // byte.
            if (p + size_t(matched) > size) matched = int(size - p);
        }
        uint32_t v = 0;
        for (int k = 0; k < matched; ++k) v = (v << 8) | s[p + size_t(k)];
        out.push_back({v, matched});
        p += size_t(matched);
    }
}

// Finds a byte length for a code known just by its value, the shortest whose ranges hold it. 0x41
// gives 1 if a one-byte range contains it, even where <0041> would be valid as well. Without a
// match the answer is 2.
int CMap::codeLength(uint32_t code) const {
    for (const CMap* m = this; m; m = m->m_parent.get()) {
        if (m->m_codespace.empty()) continue;
        for (int len = 1; len <= 4; ++len) {
            // Skips lengths too short for the value. Four bytes hold any value, and leaving them
            // out avoids a shift by 32 bits.
            if (len < 4 && code >= (1u << (8 * len))) continue;
            for (const auto& r : m->m_codespace) {
                if (r.bytes != len) continue;
                bool ok = true;
                for (int k = 0; k < len && ok; ++k) {
                    uint8_t b = uint8_t(code >> (8 * (len - 1 - k)));
                    ok = b >= r.low[k] && b <= r.high[k];
                }
                if (ok) return len;
            }
        }
        // Parents are not consulted once a CMap with a codespace has been searched.
        break;
    }
    return 2;
}

bool CMap::lookupCID(uint32_t code, int byteCount, uint32_t& cid) const {
    for (const CMap* m = this; m; m = m->m_parent.get()) {
        // An identity CMap answers for every code, so a chain that reaches one always succeeds.
        if (m->m_identity) {
            cid = code;
            return true;
        }
        const uint64_t key = cidKey(code, byteCount);
        // Gives the first range that starts after the key; a range holding the key must come
        // before it.
        auto it = std::upper_bound(m->m_cids.begin(), m->m_cids.end(), key,
                                   [](uint64_t k, const CidRange& r) { return k < r.lo; });
        // Look back over a few ranges in case of overlaps.
        for (int back = 0; back < 8 && it != m->m_cids.begin(); ++back) {
            --it;
            if (key >= it->lo && key <= it->hi) {
                // With the range <20> to <7E> starting at CID 1, code 0x41 gives 1 + 0x21 = 34.
                cid = it->cid + uint32_t(key - it->lo);
                return true;
            }
        }
    }
    return false;
}

// Matches by value without regard to the code's byte count, unlike lookupCID().
bool CMap::lookupUnicode(uint32_t code, std::u16string& out) const {
    for (const CMap* m = this; m; m = m->m_parent.get()) {
        auto it = std::upper_bound(m->m_unis.begin(), m->m_unis.end(), code,
                                   [](uint32_t k, const UniRange& r) { return k < r.lo; });
        for (int back = 0; back < 8 && it != m->m_unis.begin(); ++back) {
            --it;
            if (code < it->lo || code > it->hi) continue;
            uint32_t offset = code - it->lo;
            if (!it->array.empty()) {
                // An empty or missing slot ends the search: neither an overlapping range nor a
                // parent is asked.
                if (offset >= it->array.size() || it->array[offset].empty()) return false;
                out = it->array[offset];
                return true;
            }
            out = it->base;
            // The offset goes to the last unit alone. A range from 0x20 with base "A" gives "D"
            // for 0x23, and a base of several units keeps the ones before the last.
            out.back() = char16_t(out.back() + offset);
            return true;
        }
    }
    return false;
}

void CMap::forEachUnicode(const std::function<void(uint32_t, int, const std::u16string&)>& f) const {
    // One budget serves the whole chain and counts codes without text too, so a huge range cannot
    // keep the loop running for long.
    size_t budget = 200000;
    for (const CMap* m = this; m; m = m->m_parent.get()) {
        for (const auto& r : m->m_unis) {
            // The 64-bit counter lets the loop end when hi is 0xFFFFFFFF, where a 32-bit one would
            // wrap to zero.
            for (uint64_t c = r.lo; c <= r.hi && budget; ++c, --budget) {
                std::u16string s;
                // The text comes from a full lookup from this CMap on, not from r, so overrides of
                // a parent hold here too. A code in several ranges is reported once for each, with
                // the same text.
                if (lookupUnicode(uint32_t(c), s)) f(uint32_t(c), r.bytes, s);
            }
        }
    }
}

} // namespace QXPDFNS
