// Helpers shared by the PDF layer tests.
#pragma once

#include <string>
#include <vector>

#include "qxpdf/QXPDFLib.h"
#include "testsupport/PdfBuilder.h"

namespace qxpdftest {

using QXCommonNS::QXPtr;
using namespace QXPDFNS;

// The document comes back even when reading failed, so a caller has to pass result to learn of a
// failure.
inline QXPtr<QXPDF> open(const std::string& bytes, int* result = nullptr) {
    QXPtr<QXPDF> pdf(new QXPDF());
    int r = pdf->beginMemory(bytes.data(), bytes.size());
    if (result) *result = r;
    return pdf;
}

// Gives null unless the bytes open with QXPDF_OK, so a test can check the pointer alone.
inline QXPtr<QXPDF> openBuilt(const testsupport::PdfBuilder& builder) {
    int r = -1;
    auto pdf = open(builder.bytes(), &r);
    return r == QXPDF_OK ? pdf : nullptr;
}

// A one-page document with the given content and the builder's resources.
inline QXPtr<QXPDFContent> pageContent(testsupport::PdfBuilder& builder, const std::string& content,
                                       QXPtr<QXPDF>* keep = nullptr) {
    // This changes the caller's builder: a second call adds a second page, and pageCount then
    // names the newest one. Tests that loop over cases pass a fresh copy.
    builder.addPage({.contents = {content}});
    auto pdf = openBuilt(builder);
    if (!pdf) return nullptr;
    if (keep) *keep = pdf;
    return pdf->getPage(builder.pageCount())->beginContent();
}

// Every operator returned for the mask.
inline std::vector<QXPtr<QXPDFOperator>> readAll(QXPDFContent& content, uint32_t mask = OC_All) {
    // Reads the content to its end, so a second pass needs a new beginContent.
    std::vector<QXPtr<QXPDFOperator>> out;
    while (auto op = content.nextOperator(mask)) out.push_back(op);
    return out;
}

inline std::string utf8(const icu::UnicodeString& s) {
    std::string out;
    // toUTF8String appends to its argument, hence the empty string.
    s.toUTF8String(out);
    return out;
}

} // namespace qxpdftest
