// Document-level queries: the information dictionary, XMP metadata and embedded files.
#pragma once

#include <qxcommon/QXRCObject.h>
#include <qxpdf/QXPDF.h>

#include "pathwen/QXPWRecords.h"

namespace Pathwen {

class DocumentQueries {
public:
    // Fills `info` from /Info; leaves it unchanged when the document has none.
    static void readInfo(const QXPDFNS::QXPDF& pdf, CQXPW_DocInfo& info);
    // The catalog's metadata stream; null when there is none.
    static QXCommonNS::QXPtr<QXPDFNS::QXPDFBuffer> metadata(const QXPDFNS::QXPDF& pdf);
    static int embeddedFileCount(const QXPDFNS::QXPDF& pdf);
    // Entry i: false (nothing set) when out of range; otherwise the names, and `data` set to the
    // file's bytes when the entry holds any (else left null).
    static bool embeddedFile(const QXPDFNS::QXPDF& pdf, int i, icu::UnicodeString& name, icu::UnicodeString& attachedName,
                             QXCommonNS::QXPtr<QXPDFNS::QXPDFBuffer>& data);
};

} // namespace Pathwen
