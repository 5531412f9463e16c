/*
 * Turns texts into small numbers, called atoms, and back. Constructing a name interns its text,
 * and toString looks the text up from the atom. One process-wide table holds a map from text to
 * atom and a deque from atom to text, both guarded by one reader-writer lock. Entries are not
 * removed, so an atom keeps its meaning once handed out.
 */
#include "qxcommon/QXName.h"

#include <atomic>
#include <deque>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>

namespace QXCommonNS {

namespace {

struct UnicodeHash {
    size_t operator()(const icu::UnicodeString& s) const noexcept { return static_cast<size_t>(s.hashCode()); }
};

// Atoms are indices + 1 into a deque, so the texts never move once added.
struct NameTable {
    std::shared_mutex lock;
    std::unordered_map<icu::UnicodeString, uint32_t, UnicodeHash> atoms;
    std::deque<icu::UnicodeString> texts;
    std::atomic<long> users{0};
};

NameTable& table() {
    static NameTable* t = new NameTable; // lives for the process: names may outlive static destructors
    return *t;
}

} // namespace

QXName::QXName(const icu::UnicodeString& text) : m_atom(QXNameTable::intern(text)) {}
QXName::QXName(const char* utf8) : m_atom(QXNameTable::intern(fromUTF8(utf8 ? utf8 : ""))) {}

icu::UnicodeString QXName::toString() const { return QXNameTable::getSharedNameString(m_atom); }

void QXNameTable::addRefSharedNameTable() { table().users.fetch_add(1); }
void QXNameTable::releaseSharedNameTable() { table().users.fetch_sub(1); }

uint32_t QXNameTable::intern(const icu::UnicodeString& text) {
    if (text.isEmpty()) return 0;
    NameTable& t = table();
    {
        std::shared_lock read(t.lock);
        auto it = t.atoms.find(text);
        if (it != t.atoms.end()) return it->second;
    }
    // Another thread may add the text between the two locks, so try_emplace looks again and keeps
    // an entry it finds.
    std::unique_lock write(t.lock);
    auto [it, inserted] = t.atoms.try_emplace(text, 0);
    if (inserted) {
        t.texts.push_back(text);
        // Taken after the push: the first text gets atom 1 and sits at index 0, which leaves 0 for
        // the empty text.
        it->second = static_cast<uint32_t>(t.texts.size());
    }
    return it->second;
}

icu::UnicodeString QXNameTable::getSharedNameString(uint32_t atom) {
    if (atom == 0) return {};
    NameTable& t = table();
    std::shared_lock read(t.lock);
    if (atom > t.texts.size()) return {};
    return t.texts[atom - 1];
}

} // namespace QXCommonNS
