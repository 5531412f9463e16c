// The trailer: cross-reference streams at level 1 and the file identifier.
#include <qpdf/QPDF.hh>

#include "LevelClasses.h"
#include "ObjectIndex.h"
#include "qxpdf/QXPDFQPDF.h"

namespace QXPDFFixUpNS {

using QXPDFNS::QXPDFName;

namespace {

// The /ID entry must be an array of two non-empty strings; reported once.
void checkTrailerID(QXPDFFixdUpPDF& worker, QPDFObjectHandle trailer) {
    if (worker.isFixMode()) return;
    QPDFObjectHandle id = trailer.isDictionary() ? trailer.getKey("/ID") : QPDFObjectHandle::newNull();
    bool ok = id.isArray() && id.getArrayNItems() == 2;
    for (int i = 0; ok && i < 2; ++i) {
        QPDFObjectHandle s = id.getArrayItem(i);
        ok = s.isString() && !s.getStringValue().empty();
    }
    if (!ok) worker.addError(104);
}

// The trailer as the file wrote it: QPDF folds a cross-reference stream's dictionary into its
// trailer, so whether the file ends with a stream is read from the bytes at startxref.
bool endsWithXrefStream(const std::string& bytes, QPDF& qpdf) {
    size_t tail = bytes.size() > 1024 ? bytes.size() - 1024 : 0;
    size_t at = bytes.rfind("startxref", std::string::npos);
    if (at == std::string::npos || at < tail) return false;
    size_t p = at + 9;
    while (p < bytes.size() && (bytes[p] == ' ' || bytes[p] == '\r' || bytes[p] == '\n')) ++p;
    long long offset = 0;
    bool any = false;
    while (p < bytes.size() && bytes[p] >= '0' && bytes[p] <= '9' && offset < (1LL << 40)) {
        offset = offset * 10 + (bytes[p] - '0');
        ++p;
        any = true;
    }
    (void)qpdf;
    return any && objectStartsAt(bytes, offset);
}

} // namespace

int QXPDFFixdUpPDF::checkTrailer() { return 0; }

int QXPDFFixdUpPDFA_1::checkTrailer() {
    if (fixMode || !document || !QXPDFNS::qpdfOf(*document)) return 0;
    QPDF& qpdf = *QXPDFNS::qpdfOf(*document);
    QPDFObjectHandle trailer = qpdf.getTrailer();
    auto bytes = document->getSourceBytes();
    if (bytes && endsWithXrefStream(*bytes, qpdf)) {
        addError(107);
        return 0;
    }
    checkTrailerID(*this, trailer);
    QPDFObjectHandle xrefStm = trailer.getKey("/XRefStm");
    if (xrefStm.isInteger() && bytes && objectStartsAt(*bytes, xrefStm.getIntValue())) addError(107);
    return 0;
}

int QXPDFFixdUpPDFA_2::checkTrailer() {
    if (fixMode || !document || !QXPDFNS::qpdfOf(*document)) return 0;
    checkTrailerID(*this, QXPDFNS::qpdfOf(*document)->getTrailer());
    return 0;
}

} // namespace QXPDFFixUpNS
