// The state behind one toolkit document: its bytes, the QPDF object reading them, and the
// documents its copied pages came from (QPDF reads their streams only when writing).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include "qxpdf/QXPDFFontShare.h"
#include "qxtoolkit/PtlParam.h"

namespace QXToolkitNS {

struct PtlDocData {
    std::shared_ptr<const std::string> bytes; // null for a new document
    // What QPDF reads instead of bytes when the file's large object streams were spread
    // (qxpdf/QXPDFObjectStreams.h); null when it reads bytes.
    std::shared_ptr<const std::string> spread;
    std::unique_ptr<QPDF> qpdf;
    std::vector<std::shared_ptr<PtlDocData>> sources;
    int minimumVersion = 0; // raised by copied pages; the toolkit's version code
    bool loaded = false;    // read from an input (as opposed to made empty)
    // The fonts of this document's page copies, made with the first copy that shares them.
    std::shared_ptr<QXPDFNS::QXPDFFontShare> fontShare;
    // The document private page copies go through (PtlPages::writeCopy), kept for a run of
    // copies so that what pages share is copied once. It never lists this document among its
    // sources: this document outlives it.
    std::shared_ptr<PtlDocData> copyTarget;
    int copiesThroughTarget = 0;

    // A new empty document.
    static std::shared_ptr<PtlDocData> makeEmpty();

    // The page objects in order (QPDF caches the list).
    const std::vector<QPDFObjectHandle>& pages();
};

// Writes the document (PtlPDFDocument::save).
void writeDocument(PtlDocData& doc, PtlParamOutput& output);

// Version text ("1.7", "2.0") to the toolkit's code; 0 when it is not one.
int versionCode(const std::string& text);
std::string versionText(int code);

// Millimetres per point.
constexpr double kMmPerPoint = 25.4 / 72.0;

} // namespace QXToolkitNS
