// The hidden implementation of QXPDFEditImage.
#pragma once

#include "qxcommon/QXName.h"
#include "qxpdf/QXPDFObject.h"
#include "qxpdf/QXPDFOperators.h"
#include "quillet/QXPDFEditImage.h"
#include "QXPDFEditElementImpl.h"

namespace QXPDFEditNS {

class QXPDFEditImageImpl : public QXPDFEditElementImpl {
public:
    // A new image is written inside its own q ... Q; the parser sets both counts to 0.
    QXPDFEditImageImpl();
    ~QXPDFEditImageImpl() override;

    // The Do (registering the image under a new name first when needed) or BI, data, EI.
    void writeOperators(QXPDFEditContentImpl* ctx) override;
    PDFEditObjectType getType() const override { return QXPDFEditObject::Image; }
    QXPDFNS::QXPDFRect getBBox() override;
    QXQuadPoint getQuadPoint() override;
    QXCommonNS::QXPtr<QXPDFEditElement> copy(unsigned flags, bool inPage) override;

    bool isInlineImage() const { return static_cast<bool>(inlineData); }
    void setResourceName(const QXCommonNS::QXName& name);
    void setGraphicImage(QXCommonNS::QXPtr<QXPDFNS::QXPDFObject> image, bool newName);
    // The image of the Do operator; null for inline images.
    QXCommonNS::QXPtr<QXPDFNS::QXPDFImage> doImage() const;
    // The image of the Do operator, else of the inline data; null when neither.
    QXCommonNS::QXPtr<QXPDFNS::QXPDFImage> image() const;

    QXCommonNS::QXName resourceName;
    bool newNameAssigned = false;
    QXCommonNS::QXPtr<QXPDFNS::QXPDFOperatorXObjectImage> doOperator;
    QXCommonNS::QXPtr<QXPDFNS::QXPDFOperatorBeginInlineImage> biOperator;
    QXCommonNS::QXPtr<QXPDFNS::QXPDFOperatorInlineImageData> inlineData;
    QXCommonNS::QXPtr<QXPDFNS::QXPDFObject> graphicImage; // an image XObject stream from a caller
    QXCommonNS::QXName intent;
    QXPDFNS::QXPDFObjectIdPair objectId;                 // the image XObject registered for copies
    QXCommonNS::QXPtr<QXPDFNS::QXPDFObject> imageObject; // that XObject itself

private:
    // A new XObject name from the form or page of the content being written; empty when none.
    QXPDFNS::QXPDFName drawName(QXPDFEditContentImpl* ctx) const;
};

inline QXPDFEditImageImpl* implOf(const QXPDFEditImage* i) { return i ? i->getImageImpl() : nullptr; }

} // namespace QXPDFEditNS
