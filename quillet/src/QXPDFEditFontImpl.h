// The hidden implementations of QXPDFEditFont and QXPDFEditFontAttrs.
#pragma once

#include "qxcommon/QXName.h"
#include "qxcommon/QXTransMatrix.h"
#include "qxpdf/QXPDFFont.h"
#include "qxpdf/QXPDFOperators.h"
#include "quillet/QXPDFEditFont.h"
#include "QXPDFEditObjectImpl.h"

namespace QXPDFEditNS {

// Plain value store of QXPDFEditFontAttrs, which creates it in its constructor and deletes it in
// its destructor. QXPDFEditFontImpl::getAttrs writes the fields; the numbers and flags start at
// zero and false.
class QXPDFEditFontAttrsImpl {
public:
    virtual ~QXPDFEditFontAttrsImpl() = default;

    QXCommonNS::QXName name;
    QXCommonNS::QXName encoding;
    bool simpleFont = false;
    bool type3Font = false;
    bool cidFont = false;
    bool toUnicode = false;
    bool vertical = false;
    bool wMode = false;
    QXPDFNS::QXPDFRect fontBBox;
    QXCommonNS::QXTransMatrix fontMatrix;
    float missingWidth = 0, stemV = 0, stemH = 0, capHeight = 0, xHeight = 0, ascent = 0, descent = 0;
    float leading = 0, internalLeadingA = 0, maxWidth = 0, avgWidth = 0, italicAngle = 0;
    QXCommonNS::QXName registry;
    QXCommonNS::QXName ordering;
    int supplement = 0;
};

// Can hold a font in two places, tfOperator and font. getQXPDFFont asks the operator first, so
// changing font alone has no effect while the operator supplies one.
class QXPDFEditFontImpl : public QXPDFEditObjectImpl {
public:
    QXCommonNS::QXPtr<QXPDFNS::QXPDFOperatorTextFont> tfOperator; // the Tf read (parser, content)
    QXCommonNS::QXPtr<QXPDFEditFontAttrs> attrs;                  // made on the first getAttrs
    double size = 0;
    bool bold = false;
    bool italic = false;
    QXCommonNS::QXName resourceName;
    QXCommonNS::QXPtr<QXPDFNS::QXPDFFont> font; // the constructor's font
    // Set from the constructor's font only; it keeps its default when that font was null or the
    // default constructor was used.
    QXPDFNS::QXPDFObjectIdPair fontRef;         // the font dictionary's object, for Tf writing

    QXPDFNS::QXPDFFont* getQXPDFFont() const;
    QXCommonNS::QXPtr<QXPDFEditFontAttrs> getAttrs();
};

inline QXPDFEditFontImpl* implOf(const QXPDFEditFont* f) { return f ? f->getImpl() : nullptr; }

} // namespace QXPDFEditNS
