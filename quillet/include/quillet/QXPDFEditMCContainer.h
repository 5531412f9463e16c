// A marked-content sequence (BDC or BMC ... EMC) holding the elements between its marks as a
// nested content.
#pragma once

#include "quillet_export.h"

#include "qxcommon/QXName.h"
#include "qxpdf/QXPDFObject.h"
#include "quillet/QXPDFEditContent.h"
#include "quillet/QXPDFEditElement.h"

namespace QXPDFEditNS {

class QXPDFEditMCContainerImpl;

class QUILLET_EXPORT QXPDFEditMCContainer : public QXPDFEditElement {
    QX_DECLARE_TYPE(QXPDFEditMCContainer, QXPDFEditElement, 0xB3680A9D)
public:
    // A BMC sequence.
    explicit QXPDFEditMCContainer(const QXCommonNS::QXName& tag);
    // A BDC sequence; null properties become a new empty dictionary.
    QXPDFEditMCContainer(const QXCommonNS::QXName& tag, QXCommonNS::QXPtr<QXPDFNS::QXPDFObject> properties);
    ~QXPDFEditMCContainer() override = default;

    PDFEditObjectType getType() const override { return MCContainer; }

    QXCommonNS::QXName getTag() const;
    void setTag(const QXCommonNS::QXName& tag);
    bool hasProperties() const;
    // A properties name wins over a properties object when both are set.
    QXCommonNS::QXName getPropertiesName() const;
    void setProperties(const QXCommonNS::QXName& name);
    QXCommonNS::QXPtr<QXPDFNS::QXPDFObject> getProperties() const;
    void setProperties(QXCommonNS::QXPtr<QXPDFNS::QXPDFObject> properties);

    // The nested content (null until the parser or a caller gives one).
    QXCommonNS::QXPtr<QXPDFEditContent> getContent() const;
    // Makes the content this container's nested content.
    void setContent(QXCommonNS::QXPtr<QXPDFEditContent> content);
    // Off: the sequence is written without its BDC/BMC and EMC, its elements stay in place.
    void outputMark(bool on);

    QXPDFEditMCContainerImpl* getContainerImpl() const;
};

} // namespace QXPDFEditNS
