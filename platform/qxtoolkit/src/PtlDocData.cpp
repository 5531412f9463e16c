#include "PtlDocData.h"

namespace QXToolkitNS {

std::shared_ptr<PtlDocData> PtlDocData::makeEmpty() {
    auto doc = std::make_shared<PtlDocData>();
    doc->qpdf = std::make_unique<QPDF>();
    doc->qpdf->setSuppressWarnings(true);
    doc->qpdf->emptyPDF();
    return doc;
}

const std::vector<QPDFObjectHandle>& PtlDocData::pages() { return qpdf->getAllPages(); }

int versionCode(const std::string& text) {
    // "M.m" with single digits; anything after the minor digit is ignored as QPDF does.
    if (text.size() < 3 || text[1] != '.') return 0;
    const char major = text[0], minor = text[2];
    if (major < '1' || major > '9' || minor < '0' || minor > '9') return 0;
    return (major - '0') * 100 + (minor - '0');
}

std::string versionText(int code) {
    if (code <= 0) return "1.7";
    return std::to_string(code / 100) + "." + std::to_string(code % 100);
}

} // namespace QXToolkitNS
