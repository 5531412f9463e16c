// Images: image XObjects and inline images, with their decoded data.
#pragma once

#include "qxpdf_export.h"

#include <memory>
#include <string>
#include <vector>

#include "qxcommon/QXRCObject.h"
#include "qxpdf/QXPDFColor.h"
#include "qxpdf/QXPDFName.h"
#include "qxpdf/QXPDFObject.h"
#include "qxpdf/QXPDFTypes.h"

namespace QXPDFNS {

// What the bytes of getResultStream hold.
enum class QXPDFImageDataKind : int {
    None = 0,   // no data (missing, damaged or too large)
    JPEG = 1,   // a complete JPEG file (DCTDecode data, left encoded)
    Raw = 16,   // decoded samples: rows of width x components x bits, each row padded to a byte
    JPX = 17,   // JPEG 2000 data, undecoded
    JBIG2 = 18, // JBIG2 embedded stream, undecoded (globals: getJBIG2Globals)
    CCITT = 19, // CCITT G3/G4 data, undecoded (parameters: getDecodeParms)
};

class QXPDF_EXPORT QXPDFImage : public QXCommonNS::QXRCObject {
    QX_DECLARE_TYPE(QXPDFImage, QXCommonNS::QXRCObject, 0x51D00050)
public:
    // An image XObject (a stream); `colorSpaces` resolves named colour spaces (may be null).
    static QXCommonNS::QXPtr<QXPDFImage> fromXObject(const QXPDFObject& stream, const QXPDFObject* colorSpaces);
    // An inline image: its dictionary (abbreviations allowed) and the bytes between ID and EI.
    static QXCommonNS::QXPtr<QXPDFImage> fromInline(const QXPDFObject& dict, std::string data,
                                                    const QXPDFObject* colorSpaces);

    bool isInline() const { return m_inline; }
    int getWidth() const { return m_width; }
    int getHeight() const { return m_height; }
    int getBitsPerComponent() const { return m_bpc; }
    bool isImageMask() const { return m_imageMask; }
    bool getInterpolate() const { return m_interpolate; }
    QXPDFName getIntent() const { return m_intent; }
    // The colour space (DeviceGray for image masks); never null.
    const QXCommonNS::QXPtr<QXPDFColorSpace>& getColorSpace() const { return m_space; }
    // The colour space family (the name enumeration value is what callers hand on).
    QXPDFName getColorSpaceName() const;
    // The resource name when the colour space was given by name (inline images), else empty.
    const QXPDFName& getColorSpaceResourceName() const { return m_spaceResourceName; }
    // The filters in order (full names, abbreviations expanded).
    const std::vector<QXPDFName>& getFilters() const { return m_filters; }
    QXPDFName getFilter() const { return m_filters.empty() ? QXPDFName() : m_filters.back(); }
    // /DecodeParms of the last filter (null when absent), /Decode, /SMask, /Mask.
    QXCommonNS::QXPtr<QXPDFObject> getDecodeParms() const;
    QXCommonNS::QXPtr<QXPDFObject> getDecode() const;
    QXCommonNS::QXPtr<QXPDFObject> getSMask() const;
    QXCommonNS::QXPtr<QXPDFObject> getMask() const;
    QXCommonNS::QXPtr<QXPDFObject> getJBIG2Globals() const; // the decoded globals stream, or null
    QXPDFObjectIdPair getObjectId() const;
    QXCommonNS::QXPtr<QXPDFObject> getQXPDFObject() const; // the stream or the inline dictionary

    // The image data: general filters (Flate, LZW, ASCII, RunLength) decoded; DCT data left as a
    // JPEG file; JPX, JBIG2 and CCITT data handed on undecoded with its kind. Raw sample data is
    // checked against width x height x components x bits. The size is bounded; larger images
    // give None.
    QXPDFImageDataKind getResultStream(QXPDFBuffer& out) const;
    QXPDFImageDataKind getResultStream(std::string& out) const;

private:
    QXPDFImage() = default;
    void readParameters(const std::shared_ptr<QXPDFDocData>& doc, const QXPDFObject* colorSpaces);
    bool m_inline = false;
    int m_width = 0, m_height = 0, m_bpc = 0;
    bool m_imageMask = false, m_interpolate = false;
    QXPDFName m_intent;
    QXCommonNS::QXPtr<QXPDFColorSpace> m_space;
    QXPDFName m_spaceResourceName;
    std::vector<QXPDFName> m_filters;
    QXPDFObject m_object; // the stream, or the inline dictionary
    std::string m_inlineData;
};

} // namespace QXPDFNS
