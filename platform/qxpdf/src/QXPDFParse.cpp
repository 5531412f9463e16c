/*
 * Parks at most one parsed document beside its source bytes and lends it out: take() moves it to
 * the caller, who may return it with give(). One mutex guards the document and its repair flag.
 */
#include "qxpdf/QXPDFParse.h"

#include "QXPDFDocData.h"

namespace QXPDFNS {

QXPDFParse::QXPDFParse(std::shared_ptr<const std::string> bytes)
    : m_bytes(bytes ? std::move(bytes) : std::make_shared<const std::string>()) {}

QXPDFParse::~QXPDFParse() = default;

bool QXPDFParse::holdsParse() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_parse != nullptr;
}

std::shared_ptr<QXPDFDocData> QXPDFParse::take(bool repair) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_parse || m_repair != repair) return nullptr;
    return std::move(m_parse);
}

void QXPDFParse::give(std::shared_ptr<QXPDFDocData> doc, bool repair) {
    if (!doc) return;
    doc->setListener(nullptr, nullptr);
    std::shared_ptr<QXPDFDocData> dropped; // freed outside the lock
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_parse) {
        // Locals die in reverse order, so the mutex is released before this surplus document.
        dropped = std::move(doc);
        return;
    }
    m_parse = std::move(doc);
    m_repair = repair;
}

} // namespace QXPDFNS
