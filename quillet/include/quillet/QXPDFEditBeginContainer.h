// The begin mark of a marked-content sequence inside a text object: written as BMC (a tag) or
// BDC (a tag with a property-list name or an inline property object). Its partner is
// QXPDFEditEndContainer (EMC). Text objects keep these marks between their items.
#pragma once

#include "quillet_export.h"

#include "qxcommon/QXName.h"
#include "qxpdf/QXPDFName.h"
#include "qxpdf/QXPDFObject.h"
#include "quillet/QXPDFEditElement.h"

namespace QXPDFEditNS {

class QXPDFEditBeginContainerImpl;

class QUILLET_EXPORT QXPDFEditBeginContainer : public QXPDFEditElement {
    QX_DECLARE_TYPE(QXPDFEditBeginContainer, QXPDFEditElement, 0x4F5F9DA7)
public:
    explicit QXPDFEditBeginContainer(const QXCommonNS::QXName& tag);
    // A null property object gives a BMC mark.
    QXPDFEditBeginContainer(const QXCommonNS::QXName& tag, QXCommonNS::QXPtr<QXPDFNS::QXPDFObject> properties);
    QXPDFEditBeginContainer(const QXPDFNS::QXPDFName& tag, QXCommonNS::QXPtr<QXPDFNS::QXPDFObject> properties);
    ~QXPDFEditBeginContainer() override = default;

    PDFEditObjectType getType() const override { return BeginContainer; }

    QXCommonNS::QXName getTag() const;
    bool hasProperties() const;
    QXCommonNS::QXName getPropertiesName() const;
    // A property name wins over a property object when both are set.
    void setProperties(const QXCommonNS::QXName& name);
    QXCommonNS::QXPtr<QXPDFNS::QXPDFObject> getProperties() const;
    void setProperties(QXCommonNS::QXPtr<QXPDFNS::QXPDFObject> properties);
};

} // namespace QXPDFEditNS
