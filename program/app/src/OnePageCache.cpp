#include "docsvc/OnePageCache.h"

#include "qxpdf/QXPDF.h"
#include "qxtoolkit/KeldTool_ExtractText.h"

COnePageCache::COnePageCache() = default;
COnePageCache::~COnePageCache() = default;

COnePageCache::Entry* COnePageCache::Find(int page) {
    for (Entry& e : m_entries)
        if (e.page == page) return &e;
    return nullptr;
}

COnePageCache::Entry* COnePageCache::Add(int page, const std::string& bytes) {
    QXCommonNS::QXPtr<QXPDFNS::QXPDF> pdf(new QXPDFNS::QXPDF());
    if (pdf->beginMemory(bytes.data(), bytes.size()) != 0 || pdf->getPageCount() < 1) return nullptr;
    m_entries.push_back(Entry{page, pdf, std::make_shared<QXToolkitNS::KeldTool_TextCache>()});
    return &m_entries.back();
}

void COnePageCache::Clear() { m_entries.clear(); }
