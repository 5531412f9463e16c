// A marked-content point: MP, or DP with a property list (a /Properties resource name or an
// inline dictionary).
#pragma once

#include "quillet_export.h"

#include "qxcommon/QXName.h"
#include "qxpdf/QXPDFObject.h"
#include "quillet/QXPDFEditElement.h"

namespace QXPDFEditNS {

class QXPDFEditMCPlaceImpl;

class QUILLET_EXPORT QXPDFEditMCPlace : public QXPDFEditElement {
    QX_DECLARE_TYPE(QXPDFEditMCPlace, QXPDFEditElement, 0xED961FE1)
public:
    explicit QXPDFEditMCPlace(const QXCommonNS::QXName& tag);
    QXPDFEditMCPlace(const QXCommonNS::QXName& tag, QXCommonNS::QXPtr<QXPDFNS::QXPDFObject> properties);
    ~QXPDFEditMCPlace() override = default;

    PDFEditObjectType getType() const override { return MCPlace; }

    QXCommonNS::QXName getTag() const;
    void setTag(const QXCommonNS::QXName& tag);
    bool hasProperties() const;
    // A properties name wins over a properties object when both are set.
    QXCommonNS::QXName getPropertiesName() const;
    void setProperties(const QXCommonNS::QXName& name);
    QXCommonNS::QXPtr<QXPDFNS::QXPDFObject> getProperties() const;
    void setProperties(QXCommonNS::QXPtr<QXPDFNS::QXPDFObject> properties);

    QXPDFEditMCPlaceImpl* getPlaceImpl() const;
};

} // namespace QXPDFEditNS
