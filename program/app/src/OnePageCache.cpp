/*
 * Keeps a small number of one-page PDF copies by page and rotation, and opens them as documents
 * only when asked. A request first looks among the kept slots, then has the caller's writer make
 * the bytes, which are adopted for next time. Each hit or insertion stamps its slot from one
 * rising counter, and that stamp decides which slot goes when room is needed. The entry pointers
 * handed out last only until their slot is evicted or released.
 */
#include "docsvc/OnePageCache.h"

#include <algorithm>
#include <sstream>

#include "qxpdf/QXPDF.h"
#include "qxtoolkit/KeldTool_ExtractText.h"

COnePageCache::COnePageCache() = default;
COnePageCache::~COnePageCache() = default;

COnePageCache::Slot* COnePageCache::Lookup(int page, int rotation) {
    for (Slot& slot : m_entries)
        if (slot.entry.page == page && slot.entry.rotation == rotation) {
            slot.lastUse = ++m_uses;
            return &slot;
        }
    return nullptr;
}

// With lastUse stamps 4, 7 and 5 in a full cache, the slot stamped 4 is erased. Any Entry pointer
// a caller still holds to it dangles afterwards.
COnePageCache::Slot& COnePageCache::Keep(Entry entry) {
    // Room first: the page used longest ago goes.
    while (int(m_entries.size()) >= kKeptPages) {
        auto oldest = std::min_element(m_entries.begin(), m_entries.end(),
                                       [](const Slot& a, const Slot& b) { return a.lastUse < b.lastUse; });
        m_entries.erase(oldest);
    }
    m_entries.push_back(Slot{std::move(entry), ++m_uses});
    return m_entries.back();
}

// The entry's pdf is set only after the bytes load and show at least one page, so a non-null pdf
// means ready to use and a failed try leaves the entry unopened.
bool COnePageCache::OpenEntry(Entry& entry) {
    if (entry.pdf) return true;
    QXCommonNS::QXPtr<QXPDFNS::QXPDF> pdf(new QXPDFNS::QXPDF());
    if (!entry.bytes || pdf->beginMemory(entry.bytes->data(), entry.bytes->size()) != 0 || pdf->getPageCount() < 1)
        return false;
    entry.pdf = pdf;
    entry.text = std::make_shared<QXToolkitNS::KeldTool_TextCache>();
    return true;
}

std::shared_ptr<const std::string> COnePageCache::GetCopy(int page, int rotation, const CopyWriter& writer) {
    std::shared_ptr<const std::string> bytes = CopyOf(page, rotation, writer);
    if (bytes) Adopt(page, rotation, bytes);
    return bytes;
}

// Unlike GetCopy, stores nothing: a fresh copy reaches the cache only through Adopt. The stream is
// tested as well as the writer's answer, so a failed write yields null.
std::shared_ptr<const std::string> COnePageCache::CopyOf(int page, int rotation, const CopyWriter& writer) {
    if (Slot* slot = Lookup(page, rotation)) return slot->entry.bytes;
    if (!writer) return nullptr;
    std::ostringstream out(std::ios::out | std::ios::binary);
    if (!writer(page, rotation, out) || !out) return nullptr;
    ++m_copiesWritten;
    return std::make_shared<const std::string>(std::move(out).str());
}

void COnePageCache::Adopt(int page, int rotation, std::shared_ptr<const std::string> bytes) {
    if (!bytes || Lookup(page, rotation)) return;
    Entry entry;
    entry.page = page;
    entry.rotation = rotation;
    entry.bytes = std::move(bytes);
    Keep(std::move(entry));
}

COnePageCache::Entry* COnePageCache::Open(int page, int rotation, const CopyWriter& writer) {
    if (!GetCopy(page, rotation, writer)) return nullptr;
    Slot* slot = Lookup(page, rotation);
    return slot && OpenEntry(slot->entry) ? &slot->entry : nullptr;
}

// Takes the first opened slot of the page whatever its rotation; slots holding bytes alone are
// passed over.
COnePageCache::Entry* COnePageCache::Find(int page) {
    for (Slot& slot : m_entries)
        if (slot.entry.page == page && slot.entry.pdf) {
            slot.lastUse = ++m_uses;
            return &slot.entry;
        }
    return nullptr;
}

// Opens before keeping, so bytes that do not load evict nothing.
COnePageCache::Entry* COnePageCache::Add(int page, const std::string& bytes) {
    Entry entry;
    entry.page = page;
    entry.bytes = std::make_shared<const std::string>(bytes);
    if (!OpenEntry(entry)) return nullptr;
    return &Keep(std::move(entry)).entry;
}

void COnePageCache::ReleaseAllBut(int keep) {
    m_entries.remove_if([keep](const Slot& slot) { return slot.entry.page != keep; });
}

void COnePageCache::Clear() { m_entries.clear(); }
