// The one-page PDFs that text extraction reads, one per page of the open document, kept until
// the cache is cleared (after a group of extractions and when the document closes).
#pragma once

#include <memory>
#include <string>
#include <deque>

#include "qxcommon/QXRCObject.h"

namespace QXPDFNS {
class QXPDF;
}
namespace QXToolkitNS {
class KeldTool_TextCache;
}

class COnePageCache {
public:
    struct Entry {
        int page = -1;                                     // zero-based page of the open document
        QXCommonNS::QXPtr<QXPDFNS::QXPDF> pdf;             // the one-page copy
        std::shared_ptr<QXToolkitNS::KeldTool_TextCache> text; // its glyphs, read once
    };

    COnePageCache();
    ~COnePageCache();

    Entry* Find(int page);
    // Opens bytes (a one-page PDF) and keeps it for page; null when it cannot be opened.
    Entry* Add(int page, const std::string& bytes);
    void Clear();
    int Count() const { return int(m_entries.size()); }

private:
    std::deque<Entry> m_entries; // entries stay where they are while others are added
};
