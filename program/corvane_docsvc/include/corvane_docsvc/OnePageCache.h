// The one-page copies of the open document's pages, for everything that works on a single
// page during a job: both analyser runs of recognition and the text extraction of the export
// take the same copy, made once. Each copy comes with its parse handle (qxpdf/QXPDFParse.h),
// which its readers open it from one after another, so that it is parsed once: the page job
// that analyses the page hands its copy, parsed by the analyser's walk, over to the cache for
// the text extraction. Text extraction also keeps the copy opened and its glyphs read.
//
// The cache holds the pages the job is at: at most kKeptPages pages, the least recently used
// going first, and a job that moves on releases the pages behind it (ReleaseAllBut), so memory
// stays flat whatever the page count. Clear() empties it (after a group of extractions, at
// close).
#pragma once

#include "corvane_docsvc_export.h"

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <ostream>
#include <string>

#include "qxcommon/QXRCObject.h"

namespace QXPDFNS {
class QXPDF;
class QXPDFParse;
} // namespace QXPDFNS
namespace QXToolkitNS {
class KeldTool_TextCache;
}

class CORVANE_DOCSVC_EXPORT COnePageCache {
public:
    // Writes the one-page copy of page (zero-based) turned by rotation quarter turns.
    using CopyWriter = std::function<bool(int page, int rotation, std::ostream& out)>;
    static constexpr int kKeptPages = 2;

    struct Entry {
        int page = -1;                                         // zero-based page of the open document
        int rotation = 0;                                      // the quarter turns the copy was made with
        std::shared_ptr<QXPDFNS::QXPDFParse> parsed;           // the one-page PDF with its parse handle
        QXCommonNS::QXPtr<QXPDFNS::QXPDF> pdf;                 // the copy opened (text extraction), or null
        std::shared_ptr<QXToolkitNS::KeldTool_TextCache> text; // its glyphs, read once
    };

    COnePageCache();
    ~COnePageCache();
    COnePageCache(const COnePageCache&) = delete;
    COnePageCache& operator=(const COnePageCache&) = delete;

    // The copy of page with rotation, written by writer on the first request; null when it
    // cannot be written (nothing is kept then, so a later request tries again).
    std::shared_ptr<const std::string> GetCopy(int page, int rotation, const CopyWriter& writer);
    // The same copy, but one written now is not kept: a page readied ahead of the job takes no
    // place from the pages the job is at until Adopt keeps it, once the job reaches it.
    std::shared_ptr<const std::string> CopyOf(int page, int rotation, const CopyWriter& writer);
    // Keeps bytes (from CopyOf) as the copy of page with rotation, unless one is kept already.
    void Adopt(int page, int rotation, std::shared_ptr<const std::string> bytes);
    // GetCopy, CopyOf and Adopt for the copy with its parse handle.
    std::shared_ptr<QXPDFNS::QXPDFParse> GetParsedCopy(int page, int rotation, const CopyWriter& writer);
    std::shared_ptr<QXPDFNS::QXPDFParse> ParsedCopyOf(int page, int rotation, const CopyWriter& writer);
    void Adopt(int page, int rotation, std::shared_ptr<QXPDFNS::QXPDFParse> copy);
    // The entry of page with rotation, its copy opened from its parse handle; null when the
    // copy cannot be made or opened. The entry stays valid until the cache drops its page.
    Entry* Open(int page, int rotation, const CopyWriter& writer);

    // An opened entry of page, whatever its rotation; null when there is none.
    Entry* Find(int page);
    // Opens bytes (a one-page PDF) and keeps them for page; null when they cannot be opened.
    Entry* Add(int page, const std::string& bytes);

    // Drops every page but keep: the job has moved on to keep.
    void ReleaseAllBut(int keep);
    void Clear();
    int Count() const { return int(m_entries.size()); }
    // Copies written through GetCopy and Open since the cache was made.
    int CopiesWritten() const { return m_copiesWritten; }

private:
    struct Slot {
        Entry entry;
        uint64_t lastUse = 0;
    };
    Slot* Lookup(int page, int rotation);
    Slot& Keep(Entry entry);
    // A new copy written by writer (counted), not kept; null when it cannot be written.
    std::shared_ptr<QXPDFNS::QXPDFParse> Write(int page, int rotation, const CopyWriter& writer);
    // The slot of the copy: kept already, or written now and kept; null when it cannot be.
    Slot* Take(int page, int rotation, const CopyWriter& writer);
    static bool OpenEntry(Entry& entry);

    std::list<Slot> m_entries; // a list: entries stay where they are while others come and go
    uint64_t m_uses = 0;
    int m_copiesWritten = 0;
};
