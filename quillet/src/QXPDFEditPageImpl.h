// The hidden implementation of QXPDFEditPage: the wrapped page, its document and the use counts
// of image and form XObject names.
#pragma once

#include <map>

#include "qxcommon/QXName.h"
#include "qxpdf/QXPDF.h"
#include "qxpdf/QXPDFPage.h"
#include "quillet/QXPDFEditPage.h"

namespace QXPDFEditNS {

class QXPDFEditPageImpl {
public:
    virtual ~QXPDFEditPageImpl() = default;

    // Raise a name's count (inserted with 1).
    void addImageResource(const QXCommonNS::QXName& name);
    void addFormResource(const QXCommonNS::QXName& name);
    // Lower a counted name's count; at 0 or below its entry leaves the page's /XObject
    // dictionary (and the dictionary leaves /Resources when it is then empty).
    void releaseImageResource(const QXCommonNS::QXName& name);
    void releaseFormResource(const QXCommonNS::QXName& name);

    QXPDFNS::QXPDFPage* getQXPDFPage() const { return page.get(); }
    QXPDFNS::QXPDF* getDocument() const { return document.get(); }

    QXCommonNS::QXPtr<QXPDFNS::QXPDF> document; // only from the two-argument constructor
    QXCommonNS::QXPtr<QXPDFNS::QXPDFPage> page;
    std::map<QXCommonNS::QXName, int> imageCounts;
    std::map<QXCommonNS::QXName, int> formCounts;

private:
    void release(std::map<QXCommonNS::QXName, int>& counts, const QXCommonNS::QXName& name);
};

} // namespace QXPDFEditNS
