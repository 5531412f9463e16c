// One image painted by a content stream: an image XObject drawn with Do, or an inline image
// (BI ... ID ... EI). A new image placed by a caller is an image XObject stream ("graphic
// image") entered into the page's or form's resources under a new name when it is written.
#pragma once

#include "quillet_export.h"

#include "qxcommon/QXName.h"
#include "qxcommon/QXTransMatrix.h"
#include "qxpdf/QXPDFObject.h"
#include "qxpdf/QXPDFOperators.h"
#include "quillet/QXPDFEditColor.h"
#include "quillet/QXPDFEditElement.h"

namespace QXPDFEditNS {

class QXPDFEditImageImpl;

class QUILLET_EXPORT QXPDFEditImage : public QXPDFEditElement {
    QX_DECLARE_TYPE(QXPDFEditImage, QXPDFEditElement, 0x98B3B0F5)
public:
    // An empty image, written inside its own q ... Q.
    QXPDFEditImage();
    // A new image XObject (a stream of the document) placed with `placement` (its own cm).
    QXPDFEditImage(QXCommonNS::QXPtr<QXPDFNS::QXPDFObject> graphicImage, const QXCommonNS::QXTransMatrix& placement);
    // A new inline image placed with `placement`.
    QXPDFEditImage(QXCommonNS::QXPtr<QXPDFNS::QXPDFOperatorInlineImageData> data,
                   const QXCommonNS::QXTransMatrix& placement);
    ~QXPDFEditImage() override = default;

    PDFEditObjectType getType() const override { return Image; }

    QXCommonNS::QXName getResourceName() const;
    // Stores the name and makes a new Do operator of it.
    void setResourceName(const QXCommonNS::QXName& name);
    QXCommonNS::QXPtr<QXPDFNS::QXPDFObject> getQXPDFGraphicImage() const;
    // With newName, an XObject image that lies in a content takes a new resource name (its old
    // name is released, deleting the old entry when nothing else uses it).
    void setQXPDFGraphicImage(QXCommonNS::QXPtr<QXPDFNS::QXPDFObject> image, bool newName);
    QXCommonNS::QXPtr<QXPDFNS::QXPDFOperatorXObjectImage> getOpeXObjectImage() const;
    QXCommonNS::QXPtr<QXPDFNS::QXPDFOperatorInlineImageData> getOpeInlineImageData() const;
    // Stores the object only when it is inline image data; an empty pointer otherwise.
    void setOpeInlineImageData(QXCommonNS::QXPtr<QXPDFNS::QXPDFOperator> data);
    bool isInlineImage() const;

    bool isStencilMask() const;
    bool hasColorKeyMask() const;
    bool hasExplicitMask() const;
    bool hasSoftMask() const;
    // The soft mask as an image element; null for inline images or without one.
    QXCommonNS::QXPtr<QXPDFEditImage> getSoftMask() const;
    // True when the decoded samples run opposite to their colour space's usual sense (a
    // Decode array that swaps a component's range).
    bool isReverseImage() const;
    // The image's data as the PDF library hands it out (decoded samples, or JPEG, JPX, JBIG2 or
    // CCITT data left encoded), owned by the returned buffer; null when there is none.
    QXCommonNS::QXPtr<QXPDFNS::QXPDFBuffer> getResultStream() const;
    // The samples with every filter undone, null for data the PDF library leaves encoded.
    QXCommonNS::QXPtr<QXPDFNS::QXPDFBuffer> getDecodedStream() const;
    // The JPEG data of a DCT-encoded image, null for others.
    QXCommonNS::QXPtr<QXPDFNS::QXPDFBuffer> getJpegStream() const;
    int getWidth() const;
    int getHeight() const;
    int getBitsPerComponent() const;
    QXCommonNS::QXName getIntent();
    void setIntent(const QXCommonNS::QXName& intent);
    QXCommonNS::QXPtr<QXPDFEditColorSpace> getColorSpace() const;
    QXPDFNS::QXPDFObjectIdPair getObjectId() const;

    QXPDFEditImageImpl* getImageImpl() const;
};

} // namespace QXPDFEditNS
