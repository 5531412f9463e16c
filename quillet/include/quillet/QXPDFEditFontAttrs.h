// A snapshot of a font's type, encoding, flags and descriptor metrics, made by
// QXPDFEditFont::getAttrs.
#pragma once

#include "quillet_export.h"

#include "qxcommon/QXName.h"
#include "qxcommon/QXRCObject.h"
#include "qxcommon/QXTransMatrix.h"
#include "qxpdf/QXPDFTypes.h"

namespace QXPDFEditNS {

// Presents font values through getters alone, with the storage kept behind an opaque
// implementation pointer. QXPDFEditFont::getAttrs refills one shared object on each call, so a
// caller who needs earlier values must copy them out before calling it again.
class QXPDFEditFontAttrsImpl;

class QUILLET_EXPORT QXPDFEditFontAttrs : public QXCommonNS::QXRCObject {
    QX_DECLARE_TYPE(QXPDFEditFontAttrs, QXCommonNS::QXRCObject, 0xB8E808F1)
public:
    QXPDFEditFontAttrs();
    ~QXPDFEditFontAttrs() override;

    QXCommonNS::QXName getName() const;
    QXCommonNS::QXName getEncoding() const;
    bool isSimpleFont() const;
    bool isType3Font() const;
    bool isCIDFont() const;
    bool hasToUnicode() const;
    bool isVertical() const;
    bool getWMode() const;
    QXPDFNS::QXPDFRect getFontBBox() const;
    QXCommonNS::QXTransMatrix getFontMatrix() const;
    float getMissingWidth() const;
    float getStemV() const;
    float getStemH() const;
    float getCapHeight() const;
    float getXHeight() const;
    float getAscent() const;
    float getDescent() const;
    float getLeading() const;
    float getInternalLeadingA() const;
    float getMaxWidth() const;
    float getAvgWidth() const;
    float getItalicAngle() const;
    // Registry, ordering and supplement together identify a CID font's character collection, for
    // example Adobe, Japan1 and a supplement number.
    QXCommonNS::QXName getRegistry() const;
    QXCommonNS::QXName getOrdering() const;
    int getSupplement() const;

    // Being const protects only the pointer: a const facade still hands out a writable
    // implementation.
    QXPDFEditFontAttrsImpl* getImplObject() const { return m_impl; }

private:
    // A memberwise copy would leave two facades holding the same raw m_impl, so instances are
    // shared through reference counting instead.
    QXPDFEditFontAttrs(const QXPDFEditFontAttrs&) = delete;
    QXPDFEditFontAttrs& operator=(const QXPDFEditFontAttrs&) = delete;
    QXPDFEditFontAttrsImpl* m_impl;
};

} // namespace QXPDFEditNS
