/*
 * Holds one open document's QPDF object with two lookups by object id: page numbers, filled by
 * loadPages, and fonts, filled as they are asked for. Until loadPages has run, the page lookups
 * answer 0. Problems reach the listener through drainWarnings, for what QPDF collected, and
 * through report, for this layer; both share one counter and set the flag that warned and
 * readCleanly consult.
 */
#include "QXPDFDocData.h"

#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFLogger.hh>

#include "PdfUtil.h"
#include "qxpdf/QXPDFFont.h"
#include "qxpdf/QXPDFFontShare.h"
#include "qxpdf/QXPDFObject.h"
#include "qxpdf/QXPDFQPDF.h"

namespace QXPDFNS {

namespace {
constexpr int kMaxReports = 200; // reports handed to the listener per document
}

QXPDFDocData::QXPDFDocData(std::shared_ptr<const std::string> bytes, QXPDFErrorListener listener, void* userData)
    : m_bytes(std::move(bytes)), m_qpdf(std::make_unique<QPDF>()), m_listener(listener), m_userData(userData) {
    // Nothing is printed, but QPDF still collects its warnings for drainWarnings to fetch.
    auto logger = QPDFLogger::create();
    logger->setInfo(logger->discard());
    logger->setWarn(logger->discard());
    logger->setError(logger->discard());
    m_qpdf->setLogger(logger);
    m_qpdf->setSuppressWarnings(true);
}

QXPDFDocData::~QXPDFDocData() {
    // Fonts first: they hold handles into the QPDF object.
    m_fonts.clear();
    m_pages.clear();
}

void QXPDFDocData::loadPages() {
    m_pages = m_qpdf->getAllPages();
    m_pageNumbers.clear();
    for (size_t i = 0; i < m_pages.size(); ++i)
        m_pageNumbers.emplace(util::objGen(m_pages[i]), int(i) + 1);
}

int QXPDFDocData::pageNumberOf(QPDFObjGen og) const {
    auto it = m_pageNumbers.find(og);
    return it == m_pageNumbers.end() ? 0 : it->second;
}

int QXPDFDocData::pageNumberOfObject(int objectNumber) const {
    // Generation 0 sorts first, so the search lands on the lowest generation present: with only 12
    // generation 3 in the map, asking for 12 finds it.
    auto it = m_pageNumbers.lower_bound(QPDFObjGen(objectNumber, 0));
    return it != m_pageNumbers.end() && it->first.getObj() == objectNumber ? it->second : 0;
}

QXCommonNS::QXPtr<QXPDFFont> QXPDFDocData::font(const QPDFObjectHandle& dict, const std::string& resourceName) {
    QPDFObjGen og = util::objGen(dict);
    if (og.isIndirect()) {
        auto it = m_fonts.find(og);
        if (it != m_fonts.end()) return it->second;
    }
    QXPDFObject obj(shared_from_this(), dict);
    // Captures by reference, so it must run before this method returns.
    auto make = [&] { return QXPDFFont::create(obj, QXPDFName(resourceName)); };
    // A one-page copy's font names its source font, which the copies share.
    uint64_t sourceFont = 0;
    std::shared_ptr<QXPDFFontShare> share;
    if (og.isIndirect()) {
        QPDFObjectHandle entry = util::get(dict, QXPDFFontShare::entryKey());
        if (!entry.isNull()) share = QXPDFFontShare::find(util::stringBytes(entry), sourceFont);
    }
    auto f = share ? share->font(sourceFont, make) : make();
    // Past the limit fonts are still made, only no longer kept.
    if (og.isIndirect() && m_fonts.size() < 100000) m_fonts.emplace(og, f);
    return f;
}

bool QXPDFDocData::drainWarnings() {
    bool stop = false;
    std::vector<QPDFExc> warnings;
    try {
        warnings = m_qpdf->getWarnings();
    } catch (std::exception&) {
        return false;
    }
    // getWarnings empties QPDF's list, so the flag must remember that there were some.
    if (!warnings.empty()) m_warned = true;
    for (const auto& w : warnings) {
        if (!m_listener || m_reports >= kMaxReports) break;
        ++m_reports;
        QXPDFError e;
        e.code = QXPDF_ERR_DAMAGED;
        e.message = w.getMessageDetail();
        e.offset = w.getFilePosition();
        // A request to stop does not end the loop; the remaining warnings are still delivered.
        if (m_listener(m_userData, e)) stop = true;
    }
    return stop;
}

bool QXPDFDocData::report(int code, const std::string& message) {
    m_warned = true;
    // Once the limit is reached the listener is not asked, so the answer is to go on.
    if (!m_listener || m_reports >= kMaxReports) return false;
    ++m_reports;
    QXPDFError e;
    e.code = code;
    e.message = message;
    return m_listener(m_userData, e);
}

bool QXPDFDocData::warned() {
    try {
        return m_warned || m_qpdf->anyWarnings();
    } catch (std::exception&) {
        // On failure both queries give the cautious answer: warned says true, readCleanly says
        // false.
        return true;
    }
}

bool QXPDFDocData::readCleanly() {
    try {
        return !m_warned && !m_qpdf->anyWarnings() && !m_qpdf->isEncrypted();
    } catch (std::exception&) {
        return false;
    }
}

} // namespace QXPDFNS
