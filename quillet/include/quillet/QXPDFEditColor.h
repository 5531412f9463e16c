// Colours: a colour space (family, component count, base family, the resource through which it
// is named in the content) and a colour value (float components, pattern name, the colour of the
// PDF object library, a cached QXColor), joined by QXPDFEditColor.
#pragma once

#include "quillet_export.h"

#include <vector>

#include "qxcommon/QXColor.h"
#include "qxcommon/QXName.h"
#include "qxcommon/QXRCObject.h"
#include "qxpdf/QXPDFColor.h"
#include "qxpdf/QXPDFName.h"
#include "qxpdf/QXPDFObject.h"

namespace QXPDFEditNS {

class QXPDFEditColorSpaceImpl;
class QXPDFEditColorValueImpl;
class QXPDFEditColorImpl;

class QUILLET_EXPORT QXPDFEditColorSpace : public QXCommonNS::QXRCObject {
    QX_DECLARE_TYPE(QXPDFEditColorSpace, QXCommonNS::QXRCObject, 0x16DC5914)
public:
    QXPDFEditColorSpace();
    explicit QXPDFEditColorSpace(const QXPDFNS::QXPDFName& family);
    QXPDFEditColorSpace(const QXPDFNS::QXPDFName& family, QXCommonNS::QXPtr<QXPDFNS::QXPDFObject> resource,
                        QXCommonNS::QXPtr<QXPDFNS::QXPDFColorSpaceParam> param);
    QXPDFEditColorSpace(const QXPDFNS::QXPDFName& family, QXCommonNS::QXPtr<QXPDFNS::QXPDFColorSpaceParam> param);
    QXPDFEditColorSpace(const QXPDFEditColorSpace& other);
    QXPDFEditColorSpace& operator=(const QXPDFEditColorSpace& other);
    ~QXPDFEditColorSpace() override;

    QXPDFNS::QXPDFName getColorSpaceName() const;
    int getNumComps() const;
    QXPDFNS::QXPDFName getBaseColorSpaceName() const;
    void setBaseColorSpaceName(const QXPDFNS::QXPDFName& family);
    // Components of the base family: 4 DeviceCMYK, 1 DeviceGray, 3 DeviceRGB, 0 otherwise.
    int getBaseNumComps() const;
    // The name under which the space is entered in the content's colour-space resources.
    QXCommonNS::QXName getResourceName() const;
    void setResourceName(const QXCommonNS::QXName& name);
    QXCommonNS::QXPtr<QXPDFNS::QXPDFObject> getResource() const;
    QXCommonNS::QXPtr<QXPDFNS::QXPDFColorSpaceParam> getQXPDFColorSpaceParam() const;

    QXPDFEditColorSpaceImpl* getImplObject() const { return m_impl; }

private:
    QXPDFEditColorSpaceImpl* m_impl;
};

class QUILLET_EXPORT QXPDFEditColorValue : public QXCommonNS::QXRCObject {
    QX_DECLARE_TYPE(QXPDFEditColorValue, QXCommonNS::QXRCObject, 0xFA3E071C)
public:
    QXPDFEditColorValue();
    explicit QXPDFEditColorValue(const QXCommonNS::QXColor& color);
    explicit QXPDFEditColorValue(const std::vector<float>& components);
    QXPDFEditColorValue(const QXPDFEditColorValue& other);
    QXPDFEditColorValue& operator=(const QXPDFEditColorValue& other);
    ~QXPDFEditColorValue() override;

    // The value as a QXColor: the cached one, else converted from the PDF colour (and cached),
    // else opaque black.
    QXCommonNS::QXColor getQXColor() const;
    // The pattern name used with SCN/scn.
    QXCommonNS::QXName getResourceName() const;
    void setResourceName(const QXCommonNS::QXName& name);
    QXCommonNS::QXPtr<QXPDFNS::QXPDFColor> getQXPDFColor() const;
    const std::vector<float>& getColorValue() const;

    QXPDFEditColorValueImpl* getImplObject() const { return m_impl; }

private:
    QXPDFEditColorValueImpl* m_impl;
};

class QUILLET_EXPORT QXPDFEditColor : public QXCommonNS::QXRCObject {
    QX_DECLARE_TYPE(QXPDFEditColor, QXCommonNS::QXRCObject, 0xC04BF70B)
public:
    // A new empty space and value.
    QXPDFEditColor();
    // A deep copy: new space and value with the other's contents.
    QXPDFEditColor(const QXPDFEditColor& other);
    // A device colour of the QXColor's kind (gray, RGB, CMYK, separation); no components yet.
    explicit QXPDFEditColor(const QXCommonNS::QXColor& color);
    // Shares the given objects.
    QXPDFEditColor(QXCommonNS::QXPtr<QXPDFEditColorSpace> space, QXCommonNS::QXPtr<QXPDFEditColorValue> value);
    // Copies the other's space and value contents into this colour's own objects.
    QXPDFEditColor& operator=(const QXPDFEditColor& other);
    ~QXPDFEditColor() override;

    // Borrowed pointers, valid while the colour holds them.
    QXPDFEditColorSpace* getColorSpace() const;
    QXPDFEditColorValue* getColorValue() const;
    void setColorSpace(QXCommonNS::QXPtr<QXPDFEditColorSpace> space);
    void setColorValue(QXCommonNS::QXPtr<QXPDFEditColorValue> value);

    // Equal family, names and components (see QXPDFEditColorImpl::isSameColor).
    bool isSameColor(const QXPDFEditColor& other) const;

    QXPDFEditColorImpl* getImplObject() const { return m_impl; }

private:
    QXPDFEditColorImpl* m_impl;
};

} // namespace QXPDFEditNS
