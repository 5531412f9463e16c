/*
 * Keeps a limited number of single-page PDF copies, keyed by page and rotation, and drops the one
 * used longest ago when room is needed. A request goes through Lookup first; on a miss the
 * caller's writer produces the bytes, which are parsed and, on the keeping paths, stored by Keep.
 * Opening a copy as a document with its text cache is put off until Open or Add needs it. Entry
 * pointers lead into m_entries and end with their entry, whereas the shared pointers to parsed
 * copies and bytes outlive it.
 */
#include "corvane_docsvc/OnePageCache.h"

#include <algorithm>
#include <sstream>

#include "qxpdf/QXPDF.h"
#include "qxpdf/QXPDFParse.h"
#include "qxtoolkit/KeldTool_ExtractText.h"

namespace {

COnePageCache::Entry copyEntry(int page, int rotation, std::shared_ptr<QXPDFNS::QXPDFParse> copy) {
    COnePageCache::Entry entry;
    entry.page = page;
    entry.rotation = rotation;
    entry.parsed = std::move(copy);
    return entry;
}

std::shared_ptr<const std::string> bytesOf(const std::shared_ptr<QXPDFNS::QXPDFParse>& copy) {
    return copy ? copy->bytes() : nullptr;
}

} // namespace

COnePageCache::COnePageCache() = default;
COnePageCache::~COnePageCache() = default;

// A hit also counts as a use, so even a check made by Adopt protects the page from being dropped.
COnePageCache::Slot* COnePageCache::Lookup(int page, int rotation) {
    for (Slot& slot : m_entries)
        if (slot.entry.page == page && slot.entry.rotation == rotation) {
            slot.lastUse = ++m_uses;
            return &slot;
        }
    return nullptr;
}

// Does not look for an entry with the same key; Take and Adopt do that beforehand.
COnePageCache::Slot& COnePageCache::Keep(Entry entry) {
    // Room first: the page used longest ago goes.
    while (int(m_entries.size()) >= kKeptPages) {
        // With last uses 5, 9 and 7, the entry with 5 goes.
        auto oldest = std::min_element(m_entries.begin(), m_entries.end(),
                                       [](const Slot& a, const Slot& b) { return a.lastUse < b.lastUse; });
        m_entries.erase(oldest);
    }
    m_entries.push_back(Slot{std::move(entry), ++m_uses});
    return m_entries.back();
}

bool COnePageCache::OpenEntry(Entry& entry) {
    if (entry.pdf) return true;
    QXCommonNS::QXPtr<QXPDFNS::QXPDF> pdf(new QXPDFNS::QXPDF());
    // The fields are set only after these checks, so a copy that fails to open stays unopened and
    // the next Open tries again.
    if (!entry.parsed || pdf->begin(entry.parsed) != 0 || pdf->getPageCount() < 1) return false;
    entry.pdf = pdf;
    entry.text = std::make_shared<QXToolkitNS::KeldTool_TextCache>();
    return true;
}

std::shared_ptr<QXPDFNS::QXPDFParse> COnePageCache::Write(int page, int rotation, const CopyWriter& writer) {
    if (!writer) return nullptr;
    std::ostringstream out(std::ios::out | std::ios::binary);
    // The writer may report success although the stream has failed, so both are tested.
    if (!writer(page, rotation, out) || !out) return nullptr;
    ++m_copiesWritten;
    return std::make_shared<QXPDFNS::QXPDFParse>(std::make_shared<const std::string>(std::move(out).str()));
}

// A failed write stores nothing and drops no other page; the next request calls the writer again.
COnePageCache::Slot* COnePageCache::Take(int page, int rotation, const CopyWriter& writer) {
    if (Slot* slot = Lookup(page, rotation)) return slot;
    std::shared_ptr<QXPDFNS::QXPDFParse> copy = Write(page, rotation, writer);
    return copy ? &Keep(copyEntry(page, rotation, std::move(copy))) : nullptr;
}

std::shared_ptr<QXPDFNS::QXPDFParse> COnePageCache::GetParsedCopy(int page, int rotation, const CopyWriter& writer) {
    Slot* slot = Take(page, rotation, writer);
    return slot ? slot->entry.parsed : nullptr;
}

// On a miss the new copy is handed out without being kept, so no kept page is pushed out. A caller
// that wants it kept passes it to Adopt.
std::shared_ptr<QXPDFNS::QXPDFParse> COnePageCache::ParsedCopyOf(int page, int rotation, const CopyWriter& writer) {
    if (Slot* slot = Lookup(page, rotation)) return slot->entry.parsed;
    return Write(page, rotation, writer);
}

// A copy already kept for this page and rotation wins over the new one.
void COnePageCache::Adopt(int page, int rotation, std::shared_ptr<QXPDFNS::QXPDFParse> copy) {
    if (copy && !Lookup(page, rotation)) Keep(copyEntry(page, rotation, std::move(copy)));
}

std::shared_ptr<const std::string> COnePageCache::GetCopy(int page, int rotation, const CopyWriter& writer) {
    return bytesOf(GetParsedCopy(page, rotation, writer));
}

std::shared_ptr<const std::string> COnePageCache::CopyOf(int page, int rotation, const CopyWriter& writer) {
    return bytesOf(ParsedCopyOf(page, rotation, writer));
}

void COnePageCache::Adopt(int page, int rotation, std::shared_ptr<const std::string> bytes) {
    if (bytes) Adopt(page, rotation, std::make_shared<QXPDFNS::QXPDFParse>(std::move(bytes)));
}

COnePageCache::Entry* COnePageCache::Open(int page, int rotation, const CopyWriter& writer) {
    Slot* slot = Take(page, rotation, writer);
    return slot && OpenEntry(slot->entry) ? &slot->entry : nullptr;
}

// Matches any rotation, but only entries already opened; it writes and opens nothing.
COnePageCache::Entry* COnePageCache::Find(int page) {
    for (Slot& slot : m_entries)
        if (slot.entry.page == page && slot.entry.pdf) {
            slot.lastUse = ++m_uses;
            return &slot.entry;
        }
    return nullptr;
}

COnePageCache::Entry* COnePageCache::Add(int page, const std::string& bytes) {
    Entry entry;
    entry.page = page;
    entry.parsed = std::make_shared<QXPDFNS::QXPDFParse>(std::make_shared<const std::string>(bytes));
    // Opened before Keep, so bytes that cannot be opened push no page out.
    if (!OpenEntry(entry)) return nullptr;
    return &Keep(std::move(entry)).entry;
}

void COnePageCache::ReleaseAllBut(int keep) {
    // Goes by page alone: every kept rotation of that page stays.
    m_entries.remove_if([keep](const Slot& slot) { return slot.entry.page != keep; });
}

void COnePageCache::Clear() { m_entries.clear(); }
